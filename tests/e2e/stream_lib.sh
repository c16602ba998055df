# Helpers for the tests that read the player's device stream (SDL's disk
# driver's file) against the renderer's files. Source after lib.sh and
# render_lib.sh.

# is_silence FILE OFFSET BYTES: those bytes of the device output are
# silence (0 as unsigned samples: 00 80).
is_silence() {
  [ -z "$(slice "$1" "$2" "$3" | od -An -v -tx1 | tr -s ' \n' '\n' | grep -v '^$' | paste -sd' ' \
          | sed 's/00 80//g' | tr -d ' ')" ]
}

# to_signed IN OUT: offset form to two's complement (the top bit of every
# sample flipped).
to_signed() {
  sox -D -t raw -r 44100 -e unsigned-integer -b 16 -c 2 -L "$1" -t raw -e signed-integer -b 16 -c 2 -L "$2"
}

# first_difference A B: the offset of the first byte where A and B differ
# (empty when one is the start of the other).
first_difference() {
  { cmp "$1" "$2" 2>/dev/null || true; } | sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p' | awk '{ print $1 - 1 }'
}

# The underruns the player counted (its --stats line). On a loaded machine
# the main loop can miss the whole ring; the device then plays silence
# that the render does not hold, and the run is tried again.
underruns() { sed -n 's/^chiptape: [0-9]* blocks played, \([0-9]*\) underruns.*/\1/p' "$E2E_TMP/player.err"; }

# first_sound FILE: the offset of the first byte of signed samples that is
# not silence (empty when there is none).
first_sound() { { cmp "$1" /dev/zero 2>/dev/null || true; } | sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p' | awk '{ print $1 - 1 }'; }

# after_silence DISK RENDERED OUT: the device's stream DISK (unsigned) as
# signed samples in OUT from the frame where the render RENDERED (signed)
# begins: past the ring's 4096 silent frames, and past any silent block
# SDL's device played before the player started it (on a loaded machine it
# can write one while the device is still paused); the bytes passed over in
# SILENT_BYTES. Fails unless 4096 silent frames at least come first.
after_silence() {
  to_signed "$1" "$3.whole"
  local heard rendered
  heard=$(first_sound "$3.whole")
  rendered=$(first_sound "$2")
  [ -n "$heard" ] && [ -n "$rendered" ] || fail "$1: no sound to line up with $2"
  local lead=$((heard - rendered))
  [ "$lead" -ge $((4096 * 4)) ] && [ $((lead % 2048)) = 0 ] || fail "$1: $lead bytes before the render's frames"
  tail -c +$((lead + 1)) "$3.whole" >"$3"
  SILENT_BYTES=$lead
}
