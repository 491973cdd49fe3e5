# Loads Talvora_AAX through aax-fakehost and checks what the host saw: a
# successful registration, the effect with its manufacturer and package, no
# input and a stereo output, the MIDI nodes, the 4-byte bypass port on field
# 3, an unloadable module and every host reference given back.
execute_process(COMMAND ${HOST} ${LIBRARY}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "aax-fakehost failed (${rc}): ${err}\n${out}")
endif()

foreach(expected
    "registration: 0"
    "plug-in definition: received"
    "AddEffect(\"com.Mirsk.Talvora\", ptr:"
    "SetManufacturerName(\"Mirsk\")"
    "AddPackageName(\"Talvora\")"
    "AddMIDINode(4, 0, \"Talvora\", 65535)"
    "AddMIDINode(5, 1, \"Talvora Out\", 65535)"
    "AddDataInPort(3, 4)"
    "AddAudioOut(0)"
    "AddProperty(51, -65536)"
    "AddProperty(52, 131074)"
    "EffectDescriptor.v1[8] SetProperties(ptr:"
    "can unload now: 0"
    "references: balanced")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "aax-fakehost output lacks '${expected}':\n${out}")
  endif()
endforeach()
