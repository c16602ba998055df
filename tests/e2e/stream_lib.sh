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
