#!/usr/bin/env bash
# The player's sound device receives exactly what chiptape-render writes:
# under Xvfb with SDL's disk audio driver, the player's output after its
# first 4096 silent frames, as signed samples, equals the renderer's frames.
# Usage: render_player_test.sh PLAYER RENDER NSF...
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
player=$(realpath "$1") render=$(realpath "$2")
shift 2
tunes=()
for nsf in "$@"; do tunes+=("$(realpath "$nsf")"); done
cd "$E2E_TMP"
make_instruments "$E2E_TMP"
make_tone_tune tone.nsf

frames=$((2 * 44100 + 512))  # over two seconds
start_xvfb
# is_silence FILE BYTES: the first BYTES bytes of the device output are the
# ring's initial silence (0 as unsigned samples: 00 80).
is_silence() {
  [ -z "$(head -c "$2" "$1" | od -An -v -tx1 | tr -s ' \n' '\n' | grep -v '^$' | paste -sd' ' \
          | sed 's/00 80//g' | tr -d ' ')" ]
}

# to_signed IN OUT: offset form to two's complement (the top bit of every
# sample flipped).
to_signed() {
  sox -D -t raw -r 44100 -e unsigned-integer -b 16 -c 2 -L "$1" -t raw -e signed-integer -b 16 -c 2 -L "$2"
}

for nsf in tone.nsf "${tunes[@]}"; do
  name=$(basename "$nsf" .nsf)
  "$render" -q --frames "$frames" -o "$name.wav" "$nsf" tone.cfg
  tail -c +45 "$name.wav" >"$name.rendered"
  [ "$(stat -c %s "$name.rendered")" = $((frames * 4)) ] || fail "$name: the render is short"
  if [ "$name" = tone ]; then
    [ -n "$(tr -d '\0' <"$name.rendered" | head -c 1)" ] || fail "the tone tune was silent"
  fi

  disk="$E2E_TMP/$name.raw"
  start_player "$player" "$nsf" tone.cfg "$disk"
  wait_for_window
  wait_for_bytes "$disk" $(((4 * 4096 + frames) * 4))
  send_key Escape
  stop_player
  [ "$PLAYER_STATUS" = 0 ] || fail "$name: the player ended with status $PLAYER_STATUS"
  is_silence "$disk" $((4096 * 4)) || fail "$name: the first 4096 frames are not silence"

  # The render follows the ring's 4096 frames of silence. When the player's
  # start (the window, the init run) outlasts them, the device plays the
  # ring's silence again (the blocks it took meanwhile are never made up),
  # and the render follows a further 4096 frames later, unchanged.
  matched=""
  for skip in 4096 8192 12288 16384; do
    is_silence "$disk" $((skip * 4)) || break
    slice "$disk" $((skip * 4)) $((frames * 4)) >"$name.unsigned"
    to_signed "$name.unsigned" "$name.signed"
    if cmp -s "$name.signed" "$name.rendered"; then
      matched=$skip
      break
    fi
  done
  if [ -z "$matched" ]; then
    slice "$disk" $((4096 * 4)) $((frames * 4)) >"$name.unsigned"
    to_signed "$name.unsigned" "$name.signed"
    cmp "$name.signed" "$name.rendered" || true
    fail "$name: the player's device got other frames than the render"
  fi
  echo "$name: the device's $frames frames after $matched silent ones are the render's"
  [ "$matched" = 4096 ] || echo "$name: the player's start-up took longer than the ring's silence; the render followed $matched silent frames" >&2
done
echo "player and renderer agree: ok"
