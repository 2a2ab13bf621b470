/*
 * Reads and writes a spike sorter's output folder. Reading goes in stages: the sample rate from
 * params.py, the two .npy arrays opened side by side, cluster labels from the first label table
 * found, and channels and listed ids from cluster_info.tsv. The cluster array is then read twice.
 * The first pass counts spikes per cluster so each kept unit's column is reserved once; after a
 * rewind, the second pass converts sample numbers to seconds into those columns. Writing builds
 * the same files from a data set and replaces each one whole.
 */
#include "SorterFolder.h"

#include "NpyFile.h"
#include "ReaderText.h"
#include "UnitNumbering.h"
#include "exchange/AtomicFileWrite.h"
#include "exchange/AtomicFileWriter.h"
#include "exchange/FileBytes.h"
#include "exchange/UnitCode.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

namespace quorvex {

namespace {

using namespace importtext;

// Spikes are read from the two arrays in blocks of this many values, so memory stays flat however
// long the recording is.
constexpr std::size_t kBlock = 1 << 15;
// Cluster ids below this are counted in a table indexed by id; sorters number their clusters
// from 0 up, so the rest go to a hash map that is all but never used.
constexpr std::int64_t kDenseIds = std::int64_t(1) << 20;

// Joins with the platform's path separator, so dir may end with or without one.
std::string Join(const std::string& dir, const char* name) {
    return (std::filesystem::path(dir) / name).string();
}

// The first line whose key, with blanks trimmed and anything from '#' on cut away, is exactly
// sample_rate decides; later sample_rate lines are never looked at. The value must fill its text
// and be finite and above 0, so "0" and "inf" are refused with that line's number.
std::optional<ImportError> ReadSampleRate(const std::string& path, double& rate) {
    FileBytes bytes;
    if (auto err = ReadWholeFile(path, bytes)) return err;
    LineCursor cursor(StripBom(bytes.view()));
    for (std::string_view line; cursor.next(line);) {
        const std::size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || TrimBlanks(line.substr(0, eq)) != "sample_rate")
            continue;
        const std::string_view value = TrimBlanks(line.substr(eq + 1));
        if (!ParseDecimal(value, rate) || !(rate > 0.0) || !std::isfinite(rate))
            return MakeError(path, cursor.number(), value,
                             "sample_rate is a number of samples per second above 0");
        return std::nullopt;
    }
    return MakeError(path, 0, {}, "no sample_rate = ... line: the sampling rate is needed to "
                                  "turn samples into seconds");
}

// A small table of TAB-separated values with a header line, as the sorters write them.
struct Tsv {
    // Kept so that errors found later, from the rows, can name the file.
    std::string path;
    std::vector<std::string> columns;
    struct Row {
        std::int64_t line;
        std::vector<std::string> cells;
    };
    std::vector<Row> rows;

    // Index of the first header cell equal to name, or -1; the header text is compared as written,
    // with no case folding.
    int column(std::string_view name) const {
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == name) return static_cast<int>(i);
        return -1;
    }
};

// The first line that is not blank becomes the header, and blank lines anywhere are skipped. Rows
// keep their 1-based line in the file for messages, and a row may hold fewer or more cells than
// the header.
std::optional<ImportError> ReadTsv(const std::string& path, Tsv& table) {
    // Resets the table, so an earlier read leaves nothing behind when this one fails.
    table = Tsv{};
    table.path = path;
    FileBytes bytes;
    if (auto err = ReadWholeFile(path, bytes)) return err;
    LineCursor cursor(StripBom(bytes.view()));
    std::string_view line;
    bool header = false;
    while (cursor.next(line)) {
        if (IsWhitespaceOnly(line)) continue;
        std::vector<std::string_view> cells = SplitFields(line, '\t');
        if (!header) {
            for (std::string_view c : cells)
                table.columns.emplace_back(c);
            header = true;
            continue;
        }
        Tsv::Row row{cursor.number(), {}};
        for (std::string_view c : cells)
            row.cells.emplace_back(c);
        table.rows.push_back(std::move(row));
    }
    return std::nullopt;
}

