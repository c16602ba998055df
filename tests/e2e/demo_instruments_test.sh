#!/usr/bin/env bash
# The demo's instrument set: it loads without a diagnostic, every slot the
# mapping names can be played, its loops join cleanly (whole cycles for the
# tones, no jump for any), and its configuration shows every key of the
# format.
# Usage: demo_instruments_test.sh RENDERER DEMO-FOLDER
set -euo pipefail
render=$1
demo=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
config=$demo/instruments.cfg

for key in file: loopsample: sample_start: loop_start: loop_end: freq_modifier: \
  Square0: Square1: Square2: Square3: Triangle: Noise: NoiseRandom:; do
  grep -qw -- "$key" "$config" || fail "the configuration does not use $key"
done

"$render" --check "$demo/demo.nsf" "$config" >"$tmp/check" 2>"$tmp/check.err" || fail "--check failed"
[ ! -s "$tmp/check.err" ] || fail "the configuration gave diagnostics: $(cat "$tmp/check.err")"

# Slot and file of each wave block, and the slots the mapping names.
awk '$1 == "wave" { slot = ($2 % 8 + 8) % 8 } $1 == "file:" { print slot, $2 }' "$config" >"$tmp/files"
mapped=$(awk '/^mapping/ { on = 1 } on && $1 ~ /:$/ { print $2 }' "$config" | sort -u)
hiss=$(awk '/^mapping/ { on = 1 } on && $1 == "Noise:" { print $2 }' "$config")

for slot in $mapped; do
  # The slot's report: its first line and those indented under it.
  line=$(awk -v s="slot $slot:" 'index($0, s) == 1 { on = 1; print; next } on && /^[ \t]/ { print; next } { on = 0 }' \
    "$tmp/check" | tr '\n' ' ')
  [ -n "$line" ] || fail "no report of slot $slot"
  case $line in *silent*) fail "slot $slot cannot be played: $line" ;; *playable*) ;; *) fail "slot $slot: $line" ;; esac
  loop_start=$(echo "$line" | sed -n 's/.*loop_start \([0-9]*\).*/\1/p')
  loop_end=$(echo "$line" | sed -n 's/.*loop_end \([0-9]*\).*/\1/p')
  file=$(awk -v s="$slot" '$1 == s { f = $2 } END { print f }' "$tmp/files")
  # Played as a ring, the loop must be as smooth across its seam (its last
  # frame, then its first) as anywhere inside: no bigger jump, and no bigger
  # change of slope.
  sox "$demo/$file" -t s16 - | od -An -v -td2 -w2 >"$tmp/samples"
  tone=1
  [ "$slot" = "$hiss" ] && tone=0
  awk -v ls="$loop_start" -v le="$loop_end" -v tone="$tone" -v name="$file (slot $slot)" '
    function abs(x) { return x < 0 ? -x : x }
    function at(i) { return s[ls + (i - ls + le - ls) % (le - ls)] }
    { s[NR - 1] = $1 }
    END {
      for (i = ls + 1; i < le - 1; i++) {
        step = abs(at(i + 1) - at(i)); bend = abs(at(i + 1) - 2 * at(i) + at(i - 1))
        if (step > max_step) max_step = step
        if (bend > max_bend) max_bend = bend
      }
      seam_step = abs(at(ls) - at(le - 1))
      seam_bend = abs(at(ls) - 2 * at(le - 1) + at(le - 2))
      seam_bend2 = abs(at(ls + 1) - 2 * at(ls) + at(le - 1))
      if (seam_step > max_step || seam_bend > max_bend || seam_bend2 > max_bend) {
        printf "FAIL: %s is not smooth across its loop\n", name > "/dev/stderr"
        exit 1
      }
      # A tone loops whole cycles: the ring repeats with a period that
      # divides its length, across the seam too.
      if (!tone) exit 0
      for (p = 1; p <= 4096 && p < le - ls; p++) {
        if ((le - ls) % p) continue
        for (i = ls; i < le; i++) if (abs(at(i) - at(i + p)) > 2) break
        if (i == le) exit 0
      }
      printf "FAIL: %s does not loop over whole cycles\n", name > "/dev/stderr"
      exit 1
    }' "$tmp/samples"
done
echo "demo instruments: ok"
