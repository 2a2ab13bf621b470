/*
 * Holds the menu structure as one constant table. Each row has an object name, a caption with '&'
 * mnemonic marks, the object name of its parent menu, and whether it is a menu. MenuItems returns
 * the whole table, MenuItemNamed finds one row by object name, and PlainCaption removes mnemonics
 * and outer blanks. In the table every parent menu appears above its own items, so walking it in
 * order meets each parent before its children.
 */
#include "MenuCommands.h"

#include <array>
#include <stdexcept>

namespace quorvex {

namespace {

// Names for the last field of MenuItem, so each row reads as a menu or a command.
constexpr bool kMenu = true;
constexpr bool kCommand = false;

// The size must equal the number of rows: an extra row does not compile, while a missing row
// leaves an item with null names.
constexpr std::array<MenuItem, 44> kItems{{
    {"fileMenu", "&File", nullptr, kMenu},
    {"openMenu", "&Open", "fileMenu", kMenu},
    {"openMulticolumnAction", "&Multicolumn", "openMenu", kCommand},
    {"openPairsMenu", "Pairs", "openMenu", kMenu},
    {"openPairsTimeElectrodeAction", "Time,Electrode", "openPairsMenu", kCommand},
    {"openPairsElectrodeTimeAction", "Electrode,Time", "openPairsMenu", kCommand},
    {"openNwbAction", "&NWB", "openMenu", kCommand},
    {"openSorterFolderAction", "&Sorter Folder", "openMenu", kCommand},
    {"openCsvAction", "&CSV", "openMenu", kCommand},
    // Two blanks: the caption has always been written so.
    {"saveAllAction", "Save  ", "fileMenu", kCommand},
    {"exportCsvAction", "Export to CSV", "fileMenu", kCommand},
    {"exportNwbAction", "Export to NWB", "fileMenu", kCommand},
    {"exportFigureAction", "Export Figure\u2026", "fileMenu", kCommand},
    {"printEventLoggerAction", "Print Event Logger", "fileMenu", kCommand},
    {"exitAction", "Exit", "fileMenu", kCommand},

    {"visualizationMenu", "&Visualization", nullptr, kMenu},
    {"printGraphAction", "Print Graph", "visualizationMenu", kCommand},
    {"clearGraphAction", "Clear Graph", "visualizationMenu", kCommand},
    {"framesAction", "Frames", "visualizationMenu", kCommand},
    {"columnsAction", "Columns", "visualizationMenu", kCommand},
    {"rowsAction", "Rows", "visualizationMenu", kCommand},
    {"rastersAction", "Rasters", "visualizationMenu", kCommand},
    {"populationResponseAction", "Population Response", "visualizationMenu", kCommand},
    {"csPopulationResponseAction", "CS Population Response", "visualizationMenu", kCommand},

    {"classificationMenu", "&Classification", nullptr, kMenu},
    {"psthAction", "PSTH", "classificationMenu", kCommand},
    {"autocorrelationAction", "Autocorrelation", "classificationMenu", kCommand},
    {"crosscorrelationAction", "Crosscorrelation ", "classificationMenu", kCommand},
    {"isiHistogramsAction", "ISI Histograms", "classificationMenu", kCommand},
    {"rateHistogramsAction", "Rate Histograms", "classificationMenu", kCommand},
    {"frequencyHistogramsAction", "Frequency Histograms", "classificationMenu", kCommand},
    {"rateVsTimeAction", "Rate vs Time Curves", "classificationMenu", kCommand},

    // "C" is Classification's.
    {"conditionedSpikesMenu", "Conditioned &Spikes", nullptr, kMenu},
    {"sweepWindowsAction", "Sweep Windows", "conditionedSpikesMenu", kCommand},
    {"oneWindowAction", "One Window", "conditionedSpikesMenu", kCommand},

    // Captions are UTF-8: the ellipsis marks the commands that ask before they run.
    {"burstsMenu", "&Bursts", nullptr, kMenu},
    {"detectBurstsAction", "Detect Bursts\u2026", "burstsMenu", kCommand},
    {"networkBurstsAction", "Network Bursts", "burstsMenu", kCommand},
    {"burstStatisticsAction", "Burst Statistics", "burstsMenu", kCommand},
    {"spikeTimeTilingAction", "Spike Time Tiling\u2026", "burstsMenu", kCommand},

    {"helpMenu", "&Help", nullptr, kMenu},
    {"helpTopicsAction", "Help Topics", "helpMenu", kCommand},
    {"aboutAction", "About", "helpMenu", kCommand},
    {"analysisConsoleAction", "Analysis Console", "helpMenu", kCommand},
}};

} // namespace

std::span<const MenuItem> MenuItems() {
    // The span views the static table, so it stays valid for the whole run.
    return kItems;
}

const MenuItem& MenuItemNamed(std::string_view objectName) {
    // A linear search over the rows, each object name appearing once in the table.
    for (const MenuItem& item : kItems)
        if (objectName == item.objectName) return item;
    // An unknown name throws std::out_of_range; no default item is returned.
    throw std::out_of_range("no menu item is called " + std::string(objectName));
}

std::string PlainCaption(const MenuItem& item) {
    std::string text;
    for (const char* c = item.caption; *c; ++c) {
        // "&&" shows one "&"; a single "&" only marks the next letter.
        if (*c == '&' && *++c == '\0') break;
        text += *c;
    }
    // Only blanks are trimmed: "Save  " gives "Save", "Crosscorrelation " gives
    // "Crosscorrelation", and a caption of blanks only gives an empty text.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace quorvex
