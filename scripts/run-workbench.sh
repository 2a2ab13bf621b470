#!/usr/bin/env bash
# Installs, builds the workbench, quorvex-batch and the analysis programs (no tests, no
# benchmarks) into build-run/, sets up the exchange directory and starts the workbench.
# scripts/run-tests.sh builds everything into build/, so the two never rebuild each other.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-run"
"$root/scripts/install-deps.sh" --run-only
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEX_BUILD_TESTS=OFF -DQUORVEX_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"
QUORVEX_BUILD_DIR="$build" "$root/scripts/setup-exchange.sh"
exec "$build/workbench/quorvex" "$@"
