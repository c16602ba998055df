# Test tunes: tiny NSF files written in 6502 assembly (tests/tunes/NAME.s,
# header macro in tests/tunes/nsf_header.inc) and assembled at build time
# with ca65/ld65 from cc65 into ${CMAKE_BINARY_DIR}/tests/tunes/NAME.nsf,
# all under the target test_tunes. Every test program depends on it and gets
# the directory as CHIPTAPE_TEST_TUNES_DIR; other CMake code can use the
# variable CHIPTAPE_TEST_TUNES_DIR (or the path above) and the target.
#
#   linear.nsf      linear, load $8000, 3 songs. Init enables all four voices
#                   through $4015; every fourth play call moves all four
#                   voices to a new note; the song number transposes.
#   banked.nsf      banked (bank-init bytes 0,1,0,...), 2 songs. The notes
#                   live in banks 1 and 2, which take turns in the window at
#                   $9000: every 16th play call flips it through $5FF9 and
#                   each note comes from the window. Song 1 starts on bank 2.
#                   Enables pulse 1 and the triangle.
#   stuck_init.nsf  init loops forever, counting its 11-instruction rounds in
#                   $00-$02 (the loop's JMP is 19 bytes after init).
#   stuck_play.nsf  init returns at once; play jumps to itself forever.
#   no_enable.nsf   never writes $4015; play writes notes to all four voices.
#   rts.nsf         init and play are a single RTS each.
#   held.nsf        16 songs, each one voice holding one note at full volume:
#                   pulse duties 0-3 and the triangle at periods 253, 52 and
#                   1709 (song = voice x 3 + place + 1), song 16 the noise.
#   registers.nsf   4 songs; init records A, X, Y, S at $10-$13 and $6000 at
#                   $14, then writes $5A to $6000; play increments X, adds 2 to
#                   Y and stores them at $20, $21.
#   lengths.nsf     7 songs with known lengths for the length search: exact
#                   and write-only loops, a fade to silence, a held last
#                   note, one that never repeats, one that starts late, one
#                   with a long rest.
#   vrc6, vrc7, fds, mmc5, n163, sunsoft5b, two_chips (.nsf)
#                   a tune for each expansion chip, and one for the VRC6
#                   and the Namco 163 at once: each voice plays one held
#                   note, started at init or at a stated play call (each
#                   file's comment gives the notes and their pitches).

find_program(CHIPTAPE_CA65 ca65 REQUIRED)
find_program(CHIPTAPE_LD65 ld65 REQUIRED)

set(CHIPTAPE_TEST_TUNES_DIR ${CMAKE_BINARY_DIR}/tests/tunes)
set(tune_sources ${CMAKE_CURRENT_LIST_DIR}/tunes)
file(MAKE_DIRECTORY ${CHIPTAPE_TEST_TUNES_DIR})

# name and linker configuration
set(tune_list
  linear linear
  banked banked
  stuck_init linear
  stuck_play linear
  no_enable linear
  rts linear
  registers linear
  held linear
  lengths linear
  vrc6 linear
  vrc7 linear
  fds linear
  mmc5 linear
  n163 linear
  sunsoft5b linear
  two_chips linear)

set(tune_outputs "")
list(LENGTH tune_list tune_count)
math(EXPR last "${tune_count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET tune_list ${i} tune)
  list(GET tune_list ${j} layout)
  set(object ${CHIPTAPE_TEST_TUNES_DIR}/${tune}.o)
  set(output ${CHIPTAPE_TEST_TUNES_DIR}/${tune}.nsf)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CHIPTAPE_CA65} -I ${tune_sources} -o ${object} ${tune_sources}/${tune}.s
    COMMAND ${CHIPTAPE_LD65} -C ${tune_sources}/${layout}.cfg -o ${output} ${object}
    DEPENDS ${tune_sources}/${tune}.s ${tune_sources}/${layout}.cfg ${tune_sources}/nsf_header.inc
            ${tune_sources}/chip_header.inc
    COMMENT "Assembling test tune ${tune}.nsf"
    VERBATIM)
  list(APPEND tune_outputs ${output})
endforeach()

add_custom_target(test_tunes ALL DEPENDS ${tune_outputs})

foreach(source ${CHIPTAPE_TEST_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_dependencies(${name} test_tunes)
  target_compile_definitions(${name} PRIVATE CHIPTAPE_TEST_TUNES_DIR="${CHIPTAPE_TEST_TUNES_DIR}")
endforeach()
