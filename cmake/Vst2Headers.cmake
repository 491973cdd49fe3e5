# JUCE's VST2 wrapper includes "pluginterfaces/vst2.x/aeffect.h". Debian's fst-dev
# provides compatible headers; a folder in the build tree maps them to that path.
set(TALVORA_VST2_DIR ${CMAKE_BINARY_DIR}/vst2-headers)
if(NOT EXISTS /usr/include/pluginterfaces/fst/aeffect.h)
  message(FATAL_ERROR "fst-dev is missing: run scripts/setup.sh")
endif()
file(MAKE_DIRECTORY ${TALVORA_VST2_DIR}/pluginterfaces)
if(NOT EXISTS ${TALVORA_VST2_DIR}/pluginterfaces/vst2.x)
  file(CREATE_LINK /usr/include/pluginterfaces/fst ${TALVORA_VST2_DIR}/pluginterfaces/vst2.x SYMBOLIC)
endif()
juce_set_vst2_sdk_path(${TALVORA_VST2_DIR})
