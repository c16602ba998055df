#!/usr/bin/env bash
# The player's sound device receives exactly what chiptape-render writes:
# under Xvfb with SDL's disk audio driver, the player's output is the ring's
# 4096 silent frames and then, as signed samples, the renderer's frames. A
# pause (space) adds only silence, and the tune goes on with its very next
# frame after it. At a song's end (tests/tunes/lengths.nsf, when given) the
# player moves on as the renderer's d would; --repeat keeps the song.
# Usage: render_player_test.sh PLAYER RENDER DEMO-DIR [NSF...]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
source "$(dirname "$0")/stream_lib.sh"
player=$(realpath "$1") render=$(realpath "$2") demo=$(realpath "$3")
shift 3
tunes=()
for nsf in "$@"; do tunes+=("$(realpath "$nsf")"); done
cd "$E2E_TMP"
make_instruments "$E2E_TMP"
make_tone_tune tone.nsf

frames=$((2 * 44100 + 512))  # over two seconds
block=2048                   # bytes in one 512-frame block
start_xvfb

# play NAME NSF CFG BYTES [pause]: the player's device output, BYTES after
# the start-up silence at least, in NAME.raw. With pause, space is pressed
# once a second has played, and again a second later.
play() {
  local disk="$E2E_TMP/$1.raw"
  rm -f "$disk"
  start_player "$player" "$2" "$3" "$disk" --stats "${PLAY_OPTIONS[@]}"
  wait_for_window
  if [ "${5:-}" = pause ]; then
    wait_for_bytes "$disk" $((4096 * 4 + 44100 * 4))
    send_key space
    sleep 1
    send_key space
    local size
    size=$(stat -c %s "$disk")
    wait_for_bytes "$disk" $((size + $4))
  else
    wait_for_bytes "$disk" $((4096 * 4 + $4))
  fi
  send_key Escape
  stop_player
  [ "$PLAYER_STATUS" = 0 ] || fail "$1: the player ended with status $PLAYER_STATUS"
}

# check NAME: NAME.raw is 4096 silent frames, then NAME.rendered; true, or
# false after an underrun (the caller tries again); fails otherwise.
check() {
  local disk="$E2E_TMP/$1.raw"
  [ $(($(stat -c %s "$disk") % block)) = 0 ] || fail "$1: the device got a part of a block"
  slice "$disk" $((4096 * 4)) $((frames * 4)) >"$1.unsigned"
  to_signed "$1.unsigned" "$1.signed"
  if is_silence "$disk" 0 $((4096 * 4)) && cmp -s "$1.signed" "$1.rendered"; then
    return 0
  fi
  [ "$(underruns)" != 0 ] && return 1
  # On a loaded machine SDL's disk device can write a silent block of its own
  # while it is still paused, before the player starts it: the stream is then
  # the ring's and SDL's silence and the render after them.
  local extra
  for extra in 1 2 3 4; do
    local lead=$(((4096 * 4) + extra * block))
    is_silence "$disk" 0 "$lead" || break
    slice "$disk" "$lead" $((frames * 4)) >"$1.unsigned"
    to_signed "$1.unsigned" "$1.signed"
    if cmp -s "$1.signed" "$1.rendered"; then
      echo "note: $1: SDL's device wrote $extra silent block(s) before the player started it" >&2
      return 0
    fi
  done
  slice "$disk" $((4096 * 4)) $((frames * 4)) >"$1.unsigned"
  to_signed "$1.unsigned" "$1.signed"
  cmp "$1.signed" "$1.rendered" || true
  # Kept for a look at what differed.
  if [ -n "${CHIPTAPE_E2E_KEEP:-}" ]; then
    mkdir -p "$CHIPTAPE_E2E_KEEP" && cp "$disk" "$1.signed" "$1.rendered" "$E2E_TMP/player.err" "$CHIPTAPE_E2E_KEEP/"
  fi
  fail "$1: the device got other frames than 4096 silent ones and then the render's"
}

# play_and_check NAME NSF CFG BYTES: play, then check, up to three times
# while underruns spoil the run.
play_and_check() {
  local attempt
  for attempt in 1 2 3; do
    play "$@"
    check "$1" && return 0
    echo "note: $1: the player ran out of blocks ($(underruns) underruns) on a busy machine; again" >&2
  done
  fail "$1: underruns on every attempt"
}

