#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorvex::batch {

// One recording's command line: the file and its layout, the settings changed from the
// panel's defaults, the programs to run and the directory that becomes its exchange directory.
struct BatchOptions {
    enum class Layout { None, PairsTimeFirst, PairsElectrodeFirst, Multicolumn };

    Layout layout = Layout::None;
    std::string file;
    std::vector<std::pair<std::string, std::string>> settings; // NAME, VALUE in given order
    std::vector<std::string> programs;
    std::string outDir;
    std::string programsDir; // empty: the programs of this build or installation
    bool help = false;
    // Print the exchange directory, or each analysis program this build or installation
    // starts (name TAB path), and stop: how the setup script learns both.
    bool printExchangeDir = false;
    bool printPrograms = false;
};

// Reads argv[1..]; on a mistake returns false with a one-line reason in *error.
bool ParseBatchOptions(int argc, const char* const* argv, BatchOptions* options,
                       std::string* error);

// The text --help prints.
std::string BatchUsage();

} // namespace quorvex::batch
