#include "FuzzBodies.h"

#include "ActivitySettings.h"
#include "AnalysisWindow.h"
#include "Psth.h"
#include "exchange/ExchangeReaders.h"
#include "exchange/ResultFiles.h"
#include "NpyFile.h"
#include "SpikeFileImport.h"
#include "SpikeMatrixReader.h"

#include "qvrt/FileTable.h"
#include "qvrt/RuntimeError.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace quorvex::fuzz {

namespace {

// Any reader that finds a fault in its input must say so; one that accepts it must give
// values it can stand behind. A violated expectation ends the process like a crash would.
void Expect(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz expectation failed: %s\n", what);
        std::abort();
    }
}

// One scratch file per process, rewritten for every input: the readers take paths.
const std::string& ScratchFile(std::string_view data) {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto dir = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
                   ("quorvex-fuzz-" + std::to_string(static_cast<long>(::getpid())));
        std::filesystem::create_directories(dir);
        return (dir / "input").string();
    }();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return path;
}

std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

void CheckImport(const ImportOutcome& outcome) {
    if (!outcome.ok()) {
        Expect(!outcome.error->message.empty(), "an import error says what is wrong");
        Expect(outcome.error->describe().size() < 4096, "an import error stays short");
        return;
    }
    const DataSet& d = outcome.data;
    Expect(d.TotalSpikes() > 0, "an imported data set has spikes");
    Expect(d.UnitCount >= 1 && d.UnitCount <= kMaxUnits, "the unit count names a column");
    Expect(d.PopBinCount >= 0, "the bin count is not negative");
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reading in stretches must give exactly what reading from start to end gives.
void ExpectSameImport(const ImportOutcome& whole, const ImportOutcome& stretches) {
    Expect(whole.ok() == stretches.ok(), "stretches fail where the whole read fails");
    if (!whole.ok()) {
        Expect(whole.error->describe() == stretches.error->describe(),
               "stretches fail with the whole read's message");
        return;
    }
    const DataSet& a = whole.data;
    const DataSet& b = stretches.data;
    Expect(a.SpikeTimes.size() == b.SpikeTimes.size(), "stretches keep the unit columns");
    for (std::size_t u = 0; u < a.SpikeTimes.size(); ++u) {
        Expect(a.SpikeTimes[u].size() == b.SpikeTimes[u].size(), "stretches keep every spike");
        for (std::size_t i = 0; i < a.SpikeTimes[u].size(); ++i)
            Expect(SameBits(a.SpikeTimes[u][i], b.SpikeTimes[u][i]),
                   "stretches give every spike its time");
    }
    Expect(a.StimTable.size() == b.StimTable.size(), "stretches keep every stimulus record");
    for (std::size_t i = 0; i < a.StimTable.size(); ++i)
        Expect(SameBits(a.StimTable[i].Time, b.StimTable[i].Time) &&
                   SameBits(a.StimTable[i].Code, b.StimTable[i].Code),
               "stretches keep the stimulus records as read");
    Expect(a.UnitCount == b.UnitCount && SameBits(a.RecordingTime, b.RecordingTime) &&
               a.PopBinCount == b.PopBinCount,
           "stretches give the same unit count and recording time");
    Expect(whole.notes == stretches.notes, "stretches give the same dropped-code summary");
    Expect(whole.timeOrderBreak.has_value() == stretches.timeOrderBreak.has_value(),
           "stretches find the same time order break");
    if (whole.timeOrderBreak)
        Expect(whole.timeOrderBreak->line == stretches.timeOrderBreak->line &&
                   SameBits(whole.timeOrderBreak->before, stretches.timeOrderBreak->before) &&
                   SameBits(whole.timeOrderBreak->time, stretches.timeOrderBreak->time),
               "stretches place the time order break on the same line");
}

// The first byte chooses the order, as the two menu entries do, and how many stretches the
// same bytes are read in for the comparison with the reading from start to end.
int Pairs(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    ImportOptions options;
    options.timeFirst = (data[0] & 1) != 0;
    options.electrodesFromZero = (data[0] & 0x80) != 0;
    const unsigned parts = 2 + (data[0] >> 1) % 4;
    const std::string& path = ScratchFile(Bytes(data + 1, size - 1));
    const ImportOutcome whole = ReadPairsFile(path, options, 1);
    CheckImport(whole);
    ExpectSameImport(whole, ReadPairsFile(path, options, parts));
    return 0;
}

int Multicolumn(const std::uint8_t* data, std::size_t size) {
    CheckImport(ReadMulticolumnFile(ScratchFile(Bytes(data, size)), {}));
    return 0;
}

// An .npy header the reader accepts promises no more values than the file holds, and every
// one of them can be read, as numbers and, for whole numbers, as whole numbers.
int Npy(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchFile(Bytes(data, size));
    NpyReader reader;
    if (auto err = reader.open(path)) {
        Expect(!err->message.empty() && err->file == path, "an .npy error names the file");
        return 0;
    }
    const NpyHeader& h = reader.header();
    Expect(h.dataOffset + h.count * h.itemSize <= size, "the values lie within the file");
    std::vector<double> values(static_cast<std::size_t>(h.count));
    Expect(!reader.read(values.data(), values.size()), "every value promised can be read");
    if (h.kind != NpyHeader::Kind::Float && !reader.rewind()) {
        std::vector<std::int64_t> whole(values.size());
        const auto err = reader.read(whole.data(), whole.size());
        Expect(!err || h.kind == NpyHeader::Kind::Unsigned, "signed values read as whole numbers");
    }
    return 0;
}

// The programs' reads end in an error naming the file on a bad one, never in a crash or a
// matrix of gigabytes.
template <typename Read>
void ExpectRuntimeReadOrError(Read read) {
    try {
        read();
    } catch (const qvrt::RuntimeError&) {
    } catch (const ExchangeFileError& e) {
        Expect(std::string_view(e.what()).find('"') != std::string_view::npos,
               "an exchange file error names the file");
    }
}

// spikes.tvn as every program reads it, and as the activity programs lay it out.
int SpikesTvn(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchFile(Bytes(data, size));
    ExpectRuntimeReadOrError([&] {
        for (const SpikeTrain& unit : ReadSpikesTvn(path)) {
            Expect(unit.code >= 1 && unit.code <= 1e9, "a unit code is a whole number from 1");
            for (const double t : unit.times)
                Expect(std::isfinite(t), "every spike time is finite");
        }
    });
    ExpectRuntimeReadOrError([&] {
        qvrt::Matrix m;
        activity::ReadSpikeMatrix(path, m);
        Expect(static_cast<double>(m.rows()) * static_cast<double>(m.cols()) <= 134217728.0,
               "the spike matrix stays within the run's limit");
    });
    return 0;
}

// stim.tvn as unitclust reads it: every number to the end, then every fourth one.
int StimTvn(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchFile(Bytes(data, size));
    ExpectRuntimeReadOrError([&] {
        const std::vector<double> stim = ReadStimTvn(path);
        const std::vector<double> st1 = unitclust::AlignmentTimes(stim);
        Expect(st1.size() == (stim.size() + 3) / 4, "one alignment time per four numbers");
    });
    return 0;
}

// param.tvn as every program reads it, and as the activity programs take their grid and
// window from it.
int ParamTvn(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchFile(Bytes(data, size));
    ExpectRuntimeReadOrError([&] {
        const ParamFile file = ReadParamFile(path);
        Expect(file.lines.size() <= kParamNames.size(), "param.tvn is read to line 12 at most");
        const std::vector<double> values = file.values(11);
        Expect(values.size() == 11, "the settings are eleven values");
    });
    ExpectRuntimeReadOrError([&] {
        const activity::ActivitySettings s = activity::ReadActivitySettings(path);
        const activity::ElectrodeLayout grid = s.layout();
        Expect(grid.columns() <= 10000000, "the grid stays within its limit");
        activity::ChooseWindow(s, 100.0);
    });
    return 0;
}

// A result file reader that accepts a file holds to what it promises: no NUL or control byte
// was taken for a separator, and every size it believed fits the file's length at 2 bytes a
// value. A refusal names the file and stays short whatever the file held.
bool HoldsControlBytes(std::string_view text) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < ' ' && c != '\t' && c != '\r' && c != '\n') || c == 0x7f) return true;
    }
    return false;
}

