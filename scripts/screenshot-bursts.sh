#!/usr/bin/env bash
# Opens a recording in the workbench under a virtual display, runs Bursts > Detect Bursts…,
# Network Bursts, Burst Statistics and Spike Time Tiling… with their defaults, and saves three
# screenshots:
#   scripts/screenshot-bursts.sh OUTDIR [FILE]
#     OUTDIR/bursts-raster.png       the raster with burst bars and network-burst bands
#     OUTDIR/bursts-statistics.png   the Burst Statistics window
#     OUTDIR/bursts-sttc.png         the STTC heat map and the STTC-distance plot
# FILE defaults to data/samples/network_bursts_pairs.txt (a "Time,Electrode" pairs file).
# Needs xvfb, xdotool and imagemagick; uses a temporary exchange directory and preferences.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
outdir="$(realpath -m "$1")"
file="$(realpath "${2:-$root/data/samples/network_bursts_pairs.txt}")"
mkdir -p "$outdir"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export QUORVEX_EXCHANGE_DIR="$tmp/exchange" XDG_CONFIG_HOME="$tmp/config"
mkdir -p "$QUORVEX_EXCHANGE_DIR/Classes"
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  set -e
  quorvex=$0 file=$1 outdir=$2
  "$quorvex" & pid=$!
  sleep 2
  win="$(xdotool search --name "^Quorvex$" | head -1)"
  xdotool windowfocus "$win"
  xdotool key ctrl+o; sleep 1.5   # "Time,Electrode" the first time
  xdotool type --delay 10 "$file"; xdotool key Return
  sleep 2.5
  xdotool key Return; sleep 3     # the open options
  # A recording without stimuli opens with a box saying so: without a window manager it
  # takes the keys only once it is given the focus.
  for box in $(xdotool search --onlyvisible --name "^Quorvex$"); do
    [ "$box" = "$win" ] || { xdotool windowfocus "$box"; xdotool key Return; }
  done
  sleep 1.5
  xdotool windowfocus "$win"
  # Bursts > Detect Bursts…, then Network Bursts: each dialog accepted as it opens.
  xdotool key alt+b; sleep 0.4; xdotool key Return; sleep 1; xdotool key Return; sleep 2
  xdotool windowfocus "$win"
  xdotool key alt+b; sleep 0.4; xdotool key Down Return; sleep 1; xdotool key Return; sleep 2
  xdotool windowfocus "$win"
  # Zoomed in about the middle of the chart, so that single bars and bands can be told apart.
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + WIDTH * 62 / 100)) $((Y + HEIGHT * 45 / 100))
  for i in 1 2 3 4 5 6; do xdotool click 4; sleep 0.2; done
  xdotool mousemove 5 895; sleep 0.5
  import -window "$win" "$outdir/bursts-raster.png"
  # Bursts > Burst Statistics
  xdotool key alt+b; sleep 0.4; xdotool key Down Down Return; sleep 3
  stats="$(xdotool search --name "^Burst Statistics$" | head -1)"
  import -window "$stats" "$outdir/bursts-statistics.png"
  xdotool windowfocus "$win"; sleep 0.3
  # Bursts > Spike Time Tiling…
  xdotool key alt+b; sleep 0.4; xdotool key Down Down Down Return; sleep 1; xdotool key Return
  sleep 4
  sttc="$(xdotool search --name "^Spike Time Tiling Coefficients$" | head -1)"
  import -window "$sttc" "$outdir/bursts-sttc.png"
  kill $pid
  wait $pid || true
' "${QUORVEX_BUILD_DIR:-$root/build}/workbench/quorvex" "$file" "$outdir"
ls "$outdir"/bursts-*.png
