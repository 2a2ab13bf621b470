/*
 * Turns quorvex-batch's command line into a BatchOptions and builds the help text and the list of
 * names --set takes. ParseBatchOptions reads argv once, left to right. Flags set a field, and each
 * option that takes a value consumes the next argument as that value. The command line as a whole
 * is checked only after the loop, when every option is known. The options are written out only on
 * success, so a refused command line leaves the caller's BatchOptions as it was. SetNames and
 * BatchUsage build their lists from the settings, routine and normalisation tables, so the names
 * in the help and in messages follow those tables.
 */
#include "BatchOptions.h"

#include "BurstAnalysis.h"
#include "KmeansStartsSetting.h"
#include "exchange/CurveNormalisation.h"
#include "exchange/RoutineTable.h"
#include "SettingsConversion.h"

#include <string_view>

namespace quorvex::batch {

namespace {

// Stores the one-line reason and returns false, so that each refusal in the parser is a single
// "return Fail(...)".
bool Fail(std::string* error, std::string text) {
    *error = std::move(text);
    return false;
}

} // namespace

// Joins the setting table's names with ", " and appends the two names that reach the programs
// through their environment rather than param.tvn, so a message lists every name --set accepts.
std::string SetNames() {
    std::string names;
    for (const SettingName& s : SettingNames())
        names += std::string(names.empty() ? "" : ", ") + s.name;
    return names + ", " + kKmeansStartsName + ", " + kNormalisationName;
}

// The setting names, program names, k-means limit, normalisation names, environment variable names
// and burst setting names are put into the text when it is built, so the help lists what the
// parser and the run accept at that moment.
std::string BatchUsage() {
    std::string names;
    for (const SettingName& s : SettingNames())
        names += std::string(names.empty() ? "" : ", ") + s.name;
    const std::string programs(RoutineNames());
    return "usage: quorvex-batch (--pairs FILE | --pairs-electrode-first FILE | --multicolumn "
           "FILE |\n"
           "                      --nwb FILE | --sorter-folder DIR | --csv FILE)\n"
           "                     [--channel-map FILE] [--electrodes-from-0]\n"
           "                     [--keep-noise | --only-good]\n"
           "                     [--set NAME=VALUE ...] [--run PROGRAM ...] [--programs DIR]\n"
           "                     [--bursts METHOD] [--sttc DT] [--population]\n"
           "                     [--one-window MAX-MIN ...] [--sweep]\n"
           "                     --out DIR\n"
           "\n"
           "Imports one spike file as File > Open does, makes DIR an exchange directory of its "
           "own\n"
           "(spikes.tvn, stim.tvn, param.tvn), runs each PROGRAM there headless, in order, and\n"
           "prints one line per step. Figures go to DIR/figures/PROGRAM, each program's console\n"
           "output to DIR/PROGRAM.log; DIR/recording-summary.csv holds the recording's units,\n"
           "spikes, duration and mean rate.\n"
           "\n"
           "  --pairs FILE                 pairs file, time first (\"Time,Electrode\")\n"
           "  --pairs-electrode-first FILE pairs file, electrode code first (\"Electrode,Time\")\n"
           "  --multicolumn FILE           multicolumn file\n"
           "  --nwb FILE                   NWB 2.x file (units, electrodes and trials tables)\n"
           "  --sorter-folder DIR          spike sorter output folder (params.py, spike_times.npy,\n"
           "                               spike_clusters.npy, cluster_group.tsv, cluster_info.tsv)\n"
           "  --csv FILE                   unit,electrode,time_s rows, as File > Export to CSV\n"
           "                               writes them\n"
           "  --channel-map FILE           name,electrode or name,row,column: places multicolumn\n"
           "                               columns and NWB electrodes by name (rows of elecx\n"
           "                               electrodes)\n"
           "  --electrodes-from-0          the recording numbers its electrodes from 0: add 1 to\n"
           "                               each\n"
           "  --keep-noise                 sorter folders: keep clusters labelled noise too\n"
           "  --only-good                  sorter folders: only clusters labelled good\n"
           "  --set NAME=VALUE             change a General Settings default; NAME is one of\n"
           "                               " +
           names +
           "\n"
           "                               (reals take \".\" or \",\" as decimal mark)\n"
           "  --set kmeans_starts=N        K-Means Starts, a whole number from 1 to " +
           std::to_string(kMaxKmeansStarts) +
           "\n"
           "  --set normalisation=NAME     Curve Normalisation, one of " +
           NormalisationNames() +
           "\n"
           "                               (these two reach the programs in their environment,\n"
           "                               as " +
           kKmeansStartsVariable + " and " + kNormalisationVariable +
           ",\n"
           "                               over the values quorvex-batch inherited)\n"
           "  --run PROGRAM                one of " +
           programs +
           "\n"
           "  --bursts METHOD              bursts of every unit by mi (maximum interval), logisi or\n"
           "                               surprise (Poisson surprise), their statistics and the\n"
           "                               network bursts: DIR/bursts.csv, burst-stats.csv,\n"
           "                               network-bursts.csv\n"
           "  --sttc DT                    spike time tiling of every pair of units, tiling window\n"
           "                               DT seconds (whole nanoseconds): DIR/sttc.csv\n"
           "  --set NAME=VALUE             burst and STTC settings: " +
           BurstSettingNames() +
           "\n"
           "                               (network_method=isi_n or units_together)\n"
           "  --population                 Visualization > Population Response (--run population):\n"
           "                               DIR/popspikes.tvn\n"
           "  --one-window MAX-MIN         Conditioned Spikes > One Window, rates between MIN and MAX\n"
           "                               Hz (whole numbers): DIR/cspikes.tvn and a block of\n"
           "                               DIR/conditioned-list.txt\n"
           "  --sweep                      Conditioned Spikes > Sweep Windows: the same files\n"
           "  --programs DIR               take the programs from DIR instead of this build or\n"
           "                               installation\n"
           "  --out DIR                    the recording's exchange directory (created)\n"
           "  --print-exchange-dir         print the workbench's exchange directory and stop\n"
           "  --print-programs             print NAME<TAB>PATH of every program found and stop\n"
           "\n"
           "Exit status: 0 every step finished; 1 a program did not finish; 2 a refused command\n"
           "line, setting or program; 3 a spike file that cannot be read, does not fit the layout\n"
           "given (a pairs file whose times go back, or pairs given as --multicolumn) or lacks the\n"
           "stimulus a program needs; 4 DIR cannot be written; 5 another run holds DIR;\n"
           "128+N ended by signal N.\n";
}

// Flags are handled first and skip to the next argument. Every other known option needs a
// non-empty next argument as its value. An argument that starts with "--" is still taken as that
// value: "--out --run" sets the output directory to "--run".
bool ParseBatchOptions(int argc, const char* const* argv, BatchOptions* options,
                       std::string* error) {
    BatchOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--print-exchange-dir") {
            o.printExchangeDir = true;
            continue;
        }
        if (arg == "--print-programs") {
            o.printPrograms = true;
            continue;
        }
        if (arg == "--electrodes-from-0") {
            o.electrodesFromZero = true;
            continue;
        }
        // Appended to programs at its place among the --run options, so the steps run in the order
        // they were typed.
        if (arg == "--population") {
            // Visualization > "Population Response": the analysis of the window --run names.
            o.programs.emplace_back("population");
            continue;
        }
        // A sweep is queued in the same list as each --one-window, so mixed passes keep the order
        // they were typed in.
        if (arg == "--sweep") {
            o.conditioned.push_back({true, {}});
            continue;
        }
        if (arg == "--keep-noise" || arg == "--only-good") {
            (arg == "--keep-noise" ? o.keepNoise : o.onlyGood) = true;
            continue;
        }
        // These six options name the spike file and its layout. A run accepts only one of them.
        const bool layout = arg == "--pairs" || arg == "--pairs-electrode-first" ||
                            arg == "--multicolumn" || arg == "--nwb" ||
                            arg == "--sorter-folder" || arg == "--csv";
        const bool known = layout || arg == "--set" || arg == "--run" || arg == "--out" ||
                           arg == "--programs" || arg == "--channel-map" ||
                           arg == "--bursts" || arg == "--sttc" || arg == "--one-window";
        // An unknown option is refused at once, before any value after it is read.
        if (!known) return Fail(error, "unknown option \"" + std::string(arg) + "\"");
        // A value option given last, with nothing after it, is refused here rather than reading
        // past argv.
        if (i + 1 >= argc) return Fail(error, std::string(arg) + " needs a value");
        // The pre-increment consumes the value, so the loop's next pass starts after it.
        const std::string value = argv[++i];
        if (value.empty())
            return Fail(error, std::string(arg) + " needs a value, not an empty text");

