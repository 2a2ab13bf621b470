#pragma once

#include "DataSet.h"

#include <cstddef>
#include <string>

namespace quorvex {

inline constexpr const char* kSpikesCsvHeader = "unit,electrode,time_s";

// The open data set as comma-separated values for spreadsheets and scripts: the header line,
// then one row per spike with its unit code, the unit's electrode label (electrode.sub-unit
// for a pairs data set, the column number for a multicolumn one) and its time in seconds in
// the shortest form that reads back to the same number. Units in order, each unit's spikes in
// file order; stimulus records are not spikes and are left out. Lines end with LF.
std::string SpikesCsvText(const DataSet& data, std::size_t* rows = nullptr);

// Writes SpikesCsvText to path; false with a reason naming the file in *error.
bool WriteSpikesCsv(const std::string& path, const DataSet& data, std::size_t* rows,
                    std::string* error);

} // namespace quorvex
