#!/usr/bin/env bash
# The renderer under the console rules: the demo and every test tune render
# the same bytes twice over (one file at a time, then on threads); NSF2
# tunes that only the console rules can run are refused under the default
# rules as before and play under the console rules; the warnings that hold
# only under the default rules are given only there.
# Usage: console_render_test.sh RENDER DEMO-DIR TUNES-DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
render=$(realpath "$1") demo=$(realpath "$2") tunes=$(realpath "$3")
cd "$E2E_TMP"
make_instruments "$E2E_TMP"

# renders DIR ARGS...: a console-rules render into DIR, listed as hashes in DIR.md5.
renders() {
  local dir=$1
  shift
  mkdir "$dir"
  (cd "$dir" && "$render" -q --sound console "$@" >stdout.txt 2>stderr.txt) || fail "$dir: $(cat "$dir/stderr.txt")"
  (cd "$dir" && find . -type f -print0 | sort -z | xargs -0 md5sum) >"$dir.md5"
}
twice() {
  local name=$1
  shift
  renders "$name-1" -j 1 "$@"
  renders "$name-2" -j 4 "$@"
  cmp -s "$name-1.md5" "$name-2.md5" || fail "$name renders differently: $(diff "$name-1.md5" "$name-2.md5")"
  [ "$(grep -c '\.wav$' "$name-1.md5")" -gt 0 ] || fail "$name rendered nothing"
}

twice demo --all --stems --set demo -l 8 "$demo/demo.nsf"
for tune in "$tunes"/*.nsf; do
  twice "$(basename "$tune" .nsf)" --all -l 3 "$tune" "$E2E_TMP/tone.cfg"
done

# peak FILE: the largest amplitude in a WAV file, 0 to 1.
peak() { sox "$1" -n stat 2>&1 | awk '/^Maximum amplitude/ {print $3}'; }
for tune in nsf2_noreturn:"it asks for an init routine that does not return (NSF2 flag bit 5), which chiptape cannot run" \
            nsf2_noplay:"it asks that its play routine never be called (NSF2 flag bit 6), which chiptape cannot do"; do
  name=${tune%%:*} file=$tunes/${tune%%:*}.nsf
  run 1 -l 2 -o "$name.wav" "$file" tone.cfg
  [ "$(cat err.txt)" = "chiptape-render: cannot load $file: ${tune#*:}" ] || fail "$name: $(cat err.txt)"
  [ ! -e "$name.wav" ] || fail "$name was rendered under the default rules"
  run 0 -q --sound console -l 2 -o "$name.wav" "$file" tone.cfg
  no_stderr
  awk -v p="$(peak "$name.wav")" 'BEGIN {exit !(p > 0.01)}' || fail "$name is silent under the console rules"
done

run 0 -l 1 -o irq.wav "$tunes/nsf2_irq.nsf" tone.cfg
grep -qxF "chiptape-render: warning: $tunes/nsf2_irq.nsf uses IRQs (NSF2 flag bit 4), which chiptape does not raise; it may sound wrong" \
  err.txt || fail "no IRQ warning under the default rules: $(cat err.txt)"
run 0 --sound console -l 1 -o irq.wav "$tunes/nsf2_irq.nsf" tone.cfg
grep -q warning err.txt && fail "a warning under the console rules: $(cat err.txt)"
run 0 --sound console --info "$tunes/nsf2_noreturn.nsf"
grep -q '^warnings:' out.txt && fail "--info under the console rules warns: $(cat out.txt)"
grep -qxF 'NSF2 flags:      $20 (non-returning init)' out.txt || fail "--info: $(cat out.txt)"
echo "console renders: ok"
