#pragma once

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
    // Writes the open data set, one row per spike, to a CSV file the user chooses.
    void ExportCsv();
    // Writes the open data set as an NWB file the user chooses: units, electrodes, trials.
    void ExportNwb();

private:
    // Where a PDF went when there was no printer: the user needs the file's name.
    void logPdf(const QString& pdfFile);

    WorkbenchContext& ctx_;
};

} // namespace quorvex
