# The real player end to end, under a virtual X server with SDL's disk audio.
if(TARGET chiptape)
  add_test(NAME player_end_to_end
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/player_test.sh $<TARGET_FILE:chiptape>
                   ${CMAKE_BINARY_DIR}/tests/tunes)
  set_tests_properties(player_end_to_end PROPERTIES TIMEOUT 120)
endif()
