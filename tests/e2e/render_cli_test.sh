#!/usr/bin/env bash
# chiptape-render through the real binary: every option, every failure and
# its exit status, and that equal inputs give equal bytes.
# Usage: render_cli_test.sh RENDER LENGTHS-NSF
#   LENGTHS-NSF: the assembled tests/tunes/lengths.s, whose songs end by
#   each rule of the length search.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
render=$1
lengths=$(realpath "$2")
cd "$E2E_TMP"
make_tone_tune tone.nsf
make_instruments "$E2E_TMP"
make_stuck_init_tune stuck_init.nsf
make_stuck_play_tune stuck_play.nsf


# --help and --version.
run 0 --help
grep -q '^Usage: chiptape-render \[OPTION\]... TUNE \[CONFIG\]$' out.txt || fail "no usage line"
run 0 --version
grep -qx 'chiptape-render [0-9.]*' out.txt || fail "version: $(cat out.txt)"

# A wrong command line: status 2, one line with the reason and the hint, and
# nothing rendered.
for args in "" "--set piano tone.nsf" "--bogus tone.nsf tone.cfg" "-t 0 tone.nsf tone.cfg" "--keys 3:z tone.nsf tone.cfg" \
            "--all -o - tone.nsf tone.cfg"; do
  # shellcheck disable=SC2086
  run 2 $args
  [ "$(wc -l <err.txt)" = 1 ] || fail "'$args': $(cat err.txt)"
  grep -q "^chiptape-render: .*; try 'chiptape-render --help'$" err.txt || fail "'$args': $(cat err.txt)"
done
[ -z "$(ls ./*.wav | grep -vx ./saw.wav)" ] || fail "a wrong command line rendered something"

# The NSF file cannot be read: status 1.
run 1 missing.nsf tone.cfg
err_is "cannot load missing.nsf: No such file or directory"
head -c 100 tone.nsf >short.nsf
run 1 short.nsf tone.cfg
err_is "cannot load short.nsf: not an NSF file (shorter than 128 bytes)"

# Defaults: the header's starting song (2), named after the NSF file in the
# working directory; one line for the file written, none with -q.
mkdir sub
(cd sub && "$render" -l 150 ../tone.nsf ../tone.cfg 2>../err.txt) || fail "default render failed"
err_is "tone-02.wav 2:30.00 given"
check_wav sub/tone-02.wav $((150 * 44100))
all_zero_from sub/tone-02.wav 44 && fail "the tone tune rendered silence"
run 0 -q -l 0.1 -o quiet.wav tone.nsf tone.cfg
no_stderr

# Without a length the song's own: the tone tune's play routine counts in
# one byte that it writes to a register, so its state comes round after 256
# play calls (from call 1): 1 + 2 x 256 calls, then the 5 s fade after it.
looped=$(((1 + 2 * 256) * 720 + 5 * 44100))
run 0 -o auto.wav tone.nsf tone.cfg
err_is "auto.wav 0:13.38 loop"
check_wav auto.wav $looped
run 0 --loops 3 --fade 1 -o thrice.wav tone.nsf tone.cfg
check_wav thrice.wav $(((1 + 3 * 256) * 720 + 44100))
cmp -s -n $(((1 + 2 * 256) * 720 * 4)) <(tail -c +45 auto.wav) <(tail -c +45 thrice.wav) \
  || fail "the loops differ before the fade"
"$render" -q -o - tone.nsf tone.cfg | cat >auto-piped.wav
cmp -s auto.wav auto-piped.wav || fail "the found length into a pipe differs"
# Each rule on a tune of its own (tests/tunes/lengths.s), the lines in song order.
run 0 --all -j 3 --max-length 30 -o rules.wav "$lengths" tone.cfg
printf 'chiptape-render: rules-%02d.wav %s\n' 1 "0:11.53 loop" 2 "0:11.53 loop" 3 "0:02.22 silence" \
  4 "0:06.03 loop" 5 "0:30.00 cap" 6 "0:11.53 loop" 7 "0:11.53 loop" | diff - err.txt || fail "the lines for the rules differ"
