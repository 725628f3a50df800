# A GoogleTest program of ours: the shared test main, the tests/ folder on the include path, and
# its cases discovered by ctest when it runs them.
#   pallix_add_test(<name> <sources>... [LIBRARIES <libraries>...] [PROPERTIES <test properties>...])
find_package(GTest REQUIRED)
include(GoogleTest)

function(pallix_add_test name)
    cmake_parse_arguments(PARSE_ARGV 1 test "" "" "LIBRARIES;PROPERTIES")
    add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp ${test_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${test_LIBRARIES} GTest::gtest)
    if(test_PROPERTIES)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${test_PROPERTIES})
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
