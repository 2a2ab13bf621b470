#include "exchange/FileBytes.h"

#include "ScratchDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace quorvex;
using quorvex::testing::ScratchDirectory;

namespace {

// Bytes that differ from page to page, so that a page read back from the wrong place shows.
std::string Pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return s;
}

} // namespace

// A streamed file reads as the same bytes as a whole one, and stays readable after any piece
// of it (pages wholly inside, pieces of a page, the whole view) has been let go.
TEST(FileBytes, ForgottenPagesReadBackTheFilesBytesInBothUses) {
    ScratchDirectory dir;
    for (const std::size_t size : {std::size_t(1), std::size_t(4095), std::size_t(3) << 20}) {
        const std::string content = Pattern(size);
        const std::string path = dir.File("bytes-" + std::to_string(size));
        std::ofstream(path, std::ios::binary) << content;
        for (const FileBytes::Use use : {FileBytes::Use::Whole, FileBytes::Use::Streamed}) {
            FileBytes bytes;
            ASSERT_EQ(bytes.load(path, use), std::nullopt);
            const std::string_view view = bytes.view();
            ASSERT_EQ(view, content) << size;
            // From the middle of the first page to the middle of the last: whole pages only go.
            bytes.forget(view.substr(size / 3, size / 3));
            EXPECT_EQ(view, content) << size;
            bytes.forget(view.substr(0, size / 2));
            bytes.forget(view);
            EXPECT_EQ(view, content) << size;
        }
    }
}

TEST(FileBytes, AMissingFileSaysSoAndHoldsNothing) {
    ScratchDirectory dir;
    FileBytes bytes;
    EXPECT_EQ(bytes.load(dir.File("absent"), FileBytes::Use::Streamed),
              std::optional<std::string>("File not found"));
    EXPECT_TRUE(bytes.view().empty());
    bytes.forget(bytes.view()); // nothing to let go of
}
