# The Debian package: `cpack -G DEB` in the build folder (scripts/make-deb
# does it) makes chiptape_VERSION_ARCH.deb of everything `cmake --install`
# puts in place, under /usr. The libraries the programs link come into
# Depends through dpkg-shlibdeps; what they load only at run time is named
# here by hand.
set(CHIPTAPE_PACKAGE_MAINTAINER "chiptape developers <chiptape@chiptape.invalid>" CACHE STRING
    "The Debian package's Maintainer field")

# Debian's copyright and changelog files, which every package carries.
string(TIMESTAMP CHIPTAPE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  VERBATIM)
add_custom_target(chiptape_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# CPack's DEB generator reads the linked libraries' packages with
# dpkg-shlibdeps (dpkg-dev) and tells programs by `file`.
find_program(CHIPTAPE_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
find_program(CHIPTAPE_FILE file REQUIRED)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME chiptape)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "NSF music player through recorded instrument samples")
# The extended description as Debian shows it: lines of at most 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "chiptape plays NSF, NSF2 and NSFe music files (the NES Sound Format) and\n"
    "M3U playlists of them. It runs the tune's own 6502 code and plays recorded\n"
    "instrument samples at the pitch and loudness the sound registers ask for,\n"
    "mixed to stereo with a cross-fed echo.\n"
    "\n"
    "The package holds the player (chiptape), a renderer to WAV, FLAC, Ogg\n"
    "Vorbis, Opus and MP3 files (chiptape-render), a maker of instrument sets\n"
    "from recordings or soundfonts (chiptape-kit), and three instrument sets:\n"
    "gm, played by default, gm-console, the same tuned for the console's rules\n"
    "(played by default under --sound console), and the demo's own.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CHIPTAPE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no linked library names them: the window's text font
# (found through fontconfig), and the one with Japanese glyphs for titles in
# Japanese, which the window does without. SDL 1.2 as the programs are built
# and tested: sdl12-compat, which loads SDL 2 at run time; dpkg-shlibdeps
# names only libsdl1.2debian, which apt would take from the old SDL 1.2.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libsdl1.2-compat-shim | libsdl1.2debian")
# The libraries the programs open only when a run needs them (libsndfile,
# libsoxr, cairo, FluidSynth: cmake/run_time_library.cmake), which no linked
# library names either: the packages that hold their files.
find_program(CHIPTAPE_DPKG_QUERY dpkg-query REQUIRED)
get_property(run_time_libraries GLOBAL PROPERTY CHIPTAPE_RUN_TIME_LIBRARIES)
list(REMOVE_DUPLICATES run_time_libraries)
foreach(file ${run_time_libraries})
  execute_process(COMMAND ${CHIPTAPE_DPKG_QUERY} -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE failed)
  string(REGEX MATCH "^[^:]+" package "${owner}")
  if(failed OR NOT package)
    message(FATAL_ERROR "no package holds ${file}")
  endif()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${package}")
endforeach()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback")
# The soundfont the README's chiptape-kit examples use.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "timgm6mb-soundfont")
include(CPack)
