#include "SpikeFileReader.h"

#include "MulticolumnFileReader.h"
#include "PairsFileReader.h"

namespace quorvex {

ImportOutcome ReadSpikeFile(SpikeFileLayout layout, const std::string& path,
                            const ImportOptions& options) {
    switch (layout) {
    case SpikeFileLayout::Pairs:
        return ReadPairsFile(path, options);
    case SpikeFileLayout::Multicolumn:
        return ReadMulticolumnFile(path, options);
    }
    // An enum value cast from a stray integer: refused like a file that cannot be read.
    ImportOutcome out;
    out.error = ImportError{path, 0, {}, "Unknown spike file layout"};
    return out;
}

} // namespace quorvex
