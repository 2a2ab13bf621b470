#pragma once

// Runs a built activity program the way the workbench does: exchange files written by the
// workbench's own writers into a scratch exchange directory, no arguments, headless figures.

#include "exchange/ExchangeFiles.h"
#include "ParamRecords.h"
#include "ScratchExchange.h"
#include "SpikeColumns.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace quorvex::testing {

using ActivityOutcome = ProgramOutcome;

class ActivityRun : public ScratchExchange {
public:
    // units: unit column -> spike times.
    void writeInputs(const UnitTimes& units, const ParamRecord& param) {
        writeSpikes(ColumnsByUnit(units));
        writeParam(param);
    }

    ActivityOutcome run(const char* program, bool frames = false) const {
        return runProgram(QString::fromUtf8(program),
                          {{"QUORVEX_FIGURE_FRAMES", frames ? "1" : nullptr}});
    }

    // The figures saved at the end of the run (not the frames saved at each pause).
    QStringList savedFigures() const {
        QStringList names = savedFiles("figure-*.png");
        names.removeIf([](const QString& n) { return n.contains("-frame-"); });
        return names;
    }
    qint64 figureBytes(const QString& name) const { return QFile(figurePath(name)).size(); }
};

} // namespace quorvex::testing
