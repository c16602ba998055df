#!/usr/bin/env bash
# The tune formats through the real programs: the demo as NSFe and as NSF2
# renders byte for byte as the demo NSF, their names and lengths are shown,
# their playlist is followed, an M3U across files plays and steps as the
# entries say, and files that are not tunes are refused at once by both.
# Usage: formats_test.sh RENDER PLAYER|- DEMO-DIR FIXTURE-DIR
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
render=$1
player=$2
demo=$(realpath "$3")
fixtures=$(realpath "$4")
cfg=$demo/instruments.cfg
cd "$E2E_TMP"
frames=60000

# Only the line for each file written (name, length, how it was found).
only_file_lines() {
  ! grep -qv '^chiptape-render: [^ ]* [0-9]*:[0-9.]* [a-z]*$' err.txt || fail "unexpected messages: $(cat err.txt)"
}

# The demo NSF's songs, and the same songs of the NSFe and the NSF2 by the
# files' own numbers.
for song in 1 2 3; do
  run 0 -q -t $song --frames $frames -o nsf-$song.wav "$demo/demo.nsf" "$cfg"
  for form in demo.nsfe demo-nsf2.nsf; do
    run 0 -t $song --frames $frames --no-playlist -o "$form-$song.wav" "$fixtures/$form" "$cfg"
    only_file_lines
    same "$form-$song.wav" nsf-$song.wav
  done
done
cmp -s nsf-1.wav nsf-2.wav && fail "two songs of the demo render alike"

# Their playlist (3, 1, 2) numbers the songs: -t, --all, and a at the first
# entry wrapping to the last, as the NSF's a from song 3 goes to song 2.
for form in demo.nsfe demo-nsf2.nsf; do
  run 0 -t 1 --frames $frames -o "$form-entry1.wav" "$fixtures/$form" "$cfg"
  same "$form-entry1.wav" nsf-3.wav
  mkdir all && (cd all && "$render" -q --all --frames $frames -o "${form%.*}.wav" "$fixtures/$form" "$cfg") \
    || fail "--all of $form"
  same all/"${form%.*}"-01.wav nsf-3.wav
  same all/"${form%.*}"-02.wav nsf-1.wav
  same all/"${form%.*}"-03.wav nsf-2.wav
  [ ! -e all/"${form%.*}"-04.wav ] || fail "--all went past the playlist"
  rm -r all
  run 0 --keys 8:a -t 1 --frames $frames -o "$form-wrap.wav" "$fixtures/$form" "$cfg"
  run 0 --keys 8:a -t 3 --frames $frames -o nsf-3-a.wav "$demo/demo.nsf" "$cfg"
  same "$form-wrap.wav" nsf-3-a.wav
  run 2 -t 4 --frames 10 -o x.wav "$fixtures/$form" "$cfg"
  grep -qF "has 3 entries; there is no entry 4" err.txt || fail "-t 4 of a 3-entry playlist: $(cat err.txt)"
done

# Without a length or -o each file is named by its song's title and lasts as
# long as the file says, its fade after it (the second song has no fade of
# its own: 5 s). -j renders them side by side, the lines in song order.
mkdir named
(cd named && "$render" --all -j 3 "$fixtures/demo.nsfe" "$cfg" 2>../err.txt) || fail "--all of demo.nsfe: $(cat err.txt)"
printf 'chiptape-render: chiptape demo - %s\n' "01 Greensleeves.wav 0:41.62 file" "02 Ode to Joy.wav 0:37.27 file" \
  "03 Frere Jacques.wav 0:49.41 file" | diff - err.txt || fail "the lines for demo.nsfe differ"
[ "$(sox --i -s "named/chiptape demo - 01 Greensleeves.wav")" = $((1658866 + 4 * 44100)) ] \
  || fail "Greensleeves does not last 37.616 s and its 4 s fade"

# --info needs no configuration and shows every song's name and length.
for form in demo.nsfe demo-nsf2.nsf; do
  run 0 --info "$fixtures/$form"
  no_stderr
  for line in 'title: *chiptape demo' 'ripper: *make_tune_fixtures' 'songs: *3' 'playlist: *3, 1, 2' \
              'song 1: *"Ode to Joy", length 0:35.265, fade 0:02, by Trad\.' \
              'song 2: *"Frere Jacques", length 0:44.408, fade unknown, by Arr\. chiptape' \
              'song 3: *"Greensleeves", length 0:37.616, fade 0:04, by Trad\.' '  in three banks'; do
    grep -qx "$line" out.txt || fail "--info of $form lacks '$line': $(cat out.txt)"
  done
  run 0 --info --json "$fixtures/$form" "$cfg"
  [ "$(wc -l <out.txt)" = 1 ] || fail "--info --json is not one line"
  grep -qF '"name":"Greensleeves"' out.txt || fail "--info --json of $form: $(cat out.txt)"
  grep -qF '"length_ms":37616' out.txt || fail "--info --json of $form: $(cat out.txt)"
done

