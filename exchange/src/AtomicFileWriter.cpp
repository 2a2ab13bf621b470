/*
 * Writes a file through a temporary beside it. The constructor creates the temporary, write() and
 * finish() pass bytes to it, and finish() closes it and renames it over the target, so the target
 * holds either the old content or all of the new. The first failure is kept in failure_, and every
 * later put() does nothing. finish() reports that failure and removes the temporary, and a writer
 * dropped without finish() removes its temporary too.
 */
#include "exchange/AtomicFileWriter.h"

#include "exchange/AtomicFileWrite.h"

#include <cerrno>
#include <cstring>

namespace quorvex {

namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 18;

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path)
    : path_(path), buffer_(new char[kBufferSize]) {
    next_ = buffer_.get();
    end_ = next_ + kBufferSize;
    int err = 0;
    file_ = CreateFileBeside(path, &temporary_, &err);
    if (!file_) {
        failure_ = failureText("Cannot create ", err);
        return;
    }
    // The chunks are already large: a second copy through the stream's buffer buys nothing.
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

AtomicFileWriter::~AtomicFileWriter() {
    // Abandoned before finish(): the old file stays, the partial new one goes.
    if (file_) {
        std::fclose(file_);
        std::remove(temporary_.c_str());
    }
}

void AtomicFileWriter::flush() {
    const std::size_t size = static_cast<std::size_t>(next_ - buffer_.get());
    next_ = buffer_.get();
    put(buffer_.get(), size);
}

// Bytes already in the buffer go out first, so the file keeps the order in which the bytes were
// given.
void AtomicFileWriter::write(std::string_view bytes) {
    flush();
    put(bytes.data(), bytes.size());
}

void AtomicFileWriter::put(const char* bytes, std::size_t size) {
    if (!file_ || !failure_.empty() || size == 0) return;
    errno = 0;
    if (std::fwrite(bytes, 1, size, file_) != size) failure_ = failureText("Cannot write ", errno);
}

std::string AtomicFileWriter::failureText(const char* what, int err) const {
    return what + path_ + ": " + (err ? std::strerror(err) : "I/O error");
}

bool AtomicFileWriter::finish(std::string* error) {
    flush();
    if (file_) {
        errno = 0;
        const bool closed = std::fclose(file_) == 0;
        const int err = errno;
        file_ = nullptr;
        // A failed close is recorded only when nothing failed before, so the reason reported is
        // always the first one.
        if (!closed && failure_.empty()) failure_ = failureText("Cannot write ", err);
    }
    if (failure_.empty()) return ReplaceWithFile(path_, temporary_, error);
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    if (error) *error = failure_;
    return false;
}

} // namespace quorvex
