#!/usr/bin/env bash
# Many recordings: COPIES copies of the full-scale recording (500 units x 5000 spikes, 1000
# stimuli), each classified by quorvex-batch (window 0-1 s, bin 1 ms, unitclust with its
# figures saved), once one after another and once through GNU parallel with JOBS jobs; RUNS
# times each, in turn, so a drift of the machine's speed touches both alike. Prints the median
# wall time of the whole set for both, the speed-up (taken run by run), and per recording the
# median wall time and the peak memory of its largest process (GNU time's maximum resident set
# size, which covers the program quorvex-batch waited for).
#
#   bench/batch_bench.sh [--copies 24] [--jobs 2] [--runs 3] [--work DIR] [--build DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
copies=24 jobs=2 runs=3 work=/tmp/quorvex-batch-bench build="$root/build"
while [ $# -gt 0 ]; do
  case "$1" in
    --copies) copies=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) sed -n '2,11p' "$0" >&2; exit 2 ;;
  esac
done
batch="$build/batch/quorvex-batch"
for tool in "$batch" "$build/bench/bench_generate_dataset" /usr/bin/time "$(command -v parallel)"; do
  [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 2; }
done

mkdir -p "$work/recordings" "$work/times"
if [ ! -s "$work/full.txt" ]; then
  "$build/bench/bench_generate_dataset" --pairs "$work/full.txt" --stim 2000 >&2
fi
for i in $(seq -w 1 "$copies"); do
  [ -s "$work/recordings/rec$i.txt" ] || cp "$work/full.txt" "$work/recordings/rec$i.txt"
done
rm -f "$work"/times/*

# One recording, timed: "<wall seconds> <peak KB> <user s> <system s>" into times/<mode>-<run>-<recording>.
export QUORVEX_SEED=1
one() { # mode run file
  local name; name="$(basename "$3" .txt)"
  /usr/bin/time -f '%e %M %U %S' -o "$work/times/$1-$2-$name" \
    "$batch" --pairs "$3" --set toff=1 --set bin=0.001 --run unitclust \
    --out "$work/out/$1/$name" >/dev/null
}
export -f one
export batch work

now() { date +%s.%N; }
files=("$work"/recordings/rec*.txt)
for run in $(seq 1 "$runs"); do
  rm -rf "$work/out"
  start=$(now)
  for f in "${files[@]}"; do one serial "$run" "$f"; done
  echo "serial $run $(echo "$(now) - $start" | bc)" >>"$work/times/totals"
  rm -rf "$work/out"
  start=$(now)
  parallel --jobs "$jobs" one parallel "$run" {} ::: "${files[@]}"
  echo "parallel $run $(echo "$(now) - $start" | bc)" >>"$work/times/totals"
  tail -2 "$work/times/totals" >&2
done
rm -rf "$work/out"

median() { sort -g | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
serial=$(awk '$1=="serial"{print $3}' "$work/times/totals" | median)
par=$(awk '$1=="parallel"{print $3}' "$work/times/totals" | median)
speedup=$(paste <(awk '$1=="serial"{print $3}' "$work/times/totals") \
                <(awk '$1=="parallel"{print $3}' "$work/times/totals") |
          awk '{print $1/$2}' | median)
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; $copies recordings, $runs runs each way, parallel --jobs $jobs"
printf 'whole set, serial:   median %.1f s\n' "$serial"
printf 'whole set, parallel: median %.1f s\n' "$par"
printf 'speed-up (serial / parallel, run by run): median %.2f\n' "$speedup"
for mode in serial parallel; do
  wall=$(cat "$work"/times/$mode-* | awk '{print $1}' | median)
  peak=$(cat "$work"/times/$mode-* | awk '{print $2}' | median)
  top=$(cat "$work"/times/$mode-* | awk '{print $2}' | sort -g | tail -1)
  cpu=$(cat "$work"/times/$mode-* | awk '{print $3 + $4}' | median)
  printf 'per recording, %-8s: median %.2f s wall, %.2f s cpu of quorvex-batch and unitclust,' \
    "$mode" "$wall" "$cpu"
  printf ' peak memory median %.0f MB (largest %.0f MB)\n' \
    "$(echo "$peak / 1024" | bc -l)" "$(echo "$top / 1024" | bc -l)"
done
