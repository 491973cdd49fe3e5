# JUCE's VST2 wrapper includes "pluginterfaces/vst2.x/aeffect.h". Debian's fst-dev
# provides compatible headers; plugin/vst2 maps them to that path (correcting
# the pin flags fst leaves at 0).
if(NOT EXISTS /usr/include/pluginterfaces/fst/aeffect.h)
  message(FATAL_ERROR "fst-dev is missing: run scripts/setup.sh")
endif()
juce_set_vst2_sdk_path(${CMAKE_SOURCE_DIR}/plugin/vst2)
