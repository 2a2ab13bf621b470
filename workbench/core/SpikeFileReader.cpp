/*
 * Sends a spike file path to the reader for its layout and gives each layout a name for messages.
 * ReadSpikeFile picks the reader. Only when the read succeeds does it add a note, if a channel map
 * was given to a layout whose reader does not place electrodes by it.
 */
#include "SpikeFileReader.h"

#include "MulticolumnFileReader.h"
#include "NwbFile.h"
#include "PairsFileReader.h"
#include "SorterFolder.h"
#include "SpikesCsv.h"

namespace quorvex {

const char* LayoutName(SpikeFileLayout layout) {
    switch (layout) {
    case SpikeFileLayout::Pairs:
        return "pairs";
    case SpikeFileLayout::Multicolumn:
        return "multicolumn";
    case SpikeFileLayout::Nwb:
        return "NWB";
    case SpikeFileLayout::SorterFolder:
        return "sorter folder";
    case SpikeFileLayout::Csv:
        return "CSV";
    }
    // Reached only by a value outside the enum's named ones, since each named case returns.
    return "unknown";
}

ImportOutcome ReadSpikeFile(SpikeFileLayout layout, const std::string& path,
                            const ImportOptions& options) {
    ImportOutcome out;
    // Set only on the multicolumn and NWB branches, the two layouts the note says maps apply to.
    bool mapUsed = false;
    switch (layout) {
    case SpikeFileLayout::Pairs:
        out = ReadPairsFile(path, options);
        break;
    case SpikeFileLayout::Multicolumn:
        out = ReadMulticolumnFile(path, options);
        mapUsed = true;
        break;
    case SpikeFileLayout::Nwb:
        out = ReadNwbFile(path, options);
        mapUsed = true;
        break;
    case SpikeFileLayout::SorterFolder:
        out = ReadSorterFolder(path, options);
        break;
    case SpikeFileLayout::Csv:
        out = ReadSpikesCsvFile(path, options);
        break;
    default:
        // An enum value cast from a stray integer: refused like a file that cannot be read.
        out.error = ImportError{path, 0, {}, "Unknown spike file layout"};
        // Returns before the map check, so an unknown layout carries only its error and no note.
        return out;
    }
    // A map chosen for a layout that names no electrodes must not pass for applied.
    if (out.ok() && !mapUsed && !options.channelMap.empty())
        out.notes.push_back("The channel map " + options.channelMap + " was not used: " +
                            LayoutName(layout) +
                            " files number their electrodes themselves; maps place multicolumn "
                            "columns and NWB electrodes");
    return out;
}

} // namespace quorvex
