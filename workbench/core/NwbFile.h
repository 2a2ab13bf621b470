#pragma once

#include "ImportOutcome.h"

#include <cstddef>
#include <string>
#include <vector>

namespace quorvex {

// NWB 2.x files (HDF5). What is read:
//   /units/spike_times with /units/spike_times_index (each unit's spikes, ragged), /units/id;
//   /units/electrodes (+ /units/electrodes_index) when present: the unit's electrode, a row
//     of /general/extracellular_ephys/electrodes, whose id is the electrode's number and
//     whose label (else channel_name, else name) column names it for a channel map;
//   /intervals/trials/start_time and stop_time when present: each trial an onset record at
//     its start and an end record at its stop, coded like a pairs file's marks of User
//     Identifier 1 and 2; a NaN time is a record the trial lacks.
// Units with electrodes are numbered by electrode (PlaceUnits), units without by column. A
// channel map, when given, places the units by their electrode's name instead of its id.
// Errors name the file and the object at fault ("/units/spike_times_index").
ImportOutcome ReadNwbFile(const std::string& path, const ImportOptions& options);

struct NwbExport {
    std::string sessionDescription = "Spike times exported by Quorvex";
    // Which stimulus records are trial onsets and ends: those the pairs reader codes for these.
    std::string identifier1 = "1000";
    std::string identifier2 = "2000";
    std::string decimalPoint = ",";
};

struct NwbExportSummary {
    std::size_t units = 0; // rows of the units table, spikeless place holders included
    std::size_t spikes = 0;
    std::size_t electrodes = 0;
    std::size_t trials = 0;
    std::vector<std::string> notes; // what the file cannot hold and was left out
};

// Writes the data set as an NWB 2.7.0 file that ReadNwbFile reads back to the same data set:
// the required top-level fields (nwb_version, identifier, session_description,
// session_start_time and timestamps_reference_time, both the time of writing, which the data
// set does not know, and file_create_date); a units table of every unit with its spike times;
// for a pairs data set an electrodes table (id = electrode number, label = its text, one
// electrode group "array" on one device "array") with each unit's electrode, and units without
// spikes for the sub-units an electrode lacks below its last one, so that the order on each
// electrode gives every unit its own code back; a multicolumn data set's units are its columns
// 1..UnitCount, without electrodes. Stimulus records become trials: an onset record followed
// by an end record is one trial, a record without its partner a trial whose other time is
// NaN; records of other codes cannot be told apart in a trials table and are left out with a
// note. The file is written beside path and renamed over it once whole; false with the reason
// in *error.
bool WriteNwbFile(const std::string& path, const DataSet& data, const NwbExport& what,
                  NwbExportSummary* summary, std::string* error);

} // namespace quorvex
