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
# The formats' test reads the encoded files back with libsndfile, which the
# renderer itself only opens at run time.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CHIPTAPE_TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
if(TARGET render_formats_test)
  target_link_libraries(render_formats_test PRIVATE PkgConfig::CHIPTAPE_TEST_SNDFILE)
endif()

add_test(NAME render_command_line
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/render_cli_test.sh $<TARGET_FILE:chiptape-render>
                 ${CMAKE_BINARY_DIR}/tests/tunes/lengths.nsf)
set_tests_properties(render_command_line PROPERTIES TIMEOUT 300)

# Songs that end holding a level: their length and the ramp at their end.
add_test(NAME song_endings
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/song_endings_test.sh $<TARGET_FILE:chiptape-render>
                 ${CMAKE_BINARY_DIR}/tests/tunes/endings.nsf)

# Outputs that fail (a full device, a file-size limit) in every format, in
# runs of many files and in the kit (kit.cmake builds it in every test build).
add_test(NAME output_failures
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/output_failures_test.sh $<TARGET_FILE:chiptape-render>
                 $<TARGET_FILE:chiptape-kit>)
set_tests_properties(output_failures PROPERTIES TIMEOUT 300)

# The player against the renderer, on the assembled linear and banked test
# tunes (tunes.cmake, included after this file, builds them with everything),
# a tone tune of the test's own and the demo.
if(TARGET chiptape)
  set(render_player_tunes "")
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tunes.cmake)
    set(render_player_tunes ${CMAKE_BINARY_DIR}/tests/tunes/linear.nsf ${CMAKE_BINARY_DIR}/tests/tunes/banked.nsf
                            ${CMAKE_BINARY_DIR}/tests/tunes/lengths.nsf)
  endif()
  add_test(NAME render_matches_player
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/render_player_test.sh
                   $<TARGET_FILE:chiptape> $<TARGET_FILE:chiptape-render> ${CMAKE_BINARY_DIR}/demo
                   ${render_player_tunes})
  set_tests_properties(render_matches_player PROPERTIES TIMEOUT 300)
endif()
find_package(nlohmann_json 3 REQUIRED)
if(TARGET render_report_test)
  target_link_libraries(render_report_test PRIVATE nlohmann_json::nlohmann_json)
endif()
if(TARGET render_dpcm_test)
  target_link_libraries(render_dpcm_test PRIVATE nlohmann_json::nlohmann_json)
endif()
