# Writes the VST3 bundle's Contents/Resources/moduleinfo.json, which hosts read instead of loading
# the module to list its classes. It is computed from the facts the module is compiled with (the
# plug-in target's JucePlugin_* definitions) the way JUCE's VST3 wrapper registers its two classes,
# so a cross build writes it without running the module; the host-level tests load the module and
# check every class its factory reports against this file.
# Usage: cmake -DFACTS=<file of the target's compile definitions, one a line>
#              -DJUCE_MODULES=<JUCE's modules folder> -DMODULE=<the module binary> -P write-moduleinfo.cmake
cmake_minimum_required(VERSION 3.22)

file(STRINGS "${FACTS}" definitions)
foreach(definition IN LISTS definitions)
    if(definition MATCHES "^([A-Za-z0-9_]+)=(.*)$")
        set(name "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "^\"(.*)\"$" "\\1" value "${CMAKE_MATCH_2}")
        set(fact_${name} "${value}")
    endif()
endforeach()

foreach(fact JucePlugin_Name JucePlugin_Manufacturer JucePlugin_ManufacturerWebsite JucePlugin_ManufacturerEmail
        JucePlugin_VersionString JucePlugin_Vst3Category JucePlugin_ManufacturerCode JucePlugin_PluginCode)
    if(NOT DEFINED fact_${fact})
        message(FATAL_ERROR "write-moduleinfo: ${fact} is not among the plug-in's definitions")
    endif()
endforeach()
# These change the class IDs or add a class, in ways this script does not follow.
if(fact_JUCE_VST3_CAN_REPLACE_VST2 OR fact_JucePlugin_Enable_ARA)
    message(FATAL_ERROR "write-moduleinfo: VST2 replacement and ARA classes are not supported")
endif()

# The wrapper's class ID prefixes and the SDK's strings, read where JUCE keeps them.
set(wrapper "${JUCE_MODULES}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
set(sdk "${JUCE_MODULES}/juce_audio_processors/format_types/VST3_SDK/pluginterfaces")
function(read_match file pattern out_var)
    file(STRINGS "${file}" lines REGEX "${pattern}")
    list(GET lines 0 line)
    if(NOT line MATCHES "${pattern}")
        message(FATAL_ERROR "write-moduleinfo: no match for ${pattern} in ${file}")
    endif()
    set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    if(DEFINED CMAKE_MATCH_2)
        set(${out_var}_2 "${CMAKE_MATCH_2}" PARENT_SCOPE)
    endif()
endfunction()
read_match("${wrapper}" "DECLARE_CLASS_IID \\(JuceVST3Component, *0x([0-9A-Fa-f]+), *0x([0-9A-Fa-f]+)" component_id)
read_match("${wrapper}" "DECLARE_CLASS_IID \\(JuceVST3EditController, *0x([0-9A-Fa-f]+), *0x([0-9A-Fa-f]+)" controller_id)
read_match("${sdk}/vst/vsttypes.h" "define kVstVersionString[ \t]+\"([^\"]+)\"" sdk_version)
read_match("${sdk}/vst/ivstaudioprocessor.h" "define kVstAudioEffectClass \"([^\"]+)\"" component_category)
read_match("${sdk}/vst/ivsteditcontroller.h" "define kVstComponentControllerClass \"([^\"]+)\"" controller_category)

# A class ID reads as its four 32-bit words in hexadecimal, the last two the manufacturer and
# plug-in codes.
function(class_id first second out_var)
    set(words ${first} ${second} ${fact_JucePlugin_ManufacturerCode} ${fact_JucePlugin_PluginCode})
    set(id "")
    foreach(word IN LISTS words)
        string(REGEX REPLACE "^0x" "" word "${word}")
        string(LENGTH "${word}" length)
        if(length GREATER 8)
            message(FATAL_ERROR "write-moduleinfo: ${word} is not a 32-bit word")
        endif()
        math(EXPR padding_length "8 - ${length}")
        string(REPEAT "0" ${padding_length} padding)
        string(APPEND id "${padding}${word}")
    endforeach()
    string(TOUPPER "${id}" id)
    set(${out_var} "${id}" PARENT_SCOPE)
endfunction()
class_id(${component_id} ${component_id_2} component_cid)
class_id(${controller_id} ${controller_id_2} controller_cid)

function(json_string text out_var)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out_var} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(sub_categories "")
string(REPLACE "|" ";" category_list "${fact_JucePlugin_Vst3Category}")
foreach(category IN LISTS category_list)
    json_string("${category}" quoted)
    list(APPEND sub_categories "${quoted}")
endforeach()
list(JOIN sub_categories ", " sub_categories)

json_string("${fact_JucePlugin_Name}" name)
json_string("${fact_JucePlugin_Manufacturer}" vendor)
json_string("${fact_JucePlugin_VersionString}" version)
json_string("${sdk_version}" sdk_version)
# Both classes carry the component's flags (0 unless the plug-in sets its own) and allow any
# number of instances (PClassInfo::kManyInstances).
if(DEFINED fact_JucePlugin_Vst3ComponentFlags)
    set(class_flags ${fact_JucePlugin_Vst3ComponentFlags})
elseif(fact_JucePlugin_IsSynth)
    message(FATAL_ERROR "write-moduleinfo: an instrument's default class flags are not followed here")
else()
    set(class_flags 0)
endif()

set(classes "")
foreach(class component controller)
    json_string("${${class}_cid}" cid)
    json_string("${${class}_category}" category)
    list(APPEND classes "    {
      \"CID\": ${cid},
      \"Category\": ${category},
      \"Name\": ${name},
      \"Vendor\": ${vendor},
      \"Version\": ${version},
      \"SDKVersion\": ${sdk_version},
      \"Sub Categories\": [${sub_categories}],
      \"Class Flags\": ${class_flags},
      \"Cardinality\": 2147483647,
      \"Snapshots\": []
    }")
endforeach()
list(JOIN classes ",\n" classes)

get_filename_component(module_name "${MODULE}" NAME_WE)
json_string("${module_name}" module_name)
json_string("${fact_JucePlugin_ManufacturerWebsite}" url)
json_string("${fact_JucePlugin_ManufacturerEmail}" email)
# The factory's flags are the SDK's defaults (kDefaultFactoryFlags: Unicode only).
set(content "{
  \"Name\": ${module_name},
  \"Version\": ${version},
  \"Factory Info\": {
    \"Vendor\": ${vendor},
    \"URL\": ${url},
    \"E-Mail\": ${email},
    \"Flags\": {
      \"Unicode\": true,
      \"Classes Discardable\": false,
      \"Component Non Discardable\": false
    }
  },
  \"Compatibility\": [],
  \"Classes\": [
${classes}
  ]
}
")

# <bundle>/Contents/<architecture>/<module> → <bundle>/Contents/Resources/moduleinfo.json
get_filename_component(contents "${MODULE}" DIRECTORY)
get_filename_component(contents "${contents}" DIRECTORY)
file(WRITE "${contents}/Resources/moduleinfo.json" "${content}")