bool OnlyNumbersAndBlanks(std::string_view text) {
    return text.find_first_not_of("0123456789+-.eE \t\r\n") == std::string_view::npos;
}

// The fewest bytes `values` numbers take: a digit and a separator each, but the last.
std::size_t LeastBytes(long long values) {
    return values > 0 ? 2 * static_cast<std::size_t>(values) - 1 : 0;
}

void CheckRefusal(const std::optional<ResultFileError>& error, const std::string& path) {
    if (!error) return;
    Expect(error->file == path, "a result file error names the file");
    Expect(!error->message.empty() && error->describe().size() < 512,
           "a result file error says what is wrong and stays short");
}

int DimensionFile(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = Bytes(data, size);
    const std::string& path = ScratchFile(text);
    const DimensionFileRead read = ReadDimensionFile(path);
    Expect(read.data.codesRead <= read.data.columns || !read.ok(), "no more codes than columns");
    CheckRefusal(read.error, path);
    if (!read.ok()) return 0;
    Expect(2 * static_cast<std::size_t>(read.data.columns) <= size,
           "the codes announced fit the file's length");
    Expect(read.data.codes.size() == static_cast<std::size_t>(read.data.columns),
           "one code per column");
    Expect(!HoldsControlBytes(text), "an accepted dimension file holds no control byte");
    return 0;
}

