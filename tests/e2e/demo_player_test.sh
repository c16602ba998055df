#!/usr/bin/env bash
# The quick start's last step: the player plays the bundled demo. Under a
# virtual X server with SDL's disk audio the player runs without a message,
# its device gets sound once the ring's first 4096 silent frames are through,
# the song keys move on through the demo, and Escape ends the player cleanly.
# (That the device gets exactly what chiptape-render writes is the
# renderer's own end-to-end test.)
# Usage: demo_player_test.sh PLAYER DEMO-FOLDER
source "$(dirname "$0")/lib.sh"
player=$1
demo=$2

silent_bytes=$((4096 * 4))
second=$((44100 * 4))
# The largest sample in the stretch of the device's output that starts
# BYTES in and lasts one second.
peak_at() {
  dd if="$disk" bs=65536 iflag=skip_bytes,count_bytes skip="$1" count=$second status=none \
    | sox -t raw -r 44100 -e unsigned-integer -b 16 -c 2 -L - -n stat 2>&1 \
    | awk '/^Maximum amplitude/ { print $3 }'
}
heard() { awk -v p="$1" 'BEGIN { exit !(p > 0) }'; }

start_xvfb
disk="$E2E_TMP/demo.raw"
start_player "$player" "$demo/demo.nsf" "$demo/instruments.cfg" "$disk"
wait_for_window
wait_for_bytes "$disk" $((silent_bytes + second))
heard "$(peak_at $silent_bytes)" || fail "the first second of song 1 is silent"
send_key d
send_key d
size=$(stat -c %s "$disk")
wait_for_bytes "$disk" $((size + 2 * second))
heard "$(peak_at $((size + second)))" || fail "the demo fell silent after the song keys"
send_key Escape
stop_player
[ "$PLAYER_STATUS" = 0 ] || fail "the player ended with status $PLAYER_STATUS: $(cat "$E2E_TMP/player.err")"
grep -v -e '^CRITICAL:' "$E2E_TMP/player.err" >"$E2E_TMP/messages" || true
[ ! -s "$E2E_TMP/messages" ] || fail "the player printed: $(cat "$E2E_TMP/messages")"
echo "demo in the player: ok"
