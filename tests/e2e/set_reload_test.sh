#!/usr/bin/env bash
# An instrument set that reloads while it plays, under Xvfb with SDL's disk
# audio driver: one WAV file of the set the player plays is overwritten with
# another sound, and within a second the device's stream goes on with the
# new sound at a block boundary, without a gap or a block played twice (it
# is, to the frame, the song with the set swapped at that block); then a
# configuration with a problem is written over the good one: the window and
# stderr say why, and the sound stays that of the set playing.
# Usage: set_reload_test.sh PLAYER RENDER SWAP-RENDER
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
source "$(dirname "$0")/stream_lib.sh"
player=$(realpath "$1") render=$(realpath "$2") swap_render=$(realpath "$3")
cd "$E2E_TMP"
make_tone_tune tone.nsf
mkdir before after live
make_instruments before
make_instruments after
sox -D -n -r 44100 -b 16 -c 1 after/saw.wav synth 0.25 square 330 vol 0.6
second=44100
block=2048
start_xvfb

shot() { import -window "$PLAYER_WINDOW" "$1" || fail "cannot take a screenshot"; }
notice_changed() {
  convert clean.png -crop 608x18+16+350 +repage one.png
  convert "$1" -crop 608x18+16+350 +repage two.png
  [ "$(compare -metric AE one.png two.png null: 2>&1)" != 0 ]
}

# reload: plays live/ (at first a copy of before/), overwrites its WAV file
# with after/'s once a second has played and its configuration with a
# broken one 3 s later; the stream from the render's first frame on in
# stream.
# False when underruns spoiled it.
reload() {
  cp before/* live/
  local disk="$E2E_TMP/live.raw"
  rm -f "$disk"
  start_player "$player" tone.nsf live/tone.cfg "$disk" --stats --repeat
  wait_for_window
  wait_for_bytes "$disk" $(((4096 + second) * 4))
  shot clean.png
  written=$(($(stat -c %s "$disk") / 4))  # device frames when the WAV file is written
  cp after/saw.wav live/saw.wav
  wait_for_bytes "$disk" $(((written + 3 * second) * 4))
  printf 'wave 0 {\n  file: missing.wav\n}\n' >live/tone.cfg
  local i
  for i in $(seq 40); do
    shot broken.png
    notice_changed broken.png && break
    sleep 0.25
  done
  notice_changed broken.png || fail "the window does not show why the broken set was not taken"
  local size
  size=$(stat -c %s "$disk")
  wait_for_bytes "$disk" $((size + second * 4))
  send_key Escape
  stop_player
  [ "$PLAYER_STATUS" = 0 ] || fail "the player ended with status $PLAYER_STATUS"
  grep -q "^chiptape: not reloaded: live/tone.cfg: line 2: cannot open live/missing.wav" "$E2E_TMP/player.err" \
    || fail "stderr does not say why the set was not taken: $(cat "$E2E_TMP/player.err")"
  after_silence "$disk" before.rendered stream
  [ "$(underruns)" = 0 ]
}

"$render" -q --frames $((20 * second)) --fade 0 -o before.wav tone.nsf before/tone.cfg
tail -c +45 before.wav >before.rendered
for attempt in 1 2 3; do
  reload && break
  [ "$attempt" = 3 ] && fail "underruns on every attempt"
  echo "note: the player ran out of blocks ($(underruns) underruns) on a busy machine; again" >&2
done

at=$(first_difference stream before.rendered)
[ -n "$at" ] || fail "the sound never changed"
swap=$((at / block))
late=$((swap * 512 - (written - SILENT_BYTES / 4)))
[ "$late" -ge 0 ] && [ "$late" -le "$second" ] || fail "the new sound came $late frames after the file was written"
"$swap_render" tone.nsf before/tone.cfg after/tone.cfg "$swap" $((20 * second)) swapped
cmp -s -n "$(stat -c %s stream)" stream swapped \
  || fail "the stream is not the song with the set swapped at block $swap (a gap, a block twice, or the broken set taken)"
echo "the new sound from block $swap, $late frames after the file was written; the broken set left"
echo "set reload: ok"
