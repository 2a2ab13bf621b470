#include "RecordingCommands.h"

#include "EventLogger.h"
#include "ExchangeClaim.h"
#include "ExchangePaths.h"
#include "exchange/ExchangeFiles.h"
#include "GeneralSettingsPanel.h"
#include "MainChart.h"
#include "PairsLayoutCheck.h"
#include "RecordingImport.h"
#include "SettingsConversion.h"
#include "SpikeFileImport.h"
#include "UserDialogs.h"
#include "exchange/UnitCode.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <cmath>
#include <exception>

namespace quorvex {

namespace {

QString fromStd(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

RecordingCommands::RecordingCommands(WorkbenchContext& context, QObject* parent)
    : QObject(parent), ctx_(context) {}

void RecordingCommands::log(const QString& line) {
    ctx_.eventLog->appendLine(line);
}

void RecordingCommands::reportWriteFailure(const std::string& error) {
    ctx_.dialogs.error(ctx_.window, fromStd(error));
}

void RecordingCommands::OpenSpikeFile(bool multicolumn, bool timeFirst) {
    OpenRecording(multicolumn ? SpikeFileLayout::Multicolumn : SpikeFileLayout::Pairs, timeFirst);
}

void RecordingCommands::OpenRecording(SpikeFileLayout layout, bool timeFirst) {
    if (!ctx_.exchange->claim()) return;
    // The file is chosen and read before anything of the open data set is touched, so a
    // cancelled dialog or a bad file leaves the user's work as it was.
    const QString path =
        layout == SpikeFileLayout::SorterFolder
            ? ctx_.dialogs.openDirectoryName(ctx_.window, QStringLiteral("Open sorter folder"))
            : ctx_.dialogs.openFileName(ctx_.window, QStringLiteral("Open spike file"),
                                        LoadOpenFolder());
    if (path.isEmpty()) return;
    OpenChoicesRequest request;
    request.layout = layout == SpikeFileLayout::Pairs         ? QStringLiteral("Pairs")
                     : layout == SpikeFileLayout::Multicolumn ? QStringLiteral("Multicolumn")
                     : layout == SpikeFileLayout::Nwb         ? QStringLiteral("NWB")
                     : layout == SpikeFileLayout::Csv         ? QStringLiteral("CSV")
                                                              : QStringLiteral("Sorter Folder");
    request.path = path;
    request.channelMap = layout == SpikeFileLayout::Multicolumn || layout == SpikeFileLayout::Nwb;
    request.clusters = layout == SpikeFileLayout::SorterFolder;
    request.current = choices_;
    const std::optional<OpenChoices> chosen = ctx_.dialogs.openChoices(ctx_.window, request);
    if (!chosen) return;
    choices_ = *chosen;
    // A file that will not read is most often mended or swapped in the same folder.
    if (layout != SpikeFileLayout::SorterFolder)
        SaveOpenFolder(QFileInfo(path).absolutePath());
    ReadRecording(path, layout, timeFirst);
}

void RecordingCommands::OpenRecentRecording(const RecentRecording& recording) {
    if (!ctx_.exchange->claim()) return;
    const QFileInfo info(recording.path);
    const bool folder = recording.layout == RecordingLayout::SorterFolder;
    if (folder ? !info.isDir() : !info.isFile()) {
        SaveRecentRecordings(WithoutRecording(LoadRecentRecordings(), recording.path));
        emit recentRecordingsChanged();
        const QString text = QStringLiteral("%1 is no longer there; it was taken off the recent "
                                            "recordings.")
                                 .arg(QDir::toNativeSeparators(recording.path));
        log(text);
        ctx_.dialogs.error(ctx_.window, text);
        return;
    }
    // As File > Open > Multicolumn does, a multicolumn open keeps the pairs order it finds;
    // the open options are this session's last ones.
    SpikeFileLayout layout = SpikeFileLayout::Pairs;
    bool timeFirst = ctx_.state.data.TimeFirst;
    switch (recording.layout) {
    case RecordingLayout::PairsTimeFirst: timeFirst = true; break;
    case RecordingLayout::PairsElectrodeFirst: timeFirst = false; break;
    case RecordingLayout::Multicolumn: layout = SpikeFileLayout::Multicolumn; break;
    case RecordingLayout::Nwb: layout = SpikeFileLayout::Nwb; break;
    case RecordingLayout::SorterFolder: layout = SpikeFileLayout::SorterFolder; break;
    case RecordingLayout::Csv: layout = SpikeFileLayout::Csv; break;
    }
    if (ReadRecording(recording.path, layout, timeFirst) && !folder)
        SaveOpenFolder(info.absolutePath());
}

bool RecordingCommands::ReadRecording(const QString& path, SpikeFileLayout layout,
                                      bool timeFirst) {
    const OpenChoices* chosen = &choices_;
    const bool mapped = layout == SpikeFileLayout::Multicolumn || layout == SpikeFileLayout::Nwb;
    const SettingsTexts texts = ctx_.settings->texts();
    ImportOptions options;
    options.identifier1 = texts.identifier1.toStdString();
    options.identifier2 = texts.identifier2.toStdString();
    // The whole mark: some locales write it with a character beyond Latin-1.
    options.decimalPoint = ctx_.window->locale().decimalPoint().toStdString();
    options.timeFirst = timeFirst;
    options.electrodesFromZero = chosen->electrodesFromZero;
    if (mapped) options.channelMap = chosen->channelMap.toStdString();
    options.clusters = chosen->clusters;
    // A map of rows and columns needs the grid's width; one the panel does not hold as a
    // number is 0, which such a map reports.
    int gridColumns = 0;
    options.gridColumns =
        ToInteger(texts.elecx, ctx_.window->locale(), &gridColumns, nullptr) ? gridColumns : 0;

    // Read as multicolumn, a pairs file opens as one unit of all its times without a word;
    // asked before reading, so the file is read once in the layout that stands.
    QString layoutNote;
    if (layout == SpikeFileLayout::Multicolumn &&
        LooksLikePairsFile(path.toStdString(), options)) {
        if (AskPairsInsteadOfMulticolumn(path)) {
            layout = SpikeFileLayout::Pairs;
            options.channelMap.clear();
            options.timeFirst = true;
            layoutNote = QStringLiteral("%1 was read as pairs, %2: every line holds a time and "
                                        "an electrode code")
                             .arg(QDir::toNativeSeparators(path), PairsOrderName(true));
        } else {
            layoutNote = QStringLiteral("%1 looks like a pairs file (a time and an electrode "
                                        "code on every line); it was read as multicolumn, as "
                                        "chosen")
                             .arg(QDir::toNativeSeparators(path));
        }
    }

    const auto read = [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        return ImportRecording(layout, path.toStdString(), options);
    };
    ImportOutcome outcome = read();
    // A file that cannot be read leaves the log as it was.
    if (outcome.ok() && !layoutNote.isEmpty()) log(layoutNote);
    if (outcome.ok() && outcome.timeOrderBreak) {
        if (!AskOtherPairsOrder(path, options.timeFirst, *outcome.timeOrderBreak)) {
            log(QStringLiteral("The times of %1 are not in ascending order (line %2); it was "
                               "read as %3, as chosen")
                    .arg(QDir::toNativeSeparators(path))
                    .arg(outcome.timeOrderBreak->line)
                    .arg(PairsOrderName(options.timeFirst)));
        } else {
            options.timeFirst = !options.timeFirst;
            timeFirst = options.timeFirst;
            outcome = read();
            log(QStringLiteral("%1 was read as %2: its times were not in ascending order")
                    .arg(QDir::toNativeSeparators(path), PairsOrderName(options.timeFirst)));
        }
    }
    if (!outcome.ok()) {
        ctx_.dialogs.error(ctx_.window, fromStd(outcome.error->describe()));
        return false;
    }

    // The exchange files follow the data set on screen: when they cannot be written, the
    // import stops and the open data set (and, as far as the disk allows, its files) stays.
    WorkbenchState& state = ctx_.state;
    const std::string dir = ExchangeDirectory().toStdString();
    std::string error;
    if (!WriteRecordingFiles(dir, outcome.data, &error)) {
        if (state.RecordingOpen) {
            std::string ignored;
            WriteRecordingFiles(dir, state.data, &ignored);
        }
        reportWriteFailure(error);
        return false;
    }

    // The raster draws from the open data set's columns: it lets go of them before they go.
    ctx_.chart->clearRaster();
    state.data = std::move(outcome.data);
    state.RecordingOpen = true;
    state.RecordingPath = path.toStdString();
    ctx_.chart->setKeepRaster(false);
    // The conditioned spikes belonged to the previous recording; the population response
    // stays until the next one is computed.
    state.ConditionedTimes.assign(1, {});
    state.ConditionedWindow.reset();
    const DataSet& data = state.data;

    log(QDir::toNativeSeparators(path) + QStringLiteral("  opened"));
    log(QStringLiteral("Plotting Raster Plot..."));
    if (options.electrodesFromZero)
        log(QStringLiteral("Electrodes numbered from 0: 1 was added to every electrode number"));
    if (!options.channelMap.empty())
        log(QStringLiteral("Channel map: ") +
            QDir::toNativeSeparators(QString::fromStdString(options.channelMap)));
    for (const std::string& note : outcome.notes)
        log(fromStd(note));

    ctx_.settings->showChartButtons();

    const bool multicolumn = data.MulticolumnMode;
    if (!multicolumn) {
        log(QStringLiteral("Recording time: ") +
            fromStd(GeneralNumberText(data.RecordingTime, options.decimalPoint)) +
            QStringLiteral(" seconds"));
        log(QStringLiteral("%1 active cells").arg(data.ActiveCells()));
    }
    if (data.StimNext() == 1) {
        ctx_.dialogs.message(ctx_.window,
                             QStringLiteral("No stimulus information found, please verify the "
                                            "User Identifiers in the General Settings panel"));
        log(multicolumn ? QStringLiteral("No stimulus information found...")
                        : QStringLiteral("No stimulus information found "));
        log(QStringLiteral("Please, verify the User Identifiers on the General Settings Panel"));
        log(QStringLiteral(
            "and reload the file if processes to run will require stimulus info..."));
    }

    ctx_.chart->setHintText(QString());
    DrawRecording();
    // The layout it was read in at the end, so opening it again asks nothing.
    const RecordingLayout readAs =
        layout == SpikeFileLayout::Nwb            ? RecordingLayout::Nwb
        : layout == SpikeFileLayout::SorterFolder ? RecordingLayout::SorterFolder
        : layout == SpikeFileLayout::Csv          ? RecordingLayout::Csv
        : layout == SpikeFileLayout::Multicolumn  ? RecordingLayout::Multicolumn
        : options.timeFirst                       ? RecordingLayout::PairsTimeFirst
                                                  : RecordingLayout::PairsElectrodeFirst;
    SaveRecentRecordings(WithRecordingOpened(LoadRecentRecordings(), {path, readAs}));
    emit recentRecordingsChanged();
    emit recordingOpened();
    return true;
}

QString RecordingCommands::PairsOrderName(bool timeFirst) {
    return timeFirst ? QStringLiteral("\"Time,Electrode\"") : QStringLiteral("\"Electrode,Time\"");
}

bool RecordingCommands::AskOtherPairsOrder(const QString& path, bool timeFirst,
                                           const TimeOrderBreak& orderBreak) {
    const QLocale locale = ctx_.window->locale();
    return ctx_.dialogs.question(
        ctx_.window,
        QStringLiteral("The times in %1 are not in ascending order: line %2 holds the time %3 "
                       "after %4.\n\nWas the file written as %5? Yes reads it in that order, No "
                       "keeps %6.")
            .arg(QDir::toNativeSeparators(path))
            .arg(orderBreak.line)
            .arg(locale.toString(orderBreak.time, 'g', 15))
            .arg(locale.toString(orderBreak.before, 'g', 15))
            .arg(PairsOrderName(!timeFirst), PairsOrderName(timeFirst)));
}

bool RecordingCommands::AskPairsInsteadOfMulticolumn(const QString& path) {
    return ctx_.dialogs.question(
        ctx_.window,
        QStringLiteral("Every line of %1 holds two numbers, the second an electrode code or a "
                       "stimulus identifier: it looks like a pairs file, which read as "
                       "multicolumn gives one unit of all its times and no stimulus.\n\nOpen "
                       "it as pairs, %2? Yes reads it as pairs, No as multicolumn.")
            .arg(QDir::toNativeSeparators(path), PairsOrderName(true)));
}

void RecordingCommands::DrawStimulusTrace(int baseline) {
    ctx_.chart->drawStimulusTrace(baseline, ctx_.state.data.StimTable);
}

void RecordingCommands::DrawRaster() {
    ctx_.chart->drawRaster(ctx_.state.data);
}

void RecordingCommands::DrawRecording() {
    // The trace stands above the top row, which the compact raster brings down.
    DrawStimulusTrace(ctx_.chart->rowMapFor(ctx_.state.data).rowCount());
    DrawRaster();
}

void RecordingCommands::SaveAll() {
    if (!ctx_.exchange->claim()) return;
    std::string error;
    const WorkbenchState& state = ctx_.state;
    const QString stim = ExchangePath(QStringLiteral("stim.tvn"));
    if (!WriteStimFile(stim.toStdString(), state.data.StimTable, &error))
        return reportWriteFailure(error);
    log(QStringLiteral("Saving stimulus information at ") + DisplayPath(stim));
    const QString spikes = ExchangePath(QStringLiteral("spikes.tvn"));
    if (!WriteSpikesFile(spikes.toStdString(), state.data.SpikeTimes, &error))
        return reportWriteFailure(error);
    log(QStringLiteral("Saving spikes matrix at ") + DisplayPath(spikes));
    // Without a population response there is no file to write, and the log says only what
    // was written.
    if (state.Population) {
        const QString pop = ExchangePath(QStringLiteral("popspikes.tvn"));
        if (!WritePopSpikesFile(pop.toStdString(), state.Population->bins, &error))
            return reportWriteFailure(error);
        log(QStringLiteral("Saving population response at ") + DisplayPath(pop));
    }
    if (!WriteSpikesFile(ExchangePath(QStringLiteral("cspikes.tvn")).toStdString(),
                         state.ConditionedTimes, &error))
        return reportWriteFailure(error);
    log(QStringLiteral("Saving conditioned spikes at cspikes.tvn"));
}

QString RecordingCommands::RasterPositionText(double time, double row) const {
    QString text = QStringLiteral("%1 s").arg(ctx_.window->locale().toString(time, 'f', 4));
    // The raster's own rows say which unit a height is, whichever raster is drawn.
    const int u = ctx_.chart->rowMap().unitAt(row);
    const DataSet& d = ctx_.state.data;
    if (u >= 1 && u <= std::min(d.UnitCount, kMaxUnits)) {
        text += QStringLiteral(", unit %1").arg(u);
        if (!d.MulticolumnMode)
            text += QStringLiteral(" (electrode %1.%2)").arg(ElectrodeOf(u)).arg(SubunitOf(u));
        text += QStringLiteral(", %1 spikes").arg(d.SpikeCount(u));
    }
    return text;
}

} // namespace quorvex
