#!/usr/bin/env bash
# The player's keys as a user presses them, under Xvfb with SDL's disk audio
# driver: a voice key mutes the voice from a block on exactly as the
# renderer's --keys does at that block; a seek on and a seek back land on the
# frames --start gives; the volume keys scale a stretch of the device's
# stream and leave the mix, and every frame after it, as the render has them;
# and the window shows the mutes, the selection, the volume and repeat.
# Usage: player_keys_test.sh PLAYER RENDER
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
source "$(dirname "$0")/stream_lib.sh"
player=$(realpath "$1") render=$(realpath "$2")
cd "$E2E_TMP"
make_instruments "$E2E_TMP"
make_tone_tune tone.nsf
start_xvfb

second=44100
block=2048  # bytes in a block of 512 frames
seek=$((431 * 512))
# seconds FRAMES: the frames as seconds, close enough to round back to them.
seconds() { printf '%d.%010d' $(($1 / 44100)) $(( ($1 % 44100) * 10000000000 / 44100 )); }
# rendered NAME FRAMES OPTION...: the renderer's frames (signed, no header) in NAME.
rendered() {
  local name=$1 frames=$2
  shift 2
  "$render" -q --frames "$frames" --fade 0 -o "$name.wav" "$@" tone.nsf tone.cfg
  tail -c +45 "$name.wav" >"$name"
}
# block_of_difference A B: the block where A and B first differ.
block_of_difference() {
  local at
  at=$(first_difference "$1" "$2")
  [ -n "$at" ] || fail "$1 and $2 do not differ"
  echo $((at / block))
}
# is_start_of A B: A's bytes are the first ones of B.
is_start_of() { cmp -s -n "$(stat -c %s "$1")" "$1" "$2"; }
from_block() { tail -c +$(($2 * block + 1)) "$1" >"$3"; }

# session NAME FRAMES:KEY...: plays the tone tune and presses each KEY once
# FRAMES frames of sound have reached the device, then lets 2 s more play;
# NAME is the stream from the render's first frame on, as signed samples.
# False when underruns spoiled it (silence the render does not hold).
session() {
  local name=$1 disk="$E2E_TMP/$1.raw" item size
  shift
  rm -f "$disk"
  start_player "$player" tone.nsf tone.cfg "$disk" --stats
  wait_for_window
  for item in "$@"; do
    wait_for_bytes "$disk" $(((4096 + ${item%%:*}) * 4))
    send_key "${item#*:}"
  done
  size=$(stat -c %s "$disk")
  wait_for_bytes "$disk" $((size + 2 * second * 4))
  send_key Escape
  stop_player
  [ "$PLAYER_STATUS" = 0 ] || fail "$name: the player ended with status $PLAYER_STATUS"
  after_silence "$disk" plain "$name"
  [ "$(underruns)" = 0 ]
}
# played NAME FRAMES:KEY...: session, tried again while underruns spoil it.
played() {
  local attempt
  for attempt in 1 2 3; do
    session "$@" && return 0
    echo "note: $1: the player ran out of blocks ($(underruns) underruns) on a busy machine; again" >&2
  done
  fail "$1: underruns on every attempt"
}

rendered plain $((20 * second))

# 2 mutes pulse 2 from the block after the key on, as --keys BLOCK:2 does.
played mute "$second:2"
at=$(block_of_difference mute plain)
[ $((at * 512)) -ge "$second" ] && [ $((at * 512)) -le $((2 * second)) ] || fail "2 took effect at block $at"
rendered mute-key $((20 * second)) --keys "$at:2"
is_start_of mute mute-key || fail "after 2 the device did not get the render with pulse 2 muted from block $at"
echo "2: pulse 2 muted from block $at, as --keys $at:2"

# Right 5 s on, Left 5 s back: each lands on the frames --start gives there.
played seek "$second:Right" "$((5 * second / 2)):Left"
on=$(block_of_difference seek plain)
rendered on $((20 * second)) --start "$(seconds $((on * 512 + seek)))"
from_block seek "$on" seek.on
after=$(block_of_difference seek.on on)
[ "$after" -gt 0 ] || fail "Left came before any block after Right"
back=$((on + after))
rendered back $((20 * second)) --start "$(seconds $((back * 512)))"
from_block seek "$back" seek.back
[ "$(stat -c %s seek.back)" -ge $((second * 4)) ] || fail "too little after the seek back"
is_start_of seek.back back || fail "after Left the device did not get the song from block $back"
echo "Right at block $on, Left $after blocks later: the song from block $((on + 431)), then from block $back"


# - then +: one stretch of the stream at the gain of 90 % (0.729), the
# frames around it as rendered, and none moved.
played volume "$second:minus" "$((2 * second)):plus"
first=$(block_of_difference volume plain)
last=$({ cmp -l volume plain 2>/dev/null || true; } | tail -n1 | awk '{ print int(($1 - 1) / 2048) }')
is_start_of <(tail -c +$(((last + 1) * block + 1)) volume) <(tail -c +$(((last + 1) * block + 1)) plain) \
  || fail "after + the stream is not the render's"
[ $(((last + 1 - first) * 512)) -ge $((second / 2)) ] && [ $(((last + 1 - first) * 512)) -le $((2 * second)) ] \
  || fail "the quieter stretch is blocks $first to $last"
amplitude() { slice "$1" $((first * block)) $(((last + 1 - first) * block)) \
  | sox -t raw -r 44100 -e signed-integer -b 16 -c 2 -L - -n stat 2>&1 | sed -n 's/^Maximum amplitude: *//p'; }
ratio=$(awk -v q="$(amplitude volume)" -v f="$(amplitude plain)" 'BEGIN { printf "%.3f", q / f }')
awk -v r="$ratio" 'BEGIN { exit !(r > 0.72 && r < 0.74) }' || fail "the stretch after - is at $ratio of the render"
echo "- and +: blocks $first to $last at $ratio of the render, the rest as rendered"

# The window: the mute, the selection, the volume and repeat each show.
shot() { import -window "$PLAYER_WINDOW" "$1" || fail "cannot take a screenshot"; }
region() { convert "$1" -crop "$2" +repage "$3"; }
differs() {
  region "$1" "$3" one.png
  region "$2" "$3" two.png
  [ "$(compare -metric AE one.png two.png null: 2>&1)" != 0 ]
}
until_differs() {
  local what=$1 area=$2 i
  for i in $(seq 40); do
    shot now.png
    differs before.png now.png "$area" && { cp now.png before.png; return 0; }
    sleep 0.25
  done
  fail "the window did not change after $what"
}
row() { echo "$1x24+8+$((140 + $2 * 28))"; }  # the left part of voice row N
start_player "$player" tone.nsf tone.cfg "$E2E_TMP/window.raw"
wait_for_window
wait_for_bytes "$E2E_TMP/window.raw" $(((4096 + second) * 4))
shot before.png
send_key 2
until_differs "2" "$(row 212 1)"
send_key Tab
until_differs "Tab" "$(row 90 0)"
send_key minus
until_differs "-" "88x20+536+42"
send_key l
until_differs "l" "336x20+16+112"
send_key Escape
stop_player
echo "player keys: ok"
