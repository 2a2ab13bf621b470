#include "exchange/ExchangeLock.h"

#include "ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace quorvex;
using quorvex::testing::ScratchDirectory;

namespace {

// Each Acquire opens the lock file anew, so a second one in the same process meets the first
// as another run would.
TEST(ExchangeLock, OneHolderAtATimeAndTheOtherIsToldWho) {
    ScratchDirectory dir;
    ExchangeLock first = ExchangeLock::Acquire(dir.File(""), "quorvex-batch");
    ASSERT_TRUE(first.held()) << first.describe();
    const ExchangeLock second = ExchangeLock::Acquire(dir.File(""), "quorvex");
    EXPECT_EQ(second.state(), ExchangeLock::State::Busy);
    EXPECT_EQ(second.holder(), "process " + std::to_string(::getpid()) + " (quorvex-batch)");
    EXPECT_NE(second.describe().find("is in use by process"), std::string::npos)
        << second.describe();
    first.release();
    EXPECT_TRUE(ExchangeLock::Acquire(dir.File(""), "quorvex").held());
}

TEST(ExchangeLock, ADirectoryThatCannotHoldALockIsSaidSo) {
    const ExchangeLock lock = ExchangeLock::Acquire("/nonexistent/exchange", "quorvex");
    EXPECT_EQ(lock.state(), ExchangeLock::State::Failed);
    EXPECT_NE(lock.describe().find("/nonexistent/exchange"), std::string::npos);
}

// A write killed halfway leaves its new file beside the target; the next holder clears what
// is plainly ours and nothing else.
TEST(ExchangeLock, TheHolderRemovesTheLeftoversOfKilledWrites) {
    ScratchDirectory dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.File("Classes"));
    fs::create_directories(dir.File("figures/unitclust"));
    const char* leftovers[] = {"spikes.tvn.tmp-1234567-0", "Classes/psthist.txt.tmp-99-3",
                               "figures/unitclust/figure-1.png.tmp-5-12"};
    const char* kept[] = {"spikes.tvn", "notes.tmp", "spikes.tvn.tmp-x-1", "mine.tmp-12",
                          "figures/unitclust/figure-1.png"};
    for (const char* f : leftovers)
        dir.Write(f, "partial");
    for (const char* f : kept)
        dir.Write(f, "whole");
    const ExchangeLock lock = ExchangeLock::Acquire(dir.File(""), "quorvex");
    ASSERT_TRUE(lock.held());
    for (const char* f : leftovers)
        EXPECT_FALSE(fs::exists(dir.File(f))) << f;
    for (const char* f : kept)
        EXPECT_TRUE(fs::exists(dir.File(f))) << f;
}

} // namespace
