#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {

// The whole of a file's bytes, for readers that parse a file in one pass. A regular file is
// mapped read-only: copying a spike file of tens of MB into a fresh buffer would cost a page
// fault every 4 KB on top of the copy. Anything that cannot be mapped (a pipe, an empty file,
// a platform without mappings) is read instead.
class FileBytes {
public:
    // Whole: every page is brought in at once and stays. Streamed: pages come in as they are
    // read, and the reader lets go of those it is done with (forget), so that a file of tens
    // of MB never sits in memory whole beside the data read from it.
    enum class Use { Whole, Streamed };

    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // Loads the file; on failure returns the reason ("File not found" for a missing file,
    // else the system's message) and holds nothing.
    std::optional<std::string> load(const std::string& path, Use use = Use::Whole);
    std::string_view view() const { return {data_, size_}; }

    // Takes the whole pages within piece (of view()) out of the process's memory. The
    // bytes stay readable: touched again, a page is read back from the file. Safe from several
    // threads on pieces of their own; does nothing for a file that was read, not mapped.
    void forget(std::string_view piece) const;

private:
    void release();

    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::unique_ptr<char[]> owned_;
};

} // namespace quorvex
