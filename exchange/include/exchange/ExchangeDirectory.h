#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvex {

// The one directory the workbench, quorvex-batch and the analysis programs meet in:
// $QUORVEX_EXCHANGE_DIR when set (tests and batch runs point it at a directory of their
// own), else c:\trelvane on Windows and $HOME/trelvane elsewhere.
inline constexpr char kExchangeDirVariable[] = "QUORVEX_EXCHANGE_DIR";
std::filesystem::path ExchangeDirectoryPath();

// The recording an analysis program's results come from, as the workbench (the file it has
// open) and quorvex-batch (the file it was given) tell the program in its environment: the
// file's name without its folder. The programs' figures name it; unset, they name none.
inline constexpr char kRecordingNameVariable[] = "QUORVEX_RECORDING_NAME";

// An analysis program's file name: the routine's program name, ".exe" appended on Windows.
std::string ProgramFileName(std::string_view program);

// Whether path names a regular file this process may execute.
bool IsExecutableFile(const std::filesystem::path& path);

} // namespace quorvex
