#!/usr/bin/env bash
# What the console rules cost against the default rules: each tune's song
# rendered for 60 s under --sound spec and under --sound console (smoothing
# on, to WAV, one process a render), the median wall time of 7 runs of each,
# and the ratio. With callgrind present it also counts the instructions of a
# 20 s render under each, which varies far less than the wall time.
# Usage: bench/console_rules_bench.sh RENDER CONFIG NSF[:SONG]...
#   e.g. bench/console_rules_bench.sh build/release/chiptape-render
#        build/release/demo/instruments.cfg build/release/demo/demo.nsf
#        build/release/tests/tunes/switching.nsf:1
source "$(dirname "$0")/bench_lib.sh"
config=$(realpath "$2")
shift 2
[ $# -gt 0 ] || fail "name at least one tune"
seconds=60
runs=7
printf '%-28s %10s %10s %7s %12s %12s %7s\n' tune "spec ms" "console ms" ratio "spec Minstr" "console Minstr" ratio
for arg in "$@"; do
  nsf=$(realpath "${arg%%:*}")
  song=1
  [ "$arg" != "${arg%%:*}" ] && song=${arg##*:}
  declare -A ms=() instr=()
  for rules in spec console; do
    times=()
    for _ in $(seq "$runs"); do
      read -r us _kb < <(timed "$render" -q --sound "$rules" -t "$song" -l "$seconds" -o "$work/out.wav" "$nsf" "$config")
      times+=("$us")
    done
    check_wav "$work/out.wav" $((seconds * 44100))
    ms[$rules]=$(( $(median "${times[@]}") / 1000 ))
    instr[$rules]=-
    if command -v valgrind >/dev/null; then
      valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$render" -q --sound "$rules" -t "$song" -l 20 \
        -o "$work/out.wav" "$nsf" "$config" 2>"$work/cg.err"
      instr[$rules]=$(( $(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/cg.err") / 1000000 ))
    fi
  done
  ratio=$(awk -v a="${ms[console]}" -v b="${ms[spec]}" 'BEGIN { printf "%.2f", a / b }')
  iratio=-
  [ "${instr[spec]}" != - ] && iratio=$(awk -v a="${instr[console]}" -v b="${instr[spec]}" 'BEGIN { printf "%.2f", a / b }')
  printf '%-28s %10s %10s %7s %12s %12s %7s\n' "$(basename "$nsf"):$song" "${ms[spec]}" "${ms[console]}" "$ratio" \
    "${instr[spec]}" "${instr[console]}" "$iratio"
done
