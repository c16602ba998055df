#!/usr/bin/env bash
# The reference renders: what the default sound rules make of the demo and
# the test tunes, byte for byte. Each case below renders into a folder of
# its own; every file it leaves (audio, stems, traces) is hashed, and the
# hashes must equal the committed list. A change that alters any of them
# either mends a fault on purpose (then the list is made anew with --update
# and the commit says why) or is a mistake.
# Usage: reference_renders_test.sh RENDER DEMO-DIR GM-DIR TUNES-DIR LIST [--update]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
render=$(realpath "$1") demo=$(realpath "$2") gm=$(realpath "$3") tunes=$(realpath "$4")
list=$(realpath -m "$5") update=${6:-}
cd "$E2E_TMP"
make_instruments "$E2E_TMP"
demo_set=$demo/instruments.cfg tone_set=$E2E_TMP/tone.cfg

# case NAME ARGS...: one render (-q, into NAME/) whose files are hashed.
names=() joined=()
case_() {
  names+=("$1")
  local IFS=$'\x1f'
  joined+=("${*:2}")
}

for song in 1 2 3; do
  case_ "demo-$song" -t "$song" "$demo/demo.nsf" "$demo_set"
  case_ "demo-$song-nearest" --no-smooth -t "$song" "$demo/demo.nsf" "$demo_set"
done
case_ demo-keys -l 20 --keys 8:d,20:f,60:a,90:d,120:f "$demo/demo.nsf" "$demo_set"
case_ demo-stems --stems -j 1 -t 2 -l 12 "$demo/demo.nsf" "$demo_set"
case_ demo-mute -t 3 -l 10 --mute triangle,noise "$demo/demo.nsf" "$demo_set"
case_ demo-tempo -t 1 -l 10 --tempo header "$demo/demo.nsf" "$demo_set"
case_ demo-flac -t 1 -l 8 -o out.flac "$demo/demo.nsf" "$demo_set"
case_ demo-all --all -j 1 --fade 2 -l 6 "$demo/demo.nsf" "$demo_set"
case_ demo-gm -t 2 -l 15 "$demo/demo.nsf" "$gm/set.cfg"
case_ linear-trace --all -j 1 -l 4 --trace trace.txt "$tunes/linear.nsf" "$tone_set"
case_ linear-stems --stems -j 1 -t 2 -l 3 "$tunes/linear.nsf" "$tone_set"
case_ banked-trace --all -j 1 -l 6 --trace trace.txt "$tunes/banked.nsf" "$tone_set"
case_ banked-nearest -t 1 -l 6 --no-smooth "$tunes/banked.nsf" "$tone_set"
case_ lengths-auto --all -j 1 --trace trace.txt "$tunes/lengths.nsf" "$tone_set"
case_ held-all --all -j 1 -l 1 "$tunes/held.nsf" "$tone_set"
case_ held-demo-set --all -j 1 -l 1 --no-smooth "$tunes/held.nsf" "$demo_set"
case_ no-enable -l 3 "$tunes/no_enable.nsf" "$tone_set"
case_ stuck-play -l 3 "$tunes/stuck_play.nsf" "$tone_set"

made=$E2E_TMP/made.md5
: >"$made"
for i in "${!names[@]}"; do
  name=${names[$i]}
  mkdir "$name"
  IFS=$'\x1f' read -r -a args <<<"${joined[$i]}"
  # A stuck routine ends a render with status 3 and keeps what it made.
  (cd "$name" && "$render" -q "${args[@]}" >stdout.txt 2>stderr.txt) || [ $? = 3 ] ||
    fail "$name: $(cat "$name/stderr.txt")"
  (cd "$name" && find . -type f -print0 | sort -z | xargs -0 md5sum) | sed "s|  \./|  $name/|" >>"$made"
done

if [ "$update" = --update ]; then
  cp "$made" "$list"
  echo "wrote $(wc -l <"$list") hashes to $list"
  exit 0
fi
if ! diff -u "$list" "$made" >diff.txt; then
  cat diff.txt >&2
  fail "the renders differ from the reference list (run with --update only for a change meant to alter them)"
fi
echo "$(wc -l <"$made") reference files match"
