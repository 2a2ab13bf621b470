#include "RecordingImport.h"

#include "exchange/ExchangeFiles.h"

#include <exception>

namespace quorvex {

ImportOutcome ImportRecording(SpikeFileLayout layout, const std::string& path,
                              const ImportOptions& options) {
    ImportOutcome outcome;
    try {
        outcome = ReadSpikeFile(layout, path, options);
    } catch (const std::exception& e) {
        outcome = ImportOutcome{};
        outcome.error = ImportError{path, 0, {}, e.what()};
        return outcome;
    }
    // Each reader says whether its data set names units by column or by electrode: a
    // multicolumn file placed by a channel map has electrodes, an NWB file may have none.
    if (outcome.ok()) outcome.data.TimeFirst = options.timeFirst;
    return outcome;
}

bool WriteRecordingFiles(const std::string& dir, const DataSet& data, std::string* error) {
    return WriteSpikesFile(dir + "/spikes.tvn", data.SpikeTimes, error) &&
           WriteStimFile(dir + "/stim.tvn", data.StimTable, error);
}

} // namespace quorvex
