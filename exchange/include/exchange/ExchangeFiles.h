#pragma once

#include "exchange/StimRecord.h"

#include <string>
#include <vector>

namespace quorvex {

// The analysis parameters as last written to param.tvn, in file order, with the defaults the
// General Settings panel and quorvex-batch start from.
struct ParamRecord {
    int grafx = 10;
    int grafy = 10;
    int elecx = 10;
    int elecy = 10;
    int clases = 4;
    int spikad = 20;
    double bin = 0.01;
    double ton = 0.0;
    double toff = 0.0;
    int lag_max = 0;
    // "cols" in the file: 1 for a multicolumn data set, 0 for a pairs data set.
    double multicolumnFlag = 0.0;
};

// Appends the fixed 23-character real form: sign blank or '-', d.dddddddddddddd, 'E',
// exponent sign and four digits; rounded to 15 significant digits; zero is
// " 0.00000000000000E+0000".
void AppendReal23(std::string& out, double value);
std::string FormatReal23(double value);

// Each writer creates or truncates its file, writes it whole and closes it. On failure it
// returns false and puts the reason (naming the file) into *error.
// columns is indexed by unit (index 0 unused); a column is listed when its sum is not 0,
// with its non-zero times in order (0 is what an empty cell holds).
bool WriteSpikesFile(const std::string& path, const std::vector<std::vector<double>>& columns,
                     std::string* error);
bool WriteStimFile(const std::string& path, const std::vector<StimRecord>& stimTable,
                   std::string* error);
bool WriteParamFile(const std::string& path, const ParamRecord& params, std::string* error);
// One line per 5-ms bin: counts[0] is bin 1.
bool WritePopSpikesFile(const std::string& path, const std::vector<int>& counts,
                        std::string* error);

} // namespace quorvex
