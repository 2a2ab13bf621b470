#pragma once

#include <QString>

namespace quorvex {

// The exchange directory (ExchangeDirectoryPath) as the workbench shows and composes it.
QString ExchangeDirectory();
// Absolute path of a file inside the exchange directory, e.g. "param.tvn" or
// "Classes/psthist.txt".
QString ExchangePath(const QString& relative);
// The path as the user should read it in log lines and messages.
QString DisplayPath(const QString& path);
// The path of an analysis program in the exchange directory (".exe" appended on Windows).
QString ProgramPath(const QString& name);
// Where the sample recordings are: "samples" in the exchange directory when set up there,
// else the source tree's data/samples; empty when neither exists.
QString SampleFilesDirectory();

} // namespace quorvex
