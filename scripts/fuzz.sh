#!/usr/bin/env bash
# Runs one reader's libFuzzer program: scripts/fuzz.sh TARGET SECONDS [RUNS]
#   TARGET: pairs multicolumn npy spikes-tvn stim-tvn param-tvn dimension-file matrix-file class-file
# It stops after SECONDS or RUNS inputs (10^6 unless given), whichever comes first. The
# corpus grows in build-fuzz/corpus/TARGET, seeded from fuzz/seeds/TARGET and the sample
# recordings. An input that crashes the reader is copied to tests/fuzz-regressions/TARGET/,
# where the ordinary test suite replays it from then on.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: fuzz.sh TARGET SECONDS [RUNS]}"
seconds="${2:?usage: fuzz.sh TARGET SECONDS [RUNS]}"
runs="${3:-1000000}"
build="$root/build-fuzz"

"$root/scripts/install-deps.sh" clang libclang-rt-14-dev

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVEX_FUZZ=ON -DQUORVEX_BUILD_TESTS=OFF -DQUORVEX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target"

corpus="$build/corpus/$target"
seeds="$build/seeds/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$corpus" "$seeds" "$artifacts"
cp "$root/fuzz/seeds/$target/"* "$seeds/" 2>/dev/null || true
# The sample recordings' first kilobytes seed every target: real text in every layout.
for f in "$root"/data/samples/*.txt; do
  head -c 4096 "$f" > "$seeds/sample-$(basename "$f")"
done

log="$build/fuzz-$target.log"
status=0
(cd "$build" && "./fuzz/fuzz_$target" "$corpus" "$seeds" -max_total_time="$seconds" \
  -runs="$runs" -max_len=8192 -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 \
  -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$artifacts/") 2>"$log" || status=$?
grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" "$log" || true
echo "elapsed limit ${seconds}s, log in $log"

shopt -s nullglob
found=("$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/oom-* "$artifacts"/timeout-*)
if ((${#found[@]})); then
  mkdir -p "$root/tests/fuzz-regressions/$target"
  for f in "${found[@]}"; do
    cp "$f" "$root/tests/fuzz-regressions/$target/"
    echo "finding kept as tests/fuzz-regressions/$target/$(basename "$f")"
  done
  exit 1
fi
exit "$status"