check_wav rules-03.wav $((62 * 720 + 13 * 4096))
# --info --length auto says which rule found each length.
run 0 --info --length auto --max-length 30 "$lengths" tone.cfg
for line in "song 1: 0:11.53, loop (its last 0:05.00 fading out): an exact loop in the machine's state (intro 100 play calls, 0:01.63; loop 150 play calls, 0:02.45)" \
            "song 2: 0:11.53, loop (its last 0:05.00 fading out): a loop in the register writes (intro 100 play calls, 0:01.63; loop 150 play calls, 0:02.45)" \
            "song 3: 0:02.22, silence: a silence that lasts, from 0:01.01" \
            "song 4: 0:06.03, loop (its last 0:05.00 fading out): the tune stopped changing after 62 play calls" \
            "song 5: 0:30.00, cap (its last 0:05.00 fading out): nothing before the cap"; do
  grep -qxF "  $line" out.txt || fail "--info --length auto lacks '$line': $(cat out.txt)"
done
# With --json the lengths are in the one JSON object, and nothing follows it.
run 0 --info --json --length auto -t 5 "$lengths" tone.cfg
[ "$(wc -l <out.txt)" = 1 ] || fail "--info --json --length auto is not one line: $(cat out.txt)"
grep -qF '"lengths":[{' out.txt || fail "--info --json --length auto has no lengths: $(cat out.txt)"
grep -qF '"rule":"near loop"' out.txt || fail "--info --json --length auto: $(cat out.txt)"

# The folders an -o pattern names are made; a plain -o into a folder that is
# not there fails as any output does.
run 0 --all -j 2 -l 0.1 -o 'album/%g/%n.wav' tone.nsf tone.cfg
for n in 01 02 03; do check_wav "album/Test Tune/$n.wav" 4410; done
run 5 -l 0.1 -o nowhere/x.wav tone.nsf tone.cfg
err_is "cannot write nowhere/x.wav: No such file or directory"

# Track, length and output name.
run 0 -t 3 -l 0.5 tone.nsf tone.cfg
check_wav tone-03.wav 22050
run 0 --frames 1000 -o frames.wav tone.nsf tone.cfg
check_wav frames.wav 1000

# Determinism, and the default song is the starting song: the first 0.5 s of
# the 150 s render is the 0.5 s render of song 2.
run 0 -l 0.5 -o a.wav tone.nsf tone.cfg
run 0 -l 0.5 -o b.wav tone.nsf tone.cfg
cmp -s a.wav b.wav || fail "two renders differ"
run 0 -t 2 -l 0.5 -o t2.wav tone.nsf tone.cfg
cmp -s a.wav t2.wav || fail "-t 2 differs from the starting song"
cmp -s -n $((44100 * 2)) <(tail -c +45 a.wav) <(tail -c +45 sub/tone-02.wav) \
  || fail "a short render is not the start of a long one"

# Standard output: into a pipe (the header must be right at once) and into a file.
"$render" -l 0.5 -o - tone.nsf tone.cfg | cat >piped.wav
cmp -s a.wav piped.wav || fail "the WAV written into a pipe differs"
"$render" -l 0.5 -o - tone.nsf tone.cfg >redirected.wav
cmp -s a.wav redirected.wav || fail "the WAV written to redirected stdout differs"

# FLAC is lossless: from a file and from a pipe it decodes to the WAV's
# samples (render_formats_test reads every format back).
run 0 -l 0.5 -o a.flac tone.nsf tone.cfg
"$render" -l 0.5 --format flac -o - tone.nsf tone.cfg | cat >piped.flac
for file in a.flac piped.flac; do
  cmp -s <(sox a.wav -t raw -) <(sox "$file" -t raw - 2>/dev/null) || fail "$file does not decode to the WAV's samples"
done
run 2 --format aiff tone.nsf tone.cfg
err_is "--format takes wav, flac, ogg, opus, mp3, not 'aiff'; try 'chiptape-render --help'"