// The whole numbers of one column by cluster id: labels and channels.
std::optional<ImportError> ClusterColumn(const Tsv& table, const char* idName,
                                         const char* altIdName, const char* valueName,
                                         std::map<std::int64_t, std::string>& out) {
    // altIdName is tried only when idName is missing, so cluster_info.tsv can name the column
    // either cluster_id or id.
    int id = table.column(idName);
    if (id < 0 && altIdName) id = table.column(altIdName);
    const int value = table.column(valueName);
    if (id < 0 || value < 0)
        return MakeError(table.path, 1, {},
                         std::string("The header names no ") + (id < 0 ? idName : valueName) +
                             " column");
    for (const Tsv::Row& row : table.rows) {
        // A row too short to reach the id column gives an empty cell, which must still pass as a
        // whole number of at least 0.
        const std::string cell =
            static_cast<std::size_t>(id) < row.cells.size() ? row.cells[id] : std::string();
        std::int64_t cluster = 0;
        if (!ParseWhole(cell, cluster) || cluster < 0)
            return MakeError(table.path, row.line, cell,
                             "'" + QuotedPrefix(cell) + "' is not a cluster id");
        // A cluster id listed twice keeps the value of its last row; a row without the value
        // column maps to an empty text.
        out[cluster] =
            static_cast<std::size_t>(value) < row.cells.size() ? row.cells[value] : std::string();
    }
    return std::nullopt;
}

// Folds ASCII letters only, so "Noise" and "GOOD" compare equal to the lower-case labels; any
// other byte is kept unchanged.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Spikes per cluster id.
class ClusterTally {
public:
    // Callers pass only ids of 0 or more. The dense table grows to id + 1, so a sorter numbering
    // clusters 0..400 costs 401 counters, while one id of 2^40 goes to the map and does not resize
    // the table.
    void add(std::int64_t id) {
        if (id < kDenseIds) {
            if (static_cast<std::size_t>(id) >= dense_.size())
                dense_.resize(static_cast<std::size_t>(id) + 1, 0);
            ++dense_[static_cast<std::size_t>(id)];
        } else {
            ++sparse_[id];
        }
    }
    // Dense ids come out ascending, sparse ones in hash order; callers that need order sort them
    // afterwards.
    template <typename F> void forEach(F f) const {
        for (std::size_t id = 0; id < dense_.size(); ++id)
            if (dense_[id] > 0) f(static_cast<std::int64_t>(id), dense_[id]);
        for (const auto& [id, n] : sparse_)
            f(id, n);
    }
    // The dense table's size, so a slot table of the same size can be indexed by the same ids.
    std::size_t denseSize() const { return dense_.size(); }

private:
    std::vector<std::uint64_t> dense_;
    std::unordered_map<std::int64_t, std::uint64_t> sparse_;
};

// Lists at most ten ids: thirteen ids give the first ten and then ", and 3 more".
std::string ListOfIds(const std::vector<std::int64_t>& ids) {
    std::string s;
    const std::size_t listed = std::min<std::size_t>(ids.size(), 10);
    for (std::size_t i = 0; i < listed; ++i)
        s += (i > 0 ? ", " : "") + std::to_string(ids[i]);
    if (ids.size() > listed) s += ", and " + std::to_string(ids.size() - listed) + " more";
    return s;
}

