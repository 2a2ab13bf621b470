#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace quorvex {

// Writes a text file through one fixed buffer that is reused chunk after chunk. A full data
// set's spikes.tvn is some 60 MB: built whole in memory it would cost a page fault every 4 KB
// before the first byte is formatted, where a buffer of a few hundred KB stays in the cache.
//
//   AtomicFileWriter out(path);
//   char* p = out.room();           // at least kRoom bytes to write into
//   p = PutSomething(p); out.advance(p);
//   if (!out.finish(&error)) ...    // names the file
class AtomicFileWriter {
public:
    static constexpr std::size_t kRoom = 256; // what one room() call guarantees

    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Where the next bytes go; kRoom of them fit.
    char* room() {
        if (static_cast<std::size_t>(end_ - next_) < kRoom) flush();
        return next_;
    }
    // The bytes up to p (from the last room()) are written.
    void advance(char* p) { next_ = p; }
    // Bytes already formatted elsewhere, written as they are.
    void write(std::string_view bytes);
    // Writes what is left, closes the new file and renames it over the old one; false with
    // the reason when anything failed, from the creation of the file on, and then the old
    // file is left as it was.
    bool finish(std::string* error);

private:
    void flush();
    void put(const char* bytes, std::size_t size);
    // The message for a failure to create or write the file, with errno's reason.
    std::string failureText(const char* what, int err) const;

    std::string path_;
    std::string temporary_; // the new file beside path_, renamed over it by finish()
    std::FILE* file_ = nullptr;
    std::string failure_;
    std::unique_ptr<char[]> buffer_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

} // namespace quorvex
