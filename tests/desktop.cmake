# The programs at home on a desktop: the default instrument set, the
# command-line conventions over the options tables, the manual pages, the
# desktop entry with its MIME types, and the shell completion.
add_test(NAME default_set
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/default_set_test.sh $<TARGET_FILE:chiptape-render>)
set_tests_properties(default_set PROPERTIES TIMEOUT 120)

# The command-line conventions, walked over the three options tables.
if(TARGET chiptape AND TARGET chiptape-kit)
  add_executable(command_conventions ${CMAKE_CURRENT_LIST_DIR}/e2e/command_conventions.cpp)
  target_link_libraries(command_conventions PRIVATE chiptape_core GTest::gtest GTest::gtest_main)
  add_dependencies(command_conventions chiptape chiptape-render chiptape-kit)
  target_compile_definitions(command_conventions PRIVATE
    CHIPTAPE_PLAYER="$<TARGET_FILE:chiptape>"
    CHIPTAPE_RENDER="$<TARGET_FILE:chiptape-render>"
    CHIPTAPE_KIT="$<TARGET_FILE:chiptape-kit>")
  gtest_discover_tests(command_conventions DISCOVERY_TIMEOUT 30)
endif()

# What cmake --install puts on a desktop: the manual pages, the desktop
# entry and the MIME types, and a tune opened the way a file manager opens it.
# Debian's tools it runs: man (man-db), shared-mime-info's and
# desktop-file-utils' database builders, and xdg-mime (xdg-utils), which
# reads the types through libfile-mimeinfo-perl, and through gio for GNOME.
if(TARGET chiptape AND TARGET chiptape_man_pages)
  find_program(CHIPTAPE_MAN man REQUIRED)
  find_program(CHIPTAPE_UPDATE_MIME update-mime-database REQUIRED)
  find_program(CHIPTAPE_UPDATE_DESKTOP update-desktop-database REQUIRED)
  find_program(CHIPTAPE_XDG_MIME xdg-mime REQUIRED)
  find_program(CHIPTAPE_MIMETYPE mimetype REQUIRED)
  find_program(CHIPTAPE_GIO gio REQUIRED)
  add_test(NAME desktop_install
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/desktop_install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(desktop_install PROPERTIES TIMEOUT 180)
endif()

# The bash completion, run as bash-completion runs it.
if(TARGET chiptape_desktop_files AND TARGET chiptape-kit)
  find_file(CHIPTAPE_BASH_COMPLETION bash_completion PATHS /usr/share/bash-completion NO_DEFAULT_PATH REQUIRED)
  add_test(NAME bash_completion
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/completion_test.sh ${CMAKE_BINARY_DIR}/completion/chiptape
                   $<TARGET_FILE_DIR:chiptape-kit>)
  set_tests_properties(bash_completion PROPERTIES TIMEOUT 60)
endif()
