#!/usr/bin/env bash
# Opens a sample file in the workbench under a virtual display and saves a screenshot:
#   scripts/screenshot.sh OUT.png [pairs|multicolumn] [FILE]
# Needs xvfb, xdotool and imagemagick; uses a temporary exchange directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "$1")"
kind="${2:-pairs}"
file="$(realpath "${3:-$root/data/samples/culture_pairs.txt}")"
export QUORVEX_BUILD_DIR="${QUORVEX_BUILD_DIR:-$root/build}"
export QUORVEX_EXCHANGE_DIR="$(mktemp -d)"
mkdir -p "$QUORVEX_EXCHANGE_DIR/Classes"
xvfb-run -a -s "-screen 0 1280x860x24" bash -c '
  set -e
  "${QUORVEX_BUILD_DIR:-$0/build}/workbench/quorvex" & pid=$!
  sleep 2
  xdotool windowfocus "$(xdotool search --name "^Quorvex$" | head -1)"
  xdotool key alt+f; sleep 0.3; xdotool key o; sleep 0.3
  if [ "$1" = multicolumn ]; then xdotool key Return; else xdotool key Down Right; sleep 0.3; xdotool key Return; fi
  sleep 1.5
  xdotool type --delay 20 "$2"; xdotool key Return
  sleep 1
  xdotool key Return   # the open options: OK
  sleep 2.5
  import -window root "$3"
  kill $pid
  wait $pid || true
' "$root" "$kind" "$file" "$out"
rm -rf "$QUORVEX_EXCHANGE_DIR"
echo "$out"
