#!/usr/bin/env bash
# Installs, builds and runs every test headless. Tests use their own temporary exchange
# directories, so the user's one is never touched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 --timeout 600
