# The programs at home on a desktop: the default instrument set, the
# command-line conventions over the options tables, the manual pages, the
# desktop entry with its MIME types, and the shell completion.
add_test(NAME default_set
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/default_set_test.sh $<TARGET_FILE:chiptape-render>)
set_tests_properties(default_set PROPERTIES TIMEOUT 120)
