#!/usr/bin/env bash
# What following a song's notes costs beside rendering it: one song of 60 s
# of the end-to-end tests' tone tune (all four voices sounding), under each
# set of rules, written as a MIDI file alone, as a MIDI file and a piano roll
# (one following serves both), and as a WAV file; the median wall time of
# each.
# Usage: bench/notes_bench.sh RENDER
source "$(dirname "$0")/bench_lib.sh"
make_tone_tune "$work/tone.nsf"
make_instruments "$work"
seconds=60
runs=5
measure() {
  local times=() us kb
  for _ in $(seq "$runs"); do
    read -r us kb < <(timed "$render" -q -l "$seconds" "$@" "$work/tone.nsf" "$work/tone.cfg")
    times+=("$us")
  done
  echo "$(($(median "${times[@]}") / 1000)) ms"
}
for rules in spec console; do
  echo "--sound $rules, ${seconds} s, median of $runs runs:"
  echo "  --midi:               $(measure --sound "$rules" --midi "$work/notes.mid")"
  echo "  --midi --plot-notes:  $(measure --sound "$rules" --midi "$work/notes.mid" --plot-notes "$work/roll.png")"
  echo "  WAV:                  $(measure --sound "$rules" -o "$work/song.wav")"
done