# An M3U naming two files (one of them twice), a missing file, a bad line
# and a title with an escaped comma, read from its own folder.
mkdir lists
cp "$demo/demo.nsf" "$fixtures/demo.nsfe" lists/
printf '%s\n' '# @TITLE Demo, listed' 'demo.nsf::NSF,2,Round\, and round,0:20,,0:01' 'missing.nsf::NSF,1' \
  'demo.nsfe::NSF,zero' 'demo.nsfe::NSF,3' 'demo.nsf::NSF,2' >lists/list.m3u
run 0 --info lists/list.m3u
for line in 'title: *Demo, listed' 'entries: *3' \
            'entry 1: *lists/demo.nsf song 2: "Round, and round", length 0:20, fade 0:01' \
            'entry 2: *lists/demo.nsfe song 3: "Greensleeves", length 0:37.616, fade 0:04'; do
  grep -qx "$line" out.txt || fail "--info of the playlist lacks '$line': $(cat out.txt)"
done
run 0 --all --frames $frames -o set.wav lists/list.m3u "$cfg"
grep -qxF "chiptape-render: warning: lists/list.m3u line 3 names missing.nsf, which cannot be played (No such file or directory); skipped" err.txt \
  || fail "no warning for the missing file: $(cat err.txt)"
grep -qxF "chiptape-render: warning: lists/list.m3u line 4 names track 'zero', which is not a number; skipped" err.txt \
  || fail "no warning for the bad line: $(cat err.txt)"
[ "$(grep -c warning err.txt)" = 2 ] || fail "unexpected messages: $(cat err.txt)"
same set-01.wav nsf-2.wav
run 0 -t 1 -o round.wav lists/list.m3u "$cfg"
grep -qxF "chiptape-render: round.wav 0:21.00 playlist" err.txt || fail "the playlist's length: $(cat err.txt)"
same set-02.wav nsf-3.wav
same set-03.wav nsf-2.wav
[ ! -e set-04.wav ] || fail "--all went past the playlist"
# d steps into the other file, whose image is loaded afresh: as the NSF's d
# from song 2 (the demo's init sets every bank window).
run 0 -q --keys 8:d --frames $frames -o cross.wav lists/list.m3u "$cfg"
run 0 --keys 8:d -t 2 --frames $frames -o nsf-2-d.wav "$demo/demo.nsf" "$cfg"
same cross.wav nsf-2-d.wav
cmp -s cross.wav nsf-2.wav && fail "d changed nothing"
printf 'missing.nsf\n' >lists/none.m3u
run 1 lists/none.m3u "$cfg"
grep -qxF "chiptape-render: cannot load lists/none.m3u: no playable entries" err.txt || fail "$(cat err.txt)"

# Files that are not tunes: status 1 at once, one line, nothing rendered.
cp "$demo/reed.wav" sample.wav
printf '# chiptape\nA README passed as the tune.\n' >README.md
: >empty.nsf
head -c 100 "$demo/demo.nsf" >short.nsf
not_tunes=("README.md:no NESM or NSFE signature" "empty.nsf:no NESM or NSFE signature"
           "sample.wav:no NESM or NSFE signature" "short.nsf:shorter than 128 bytes")
for item in "${not_tunes[@]}"; do
  file=${item%%:*}
  run 1 -o never.wav "$file" "$cfg"
  [ "$(cat err.txt)" = "chiptape-render: cannot load $file: not an NSF file (${item#*:})" ] \
    || fail "$file: $(cat err.txt)"
  [ ! -e never.wav ] || fail "$file was rendered"
  run 1 --info "$file"
done

if [ "$player" != - ]; then
  for item in "${not_tunes[@]}"; do
    file=${item%%:*}
    set +e
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/never.raw" "$player" "$file" "$cfg" 2>player.err
    status=$?
    set -e
    [ "$status" = 1 ] || fail "the player gave status $status for $file"
    [ "$(cat player.err)" = "chiptape: cannot load $file: not an NSF file (${item#*:})" ] \
      || fail "the player on $file: $(cat player.err)"
    [ ! -e never.raw ] || fail "the player started SDL for $file"
  done
  # A playlist plays, its warnings said once before it starts.
  start_xvfb
  start_player "$player" lists/list.m3u "$cfg" "$E2E_TMP/list.raw"
  wait_for_window
  wait_for_bytes "$E2E_TMP/list.raw" $((16 * 2048))
  send_key Escape
  stop_player
  [ "$PLAYER_STATUS" = 0 ] || fail "the player ended the playlist with status $PLAYER_STATUS"
  grep -v -e '^CRITICAL:' "$E2E_TMP/player.err" >player.msg || true
  [ "$(grep -c 'chiptape: warning: lists/list.m3u line' player.msg)" = 2 ] \
    || fail "the player's warnings: $(cat player.msg)"
  [ "$(wc -l <player.msg)" = 2 ] || fail "the player said more: $(cat player.msg)"
fi
echo "formats end-to-end: ok"
