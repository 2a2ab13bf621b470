#!/usr/bin/env bash
# Opens a sparse recording in the workbench under a virtual display, switches on the compact
# raster from the chart's context menu and saves a screenshot:
#   scripts/screenshot-compact-raster.sh OUT.png
# The recording is data/samples/culture_pairs.txt with its 60 units moved to electrodes picked
# at random from 1 to 99, one unit each (sub-unit 1), as on an array where few electrodes
# record: most raster rows are empty, and unevenly so.
# Needs xvfb, xdotool and imagemagick; uses a temporary exchange directory and preferences.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "$1")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
awk 'BEGIN {
       OFS = "\t"; srand(7)
       for (e = 1; e <= 99; ++e) pool[e] = e
       for (e = 99; e > 1; --e) { k = int(rand() * e) + 1; t = pool[e]; pool[e] = pool[k]; pool[k] = t }
     }
     {
       code = $2; sub(/\r$/, "", code)
       if (code + 0 >= 900) { print $1, code; next }
       split(code, part, "."); print $1, pool[5 * part[1] + part[2]] ".1"
     }' "$root/data/samples/culture_pairs.txt" > "$tmp/sparse_pairs.txt"
export QUORVEX_EXCHANGE_DIR="$tmp/exchange" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$QUORVEX_EXCHANGE_DIR/Classes"
xvfb-run -a -s "-screen 0 1280x860x24" bash -c '
  set -e
  "$0" & pid=$!
  sleep 2
  win="$(xdotool search --name "^Quorvex$" | head -1)"
  xdotool windowfocus "$win"
  xdotool key ctrl+o; sleep 1.5   # "Time,Electrode" the first time
  xdotool type --delay 20 "$1"; xdotool key Return
  sleep 1
  xdotool key Return   # the open options: OK
  sleep 2.5
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # The chart is right of the settings panel; its context menu: Whole Recording, Compact raster.
  xdotool mousemove $((X + WIDTH * 6 / 10)) $((Y + HEIGHT * 4 / 10)) click 3; sleep 0.5
  xdotool key Down Down Return; sleep 1.5
  # Over the raster, so the status bar names the unit of the row under the mouse.
  # The last move comes just before the shot, before the chart'"'"'s tooltip shows.
  xdotool mousemove $((X + WIDTH * 6 / 10 + 3)) $((Y + HEIGHT * 45 / 100)); sleep 0.5
  xdotool mousemove $((X + WIDTH * 6 / 10 + 6)) $((Y + HEIGHT * 45 / 100)); sleep 0.2
  import -window "$win" "$2"
  kill $pid
  wait $pid || true
' "${QUORVEX_BUILD_DIR:-$root/build}/workbench/quorvex" "$tmp/sparse_pairs.txt" "$out"
echo "$out"
