# The expansion chips' test tunes rendered end to end under the console
# rules through a set the kit makes from the kit's fixtures.
if(TARGET chip_tunes_test)
  add_dependencies(chip_tunes_test kit_fixtures chiptape-kit chiptape-render)
  target_compile_definitions(chip_tunes_test PRIVATE
    CHIPTAPE_KIT="$<TARGET_FILE:chiptape-kit>"
    CHIPTAPE_RENDER="$<TARGET_FILE:chiptape-render>"
    CHIPTAPE_KIT_FIXTURES="${CMAKE_CURRENT_BINARY_DIR}/kit_fixtures")
endif()
