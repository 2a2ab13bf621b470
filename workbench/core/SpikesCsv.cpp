/*
 * Turns a data set into CSV text of its spikes and writes that text to disk. SpikesCsvText builds
 * the whole text in memory, one row per nonzero spike time, and WriteSpikesCsv hands it to
 * WriteFileAtomically.
 */
#include "SpikesCsv.h"

#include "exchange/AtomicFileWrite.h"
#include "exchange/UnitCode.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace quorvex {

namespace {

void AppendInt(std::string& out, int value) {
    char buf[16];
    // to_chars returns the end of the digits it wrote, so only the number is appended, with no
    // terminator.
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void AppendTime(std::string& out, double value) {
    char buf[32];
    // With no format given, to_chars writes the shortest form of the double that reads back to the
    // same value.
    out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

} // namespace

std::string ElectrodeLabel(int code, bool multicolumn) {
    std::string label;
    if (multicolumn) {
        AppendInt(label, code);
    } else {
        AppendInt(label, ElectrodeOf(code));
        label += '.';
        AppendInt(label, SubunitOf(code));
    }
    return label;
}

std::string SpikesCsvText(const DataSet& data, std::size_t* rows) {
    std::string out = kSpikesCsvHeader;
    out += '\n';
    std::size_t count = 0;
    // The loop starts at 1, so whatever SpikeTimes[0] holds is never written.
    for (int u = 1; u < int(data.SpikeTimes.size()); ++u) {
        std::string prefix;
        AppendInt(prefix, u);
        prefix += ',';
        prefix += ElectrodeLabel(u, data.MulticolumnMode);
        prefix += ',';
        for (double t : data.SpikeTimes[u]) {
            // 0 marks an empty cell (a dismissed spike), never a spike time.
            if (t == 0.0) continue;
            out += prefix;
            AppendTime(out, t);
            out += '\n';
            ++count;
        }
    }
    // rows may be null, and then the count is dropped.
    if (rows) *rows = count;
    return out;
}

bool WriteSpikesCsv(const std::string& path, const DataSet& data, std::size_t* rows,
                    std::string* error) {
    const std::string text = SpikesCsvText(data, rows);
    return WriteFileAtomically(path, text, error);
}

} // namespace quorvex
