#!/usr/bin/env bash
# Creates the exchange directory with Classes/ and "help files/", copies the help texts and
# the sample recordings and installs the analysis programs that have been built. Where the
# directory is and which programs there are, quorvex-batch says: it holds the one rule.
# QUORVEX_BUILD_DIR names the build tree (default build/, else build-run/, the one
# scripts/run-workbench.sh makes). Programs already in the directory are replaced by these.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEX_BUILD_DIR:-}"
if [ -z "$build" ]; then
  build="$root/build"
  [ -x "$build/batch/quorvex-batch" ] || [ ! -x "$root/build-run/batch/quorvex-batch" ] ||
    build="$root/build-run"
fi
batch="$build/batch/quorvex-batch"
if [ ! -x "$batch" ]; then
  echo "setup-exchange.sh: build first ($batch is missing)" >&2
  exit 1
fi
dir="$("$batch" --print-exchange-dir)"
mkdir -p "$dir/Classes" "$dir/help files"
cp "$root"/data/help/*.txt "$dir/help files/" 2>/dev/null || true
# The sample recordings, where the workbench's first screen points to them.
mkdir -p "$dir/samples"
cp -R "$root"/data/samples/. "$dir/samples/"
"$batch" --print-programs | while IFS=$'\t' read -r name path; do
  install -m 755 "$path" "$dir/$name"
done
echo "Exchange directory: $dir"
