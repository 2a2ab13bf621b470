/*
 * Finds the exchange directory: the environment variable when set and non-empty, otherwise a fixed
 * folder on Windows or trelvane under HOME (or the current directory when HOME is unset or empty).
 * Also names program files and tests whether a path can be run.
 */
#include "exchange/ExchangeDirectory.h"

#include <cstdlib>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace quorvex {

std::filesystem::path ExchangeDirectoryPath() {
    if (const char* dir = std::getenv(kExchangeDirVariable); dir && *dir) return dir;
#ifdef _WIN32
    return "c:\\trelvane";
#else
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / "trelvane";
#endif
}

std::string ProgramFileName(std::string_view program) {
#ifdef _WIN32
    return std::string(program) + ".exe";
#else
    return std::string(program);
#endif
}

bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
#ifdef _WIN32
    return true;
#else
    // Besides being a regular file, the path must grant this process execute permission.
    return ::access(path.c_str(), X_OK) == 0;
#endif
}

} // namespace quorvex
