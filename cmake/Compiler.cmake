# Compiler settings shared by every target: ccache, warnings, sanitizers.

find_program(TALVORA_CCACHE ccache)
if(TALVORA_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${TALVORA_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TALVORA_CCACHE})
endif()

# GCC 12 reports false positives inside JUCE's headers.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-dangling-pointer)
endif()

# Link-time optimisation stays off: it multiplies rebuild times.
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION OFF)

set(TALVORA_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan+UBSan) or 'thread' (TSan)")
if(TALVORA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(TALVORA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT TALVORA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown TALVORA_SANITIZE value '${TALVORA_SANITIZE}'")
endif()
# Sanitizer reports need function names and line numbers, not full debug
# information: line tables alone keep these trees to a fraction of the disk.
if(NOT TALVORA_SANITIZE STREQUAL "")
  add_compile_options(-g1)
endif()

option(TALVORA_BUILD_BENCHMARKS "Build the Google Benchmark programs" ON)
