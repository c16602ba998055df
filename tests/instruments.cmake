# WAV files written by real tools, so the reader meets their layouts: sox's
# 24-bit extensible record with a fact chunk before the data, its 8-bit mono
# and stereo files, and a LIST chunk that libsndfile appends after the data.
# All come from one 16-bit tone, so each should read back as that tone.
find_program(CHIPTAPE_SOX sox REQUIRED)
find_program(CHIPTAPE_SNDFILE_METADATA_SET sndfile-metadata-set REQUIRED)
set(wav_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/wav_fixtures)
set(wav_fixtures
  ${wav_fixture_dir}/tone16.wav ${wav_fixture_dir}/tone24.wav ${wav_fixture_dir}/tone8.wav
  ${wav_fixture_dir}/tone8_stereo.wav ${wav_fixture_dir}/tone16_list.wav)
add_custom_command(
  OUTPUT ${wav_fixtures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${wav_fixture_dir}
  COMMAND ${CHIPTAPE_SOX} -D -n -r 11025 -c 1 -b 16 ${wav_fixture_dir}/tone16.wav
          synth 0.05 sine 440 vol 0.5
  COMMAND ${CHIPTAPE_SOX} -D ${wav_fixture_dir}/tone16.wav -b 24 ${wav_fixture_dir}/tone24.wav
  COMMAND ${CHIPTAPE_SOX} -D ${wav_fixture_dir}/tone16.wav -b 8 ${wav_fixture_dir}/tone8.wav
  COMMAND ${CHIPTAPE_SOX} -D ${wav_fixture_dir}/tone16.wav -b 8 -c 2
          ${wav_fixture_dir}/tone8_stereo.wav
  COMMAND ${CHIPTAPE_SNDFILE_METADATA_SET} --str-comment "chiptape fixture" --str-title tone
          ${wav_fixture_dir}/tone16.wav ${wav_fixture_dir}/tone16_list.wav
  VERBATIM)
add_custom_target(wav_fixtures DEPENDS ${wav_fixtures})
if(TARGET wav_reader_test)
  add_dependencies(wav_reader_test wav_fixtures)
endif()
