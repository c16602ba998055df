#!/usr/bin/env bash
# What cmake --install puts on a desktop, in a prefix of its own: the manual
# pages render without a warning and name every option --help lists; the
# desktop entry is valid; in an XDG data folder of the prefix alone, a tune
# is told by its extension and by its first bytes, chiptape is the default
# application for it, and xdg-open (a file manager's double-click) opens it
# in the player's window.
#   desktop_install_test.sh BUILD-DIR
source "$(dirname "$0")/lib.sh"
build=$1
prefix=$E2E_TMP/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
export LC_ALL=C.UTF-8

# The pages: installed, rendered by man without a warning.
for page in man1/chiptape.1.gz man1/chiptape-render.1.gz man1/chiptape-kit.1.gz man5/chiptape-set.5.gz; do
  file=$prefix/share/man/$page
  [ -f "$file" ] || fail "$page is not installed"
  MANWIDTH=80 man --warnings -l "$file" >"$E2E_TMP/page.txt" 2>"$E2E_TMP/page.err"
  [ ! -s "$E2E_TMP/page.err" ] || fail "man warns about $page: $(cat "$E2E_TMP/page.err")"
  [ "$(wc -l <"$E2E_TMP/page.txt")" -gt 20 ] || fail "$page renders almost nothing"
done
grep -q 'freq_modifier' <(man -l "$prefix/share/man/man5/chiptape-set.5.gz" 2>/dev/null) ||
  fail "chiptape-set(5) does not explain freq_modifier"
# Every option --help lists is in the program's page (in its roff source, so
# that no line break hides one).
for program in chiptape chiptape-render chiptape-kit; do
  # An option's line: its names and value, then two spaces and its help.
  options=$("$prefix/bin/$program" --help | grep -E '^  +(-[a-zA-Z], )?--[a-z]' | sed -E 's/^ +//; s/  .*//' |
    grep -oE -- '(^| )(-[a-zA-Z]|--[a-z][a-z-]*)' | tr -d ' ' | sort -u)
  [ -n "$options" ] || fail "$program --help lists no options"
  source_text=$(zcat "$prefix/share/man/man1/$program.1.gz")
  for option in $options; do
    roff=${option//-/\\-}
    grep -qF -- "$roff" <<<"$source_text" || fail "$program's page lacks $option"
  done
done

# The desktop entry, the MIME types and the icon.
desktop-file-validate "$prefix/share/applications/chiptape.desktop" || fail "the desktop entry is not valid"
[ -f "$prefix/share/icons/hicolor/scalable/apps/chiptape.svg" ] || fail "no icon installed"
[ -f "$prefix/share/mime/packages/chiptape.xml" ] || fail "no MIME package installed"
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"
export XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=$prefix/share XDG_CONFIG_HOME=$E2E_TMP/config \
  XDG_CONFIG_DIRS=$E2E_TMP/config
tunes=$E2E_TMP/tunes
mkdir -p "$tunes"
cp "$prefix/share/chiptape/demo/demo.nsf" "$tunes/game.nsf"
cp "$prefix/share/chiptape/demo/demo.nsf" "$tunes/game-without-extension"
printf 'NSFE\004\000\000\000INFO' >"$tunes/other-without-extension"
printf 'NSFE\004\000\000\000INFO' >"$tunes/game.nsfe"
# The generic rule (shared-mime-info through File::MimeInfo) and GNOME's
# (GIO), which Debian's default desktop opens files by.
for desktop in "" GNOME; do
  for case in game.nsf:audio/x-nsf game-without-extension:audio/x-nsf game.nsfe:audio/x-nsfe \
              other-without-extension:audio/x-nsfe; do
    type=$(XDG_CURRENT_DESKTOP=$desktop xdg-mime query filetype "$tunes/${case%%:*}")
    [ "$type" = "${case#*:}" ] || fail "${desktop:-generic}: ${case%%:*} is '$type', not ${case#*:}"
  done
  for type in audio/x-nsf audio/x-nsfe; do
    app=$(XDG_CURRENT_DESKTOP=$desktop xdg-mime query default "$type")
    [ "$app" = chiptape.desktop ] || fail "${desktop:-generic}: $type opens in '$app'"
  done
done

# A double-click: xdg-open runs the entry's command, which plays the tune
# through the default set in the player's window.
start_xvfb
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$E2E_TMP/opened.raw PATH=$prefix/bin:$PATH \
  xdg-open "$tunes/game.nsf" 2>"$E2E_TMP/open.err" &
opener=$!
window=""
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '(^| - )chiptape$' 2>/dev/null | tail -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$opener" 2>/dev/null || break
  sleep 0.05
done
[ -n "$window" ] || fail "xdg-open opened no player window: $(cat "$E2E_TMP/open.err")"
wait_for_bytes "$E2E_TMP/opened.raw" 100000
xdotool key --window "$window" Escape
for _ in $(seq 600); do kill -0 "$opener" 2>/dev/null || break; sleep 0.05; done
kill -0 "$opener" 2>/dev/null && fail "the player opened by xdg-open did not end"
wait "$opener" || fail "xdg-open's player ended with a failure: $(cat "$E2E_TMP/open.err")"
echo "desktop_install_test: passed"
