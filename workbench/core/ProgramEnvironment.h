#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace quorvex {

// The environment an analysis program runs in: the given one, with glibc's malloc asked to
// back the program's heap with transparent huge pages. A full data set's programs first
// touch hundreds of megabytes of fresh matrices and figure stores, and touching them 4 KB
// at a time costs more than the analysis itself (unitclust's reading of spikes.tvn, the
// activity maps' counting). A tunable the user set, huge pages included, is kept as it is.
QProcessEnvironment
AnalysisProgramEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

// Qt in an analysis program asks for a runtime directory (XDG_RUNTIME_DIR) that only its user
// may enter, mode 0700. Without one it prints "QStandardPaths: XDG_RUNTIME_DIR not set, ..."
// on the error stream, as the last line of a program that ended without its own word, and
// makes one of a fixed name in the shared temporary folder. The workbench and quorvex-batch
// give their programs one of their own instead, inside the directory they already own.

// Whether path is a directory (not a link to one) of this user with mode 0700: what Qt takes
// without a word.
bool IsPrivateRuntimeDirectory(const QString& path);
// path made a private runtime directory: created with mode 0700, or, when it is already a
// directory of this user, set to 0700. Returns path, or an empty string when it is a link,
// something other than a directory, another user's, or cannot be made private (a file system
// without Unix modes); nothing outside path is touched.
QString ProgramRuntimeDirectory(const QString& path);
// The name of that directory inside the exchange (or output) directory.
inline constexpr const char* kRuntimeDirectoryName = ".runtime";

} // namespace quorvex
