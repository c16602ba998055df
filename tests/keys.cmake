# The player's keys beside the song keys, the renderer's --start and --solo,
# and the set that reloads as it plays: through the real renderer, and the
# real player under a virtual X server with SDL's disk audio.
add_test(NAME render_keys
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/render_keys_test.sh $<TARGET_FILE:chiptape-render>)
set_tests_properties(render_keys PROPERTIES TIMEOUT 120)
if(TARGET chiptape)
  add_test(NAME player_keys
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/player_keys_test.sh $<TARGET_FILE:chiptape>
                   $<TARGET_FILE:chiptape-render>)
  set_tests_properties(player_keys PROPERTIES TIMEOUT 180)
  # What a player that swaps its set at a block sends its device.
  add_executable(swap_render ${CMAKE_CURRENT_LIST_DIR}/e2e/swap_render.cpp)
  target_link_libraries(swap_render PRIVATE chiptape_core)
  add_test(NAME set_reload
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/set_reload_test.sh $<TARGET_FILE:chiptape>
                   $<TARGET_FILE:chiptape-render> $<TARGET_FILE:swap_render>)
  set_tests_properties(set_reload PROPERTIES TIMEOUT 180)
endif()
