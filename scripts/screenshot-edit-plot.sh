#!/usr/bin/env bash
# Runs the worked example (PSTH on the planted sample) in the workbench under a virtual
# display, turns to Edit Plot Mode, presses Plot and Display Clusters, and saves a screenshot:
#   scripts/screenshot-edit-plot.sh OUT.png
# Needs xvfb, xdotool and imagemagick, and unitclust built in build/. Uses a temporary exchange
# directory, headless figures and QUORVEX_SEED=1. The clicks assume the window's default
# layout at the top left of a 1400x900 screen.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "$1")"
export QUORVEX_BUILD_DIR="${QUORVEX_BUILD_DIR:-$root/build}"
export QUORVEX_EXCHANGE_DIR="$(mktemp -d)"
export QUORVEX_FIGURE_DIR="$(mktemp -d)"
export QUORVEX_SEED=1
"$root/scripts/setup-exchange.sh" > /dev/null
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  set -e
  root=$0 out=$1
  "$QUORVEX_BUILD_DIR/workbench/quorvex" & pid=$!
  sleep 2
  xdotool windowfocus "$(xdotool search --name "^Quorvex$" | head -1)"
  xdotool key alt+f; sleep 0.3; xdotool key o; sleep 0.3
  xdotool key Down Right; sleep 0.3; xdotool key Return; sleep 1.5
  xdotool type --delay 10 "$root/data/samples/planted_responses_pairs.txt"; xdotool key Return
  sleep 1
  xdotool key Return; sleep 2.5                                                   # open options: OK
  # Matlab Figures_X 5, Matlab Figures_Y 8 (one page of 40 histograms), Stop Time 0.5.
  for field in "180 121 5" "180 147 8" "180 329 0.5"; do
    read -r x y text <<< "$field"
    xdotool mousemove "$x" "$y" click --repeat 3 1; sleep 0.2; xdotool key ctrl+a; xdotool type "$text"
  done
  xdotool mousemove 174 8 click 1; sleep 0.5; xdotool mousemove 175 30 click 1  # Classification > PSTH
  sleep 6
  xdotool key Return; sleep 0.5                                                    # "Process run succesfully"
  console=$(xdotool search --name "^Analysis console" | head -1 || true)
  [ -n "$console" ] && xdotool windowclose "$console"
  sleep 0.5
  xdotool mousemove 127 32 click 1; sleep 1                                        # Edit Plot Mode
  xdotool mousemove 44 722 click 1; sleep 1                                        # Plot
  xdotool mousemove 314 722 click 1; sleep 1                                       # Display Clusters
  import -window root -crop 1100x745+0+0 "$out"
  kill $pid
  wait $pid || true
' "$root" "$out"
rm -rf "$QUORVEX_EXCHANGE_DIR" "$QUORVEX_FIGURE_DIR"
echo "$out"