ImportOutcome SorterFolderOutcome(const std::string& dir, const ImportOptions& options) {
    std::error_code ec;
    // Both checks share ec; the exists check only picks the wording of the message.
    if (!std::filesystem::is_directory(dir, ec))
        return Failed(MakeError(dir, 0, {},
                                std::filesystem::exists(dir, ec) ? "Not a folder"
                                                                 : "Folder not found"));
    double rate = 0.0;
    if (auto err = ReadSampleRate(Join(dir, "params.py"), rate)) return Failed(std::move(*err));
    NpyReader times;
    NpyReader clusters;
    if (auto err = times.open(Join(dir, "spike_times.npy"))) return Failed(std::move(*err));
    if (auto err = clusters.open(Join(dir, "spike_clusters.npy"))) return Failed(std::move(*err));
    // Only float arrays are refused here, so any whole-number type the reader takes can hold the
    // cluster ids.
    if (clusters.header().kind == NpyHeader::Kind::Float)
        return Failed(MakeError(clusters.path(), 0, {},
                                "the array holds floats ('" + clusters.header().descr +
                                    "'), not cluster ids"));
    const std::uint64_t spikes = times.header().count;
    // The two arrays pair up by position, so a count that differs makes every pairing doubtful.
    if (clusters.header().count != spikes)
        return Failed(MakeError(clusters.path(), 0, {},
                                "holds " + std::to_string(clusters.header().count) +
                                    " clusters for the " + std::to_string(spikes) +
                                    " spikes of spike_times.npy"));

    // Labels: the curation's, else the sorter's.
    std::map<std::int64_t, std::string> labels;
    std::string labelFile;
    // cluster_group.tsv is tried first, and the first file found is the only one read, even if it
    // labels fewer clusters than the other.
    for (const auto& [file, column] : {std::pair{"cluster_group.tsv", "group"},
                                       std::pair{"cluster_KSLabel.tsv", "KSLabel"}}) {
        const std::string path = Join(dir, file);
        if (!std::filesystem::exists(path, ec)) continue;
        Tsv table;
        if (auto err = ReadTsv(path, table)) return Failed(std::move(*err));
        if (auto err = ClusterColumn(table, "cluster_id", nullptr, column, labels))
            return Failed(std::move(*err));
        labelFile = file;
        break;
    }
    // OnlyGood with no label file would leave out every cluster, so the import stops here instead.
    if (options.clusters == ClusterChoice::OnlyGood && labelFile.empty())
        return Failed(MakeError(dir, 0, {},
                                "only good clusters were asked for, and the folder labels none "
                                "(no cluster_group.tsv or cluster_KSLabel.tsv)"));

    std::map<std::int64_t, std::string> channels;
    bool haveChannels = false;
    std::set<std::int64_t> listed; // clusters cluster_info.tsv names, spikes or not
    {
        const std::string path = Join(dir, "cluster_info.tsv");
        if (std::filesystem::exists(path, ec)) {
            Tsv table;
            if (auto err = ReadTsv(path, table)) return Failed(std::move(*err));
            // A ch column turns clusters into units on electrodes. Without one, the file only adds
            // to the set of listed ids.
            haveChannels = table.column("ch") >= 0;
            std::map<std::int64_t, std::string> ids;
            if (haveChannels) {
                if (auto err = ClusterColumn(table, "cluster_id", "id", "ch", channels))
                    return Failed(std::move(*err));
                for (const auto& [id, ch] : channels)
                    listed.insert(id);
            } else {
                // Without ch, the id column is read as both key and value: only the keys are
                // wanted. If neither cluster_id nor id is there, the error names id.
                const char* idName = table.column("cluster_id") >= 0 ? "cluster_id" : "id";
                if (auto err = ClusterColumn(table, idName, nullptr, idName, ids))
                    return Failed(std::move(*err));
                for (const auto& [id, same] : ids)
                    listed.insert(id);
            }
        }
    }

    // First pass: spikes per cluster, so that every unit's column is sized once.
    ClusterTally tally;
    // Reused in the second pass for the same blocks of ids.
    std::vector<std::int64_t> ids(kBlock);
    for (std::uint64_t done = 0; done < spikes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, spikes - done));
        if (auto err = clusters.read(ids.data(), n)) return Failed(std::move(*err));
        for (std::size_t i = 0; i < n; ++i) {
            // Checked here so that the tally and the slot tables below only ever see ids of 0 or
            // more.
            if (ids[i] < 0)
                return Failed(MakeError(clusters.path(), 0, {},
                                        "value " + std::to_string(done + i) + " (" +
                                            std::to_string(ids[i]) + ") is no cluster id"));
            tally.add(ids[i]);
        }
        done += n;
    }
    std::map<std::int64_t, std::uint64_t> counts;
    // The ordered map puts the clusters in ascending id, whichever store the tally kept them in.
    tally.forEach([&](std::int64_t id, std::uint64_t n) { counts[id] = n; });
    // A listed cluster with no spikes joins with 0; try_emplace leaves the count of a cluster that
    // has spikes unchanged.
    for (std::int64_t id : listed)
        counts.try_emplace(id, 0);

    ImportOutcome out;
    std::vector<FoundUnit> units;
    std::vector<std::int64_t> leftOut;
    std::uint64_t leftOutSpikes = 0;
    // Slot of each kept cluster's unit, or -1. Only ids the tally saw fall in the dense range, and
    // listed ids beyond it go to sparseSlot.
    std::vector<int> denseSlot(tally.denseSize(), -1);
    std::unordered_map<std::int64_t, int> sparseSlot;
    for (const auto& [id, n] : counts) {
        const auto label = labels.find(id);
        // A cluster without a label gets an empty text: LeaveOutNoise keeps it, OnlyGood leaves it
        // out.
        const std::string l = label == labels.end() ? std::string() : Lower(label->second);
        const bool keep = options.clusters == ClusterChoice::KeepNoise ||
                          (options.clusters == ClusterChoice::LeaveOutNoise && l != "noise") ||
                          (options.clusters == ClusterChoice::OnlyGood && l == "good");
        if (!keep) {
            leftOut.push_back(id);
            leftOutSpikes += n;
            continue;
        }
        FoundUnit unit;
        unit.name = "cluster " + std::to_string(id);
        if (haveChannels) {
            const auto ch = channels.find(id);
            std::int64_t e = 0;
            // An empty ch cell leaves the unit's electrode as FoundUnit sets it by default; only
            // non-empty cells are checked.
            if (ch != channels.end() && !ch->second.empty()) {
                if (!ParseWhole(ch->second, e))
                    return Failed(MakeError(Join(dir, "cluster_info.tsv"), 0, ch->second,
                                            "cluster " + std::to_string(id) + ": the channel '" +
                                                QuotedPrefix(ch->second) +
                                                "' is not a whole number"));
                unit.electrode = e;
            }
        }
        // n is the count from the first pass, so pushing the times below needs no growth.
        unit.times.reserve(static_cast<std::size_t>(n));
        const int slot = static_cast<int>(units.size());
        if (static_cast<std::size_t>(id) < denseSlot.size())
            denseSlot[static_cast<std::size_t>(id)] = slot;
        else
            sparseSlot[id] = slot;
        units.push_back(std::move(unit));
    }
    if (!leftOut.empty()) {
        // labelFile names the table that gave the labels. leftOut can only fill under
        // LeaveOutNoise or OnlyGood, and both need a label file to leave anything out.
        out.notes.push_back(
            "Left out " + std::to_string(leftOut.size()) +
            (leftOut.size() == 1 ? " cluster " : " clusters ") +
            (options.clusters == ClusterChoice::OnlyGood ? "not labelled good"
                                                         : "labelled noise") +
            " in " + labelFile + ", with " + std::to_string(leftOutSpikes) +
            (leftOutSpikes == 1 ? " spike" : " spikes") + ": " + ListOfIds(leftOut));
    }

    // Second pass: every spike to its unit, in the file's order.
    if (auto err = clusters.rewind()) return Failed(std::move(*err));
    // Both arrays are read in step, block by block, so ids[i] and samples[i] always belong to the
    // same spike.
    std::vector<double> samples(kBlock);
    for (std::uint64_t done = 0; done < spikes;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, spikes - done));
        if (auto err = clusters.read(ids.data(), n)) return Failed(std::move(*err));
        if (auto err = times.read(samples.data(), n)) return Failed(std::move(*err));
        for (std::size_t i = 0; i < n; ++i) {
            const double s = samples[i];
            // The comparison is written so that NaN fails it too.
            if (!(s >= 0.0) || !std::isfinite(s))
                return Failed(MakeError(times.path(), 0, {},
                                        "value " + std::to_string(done + i) +
                                            " is no sample number (below 0, or not finite)"));
            const std::int64_t id = ids[i];
            int slot = -1;
            // An id past the dense table is looked up in sparseSlot; an id of a left-out cluster
            // finds no slot and its spike is skipped.
            if (static_cast<std::uint64_t>(id) < denseSlot.size()) {
                slot = denseSlot[static_cast<std::size_t>(id)];
            } else if (const auto at = sparseSlot.find(id); at != sparseSlot.end()) {
                slot = at->second;
            }
            // Division, not a product with 1 / rate: times on the sample grid come out as
            // the decimals they are.
            if (slot >= 0) units[static_cast<std::size_t>(slot)].times.push_back(s / rate);
        }
        done += n;
    }

    // A ch column places units by electrode, and otherwise each cluster gets a column of its own,
    // in ascending id.
    PlaceUnits(units, haveChannels ? UnitPlacement::ByElectrode : UnitPlacement::ByColumn,
               options, out.data, out.notes);
    // The data read is kept in out.data even when the error is set.
    if (out.data.TotalSpikes() == 0) out.error = MakeError(dir, 0, {}, kNoSpikeRecords);
    return out;
}

