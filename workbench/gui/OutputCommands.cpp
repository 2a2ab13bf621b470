#include "OutputCommands.h"

#include "EventLogger.h"
#include "MainChart.h"
#include "Printing.h"
#include "SpikesCsv.h"
#include "UserDialogs.h"

#include <QDir>
#include <QFileInfo>

namespace quorvex {

OutputCommands::OutputCommands(WorkbenchContext& context, QObject* parent)
    : QObject(parent), ctx_(context) {}

void OutputCommands::logPdf(const QString& pdfFile) {
    if (!pdfFile.isEmpty())
        ctx_.eventLog->appendLine(QStringLiteral("Printed pages saved at ") +
                                  QDir::toNativeSeparators(pdfFile));
}

void OutputCommands::PrintEventLogger() {
    logPdf(PrintList(ctx_.window, ctx_.dialogs, ctx_.eventLog->lines(), ctx_.eventLog->font())
               .pdfFile);
}

void OutputCommands::PrintGraph() {
    logPdf(PrintChart(ctx_.window, ctx_.dialogs, *ctx_.chart).pdfFile);
}

void OutputCommands::ExportCsv() {
    const DataSet& data = ctx_.state.data;
    if (data.UnitCount == 0 && data.StimTable.empty()) {
        ctx_.dialogs.information(ctx_.window,
                                 QStringLiteral("There is no data set to export: open a spike "
                                                "file first."));
        return;
    }
    QString path = ctx_.dialogs.saveFileName(ctx_.window, QStringLiteral("Export to CSV"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    std::size_t rows = 0;
    std::string error;
    if (!WriteSpikesCsv(path.toStdString(), data, &rows, &error)) {
        ctx_.dialogs.error(ctx_.window, QString::fromStdString(error));
        return;
    }
    ctx_.eventLog->appendLine(
        QStringLiteral("%1 spikes exported to %2").arg(rows).arg(QDir::toNativeSeparators(path)));
}

} // namespace quorvex
