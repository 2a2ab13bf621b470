#pragma once

#include <QString>

namespace quorvex {

// The analysis programs the workbench can start, by routine index.
struct Routine {
    int index;
    const char* program;      // file name in the exchange directory, without extension
    const char* matrixFile;   // result matrix file of a classification, or nullptr
    const char* classFile;    // class file under Classes/, or nullptr
    bool enablesEditPlotMode; // whether its results are browsed in Edit Plot Mode
};

inline constexpr int kRoutineCount = 10;
const Routine& RoutineAt(int index);

// Line 12 of param.tvn after a run: the completion mark. The workbench writes 2; a program
// that finished overwrites it. Returns false with a message naming the file when the file
// cannot be read or line 12 holds no number.
bool ReadCompletionMark(const QString& paramPath, double* mark, QString* error);

} // namespace quorvex
