#!/usr/bin/env bash
# The player's c key: the song under way starts again under the other set of
# rules, and the window says which rules are in force. The tune decays its
# notes under the console rules (silent after a quarter of a second) and
# holds them under the default rules, so what the device receives after
# each c shows both the rules and the restart: nothing but init ever writes
# the notes. --repeat keeps the song from ending once it is silent.
# Usage: player_rules_test.sh PLAYER TUNES-DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
player=$(realpath "$1") tunes=$(realpath "$2")
cd "$E2E_TMP"
make_instruments "$E2E_TMP"

rules=336x20+16+112  # the smoothing and rules line (src/player/window_layout.h)
shot() { import -window "$PLAYER_WINDOW" "$1" || fail "cannot take a screenshot"; }
same_region() {
  convert "$1" -crop "$3" +repage one.png
  convert "$2" -crop "$3" +repage two.png
  [ "$(compare -metric AE one.png two.png null: 2>&1)" = 0 ]
}
differs() { ! same_region "$@"; }
# until_shot FILE TEST...: screenshots into FILE until TEST holds (at most 20 s).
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
# peak FIRST FRAMES: the largest amplitude (0 to 1) the device received in
# FRAMES frames from frame FIRST (unsigned 16-bit stereo).
disk="$E2E_TMP/rules.raw"
peak() {
  sox -t raw -r 44100 -e unsigned-integer -b 16 -c 2 -L "$disk" -n trim "$1"s "$2"s stat 2>&1 |
    awk '/^Maximum amplitude/ {print $3}'
}
silent() { [ "$(peak "$1" "$2")" = 0.000000 ]; }
sounding() { awk -v p="$(peak "$1" "$2")" 'BEGIN {exit !(p > 0.01)}'; }
frames_so_far() { echo $(($(stat -c %s "$disk") / 4)); }
second=44100

# An NSF2 init that never returns: refused under the default rules, before
# any window, as before.
noreturn=$tunes/nsf2_noreturn.nsf
set +e
"$player" "$noreturn" tone.cfg 2>refused.err; status=$?
set -e
[ "$status" = 1 ] || fail "the default rules gave status $status for an init that never returns"
[ "$(cat refused.err)" = "chiptape: cannot load $noreturn: it asks for an init routine that does not return (NSF2 flag bit 5), which chiptape cannot run" ] \
  || fail "the refusal: $(cat refused.err)"

start_xvfb
start_player "$player" "$tunes/envelope.nsf" tone.cfg "$disk" --sound console --no-echo --repeat
wait_for_window
wait_for_bytes "$disk" $(((4096 + 2 * second) * 4))
shot console.png
sounding 4096 $((second / 10)) || fail "the note did not start under the console rules"
silent $((4096 + second)) $((second / 2)) || fail "the note did not decay under the console rules"

at=$(frames_so_far)
send_key c
until_shot spec.png differs console.png spec.png "$rules" || fail "the rules shown did not change after c"
wait_for_bytes "$disk" $(((at + 2 * second) * 4))
sounding $((at + second / 2)) $((second / 2)) || fail "after c the song did not start again, holding its note"
sounding $((at + 3 * second / 2)) $((second / 2)) || fail "the default rules did not hold the note"

at=$(frames_so_far)
send_key c
until_shot back.png same_region console.png back.png "$rules" || fail "the rules shown did not change back after c"
wait_for_bytes "$disk" $(((at + 3 * second) * 4))
silent $((at + 2 * second)) $((second / 2)) || fail "after c again the note did not decay under the console rules"

send_key Escape
stop_player
[ "$PLAYER_STATUS" = 0 ] || fail "the player ended with status $PLAYER_STATUS"

# Under the console rules it plays, and c leaves it there: the default rules
# would refuse it.
disk="$E2E_TMP/noreturn.raw"
start_player "$player" "$noreturn" tone.cfg "$disk" --sound console
wait_for_window
wait_for_bytes "$disk" $(((4096 + second) * 4))
sounding 4096 $((second / 2)) || fail "the NSF2 tune is silent under the console rules"
shot before.png
send_key c
at=$(frames_so_far)
wait_for_bytes "$disk" $(((at + second) * 4))
shot after.png
same_region before.png after.png "$rules" || fail "c left the console rules for a tune the default rules refuse"
sounding "$at" "$second" || fail "the NSF2 tune stopped after c"
send_key Escape
stop_player
[ "$PLAYER_STATUS" = 0 ] || fail "the player ended with status $PLAYER_STATUS after c on an NSF2 tune"
# With no set named, the bundled set follows the rules: gm-console under
# the console rules, gm after c (where the build made both).
if [ -f "$(dirname "$player")/gm/set.cfg" ] && [ -f "$(dirname "$player")/gm-console/set.cfg" ]; then
  set_line=264x20+360+112  # the set and when it was loaded (window_layout.h)
  disk="$E2E_TMP/bundled.raw"
  start_player "$player" "$tunes/envelope.nsf" "" "$disk" --sound console --repeat
  wait_for_window
  wait_for_bytes "$disk" $(((4096 + second) * 4))
  shot gm-console.png
  send_key c
  until_shot gm.png differs gm-console.png gm.png "$set_line" || fail "the set shown did not change after c"
  wait_for_bytes "$disk" $((($(frames_so_far) + second) * 4))
  sounding $(($(frames_so_far) - second / 2)) $((second / 4)) || fail "the gm set is silent after c"
  send_key Escape
  stop_player
  [ "$PLAYER_STATUS" = 0 ] || fail "the player ended with status $PLAYER_STATUS after c with a bundled set"
  grep -q "not reloaded" "$E2E_TMP/player.err" && fail "the gm set did not load: $(cat "$E2E_TMP/player.err")"
fi
echo "player rules: ok"
