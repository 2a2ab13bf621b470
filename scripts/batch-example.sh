#!/usr/bin/env bash
# Classifies every recording of a folder with quorvex-batch, one job per core, through GNU
# parallel. Each recording gets OUT_DIR/<file name without extension>/ as an exchange directory
# of its own. parallel's job log, OUT_DIR/joblog.txt, lets the same call started again resume
# an interrupted run: recordings that finished are skipped, failed and unstarted ones run.
#
#   scripts/batch-example.sh IN_DIR OUT_DIR [quorvex-batch options ...]
#
# Options after the two directories replace the default ones, --set toff=0.5 --run unitclust.
# Environment:
#   LAYOUT         --pairs (default), --pairs-electrode-first or --multicolumn
#   PATTERN        which files of IN_DIR are recordings (default *.txt)
#   JOBS           parallel's --jobs (default 100%: one job per core)
#   QUORVEX_BATCH  the quorvex-batch to run (default: the one built in this tree's build/ or
#                  build-run/, else PATH)
#   SSHLOGIN       parallel's --sshlogin, to spread the jobs over several machines, e.g.
#                  "2/node1,2/node2,:" (":" is this machine); every machine needs
#                  quorvex-batch and the programs at the same path, and IN_DIR and OUT_DIR
#                  at the same paths (a shared file system)
#
# Written out for several machines, the call below is
#   parallel --sshlogin 2/node1,2/node2,: -q --null --joblog OUT/joblog.txt --resume-failed \
#       quorvex-batch --pairs {} --set toff=0.5 --run unitclust --out OUT/{/.}
# The job log counts jobs by their place in the list: resume with the same recordings.
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi
in="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
shift 2
options=("$@")
if [ ${#options[@]} -eq 0 ]; then
  options=(--set toff=0.5 --run unitclust)
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
batch="${QUORVEX_BATCH:-}"
if [ -z "$batch" ]; then
  if [ -x "$root/build/batch/quorvex-batch" ]; then
    batch="$root/build/batch/quorvex-batch"
  elif [ -x "$root/build-run/batch/quorvex-batch" ]; then
    batch="$root/build-run/batch/quorvex-batch"
  else
    batch="$(command -v quorvex-batch)"
  fi
fi

remote=()
if [ -n "${SSHLOGIN:-}" ]; then
  remote=(--sshlogin "$SSHLOGIN")
fi

# -q passes every word to the job as it is, spaces in paths included; {/.} is the file name
# without its folder and extension.
find "$in" -maxdepth 1 -type f -name "${PATTERN:-*.txt}" -print0 | sort -z |
  parallel -q --null --jobs "${JOBS:-100%}" "${remote[@]}" --tagstring '{/.}' \
    --joblog "$out/joblog.txt" --resume-failed \
    "$batch" "${LAYOUT:---pairs}" {} "${options[@]}" --out "$out/{/.}"
