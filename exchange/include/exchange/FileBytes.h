#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {

// The whole of a file's bytes, for readers that parse a file in one pass. A regular file is
// mapped read-only and its pages are brought in at once: copying a spike file of tens of MB
// into a fresh buffer would cost a page fault every 4 KB on top of the copy. Anything that
// cannot be mapped (a pipe, an empty file, a platform without mappings) is read instead.
class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Loads the file; on failure returns the reason ("File not found" for a missing file,
    // else the system's message) and holds nothing.
    std::optional<std::string> load(const std::string& path);
    std::string_view view() const { return {data_, size_}; }

private:
    void release();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::unique_ptr<char[]> owned_;
};

} // namespace quorvex
