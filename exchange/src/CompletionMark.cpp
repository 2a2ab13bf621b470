/*
 * Finds, writes and reads the completion mark in a param file. CompletionMarkPlace checks that the
 * file ends with the line "2" and returns how far back from the end that "2" stands.
 * WriteCompletionMark seeks back by that amount and writes kCompletionMarkText over it.
 * ReadCompletionMark parses the number found after the first kCompletionMarkLine - 1 line ends.
 */
#include "exchange/CompletionMark.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quorvex {

std::optional<long> CompletionMarkPlace(const std::filesystem::path& paramFile,
                                        std::string* error) {
    std::ifstream in(paramFile, std::ios::binary);
    if (!in) {
        *error = "Cannot open \"" + paramFile.string() + "\" for update.";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    const long size = static_cast<long>(in.tellg());
    // The padding fills the front of tail for a file shorter than four bytes. For example, the
    // 3-byte file "\n2\n" is read into tail[1..3], leaving "\n\n2\n", which matches the LF test
    // and returns 2.
    char tail[4] = {'\n', '\n', '\n', '\n'};
    const long n = size < 4 ? size : 4;
    in.seekg(size - n);
    in.read(tail + 4 - n, n);
    // The result is the distance of the "2" from the end: 3 for "2\r\n" and 2 for "2\n".
    if (in && tail[0] == '\n' && tail[1] == '2' && tail[2] == '\r' && tail[3] == '\n') return 3;
    if (in && tail[1] == '\n' && tail[2] == '2' && tail[3] == '\n') return 2;
    *error = "\"" + paramFile.string() +
             "\" does not end with the line \"2\" the workbench writes; it gets no completion mark.";
    return std::nullopt;
}

bool WriteCompletionMark(const std::filesystem::path& paramFile, std::string* error) {
    const std::optional<long> back = CompletionMarkPlace(paramFile, error);
    if (!back) return false;
    std::FILE* file = std::fopen(paramFile.string().c_str(), "r+b");
    if (!file) {
        *error = "Cannot open \"" + paramFile.string() + "\" for update.";
        return false;
    }
    const std::size_t length = std::strlen(kCompletionMarkText);
    bool ok = std::fseek(file, -*back, SEEK_END) == 0 &&
              std::fwrite(kCompletionMarkText, 1, length, file) == length;
    // The file is closed even when the seek or write failed, and a failed close also makes the
    // call fail.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) *error = "Cannot write the completion mark into \"" + paramFile.string() + "\".";
    return ok;
}

std::optional<double> ReadCompletionMark(const std::filesystem::path& paramFile,
                                         std::string* error) {
    std::ifstream in(paramFile, std::ios::binary);
    if (!in) {
        *error = paramFile.string() + ": " + std::strerror(errno ? errno : ENOENT);
        return std::nullopt;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Skip eleven line ends, then blanks and line breaks, then read one number.
    std::size_t pos = 0;
    bool found = true;
    for (int line = 1; line < kCompletionMarkLine; ++line) {
        pos = bytes.find('\n', pos);
        if (pos == std::string::npos) {
            found = false;
            break;
        }
        ++pos;
    }
    if (found) {
        // Blank lines are skipped here too, so the mark may stand on a later line than the one it
        // is expected on.
        while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t' ||
                                      bytes[pos] == '\r' || bytes[pos] == '\n'))
            ++pos;
        const char* first = bytes.data() + pos;
        const char* last = bytes.data() + bytes.size();
        // from_chars does not accept a leading '+', so it is stepped over: "+1" reads as 1.
        if (first < last && *first == '+') ++first;
        double value = 0.0;
        const auto [end, ec] = std::from_chars(first, last, value);
        // The number must end at white space or at the end of the file, so "1x" is refused rather
        // than read as 1.
        if (ec == std::errc() && (end == last || *end == ' ' || *end == '\r' || *end == '\n' ||
                                  *end == '\t'))
            return value;
    }
    *error = paramFile.string() + ", line 12: the completion mark is not a number";
    return std::nullopt;
}

} // namespace quorvex
