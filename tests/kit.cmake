# chiptape-kit: sound files made by sox at known pitches, the set maker run on
# them and on the soundfont, and its sets played through the renderer. The kit
# is built in every test build, as the renderer is (render.cmake).
if(NOT TARGET chiptape-kit)
  find_package(PkgConfig REQUIRED)
  add_subdirectory(${CMAKE_SOURCE_DIR}/src/kit ${CMAKE_BINARY_DIR}/src/kit)
endif()
find_program(CHIPTAPE_SOX sox REQUIRED)
set(kit_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/kit_fixtures)
set(kit_fixtures
  ${kit_fixture_dir}/saw220.wav ${kit_fixture_dir}/square330.wav ${kit_fixture_dir}/tone8bit.wav
  ${kit_fixture_dir}/pluck.wav ${kit_fixture_dir}/noise.wav ${kit_fixture_dir}/silence.wav)
add_custom_command(
  OUTPUT ${kit_fixtures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kit_fixture_dir}
  COMMAND ${CHIPTAPE_SOX} -D -n -r 44100 -b 16 -c 1 ${kit_fixture_dir}/saw220.wav
          synth 1 sawtooth 220 vol 0.5
  COMMAND ${CHIPTAPE_SOX} -D -n -r 48000 -b 24 -c 2 ${kit_fixture_dir}/square330.wav
          synth 1 square 330 vol 0.5
  COMMAND ${CHIPTAPE_SOX} -D -n -r 22050 -b 8 -c 1 ${kit_fixture_dir}/tone8bit.wav
          synth 1 triangle 587.33 vol 0.6
  # A plucked string that dies away, after a tenth of a second of silence.
  COMMAND ${CHIPTAPE_SOX} -D -n -r 44100 -b 16 -c 1 ${kit_fixture_dir}/pluck.wav
          synth 1.5 pluck 130.81 vol 0.7 fade 0 1.5 1.4 pad 0.1 0
  COMMAND ${CHIPTAPE_SOX} -D -n -r 32000 -b 16 -c 1 ${kit_fixture_dir}/noise.wav
          synth 0.6 whitenoise vol 0.5 fade 0 0.6 0.5
  COMMAND ${CHIPTAPE_SOX} -D -n -r 44100 -b 16 -c 1 ${kit_fixture_dir}/silence.wav trim 0 0.5
  VERBATIM)
add_custom_target(kit_fixtures DEPENDS ${kit_fixtures})

if(TARGET kit_test)
  add_dependencies(kit_test kit_fixtures chiptape-kit chiptape-render)
  set(kit_gm_set "")
  set(kit_gm_console_set "")
  if(TARGET chiptape_gm_set)
    add_dependencies(kit_test chiptape_gm_set)
    set(kit_gm_set ${CMAKE_BINARY_DIR}/gm/set.cfg)
    set(kit_gm_console_set ${CMAKE_BINARY_DIR}/gm-console/set.cfg)
  endif()
  string(REPLACE ";" " " kit_gm_entries "${CHIPTAPE_GM_ENTRIES}")
  target_compile_definitions(kit_test PRIVATE
    CHIPTAPE_KIT="$<TARGET_FILE:chiptape-kit>"
    CHIPTAPE_RENDER="$<TARGET_FILE:chiptape-render>"
    CHIPTAPE_KIT_FIXTURES="${kit_fixture_dir}"
    CHIPTAPE_GM_SOUNDFONT="${CHIPTAPE_GM_SOUNDFONT}"
    CHIPTAPE_GM_ENTRIES="${kit_gm_entries}"
    CHIPTAPE_GM_SET="${kit_gm_set}"
    CHIPTAPE_GM_CONSOLE_SET="${kit_gm_console_set}")
endif()

# The install step into a prefix of its own, and the programs run from there.
if(TARGET chiptape AND TARGET chiptape_gm_set)
  add_test(NAME install_step
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/install_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(install_step PROPERTIES TIMEOUT 120)
endif()
