// Replays every input a fuzz target once failed on (tests/fuzz-regressions/<target>/), and the
// sample recordings as every target's input, through the target's own body: a fault that comes
// back crashes or trips the sanitizers here.
#include "FuzzBodies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quorvex::fuzz::Targets;

std::vector<std::uint8_t> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Replay(quorvex::fuzz::Body body, const fs::path& dir) {
    int count = 0;
    if (!fs::is_directory(dir)) return count;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        const std::vector<std::uint8_t> bytes = Bytes(entry.path());
        EXPECT_EQ(body(bytes.data(), bytes.size()), 0);
        ++count;
    }
    return count;
}

TEST(FuzzRegression, EveryKeptInputIsReadOrRefusedCleanly) {
    const fs::path root = fs::path(QUORVEX_SOURCE_DIR) / "tests" / "fuzz-regressions";
    const fs::path seeds = fs::path(QUORVEX_SOURCE_DIR) / "fuzz" / "seeds";
    for (const auto& target : Targets()) {
        SCOPED_TRACE(target.name);
        Replay(target.body, root / target.name);
        // Every target starts from seeds of its own; with no kept input yet, they are what
        // shows the body still takes a well-formed file.
        EXPECT_GT(Replay(target.body, seeds / target.name), 0) << "no seed for " << target.name;
    }
    ASSERT_TRUE(fs::is_directory(root)) << root;
    // The folder names are the targets' names: an input kept under a misspelt folder would
    // never be replayed.
    for (const auto& entry : fs::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        EXPECT_NE(quorvex::fuzz::FindTarget(entry.path().filename().string()), nullptr)
            << entry.path();
    }
}

TEST(FuzzRegression, SampleRecordingsGoThroughEveryTarget) {
    const fs::path samples = fs::path(QUORVEX_SOURCE_DIR) / "data" / "samples";
    for (const auto& target : Targets()) {
        SCOPED_TRACE(target.name);
        EXPECT_GT(Replay(target.body, samples), 0);
    }
}

} // namespace
