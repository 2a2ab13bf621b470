/*
 * Writes a data set as an NWB file through the HDF5 C library. Writer holds the file id and makes
 * the pieces every object needs: groups, UTF-8 string attributes and datasets, object references,
 * numeric columns, and the namespace, type and object id attributes; Check turns any failed HDF5
 * call into a WriteFailure. WriteFile first picks the unit codes and pairs stimulus records into
 * trials, then writes the file's own fields, the electrodes table for a pairs data set, the units
 * table and the trials table. WriteNwbFile runs WriteFile on a temporary file and renames it over
 * the target only once it is closed without error.
 */
#include "NwbFile.h"

#include "Hdf5Objects.h"
#include "UnitNumbering.h"
#include "exchange/AtomicFileWrite.h"
#include "exchange/UnitCode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <random>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace quorvex {

namespace {

using namespace hdf5;

// Written as the root group's nwb_version attribute.
constexpr char kNwbVersion[] = "2.7.0";
constexpr char kElectrodesTable[] = "/general/extracellular_ephys/electrodes";

// A failed HDF5 call, with what was being written; turned into the error message at the end.
struct WriteFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// HDF5 returns a negative id on failure; the throw lets WriteFile go on without testing each step,
// and WriteNwbFile puts the text after "could not".
hid_t Check(hid_t id, const std::string& what) {
    if (id < 0) throw WriteFailure(what);
    return id;
}

// The message joins the action and the object, as "write /units/spike_times".
void Check(herr_t status, const char* what, const std::string& object) {
    if (status < 0) throw WriteFailure(std::string(what) + " " + object);
}

// Two 64-bit draws give the 128 bits: hi fills the first three groups (32, 16 and 16 bits), lo the
// last two (16 and 48 bits), printed in hexadecimal as 8-4-4-4-12 digits.
std::string Uuid4(std::mt19937_64& random) {
    std::uint64_t hi = random();
    std::uint64_t lo = random();
    hi = (hi & ~0xF000ull) | 0x4000ull;                    // version 4
    lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48); // the RFC 4122 variant
    char text[40];
    std::snprintf(text, sizeof text, "%08llx-%04llx-%04llx-%04llx-%012llx",
                  static_cast<unsigned long long>(hi >> 32),
                  static_cast<unsigned long long>((hi >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(hi & 0xFFFF),
                  static_cast<unsigned long long>(lo >> 48),
                  static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return text;
}

// The time in UTC, with the offset written out; gmtime_r is the POSIX thread-safe form.
std::string NowIso8601() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    return text;
}

class Writer {
public:
    // random_ is seeded once from std::random_device and supplies every object_id and the file
    // identifier.
    explicit Writer(hid_t file) : file_(file), random_(std::random_device{}()) {}

    // H5Gcreate2 fails when the group exists or its parent does not, so parents are made first and
    // no group is made twice.
    Group group(const std::string& path) {
        return Group(Check(H5Gcreate2(file_, path.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
                           "create the group " + path));
    }

    // A scalar attribute of one variable-length UTF-8 string; for such a type H5Awrite takes the
    // address of a pointer to the text.
    void text(hid_t object, const char* name, const std::string& value) {
        const Type type = textType();
        const Space space(Check(H5Screate(H5S_SCALAR), "make a dataspace"));
        const Attribute a(Check(
            H5Acreate2(object, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT),
            std::string("create the attribute ") + name));
        const char* p = value.c_str();
        Check(H5Awrite(a.get(), type.get(), &p), "write the attribute", name);
    }

    // An array attribute, as colnames; the pointers stay valid because values outlives the write.
    void texts(hid_t object, const char* name, const std::vector<std::string>& values) {
        const Type type = textType();
        const hsize_t n = values.size();
        const Space space(Check(H5Screate_simple(1, &n, nullptr), "make a dataspace"));
        const Attribute a(Check(
            H5Acreate2(object, name, type.get(), space.get(), H5P_DEFAULT, H5P_DEFAULT),
            std::string("create the attribute ") + name));
        std::vector<const char*> p;
        for (const std::string& v : values)
            p.push_back(v.c_str());
        Check(H5Awrite(a.get(), type.get(), p.data()), "write the attribute", name);
    }

    // The target must already exist when the reference is made, so columns and tables are written
    // before the index or region that refers to them.
    void reference(hid_t object, const char* name, const std::string& target) {
        hobj_ref_t ref;
        Check(H5Rcreate(&ref, file_, target.c_str(), H5R_OBJECT, -1), "refer to", target);
        const Space space(Check(H5Screate(H5S_SCALAR), "make a dataspace"));
        const Attribute a(Check(H5Acreate2(object, name, H5T_STD_REF_OBJ, space.get(),
                                           H5P_DEFAULT, H5P_DEFAULT),
                                std::string("create the attribute ") + name));
        Check(H5Awrite(a.get(), H5T_STD_REF_OBJ, &ref), "write the attribute", name);
    }

    // The attributes every NWB and hdmf type carries.
    void typed(hid_t object, const char* type, const char* space) {
        text(object, "namespace", space);
        text(object, "neurodata_type", type);
        // Each call draws a new UUID, so no two objects share an object_id.
        text(object, "object_id", Uuid4(random_));
    }

    // With scalar the dataspace holds one element, so only values[0] is written; used for
    // /identifier and the session fields. Otherwise a 1-D dataset of values.size() strings, the
    // write skipped when it is empty.
    Dataset textData(const std::string& path, const std::vector<std::string>& values,
                     bool scalar = false) {
        const Type type = textType();
        const hsize_t n = values.size();
        const Space space(Check(scalar ? H5Screate(H5S_SCALAR) : H5Screate_simple(1, &n, nullptr),
                                "make a dataspace"));
        Dataset d(Check(H5Dcreate2(file_, path.c_str(), type.get(), space.get(), H5P_DEFAULT,
                                   H5P_DEFAULT, H5P_DEFAULT),
                        "create " + path));
        std::vector<const char*> p;
        for (const std::string& v : values)
            p.push_back(v.c_str());
        if (!p.empty())
            Check(H5Dwrite(d.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT, p.data()),
                  "write", path);
        return d;
    }

    // A one-dimensional dataset of n values of the file type; data (of the memory type) may
    // be null for one written in slices afterwards.
    Dataset numbers(const std::string& path, hid_t fileType, hid_t memoryType, std::size_t n,
                    const void* data) {
        const hsize_t length = n;
        const Space space(Check(H5Screate_simple(1, &length, nullptr), "make a dataspace"));
        Dataset d(Check(H5Dcreate2(file_, path.c_str(), fileType, space.get(), H5P_DEFAULT,
                                   H5P_DEFAULT, H5P_DEFAULT),
                        "create " + path));
        // Passing null leaves the dataset to be filled afterwards, as /units/spike_times is filled
        // unit by unit.
        if (data && n > 0)
            Check(H5Dwrite(d.get(), memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, data), "write",
                  path);
        return d;
    }

    // A column of a table: a dataset of the hdmf type VectorData with its description.
    template <typename D> D column(D d, const char* description, const char* type = "VectorData") {
        text(d.get(), "description", description);
        typed(d.get(), type, "hdmf-common");
        return d;
    }

    // n is the dataset's length and values must hold at least n ids.
    void ids(const std::string& table, std::size_t n, const std::vector<std::int64_t>& values) {
        Dataset d = numbers(table + "/id", H5T_STD_I64LE, H5T_NATIVE_INT64, n, values.data());
        typed(d.get(), "ElementIdentifiers", "hdmf-common");
    }

    // A ragged column's index: the end of every row in the column it indexes.
    void index(const std::string& path, const std::string& target,
               const std::vector<std::uint64_t>& ends, const char* description) {
        // Ends are written as unsigned 64-bit values; the target reference ties the index to the
        // column it divides.
        Dataset d = numbers(path, H5T_STD_U64LE, H5T_NATIVE_UINT64, ends.size(), ends.data());
        text(d.get(), "description", description);
        typed(d.get(), "VectorIndex", "hdmf-common");
        reference(d.get(), "target", target);
    }

    // Lets WriteFile draw the file identifier from the same generator.
    std::mt19937_64& random() { return random_; }

private:
    // Every string attribute and string dataset uses this type: variable length, UTF-8.
    static Type textType() {
        Type t(Check(H5Tcopy(H5T_C_S1), "make a string type"));
        Check(H5Tset_size(t.get(), H5T_VARIABLE), "make a string type", "");
        Check(H5Tset_cset(t.get(), H5T_CSET_UTF8), "make a string type", "");
        return t;
    }

    // Not owned: the file is created and closed by WriteNwbFile.
    hid_t file_;
    std::mt19937_64 random_;
};

// A side the stimulus records do not give is NaN.
struct Trial {
    double start;
    double stop;
};

// A time of 0 marks a dismissed spike, so a column of only zeros counts as spikeless.
bool HasSpikes(const std::vector<double>& times) {
    return std::any_of(times.begin(), times.end(), [](double t) { return t != 0.0; });
}

void WriteFile(hid_t fileId, const DataSet& data, const NwbExport& what,
               NwbExportSummary& summary) {
    Writer w(fileId);
    // The highest code to consider: one below the number of columns, at most kMaxUnits; an empty
    // SpikeTimes gives -1 and no codes.
    const int last = std::min<int>(kMaxUnits, static_cast<int>(data.SpikeTimes.size()) - 1);

    // The units, in the order that gives each its code back.
    std::vector<int> codes;
    if (data.MulticolumnMode) {
        // Codes 1 to the smaller of last and UnitCount, a negative UnitCount counting as 0.
        for (int u = 1; u <= std::min(last, std::max(data.UnitCount, 0)); ++u)
            codes.push_back(u);
    } else {
        std::map<int, int> lastSubunit;
        for (int u = 1; u <= last; ++u)
            if (HasSpikes(data.SpikeTimes[u])) lastSubunit[ElectrodeOf(u)] = SubunitOf(u);
        // Every sub-unit from 0 to that last one is written, spikeless ones included, so the order
        // on the electrode gives each unit its code back. Electrode 3 with spikes only on sub-unit
        // 2 gives UnitCode(3, 0), (3, 1) and (3, 2). Electrode 0 starts at 1, matching the scan
        // above, which begins at code 1.
        for (const auto& [e, s] : lastSubunit)
            for (int k = e == 0 ? 1 : 0; k <= s; ++k)
                codes.push_back(UnitCode(e, k));
    }

    // Stimulus records as trials.
    const double onset = IdentifierStimulusCode(what.identifier1, what.decimalPoint, 100.0);
    const double end = IdentifierStimulusCode(what.identifier2, what.decimalPoint, 200.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Trial> trials;
    std::optional<double> open;
    std::size_t others = 0;
    // Codes are matched exactly. Records onset at 1, onset at 2, end at 3, end at 4 give trials
    // {1, NaN}, {2, 3} and {NaN, 4}: a second onset closes the open trial without a stop, and an
    // end with none open has no start.
    for (const StimRecord& r : data.StimTable) {
        if (r.Code == onset) {
            if (open) trials.push_back({*open, nan});
            open = r.Time;
        } else if (r.Code == end) {
            trials.push_back({open ? *open : nan, r.Time});
            open.reset();
        } else {
            ++others;
        }
    }
    // An onset left open at the end of the table becomes a trial without a stop.
    if (open) trials.push_back({*open, nan});
    if (others > 0) {
        char codesText[80];
        // %.15g prints the codes with up to 15 significant digits, so a code like 1000 appears as
        // 1000.
        std::snprintf(codesText, sizeof codesText, "%.15g and %.15g", onset, end);
        summary.notes.push_back(std::to_string(others) +
                                (others == 1 ? " stimulus record was" : " stimulus records were") +
                                " left out: NWB trials hold onsets and ends, the records of codes " +
                                codesText + " (User Identifiers " + what.identifier1 + " and " +
                                what.identifier2 + "), and no other code");
    }

    // The file's own fields.
    const std::string now = NowIso8601();
    {
        const Group root(Check(H5Gopen2(fileId, "/", H5P_DEFAULT), "open the root group"));
        w.text(root.get(), "nwb_version", kNwbVersion);
        w.typed(root.get(), "NWBFile", "core");
    }
    w.textData("/file_create_date", {now});
    // A new random identifier for each export, so two exports of the same data set differ in it.
    w.textData("/identifier", {Uuid4(w.random())}, true);
    w.textData("/session_description", {what.sessionDescription}, true);
    w.textData("/session_start_time", {now}, true);
    w.textData("/timestamps_reference_time", {now}, true);
    // Listed parents first: /stimulus before its two children, and /general before the groups made
    // under it below.
    for (const char* g : {"/acquisition", "/analysis", "/processing", "/stimulus",
                          "/stimulus/presentation", "/stimulus/templates", "/general"})
        w.group(g);

    // Electrodes, for a data set that names units by electrode.
    std::map<int, std::size_t> electrodeRow;
    if (!data.MulticolumnMode) {
        for (int u : codes)
            electrodeRow.try_emplace(ElectrodeOf(u), 0);
        std::size_t row = 0;
        for (auto& [e, r] : electrodeRow)
            r = row++;
        w.group("/general/devices");
        {
            const Group device = w.group("/general/devices/array");
            w.text(device.get(), "description", "The multi-electrode array");
            w.typed(device.get(), "Device", "core");
        }
        w.group("/general/extracellular_ephys");
        {
            const Group array = w.group("/general/extracellular_ephys/array");
            w.text(array.get(), "description", "The electrodes of the multi-electrode array");
            w.text(array.get(), "location", "unknown");
            w.typed(array.get(), "ElectrodeGroup", "core");
            // A soft link named "device" inside the group, holding the device's path.
            Check(H5Lcreate_soft("/general/devices/array", array.get(), "device", H5P_DEFAULT,
                                 H5P_DEFAULT),
                  "link the device to", "/general/extracellular_ephys/array");
        }
        const std::string t = kElectrodesTable;
        const Group table = w.group(t);
        // The four columns written below; id is not a listed column.
        w.texts(table.get(), "colnames", {"location", "group", "group_name", "label"});
        w.text(table.get(), "description", "The electrodes the units were sorted on");
        w.typed(table.get(), "DynamicTable", "hdmf-common");
        std::vector<std::int64_t> ids;
        std::vector<std::string> labels;
        for (const auto& [e, r] : electrodeRow) {
            ids.push_back(e);
            labels.push_back(std::to_string(e));
        }
        const std::size_t n = ids.size();
        w.ids(t, n, ids);
        w.column(w.textData(t + "/location", std::vector<std::string>(n, "unknown")),
                 "The location of the electrode");
        // One reference serves every row: all electrodes are in the single group "array".
        hobj_ref_t groupRef;
        Check(H5Rcreate(&groupRef, fileId, "/general/extracellular_ephys/array", H5R_OBJECT, -1),
              "refer to", "/general/extracellular_ephys/array");
        const std::vector<hobj_ref_t> groups(n, groupRef);
        w.column(w.numbers(t + "/group", H5T_STD_REF_OBJ, H5T_STD_REF_OBJ, n, groups.data()),
                 "The electrode group of the electrode");
        w.column(w.textData(t + "/group_name", std::vector<std::string>(n, "array")),
                 "The name of the electrode group of the electrode");
        // The reader takes label first among the name columns, so a channel map matched against
        // this file sees each electrode's number as text.
        w.column(w.textData(t + "/label", labels), "The electrode's number as text");
        summary.electrodes = n;
    }

    // The units table, spike times written unit by unit into one column.
    {
        const Group units = w.group("/units");
        w.texts(units.get(), "colnames",
                data.MulticolumnMode ? std::vector<std::string>{"spike_times"}
                                     : std::vector<std::string>{"spike_times", "electrodes"});
        w.text(units.get(), "description",
               data.MulticolumnMode ? "Sorted units, one per column of the data set"
                                    : "Sorted units; id is the unit code, 5 x electrode + sub-unit");
        w.typed(units.get(), "Units", "core");
    }
    // Running totals of kept, nonzero times: codes with 3, 0 and 2 kept spikes give ends {3, 3,
    // 5}, a spikeless unit repeating the end before it.
    std::vector<std::uint64_t> ends;
    std::size_t total = 0;
    for (int u : codes) {
        for (double t : data.SpikeTimes[u])
            total += t != 0.0;
        ends.push_back(total);
    }
    // A unit's id is its code, as the units table description states.
    std::vector<std::int64_t> unitIds(codes.begin(), codes.end());
    w.ids("/units", codes.size(), unitIds);
    {
        // Sized to the total count of kept times, then filled slice by slice below.
        Dataset times = w.column(
            w.numbers("/units/spike_times", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, total, nullptr),
            "The spike times of each unit, in seconds");
        w.text(times.get(), "unit", "seconds");
        w.text(times.get(), "resolution", "-1.0");
        const Space fileSpace(Check(H5Dget_space(times.get()), "get a dataspace"));
        std::vector<double> kept;
        hsize_t at = 0;
        // at advances by the same kept counts that built ends, so each unit's slice lies exactly
        // between its index ends.
        for (int u : codes) {
            const std::vector<double>& column = data.SpikeTimes[u];
            // 0 marks a dismissed spike, as in the CSV export.
            const double* values = column.data();
            hsize_t count = column.size();
            // A column is copied only when it holds a 0; otherwise it is written straight from the
            // data set. kept is reused from unit to unit.
            if (std::find(column.begin(), column.end(), 0.0) != column.end()) {
                kept.clear();
                for (double t : column)
                    if (t != 0.0) kept.push_back(t);
                values = kept.data();
                count = kept.size();
            }
            // Spikeless units write nothing; their place is kept in ends.
            if (count == 0) continue;
            const Space memory(Check(H5Screate_simple(1, &count, nullptr), "make a dataspace"));
            Check(H5Sselect_hyperslab(fileSpace.get(), H5S_SELECT_SET, &at, nullptr, &count,
                                      nullptr),
                  "select in", "/units/spike_times");
            Check(H5Dwrite(times.get(), H5T_NATIVE_DOUBLE, memory.get(), fileSpace.get(),
                           H5P_DEFAULT, values),
                  "write", "/units/spike_times");
            at += count;
        }
    }
    w.index("/units/spike_times_index", "/units/spike_times", ends,
            "Where each unit's spike times end");
    if (!data.MulticolumnMode) {
        std::vector<std::int64_t> rows;
        std::vector<std::uint64_t> rowEnds;
        for (int u : codes) {
            // Each unit gets exactly one row, so rowEnds runs 1, 2, 3 and the reader finds no unit
            // on several electrodes.
            rows.push_back(static_cast<std::int64_t>(electrodeRow.at(ElectrodeOf(u))));
            rowEnds.push_back(rows.size());
        }
        Dataset region = w.column(w.numbers("/units/electrodes", H5T_STD_I64LE, H5T_NATIVE_INT64,
                                            rows.size(), rows.data()),
                                  "The electrode of each unit, a row of the electrodes table",
                                  "DynamicTableRegion");
        // Ties the region column to the electrodes table written above.
        w.reference(region.get(), "table", kElectrodesTable);
        w.index("/units/electrodes_index", "/units/electrodes", rowEnds,
                "Where each unit's electrodes end");
    }
    // Counts the spikeless filler units as well.
    summary.units = codes.size();
    summary.spikes = total;

    // Trials.
    if (!trials.empty()) {
        w.group("/intervals");
        const Group table = w.group("/intervals/trials");
        w.texts(table.get(), "colnames", {"start_time", "stop_time"});
        w.text(table.get(), "description",
               "Stimulus events: each trial starts at an onset record and stops at its end "
               "record; NaN where the record has no partner");
        w.typed(table.get(), "TimeIntervals", "core");
        std::vector<std::int64_t> ids;
        std::vector<double> starts;
        std::vector<double> stops;
        for (const Trial& t : trials) {
            // Trial ids count 0 upward in pairing order.
            ids.push_back(static_cast<std::int64_t>(ids.size()));
            starts.push_back(t.start);
            stops.push_back(t.stop);
        }
        w.ids("/intervals/trials", trials.size(), ids);
        w.column(w.numbers("/intervals/trials/start_time", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE,
                           starts.size(), starts.data()),
                 "Start time of the trial, in seconds");
        w.column(w.numbers("/intervals/trials/stop_time", H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE,
                           stops.size(), stops.data()),
                 "Stop time of the trial, in seconds");
    }
    summary.trials = trials.size();
}

} // namespace

// summary may be null and is reset either way; error is written on every failure, so it must point
// to a string.
bool WriteNwbFile(const std::string& path, const DataSet& data, const NwbExport& what,
                  NwbExportSummary* summary, std::string* error) {
    NwbExportSummary local;
    NwbExportSummary& s = summary ? *summary : local;
    s = NwbExportSummary{};
    std::string temporary;
    int err = 0;
    // CreateFileBeside gives the temporary's name; the stream is closed at once because HDF5 opens
    // the file by name and truncates it.
    std::FILE* beside = CreateFileBeside(path, &temporary, &err);
    if (!beside) {
        *error = "cannot write " + path + ": " + std::generic_category().message(err);
        return false;
    }
    std::fclose(beside);
    Quiet();
    try {
        File file(H5Fcreate(temporary.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT));
        if (!file.valid()) throw WriteFailure("create the file");
        // WriteFile throws at the first failed call, leaving only the temporary half written.
        WriteFile(file.get(), data, what, s);
        // The last of the data reaches the disk on closing: its outcome counts.
        if (H5Fclose(file.release()) < 0) throw WriteFailure("finish the file");
    } catch (const WriteFailure& failure) {
        // On either kind of failure the temporary is removed and path is left as it was.
        std::remove(temporary.c_str());
        *error = "cannot write " + path + ": could not " + failure.what();
        return false;
    } catch (const std::exception& e) {
        std::remove(temporary.c_str());
        *error = "cannot write " + path + ": " + e.what();
        return false;
    }
    // Reached only once the file is closed without error; ReplaceWithFile sets error when the
    // rename fails.
    return ReplaceWithFile(path, temporary, error);
}

} // namespace quorvex
