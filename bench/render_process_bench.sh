#!/usr/bin/env bash
# Whole-process speed and peak memory of chiptape-render: 150 s of a tune
# with all four voices sounding, smoothing on, written to a WAV file.
# Usage: bench/render_process_bench.sh RENDER [NSF CONFIG]
#   Without NSF and CONFIG it renders the tone tune of the end-to-end tests
#   (all four voices on, the play routine writing every call) through a
#   sawtooth sample made with sox. Prints the median of 11 runs.
source "$(dirname "$0")/bench_lib.sh"
if [ $# -ge 3 ]; then
  nsf=$(realpath "$2") config=$(realpath "$3")
else
  make_tone_tune "$work/tone.nsf"
  make_instruments "$work"
  nsf=$work/tone.nsf config=$work/tone.cfg
fi
seconds=150
runs=11
times=()
rss=()
for _ in $(seq "$runs"); do
  read -r us kb < <(timed "$render" -q -l "$seconds" -o "$work/out.wav" "$nsf" "$config")
  times+=("$us")
  rss+=("$kb")
done
check_wav "$work/out.wav" $((seconds * 44100))
us=$(median "${times[@]}")
kb=$(median "${rss[@]}")
echo "cores:           $(nproc)"
echo "rendered:        ${seconds} s of audio, $(basename "$nsf"), median of $runs runs"
echo "wall time:       $((us / 1000)).$(printf %03d $((us % 1000))) ms"
echo "speed:           $(( seconds * 1000000 / us ))x real time"
echo "peak memory:     ${kb} KB max RSS"
