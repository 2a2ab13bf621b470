/*
 * Reads the spike times, unit ids, electrodes and trials of an NWB 2 file into an ImportOutcome.
 * NwbReader keeps the path, the options and the open HDF5 file; read() opens the file, then takes
 * the objects in a fixed order: spike times and their index, ids, each unit's electrode row, the
 * electrodes table's ids and names, the channel map, trials, and finally each unit's slice of
 * spike times. The helper methods each open and check one dataset and return an ImportError naming
 * that object rather than throwing. PlaceUnits then turns the found units into the data set, by
 * electrode or by column.
 */
#include "NwbFile.h"

#include "ChannelMap.h"
#include "Hdf5Objects.h"
#include "ReaderText.h"
#include "UnitNumbering.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace quorvex {

namespace {

using namespace importtext;
using namespace hdf5;

// Values of /units/electrodes are row numbers in this table, not electrode numbers; its id column
// gives the numbers.
constexpr char kElectrodesTable[] = "/general/extracellular_ephys/electrodes";

// file_ is set in read() and every helper reads through it, so the helpers are only called after
// read() has opened the file.
class NwbReader {
public:
    NwbReader(const std::string& path, const ImportOptions& options)
        : path_(path), options_(options) {}

    ImportOutcome read();

private:
    ImportError error(const std::string& place, std::string message) const {
        return MakeError(path_, 0, place, std::move(message));
    }
    // Whether every group on the way to the object and the object itself exist: HDF5 fails,
    // rather than answers no, for a path through a missing group.
    bool exists(const std::string& objectPath) const;
    // A one-dimensional dataset and its length.
    std::optional<ImportError> open(const std::string& objectPath, Dataset& out,
                                    hsize_t& length) const;
    // Opens the dataset and checks its class: with whole only integers pass, otherwise integers or
    // floats. The dataset is left open in dataset for the caller's own reads, and length is its
    // single extent.
    std::optional<ImportError> numbers(const std::string& objectPath, bool whole,
                                       Dataset& dataset, hsize_t& length) const;
    std::optional<ImportError> readWhole(const std::string& objectPath,
                                         std::vector<std::int64_t>& out) const;
    std::optional<ImportError> readReal(const std::string& objectPath,
                                        std::vector<double>& out) const;
    std::optional<ImportError> readNames(const std::string& objectPath,
                                         std::vector<std::string>& out) const;
    // A ragged column's index: n ends that never go back, the last one the data's length.
    std::optional<ImportError> readIndex(const std::string& objectPath, hsize_t dataLength,
                                         std::vector<std::int64_t>& out) const;