# check_pause NAME: NAME.raw is 4096 silent frames and the render, with one
# stretch of silent blocks inserted at a block boundary, and the render
# going on after it. SDL's own silence while paused is 0x80 in every byte,
# 128 as a signed sample; the ring's is 0.
check_pause() {
  local disk="$E2E_TMP/$1.raw"
  is_silence "$disk" 0 $((4096 * 4)) || fail "$1: the first 4096 frames are not silence"
  tail -c +$((4096 * 4 + 1)) "$disk" >"$1.unsigned"
  to_signed "$1.unsigned" "$1.signed"
  local at
  at=$(first_difference "$1.signed" "$1.rendered")
  [ -n "$at" ] || fail "$1: no pause shows in the device's output"
  at=$((at / block * block))
  local size gap=""
  size=$(stat -c %s "$1.signed")
  local k
  for ((k = 1; at + (k + 2) * block <= size; ++k)); do
    if cmp -s <(slice "$1.signed" $((at + k * block)) $((2 * block))) <(slice "$1.rendered" "$at" $((2 * block))); then
      gap=$((k * block))
      break
    fi
  done
  [ -n "$gap" ] || return 1
  [ "$gap" -ge $((44100 * 4 / 2)) ] || fail "$1: the pause left only $gap bytes of silence"
  [ -z "$(slice "$1.signed" "$at" "$gap" | od -An -v -tx2 | tr -s ' \n' '\n' | grep -v -e '^$' -e '^0000$' -e '^0080$' | head -n1)" ] \
    || fail "$1: the device got sound while paused"
  local after=$((size - at - gap))
  [ "$after" -ge $((44100 * 4 / 2)) ] || fail "$1: too little sound after the pause"
  [ $((at + after)) -le $((frames * 4)) ] || after=$((frames * 4 - at))
  cmp -s -n "$after" <(tail -c +$((at + gap + 1)) "$1.signed") <(tail -c +$((at + 1)) "$1.rendered")
}

PLAY_OPTIONS=()
runs=()
runs+=("tone tone.nsf tone.cfg")
for nsf in "${tunes[@]}"; do runs+=("$(basename "$nsf" .nsf) $nsf tone.cfg"); done
runs+=("demo $demo/demo.nsf $demo/instruments.cfg")
for run in "${runs[@]}"; do
  read -r name nsf cfg <<<"$run"
  "$render" -q --frames "$frames" -o "$name.wav" "$nsf" "$cfg"
  tail -c +45 "$name.wav" >"$name.rendered"
  [ "$(stat -c %s "$name.rendered")" = $((frames * 4)) ] || fail "$name: the render is short"
  [ -n "$(tr -d '\0' <"$name.rendered" | head -c 1)" ] || fail "$name: the render is silent"
  play_and_check "$name" "$nsf" "$cfg" $((frames * 4))
  echo "$name: the device's first 4096 frames are silence and its next $frames the render's"
done

# Song 3 of the lengths tune (-t 3 in both) falls silent after play call
# 62; the player knows it at call 185 (frame 133200), once it has looked 8 s
# ahead, and starts song 4 at the end of block 261, as d after 261 blocks
# would.
lengths=""
for nsf in "${tunes[@]}"; do [ "$(basename "$nsf")" = lengths.nsf ] && lengths=$nsf; done
if [ -n "$lengths" ]; then
  frames=$((270 * 512))
  "$render" -q -t 3 --frames "$frames" --keys 261:d -o ends.wav "$lengths" tone.cfg
  "$render" -q -t 3 --frames "$frames" -o repeat.wav "$lengths" tone.cfg
  tail -c +45 ends.wav >ends.rendered
  tail -c +45 repeat.wav >repeat.rendered
  cmp -s ends.rendered repeat.rendered && fail "song 4 sounds no different from song 3's silence"
  for name in ends repeat; do
    PLAY_OPTIONS=(-t 3)
    [ "$name" = repeat ] && PLAY_OPTIONS=(-t 3 --repeat)
    play_and_check "$name" "$lengths" tone.cfg $((frames * 4))
  done
  PLAY_OPTIONS=()
  echo "song ends: the player moves on where the song ends, and --repeat keeps it"
fi

# Pause and resume on the tone tune, which never falls silent by itself.
"$render" -q --frames $((frames * 2)) -o long.wav tone.nsf tone.cfg
tail -c +45 long.wav >paused.rendered
frames=$((frames * 2))
for attempt in 1 2 3; do
  play paused tone.nsf tone.cfg $((44100 * 4)) pause
  # Underrun silence would look like a pause; only a run without any counts.
  if [ "$(underruns)" = 0 ]; then
    check_pause paused || fail "paused: after the pause the device got other frames than the render's"
    echo "paused: only silence while paused, and the very next frame after it"
    echo "player and renderer agree: ok"
    exit 0
  fi
  echo "note: paused: the player ran out of blocks ($(underruns) underruns); again" >&2
done
fail "paused: underruns on every attempt"
