#!/usr/bin/env bash
# The player's window in screenshots (ImageMagick's import): the text areas
# are drawn, the song area changes after d, a sounding voice's meter shows a
# level while a silent voice's stays empty, and the meters fall back while
# paused. Regions, not whole pictures, are compared, so another font does
# not matter; they are those of src/player/window_layout.h.
# Under the console rules a tune's expansion voices get rows of their own:
# the window grows to hold them and their meters follow their notes.
# Usage: player_window_test.sh PLAYER DEMO-DIR [PICTURE [TUNES]]
#   PICTURE: where to leave a screenshot of the window playing the demo.
#   TUNES: the test tunes' folder, for the expansion voices' rows.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
player=$(realpath "$1") demo=$(realpath "$2") picture=${3:-} tunes=${4:-}
cd "$E2E_TMP"
make_instruments "$E2E_TMP"

# Pulse 1, the triangle and noise sound from init; pulse 2 is left off. Init
# also writes the DPCM level register, which the window names.
init=()
for pair in 15:0d 00:bf 02:fd 03:00 08:ff 0a:40 0b:08 0c:0f 0e:05 11:00; do
  init+=(a9 "${pair#*:}" 8d "${pair%%:*}" 40)
done
init+=(60)
make_nsf window.nsf 3 1 0x8000 0x8000 0x8000 0 "Window Test" "${init[@]}"

# Regions, WIDTHxHEIGHT+X+Y.
title=608x26+16+10
song=336x20+16+90
state=64x20+560+90
notice=608x18+16+350
help=608x18+16+374
meter() { echo "284x14+340+$((144 + $1 * 28 + 3))"; }

shot() { import -window "$PLAYER_WINDOW" "$1" || fail "cannot take a screenshot"; }
colours() { convert "$1" -crop "$2" +repage -format %k info:; }
region() { convert "$1" -crop "$2" +repage "$3"; }
same_region() {
  region "$1" "$3" one.png
  region "$2" "$3" two.png
  [ "$(compare -metric AE one.png two.png null: 2>&1)" = 0 ]
}
# until_shot FILE TEST...: takes screenshots into FILE until TEST holds (at
# most 20 s, for a loaded machine); false if it never does.
until_shot() {
  local file=$1
  shift
  for _ in $(seq 40); do
    shot "$file"
    "$@" && return 0
    sleep 0.5
  done
  return 1
}
differs() { ! same_region "$@"; }
empty_meter() { [ "$(colours "$1" "$(meter "$2")")" = 1 ]; }

# Room on the screen for a window grown by expansion voices' rows.
start_xvfb 640x1000
start_player "$player" window.nsf tone.cfg "$E2E_TMP/window.raw"
wait_for_window
wait_for_bytes "$E2E_TMP/window.raw" $(((4096 + 44100) * 4))
shot playing.png
for area in title:$title song:$song state:$state notice:$notice help:$help; do
  [ "$(colours playing.png "${area#*:}")" -gt 1 ] || fail "the ${area%%:*} area is empty"
done
[ "$(colours playing.png "$(meter 0)")" -gt 1 ] || fail "pulse 1 sounds and its meter shows nothing"
[ "$(colours playing.png "$(meter 1)")" = 1 ] || fail "pulse 2 is silent and its meter shows a level"
sleep 0.5
shot later.png
same_region playing.png later.png "$(meter 1)" || fail "the silent voice's meter moved"
[ "$(colours later.png "$(meter 2)")" -gt 1 ] || fail "the triangle sounds and its meter shows nothing"

send_key d
until_shot next.png differs playing.png next.png "$song" || fail "the song area did not change after d"

send_key space
until_shot paused.png empty_meter paused.png 0 || fail "paused, and pulse 1's meter did not fall back"
same_region next.png paused.png "$state" && fail "the state area did not change with the pause"
send_key space
send_key Escape
stop_player
[ "$PLAYER_STATUS" = 0 ] || fail "the player ended with status $PLAYER_STATUS"

if [ -n "$tunes" ]; then
  # vrc6.nsf: the VRC6's pulse 1 from init, its saw from play call 60; the
  # console's voices silent. Eight rows of 20 px: the window is 48 px taller.
  chip_meter() { echo "284x14+340+$((144 + $1 * 20 + 3))"; }
  start_player "$player" "$tunes/vrc6.nsf" tone.cfg "$E2E_TMP/vrc6.raw" --sound console
  wait_for_window
  wait_for_bytes "$E2E_TMP/vrc6.raw" $(((4096 + 2 * 44100) * 4))
  shot vrc6.png
  [ "$(identify -format %h vrc6.png)" = $(($(identify -format %h playing.png) + 48)) ] ||
    fail "the window is $(identify -format %wx%h vrc6.png) with 8 voices, beside $(identify -format %wx%h playing.png) with 4"
  [ "$(colours vrc6.png "$(chip_meter 5)")" -gt 1 ] || fail "VRC6 pulse 1 sounds and its meter shows nothing"
  [ "$(colours vrc6.png "$(chip_meter 7)")" -gt 1 ] || fail "the VRC6 saw sounds and its meter shows nothing"
  [ "$(colours vrc6.png "$(chip_meter 0)")" = 1 ] || fail "pulse 1 is silent and its meter shows a level"
  send_key Escape
  stop_player
  [ "$PLAYER_STATUS" = 0 ] || fail "the player ended with status $PLAYER_STATUS"
fi

if [ -n "$picture" ]; then
  start_player "$player" "$demo/demo.nsf" "$demo/instruments.cfg" "$E2E_TMP/demo.raw"
  wait_for_window
  wait_for_bytes "$E2E_TMP/demo.raw" $(((4096 + 2 * 44100) * 4))
  shot demo.png
  send_key Escape
  stop_player
  convert demo.png -strip "$picture"
  echo "the window playing the demo: $picture"
fi
echo "player window: ok"
