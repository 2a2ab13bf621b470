#pragma once

#include "DataSet.h"
#include "SpikeFileReader.h"

#include <string>

namespace quorvex {

// The first steps of every run, in the window (File > Open) and in quorvex-batch alike.

// Reads a spike file in a layout: the layout's reader, with anything the reader could not
// foresee (out of memory aside, which it reports itself) turned into an import error naming
// the file, so a bad file never ends the program. The data set read says whether it names
// units by column (MulticolumnMode) or by electrode.
ImportOutcome ImportRecording(SpikeFileLayout layout, const std::string& path,
                              const ImportOptions& options);

// Writes the recording's exchange files, spikes.tvn and stim.tvn, into dir. Each file is
// replaced whole or kept as it was; false with the reason, naming the file, in *error.
bool WriteRecordingFiles(const std::string& dir, const DataSet& data, std::string* error);

} // namespace quorvex
