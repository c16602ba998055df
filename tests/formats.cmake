# The tune formats end to end: the demo written as NSFe and as NSF2 (with
# names, lengths, fades and a playlist) by make_tune_fixtures, a tool of the
# tests' own that shares no code with the reader, into tests/formats/; both
# programs then play and render them, playlists naming them, and files that
# are not tunes.
add_executable(make_tune_fixtures ${CMAKE_CURRENT_LIST_DIR}/make_tune_fixtures.cpp)
set(tune_fixture_dir ${CMAKE_BINARY_DIR}/tests/formats)
set(tune_fixtures ${tune_fixture_dir}/demo.nsfe ${tune_fixture_dir}/demo-nsf2.nsf)
add_custom_command(
  OUTPUT ${tune_fixtures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${tune_fixture_dir}
  COMMAND make_tune_fixtures ${CMAKE_BINARY_DIR}/demo/demo.nsf ${CMAKE_SOURCE_DIR}/demo/songs.tsv ${tune_fixture_dir}
  DEPENDS make_tune_fixtures ${CMAKE_BINARY_DIR}/demo/demo.nsf ${CMAKE_SOURCE_DIR}/demo/songs.tsv
  COMMENT "Writing the demo as NSFe and NSF2"
  VERBATIM)
add_custom_target(tune_fixtures ALL DEPENDS ${tune_fixtures})
add_dependencies(tune_fixtures chiptape_demo)

if(TARGET chiptape)
  set(formats_player $<TARGET_FILE:chiptape>)
else()
  set(formats_player -)
endif()
add_test(NAME formats_end_to_end
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/formats_test.sh $<TARGET_FILE:chiptape-render> ${formats_player}
                 ${CMAKE_BINARY_DIR}/demo ${tune_fixture_dir})
set_tests_properties(formats_end_to_end PROPERTIES TIMEOUT 300)
