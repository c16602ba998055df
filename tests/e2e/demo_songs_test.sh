#!/usr/bin/env bash
# The bundled demo through the real renderer: its header, every song for its
# full length without a tune routine running into the step limit, every voice
# heard, and every register feature the demo is there to show.
# Usage: demo_songs_test.sh RENDERER DEMO-FOLDER SONG-TABLE
set -euo pipefail
render=$1
demo=$2
songs=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
nsf=$demo/demo.nsf
config=$demo/instruments.cfg
[ -s "$nsf" ] || fail "no $nsf"

# The header: signature, three text fields filled, a song for every row of the
# table, and a banked layout.
header=$(head -c 128 "$nsf" | od -An -v -tu1 | tr -s ' \n' ' ')
byte() { echo "$header" | awk -v i=$(($1 + 1)) '{ print $i }'; }
[ "$(head -c 5 "$nsf" | od -An -c | tr -d ' \n')" = 'NESM032' ] || fail "no NSF signature"
for field in 14 46 78; do
  [ "$(byte $field)" -ne 0 ] || fail "the header's text field at $field is empty"
done
song_count=$(wc -l <"$songs")
[ "$(byte 6)" = "$song_count" ] || fail "the header names $(byte 6) songs, the table $song_count"
banks=0
for w in 0 1 2 3 4 5 6 7; do banks=$((banks | $(byte $((112 + w))))); done
[ "$banks" -ne 0 ] || fail "the demo is not laid out in banks"

# Reads a trace ("FRAME $ADDR $VALUE" lines) and prints one word for each
# feature it shows.
features() {
  awk '
    function hex(s,   i, v) {
      v = 0; s = tolower(s); sub(/^\$/, "", s)
      for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return v
    }
    {
      frame = $1; address = tolower($2); value = hex($3)
      if (address == "$4000" || address == "$4004") {
        voice = address == "$4000" ? "pulse1" : "pulse2"
        print voice "-duty" int(value / 64)
        volume = value % 16
        if (volume == 0) print voice "-volume0"
        if ((voice in last) && volume - last[voice] >= 4) print voice "-rise"
        last[voice] = volume
      } else if (address == "$4008") {
        control = int(value / 128); linear = value % 128
        if (control == 1 && linear > 0) print "triangle-held"
        counting = control == 0 && linear > 0
      } else if (address == "$400b") {
        if (counting) print "triangle-counted"
      } else if (address == "$400e") {
        print "noise-period" value % 16
      } else if (address == "$4015") {
        if (frame > 0) {
          for (bit = 0; bit < 4; bit++) {
            on = int(value / 2 ^ bit) % 2
            print "enable" bit (on ? "-on" : "-off")
          }
        }
      } else if (address ~ /^\$5ff[89a-f]$/ && frame > 0) {
        print "bank-switch-while-playing"
      }
    }' "$1" | sort -u
}

heard=""
: >"$tmp/features"
while IFS=$'\t' read -r song ticks title; do
  # A song of N ticks takes its last tick in play call N and starts over in
  # call N + 1, after frame (N + 1) x 720; render a tick beyond that.
  frames=$(((ticks + 2) * 720))
  out="$tmp/song$song.wav"
  set +e
  "$render" -q -t "$song" --frames "$frames" --stems --trace "$tmp/song$song.trace" \
    -o "$out" "$nsf" "$config" 2>"$tmp/song$song.err"
  status=$?
  set -e
  [ "$status" = 0 ] || fail "song $song ($title) ended with status $status: $(cat "$tmp/song$song.err")"
  [ ! -s "$tmp/song$song.err" ] || fail "song $song printed: $(cat "$tmp/song$song.err")"
  for file in "$out" "$tmp/song$song"-{pulse1,pulse2,triangle,noise}.wav; do
    [ "$(sox --i -s "$file")" = "$frames" ] || fail "$(basename "$file") does not hold $frames frames"
  done
  [ $((ticks * 720)) -ge $((30 * 44100)) ] || fail "song $song is shorter than 30 s"
  # Every part of a song starts with a write to the bank register of window 3.
  restart=$(awk 'tolower($2) == "$5ffb" && $1 > 0 { last = $1 } END { print last }' "$tmp/song$song.trace")
  [ "$restart" = $(((ticks + 1) * 720)) ] || fail "song $song starts over after frame ${restart:-(none)}, not after its $ticks ticks"
  for voice in pulse1 pulse2 triangle noise; do
    peak=$(sox "$tmp/song$song-$voice.wav" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')
    awk -v p="$peak" 'BEGIN { exit !(p > 0) }' && heard="$heard $voice"
  done
  peak=$(sox "$out" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')
  awk -v p="$peak" 'BEGIN { exit !(p > 0) }' || fail "song $song is silent"
  features "$tmp/song$song.trace" >>"$tmp/features"
done <"$songs"

for voice in pulse1 pulse2 triangle noise; do
  case " $heard " in *" $voice "*) ;; *) fail "the $voice voice is not heard in any song" ;; esac
done

expected=(triangle-held triangle-counted bank-switch-while-playing)
for voice in pulse1 pulse2; do
  expected+=("$voice"-duty{0,1,2,3} "$voice-volume0" "$voice-rise")
done
for period in $(seq 0 15); do expected+=("noise-period$period"); done
for bit in 0 1 2 3; do expected+=("enable$bit-on" "enable$bit-off"); done
for feature in "${expected[@]}"; do
  grep -qx -- "$feature" "$tmp/features" || fail "no song shows $feature"
done
echo "demo songs: ok"
