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
silent_bytes=$((4096 * 4))
start_xvfb
for nsf in tone.nsf "$@"; do
  name=$(basename "$nsf" .nsf)
  disk="$E2E_TMP/$name.raw"
  start_player "$player" "$nsf" tone.cfg "$disk"
  wait_for_window
  wait_for_bytes "$disk" $((silent_bytes + frames * 4))
  send_key Escape
  stop_player
  [ "$PLAYER_STATUS" = 0 ] || fail "$name: the player ended with status $PLAYER_STATUS"

  tail -c +$((silent_bytes + 1)) "$disk" | head -c $((frames * 4)) >"$name.unsigned"
  # The top bit of every sample flipped: offset form to two's complement.
  sox -D -t raw -r 44100 -e unsigned-integer -b 16 -c 2 -L "$name.unsigned" \
      -t raw -e signed-integer -b 16 -c 2 -L "$name.signed"
  "$render" -q --frames "$frames" -o "$name.wav" "$nsf" tone.cfg
  tail -c +45 "$name.wav" >"$name.rendered"
  [ "$(stat -c %s "$name.rendered")" = $((frames * 4)) ] || fail "$name: the render is short"
  cmp "$name.signed" "$name.rendered" || fail "$name: the player's device got other frames than the render"
  head -c "$silent_bytes" "$disk" | od -An -v -tx1 | tr -s ' \n' '\n' | grep -v '^$' | paste -sd' ' \
    | sed 's/00 80//g' | tr -d ' ' | grep -q . && fail "$name: the first 4096 frames are not silence"
  if [ "$name" = tone ]; then
    [ -n "$(tr -d '\0' <"$name.rendered" | head -c 1)" ] || fail "the tone tune was silent"
  fi
done
echo "player and renderer agree: ok"