# --all: one file per song, each as its single render.
run 0 --all -l 0.3 tone.nsf tone.cfg
run 0 --all -l 0.3 -o album.wav tone.nsf tone.cfg
for song in 1 2 3; do
  run 0 -t $song -l 0.3 -o single.wav tone.nsf tone.cfg
  cmp -s single.wav tone-0$song.wav || fail "--all differs from -t $song"
  cmp -s single.wav album-0$song.wav || fail "--all -o differs from -t $song"
done
[ ! -e tone-04.wav ] || fail "--all went past the song count"
# --midi and --plot-notes: the notes alone, each file named as -o names the
# audio, or beside the audio when -o asks for it; a file that cannot be
# written is said, with status 5.
rm -f tone-0*.wav
run 0 --all -l 0.3 --midi notes.mid --plot-notes roll.svg tone.nsf tone.cfg
for song in 1 2 3; do
  [ "$(head -c 4 notes-0$song.mid)" = MThd ] || fail "notes-0$song.mid is not a MIDI file"
  grep -q '^<svg ' roll-0$song.svg || fail "roll-0$song.svg is not an SVG file"
  grep -qx "chiptape-render: notes-0$song.mid [0-9]* notes, 0:00.30 given" err.txt || fail "no line for notes-0$song.mid: $(cat err.txt)"
done
[ -z "$(ls tone-0*.wav 2>/dev/null)" ] || fail "--midi alone rendered audio"
run 0 -t 1 -l 0.3 --midi one.mid -o one.wav tone.nsf tone.cfg
same one.mid notes-01.mid
check_wav one.wav 13230
run 0 -q -t 1 -l 0.3 --plot-notes roll.png tone.nsf tone.cfg
# (Under AddressSanitizer the leak checker reports the fontconfig
# suppression cairo's font needs, so only the program's own lines count.)
! grep -q '^chiptape-render:' err.txt || fail "-q printed: $(cat err.txt)"
[ "$(head -c 4 roll.png | tail -c 3)" = PNG ] || fail "roll.png is not a PNG file"
run 5 -t 1 -l 0.3 --midi no-such-folder/x.mid tone.nsf tone.cfg
err_is "cannot write no-such-folder/x.mid: No such file or directory"
# A song past the file's count is rendered all the same, as the player's d
# goes past it; a file that names no songs has nothing for --all.
run 0 -t 5 -l 0.1 -o past.wav tone.nsf tone.cfg
err_is "warning: song 5 is past the 3 songs the file names; playing it all the same"
check_wav past.wav 4410
make_nsf none.nsf 0 1 0x8000 0x8000 0x8000 0 "" 60
run 0 --all -l 0.1 none.nsf tone.cfg
err_is "warning: none.nsf names no songs (its song count is 0); nothing rendered"
[ ! -e none-01.wav ] || fail "--all rendered a file that names no songs"

# --stems and --mute: each stem is the mix with the other three voices muted,
# the mix with all four muted is silence, and the stems differ.
run 0 --stems -l 0.5 -o mix.wav tone.nsf tone.cfg
cmp -s mix.wav a.wav || fail "the mix beside the stems differs"
for voice in pulse1 pulse2 triangle noise; do
  check_wav mix-$voice.wav 22050
  others=$(echo pulse1,pulse2,triangle,noise | tr ',' '\n' | grep -vx $voice | paste -sd,)
  run 0 --mute "$others" -l 0.5 -o muted.wav tone.nsf tone.cfg
  cmp -s muted.wav mix-$voice.wav || fail "the $voice stem is not the mix with $others muted"
  all_zero_from mix-$voice.wav 44 && fail "the $voice stem is silent"
done
cmp -s mix-pulse1.wav mix-noise.wav && fail "two stems are equal"
run 0 --mute pulse1,pulse2,triangle,noise -l 0.5 -o silent.wav tone.nsf tone.cfg
all_zero_from silent.wav 44 || fail "muting every voice left sound"
run 0 --stems --all -l 0.1 -o set.wav tone.nsf tone.cfg
for song in 01 02 03; do
  for voice in "" -pulse1 -pulse2 -triangle -noise; do check_wav "set-$song$voice.wav" 4410; done