    std::string path_;
    const ImportOptions& options_;
    File file_;
};

// Checks each prefix ending before a '/', starting the search at 1 so the leading '/' of an
// absolute path makes no empty prefix; for "/units/spike_times" it checks "/units" and then the
// full path. H5Oexists_by_name also rules out a link that leads to no object.
bool NwbReader::exists(const std::string& objectPath) const {
    std::size_t at = 0;
    while ((at = objectPath.find('/', at + 1)) != std::string::npos)
        if (H5Lexists(file_.get(), objectPath.substr(0, at).c_str(), H5P_DEFAULT) <= 0)
            return false;
    return H5Lexists(file_.get(), objectPath.c_str(), H5P_DEFAULT) > 0 &&
           H5Oexists_by_name(file_.get(), objectPath.c_str(), H5P_DEFAULT) > 0;
}

std::optional<ImportError> NwbReader::open(const std::string& objectPath, Dataset& out,
                                           hsize_t& length) const {
    // Checked first so a missing object gets "missing" rather than the failure of H5Oopen.
    if (!exists(objectPath)) return error(objectPath, "missing");
    {
        // The object is opened only to learn its type, so that a group gets "not a dataset", and
        // is closed at the end of this block before the dataset is opened.
        const Object object(H5Oopen(file_.get(), objectPath.c_str(), H5P_DEFAULT));
        if (!object.valid() || H5Iget_type(object.get()) != H5I_DATASET)
            return error(objectPath, "not a dataset");
    }
    out = Dataset(H5Dopen2(file_.get(), objectPath.c_str(), H5P_DEFAULT));
    if (!out.valid()) return error(objectPath, "cannot be opened");
    const Space space(H5Dget_space(out.get()));
    const int rank = H5Sget_simple_extent_ndims(space.get());
    // A scalar has rank 0 and is refused here as well as a table of two or more dimensions.
    if (rank != 1)
        return error(objectPath, "has " + std::to_string(rank) +
                                     " dimensions where a table column has one");
    if (H5Sget_simple_extent_dims(space.get(), &length, nullptr) < 0)
        return error(objectPath, "cannot be read");
    return std::nullopt;
}

std::optional<ImportError> NwbReader::numbers(const std::string& objectPath, bool whole,
                                              Dataset& dataset, hsize_t& length) const {
    if (auto err = open(objectPath, dataset, length)) return err;
    const Type type(H5Dget_type(dataset.get()));
    const H5T_class_t kind = H5Tget_class(type.get());
    // Integers pass even where reals are wanted: H5Dread converts them to the native double type.
    if (kind == H5T_INTEGER || (!whole && kind == H5T_FLOAT)) return std::nullopt;
    return error(objectPath, whole ? "holds no whole numbers" : "holds no numbers");
}

std::optional<ImportError> NwbReader::readWhole(const std::string& objectPath,
                                                std::vector<std::int64_t>& out) const {
    Dataset d;
    hsize_t n = 0;
    if (auto err = numbers(objectPath, true, d, n)) return err;
    // For an empty dataset the vector is left empty and no read is made.
    out.resize(static_cast<std::size_t>(n));
    if (n > 0 && H5Dread(d.get(), H5T_NATIVE_INT64, H5S_ALL, H5S_ALL, H5P_DEFAULT, out.data()) < 0)
        return error(objectPath, "cannot be read");
    return std::nullopt;
}

std::optional<ImportError> NwbReader::readReal(const std::string& objectPath,
                                               std::vector<double>& out) const {
    Dataset d;
    hsize_t n = 0;
    if (auto err = numbers(objectPath, false, d, n)) return err;
    out.resize(static_cast<std::size_t>(n));
    if (n > 0 &&
        H5Dread(d.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, out.data()) < 0)
        return error(objectPath, "cannot be read");
    return std::nullopt;
}

std::optional<ImportError> NwbReader::readNames(const std::string& objectPath,
                                                std::vector<std::string>& out) const {
    Dataset d;
    hsize_t n = 0;
    if (auto err = open(objectPath, d, n)) return err;
    const Type type(H5Dget_type(d.get()));
    const H5T_class_t kind = H5Tget_class(type.get());
    out.clear();
    // Integer names become their decimal text, so 7 is named "7" and can be looked up in a channel
    // map.
    if (kind == H5T_INTEGER) {
        // Names that are numbers: the text they are written with.
        std::vector<std::int64_t> values;
        if (auto err = readWhole(objectPath, values)) return err;
        for (std::int64_t v : values)
            out.push_back(std::to_string(v));
        return std::nullopt;
    }
    if (kind != H5T_STRING) return error(objectPath, "holds no names (neither text nor numbers)");
    if (n == 0) return std::nullopt;
    // Variable-length strings: the memory type takes the file's character set so HDF5 makes no
    // conversion. HDF5 allocates each string; they are copied into out and then reclaimed. A null
    // entry becomes an empty name. These names are not trimmed, unlike the fixed-length ones
    // below.
    if (H5Tis_variable_str(type.get()) > 0) {
        const Type memory(H5Tcopy(H5T_C_S1));
        H5Tset_size(memory.get(), H5T_VARIABLE);
        H5Tset_cset(memory.get(), H5Tget_cset(type.get()));
        std::vector<char*> texts(static_cast<std::size_t>(n), nullptr);
        if (H5Dread(d.get(), memory.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, texts.data()) < 0)
            return error(objectPath, "cannot be read");
        for (const char* t : texts)
            out.emplace_back(t ? t : "");
        const Space space(H5Dget_space(d.get()));
        H5Dvlen_reclaim(memory.get(), space.get(), H5P_DEFAULT, texts.data());
        return std::nullopt;
    }
    // Fixed-length strings: each of the n elements takes size bytes, cut at the first nul and
    // trimmed of blanks; size 8 holding "ch1" and five nuls gives "ch1". Sizes above 65536 bytes
    // are refused before the buffer of n times size is made.
    const std::size_t size = H5Tget_size(type.get());
    if (size == 0 || size > (std::size_t(1) << 16)) return error(objectPath, "holds no names");
    std::vector<char> buffer(static_cast<std::size_t>(n) * size);
    if (H5Dread(d.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer.data()) < 0)
        return error(objectPath, "cannot be read");
    for (std::size_t i = 0; i < n; ++i) {
        std::string_view s(buffer.data() + i * size, size);
        s = s.substr(0, std::min(s.find('\0'), s.size()));
        out.emplace_back(TrimBlanks(s));
    }
    return std::nullopt;
}

// Row i of the data runs from the previous end (0 for the first row) to out[i]. For ends {3, 3, 5}
// over 5 values: row 0 holds values 0 to 2, row 1 none, row 2 values 3 and 4. Since before starts
// at 0, a negative first end fails as going back, and an empty index passes only when the data is
// empty too.
std::optional<ImportError> NwbReader::readIndex(const std::string& objectPath,
                                                hsize_t dataLength,
                                                std::vector<std::int64_t>& out) const {
    if (auto err = readWhole(objectPath, out)) return err;
    std::int64_t before = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] < before)
            return error(objectPath, "goes back at row " + std::to_string(i) + " (" +
                                         std::to_string(out[i]) + " after " +
                                         std::to_string(before) + ")");
        before = out[i];
    }
    if (static_cast<hsize_t>(before) != dataLength)
        return error(objectPath, "ends at " + std::to_string(before) + " but the column it " +
                                     "indexes holds " + std::to_string(dataLength) + " values");
    return std::nullopt;
}

