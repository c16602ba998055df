#!/usr/bin/env bash
# Outputs that fail, through the real renderer and kit, without root: a full
# device (/dev/full, where every write fails with ENOSPC, or a link to it
# standing for one file of a run) and a file-size limit (ulimit -f, past
# which writes fail with EFBIG). Each failure is status 5 and one line with
# the reason; an encoded file leaves nothing under its name (an older file
# there stays as it was), a WAV is left valid with the frames it holds, the
# files finished before are kept and none is started after; a kit run that
# fails leaves no set, or the old one.
# Usage: output_failures_test.sh RENDER KIT
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
render=$1
kit=$2
cd "$E2E_TMP"
make_tone_tune tone.nsf
make_instruments "$E2E_TMP"
formats="wav flac ogg opus mp3"
# In ulimit -f's units of 1024 bytes: a few seconds of any format.
limit=256
wav_frames_in_limit=$(((limit * 1024 - 44) / 4))

# limited STATUS ARGS...: run, under the file-size limit, with SIGXFSZ
# ignored as the programs themselves ignore it.
limited() {
  local want=$1 status
  shift
  set +e
  (trap '' XFSZ && ulimit -f $limit && "$render" "$@") >out.txt 2>err.txt
  status=$?
  set -e
  [ "$status" = "$want" ] || fail "'$*' under the limit gave status $status, not $want: $(cat err.txt)"
}
# only_line LINE: that line is the one the program printed on stderr (the
# sanitizer builds may add their own reports).
only_line() {
  grep -qxF "$1" err.txt && [ "$(grep -c '^chiptape-' err.txt)" = 1 ] || fail "expected only '$1', got: $(cat err.txt)"
}
# No temporary of an encoded file or a set is left anywhere.
no_temporaries() {
  local left
  left=$(find . -name '.*.part-*' -o -name '.chiptape-kit-*')
  [ -z "$left" ] || fail "temporaries left: $left"
}
# whole_wav FILE: a valid WAV whose header states exactly the frames it holds.
whole_wav() {
  local bytes
  bytes=$(stat -c %s "$1")
  [ $(((bytes - 44) % 4)) = 0 ] || fail "$1 ends inside a frame ($bytes bytes)"
  check_wav "$1" $(((bytes - 44) / 4))
}

# Every format under the limit: one line with the reason. A WAV keeps the
# frames that fit, its header saying so; an encoded file leaves nothing, and
# the file it was to replace stays as it was.
for format in $formats; do
  limited 5 -l 120 -o song.$format tone.nsf tone.cfg
  if [ $format = wav ]; then
    only_line "chiptape-render: cannot write song.wav: File too large; song.wav keeps the $wav_frames_in_limit frames written"
    check_wav song.wav $wav_frames_in_limit
    rm song.wav
  else
    only_line "chiptape-render: cannot write song.$format: File too large"
    [ ! -e song.$format ] || fail "a failed $format render left song.$format"
    run 0 -l 0.5 -o old.$format tone.nsf tone.cfg
    cp old.$format kept.$format
    limited 5 -l 120 -o old.$format tone.nsf tone.cfg
    same old.$format kept.$format
  fi
  no_temporaries
done
# The set's picture appears only whole too (it is a few tens of kilobytes).
for picture in set.png set.svg; do
  set +e
  (trap '' XFSZ && ulimit -f 8 && "$render" --check --plot $picture tone.cfg) >out.txt 2>err.txt
  status=$?
  set -e
  [ "$status" = 5 ] || fail "--plot $picture under the limit gave status $status"
  only_line "chiptape-render: cannot write $picture: File too large"
  [ ! -e $picture ] || fail "a failed --plot left $picture"
done
no_temporaries
# The programs ignore SIGXFSZ themselves, so a limit is a failure said, not
# the end of the program.
set +e
(ulimit -f $limit && "$render" -l 120 -o song.flac tone.nsf tone.cfg) 2>err.txt
status=$?
set -e
[ "$status" = 5 ] || fail "a file-size limit with SIGXFSZ at its default gave status $status"
only_line "chiptape-render: cannot write song.flac: File too large"

