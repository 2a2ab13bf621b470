#include "AnalysisRun.h"

#include "exchange/ExchangeDirectory.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// The program learns the recording's file name without its folder; with none to give, a name
// left in the environment by whoever started the workbench goes, so no figure can name a
// recording other than the one analysed.
TEST(RunEnvironment, NamesTheRecordingByItsFileNameOnly) {
    const struct {
        const char* path;
        const char* inherited; // nullptr: not in the base environment
        const char* expected;  // nullptr: unset
    } cases[] = {
        {"/data/2024/day 3 slice.txt", nullptr, "day 3 slice.txt"},
        {"relative/rec.csv", "old.txt", "rec.csv"},
        {"planted_responses_pairs.txt", nullptr, "planted_responses_pairs.txt"},
        {"", "old.txt", nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        QProcessEnvironment base;
        if (c.inherited) base.insert(kRecordingNameVariable, c.inherited);
        const QProcessEnvironment env =
            RunEnvironment("/data/exchange", std::nullopt, std::nullopt, c.path, base);
        EXPECT_EQ(env.value(kExchangeDirVariable).toStdString(), "/data/exchange");
        if (c.expected)
            EXPECT_EQ(env.value(kRecordingNameVariable).toStdString(), c.expected) << c.path;
        else
            EXPECT_FALSE(env.contains(kRecordingNameVariable)) << c.path;
    }
}

} // namespace
} // namespace quorvex
