# Opens the built VST3's editor through the probe for each layout. The state
# files come from talvora-snapshot, which clears the layout flags first and
# saves the state; the host must see the editor at the snapshot's size.
# Needs an X display (the test stages run under xvfb-run).
file(MAKE_DIRECTORY ${WORK})

function(check_layout name expected)
  set(state ${WORK}/${name}.tlv)
  execute_process(COMMAND ${SNAPSHOT} --editor ${WORK}/${name}.png --save-state ${state} ${ARGN}
    OUTPUT_VARIABLE snapshot_out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(STRIP "${snapshot_out}" snapshot_out)
  if(NOT rc EQUAL 0 OR NOT snapshot_out STREQUAL expected)
    message(FATAL_ERROR "talvora-snapshot ${ARGN} gave '${snapshot_out}' (${rc}), expected ${expected}: ${err}")
  endif()

  execute_process(COMMAND ${PROBE} --editor --state ${state} ${BUNDLE}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REGEX MATCH "editor\t([0-9]+x[0-9]+)" found "${out}")
  if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1 STREQUAL expected)
    message(FATAL_ERROR "the VST3 editor (${ARGN}) is '${CMAKE_MATCH_1}' (${rc}), expected ${expected}:\n${out}${err}")
  endif()
  message(STATUS "VST3 editor ${ARGN}: ${expected}")
endfunction()

check_layout(all 980x711)
check_layout(no-keyboard 980x619 --hide-keyboard)
check_layout(no-sections 980x182 --hide-sections)
check_layout(header-only 980x90 --hide-keyboard --hide-sections)
