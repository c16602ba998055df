#!/usr/bin/env bash
# The player's sound device receives exactly what chiptape-render writes:
# under Xvfb with SDL's disk audio driver, the player's output after its
# first 4096 silent frames, as signed samples, equals the renderer's frames.
# Usage: render_player_test.sh PLAYER RENDER NSF...
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
player=$1 render=$2
shift 2
cd "$E2E_TMP"
make_instruments "$E2E_TMP"
make_tone_tune tone.nsf

frames=$((2 * 44100 + 512))  # over two seconds
start_xvfb
# capture NAME NSF SKIP: the player's device output from frame SKIP on, as
# signed samples, into NAME.signed.
capture() {
  local disk="$E2E_TMP/$1.raw"
  rm -f "$disk"
  start_player "$player" "$2" tone.cfg "$disk"
  wait_for_window
  wait_for_bytes "$disk" $(((8192 + frames) * 4))
  send_key Escape
  stop_player
  [ "$PLAYER_STATUS" = 0 ] || fail "$1: the player ended with status $PLAYER_STATUS"
  head -c $((4096 * 4)) "$disk" | od -An -v -tx1 | tr -s ' \n' '\n' | grep -v '^$' | paste -sd' ' \
    | sed 's/00 80//g' | tr -d ' ' | grep -q . && fail "$1: the first 4096 frames are not silence"
  for skip in 4096 8192; do
    tail -c +$((skip * 4 + 1)) "$disk" | head -c $((frames * 4)) >"$1.unsigned"
    # The top bit of every sample flipped: offset form to two's complement.
    sox -D -t raw -r 44100 -e unsigned-integer -b 16 -c 2 -L "$1.unsigned" \
        -t raw -e signed-integer -b 16 -c 2 -L "$1.signed.$skip"
  done
}

for nsf in tone.nsf "$@"; do
  name=$(basename "$nsf" .nsf)
  "$render" -q --frames "$frames" -o "$name.wav" "$nsf" tone.cfg
  tail -c +45 "$name.wav" >"$name.rendered"
  [ "$(stat -c %s "$name.rendered")" = $((frames * 4)) ] || fail "$name: the render is short"
  if [ "$name" = tone ]; then
    [ -n "$(tr -d '\0' <"$name.rendered" | head -c 1)" ] || fail "the tone tune was silent"
  fi
  # When the player's start (the window, the init run) outlasts the eight
  # blocks of silence in the ring, the device plays the ring's silence once
  # more (the blocks it took meanwhile are never made up) and the render
  # begins 4096 frames later. That is the player's start-up, not a
  # difference in the frames: say so, and try again.
  for attempt in 1 2 3; do
    capture "$name" "$nsf"
    cmp -s "$name.signed.4096" "$name.rendered" && break
    cmp -s "$name.signed.8192" "$name.rendered" \
      || { cmp "$name.signed.4096" "$name.rendered" || true; fail "$name: the player's device got other frames than the render"; }
    echo "$name: the player's start lost the ring's first pass (attempt $attempt); again" >&2
    [ "$attempt" = 3 ] && fail "$name: the player's start lost blocks three times"
  done
done
echo "player and renderer agree: ok"
