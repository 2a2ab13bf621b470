#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorvex::batch {

// One recording's command line: the file and its layout, the settings changed from the
// panel's defaults, the programs to run and the directory that becomes its exchange directory.
struct BatchOptions {
    enum class Layout {
        None,
        PairsTimeFirst,
        PairsElectrodeFirst,
        Multicolumn,
        Nwb,
        SorterFolder,
        Csv
    };

    Layout layout = Layout::None;
    std::string file; // a folder for SorterFolder
    std::string channelMap;
    bool electrodesFromZero = false;
    bool keepNoise = false; // sorter folders: every cluster
    bool onlyGood = false;  // sorter folders: clusters labelled good only
    std::vector<std::pair<std::string, std::string>> settings; // NAME, VALUE in given order
    std::vector<std::string> programs;
    // The burst analyses: --bursts METHOD (empty: none) and --sttc DT, as typed; checked with
    // the settings, before anything is read.
    std::string burstMethod;
    std::string sttcWindow;
    // Conditioned Spikes passes in the order given: --one-window MAX-MIN as typed, or --sweep.
    struct ConditionedPass {
        bool sweep = false;
        std::string window;
    };
    std::vector<ConditionedPass> conditioned;
    std::string outDir;
    std::string programsDir; // empty: the programs of this build or installation
    bool help = false;
    // Print the exchange directory, or each analysis program this build or installation
    // starts (name TAB path), and stop: how the setup script learns both.
    bool printExchangeDir = false;
    bool printPrograms = false;
};

// The --set names that are no line of param.tvn: the programs get these in their environment
// (QUORVEX_KMEANS_STARTS, QUORVEX_NORMALISATION), as the workbench passes its panel's choice.
inline constexpr char kKmeansStartsName[] = "kmeans_starts";
inline constexpr char kNormalisationName[] = "normalisation";

// Every name --set takes, for messages: "grafx, grafy, ..., kmeans_starts, normalisation".
std::string SetNames();

// Reads argv[1..]; on a mistake returns false with a one-line reason in *error.
bool ParseBatchOptions(int argc, const char* const* argv, BatchOptions* options,
                       std::string* error);

// The text --help prints.
std::string BatchUsage();

} // namespace quorvex::batch
