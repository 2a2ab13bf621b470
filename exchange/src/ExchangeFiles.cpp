#include "exchange/ExchangeFiles.h"

#include "exchange/AtomicFileWriter.h"
#include "numtext/Real23Format.h"

namespace quorvex {

namespace {

using numtext::kReal23Width;
using numtext::PutReal23;

char* PutInt(char* dst, long long value) {
    return numtext::PutInteger(dst, value);
}

char* PutCrLf(char* dst) {
    dst[0] = '\r';
    dst[1] = '\n';
    return dst + 2;
}

} // namespace

void AppendReal23(std::string& out, double value) {
    const std::size_t at = out.size();
    out.resize(at + kReal23Width);
    PutReal23(out.data() + at, value);
}

std::string FormatReal23(double value) {
    std::string s;
    AppendReal23(s, value);
    return s;
}

bool WriteSpikesFile(const std::string& path, const std::vector<std::vector<double>>& columns,
                     std::string* error) {
    // A column is listed by the sum of its times, and counts only its non-zero cells: zero
    // is what an empty cell holds, so it is never written as a spike time.
    std::vector<std::size_t> listed;
    std::vector<std::size_t> nonZero(columns.size(), 0);
    for (std::size_t u = 1; u < columns.size(); ++u) {
        double sum = 0.0;
        std::size_t n = 0;
        for (double t : columns[u]) {
            sum += t;
            n += t != 0.0;
        }
        if (sum != 0.0) {
            listed.push_back(u);
            nonZero[u] = n;
        }
    }

    AtomicFileWriter out(path);
    char* p = out.room();
    out.advance(PutCrLf(PutInt(p, static_cast<long long>(listed.size()))));
    for (std::size_t u : listed) {
        p = out.room();
        p = PutInt(p, static_cast<long long>(u));
        *p++ = ' ';
        p = PutInt(p, static_cast<long long>(nonZero[u]));
        *p++ = ' ';
        out.advance(p);
        for (double t : columns[u]) {
            if (t == 0.0) continue;
            p = PutReal23(out.room(), t);
            *p++ = ' ';
            out.advance(p);
        }
    }
    return out.finish(error);
}

bool WriteStimFile(const std::string& path, const std::vector<StimRecord>& stimTable,
                   std::string* error) {
    AtomicFileWriter out(path);
    // A record with time 0 ends the table for every reader, so nothing after it is written.
    for (const StimRecord& r : stimTable) {
        if (r.Time == 0.0) break;
        char* p = PutReal23(out.room(), r.Time);
        *p++ = ' ';
        out.advance(PutCrLf(PutReal23(p, r.Code * 10.0)));
    }
    return out.finish(error);
}

bool WriteParamFile(const std::string& path, const ParamRecord& params, std::string* error) {
    AtomicFileWriter out(path);
    char* p = out.room(); // twelve short lines fit the room of one call
    for (int v :
         {params.grafx, params.grafy, params.elecx, params.elecy, params.clases, params.spikad})
        p = PutCrLf(PutInt(p, v));
    for (double v : {params.bin, params.ton, params.toff})
        p = PutCrLf(PutReal23(p, v));
    p = PutCrLf(PutInt(p, params.lag_max));
    p = PutCrLf(PutReal23(p, params.multicolumnFlag));
    // The completion mark: an analysis program overwrites exactly these last three bytes.
    out.advance(PutCrLf(PutInt(p, 2)));
    return out.finish(error);
}

bool WritePopSpikesFile(const std::string& path, const std::vector<int>& counts,
                        std::string* error) {
    AtomicFileWriter out(path);
    for (int c : counts)
        out.advance(PutCrLf(PutInt(out.room(), c)));
    return out.finish(error);
}

} // namespace quorvex
