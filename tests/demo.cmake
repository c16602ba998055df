# The bundled demo: built from source (also in the builds without the
# programs, so the sanitizer jobs play it too), played through the real
# renderer and in the real player.
if(NOT TARGET chiptape_demo)
  add_subdirectory(${CMAKE_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/demo)
endif()
# The renderer is built in every test build (render.cmake).
add_test(NAME demo_songs
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/demo_songs_test.sh $<TARGET_FILE:chiptape-render>
                 ${CMAKE_BINARY_DIR}/demo ${CMAKE_SOURCE_DIR}/demo/songs.tsv)
set_tests_properties(demo_songs PROPERTIES TIMEOUT 300)
add_test(NAME demo_instruments
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/demo_instruments_test.sh $<TARGET_FILE:chiptape-render>
                 ${CMAKE_BINARY_DIR}/demo)
if(TARGET chiptape)
  add_test(NAME demo_player
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/demo_player_test.sh $<TARGET_FILE:chiptape>
                   ${CMAKE_BINARY_DIR}/demo)
  set_tests_properties(demo_player PROPERTIES TIMEOUT 120)
  # The console rules render the demo (its bundled set, found beside the
  # programs) and every test tune the same way each time; NSF2 by rules.
  add_test(NAME console_renders
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/console_render_test.sh $<TARGET_FILE:chiptape-render>
                   ${CMAKE_BINARY_DIR}/demo ${CMAKE_BINARY_DIR}/tests/tunes)
  set_tests_properties(console_renders PROPERTIES TIMEOUT 300)
endif()
# The reference renders of the demo (through both bundled sets) and the test
# tunes, against the committed hashes; the gm set needs the set maker.
if(TARGET chiptape_gm_set)
  add_test(NAME reference_renders
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/reference_renders_test.sh $<TARGET_FILE:chiptape-render>
                   ${CMAKE_BINARY_DIR}/demo ${CMAKE_BINARY_DIR}/gm ${CMAKE_BINARY_DIR}/tests/tunes
                   ${CMAKE_CURRENT_SOURCE_DIR}/reference_renders.md5)
  set_tests_properties(reference_renders PROPERTIES TIMEOUT 300)
endif()
