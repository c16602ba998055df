# Helpers for the renderer's end-to-end tests: tiny hand-assembled tunes, an
# instrument set made with sox, runs of the renderer named by $render, and
# checks on its messages and files. Source after lib.sh.

# run STATUS ARGS...: $render with stdout to out.txt and stderr to err.txt,
# which must end with STATUS.
run() {
  local want=$1 status
  shift
  set +e
  "$render" "$@" >out.txt 2>err.txt
  status=$?
  set -e
  [ "$status" = "$want" ] || fail "'$*' gave status $status, not $want: $(cat err.txt)"
}
no_stderr() { [ ! -s err.txt ] || fail "unexpected messages: $(cat err.txt)"; }
# err_is LINE: err.txt holds the line "chiptape-render: LINE".
err_is() { grep -qxF "chiptape-render: $1" err.txt || fail "expected '$1', got: $(cat err.txt)"; }
# same FILE1 FILE2: the two files hold the same bytes.
same() { cmp -s "$1" "$2" || fail "$1 and $2 differ"; }

# make_nsf OUT SONGS START LOAD INIT PLAY EXPANSION TITLE BYTE...: an NSF file
# whose data (at LOAD) is the given hex bytes.
make_nsf() {
  local out=$1 songs=$2 start=$3 load=$4 init=$5 play=$6 expansion=$7 title=$8
  shift 8
  {
    printf 'NESM\x1a\x01'
    printf "\\x$(printf %02x "$songs")\\x$(printf %02x "$start")"
    local word
    for word in "$load" "$init" "$play"; do
      printf "\\x$(printf %02x $((word & 255)))\\x$(printf %02x $((word >> 8)))"
    done
    printf '%s' "$title"
    head -c $((96 - ${#title})) /dev/zero
    printf '\x1a\x41'
    head -c 11 /dev/zero
    printf "\\x$(printf %02x "$expansion")"
    head -c 4 /dev/zero
    local byte
    for byte in "$@"; do printf "\\x$byte"; done
  } >"$out"
}

# A tune that sounds all four voices from its init routine and steps the
# first pulse voice's period low byte with a counter at every play call.
make_tone_tune() {
  # init at $8000: LDA #v / STA $40xx for each register, then RTS.
  local init=()
  local pair
  for pair in 15:0f 00:bf 02:fd 03:00 04:7f 06:80 07:01 08:ff 0a:40 0b:08 0c:0f 0e:05; do
    init+=(a9 "${pair#*:}" 8d "${pair%%:*}" 40)
  done
  init+=(60)
  # play at $803D: INC $00 / LDA $00 / STA $4002 / RTS.
  make_nsf "$1" 3 2 0x8000 0x8000 0x803D 0 "Test Tune" "${init[@]}" e6 00 a5 00 8d 02 40 60
}

# init loops forever (JMP $8000); play is an RTS at $8003.
make_stuck_init_tune() { make_nsf "$1" 1 1 0x8000 0x8000 0x8003 0 "" 4c 00 80 60; }
# init is an RTS; play loops forever (JMP $8001).
make_stuck_play_tune() { make_nsf "$1" 1 1 0x8000 0x8000 0x8001 0 "" 60 4c 01 80; }

# make_instruments DIR: DIR/tone.cfg playing DIR/saw.wav (a sox tone) on every voice.
make_instruments() {
  # -D: no dither, so the sample is the same on every run.
  sox -D -n -r 44100 -b 16 -c 1 "$1/saw.wav" synth 0.25 sawtooth 220 vol 0.8
  cat >"$1/tone.cfg" <<CFG
wave 0 {
  file: saw.wav
  loop_start: 0.0
}
mapping {
  Square0: 0
  Square1: 0
  Square2: 0
  Square3: 0
  Triangle: 0
  Noise: 0
  NoiseRandom: 0
}
CFG
}

u32_at() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }

# check_wav FILE FRAMES: a well-formed 44100 Hz 16-bit stereo WAV of FRAMES frames.
check_wav() {
  [ -f "$1" ] || fail "$1 was not written"
  local bytes=$(($2 * 4))
  [ "$(head -c 4 "$1")" = RIFF ] || fail "$1 is not RIFF"
  [ "$(stat -c %s "$1")" = $((44 + bytes)) ] || fail "$1 is $(stat -c %s "$1") bytes, not $((44 + bytes))"
  [ "$(u32_at "$1" 4)" = $((36 + bytes)) ] || fail "$1: RIFF size $(u32_at "$1" 4)"
  [ "$(u32_at "$1" 40)" = "$bytes" ] || fail "$1: data size $(u32_at "$1" 40), not $bytes"
  [ "$(u32_at "$1" 24)" = 44100 ] || fail "$1: rate $(u32_at "$1" 24)"
}

# slice FILE OFFSET LENGTH: those bytes of FILE on stdout. (A "tail | head"
# pipeline can end with SIGPIPE, which pipefail turns into a failure.)
slice() { dd if="$1" iflag=skip_bytes,count_bytes skip="$2" count="$3" bs=64K status=none; }

# Whether a file's bytes from OFFSET on are all zero.
all_zero_from() { [ -z "$(tail -c +$(($2 + 1)) "$1" | tr -d '\0' | head -c 1)" ]; }
