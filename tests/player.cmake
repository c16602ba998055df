# The real player end to end, under a virtual X server with SDL's disk audio:
# its command line, statuses and messages, and its window in screenshots.
if(TARGET chiptape)
  find_package(X11 REQUIRED)
  # Stands in for a window manager's close box.
  add_executable(close_window ${CMAKE_CURRENT_LIST_DIR}/e2e/close_window.cpp)
  target_link_libraries(close_window PRIVATE X11::X11)

  add_test(NAME player_end_to_end
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/player_test.sh $<TARGET_FILE:chiptape>
                   ${CMAKE_BINARY_DIR}/tests/tunes $<TARGET_FILE:close_window>)
  set_tests_properties(player_end_to_end PROPERTIES TIMEOUT 180)
  # Leaves a picture of the window playing the demo in the build tree, for the README.
  add_test(NAME player_window
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/player_window_test.sh $<TARGET_FILE:chiptape>
                   ${CMAKE_BINARY_DIR}/demo ${CMAKE_BINARY_DIR}/player-window.png
                   ${CMAKE_BINARY_DIR}/tests/tunes)
  set_tests_properties(player_window PROPERTIES TIMEOUT 180)
  # The c key: the song again under the other rules, and the rules shown.
  add_test(NAME player_rules
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/player_rules_test.sh $<TARGET_FILE:chiptape>
                   ${CMAKE_BINARY_DIR}/tests/tunes)
  set_tests_properties(player_rules PROPERTIES TIMEOUT 180)
endif()
