#!/bin/sh
# One row per recording of a quorvex-batch output folder, in OUT_DIR/summary.csv: every
# directory below OUT_DIR that holds a recording-summary.csv (what quorvex-batch --out DIR and
# scripts/batch-example.sh leave, subfolders included) is one recording.
#
#   scripts/batch-summary.sh OUT_DIR
#
# Columns: recording (its directory below OUT_DIR), units, spikes, duration_s, mean_rate_hz
# (from recording-summary.csv), bursts_per_minute (all units' bursts, from burst-stats.csv),
# network_bursts_per_minute (its network line), mean_sttc (of the pairs whose STTC is defined,
# from sttc.csv) and classes (each class file of Classes/ as NAME:COUNT, separated by blanks).
# A figure a recording has no file for (no --bursts, no --sttc run) is an empty cell.
# summary.csv is written beside its name and renamed over it once whole.
set -eu

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
fi
out=${1%/}
temporary="$out/summary.csv.tmp-$$"
trap 'rm -f "$temporary"' EXIT

{
  echo "recording,units,spikes,duration_s,mean_rate_hz,bursts_per_minute,network_bursts_per_minute,mean_sttc,classes"
  find "$out" -type f -name recording-summary.csv | LC_ALL=C sort |
    while IFS= read -r summary; do
      dir=${summary%/recording-summary.csv}
      set -- "$summary"
      for table in burst-stats.csv sttc.csv; do
        if [ -f "$dir/$table" ]; then set -- "$@" "$dir/$table"; fi
      done
      for classes in "$dir"/Classes/*.txt; do
        if [ -f "$classes" ]; then set -- "$@" "$classes"; fi
      done
      LC_ALL=C awk -v recording="${dir#"$out"/}" '
        function csv(text) {
          if (text ~ /[",]/) { gsub(/"/, "\"\"", text); return "\"" text "\"" }
          return text
        }
        FNR == 1 {
          name = FILENAME; sub(/.*\//, "", name)
          kind = FILENAME ~ /\/Classes\/[^\/]*\.txt$/ ? "classes" : name
        }
        kind == "recording-summary.csv" && FNR == 2 {
          split($0, cell, ","); units = cell[1]; spikes = cell[2]; duration = cell[3]; rate = cell[4]
        }
        kind == "burst-stats.csv" {
          n = split($0, cell, ",")
          if (FNR == 1) { for (i = 1; i <= n; i++) column[cell[i]] = i; next }
          if (cell[1] == "network") network = cell[column["bursts_per_minute"]]
          else { bursts += cell[column["bursts"]]; haveBursts = 1 }
        }
        kind == "sttc.csv" && FNR > 1 {
          split($0, cell, ",")
          if (cell[3] != "") { sttcSum += cell[3]; sttcCount++ }
        }
        kind == "classes" && FNR == 2 {
          count = 0
          n = split($0, cell, "\t")
          for (i = 1; i <= n; i++) if (cell[i] != "") count++
          sub(/\.txt$/, "", name)
          found = found (found == "" ? "" : " ") name ":" (count == 0 ? 1 : count)
        }
        END {
          perMinute = ""
          if (haveBursts && duration > 0) perMinute = sprintf("%.10g", bursts * 60 / duration)
          meanSttc = sttcCount > 0 ? sprintf("%.10g", sttcSum / sttcCount) : ""
          print csv(recording) "," units "," spikes "," duration "," rate "," perMinute "," \
            network "," meanSttc "," csv(found)
        }' "$@"
    done
} > "$temporary"
mv -f "$temporary" "$out/summary.csv"
trap - EXIT
