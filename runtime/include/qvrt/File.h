#pragma once

#include "qvrt/Matrix.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace qvrt {

enum class SeekOrigin { Begin, Current, End };

// One open text file. Files are always opened in binary mode: what is written is what lands
// on disk ("\n" stays LF), and a CR before a line feed is just white space to the scan.
class File {
public:
    static constexpr std::size_t ToEnd = std::numeric_limits<std::size_t>::max();

    // mode: "r", "w", "a", "r+", "w+" or "a+" (a trailing "b" or "t" is accepted and ignored).
    // Throws RuntimeError when the file cannot be opened.
    File(const std::filesystem::path& path, std::string_view mode);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The "%f" scan: up to count white-space-separated reals (exponent forms, Inf and NaN
    // accepted), as a column; fewer when the file ends or a text that is no number comes
    // first, where the scan stops and leaves the text unread. Nothing read: an empty matrix.
    Matrix scanReals(std::size_t count = ToEnd);
    void write(std::string_view text);
    // 0 on success, -1 when the position would lie outside the file or the seek failed.
    int seek(long offset, SeekOrigin origin);
    long tell();

    const std::filesystem::path& path() const { return path_; }

    static bool isValidMode(std::string_view mode);

private:
    enum class LastAccess { None, Read, Write };
    void prepareFor(LastAccess access);
    bool readNumber(double& value);
    bool scanBlocks(std::size_t count, std::vector<double>& values);
    // Puts the stream where the block scan stopped, before any other use of it.
    void syncPosition();

    std::FILE* handle_ = nullptr;
    std::filesystem::path path_;
    LastAccess last_ = LastAccess::None;
    std::string token_;
    std::vector<char> block_;
    bool blockValid_ = false; // block_ holds the file's bytes from blockOrigin_ on
    long blockOrigin_ = 0;
    std::size_t begin_ = 0;  // first unscanned byte in block_
    std::size_t filled_ = 0; // bytes of block_ in use
};

} // namespace qvrt
