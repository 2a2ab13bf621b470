#pragma once

#include "FigureFile.h"
#include "WorkbenchContext.h"

#include <QFont>
#include <QObject>
#include <QStringList>

namespace quorvex {

// The commands that take the workbench's results out of it: File > "Print Event Logger",
// Visualization > "Print Graph", File > "Export to CSV" and "Export to NWB".
class OutputCommands : public QObject {
    Q_OBJECT
public:
    OutputCommands(WorkbenchContext& context, QObject* parent = nullptr);

    // Prints the event logger's lines in the logger's font.
    void PrintEventLogger();
    // Prints any text list in its own font ("Print List" of the list panels).
    void PrintTextList(const QStringList& lines, const QFont& font);
    // Prints the main chart as it is on screen, on one page.
    void PrintGraph();
    // Saves the main chart as it is shown (its drawing and zoom) as PNG, SVG or PDF, with
    // the recording's file name and the date under it.
    void ExportFigure();
    // PNG pixels per screen pixel offered by the next figure export; the last one chosen.
    double& figureScale() { return figureScale_; }
    // Writes the open data set, one row per spike, to a CSV file the user chooses.
    void ExportCsv();
    // Writes the open data set as an NWB file the user chooses: units, electrodes, trials.
    void ExportNwb();

private:
    // The file an export of the open data set goes to, with suffix added when the name has
    // none; empty when there is no data set (the user is told) or the dialog was cancelled.
    QString exportPath(const QString& caption, const QString& suffix);
    // Where a PDF went when there was no printer: the user needs the file's name.
    void logPdf(const QString& pdfFile);

    WorkbenchContext& ctx_;
    double figureScale_ = kDefaultFigureScale;
};

} // namespace quorvex
