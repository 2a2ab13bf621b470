#include "exchange/AtomicFileWrite.h"

#include "exchange/AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace quorvex {

namespace {

// A name beside the target that no other writer picks: a random token drawn once per process
// (two workbenches may share a directory) and a running number.
std::string TemporaryName(const std::string& path) {
    static const unsigned long long token = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(token) + "-" + std::to_string(counter++);
}

} // namespace

std::FILE* CreateFileBeside(const std::string& path, std::string* temporary, int* err) {
    std::FILE* f = nullptr;
    int openErrno = 0;
    for (int attempt = 0; attempt < 8 && !f; ++attempt) {
        *temporary = TemporaryName(path);
        errno = 0;
        f = std::fopen(temporary->c_str(), "wbx"); // never reuse a file that exists
        openErrno = errno;
        if (!f && openErrno != EEXIST) break;
    }
    if (!f && err) *err = openErrno;
    return f;
}

bool ReplaceWithFile(const std::string& path, const std::string& temporary, std::string* error) {
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (!ec) return true;
    std::remove(temporary.c_str());
    if (error) *error = "Cannot write " + path + ": " + ec.message();
    return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    AtomicFileWriter out(path);
    out.write(data);
    return out.finish(error);
}

} // namespace quorvex