// The first two bytes give the size the dimension file announced.
int MatrixFile(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int rows1 = data[0] % 64;
    const int columns = data[1] % 64;
    const std::string_view text = Bytes(data + 2, size - 2);
    const std::string& path = ScratchFile(text);
    const ResultMatrixRead read = ReadResultMatrixFile(path, rows1, columns);
    Expect(read.data.values.size() == static_cast<std::size_t>(read.data.rows) *
                                          static_cast<std::size_t>(read.data.columns),
           "the matrix holds rows x columns values");
    Expect(read.data.rowsRead <= read.data.rows, "no more rows than allocated");
    CheckRefusal(read.error, path);
    if (!read.ok()) return 0;
    const long long stored = rows1 > 0 ? static_cast<long long>(rows1 - 1) * columns : 0;
    Expect(LeastBytes(stored) <= text.size(), "the matrix announced fits the file's length");
    Expect(OnlyNumbersAndBlanks(text), "an accepted matrix file holds numbers and blanks only");
    return 0;
}

// The first byte gives the class count of the last parameter write.
int ClassFile(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int classes = data[0] % 32;
    const std::string_view text = Bytes(data + 1, size - 1);
    const std::string& path = ScratchFile(text);
    const ClassTableRead read = ReadClassFile(path, classes);
    for (const auto& line : read.data.lines)
        Expect(line.size() == static_cast<std::size_t>(read.data.classes),
               "every class table line has one value per class");
    CheckRefusal(read.error, path);
    if (!read.ok()) return 0;
    Expect(LeastBytes(classes) <= text.size(), "the classes fit the file's length");
    Expect(!HoldsControlBytes(text), "an accepted class file holds no control byte");
    return 0;
}

} // namespace

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"pairs", Pairs},
        {"multicolumn", Multicolumn},
        {"npy", Npy},
        {"spikes-tvn", SpikesTvn},
        {"stim-tvn", StimTvn},
        {"param-tvn", ParamTvn},
        {"dimension-file", DimensionFile},
        {"matrix-file", MatrixFile},
        {"class-file", ClassFile},
    };
    return targets;
}

Body FindTarget(const std::string& name) {
    for (const Target& t : Targets())
        if (name == t.name) return t.body;
    return nullptr;
}

} // namespace quorvex::fuzz
