#!/usr/bin/env bash
# What one song's render on several threads gains, against an older build
# in the same run: each tune's song rendered for 5 minutes to a WAV file,
# one process a render, by the older build (one thread), and by this one
# with -j 1 and with -j N. For each: the best of 7 wall times (a shared
# machine: the best is the steadiest), the CPU time (user + system) of the
# best-timed run's kind, and the ratios of the wall times to the older
# build's. Checks that the three write the same bytes.
# Usage: bench/song_threads_bench.sh RENDER OLD-RENDER CONFIG N NSF...
#   e.g. bench/song_threads_bench.sh build/chiptape-render /tmp/base/build/chiptape-render
#        build/gm/set.cfg 4 build/tests/tunes/still.nsf build/tests/tunes/switching.nsf
#   The older build is made with git worktree add DIR COMMIT and built the
#   same way.
source "$(dirname "$0")/bench_lib.sh"
old=$(realpath "$2") config=$(realpath "$3") threads=$4
shift 4
[ $# -gt 0 ] || fail "name at least one tune"
seconds=300
runs=7
best() { printf '%s\n' "$@" | sort -n | head -n1; }
# cpu_ms COMMAND...: the run's user + system time in milliseconds.
cpu_ms() {
  /usr/bin/time -f '%U %S' -o "$work/cpu" "$@" >/dev/null 2>&1
  awk '{ printf "%d\n", ($1 + $2) * 1000 }' "$work/cpu"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg); $seconds s of each song"
printf '%-16s %10s %10s %10s %12s %12s %14s\n' tune "older ms" "-j 1 ms" "-j $threads ms" "-j 1/older" \
  "-j $threads/older" "CPU -j $threads/-j 1"
for arg in "$@"; do
  nsf=$(realpath "$arg")
  builds=(older one many)
  declare -A ms=() cpu=()
  for build in "${builds[@]}"; do
    case $build in
      older) cmd=("$old" -q) ;;
      one) cmd=("$render" -q -j 1) ;;
      many) cmd=("$render" -q -j "$threads") ;;
    esac
    cmd+=(-l "$seconds" -o "$work/$build.wav" "$nsf" "$config")
    times=() cpus=()
    for _ in $(seq "$runs"); do
      read -r us _kb < <(timed "${cmd[@]}")
      times+=("$us")
      cpus+=("$(cpu_ms "${cmd[@]}")")
    done
    ms[$build]=$(( $(best "${times[@]}") / 1000 ))
    cpu[$build]=$(best "${cpus[@]}")
  done
  cmp -s "$work/older.wav" "$work/one.wav" || fail "$(basename "$nsf"): the builds' renders differ"
  cmp -s "$work/one.wav" "$work/many.wav" || fail "$(basename "$nsf"): -j $threads renders other frames"
  printf '%-16s %10s %10s %10s %12s %12s %14s\n' "$(basename "$nsf")" "${ms[older]}" "${ms[one]}" "${ms[many]}" \
    "$(ratio "${ms[one]}" "${ms[older]}")" "$(ratio "${ms[many]}" "${ms[older]}")" \
    "$(ratio "${cpu[many]}" "${cpu[one]}")"
done
