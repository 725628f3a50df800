# The framework's LV2 format layer, compiled into a product's LV2 module:
#
#   strake_add_lv2(<target> PRODUCT <shared-code target> URI <plug-in URI>
#                  TABLE_HEADER <header> TABLE <the product's std::array of ParameterRow>
#                  BUNDLE <bundle and module name> OUTPUT_DIRECTORY <folder for the bundle>)
#
# The module's Turtle is written after each link by running the module's own bundle writer, so
# the description always matches the table and the processor it was built from.
add_executable(strake_lv2_bundle ${CMAKE_CURRENT_LIST_DIR}/WriteLv2Bundle.cpp)
target_link_libraries(strake_lv2_bundle PRIVATE ${CMAKE_DL_LIBS})

function(strake_add_lv2 target)
    set(STRAKE_LV2_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    cmake_parse_arguments(ARG "" "PRODUCT;URI;TABLE_HEADER;TABLE;BUNDLE;OUTPUT_DIRECTORY" "" ${ARGN})
    set(STRAKE_LV2_TARGET ${target})
    set(STRAKE_LV2_URI ${ARG_URI})
    set(STRAKE_LV2_TABLE_HEADER ${ARG_TABLE_HEADER})
    set(STRAKE_LV2_TABLE ${ARG_TABLE})
    set(description ${CMAKE_CURRENT_BINARY_DIR}/${target}_Product.cpp)
    configure_file(${STRAKE_LV2_DIR}/Lv2Product.cpp.in ${description} @ONLY)

    set(layer_sources
        ${STRAKE_LV2_DIR}/Lv2Editor.cpp
        ${STRAKE_LV2_DIR}/Lv2Entry.cpp
        ${STRAKE_LV2_DIR}/Lv2Instance.cpp
        ${STRAKE_LV2_DIR}/Lv2MessageLoop.cpp
        ${STRAKE_LV2_DIR}/Lv2PortLayout.cpp
        ${STRAKE_LV2_DIR}/Lv2Turtle.cpp)
    add_library(${target} MODULE ${description} ${layer_sources})
    set_source_files_properties(${layer_sources} ${description} TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra;-Wshadow;-Wno-unused-parameter")
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME "${ARG_BUNDLE}"
        LIBRARY_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}/${ARG_BUNDLE}.lv2"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    # The product's compiled code, with its JUCE headers and settings.
    target_link_libraries(${target} PRIVATE ${ARG_PRODUCT})
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${ARG_PRODUCT},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${ARG_PRODUCT},COMPILE_DEFINITIONS>)
    # Hosts see the three entry points alone, not what the product's static libraries export.
    target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)

    # The writer builds a processor, which looks for the user's presets: a scratch HOME keeps
    # the build away from the builder's own.
    set(scratch_home ${CMAKE_CURRENT_BINARY_DIR}/${target}_home)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${scratch_home}
        COMMAND ${CMAKE_COMMAND} -E env HOME=${scratch_home} XDG_CONFIG_HOME=${scratch_home}/.config
            XDG_DATA_HOME=${scratch_home}/.local/share
            $<TARGET_FILE:strake_lv2_bundle> $<TARGET_FILE:${target}> $<TARGET_FILE_DIR:${target}> with-ui
        VERBATIM)
    add_dependencies(${target} strake_lv2_bundle)
endfunction()
