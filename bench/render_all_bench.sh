#!/usr/bin/env bash
# chiptape-render --all on one core and on all: 16 songs of 30 s each, all
# four voices sounding, smoothing on, written as WAV files; the wall time of
# -j 1 and of -j (one worker per core), and the largest process's peak memory.
# Usage: bench/render_all_bench.sh RENDER
#   The tune is the end-to-end tests' tone tune with a song count of 16 (the
#   song number changes nothing it plays, so every song costs the same).
source "$(dirname "$0")/bench_lib.sh"
make_tone_tune "$work/tone.nsf"
make_instruments "$work"
# The same bytes with 16 songs: byte 6 of the header is the song count.
{ head -c 6 "$work/tone.nsf"; printf '\x10'; tail -c +8 "$work/tone.nsf"; } >"$work/sixteen.nsf"
seconds=30
runs=5
measure() {
  local jobs=$1 times=() rss=() us kb
  for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir "$work/out"
    read -r us kb < <(timed "$render" -q --all -j "$jobs" -l "$seconds" -o "$work/out/song.wav" \
      "$work/sixteen.nsf" "$work/tone.cfg")
    times+=("$us")
    rss+=("$kb")
  done
  [ "$(ls "$work/out" | wc -l)" = 16 ] || fail "-j $jobs wrote $(ls "$work/out" | wc -l) files"
  check_wav "$work/out/song-16.wav" $((seconds * 44100))
  echo "$(median "${times[@]}") $(median "${rss[@]}")"
}
read -r one one_kb < <(measure 1)
cores=$(nproc)
read -r all all_kb < <(measure "$cores")
echo "cores:           $cores"
echo "rendered:        16 songs of ${seconds} s, median of $runs runs"
echo "-j 1:            $((one / 1000)) ms, peak memory ${one_kb} KB"
echo "-j $cores:           $((all / 1000)) ms, peak memory ${all_kb} KB (largest process)"
echo "speed-up:        $(( one * 10 / all / 10 )).$(( one * 10 / all % 10 ))x"
