/*
 * Writes a whole file by creating a uniquely named temporary file beside the target, writing and
 * closing it, then renaming it over the target. CreateFileBeside draws its names from
 * TemporaryName. ReplaceWithFile does the rename and deletes the temporary file if the rename
 * fails. WriteFileAtomically runs the two in that order.
 */
#include "AtomicFileWrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <random>

namespace quorvex {

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string Reason(int err) {
    // errno can still be 0 after a failed stdio call, so a generic reason is given then.
    return err ? std::strerror(err) : "I/O error";
}

// A name beside the target that no other writer picks: a random token drawn once per process
// (two workbenches may share a directory) and a running number.
std::string TemporaryName(const std::string& path) {
    static const unsigned long long token = [] {
        std::random_device device;
        // The first draw is shifted up 32 bits and XORed with a second; this runs only on first
        // use.
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(token) + "-" + std::to_string(counter++);
}

} // namespace

std::FILE* CreateFileBeside(const std::string& path, std::string* temporary, int* err) {
    std::FILE* f = nullptr;
    int openErrno = 0;
    // Up to eight names are tried, but only a name clash (EEXIST) leads to another try; any other
    // open failure stops at once and is reported through *err.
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
    SetError(error, "Cannot write " + path + ": " + ec.message());
    return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string* error) {
    std::string temporary;
    int openErrno = 0;
    std::FILE* f = CreateFileBeside(path, &temporary, &openErrno);
    if (!f) {
        SetError(error, "Cannot create " + path + ": " + Reason(openErrno));
        return false;
    }
    errno = 0;
    // Empty data skips fwrite and yields an empty file.
    const std::size_t written = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
    // The first nonzero errno among write, flush and close is kept, so the message gives the
    // earliest failure.
    int err = errno;
    const bool flushed = std::fflush(f) == 0;
    if (!flushed && !err) err = errno;
    const bool closed = std::fclose(f) == 0;
    if (!closed && !err) err = errno;
    if (written != data.size() || !flushed || !closed) {
        std::remove(temporary.c_str());
        SetError(error, "Cannot write " + path + ": " + Reason(err));
        return false;
    }
    // Only a fully written and closed temporary file reaches the rename.
    return ReplaceWithFile(path, temporary, error);
}

} // namespace quorvex
