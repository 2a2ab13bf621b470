#pragma once

#include "DataSet.h"
#include "ImportOutcome.h"

#include <cstddef>
#include <string>

namespace quorvex {

inline constexpr const char* kSpikesCsvHeader = "unit,electrode,time_s";

// The electrode cell of a unit in every CSV file the workbench writes: electrode.sub-unit for a
// pairs data set (code 23 -> "4.3"), the column number itself for a multicolumn one. Written
// from the whole numbers, so no rounding of a real can turn 4.3 into 4.29999.
std::string ElectrodeLabel(int code, bool multicolumn);

// The open data set as comma-separated values for spreadsheets and scripts: the header line,
// then one row per spike with its unit code, the unit's electrode label (electrode.sub-unit
// for a pairs data set, the column number for a multicolumn one) and its time in seconds in
// the shortest form that reads back to the same number. Units in order, each unit's spikes in
// file order; stimulus records are not spikes and are left out. Lines end with LF.
std::string SpikesCsvText(const DataSet& data, std::size_t* rows = nullptr);

// Writes SpikesCsvText to path; false with a reason naming the file in *error.
bool WriteSpikesCsv(const std::string& path, const DataSet& data, std::size_t* rows,
                    std::string* error);

// Reads such a file back: the header line (any other first line of words is skipped with a
// note), then unit,electrode,time_s rows, "." as decimal mark, LF or CR LF. The electrode
// labels decide how units get their codes:
//   electrode.sub-unit (as a pairs data set is exported): that code, which must be the unit's;
//   the unit's own number on every row (a multicolumn data set): that column;
//   any other whole numbers: the unit's electrode, sub-units by the units' order (PlaceUnits);
//   empty on every row: one column per unit, in order.
// The file holds no stimulus records; a data set without them is read back as exported.
ImportOutcome ReadSpikesCsvFile(const std::string& path, const ImportOptions& options);

} // namespace quorvex
