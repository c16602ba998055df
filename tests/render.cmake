# The renderer's tests: unit tests of its parts, and the real binary through
# shell scripts. The renderer needs no SDL, so it is built here too when the
# programs are not (the sanitizer builds).
if(NOT TARGET chiptape_render)
  add_subdirectory(${CMAKE_SOURCE_DIR}/src/render ${CMAKE_BINARY_DIR}/src/render)
endif()

file(GLOB CHIPTAPE_RENDER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/render_*_test.cpp)
foreach(source ${CHIPTAPE_RENDER_TESTS})
  get_filename_component(name ${source} NAME_WE)
  target_link_libraries(${name} PRIVATE chiptape_render)
endforeach()
