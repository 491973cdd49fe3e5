# Helper for every executable that links the product's shared-code library:
# tests, tools and benchmarks see the same headers and JUCE configuration.
function(talvora_link_product target)
  target_link_libraries(${target} PRIVATE Talvora)
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Talvora,INCLUDE_DIRECTORIES>)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()
