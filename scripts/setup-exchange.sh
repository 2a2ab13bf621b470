#!/usr/bin/env bash
# Creates the exchange directory with Classes/ and "help files/", copies the help texts
# and installs the analysis programs that have been built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${QUORVEX_EXCHANGE_DIR:-$HOME/trelvane}"
mkdir -p "$dir/Classes" "$dir/help files"
cp "$root"/data/help/*.txt "$dir/help files/" 2>/dev/null || true
# The sample recordings, where the workbench's first screen points to them.
mkdir -p "$dir/samples"
cp "$root"/data/samples/*.txt "$dir/samples/"
for program in unitclust autoclust stimclust freqclust intervclust ratecurve freqclust2 \
    colactivity rowactivity frameactivity; do
  for built in "$root/build/unitclust/$program" "$root/build/activity/$program"; do
    if [ -x "$built" ]; then
      install -m 755 "$built" "$dir/$program"
    fi
  done
done
echo "Exchange directory: $dir"
