#pragma once

// The result files of the burst analyses, for spreadsheets and scripts: the window's "Save as
// CSV" and quorvex-batch write them through these same writers. Every file is written beside
// its name and renamed over it once whole, so a reader sees the old file or the new one,
// never a part; a failed write keeps the old file and returns false with a message naming the
// file and the reason. Times and reals are the shortest decimal that reads back to the same
// double (0.1 stays "0.1"); a figure that is undefined is an empty cell, never 0. Lines end
// with LF. docs/BATCH.md, "Burst results", gives the layouts.

#include "bursts/BurstStatistics.h"
#include "bursts/NetworkBurstSummary.h"
#include "bursts/SpikeTimeTiling.h"
#include "bursts/SttcSurrogates.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvex {

inline constexpr char kBurstsCsvHeader[] = "unit,electrode,burst,start_s,end_s,spikes";
inline constexpr char kNetworkBurstsCsvHeader[] = "burst,start_s,end_s,units,spikes,peak_units";
inline constexpr char kSttcCsvHeader[] = "unit_a,unit_b,sttc";
inline constexpr char kSttcSignificanceCsvHeader[] = "unit_a,unit_b,sttc,significant";
// The unit cell of the network line of burst-stats.csv.
inline constexpr char kNetworkRowName[] = "network";

// bursts.csv: one row per burst, units in the order given, bursts numbered from 1 per unit.
// multicolumn: the data set's MulticolumnMode, which decides the electrode labels.
bool WriteBurstsCsv(const std::string& path, const std::vector<bursts::UnitBursts>& units,
                    bool multicolumn, std::string* error);

// burst-stats.csv's header: unit, electrode, the statistics columns after the unit code, then
// mean_units, which only the network line fills.
std::string BurstStatisticsCsvHeader();

// burst-stats.csv: one row per unit, then, given a network summary, the network line (unit
// cell "network", electrode empty): bursts is the count of network bursts, bursts_per_minute,
// mean_duration and percent_spikes_in_bursts theirs, mean_units the mean units taking part;
// the per-unit columns it has no figure for stay empty.
bool WriteBurstStatisticsCsv(const std::string& path,
                             const std::vector<bursts::BurstStatistics>& rows,
                             const std::optional<bursts::NetworkBurstSummary>& network,
                             bool multicolumn, std::string* error);

// network-bursts.csv: one row per network burst, numbered from 1; units is the count of units
// taking part.
bool WriteNetworkBurstsCsv(const std::string& path, const std::vector<bursts::NetworkBurst>& list,
                           std::string* error);

// sttc.csv: every pair a < b of the matrix (whose codes ascend, as BurstTrains gives them).
bool WriteSttcCsv(const std::string& path, const bursts::SttcMatrix& matrix, std::string* error);
// The same with a fourth column, significant (1/0, empty where the STTC is undefined), from a
// surrogate run; a stopped run holds no table and is refused.
bool WriteSttcCsv(const std::string& path, const bursts::ConnectionsOutcome& connections,
                  std::string* error);

} // namespace quorvex
