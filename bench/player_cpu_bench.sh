#!/usr/bin/env bash
# The player's CPU use while it plays: the demo (or a tune of your choice)
# under a virtual X server with SDL's disk audio driver, which takes sound at
# the device's pace. Counts the process's user and system time (all its
# threads) over a stretch of playing, and prints the share of one core, with
# the player's own --stats line (underruns, the longest pass with drawing).
# Usage: bench/player_cpu_bench.sh PLAYER DEMO-DIR [SECONDS] [NSF CONFIG]
set -euo pipefail
player=$(realpath "$1") demo=$(realpath "$2") seconds=${3:-20}
nsf=${4:-$demo/demo.nsf} config=${5:-$demo/instruments.cfg}
source "$(dirname "$0")/../tests/e2e/lib.sh"

# utime + stime of the process, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$PLAYER_PID/stat"; }

start_xvfb
start_player "$player" "$nsf" "$config" "$E2E_TMP/out.raw" --stats
wait_for_window
# Past the start-up (window, fonts, first drawing) before counting.
wait_for_bytes "$E2E_TMP/out.raw" $(((4096 + 44100) * 4))
hz=$(getconf CLK_TCK)
before=$(ticks) start=$(date +%s%N)
sleep "$seconds"
after=$(ticks) end=$(date +%s%N)
send_key Escape
stop_player
[ "$PLAYER_STATUS" = 0 ] || fail "the player ended with status $PLAYER_STATUS"
wall_ms=$(((end - start) / 1000000))
cpu_ms=$(((after - before) * 1000 / hz))
echo "played:     $(basename "$nsf"), $seconds s counted after the first second"
echo "cpu time:   $cpu_ms ms in $wall_ms ms"
echo "cpu use:    $(awk -v c="$cpu_ms" -v w="$wall_ms" 'BEGIN { printf "%.1f", 100 * c / w }') % of one core"
grep '^chiptape: .* blocks played' "$E2E_TMP/player.err" | sed 's/^chiptape: /player:     /'
