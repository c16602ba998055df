#!/usr/bin/env bash
# The install step: cmake --install into a prefix of its own puts the three
# programs in PREFIX/bin and the bundled sets in PREFIX/share/chiptape; the
# installed kit lists the installed sets (not the build tree's), and the
# installed renderer plays the installed demo with each of them; gm-console
# is its configuration alone, naming gm's samples.
#   install_test.sh BUILD-DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for program in chiptape chiptape-render chiptape-kit; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed"
done
data=$prefix/share/chiptape
for file in demo/demo.nsf demo/instruments.cfg demo/noise.wav gm/set.cfg gm/triangle.wav gm-console/set.cfg; do
  [ -f "$data/$file" ] || fail "$file is not installed"
done
[ "$(ls "$data/gm-console")" = set.cfg ] || fail "gm-console holds more than its set.cfg: $(ls "$data/gm-console")"

# Listed from the prefix, from any working folder, whatever lies there.
work=$(mktemp -d)
mkdir -p "$work/share/chiptape/demo" && : >"$work/share/chiptape/demo/instruments.cfg"
listed=$(cd "$work" && "$prefix/bin/chiptape-kit" --list-sets)
rm -rf "$work"
expected=$(printf 'demo %s\ngm %s\ngm-console %s' "$(realpath "$data/demo/instruments.cfg")" \
  "$(realpath "$data/gm/set.cfg")" "$(realpath "$data/gm-console/set.cfg")")
[ "$listed" = "$expected" ] || fail "--list-sets printed: $listed"

while read -r name config; do
  out=$prefix/$name.wav
  "$prefix/bin/chiptape-render" -q --frames 44100 -o "$out" "$data/demo/demo.nsf" "$config" ||
    fail "the installed renderer cannot play the $name set"
  # A second of music is far from silent: more than 1000 bytes change.
  [ "$(tr -d '\000' <"$out" | wc -c)" -gt 1000 ] || fail "the $name set renders silence"
  checked=$("$prefix/bin/chiptape-render" --check "$data/demo/demo.nsf" "$config" 2>&1)
  case "$checked" in *"cannot"*) fail "the $name set does not load: $checked" ;; esac
done <<<"$listed"
echo "install_test: passed"