ImportOutcome NwbReader::read() {
    std::error_code ec;
    // The error_code overload keeps filesystem from throwing on a path it cannot inspect.
    if (!std::filesystem::exists(path_, ec)) return Failed(MakeError(path_, 0, {}, "File not found"));
    Quiet();
    if (H5Fis_hdf5(path_.c_str()) <= 0)
        return Failed(MakeError(path_, 0, {}, "Not an HDF5 file, as every NWB 2 file is"));
    file_ = File(H5Fopen(path_.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT));
    if (!file_.valid()) return Failed(MakeError(path_, 0, {}, "The HDF5 file cannot be opened"));

    // The group and the column are tested apart so the message says which is absent.
    if (!exists("/units"))
        return Failed(error("/units", "No units table: the file holds no sorted spikes"));
    if (!exists("/units/spike_times"))
        return Failed(error("/units/spike_times", "The units table has no spike times"));
    Dataset times;
    hsize_t spikeCount = 0;
    // spikeCount is the column's length, which the index's last end must equal.
    if (auto err = numbers("/units/spike_times", false, times, spikeCount))
        return Failed(std::move(*err));
    if (!exists("/units/spike_times_index"))
        return Failed(error("/units/spike_times_index",
                            "missing: without it the spike times cannot be told apart by unit"));
    std::vector<std::int64_t> ends;
    if (auto err = readIndex("/units/spike_times_index", spikeCount, ends))
        return Failed(std::move(*err));
    // The number of units is the number of ends in the index; ids and electrodes must agree with
    // it.
    const std::size_t unitCount = ends.size();

    std::vector<std::int64_t> ids;
    // Without /units/id each unit's id is its row number, 0 upward.
    if (exists("/units/id")) {
        if (auto err = readWhole("/units/id", ids)) return Failed(std::move(*err));
        if (ids.size() != unitCount)
            return Failed(error("/units/id", "holds " + std::to_string(ids.size()) +
                                                 " ids for " + std::to_string(unitCount) +
                                                 " units"));
    } else {
        for (std::size_t i = 0; i < unitCount; ++i)
            ids.push_back(static_cast<std::int64_t>(i));
    }

    ImportOutcome out;
    // Each unit's electrode as a row of the electrodes table; -1 for none.
    const bool withElectrodes = exists("/units/electrodes");
    std::vector<std::int64_t> unitRow(unitCount, -1);
    // Counts units whose index gives them more than one electrode row; they are reported in a note
    // after reading.
    std::size_t spanning = 0;
    if (withElectrodes) {
        std::vector<std::int64_t> rows;
        if (auto err = readWhole("/units/electrodes", rows)) return Failed(std::move(*err));
        // Only negative rows are refused here; rows past the table's end are checked below, and
        // only when the table exists.
        for (std::size_t k = 0; k < rows.size(); ++k)
            if (rows[k] < 0)
                return Failed(error("/units/electrodes", "value " + std::to_string(k) + " (" +
                                                             std::to_string(rows[k]) +
                                                             ") is no row of the electrodes table"));
        // With an index, a unit's first row is its electrode and a unit with no rows keeps -1. For
        // rowEnds {1, 3, 3}: unit 0 takes rows[0], unit 1 takes rows[1] and counts as spanning,
        // unit 2 has none.
        if (exists("/units/electrodes_index")) {
            std::vector<std::int64_t> rowEnds;
            if (auto err = readIndex("/units/electrodes_index", rows.size(), rowEnds))
                return Failed(std::move(*err));
            if (rowEnds.size() != unitCount)
                return Failed(error("/units/electrodes_index",
                                    "holds " + std::to_string(rowEnds.size()) + " rows for " +
                                        std::to_string(unitCount) + " units"));
            for (std::size_t i = 0; i < unitCount; ++i) {
                const std::int64_t first = i == 0 ? 0 : rowEnds[i - 1];
                if (first < rowEnds[i]) unitRow[i] = rows[static_cast<std::size_t>(first)];
                if (rowEnds[i] - first > 1) ++spanning;
            }
        } else {
            // Without an index, the column must hold exactly one row per unit.
            if (rows.size() != unitCount)
                return Failed(error("/units/electrodes",
                                    "holds " + std::to_string(rows.size()) + " rows for " +
                                        std::to_string(unitCount) + " units"));
            unitRow = rows;
        }
    }

    // The electrodes table: numbers by id, names for a channel map.
    std::vector<std::int64_t> electrodeIds;
    std::vector<std::string> names;
    std::string namesPath;
    // The table counts as present when its id column does; without it a unit's row number serves
    // as its electrode number.
    const bool haveTable = exists(std::string(kElectrodesTable) + "/id");
    if (withElectrodes && haveTable) {
        if (auto err = readWhole(std::string(kElectrodesTable) + "/id", electrodeIds))
            return Failed(std::move(*err));
        // The first column present is used, in this order; a column that exists but cannot be read
        // as names fails the import rather than falling through to the next.
        for (const char* column : {"label", "channel_name", "name"}) {
            const std::string p = std::string(kElectrodesTable) + "/" + column;
            if (!exists(p)) continue;
            if (auto err = readNames(p, names)) return Failed(std::move(*err));
            if (names.size() != electrodeIds.size())
                return Failed(error(p, "holds " + std::to_string(names.size()) + " names for " +
                                           std::to_string(electrodeIds.size()) + " electrodes"));
            namesPath = p;
            break;
        }
        // Every unit row must lie within the table, since rows index both electrodeIds and names
        // below.
        for (std::size_t i = 0; i < unitCount; ++i)
            if (unitRow[i] >= static_cast<std::int64_t>(electrodeIds.size()))
                return Failed(error("/units/electrodes",
                                    "unit " + std::to_string(ids[i]) + " lies on row " +
                                        std::to_string(unitRow[i]) + " of an electrodes table of " +
                                        std::to_string(electrodeIds.size()) + " rows"));
    }

    ChannelMap map;
    bool mapped = false;
    // A map given for units without electrodes is ignored with a note; with electrodes it needs a
    // names column before the map file is read.
    if (!options_.channelMap.empty()) {
        if (!withElectrodes) {
            out.notes.push_back("The channel map " + options_.channelMap +
                                " was not used: the units of " + path_ + " have no electrodes");
        } else {
            if (namesPath.empty())
                return Failed(error(kElectrodesTable,
                                    "The electrodes table names no electrode (no label, "
                                    "channel_name or name column) for the channel map"));
            if (auto err = ReadChannelMap(options_.channelMap, options_.gridColumns, map))
                return Failed(std::move(*err));
            mapped = true;
        }
    }

    // Trials: onset and end records, coded like a pairs file's marks.
    if (exists("/intervals/trials")) {
        std::vector<double> starts;
        std::vector<double> stops;
        if (auto err = readReal("/intervals/trials/start_time", starts)) return Failed(std::move(*err));
        if (auto err = readReal("/intervals/trials/stop_time", stops)) return Failed(std::move(*err));
        if (starts.size() != stops.size())
            return Failed(error("/intervals/trials/stop_time",
                                "holds " + std::to_string(stops.size()) + " times for " +
                                    std::to_string(starts.size()) + " trials"));
        const double onset =
            IdentifierStimulusCode(options_.identifier1, options_.decimalPoint, 100.0);
        const double end = IdentifierStimulusCode(options_.identifier2, options_.decimalPoint, 200.0);
        // A stimulus record at time 0 ends the stimulus table of the exchange files; a trial
        // that starts with the recording is an event all the same.
        std::size_t zeros = 0;
        // Replaces a time of exactly 0 with kPlaceholderRecordingTime and counts each one for the
        // note below.
        const auto time = [&](double t) {
            if (t != 0.0) return t;
            ++zeros;
            return kPlaceholderRecordingTime;
        };
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // Infinite times fail; a NaN start or stop only drops that one record, so a trial may
            // give an onset without an end or the reverse.
            if (std::isinf(starts[i]) || std::isinf(stops[i]))
                return Failed(error("/intervals/trials", "trial " + std::to_string(i) +
                                                             " has an infinite time"));
            // Records go in trial order, each trial's onset before its end.
            if (!std::isnan(starts[i])) out.data.StimTable.push_back({time(starts[i]), onset});
            if (!std::isnan(stops[i])) out.data.StimTable.push_back({time(stops[i]), end});
        }
        if (zeros > 0)
            out.notes.push_back(std::to_string(zeros) + (zeros == 1 ? " trial time" : " trial times") +
                                " of 0 read as 0.0001 s: a stimulus record at time 0 would end "
                                "the stimulus table");
    }

    std::vector<FoundUnit> units(unitCount);
    // One file dataspace is reused for every unit: H5S_SELECT_SET replaces the last unit's
    // selection.
    const Space fileSpace(H5Dget_space(times.get()));
    for (std::size_t i = 0; i < unitCount; ++i) {
        FoundUnit& unit = units[i];
        unit.name = "unit id " + std::to_string(ids[i]);
        const std::int64_t row = unitRow[i];
        if (withElectrodes && row >= 0) {
            if (mapped) {
                const std::string& name = names[static_cast<std::size_t>(row)];
                unit.name += " (electrode \"" + name + "\")";
                if (const auto e = map.ElectrodeOf(name)) {
                    unit.electrode = *e;
                    unit.electrodeFromMap = true;
                } else {
                    unit.notInMap = true;
                }
            } else {
                // With a table the electrode is the row's id; with no table it is the row number
                // itself.
                unit.electrode = haveTable ? electrodeIds[static_cast<std::size_t>(row)] : row;
            }
        }
        // With ends {3, 3, 5}, unit 1 gets first 3 and count 0 and is skipped, unit 2 first 3 and
        // count 2. A skipped unit still stays in units with its name and electrode.
        const hsize_t first = i == 0 ? 0 : static_cast<hsize_t>(ends[i - 1]);
        const hsize_t count = static_cast<hsize_t>(ends[i]) - first;
        if (count == 0) continue;
        unit.times.resize(static_cast<std::size_t>(count));
        // Straight into the unit's own column: the file's times are never in memory twice.
        const Space memory(H5Screate_simple(1, &count, nullptr));
        if (H5Sselect_hyperslab(fileSpace.get(), H5S_SELECT_SET, &first, nullptr, &count,
                                nullptr) < 0 ||
            H5Dread(times.get(), H5T_NATIVE_DOUBLE, memory.get(), fileSpace.get(), H5P_DEFAULT,
                    unit.times.data()) < 0)
            return Failed(error("/units/spike_times", "cannot be read"));
        // The error gives the value's position in the whole column, first + k, not within the
        // unit.
        for (std::size_t k = 0; k < unit.times.size(); ++k)
            if (!std::isfinite(unit.times[k]))
                return Failed(error("/units/spike_times",
                                    "value " + std::to_string(first + k) + " of unit id " +
                                        std::to_string(ids[i]) + " is not a finite time"));
    }
    if (spanning > 0)
        out.notes.push_back(std::to_string(spanning) +
                            (spanning == 1 ? " unit lies" : " units lie") +
                            " on several electrodes; each was placed on its first");

    // ByElectrode is chosen whenever /units/electrodes exists, even if some units have no row.
    PlaceUnits(units, withElectrodes ? UnitPlacement::ByElectrode : UnitPlacement::ByColumn,
               options_, out.data, out.notes);
    // With no spikes the outcome still carries the data and notes, but with the error set.
    if (out.data.TotalSpikes() == 0) out.error = MakeError(path_, 0, {}, kNoSpikeRecords);
    return out;
}

} // namespace

// A fresh reader is made per call, so nothing is kept between imports, and the options reference
// lives only as long as this call.
ImportOutcome ReadNwbFile(const std::string& path, const ImportOptions& options) {
    return Guarded(path, [&] { return NwbReader(path, options).read(); });
}

} // namespace quorvex
