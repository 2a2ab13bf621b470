#include "KmeansStarts.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace quorvex::unitclust;

namespace {

// Hands out the given starting orders one call after another (each padded with the rest of
// 0 .. n-1) and counts the calls.
struct StartSequence {
    std::vector<std::vector<int>> heads;
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    Randperm source() const {
        return [heads = heads, calls = calls](int n) {
            std::vector<int> perm = heads.at(static_cast<std::size_t>((*calls)++) % heads.size());
            for (int i = 0; i < n; ++i)
                if (std::find(perm.begin(), perm.end(), i) == perm.end()) perm.push_back(i);
            return perm;
        };
    }
};

// Pairs of points on a line at 0/1, 10/11 and 20/21 (second column 0). Starting from 0, 1
// and 10 the batch method settles with 10 to 21 in one class (error 101); starting from one
// point of each pair it finds the pairs (error 6 x 0.25 = 1.5).
const std::vector<double> kPairs{0, 0, 1, 0, 10, 0, 11, 0, 20, 0, 21, 0};
const std::vector<int> kPoorStart{0, 1, 2};
const std::vector<int> kGoodStart{0, 2, 4};

KmeansOptions Quiet(Randperm source) {
    KmeansOptions o;
    o.randperm = std::move(source);
    o.echo = [](std::string_view, double) {};
    return o;
}

} // namespace

TEST(KmeansStarts, TheRunWithTheLowestErrorIsKept) {
    struct Case {
        std::vector<std::vector<int>> starts;
        int count, bestStart;
        double err;
    };
    const Case cases[] = {
        {{kPoorStart}, 1, 1, 101.0},
        {{kPoorStart, kGoodStart}, 2, 2, 1.5},
        {{kGoodStart, kPoorStart}, 2, 1, 1.5},
        {{kPoorStart, kPoorStart, kGoodStart, kGoodStart}, 4, 3, 1.5}, // the earliest of equals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << " starts, best " << c.bestStart);
        StartSequence sequence{c.starts};
        const MultiStartResult r =
            BestOfStarts(c.count, "batch", kPairs.data(), 6, 2, 3, Quiet(sequence.source()));
        EXPECT_EQ(*sequence.calls, c.count); // one permutation per start, nothing more
        EXPECT_EQ(r.startsRun, c.count);
        EXPECT_EQ(r.bestStart, c.bestStart);
        EXPECT_DOUBLE_EQ(r.best.err, c.err);
        if (c.err == 1.5) {
            EXPECT_EQ(r.best.clusters[0], r.best.clusters[1]);
            EXPECT_EQ(r.best.clusters[2], r.best.clusters[3]);
            EXPECT_NE(r.best.clusters[1], r.best.clusters[2]);
        }
    }
}

// One start is exactly the single call of the specified method.
TEST(KmeansStarts, OneStartIsOneCallOfTheMethod) {
    StartSequence a{{kPoorStart, kGoodStart}}, b{{kPoorStart, kGoodStart}};
    const KmeansResult single = som_kmeans("batch", kPairs.data(), 6, 2, 3, Quiet(a.source()));
    const MultiStartResult multi =
        BestOfStarts(1, "batch", kPairs.data(), 6, 2, 3, Quiet(b.source()));
    EXPECT_EQ(multi.best.clusters, single.clusters);
    EXPECT_EQ(multi.best.codes, single.codes);
    EXPECT_EQ(multi.best.err, single.err);
}

// One-column data start from fixed centres, so repeating them would only repeat the result.
TEST(KmeansStarts, OneColumnDataRunOnce) {
    const std::vector<double> x{1, 2, 10, 11};
    StartSequence sequence{{{0}}};
    const MultiStartResult r =
        BestOfStarts(10, "batch", x.data(), 4, 1, 2, Quiet(sequence.source()));
    EXPECT_EQ(r.startsRun, 1);
    EXPECT_EQ(r.best.clusters, (std::vector<int>{1, 1, 2, 2}));
}

TEST(KmeansStarts, TheNumberOfStartsIsAWholeNumberFromOne) {
    EXPECT_EQ(ChooseKmeansStarts(std::nullopt), 1);
    EXPECT_EQ(ChooseKmeansStarts(std::string("1")), 1);
    EXPECT_EQ(ChooseKmeansStarts(std::string("10")), 10);
    EXPECT_EQ(ChooseKmeansStarts(std::string(" 25 ")), 25);
    EXPECT_EQ(ChooseKmeansStarts(std::to_string(kMaxKmeansStarts)), kMaxKmeansStarts);
    for (const char* bad : {"", "0", "-3", "2.5", "ten", "10x", "1001", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        try {
            ChooseKmeansStarts(std::string(bad));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("QUORVEX_KMEANS_STARTS"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\""), std::string::npos)
                << e.what();
        }
    }
}
