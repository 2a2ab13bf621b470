#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer (no recovery: the
# first finding fails its test) into build-sanitize/ and runs the whole suite there.
# Optimised lightly (-O1) so that it fits in CI's time next to the normal build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-sanitize"
"$root/scripts/install-deps.sh"
flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUORVEX_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" -j "$(nproc)"
cd "$build"
# A malloc beyond the sanitizer's limit returns null, as the C library's does, rather than
# ending the process: the programs refuse a page image too large to make, and that path is
# tested. (operator new still reports running out of memory.)
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
# The package test is left out: it runs the code of the batch tests again, from a package
# whose stripping and compressing of instrumented executables would cost CI minutes.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 --timeout 1200 -LE package
