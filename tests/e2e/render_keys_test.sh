#!/usr/bin/env bash
# The renderer's --start and --solo, and the player's voice and seek keys
# taken through --keys: a file from a time into the song is the song's own
# frames from there, a solo and a voice key are the mutes they stand for,
# and a seek lands on the frames --start gives, under either rules.
# Usage: render_keys_test.sh RENDER
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
render=$(realpath "$1")
cd "$E2E_TMP"
make_tone_tune tone.nsf
make_instruments "$E2E_TMP"

# data FILE [FROM-FRAME]: a WAV file's sample bytes, from a frame on.
data() { tail -c +$((44 + ${2:-0} * 4 + 1)) "$1"; }
# seconds FRAMES: the frames as seconds, close enough to round back to them.
seconds() { printf '%d.%010d' $(($1 / 44100)) $(( ($1 % 44100) * 10000000000 / 44100 )); }

# --start with the song's own length (its loop twice and the fade): the
# song's frames from there to its end, the fade where it was.
run 0 -o whole.wav tone.nsf tone.cfg
whole=$(($(stat -c %s whole.wav) / 4 - 11))
for start in 1 154350 $((whole - 1000)); do
  run 0 --start "$(seconds $start)" -o late.wav tone.nsf tone.cfg
  check_wav late.wav $((whole - start))
  cmp -s <(data late.wav) <(data whole.wav $start) || fail "--start at frame $start: not the song's frames from there"
done
# With a length given the file is that long, from the start on.
run 0 --start 2 -l 1 --fade 0 -o given.wav tone.nsf tone.cfg
check_wav given.wav 44100
run 0 --frames 132300 --fade 0 -o upto.wav tone.nsf tone.cfg
cmp -s <(data given.wav) <(data upto.wav 88200) || fail "--start 2 -l 1: not the frames from 2 s to 3 s"
# Past the song's end: status 2, said, nothing written.
run 2 --start 20 -o past.wav tone.nsf tone.cfg
grep -qx "chiptape-render: --start 0:20.00 is past the end of song 2 (0:13.38); past.wav is not written" err.txt \
  || fail "past the end: $(cat err.txt)"
[ ! -e past.wav ] || fail "a file was written for a start past the end"

frames=$((600 * 512))
for rules in spec console; do
  r=(--sound "$rules" --frames "$frames" --fade 0)
  # --solo is the mute of every other voice; a voice key before the first
  # block is that voice's --mute; Tab to a voice and s is its --solo.
  voices=(pulse1 pulse2 triangle noise)
  [ "$rules" = console ] && voices+=(dpcm)
  tabs=""
  for i in "${!voices[@]}"; do
    voice=${voices[$i]}
    others=$(printf '%s\n' "${voices[@]}" | grep -vx "$voice" | paste -sd,)
    run 0 "${r[@]}" --mute "$others" -o mute-others.wav tone.nsf tone.cfg
    run 0 "${r[@]}" --solo "$voice" -o solo.wav tone.nsf tone.cfg
    same solo.wav mute-others.wav
    run 0 "${r[@]}" --keys "${tabs}0:s" -o solo-key.wav tone.nsf tone.cfg
    same solo-key.wav solo.wav
    run 0 "${r[@]}" --mute "$voice" -o mute.wav tone.nsf tone.cfg
    run 0 "${r[@]}" --keys "0:$((i + 1))" -o mute-key.wav tone.nsf tone.cfg
    same mute-key.wav mute.wav
    tabs+="0:Tab,"
  done
  # A seek on lands where --start does; on twice and back once too; a seek
  # back from later lands where the song was, so the file goes on as the
  # song from there.
  seek=$((431 * 512))
  run 0 "${r[@]}" --start "$(seconds $seek)" -o start.wav tone.nsf tone.cfg
  run 0 "${r[@]}" --keys 0:Right -o on.wav tone.nsf tone.cfg
  same on.wav start.wav
  run 0 "${r[@]}" --keys 0:Right,0:Right,0:Left -o on-back.wav tone.nsf tone.cfg
  same on-back.wav start.wav
  run 0 "${r[@]}" -o plain.wav tone.nsf tone.cfg
  run 0 "${r[@]}" --keys 100:Right,200:Left -o there-back.wav tone.nsf tone.cfg
  cmp -s <(data there-back.wav $((200 * 512))) <(data plain.wav $((200 * 512))) \
    || fail "$rules: after a seek on and back the song does not go on from where it was"
  cmp -s <(data there-back.wav $((100 * 512)) | head -c 4096) <(data plain.wav $((100 * 512)) | head -c 4096) \
    && fail "$rules: the seek on changed nothing"
  echo "$rules rules: --solo, the voice keys and the seeks agree with --mute and --start"
done
echo "render keys: ok"
