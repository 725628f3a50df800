# The strict warnings our own sources are compiled with; JUCE's module sources keep theirs.
add_library(pallix_warnings INTERFACE)
if(NOT MSVC)
    target_compile_options(pallix_warnings INTERFACE -Wall -Wextra -Wshadow -Wno-unused-parameter)
endif()

# The same warnings for some sources of a target that also compiles sources of others (the
# plug-in target compiles JUCE's modules).
function(pallix_warn_sources target)
    foreach(source IN LISTS ARGN)
        set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
            $<TARGET_PROPERTY:pallix_warnings,INTERFACE_COMPILE_OPTIONS>)
    endforeach()
endfunction()
