#!/usr/bin/env bash
# The real player end to end: the command line, exit statuses, messages,
# signals, the close box and what the sound device receives.
# Usage: player_test.sh PLAYER TUNES-DIR CLOSE-WINDOW
source "$(dirname "$0")/lib.sh"
player=$1
tunes=$2
close_window=$3

# A tune whose init and play routines are a single RTS at $8000, and an
# instrument configuration that loads nothing (an empty mapping block).
nsf="$E2E_TMP/rts.nsf"
config="$E2E_TMP/empty.cfg"
{
  printf 'NESM\x1a\x01\x01\x01\x00\x80\x00\x80\x00\x80'
  head -c 114 /dev/zero
  printf '\x60'
} >"$nsf"
printf 'mapping {\n}\n' >"$config"

# A wrong command line: one line with the reason, pointing to --help, and
# status 2.
for args in "" "$nsf $config extra" "--loud $nsf $config" "--tempo fast $nsf $config" "--set piano $nsf" \
            "-t 0 $nsf $config" "-t 300 $nsf $config"; do
  set +e
  # shellcheck disable=SC2086
  "$player" $args 2>"$E2E_TMP/usage.err"; status=$?
  set -e
  [ "$status" = 2 ] || fail "'$args' gave status $status"
  [ "$(wc -l <"$E2E_TMP/usage.err")" = 1 ] || fail "'$args': $(cat "$E2E_TMP/usage.err")"
  grep -q "^chiptape: .*; try 'chiptape --help'$" "$E2E_TMP/usage.err" || fail "'$args': no reason given"
done

# --help and --version answer on stdout with status 0, whatever else is given.
for args in "--help" "-h" "$nsf --help" "--version" "$nsf $config --version"; do
  set +e
  # shellcheck disable=SC2086
  "$player" $args >"$E2E_TMP/answer.out" 2>"$E2E_TMP/answer.err"; status=$?
  set -e
  [ "$status" = 0 ] || fail "'$args' gave status $status"
  [ ! -s "$E2E_TMP/answer.err" ] || fail "'$args' wrote to stderr: $(cat "$E2E_TMP/answer.err")"
  case "$args" in
    *version*)
      grep -qxE 'chiptape [0-9]+\.[0-9]+\.[0-9]+' "$E2E_TMP/answer.out" || fail "no version: $(cat "$E2E_TMP/answer.out")" ;;
    *)
      for word in '^Usage: chiptape' '^  space ' '^  Escape ' '^Exit status:' '130, 143'; do
        grep -q -e "$word" "$E2E_TMP/answer.out" || fail "'$args': the help lacks $word"
      done ;;
  esac
done
# Text that cannot be written is a failure, said once with the reason.
for args in "--help" "--version"; do
  set +e
  "$player" $args >/dev/full 2>"$E2E_TMP/answer.err"; status=$?
  set -e
  [ "$status" = 5 ] || fail "'$args' into /dev/full gave status $status"
  [ "$(cat "$E2E_TMP/answer.err")" = "chiptape: cannot write standard output: No space left on device" ] \
    || fail "'$args' into /dev/full: $(cat "$E2E_TMP/answer.err")"
done

# A missing NSF file: status 1 and one message, before SDL starts (so no
# sound device ever writes its file).
set +e
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/never.raw" \
  "$player" "$E2E_TMP/missing.nsf" "$config" 2>"$E2E_TMP/missing.err"; status=$?
set -e
[ "$status" = 1 ] || fail "a missing NSF file gave status $status"
grep -qx "chiptape: cannot load $E2E_TMP/missing.nsf: No such file or directory" "$E2E_TMP/missing.err" \
  || fail "unexpected message: $(cat "$E2E_TMP/missing.err")"
[ ! -e "$E2E_TMP/never.raw" ] || fail "SDL was started for a missing NSF file"

# No display to open: status 4 with the reason, whether SDL refuses the
# display itself or falls back to a driver without a screen.
for driver in x11 ""; do
  set +e
  env -u DISPLAY SDL_VIDEODRIVER="$driver" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_TMP/nodisplay.raw" \
    "$player" "$nsf" "$config" 2>"$E2E_TMP/nodisplay.err"; status=$?
  set -e
  [ "$status" = 4 ] || fail "no display (video driver '$driver') gave status $status"
  grep -v '^CRITICAL:' "$E2E_TMP/nodisplay.err" | grep -v XDG_RUNTIME_DIR >"$E2E_TMP/nodisplay.msg" || true
  grep -qx -e 'chiptape: cannot start SDL: .*' -e 'chiptape: cannot open the window: no display could be reached' \
    "$E2E_TMP/nodisplay.msg" || fail "no display failure message: $(cat "$E2E_TMP/nodisplay.err")"
