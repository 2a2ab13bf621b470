/*
 * Runs the workbench's print and export commands over the shared WorkbenchContext, reading its
 * state, chart, settings and window and reporting through its dialogs and event log. The two print
 * commands hand the drawing to PrintList or PrintChart and log only the PDF file that was kept
 * when no printer existed. The CSV and NWB exports first get their target file from exportPath,
 * which refuses when no data set is loaded. Each export then writes the file and logs what it
 * wrote. A failed write shows the error box and logs nothing.
 */
#include "OutputCommands.h"

#include "EventLogger.h"
#include "FigureExport.h"
#include "GeneralSettingsPanel.h"
#include "MainChart.h"
#include "NwbFile.h"
#include "Printing.h"
#include "SpikesCsv.h"
#include "UserDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace quorvex {

OutputCommands::OutputCommands(WorkbenchContext& context, QObject* parent)
    : QObject(parent), ctx_(context) {}

void OutputCommands::logPdf(const QString& pdfFile) {
    // The outcome's file name is empty both after printing to a real printer and when no whole PDF
    // was kept, so only a finished PDF is logged.
    if (!pdfFile.isEmpty())
        ctx_.eventLog->appendLine(QStringLiteral("Printed pages saved at ") +
                                  QDir::toNativeSeparators(pdfFile));
}

void OutputCommands::PrintEventLogger() {
    PrintTextList(ctx_.eventLog->lines(), ctx_.eventLog->font());
}

void OutputCommands::PrintTextList(const QStringList& lines, const QFont& font) {
    logPdf(PrintList(ctx_.window, ctx_.dialogs, lines, font).pdfFile);
}

void OutputCommands::PrintGraph() {
    logPdf(PrintChart(ctx_.window, ctx_.dialogs, *ctx_.chart,
                      FigureFooter(ctx_.state.RecordingPath))
               .pdfFile);
}

void OutputCommands::ExportFigure() {
    // What is on screen belongs to the open recording; before one is open there is only the
    // hint to save.
    if (ctx_.state.RecordingPath.empty()) {
        // The figure export checks the recording path, not the data set the CSV and NWB exports
        // check.
        ctx_.dialogs.information(ctx_.window,
                                 QStringLiteral("There is no chart to export: open a spike "
                                                "file first."));
        return;
    }
    const QString path =
        quorvex::ExportFigure(ctx_.window, ctx_.dialogs, QStringLiteral("Export Figure"),
                              figureScale_, ChartFigure(*ctx_.chart),
                              FigureFooter(ctx_.state.RecordingPath));
    if (!path.isEmpty())
        ctx_.eventLog->appendLine(QStringLiteral("Figure saved at ") +
                                  QDir::toNativeSeparators(path));
}

QString OutputCommands::exportPath(const QString& caption, const QString& suffix) {
    const DataSet& data = ctx_.state.data;
    // A data set counts as absent only when it has neither units nor stimuli, so a file holding
    // only stimuli can still be exported.
    if (data.UnitCount == 0 && data.StimTable.empty()) {
        ctx_.dialogs.information(ctx_.window,
                                 QStringLiteral("There is no data set to export: open a spike "
                                                "file first."));
        return {};
    }
    QString path = ctx_.dialogs.saveFileName(ctx_.window, caption);
    // A suffix is added only to a name without one: "spikes" becomes "spikes.csv", while
    // "spikes.txt" is kept as typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suffix;
    return path;
}

void OutputCommands::ExportCsv() {
    const DataSet& data = ctx_.state.data;
    const QString path = exportPath(QStringLiteral("Export to CSV"), QStringLiteral(".csv"));
    if (path.isEmpty()) return;
    std::size_t rows = 0;
    std::string error;
    // The writer fills rows and error; rows is the spike count reported in the log line below.
    if (!WriteSpikesCsv(path.toStdString(), data, &rows, &error)) {
        ctx_.dialogs.error(ctx_.window, QString::fromStdString(error));
        return;
    }
    ctx_.eventLog->appendLine(
        QStringLiteral("%1 spikes exported to %2").arg(rows).arg(QDir::toNativeSeparators(path)));
}

void OutputCommands::ExportNwb() {
    const DataSet& data = ctx_.state.data;
    const QString path = exportPath(QStringLiteral("Export to NWB"), QStringLiteral(".nwb"));
    if (path.isEmpty()) return;
    // Trials are told by the identifiers that mark the records now, as the panel holds them.
    const SettingsTexts texts = ctx_.settings->texts();
    NwbExport what;
    what.identifier1 = texts.identifier1.toStdString();
    what.identifier2 = texts.identifier2.toStdString();
    // Numbers are written with the window's locale decimal point, so the file matches what the
    // user sees.
    what.decimalPoint = ctx_.window->locale().decimalPoint().toStdString();
    NwbExportSummary summary;
    std::string error;
    // The wait cursor is restored right after the write returns, before any error box opens.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = WriteNwbFile(path.toStdString(), data, what, &summary, &error);
    QApplication::restoreOverrideCursor();
    if (!written) {
        ctx_.dialogs.error(ctx_.window, QString::fromStdString(error));
        return;
    }
    ctx_.eventLog->appendLine(QStringLiteral("%1 units (%2 spikes), %3 electrodes and %4 trials "
                                             "exported to %5")
                                  .arg(summary.units)
                                  .arg(summary.spikes)
                                  .arg(summary.electrodes)
                                  .arg(summary.trials)
                                  .arg(QDir::toNativeSeparators(path)));
    // The writer's notes follow the summary, one log line each.
    for (const std::string& note : summary.notes)
        ctx_.eventLog->appendLine(QString::fromStdString(note));
}

} // namespace quorvex
