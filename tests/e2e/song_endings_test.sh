#!/usr/bin/env bash
# Songs that end in a level held rather than a sound (tests/tunes/endings.s:
# both pulses at period 0 after 180 play calls of music): each file ends
# 1.2 s after the last note, with no fade, and its last frames fall from the
# level held to zero instead of stopping on it.
# Usage: song_endings_test.sh RENDER ENDINGS-NSF
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
render=$(realpath "$1") endings=$(realpath "$2")
cd "$E2E_TMP"
make_instruments "$E2E_TMP"

# frame FILE N: the left and right samples of frame N.
frame() { od -An -td2 -j $((44 + $2 * 4)) -N 4 "$1" | xargs; }

frames=$((181 * 720 + 13 * 4096))
ramp=220
run 0 --all -j 1 -o 'end-%n.wav' "$endings" tone.cfg
for song in 1 2 3; do
  file=end-0$song.wav
  grep -qxF "chiptape-render: $file 0:04.16 silence" err.txt || fail "no silence line for $file: $(cat err.txt)"
  check_wav "$file" "$frames"
  held=$(frame "$file" $((frames - ramp - 1)))
  [ "$held" != "0 0" ] || fail "$file: no level is held before the ramp (the test needs one)"
  # Halfway down the ramp, about half the level.
  read -r left _ <<<"$held"
  read -r mid _ <<<"$(frame "$file" $((frames - ramp / 2 - 1)))"
  [ $((mid * 2 - left)) -le 200 ] && [ $((left - mid * 2)) -le 200 ] \
    || fail "$file: $mid halfway down the ramp from $left"
  [ "$(frame "$file" $((frames - 1)))" = "0 0" ] || fail "$file: the last frame is $(frame "$file" $((frames - 1))), not silence"
done
echo "song endings: 1.2 s after the last note, the held level ramped to zero"