done

start_xvfb

# Escape ends the program with status 0; the device got whole blocks, and
# the first 4096 frames are silence (unsigned 0x8000, bytes 00 80).
disk="$E2E_TMP/escape.raw"
start_player "$player" "$nsf" "$config" "$disk"
wait_for_window
wait_for_bytes "$disk" $((16 * 2048))
send_key Escape
stop_player; status=$PLAYER_STATUS
[ "$status" = 0 ] || fail "Escape gave status $status"
size=$(stat -c %s "$disk")
[ $((size % 2048)) = 0 ] || fail "the device output is $size bytes, not whole 2048-byte blocks"
silence=$(head -c 16384 "$disk" | od -An -v -tx1 | tr -s ' \n' '\n' | grep -v '^$' | paste -sd' ' | sed 's/00 80//g' | tr -d ' ')
[ -z "$silence" ] || fail "the first 4096 frames are not silence"
grep -v -e '^CRITICAL:' "$E2E_TMP/player.err" >"$E2E_TMP/escape.err" || true
[ ! -s "$E2E_TMP/escape.err" ] || fail "a normal run printed: $(cat "$E2E_TMP/escape.err")"

# SIGTERM and SIGINT end the program as Escape does, with 128 + the signal.
for signal in TERM:143 INT:130; do
  start_player "$player" "$nsf" "$config" "$E2E_TMP/${signal%%:*}.raw"
  wait_for_window
  kill -"${signal%%:*}" "$PLAYER_PID"
  stop_player; status=$PLAYER_STATUS
  [ "$status" = "${signal##*:}" ] || fail "SIG${signal%%:*} gave status $status"
done
# The window's close box ends the program as Escape does.
start_player "$player" "$nsf" "$config" "$E2E_TMP/close.raw"
wait_for_window
wait_for_bytes "$E2E_TMP/close.raw" $((16 * 2048))
"$close_window" "$PLAYER_WINDOW"
stop_player
[ "$PLAYER_STATUS" = 0 ] || fail "the close box gave status $PLAYER_STATUS"

# Sounds chiptape does not play are named once each: the header's expansion
# chip (VRC6) among the tune's warnings before it plays, and the DPCM
# register the play routine writes at every call.
dpcm="$E2E_TMP/dpcm.nsf"
{
  printf 'NESM\x1a\x01\x01\x01\x00\x80\x00\x80\x01\x80'
  head -c 109 /dev/zero
  printf '\x01'
  head -c 4 /dev/zero
  printf '\x60\x8d\x11\x40\x60'
} >"$dpcm"
start_player "$player" "$dpcm" "$config" "$E2E_TMP/dpcm.raw"
wait_for_window
wait_for_bytes "$E2E_TMP/dpcm.raw" $((32 * 2048))
send_key Escape
stop_player
[ "$PLAYER_STATUS" = 0 ] || fail "the DPCM tune ended with status $PLAYER_STATUS"
grep -v -e '^CRITICAL:' "$E2E_TMP/player.err" >"$E2E_TMP/dpcm.err" || true
printf '%s\n' "chiptape: warning: $dpcm names expansion sound (VRC6), which only --sound console plays" \
  "chiptape: this tune uses DPCM samples, which only --sound console plays" | cmp -s - "$E2E_TMP/dpcm.err" \
  || fail "the unplayed sounds were not named once each: $(cat "$E2E_TMP/dpcm.err")"

# What the configuration's loader says is a warning, as in the renderer.
printf 'mapping {\n  Square0: 9\n}\n' >"$E2E_TMP/odd.cfg"
start_player "$player" "$nsf" "$E2E_TMP/odd.cfg" "$E2E_TMP/odd.raw"
wait_for_window
send_key Escape
stop_player
grep -q '^chiptape: warning: ' "$E2E_TMP/player.err" || fail "no warning for the configuration: $(cat "$E2E_TMP/player.err")"
grep -v -e '^CRITICAL:' -e '^chiptape: warning: ' "$E2E_TMP/player.err" | grep -q . \
  && fail "a configuration's message without 'warning:': $(cat "$E2E_TMP/player.err")"

# A tune routine that never returns: status 3 and which routine it was.
for routine in init play; do
  start_player "$player" "$tunes/stuck_$routine.nsf" "$config" "$E2E_TMP/stuck_$routine.raw"
  stop_player; status=$PLAYER_STATUS
  [ "$status" = 3 ] || fail "a stuck $routine routine gave status $status"
  grep -qx "chiptape: the tune's $routine routine did not return within 1048575 steps" \
    "$E2E_TMP/player.err" || fail "unexpected message: $(cat "$E2E_TMP/player.err")"
done
echo "player end-to-end: ok"
