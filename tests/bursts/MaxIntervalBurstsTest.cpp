#include "bursts/UnitBurstDetection.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace quorvex::bursts;

namespace {

using Span = std::pair<std::size_t, std::size_t>; // first and last spike of a burst

std::vector<Span> Spans(const UnitBursts& found) {
    std::vector<Span> spans;
    for (const Burst& b : found.bursts)
        spans.emplace_back(b.first, b.last);
    return spans;
}

struct Case {
    const char* what;
    std::vector<double> times;
    std::vector<Span> bursts;
    MaxIntervalParameters parameters = {};
};

// Joining only shows when the minimum interval exceeds the end ISI: every burst closes on an
// interval above the end ISI, so with the defaults (0.3 s against 0.2 s) no two are ever close
// enough.
MaxIntervalParameters Joining(double minInterval) {
    MaxIntervalParameters p;
    p.minInterval = minInterval;
    return p;
}

void Check(const Case& c) {
    const UnitBursts found = DetectBursts(UnitTrain{7, c.times}, c.parameters);
    EXPECT_EQ(Spans(found), c.bursts) << c.what;
    EXPECT_EQ(found.code, 7) << c.what;
    for (const Burst& b : found.bursts) {
        EXPECT_EQ(b.start, c.times[b.first]) << c.what;
        EXPECT_EQ(b.end, c.times[b.last]) << c.what;
    }
}

} // namespace

TEST(MaxIntervalBursts, OpensClosesJoinsAndDrops) {
    const Case cases[] = {
        {"opens at the first spike of a short interval, closes at the first of a long one",
         {0.0, 1.0, 1.1, 1.2, 1.3, 2.0},
         {{1, 4}}},
        {"an interval between start and end ISI neither opens nor closes",
         {0.0, 0.25, 1.0, 1.1, 1.35, 1.45, 3.0},
         {{2, 5}}},
        {"two bursts apart", {0.0, 0.1, 0.2, 1.0, 1.1, 1.2}, {{0, 2}, {3, 5}}},
        {"a burst still open at the last spike ends there", {0.0, 1.0, 1.1, 1.2}, {{1, 3}}},
        {"no interval short enough", {0.0, 0.5, 1.0, 1.5}, {}},
        {"one spike", {3.0}, {}},
        {"no spike", {}, {}},
        {"fewer than three spikes are dropped", {0.0, 1.0, 1.1, 2.0, 2.1, 2.2}, {{3, 5}}},
        {"shorter than 0.01 s is dropped", {0.0, 1.0, 1.004, 1.009, 2.0}, {}},
        {"the minimum spikes and duration are inclusive", {0.0, 1.0, 1.005, 1.01, 2.0}, {{1, 3}}},
        {"joined when the next starts less than the minimum interval after",
         {0.0, 0.1, 0.2, 0.6, 0.7, 0.8, 3.0},
         {{0, 5}},
         Joining(0.5)},
        {"joins chain, each burst measured from the one before it",
         {0.0, 0.1, 0.2, 0.6, 0.7, 0.8, 1.2, 1.3, 1.4, 3.0},
         {{0, 8}},
         Joining(0.5)},
        {"bursts too small alone are kept once joined: dropping comes last",
         {0.0, 0.1, 0.55, 0.65, 3.0},
         {{0, 3}},
         Joining(0.5)},
        {"a chain breaks where one gap reaches the minimum interval",
         {0.0, 0.1, 0.2, 0.6, 0.7, 0.8, 1.4, 1.5, 1.6},
         {{0, 5}, {6, 8}},
         Joining(0.5)},
    };
    for (const Case& c : cases)
        Check(c);
}

// Each bound is met by an interval of exactly its value, in decimal times that binary
// arithmetic gets right near 0.
TEST(MaxIntervalBursts, BoundsAreStrict) {
    const Case cases[] = {
        {"an interval of exactly the start ISI does not open",
         {0.0, 0.17, 0.27, 0.37, 1.0},
         {{1, 3}}},
        {"an interval of exactly the end ISI does not close",
         {0.0, 0.1, 0.2, 0.5, 0.6, 2.0},
         {{0, 4}}},
        {"a burst exactly the minimum interval after the previous one is not joined",
         {0.0, 0.1, 0.2, 0.7, 0.8, 0.9},
         {{0, 2}, {3, 5}},
         Joining(0.5)},
    };
    for (const Case& c : cases)
        Check(c);
}

// Far into a recording the same bounds are met by decimal times whose differences, taken in
// doubles, fall on the wrong side of them. Each fixture first shows that it does.
TEST(MaxIntervalBursts, BoundsHoldFarIntoTheRecording) {
    ASSERT_LT(1234.7384 - 1234.5684, 0.17);
    ASSERT_GT(1234.8683 - 1234.5683, 0.3);
    ASSERT_LT(1234.7684 - 1234.5684, 0.2);
    ASSERT_LT(1234.5778 - 1234.5678, 0.01);

    MaxIntervalParameters quickClose; // so that bursts 0.2 s apart are two to begin with
    quickClose.startIsi = 0.11;
    quickClose.endIsi = 0.15;
    const Case cases[] = {
        {"exactly the start ISI does not open",
         {1234.5684, 1234.7384, 1234.8384, 1234.9384, 1236.0},
         {{1, 3}}},
        {"exactly the end ISI does not close",
         {1234.4683, 1234.5683, 1234.8683, 1234.9683, 1236.0},
         {{0, 3}}},
        {"exactly the minimum interval apart is not joined",
         {1234.3684, 1234.4684, 1234.5684, 1234.7684, 1234.8684, 1234.9684, 1236.0},
         {{0, 2}, {3, 5}},
         quickClose},
        {"exactly the minimum duration is kept",
         {1234.5678, 1234.5728, 1234.5778, 1236.0},
         {{0, 2}}},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(MaxIntervalBursts, RefusedParametersGiveNoBurstsAndSayWhy) {
    MaxIntervalParameters p;
    p.minSpikes = 1;
    const UnitBursts found = DetectBursts(UnitTrain{1, {0.0, 0.1, 0.2, 0.3}}, p);
    EXPECT_TRUE(found.bursts.empty());
    EXPECT_NE(found.note.find("mi_min_spikes"), std::string::npos) << found.note;
}