# A full device, named or as standard output: written as itself, never
# renamed over, and one line however many writes failed.
for format in $formats; do
  run 5 -l 5 --format $format -o /dev/full tone.nsf tone.cfg
  only_line "chiptape-render: cannot write /dev/full: No space left on device"
  set +e
  "$render" -l 5 --format $format -o - tone.nsf tone.cfg >/dev/full 2>err.txt
  status=$?
  set -e
  [ "$status" = 5 ] || fail "$format into a full standard output gave status $status"
  only_line "chiptape-render: cannot write standard output: No space left on device"
done
[ -c /dev/full ] || fail "/dev/full was renamed over"
for args in --help --version "--info tone.nsf"; do
  set +e
  # shellcheck disable=SC2086
  "$render" $args >/dev/full 2>err.txt
  status=$?
  set -e
  [ "$status" = 5 ] || fail "'$args' into /dev/full gave status $status"
  only_line "chiptape-render: cannot write standard output: No space left on device"
done
# A named pipe is written as itself too.
mkfifo song.fifo
cat song.fifo >piped.flac &
reader=$!
run 0 -l 0.5 --format flac -o song.fifo tone.nsf tone.cfg
wait $reader
[ -p song.fifo ] || fail "the named pipe was renamed over"
run 0 -l 0.5 -o direct.flac tone.nsf tone.cfg
cmp -s <(sox direct.flac -t raw -) <(sox piped.flac -t raw - 2>/dev/null) || fail "the FLAC through a named pipe differs"

# --all one file at a time (a playlist gives the songs 1 s, 30 s and 1 s):
# the first is kept, the second fails, the third is never started.
printf 'tone.nsf::NSF,1,One,0:01,,0\ntone.nsf::NSF,2,Two,0:30,,0\ntone.nsf::NSF,3,Three,0:01,,0\n' >three.m3u
for format in wav flac; do
  limited 5 --all -j 1 -o album.$format three.m3u tone.cfg
  [ "$(grep -c 'cannot write' err.txt)" = 1 ] || fail "--all -j 1: $(cat err.txt)"
  grep -qx "chiptape-render: album-01.$format 0:01.00 playlist" err.txt || fail "--all -j 1: $(cat err.txt)"
  grep -q "^chiptape-render: cannot write album-02.$format: File too large" err.txt || fail "--all -j 1: $(cat err.txt)"
  [ ! -e album-03.$format ] || fail "--all -j 1 started a file after the failure"
  if [ $format = wav ]; then
    check_wav album-01.wav 44100
    check_wav album-02.wav $wav_frames_in_limit
  else
    [ "$(soxi -s album-01.flac)" = 44100 ] || fail "album-01.flac holds $(soxi -s album-01.flac) frames"
    [ ! -e album-02.flac ] || fail "the failed album-02.flac was left"
  fi
  rm -f album-*
done
no_temporaries
# --all -j 2 over 1 s, 30 s, 30 s and 1 s: the first is kept; the second
# fails, and the third, if it started before the failure, fails too; the
# fourth could start only after one of them succeeded, so it never does.
printf 'tone.nsf::NSF,1,One,0:01,,0\ntone.nsf::NSF,2,Two,0:30,,0\ntone.nsf::NSF,3,Three,0:30,,0\ntone.nsf::NSF,1,Four,0:01,,0\n' >four.m3u
for format in wav ogg; do
  limited 5 --all -j 2 -o jobs.$format four.m3u tone.cfg
  grep -qx "chiptape-render: jobs-01.$format 0:01.00 playlist" err.txt || fail "--all -j 2: $(cat err.txt)"
  grep -q "^chiptape-render: cannot write jobs-02.$format: File too large" err.txt || fail "--all -j 2: $(cat err.txt)"
  [ ! -e jobs-04.$format ] || fail "--all -j 2 started a file after the failure"
  grep -q "jobs-04" err.txt && fail "--all -j 2 names the file never started: $(cat err.txt)"
  if [ $format = wav ]; then
    check_wav jobs-01.wav 44100
    whole_wav jobs-02.wav
    [ ! -e jobs-03.wav ] || whole_wav jobs-03.wav
  else
    [ ! -e jobs-02.ogg ] && [ ! -e jobs-03.ogg ] || fail "a failed Ogg file of -j 2 was left"
    [ "$(soxi -s jobs-01.ogg)" = 44100 ] || fail "jobs-01.ogg holds $(soxi -s jobs-01.ogg) frames"
  fi
