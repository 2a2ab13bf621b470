#pragma once

#include "WorkbenchContext.h"

#include <QObject>

namespace quorvex {

// The commands that take the workbench's results out of it: File > "Print Event Logger",
// Visualization > "Print Graph" and File > "Export to CSV".
class OutputCommands : public QObject {
    Q_OBJECT
public:
    OutputCommands(WorkbenchContext& context, QObject* parent = nullptr);

    // Prints the event logger's lines in the logger's font.
    void PrintEventLogger();
    // Prints the main chart as it is on screen, on one page.
    void PrintGraph();
    // Writes the open data set, one row per spike, to a CSV file the user chooses.
    void ExportCsv();

private:
    // Where a PDF went when there was no printer: the user needs the file's name.
    void logPdf(const QString& pdfFile);

    WorkbenchContext& ctx_;
};

} // namespace quorvex