        if (layout) {
            // Any second layout option is refused, even one that repeats the first layout.
            if (o.layout != BatchOptions::Layout::None)
                return Fail(error, "one spike file per run: --pairs, --pairs-electrode-first, "
                                   "--multicolumn, --nwb, --sorter-folder and --csv exclude "
                                   "each other");
            // The order of the tests matters only for the last arm: layout is true, so an argument
            // that is none of the first five must be --csv.
            o.layout = arg == "--pairs"                   ? BatchOptions::Layout::PairsTimeFirst
                       : arg == "--pairs-electrode-first" ? BatchOptions::Layout::PairsElectrodeFirst
                       : arg == "--multicolumn"           ? BatchOptions::Layout::Multicolumn
                       : arg == "--nwb"                   ? BatchOptions::Layout::Nwb
                       : arg == "--sorter-folder"         ? BatchOptions::Layout::SorterFolder
                                                          : BatchOptions::Layout::Csv;
            o.file = value;
        } else if (arg == "--channel-map") {
            o.channelMap = value;
        } else if (arg == "--set") {
            // Splits at the first "=", so a value may itself hold "=": "bin=0=1" gives the name
            // "bin" and the value "0=1". A leading "=" (no name) is refused. An empty value passes
            // on to the conversion, which judges it.
            const std::size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0)
                return Fail(error, "--set " + value + ": expected NAME=VALUE");
            // Settings are kept in order with duplicates, so a later --set of the same name is
            // applied after an earlier one.
            o.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else if (arg == "--run") {
            o.programs.push_back(value);
        } else if (arg == "--bursts") {
            // A second --bursts is refused and the message quotes the first, since only one method
            // can run.
            if (!o.burstMethod.empty())
                return Fail(error, "--bursts " + value + ": one burst method per run (--bursts " +
                                       o.burstMethod + " given before)");
            o.burstMethod = value;
        } else if (arg == "--sttc") {
            if (!o.sttcWindow.empty())
                return Fail(error, "--sttc " + value + ": one tiling window per run (--sttc " +
                                       o.sttcWindow + " given before)");
            o.sttcWindow = value;
        } else if (arg == "--one-window") {
            // Only the text is stored here. Its MAX-MIN form is checked with the other settings
            // before the spike file is read.
            o.conditioned.push_back({false, value});
        } else if (arg == "--out") {
            o.outDir = value;
        } else {
            // Every known option that is neither a layout nor handled above is --programs.
            o.programsDir = value;
        }
    }
    // --help and the two --print options need no spike file or output directory, so "--help" alone
    // parses. The checks below apply only to a real run.
    if (!o.help && !o.printExchangeDir && !o.printPrograms) {
        if (o.layout == BatchOptions::Layout::None)
            return Fail(error, "no spike file: give --pairs, --pairs-electrode-first, "
                               "--multicolumn, --nwb, --sorter-folder or --csv");
        if (o.outDir.empty()) return Fail(error, "no output directory: give --out DIR");
        // Choices that would pass unnoticed are refused: the run would not be the one asked.
        if (o.keepNoise && o.onlyGood)
            return Fail(error, "--keep-noise and --only-good exclude each other");
        // The cluster choices mean something only for a sorter folder. Given with another layout,
        // they are refused rather than ignored.
        if ((o.keepNoise || o.onlyGood) && o.layout != BatchOptions::Layout::SorterFolder)
            return Fail(error, std::string(o.keepNoise ? "--keep-noise" : "--only-good") +
                                   " chooses the clusters of a sorter folder: give it with "
                                   "--sorter-folder");
        // A channel map places units by name only in multicolumn and NWB files, so it is refused
        // with any other layout.
        if (!o.channelMap.empty() && o.layout != BatchOptions::Layout::Multicolumn &&
            o.layout != BatchOptions::Layout::Nwb)
            return Fail(error, "--channel-map places multicolumn columns and NWB electrodes by "
                               "name: give it with --multicolumn or --nwb");
    }
    *options = std::move(o);
    return true;
}

} // namespace quorvex::batch
