# Shared helpers for the end-to-end tests that run the real player: a virtual
# X server, SDL's disk audio driver, and keys sent with xdotool.
# Source it from a test script; it sets "set -euo pipefail" and a cleanup trap.
set -euo pipefail

E2E_TMP=$(mktemp -d)
XVFB_PID=""
PLAYER_PID=""
PLAYER_WINDOW=""
PLAYER_STATUS=""
PLAYER_ARGS=()

e2e_cleanup() {
  [ -n "$PLAYER_PID" ] && kill -9 "$PLAYER_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a free display and exports DISPLAY. start_xvfb [WxH]: the
# screen's size, 640x480 unless given.
start_xvfb() {
  local fd_file="$E2E_TMP/display"
  Xvfb -displayfd 3 -screen 0 "${1:-640x480}x24" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.05
  done
  [ -s "$fd_file" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$fd_file")"
}

# start_player PLAYER NSF CFG DISKFILE [OPTION...]: the player in the
# background, its sound going to DISKFILE at device pace; stderr to
# $E2E_TMP/player.err.
start_player() {
  PLAYER_ARGS=("$@")
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$4" "$1" "${@:5}" "$2" ${3:+"$3"} 2>"$E2E_TMP/player.err" &
  PLAYER_PID=$!
}

# The player's mapped window, if it has one yet; a search that meets a
# window going away is simply tried again.
find_window() {
  xdotool search --onlyvisible --pid "$PLAYER_PID" 2>/dev/null | tail -n1 || true
}

# Waits until the player's window is mapped; sets PLAYER_WINDOW. On a loaded
# machine the X server now and then refuses a connection; the player then
# ends with status 4 before its window opens, and is started once more.
wait_for_window() {
  local attempt
  for attempt in 1 2 3; do
    for _ in $(seq 600); do
      PLAYER_WINDOW=$(find_window)
      [ -n "$PLAYER_WINDOW" ] && return 0
      kill -0 "$PLAYER_PID" 2>/dev/null || break
      sleep 0.05
    done
    kill -0 "$PLAYER_PID" 2>/dev/null && fail "the player's window did not appear"
    stop_player
    [ "$PLAYER_STATUS" = 4 ] && grep -q '^chiptape: cannot open the window' "$E2E_TMP/player.err" \
      || fail "the player ended with status $PLAYER_STATUS before its window opened: $(cat "$E2E_TMP/player.err")"
    echo "note: the player could not reach the X server; starting it again" >&2
    rm -f "${PLAYER_ARGS[3]}"
    start_player "${PLAYER_ARGS[@]}"
  done
  fail "the player never reached the X server"
}

# Sends a key to the player's window, finding the window again if the one
# known has gone.
send_key() {
  for _ in $(seq 20); do
    xdotool key --window "$PLAYER_WINDOW" "$1" 2>/dev/null && return 0
    sleep 0.1
    PLAYER_WINDOW=$(find_window)
  done
  fail "cannot send $1 to the player's window"
}

# Waits (at most 30 s) for the player to end; sets PLAYER_STATUS.
stop_player() {
  for _ in $(seq 600); do
    kill -0 "$PLAYER_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$PLAYER_PID" 2>/dev/null && fail "the player did not end"
  set +e
  wait "$PLAYER_PID"
  PLAYER_STATUS=$?
  set -e
  PLAYER_PID=""
}

# Waits until FILE holds at least BYTES bytes (at most 30 s).
wait_for_bytes() {
  for _ in $(seq 600); do
    [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge "$2" ] && return 0
    sleep 0.05
  done
  fail "$1 did not reach $2 bytes"
}
