#pragma once

#include <filesystem>

namespace qvrt {

// The directory the workbench and the analysis programs share: $QUORVEX_EXCHANGE_DIR when
// set (tests and batch runs point it at a scratch directory), else $HOME/trelvane
// (c:\trelvane on Windows). Compose file paths with "/":
// exchangeDir() / "Classes" / "psthist.txt".
std::filesystem::path exchangeDir();

// The completion mark. The workbench writes the parameter file with "2" CR LF as its last
// line; a program that finishes overwrites that line with "3.000000" (eight characters, no
// line end). The mark is written in place: the file is opened for update and the text goes
// 3 bytes before its end. A file whose last line ends in a bare LF (written by hand or by a
// tool on another system) has a 2-byte last line, and the mark then starts 2 bytes before
// the end, so the line before it is never touched.
// Returns the file id that was used, for programs that echo it. Throws RuntimeError when the
// file cannot be opened or is too short.
int writeCompletionMark(const std::filesystem::path& paramFile = exchangeDir() / "param.tvn");

} // namespace qvrt
