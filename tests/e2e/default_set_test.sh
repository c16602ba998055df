#!/usr/bin/env bash
# The set a tune plays through when no configuration is given: the renderer,
# copied into a layout of its own, finds the bundled sets beside itself (the
# installed share/chiptape first, then its own folder), never in the working
# folder; --set picks one by name, a CONFIG wins, and where none can be
# found the message says how to name one. Under --sound console the
# console's own form of gm, gm-console, comes first where it is present.
#   default_set_test.sh RENDER
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/render_lib.sh"
renderer=$(realpath "$1")
cd "$E2E_TMP"
make_tone_tune tone.nsf
make_instruments "$E2E_TMP"
# A second set that sounds unlike the first: the same mapping, a square tone.
sox -D -n -r 44100 -b 16 -c 1 square.wav synth 0.25 square 330 vol 0.5
sed 's/saw.wav/square.wav/' tone.cfg >square.cfg

prefix=$E2E_TMP/prefix
mkdir -p "$prefix/bin" "$prefix/share/chiptape/gm" "$prefix/share/chiptape/demo"
cp "$renderer" "$prefix/bin/chiptape-render"
render=$prefix/bin/chiptape-render
cp tone.cfg saw.wav "$prefix/share/chiptape/gm/" && mv "$prefix/share/chiptape/gm/tone.cfg" "$prefix/share/chiptape/gm/set.cfg"
cp square.cfg square.wav "$prefix/share/chiptape/demo/" &&
  mv "$prefix/share/chiptape/demo/square.cfg" "$prefix/share/chiptape/demo/instruments.cfg"
# Decoys in the working folder, which must never be looked at.
mkdir -p work/gm work/share/chiptape/gm && : >work/gm/set.cfg && : >work/share/chiptape/gm/set.cfg
cd work

# The default set is gm, named in the line for the file; the bytes are those
# of the same set named by its path.
run 0 -l 1 -o ../default.wav ../tone.nsf
err_is "../default.wav 0:01.00 given (set gm)"
run 0 -q -l 1 -o ../given.wav ../tone.nsf ../tone.cfg
same ../default.wav ../given.wav
# --set picks a set by name; a CONFIG after the tune wins over it, and the
# line then names no set.
run 0 -l 1 -o ../demo.wav --set demo ../tone.nsf
err_is "../demo.wav 0:01.00 given (set demo)"
cmp -s ../demo.wav ../default.wav && fail "--set demo played the gm set"
run 0 -l 1 -o ../wins.wav --set demo ../tone.nsf ../tone.cfg
err_is "../wins.wav 0:01.00 given"
same ../wins.wav ../given.wav
# Under the console rules gm-console, from gm's samples (as the build makes
# it); gm still by name, and gm again once gm-console is gone.
mkdir -p "$prefix/share/chiptape/gm-console"
sed 's|saw.wav|../gm/saw.wav|' ../tone.cfg >"$prefix/share/chiptape/gm-console/set.cfg"
run 0 -l 1 --sound console -o ../console.wav ../tone.nsf
err_is "../console.wav 0:01.00 given (set gm-console)"
run 0 -l 1 --sound console --set gm -o ../console-gm.wav ../tone.nsf
err_is "../console-gm.wav 0:01.00 given (set gm)"
run 0 -l 1 --sound spec -o ../spec.wav ../tone.nsf
err_is "../spec.wav 0:01.00 given (set gm)"
rm -r "$prefix/share/chiptape/gm-console"
run 0 -l 1 --sound console -o ../console-fallback.wav ../tone.nsf
err_is "../console-fallback.wav 0:01.00 given (set gm)"
# --check and --info --length auto read the default set too.
run 0 --check
grep -q "saw.wav" out.txt || fail "--check did not check the gm set: $(cat out.txt)"
run 0 --info --length auto ../tone.nsf
grep -q "^lengths:" out.txt || fail "--info --length auto gave no lengths"

# Without gm, the build tree's stand-in: demo.
rm -r "$prefix/share/chiptape/gm"
run 0 -l 1 -o ../fallback.wav ../tone.nsf
err_is "../fallback.wav 0:01.00 given (set demo)"
run 1 --set gm ../tone.nsf
grep -q "^chiptape-render: the bundled set 'gm' is not installed (looked in .*); name a configuration file after the tune instead$" err.txt ||
  fail "a missing --set said: $(cat err.txt)"
# The program's own folder, as in the build tree.
mkdir -p "$prefix/bin/gm" && cp ../tone.cfg "$prefix/bin/gm/set.cfg" && cp ../saw.wav "$prefix/bin/gm/"
run 0 -l 1 -o ../tree.wav ../tone.nsf
err_is "../tree.wav 0:01.00 given (set gm)"

# No set at all: status 1, one line saying how to name one.
rm -r "$prefix/share/chiptape" "$prefix/bin/gm"
run 1 -l 1 -o ../none.wav ../tone.nsf
[ "$(wc -l <err.txt)" = 1 ] || fail "more than one line: $(cat err.txt)"
grep -q "^chiptape-render: no bundled instrument set was found (looked in .*); name a configuration file after the tune" err.txt ||
  fail "no set said: $(cat err.txt)"
[ ! -e ../none.wav ] || fail "a render without a set wrote a file"
# --info alone reads no configuration, so it needs no set.
run 0 --info ../tone.nsf
echo "default_set_test: passed"
