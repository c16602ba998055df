# The length search's tests run the demo tune and load its instrument set.
if(TARGET length_search_test)
  if(NOT TARGET chiptape_demo)
    add_subdirectory(${CMAKE_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/demo)
  endif()
  add_dependencies(length_search_test chiptape_demo)
  target_compile_definitions(length_search_test PRIVATE CHIPTAPE_DEMO_DIR="${CMAKE_BINARY_DIR}/demo")
endif()