done
no_temporaries

# --stems, one at a time, with the triangle's file on a full device: the
# mix and the stems before it are kept, the one after is never started.
ln -s /dev/full stems-triangle.wav
run 5 --stems -j 1 -l 1 -o stems.wav tone.nsf tone.cfg
for file in stems.wav stems-pulse1.wav stems-pulse2.wav; do check_wav $file 44100; done
[ "$(grep -c 'cannot write' err.txt)" = 1 ] || fail "--stems: $(cat err.txt)"
grep -qx "chiptape-render: cannot write stems-triangle.wav: No space left on device" err.txt || fail "--stems: $(cat err.txt)"
[ ! -e stems-noise.wav ] || fail "--stems started a file after the failure"
# Side by side and encoded, under the limit: every stem fails alike, so the
# two under way fail and no other starts; nothing is left.
limited 5 --stems -j 2 -l 120 -o stems.flac tone.nsf tone.cfg
[ "$(grep -c 'cannot write' err.txt)" = 2 ] || fail "--stems -j 2: $(cat err.txt)"
[ -z "$(ls ./stems*.flac 2>/dev/null)" ] || fail "--stems -j 2 left $(ls ./stems*.flac)"
no_temporaries

# A stop signal still leaves a valid encoded file, put in place.
"$render" -l 20000 -o long.flac tone.nsf tone.cfg 2>err.txt &
pid=$!
for _ in $(seq 600); do
  [ -n "$(find . -name '.long.flac.part-*' -size +100k)" ] && break
  sleep 0.05
done
kill -TERM $pid
set +e
wait $pid
status=$?
set -e
[ "$status" = 143 ] || fail "SIGTERM during a FLAC render gave status $status"
kept=$(soxi -s long.flac)
[ "$kept" -gt 0 ] || fail "SIGTERM: long.flac holds nothing"
err_is "interrupted; long.flac keeps the $kept frames rendered"
no_temporaries

# The kit: a set that cannot be written whole is not written at all, and
# with --force the old set stays as it was.
run_kit() {
  local want=$1 status
  shift
  set +e
  "$kit" "$@" >out.txt 2>err.txt
  status=$?
  set -e
  [ "$status" = "$want" ] || fail "kit '$*' gave status $status, not $want: $(cat err.txt)"
}
limited_kit() {
  local want=$1 status
  shift
  set +e
  (ulimit -f 8 && "$kit" "$@") >out.txt 2>err.txt
  status=$?
  set -e
  [ "$status" = "$want" ] || fail "kit '$*' under the limit gave status $status, not $want: $(cat err.txt)"
}
sox -D -n -r 44100 -b 16 -c 1 long-saw.wav synth 1 sawtooth 110 vol 0.8
limited_kit 5 -o new-set Square=long-saw.wav Triangle=saw.wav
only_line "chiptape-kit: cannot write new-set/square.wav: File too large"
[ ! -e new-set ] || fail "a failed kit run left new-set: $(ls -A new-set)"
run_kit 0 -o old-set Square=saw.wav Triangle=saw.wav
(cd old-set && md5sum ./* >../old-set.md5)
limited_kit 5 -o old-set --force Square=long-saw.wav Triangle=long-saw.wav Noise=long-saw.wav
only_line "chiptape-kit: cannot write old-set/square.wav: File too large"
(cd old-set && md5sum --quiet -c ../old-set.md5) || fail "a failed kit run changed the old set"
[ "$(ls -A old-set | wc -l)" = "$(wc -l <old-set.md5)" ] || fail "a failed kit run added to old-set: $(ls -A old-set)"
no_temporaries
# The report that cannot be written: the set is made, and the failure said.
set +e
"$kit" -o report-set Square=saw.wav >/dev/full 2>err.txt
status=$?
set -e
[ "$status" = 5 ] || fail "the kit's report into /dev/full gave status $status"
only_line "chiptape-kit: cannot write standard output: No space left on device"
[ -f report-set/set.cfg ] || fail "the set was not made"
for args in --help --version; do
  set +e
  "$kit" $args >/dev/full 2>err.txt
  status=$?
  set -e
  [ "$status" = 5 ] || fail "kit $args into /dev/full gave status $status"
  only_line "chiptape-kit: cannot write standard output: No space left on device"
done
echo "output failures: ok"
