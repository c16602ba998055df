# Unit tests that run the demo tune or load its instrument set: the length
# search and the output formats.
if(TARGET length_search_test)
  if(NOT TARGET chiptape_demo)
    add_subdirectory(${CMAKE_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/demo)
  endif()
  add_dependencies(length_search_test chiptape_demo)
  target_compile_definitions(length_search_test PRIVATE CHIPTAPE_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
endif()
if(TARGET render_formats_test)
  add_dependencies(render_formats_test chiptape_demo)
  target_compile_definitions(render_formats_test PRIVATE CHIPTAPE_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
endif()