done

# -j: the files of --all and --stems rendered side by side are the files
# rendered one after another.
mkdir one many
run 0 --all --stems -l 0.3 -j 1 -o one/set.wav tone.nsf tone.cfg
run 0 --all --stems -l 0.3 -j 4 -o many/set.wav tone.nsf tone.cfg
[ "$(ls one | wc -l)" = 15 ] || fail "-j 1 wrote $(ls one | wc -l) files"
for file in one/*; do cmp -s "$file" "many/${file#one/}" || fail "-j 4 differs from -j 1 in ${file#one/}"; done

# --fade: the frames before the fade are untouched and the last is silence.
run 0 --fade 0.25 -l 0.5 -o faded.wav tone.nsf tone.cfg
check_wav faded.wav 22050
cmp -s -n $((44 + 11025 * 4)) faded.wav a.wav || fail "the fade changed frames before it"
cmp -s faded.wav a.wav && fail "the fade changed nothing"
[ "$(tail -c 4 faded.wav | od -An -tx1 | tr -d ' ')" = 00000000 ] || fail "the last faded frame is not silent"

# --no-smooth is one press of f before the first block; f at block 0 twice
# is the default again.
run 0 --no-smooth -l 0.5 -o rough.wav tone.nsf tone.cfg
cmp -s rough.wav a.wav && fail "--no-smooth changed nothing"
run 0 --keys 0:f -l 0.5 -o key-f.wav tone.nsf tone.cfg
cmp -s rough.wav key-f.wav || fail "--keys 0:f differs from --no-smooth"
run 0 --keys 0:f,0:f -l 0.5 -o key-ff.wav tone.nsf tone.cfg
cmp -s a.wav key-ff.wav || fail "two presses of f differ from none"

# --keys: a song change after block 8 leaves the first 8 blocks as they were
# and changes what follows; keys past the end change nothing.
run 0 --keys 8:d -l 0.5 -o key-d.wav tone.nsf tone.cfg
cmp -s -n $((44 + 8 * 512 * 4)) key-d.wav a.wav || fail "the key changed blocks before it"
cmp -s key-d.wav a.wav && fail "the key at block 8 changed nothing"
run 0 --keys 44:d,1000:a -l 0.5 -o key-late.wav tone.nsf tone.cfg
cmp -s key-late.wav a.wav || fail "keys after the last block changed the file"

# --trace: init's writes at frame 0, the play call's after every 720th
# frame, and nothing once the last frame asked for is rendered.
run 0 --frames 1440 --trace trace.txt -o traced.wav tone.nsf tone.cfg
grep -qvE '^[0-9]+ \$[0-9a-f]{4} \$[0-9a-f]{2}$' trace.txt && fail "malformed trace line: $(grep -vE '^[0-9]+ ' trace.txt | head -n1)"
for line in '0 $4000 $bf' '0 $4002 $fd' '0 $400e $05' '720 $4002 $01'; do
  grep -qxF "$line" trace.txt || fail "the trace lacks '$line'"
done
grep -q '^1440 ' trace.txt && fail "the trace holds a write after the last frame"
[ "$(grep -n '\$4000 \$bf' trace.txt | cut -d: -f1)" -lt "$(grep -n '\$4002 \$fd' trace.txt | cut -d: -f1)" ] \
  || fail "the trace is not in execution order"
run 0 --frames 1440 --trace - -o traced.wav tone.nsf tone.cfg
cmp -s trace.txt out.txt || fail "--trace - differs from the trace file"
run 0 --all --frames 1440 --trace song.txt -o songs.wav tone.nsf tone.cfg
for song in 01 02 03; do cmp -s trace.txt song-$song.txt || fail "the trace of song $song differs"; done

# --info: the header, and nothing rendered; expansion sound gets a warning.
run 0 --info -o info.wav tone.nsf tone.cfg
no_stderr
[ ! -e info.wav ] || fail "--info rendered"
for field in 'title: *Test Tune' 'songs: *3' 'starting song: *2' 'load address: *\$8000' 'init address: *\$8000' \
             'play address: *\$803D' 'banked: *no' 'bank-init bytes: *00 00 00 00 00 00 00 00' 'video: *NTSC' \
             'expansion sound: *none'; do
  grep -qx "$field" out.txt || fail "--info lacks '$field': $(cat out.txt)"
done
# A file's warnings: in the --info report (not on stderr), once on stderr
# before a render, and not at all with -q.
make_nsf vrc6.nsf 1 1 0x8000 0x8000 0x8000 5 "" 60
run 0 --info vrc6.nsf
no_stderr
grep -qx 'expansion sound: *VRC6, FDS' out.txt || fail "--info: $(cat out.txt)"
grep -qxF '  vrc6.nsf names expansion sound (VRC6, FDS), which only --sound console plays' out.txt \
  || fail "--info lists no warning: $(cat out.txt)"
run 0 -l 0.1 -o vrc6.wav vrc6.nsf tone.cfg
err_is "warning: vrc6.nsf names expansion sound (VRC6, FDS), which only --sound console plays"
[ "$(grep -c warning err.txt)" = 1 ] || fail "the warning is not said once: $(cat err.txt)"
run 0 -q -l 0.1 -o vrc6.wav vrc6.nsf tone.cfg
no_stderr

# What only the console rules play is named once for the whole run, after
# the renders, however many files and threads: a play routine that sweeps
# pulse 1 ($4001 = $8A) and sets the DPCM level.
make_nsf sweeps.nsf 2 1 0x8000 0x8000 0x8001 0 "" 60 a9 8a 8d 01 40 8d 11 40 60
run 0 --all -j 2 -l 0.1 -o sweeps.wav sweeps.nsf tone.cfg
err_is "this tune uses DPCM samples and sweeps, which only --sound console plays"
[ "$(grep -c 'only --sound console' err.txt)" = 1 ] || fail "the notice is not said once: $(cat err.txt)"
[ "$(tail -n 1 err.txt)" = "chiptape-render: this tune uses DPCM samples and sweeps, which only --sound console plays" ] \
  || fail "the notice is not the last line: $(cat err.txt)"
run 0 -q -l 0.1 -o sweeps.wav sweeps.nsf tone.cfg
no_stderr
run 0 --sound console -l 0.1 -o sweeps.wav sweeps.nsf tone.cfg
! grep -q 'only --sound console' err.txt || fail "the console rules named what they play: $(cat err.txt)"

# --check: what the configuration loaded, with its diagnostics; nothing
# rendered. A linter's statuses: 0 for a clean set, 1 for any problem, the
# tune optional.
printf 'wave 1 {\n file: nowhere.wav\n}\n' >bad.cfg
sed 's/NoiseRandom: 0/NoiseRandom: 7/' tone.cfg >unheard.cfg
sed 's/Triangle: 0/Triangle: 5/' tone.cfg >silent.cfg
run 0 --check -o check.wav tone.nsf tone.cfg
[ ! -e check.wav ] || fail "--check rendered"
grep -q 'slot 0' out.txt || fail "--check: $(cat out.txt)"
grep -q 'playable' out.txt || fail "--check shows no playable slot: $(cat out.txt)"
for item in "0 tone.cfg:no problems found" "0 unheard.cfg:no problems found" \
            "1 bad.cfg:bad.cfg: line 2: cannot open nowhere.wav: No such file or directory" \
            "1 silent.cfg:Triangle plays slot 5, which is silent: it holds no sound"; do
  line=${item#*:}
  status_config=${item%%:*}
  # shellcheck disable=SC2086
  set -- $status_config
  run "$1" --check "$2"
  grep -qF -- "$line" out.txt || fail "--check $2 lacks '$line': $(cat out.txt)"
  no_stderr
  run "$1" --check tone.nsf "$2"
  grep -qF -- "$line" out.txt || fail "--check tone.nsf $2 lacks '$line': $(cat out.txt)"
done
# --plot draws what --check loaded, even for a set with problems; the SVG
# itself is checked by render_plot_test.
run 0 --check --plot set.svg tone.cfg
grep -q '<text class="slot-title" data-slot="0"[^>]*>slot 0: saw.wav</text>' set.svg || fail "set.svg: $(head -c 300 set.svg)"
run 1 --check --plot bad.png tone.nsf bad.cfg
[ "$(head -c 4 bad.png | tail -c 3)" = PNG ] || fail "bad.png is not a PNG"
run 5 --check --plot no-such-dir/x.png tone.cfg
err_is "cannot write no-such-dir/x.png: No such file or directory"
for args in "--check --plot set.pdf tone.cfg" "--plot set.png tone.nsf tone.cfg"; do
  # shellcheck disable=SC2086
  run 2 $args
done
# A render goes on with configuration problems, as the player does, and warns.
run 0 -l 0.1 -o bad.wav tone.nsf bad.cfg
grep -q '^chiptape-render: warning: .*nowhere.wav' err.txt || fail "no warning: $(cat err.txt)"
check_wav bad.wav 4410
# A configuration that cannot be read at all is refused, with one line.
for item in "missing.cfg:No such file or directory" "sub:Is a directory"; do
  for args in "-l 0.1 -o refused.wav tone.nsf" "--check tone.nsf" "--check"; do
    # shellcheck disable=SC2086
    run 1 $args "${item%%:*}"
    [ "$(wc -l <err.txt)" = 1 ] || fail "'$args ${item%%:*}': $(cat err.txt)"
    err_is "cannot open ${item%%:*}: ${item#*:}"
    [ ! -s out.txt ] || fail "'$args ${item%%:*}' printed: $(cat out.txt)"
  done
done
[ ! -e refused.wav ] || fail "a configuration that cannot be read was rendered"
# A set's relative names are its own files first: the saw.wav in the working
# directory is a decoy, and --check shows the path each slot was read from.
mkdir kit
cp tone.cfg kit/
sox saw.wav kit/saw.wav trim 0 1000s
run 0 --check kit/tone.cfg
grep -qx 'slot 0: kit/saw.wav' out.txt || fail "--check kit/tone.cfg: $(cat out.txt)"
grep -q '^  frames 1000,' out.txt || fail "slot 0 is not kit/saw.wav: $(cat out.txt)"

# An output that cannot be written: status 5, naming it.
run 5 -l 0.1 -o no-such-dir/x.wav tone.nsf tone.cfg
err_is "cannot write no-such-dir/x.wav: No such file or directory"
run 5 -l 1 -o /dev/full tone.nsf tone.cfg
err_is "cannot write /dev/full: No space left on device"
run 5 -l 0.1 --trace no-such-dir/t.txt -o t.wav tone.nsf tone.cfg
err_is "cannot write no-such-dir/t.txt: No such file or directory"

# A tune routine that does not return: status 3, which routine and where,
# and the frames until then in a valid file.
run 3 -l 1 -o stuck.wav stuck_init.nsf tone.cfg
err_is "the tune's init routine did not return within 1048575 steps at frame 0 of song 1; stuck.wav keeps the 0 frames rendered before it"
check_wav stuck.wav 0
run 3 -l 1 -o stuck.wav stuck_play.nsf tone.cfg
err_is "the tune's play routine did not return within 1048575 steps at frame 720 of song 1; stuck.wav keeps the 720 frames rendered before it"
check_wav stuck.wav 720
# Into a pipe the header has announced the whole second: the same 720
# frames, then silence up to it, and the message says so.
set +e
"$render" -l 1 -o - stuck_play.nsf tone.cfg 2>err.txt | cat >stuck-piped.wav
status=${PIPESTATUS[0]}
set -e
[ "$status" = 3 ] || fail "the stuck render into a pipe ended with status $status"
err_is "the tune's play routine did not return within 1048575 steps at frame 720 of song 1; standard output keeps the 720 frames rendered before it and silence after them, to the 44100 frames its header announced"
check_wav stuck-piped.wav 44100
cmp -s <(slice stuck.wav 44 $((720 * 4))) <(slice stuck-piped.wav 44 $((720 * 4))) ||
  fail "the stuck render into a pipe differs before it stopped"
all_zero_from stuck-piped.wav $((44 + 720 * 4)) || fail "the stuck render into a pipe is not silent after it stopped"
# The stems stop where the mix did, and one message says it.
run 3 --stems -l 1 -o stuck-set.wav stuck_play.nsf tone.cfg
[ "$(wc -l <err.txt)" = 1 ] || fail "stuck stems: $(cat err.txt)"
for voice in "" -pulse1 -pulse2 -triangle -noise; do check_wav "stuck-set$voice.wav" 720; done
# Stuck only after the last frame asked for: the file is whole.
run 0 --frames 700 -o whole.wav stuck_play.nsf tone.cfg
check_wav whole.wav 700
# SIGINT and SIGTERM stop a long render between blocks: 128 + the signal,
# and a valid file of what was rendered.
for signal in INT:130 TERM:143; do
  "$render" -l 20000 -o long.wav tone.nsf tone.cfg 2>err.txt &
  pid=$!
  sleep 0.3
  kill -"${signal%%:*}" $pid
  set +e
  wait $pid
  status=$?
  set -e
  [ "$status" = "${signal##*:}" ] || fail "SIG${signal%%:*} gave status $status"
  kept=$((($(stat -c %s long.wav) - 44) / 4))
  [ "$kept" -gt 0 ] || fail "SIG${signal%%:*}: nothing was kept"
  check_wav long.wav "$kept"
  err_is "interrupted; long.wav keeps the $kept frames rendered"
  rm long.wav
done
# With -j every worker stops and says so, in song order, and every file is valid.
"$render" --all -l 20000 -j 3 -o stopped.wav tone.nsf tone.cfg 2>err.txt &
pid=$!
for _ in $(seq 600); do
  [ -s stopped-01.wav ] && [ -s stopped-02.wav ] && [ -s stopped-03.wav ] && break
  sleep 0.05
done
kill -TERM $pid
set +e
wait $pid
status=$?
set -e
[ "$status" = 143 ] || fail "-j 3 and SIGTERM gave status $status: $(cat err.txt)"
[ "$(wc -l <err.txt)" = 3 ] || fail "-j 3 and SIGTERM: $(cat err.txt)"
for song in 1 2 3; do
  file=stopped-0$song.wav
  kept=$((($(stat -c %s $file) - 44) / 4))
  check_wav $file "$kept"
  [ "$(sed -n ${song}p err.txt)" = "chiptape-render: interrupted; $file keeps the $kept frames rendered" ] \
    || fail "line $song after SIGTERM: $(cat err.txt)"
done

# The same while a write into a full pipe blocks: the stop status, not a
# write failure, and the stream ends on a whole frame.
mkfifo slow.fifo
for signal in INT:130 TERM:143; do
  rm -f go
  { while [ ! -e go ]; do sleep 0.05; done; cat; } <slow.fifo >slow.wav &
  reader=$!
  "$render" -l 60 -o - tone.nsf tone.cfg >slow.fifo 2>err.txt &
  pid=$!
  # Until the pipe is full and the write blocks (a slow build may take a
  # while to get there).
  for _ in $(seq 600); do
    case "$(cat /proc/$pid/wchan 2>/dev/null)" in *pipe_write) break ;; esac
    sleep 0.05
  done
  kill -"${signal%%:*}" $pid
  touch go
  set +e
  wait $pid
  status=$?
  set -e
  wait $reader
  [ "$status" = "${signal##*:}" ] || fail "SIG${signal%%:*} into a full pipe gave status $status: $(cat err.txt)"
  bytes=$(stat -c %s slow.wav)
  [ $(((bytes - 44) % 4)) = 0 ] || fail "SIG${signal%%:*}: the stream ends inside a frame ($bytes bytes)"
  err_is "interrupted; standard output keeps the $(((bytes - 44) / 4)) frames rendered"
done
echo "render command line: ok"
