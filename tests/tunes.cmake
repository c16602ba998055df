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
#                   note, one whose sound alone repeats, one that starts late, one
#                   with a long rest.
#   switching.nsf   banked, 1 song of 4:53 found by its loop: a tracker-style
#                   driver (driver.inc) that switches banks about eleven
#                   times a play call, half of them to the bank already
#                   mapped, all four voices with envelopes and vibrato.
#   still.nsf       linear, the same driver and length: the pulses held at
#                   period 0 through their rests (a third of pulse 1's
#                   notes, half of pulse 2's), their volume kept.
#   near_loops.nsf  4 songs whose music loops while the machine never
#                   repeats: unsynchronised vibrato and envelope, a tremolo
#                   and a RAM counter, a build-up that resembles its start,
#                   and one that never repeats what is heard.
#   endings.nsf     3 songs that end in silence the state hash would hide:
#                   period 0 written to both pulses after the music, the same
#                   with a RAM counter that loops, and a level held.
#   dpcm_map.nsf    banked, 3 songs: two DPCM samples at $C000, 17 bytes in
#                   bank 1 and 33 in bank 2 (window 4, $5FFC), started at
#                   play calls 0, 30 and 60 of every 90 (bank 1, 2, 1) at
#                   rate 15 (song 1) or 7 (song 2); song 3 loops bank 1's
#                   sample at rate 15 from its first play call on.
#
# For the console rules (tests/console_tunes_test.cpp states what each plays):
#   envelope.nsf    2 songs: pulse 1 and the noise decay (envelope periods 3
#                   and 1) to 0, or (song 2) loop back to 15.
#   length_counter.nsf  2 songs: all four voices at lengths 2, 10, 6 and 4
#                   half frames, cut by them, or (song 2) held by the halts.
#   sweep.nsf       3 songs: sweeps up and down on each pulse from t = $100
#                   to their muting; song 3 the sweep's mute with the sweep
#                   off ($400 muted by $4001 = $00, $7FF sounding with $08).
#   triangle.nsf    2 songs: the linear counter (reload 5) running out, or
#                   (song 2) held by its control bit.
#   noise_mode.nsf  play switches the noise between long and short mode
#                   every four calls.
#   dpcm_bank.nsf   banked, 2 songs: a DMC sample at $C000 from bank 1 ($FF
#                   bytes), then from bank 2 ($00 bytes) after play call 20;
#                   started again (song 1) or looping (song 2).
#   dac_ramp.nsf    init never returns: a timed loop writes a ramp to $4011,
#                   one step every 60 cycles from cycle 14.
#   slow_play.nsf   every fourth play call runs longer than a play period.
#   frame_counter.nsf  2 songs: play writes only $4015 and $4017 (5-step, on
#                   every call); song 2 also decays and cuts a pulse note.
#   nsf2_noreturn.nsf  NSF2 bit 5: init returns with Y = $80, loops for ever
#                   with Y = $81, and play interrupts it.
#   nsf2_noplay.nsf NSF2 bit 6: a held note from init; play never called.
#   nsf2_irq.nsf    NSF2 bit 4, 3 songs: IRQs from the timer at $401B-$401D,
#                   from the frame counter, and the timer with IRQs masked.
#   midi_notes.nsf  4 songs of register writes at known play calls: notes
#                   with known pitches, loudness, restarts and duties; a
#                   slide; drums on the noise and DPCM; voices held at
#                   periods too low to sound.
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
  switching switching
  still linear
  near_loops linear
  endings linear
  dpcm_map dpcm_map
  envelope linear
  length_counter linear
  sweep linear
  triangle linear
  noise_mode linear
  dpcm_bank dpcm
  dac_ramp linear
  slow_play linear
  frame_counter linear
  nsf2_noreturn linear
  nsf2_noplay linear
  nsf2_irq vectors
  midi_notes linear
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
            ${tune_sources}/driver.inc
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
