#!/usr/bin/env bash
# Installs, builds, sets up the exchange directory and starts the workbench.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/setup-exchange.sh"
exec "$root/build/workbench/quorvex" "$@"
