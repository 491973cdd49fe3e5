# The AAX interface: JUCE builds no AAX format on Linux, so aax/ becomes a
# shared library of its own, Talvora_AAX, that links the product's shared
# code and exports exactly the seven ACF functions an AAX host calls.
# The same objects also go into the AAX tests and the fake host's checks.
file(GLOB_RECURSE TALVORA_AAX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/aax/*.cpp)

add_library(talvora_aax_objects OBJECT ${TALVORA_AAX_SOURCES})
target_include_directories(talvora_aax_objects PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(talvora_aax_objects PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  POSITION_INDEPENDENT_CODE ON)
target_compile_options(talvora_aax_objects PRIVATE -Wall -Wextra)
# The bridge to the processor builds against the product's shared code.
target_link_libraries(talvora_aax_objects PUBLIC Talvora)
target_include_directories(talvora_aax_objects PUBLIC $<TARGET_PROPERTY:Talvora,INCLUDE_DIRECTORIES>)

add_library(Talvora_AAX SHARED $<TARGET_OBJECTS:talvora_aax_objects>)
target_link_libraries(Talvora_AAX PRIVATE Talvora)
target_link_options(Talvora_AAX PRIVATE
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/aax/Talvora_AAX.map
  -Wl,--no-undefined)
set_target_properties(Talvora_AAX PROPERTIES
  PREFIX ""
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/aax/Talvora_AAX.map)
