#pragma once

#include "WorkbenchContext.h"

#include "RecentRecordings.h"
#include "SpikeFileImport.h"
#include "UserDialogs.h"

#include <QObject>
#include <string>

namespace quorvex {

// The File commands that read and write recordings (open a spike file, save the exchange
// files) and the drawing of the open recording in the main chart.
class RecordingCommands : public QObject {
    Q_OBJECT
public:
    RecordingCommands(WorkbenchContext& context, QObject* parent = nullptr);

    // Asks for the file (the dialog starts in the folder a recording was last opened from),
    // reads it into a fresh data set and, only when that worked and the exchange files are
    // written, replaces the open one and puts it first in the recent recordings.
    void OpenSpikeFile(bool multicolumn, bool timeFirst);
    // Opens a recent recording again in the layout it was read in; a file that is no longer
    // there is said so and taken off the list.
    void OpenRecentRecording(const RecentRecording& recording);
    // The same for any layout: a folder for a sorter's output, a file for the others; then the
    // open options the layout takes (electrodes from 0, channel map, sorter clusters).
    void OpenRecording(SpikeFileLayout layout, bool timeFirst);
    void SaveAll();
    void DrawStimulusTrace(int baseline);
    void DrawRaster();
    // Stimulus trace and raster of the whole data set: Visualization > "Rasters".
    void DrawRecording();
    // What the status bar says for a point of the raster: time, unit, its electrode, spikes.
    QString RasterPositionText(double time, double row) const;

signals:
    // A new recording replaced the open one.
    void recordingOpened();
    // The recent recordings in the preferences changed.
    void recentRecordingsChanged();

private:
    void log(const QString& line);
    // False when the open data set stayed.
    bool ReadRecording(const QString& path, SpikeFileLayout layout, bool timeFirst);
    // A pairs file whose times go back: asks whether it was written in the other order.
    bool AskOtherPairsOrder(const QString& path, bool timeFirst, const TimeOrderBreak& orderBreak);
    // A file chosen as multicolumn that reads as pairs: asks whether to open it as pairs.
    bool AskPairsInsteadOfMulticolumn(const QString& path);
    static QString PairsOrderName(bool timeFirst);
    void reportWriteFailure(const std::string& error);

    WorkbenchContext& ctx_;
    // The last open options given, offered again at the next open of this session and used
    // when a recent recording is opened again.
    OpenChoices choices_;
};

} // namespace quorvex
