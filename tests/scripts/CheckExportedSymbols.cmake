# Lists the dynamic symbols a library defines (nm -D --defined-only) and
# checks that the ACF entry points among them are exactly EXPECTED (a
# ;-list, possibly empty); with ONLY_EXPECTED set, nothing else may be there.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY} (${rc}): ${err}")
endif()

string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(found "")
set(others "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  if(name MATCHES "^ACF")
    list(APPEND found ${name})
  else()
    list(APPEND others ${name})
  endif()
endforeach()

list(SORT found)
set(expected ${EXPECTED})
list(SORT expected)
if(NOT "${found}" STREQUAL "${expected}")
  message(FATAL_ERROR "${LIBRARY} exports ACF symbols '${found}', expected '${expected}'")
endif()
if(ONLY_EXPECTED AND others)
  message(FATAL_ERROR "${LIBRARY} exports more than the ACF functions: ${others}")
endif()
