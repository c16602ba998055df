# The start the renderer's benchmark scripts share: strict mode, $render from
# the first argument, a work folder $work removed at the end, fail, the
# end-to-end tests' tune and set makers (tests/e2e/render_lib.sh), and the
# timing helpers. Source it from a bench script.
set -euo pipefail
render=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/render_lib.sh"

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

# timed COMMAND...: runs COMMAND once; prints its wall time in microseconds
# and its peak memory in KB.
timed() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/rss" "$@"
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 )) $(tail -n1 "$work/rss")"
}
