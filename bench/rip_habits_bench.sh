#!/usr/bin/env bash
# chiptape-render against an older build of it, side by side in one run, on
# the test tunes with a rip's habits (tests/tunes/driver.inc) through the gm
# set, smoothing on, WAV files:
#   start-up       a render of one frame of switching.nsf through each set
#                  given: the median wall time and page faults of 41 runs of
#                  each build, taken in turn, beside those of /bin/true on the
#                  same machine, timed by startup_timer (fork, exec and wait,
#                  with nothing of a shell's own in the time), the WAV file
#                  a new one each run
#   per minute     the median CPU time (user + system) of 5 renders of 10
#                  min of each tune on one thread (-j 1), per rendered
#                  minute, and the ratio: into
#                  a file, and into /dev/null (the render without the file
#                  system's share, the same for both builds)
#   per frame      with valgrind, on one thread: the instructions of a render of one minute
#                  less those of one frame, per frame, and where the newer
#                  build's go (the 6502 and its bus, the voices, the mix)
# and checks that both builds write the same bytes.
# Usage: bench/rip_habits_bench.sh RENDER OLD-RENDER TUNES-DIR SET [SET...]
#   TUNES-DIR holds switching.nsf and still.nsf (a build's tests/tunes). A
#   SET is a configuration both builds play, or NEW:OLD, one for each build,
#   where each build has a set of its own by that name (an older build's gm
#   set, before the set grew slots that build cannot read: both render the
#   same bytes from their own). The first SET (a build's gm/set.cfg) is the
#   one every part plays; the others, such as demo/instruments.cfg, are timed
#   at start-up only. The older build is made with git worktree add DIR
#   COMMIT and built the same way. The timer is the bench build's
#   startup_timer: beside RENDER in bench/ when RENDER is that build's, or
#   wherever STARTUP_TIMER names.
source "$(dirname "$0")/bench_lib.sh"
old=$(realpath "$2") tunes=$(realpath "$3")
start_sets=("${@:4}")
# new_set SET, old_set SET: the configuration each build plays of a SET.
new_set() { realpath "${1%%:*}"; }
old_set() { realpath "${1#*:}"; }
set=$(new_set "$4") set_old=$(old_set "$4")
tunes_named=(switching still)
timer=${STARTUP_TIMER:-$(dirname "$render")/bench/startup_timer}
[ -x "$timer" ] || fail "no start-up timer at $timer: build bench/ (-DCHIPTAPE_BENCH=ON) or set STARTUP_TIMER"
# cpu_ms COMMAND...: one run's user + system time in milliseconds (the
# shell's own count of its children, to the millisecond).
cpu_ms() {
  ( "$@" >/dev/null 2>&1; times ) | tail -n1 |
    awk '{ n = split($1 " " $2, t, /[ms ]+/); ms = 0
           for (i = 1; i + 1 <= n; i += 2) ms += (t[i] * 60 + t[i + 1]) * 1000
           printf "%d\n", ms }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

for name in "${tunes_named[@]}"; do
  "$render" -q -l 60 -o "$work/new.wav" "$tunes/$name.nsf" "$set"
  "$old" -q -l 60 -o "$work/old.wav" "$tunes/$name.nsf" "$set_old"
  cmp -s "$work/new.wav" "$work/old.wav" || fail "$name: the builds' renders differ"
done
echo "same bytes:      both tunes, a minute each"

one_frame=(-q --frames 1 -o "$work/one.wav" "$tunes/switching.nsf")
for start_set in "${start_sets[@]}"; do
  new_cfg=$(new_set "$start_set") old_cfg=$(old_set "$start_set")
  { read -r new_us new_faults; read -r old_us old_faults; read -r true_us true_faults; } < <(
    "$timer" --remove "$work/one.wav" 41 "$render" "${one_frame[@]}" "$new_cfg" -- "$old" "${one_frame[@]}" "$old_cfg" -- /bin/true)
  echo "start-up, $(basename "$(dirname "$new_cfg")")/$(basename "$new_cfg"): $new_us us, $new_faults page faults" \
       "(older build $old_us us, $old_faults; /bin/true $true_us us, $true_faults), median of 41"
done

for name in "${tunes_named[@]}"; do
  for into in file /dev/null; do
    new_out=$work/new.wav old_out=$work/old.wav
    [ "$into" = file ] || new_out=$into old_out=$into
    new_c=() old_c=()
    for _ in $(seq 5); do
      new_c+=("$(cpu_ms "$render" -q -j 1 -l 600 -o "$new_out" "$tunes/$name.nsf" "$set")")
      old_c+=("$(cpu_ms "$old" -q -l 600 -o "$old_out" "$tunes/$name.nsf" "$set_old")")
    done
    new_ms=$(median "${new_c[@]}") old_ms=$(median "${old_c[@]}")
    echo "$name into $into: $((new_ms / 10)) ms CPU per rendered minute" \
         "(older build $((old_ms / 10)) ms): $(ratio "$new_ms" "$old_ms") of it"
  done
done

command -v valgrind >/dev/null || { echo "per frame:       no valgrind"; exit 0; }
# instructions OUT COMMAND...: callgrind's instruction count of COMMAND, its
# profile in OUT.
instructions() {
  local out=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$out" "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
frames=$((60 * 44100))
for name in "${tunes_named[@]}"; do
  line="$name per frame:"
  for build in "$render" "$old"; do
    cfg=$set
    [ "$build" = "$old" ] && cfg=$set_old
    base=$(instructions "$work/cg.one" "$build" -q -j 1 --frames 1 -o "$work/one.wav" "$tunes/$name.nsf" "$cfg")
    whole=$(instructions "$work/cg.$name" "$build" -q -j 1 -l 60 -o "$work/min.wav" "$tunes/$name.nsf" "$cfg")
    line+=" $(awk -v w="$whole" -v b="$base" -v f="$frames" 'BEGIN { printf "%.1f", (w - b) / f }')"
    [ "$build" = "$render" ] && cp "$work/cg.$name" "$work/cg.new.$name"
  done
  echo "$line instructions (older build second)"
  # Where the newer build's go, by inclusive cost of the parts' entries.
  callgrind_annotate --inclusive=yes "$work/cg.new.$name" 2>/dev/null |
    awk -v f="$frames" '
      /chiptape::CallPlay\(/ { part["6502 and bus (CallPlay)"] = $1 }
      /chiptape::VoiceFrames\(/ { part["voices (VoiceFrames)"] = $1 }
      /chiptape::MixValues\(/ { part["mix (MixValues)"] = $1 }
      /chiptape::AudioCallback\(/ { part["hand-off (AudioCallback)"] = $1 }
      END { for (p in part) { gsub(",", "", part[p]); printf "  %-28s %.1f\n", p, part[p] / f } }' | sort
done
