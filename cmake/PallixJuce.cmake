# What every program of ours that compiles JUCE leaves out: the web browser and curl.
add_library(pallix_juce_options INTERFACE)
target_compile_definitions(pallix_juce_options INTERFACE JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0)
