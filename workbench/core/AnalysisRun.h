#pragma once

#include "DataSet.h"
#include "exchange/CurveNormalisation.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/RoutineTable.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <string>

namespace quorvex {

// The steps of one analysis run that the workbench and quorvex-batch share: what a routine
// needs before its program may start, the environment the program runs in, which of its
// output lines says why it stopped, and how its end is judged. The workbench waits for the
// program with its windows alive and quorvex-batch without any; everything else is here,
// so both refuse, start and judge a run alike.

// What a routine needs before its program may start, as the routine table says: the window
// and quorvex-batch refuse the same runs. The program aligns on the stimulus and the data set
// has none:
bool MissesStimulus(Routine routine, const DataSet& data);
// The program histograms ton..toff and that window is empty:
bool WindowIsEmpty(Routine routine, double ton, double toff);
// The program histograms ton..toff and that window runs backwards (Stop before Start). Only
// such routines: the programs that read toff at or before ton as "to the end" or "the
// default" (ratecurve, freqclust2, the activity maps) take it as they always did.
bool WindowIsReversed(Routine routine, double ton, double toff);

// What an analysis program gets to run with: base, with the exchange directory it is to use,
// K-Means Starts and Curve Normalisation where the caller chose them (else whatever base
// holds), the name of the recording (kRecordingNameVariable: the file name of
// recordingPath, without its folder; none when it is empty, whatever base holds, so figures
// never name a recording other than the one analysed), glibc's malloc asked to back the heap
// with transparent huge pages (see AnalysisProgramEnvironment) and a runtime directory for Qt
// (see ProgramRuntimeDirectory): one base names, when it is a private directory of this user,
// else <exchangeDir>/.runtime, made private here.
QProcessEnvironment
RunEnvironment(const QString& exchangeDir, std::optional<int> kmeansStarts,
               std::optional<CurveNormalisation> normalisation, const QString& recordingPath = {},
               QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

// The line of a program's output that says why it stopped: its own last "<program>: error:"
// line, else the last line that is neither blank nor one of the lines Qt prints by itself
// (QStandardPaths, qt.* logging categories, platform plugin notes), which never say why a
// program stopped; empty when there is none.
QString ProgramErrorLine(const QString& output, const QString& program);

// How a run ended. It finished only when its program exited normally with status 0 and the
// completion mark (line 12 of param.tvn) is no longer the workbench's 2: a program writes the
// mark as its very last step, after every output it names is whole on disk, so the two
// together say that the run did what it says. exitCode is empty for a program that crashed,
// was stopped or is still running. markError says why the mark could not be read.
struct RunVerdict {
    bool finished = false;
    std::optional<double> mark;
    std::string markError;
};
RunVerdict JudgeRun(const std::string& paramFile, std::optional<int> exitCode);

} // namespace quorvex
