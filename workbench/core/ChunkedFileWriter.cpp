/*
 * Collects output in one buffer of 2^18 bytes (256 KiB) and writes it to the file a whole buffer
 * at a time. The first failure, whether in opening, writing or closing, is kept as a message, and
 * later writes are skipped. finish flushes, closes and reports that message.
 */
#include "ChunkedFileWriter.h"

#include <cerrno>
#include <cstring>

namespace quorvex {

namespace {

constexpr std::size_t kBufferSize = std::size_t(1) << 18;

} // namespace

ChunkedFileWriter::ChunkedFileWriter(const std::string& path)
    : path_(path), buffer_(new char[kBufferSize]) {
    // The buffer pointers are set before opening, so they are valid even when the open fails.
    next_ = buffer_.get();
    end_ = next_ + kBufferSize;
    // errno is cleared so the message reads the error of this fopen alone.
    errno = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        failure_ = "Cannot create " + path + ": " + std::strerror(errno);
        return;
    }
    // The chunks are already large: a second copy through the stream's buffer buys nothing.
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

ChunkedFileWriter::~ChunkedFileWriter() {
    // Closes without flushing: whatever is still buffered is dropped unless finish was called.
    if (file_) std::fclose(file_);
}

void ChunkedFileWriter::flush() {
    const std::size_t size = static_cast<std::size_t>(next_ - buffer_.get());
    // The buffer is emptied even when nothing is written, so it can fill again after a failure.
    next_ = buffer_.get();
    if (!file_ || !failure_.empty() || size == 0) return;
    errno = 0;
    if (std::fwrite(buffer_.get(), 1, size, file_) != size) {
        const int err = errno;
        // A short write with errno still 0 is reported as "I/O error".
        failure_ = "Cannot write " + path_ + ": " + (err ? std::strerror(err) : "I/O error");
    }
}

bool ChunkedFileWriter::finish(std::string* error) {
    flush();
    if (file_) {
        errno = 0;
        const bool closed = std::fclose(file_) == 0;
        const int err = errno;
        // Set to null so the destructor does not close the file a second time.
        file_ = nullptr;
        // A failed close is reported only when no earlier failure is already kept.
        if (!closed && failure_.empty())
            failure_ = "Cannot write " + path_ + ": " + (err ? std::strerror(err) : "I/O error");
    }
    if (failure_.empty()) return true;
    if (error) *error = failure_;
    return false;
}

} // namespace quorvex
