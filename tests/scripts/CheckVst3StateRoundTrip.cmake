# Saves the state of the built VST3 after changing some parameters, loads it
# into a second instance and checks that both render the same notes alike:
# below -120 dBFS apart from 0.2 s on.
execute_process(COMMAND ${PROBE} --state-roundtrip ${BUNDLE}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "plugin-probe failed (${rc}): ${err}")
endif()

string(REGEX MATCH "state-difference-db\t([-0-9.]+)" found "${out}")
set(difference "${CMAKE_MATCH_1}")
string(REGEX MATCH "peak-db\t([-0-9.]+)" found_peak "${out}")
set(peak "${CMAKE_MATCH_1}")
if(NOT found OR NOT found_peak)
  message(FATAL_ERROR "no measurement in the probe's output:\n${out}")
endif()
if(peak LESS -40)
  message(FATAL_ERROR "the notes are too quiet to compare (${peak} dB):\n${out}")
endif()
if(NOT difference LESS -120)
  message(FATAL_ERROR "the restored instance sounds different (${difference} dB):\n${out}")
endif()
message(STATUS "VST3 state round trip: difference ${difference} dB at a peak of ${peak} dB")