bool WriteFile(const std::string& path, std::string_view bytes, std::string* error) {
    return WriteFileAtomically(path, bytes, error);
}

} // namespace

// Running out of memory while reading becomes an ordinary import failure instead of an exception.
ImportOutcome ReadSorterFolder(const std::string& dir, const ImportOptions& options) {
    return Guarded(dir, [&] { return SorterFolderOutcome(dir, options); });
}

bool WriteSorterFolder(const std::string& dir, const DataSet& data, double sampleRate,
                       std::string* error) {
    std::error_code ec;
    // The folder is created before the sample rate is checked.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        *error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) {
        *error = "the sample rate must be above 0";
        return false;
    }
    struct Spike {
        std::uint64_t sample;
        std::int32_t cluster;
    };
    std::vector<Spike> spikes;
    spikes.reserve(data.TotalSpikes());
    // Units 1..last: index 0 is never written, and units past kMaxUnits are ignored.
    const int last = std::min<int>(kMaxUnits, static_cast<int>(data.SpikeTimes.size()) - 1);
    for (int u = 1; u <= last; ++u) {
        for (double t : data.SpikeTimes[u]) {
            // 0 marks a dismissed spike, as in the CSV export.
            if (t == 0.0) continue;
            // Rounded to the nearest sample: 0.5 s at 30000 Hz gives sample 15000.
            const double s = std::nearbyint(t * sampleRate);
            // 9e18 stays below the largest 64-bit integer, so the conversion below cannot
            // overflow.
            if (!(s >= 0.0) || s > 9.0e18) {
                *error = "unit " + std::to_string(u) + " has a time no sample number can hold";
                return false;
            }
            // The cluster id is the unit index itself.
            spikes.push_back({static_cast<std::uint64_t>(s), u});
        }
    }
    // Sorters list spikes in time order.
    std::stable_sort(spikes.begin(), spikes.end(),
                     [](const Spike& a, const Spike& b) { return a.sample < b.sample; });
    std::vector<std::uint64_t> samples(spikes.size());
    std::vector<std::int32_t> clusters(spikes.size());
    for (std::size_t i = 0; i < spikes.size(); ++i) {
        samples[i] = spikes[i].sample;
        clusters[i] = spikes[i].cluster;
    }
    // Frees the paired list before the file texts are built.
    std::vector<Spike>().swap(spikes);

    // The clusters cluster_info.tsv lists: every unit, and an electrode's missing sub-units
    // below its last one, so that the order on each electrode gives back the same codes.
    std::vector<int> listed;
    // A multicolumn data set lists every column up to UnitCount, capped at last.
    if (data.MulticolumnMode) {
        for (int u = 1; u <= std::min(last, std::max(data.UnitCount, 0)); ++u)
            listed.push_back(u);
    } else {
        // For each electrode, the highest sub-unit among its units with spikes.
        std::map<int, int> lastSubunit;
        for (int u = 1; u <= last; ++u)
            if (!data.SpikeTimes[u].empty()) lastSubunit[ElectrodeOf(u)] = SubunitOf(u);
        for (const auto& [e, s] : lastSubunit)
            for (int k = e == 0 ? 1 : 0; k <= s; ++k)
                listed.push_back(UnitCode(e, k));
    }
    std::string info = data.MulticolumnMode ? "cluster_id\tgroup\tn_spikes\n"
                                            : "cluster_id\tch\tgroup\tn_spikes\n";
    std::string group = "cluster_id\tgroup\n";
    for (int u : listed) {
        std::size_t n = 0;
        for (double t : data.SpikeTimes[u])
            n += t != 0.0;
        info += std::to_string(u) + "\t";
        if (!data.MulticolumnMode) info += std::to_string(ElectrodeOf(u)) + "\t";
        info += "good\t" + std::to_string(n) + "\n";
        group += std::to_string(u) + "\tgood\n";
    }
    char rate[64];
    // %.17g keeps every bit of the double, so the rate reads back exactly.
    std::snprintf(rate, sizeof rate, "%.17g", sampleRate);
    std::string params = "# Spike times only: there is no raw data file.\n";
    params += "sample_rate = " + std::string(rate) +
              (std::string(rate).find_first_of(".e") == std::string::npos ? ".0" : "") + "\n";
    // The && chain stops at the first failed write; files written before it stay replaced.
    return WriteFile(Join(dir, "params.py"), params, error) &&
           WriteFile(Join(dir, "spike_times.npy"),
                     NpyFileBytes("u8", samples.data(), samples.size(), 8), error) &&
           WriteFile(Join(dir, "spike_clusters.npy"),
                     NpyFileBytes("i4", clusters.data(), clusters.size(), 4), error) &&
           WriteFile(Join(dir, "cluster_group.tsv"), group, error) &&
           WriteFile(Join(dir, "cluster_info.tsv"), info, error);
}

} // namespace quorvex
