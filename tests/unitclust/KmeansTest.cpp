#include "Kmeans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quorvex::unitclust;

namespace {

// A permutation source that always answers with the given order (padded with the identity
// for larger n), so each test chooses its starting centres.
Randperm FixedPermutation(std::vector<int> head) {
    return [head](int n) {
        std::vector<int> perm = head;
        for (int i = 0; i < n; ++i)
            if (std::find(perm.begin(), perm.end(), i) == perm.end()) perm.push_back(i);
        perm.resize(n);
        return perm;
    };
}

struct Capture {
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::pair<std::string, double>> echoes;

    KmeansOptions options(Randperm perm, double epochs = std::nan(""), bool verbose = false) {
        KmeansOptions o;
        o.randperm = std::move(perm);
        o.epochs = epochs;
        o.verbose = verbose;
        o.out = &out;
        o.err = &err;
        o.echo = [this](std::string_view name, double value) {
            echoes.emplace_back(std::string(name), value);
        };
        return o;
    }
};

// Three tight groups of 20 rows in 6 dimensions around far-apart centres.
struct SeparatedData {
    static constexpr int kRows = 60;
    static constexpr int kDim = 6;
    std::vector<double> data;
    std::vector<int> group;

    SeparatedData() {
        std::mt19937 engine(7);
        std::normal_distribution<double> noise(0.0, 0.3);
        const double centres[3] = {0.0, 20.0, -20.0};
        for (int i = 0; i < kRows; ++i) {
            // Interleaved so that a group is not a contiguous block of rows.
            const int g = i % 3;
            group.push_back(g);
            for (int d = 0; d < kDim; ++d)
                data.push_back(centres[g] * (d % 2 == 0 ? 1.0 : -0.5) + noise(engine));
        }
    }
};

} // namespace

TEST(ScalarKmeans, OneColumnDataGoesToTheDeterministicOneDimensionalMethod) {
    Capture io;
    const std::vector<double> x{1, 2, 10, 11};
    // No permutation source: the one-dimensional method must not need one.
    const KmeansResult r = som_kmeans("batch", x.data(), 4, 1, 2, io.options({}));
    EXPECT_EQ(r.clusters, (std::vector<int>{1, 1, 2, 2}));
    ASSERT_EQ(r.codes.size(), 2u);
    EXPECT_DOUBLE_EQ(r.codes[0], 1.5);
    EXPECT_DOUBLE_EQ(r.codes[1], 10.5);
    EXPECT_DOUBLE_EQ(r.err, 0.5); // mean |x - centre|
    ASSERT_EQ(io.echoes.size(), 1u);
    EXPECT_EQ(io.echoes[0].first, "ma");
    EXPECT_EQ(io.echoes[0].second, 11.0);
}

TEST(ScalarKmeans, StopsAfterTheSecondPassWhenNothingChanges) {
    const std::vector<double> x{1, 2, 3, 10};
    const KmeansResult r = scalar_kmeans(x.data(), 4, 2, 100, [](std::string_view, double) {});
    EXPECT_EQ(r.clusters, (std::vector<int>{1, 1, 1, 2}));
    EXPECT_DOUBLE_EQ(r.codes[0], 2.0);
    EXPECT_DOUBLE_EQ(r.codes[1], 10.0);
    EXPECT_EQ(r.iterations, 2);
}

TEST(ScalarKmeans, ValueOnAMidpointJoinsTheUpperClass) {
    const std::vector<double> x{0, 5, 10};
    const KmeansResult r = scalar_kmeans(x.data(), 3, 2, 100, [](std::string_view, double) {});
    EXPECT_EQ(r.clusters, (std::vector<int>{1, 2, 2}));
    EXPECT_DOUBLE_EQ(r.codes[1], 7.5);
}

TEST(ScalarKmeans, EmptyClassSitsOneEpsilonAboveTheClassBelow) {
    // Start 0, 5, 10: nothing near 5, so class 2 loses everything in the first pass.
    const std::vector<double> x{0, 0, 0, 10};
    const KmeansResult r = scalar_kmeans(x.data(), 4, 3, 100, [](std::string_view, double) {});
    EXPECT_EQ(r.clusters, (std::vector<int>{1, 1, 1, 3}));
    EXPECT_EQ(r.codes[0], 0.0);
    EXPECT_EQ(r.codes[1], std::numeric_limits<double>::epsilon());
    EXPECT_EQ(r.codes[2], 10.0);
}

TEST(ScalarKmeans, NonFiniteValuesTakeNoPartAndGetNoClass) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> x{1, std::nan(""), 11, inf, 2};
    std::vector<double> echoed;
    const KmeansResult r = scalar_kmeans(x.data(), 5, 2, 100,
                                         [&](std::string_view, double v) { echoed.push_back(v); });
    EXPECT_EQ(r.clusters, (std::vector<int>{1, 0, 2, 0, 1}));
    EXPECT_DOUBLE_EQ(r.codes[0], 1.5);
    EXPECT_DOUBLE_EQ(r.codes[1], 11.0);
    EXPECT_EQ(echoed, (std::vector<double>{11.0}));
    EXPECT_DOUBLE_EQ(r.err, (0.5 + 0.0 + 0.5) / 3.0);
}

TEST(BatchKmeans, ReportsOneIterationWhenTheSecondPassChangesNothing) {
    SeparatedData d;
    Capture io;
    // Rows 0, 1, 2 belong to the three groups: the first pass already finds the partition.
    const KmeansResult r = som_kmeans("batch", d.data.data(), d.kRows, d.kDim, 3,
                                      io.options(FixedPermutation({0, 1, 2}), std::nan(""), true));
    EXPECT_EQ(io.out.str(), "Convergence in 1 iterations\n");
    EXPECT_EQ(r.iterations, 1);
    for (int i = 0; i < d.kRows; ++i)
        EXPECT_EQ(r.clusters[i], d.group[i] + 1) << "row " << i;
}

TEST(BatchKmeans, SilentWithoutVerbose) {
    SeparatedData d;
    Capture io;
    som_kmeans("batch", d.data.data(), d.kRows, d.kDim, 3, io.options(FixedPermutation({0, 1, 2})));
    EXPECT_EQ(io.out.str(), "");
}

TEST(BatchKmeans, IdenticalStartingCentresSendTiesToTheLowerClass) {
    // Rows 0 and 1 are equal and both start as centres, so every row ties between classes 1
    // and 2 in the first pass. After that single pass class 1 holds the mean of all rows and
    // class 2 keeps its starting centre.
    const std::vector<double> data{0, 0, 0, 0, 9, 9};
    Capture io;
    const KmeansResult r =
        som_kmeans("batch", data.data(), 3, 2, 2, io.options(FixedPermutation({0, 1}), 1.0));
    EXPECT_EQ(r.codes, (std::vector<double>{3, 3, 0, 0}));
    // The classes returned are those of the final centres, not those of the pass.
    EXPECT_EQ(r.clusters, (std::vector<int>{2, 2, 1}));
}

TEST(BatchKmeans, SingleMemberClassCentreIsItsRowAndErrorIsExact) {
    const std::vector<double> data{0, 0, 0, 0, 9.25, -3.5};
    Capture io;
    const KmeansResult r =
        som_kmeans("batch", data.data(), 3, 2, 2, io.options(FixedPermutation({0, 1})));
    EXPECT_EQ(r.clusters, (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(r.codes[0], 9.25);
    EXPECT_EQ(r.codes[1], -3.5);
    EXPECT_EQ(r.err, 0.0);
}

TEST(BatchKmeans, EqualDistanceGoesToTheLowerCentreIndex) {
    // With no pass at all the result is the nearest starting centre; row (1, 0) is as far from
    // (0, 0) as from (2, 0), whichever order they start in.
    const std::vector<double> data{0, 0, 2, 0, 1, 0};
    for (const auto& start : {std::vector<int>{0, 1}, std::vector<int>{1, 0}}) {
        Capture io;
        const KmeansResult r =
            som_kmeans("batch", data.data(), 3, 2, 2, io.options(FixedPermutation(start), 0.0));
        EXPECT_EQ(r.iterations, 0);
        EXPECT_EQ(r.clusters[2], 1) << "start " << start[0] << "," << start[1];
        EXPECT_EQ(r.clusters[start[0]], 1);
        EXPECT_EQ(r.clusters[start[1]], 2);
    }
}

TEST(BatchKmeans, PassLimitEndsTheLoop) {
    // Evenly spread rows on a line starting from the two leftmost take several passes to
    // settle; a limit of 2 stops after two.
    std::vector<double> data;
    for (int i = 0; i < 40; ++i) {
        data.push_back(i);
        data.push_back(0.0);
    }
    Capture io;
    const KmeansResult limited =
        som_kmeans("batch", data.data(), 40, 2, 2, io.options(FixedPermutation({0, 1}), 2.0, true));
    EXPECT_EQ(limited.iterations, 2);
    EXPECT_EQ(io.out.str(), "");
    Capture io2;
    const KmeansResult full = som_kmeans("batch", data.data(), 40, 2, 2,
                                         io2.options(FixedPermutation({0, 1}), std::nan(""), true));
    EXPECT_GT(full.iterations, 2);
    EXPECT_EQ(io2.out.str(), "Convergence in " + std::to_string(full.iterations) + " iterations\n");
    // Settled: the line splits in the middle.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(full.clusters[i], i < 20 ? 1 : 2) << "row " << i;
}

TEST(SequentialKmeans, VisitsThePermutationFromItsSecondEntryWithAFallingRate) {
    // One class, rows (0,0) and (4,2), identity permutations. Two epochs = 4 steps with rates
    // 1/2, 1/3, 1/6, 0 visiting rows 1, 0, 1, 0.
    const std::vector<double> data{0, 0, 4, 2};
    Capture io;
    const KmeansResult r =
        som_kmeans("seq", data.data(), 2, 2, 1, io.options(FixedPermutation({0, 1}), 2.0));
    ASSERT_EQ(r.codes.size(), 2u);
    EXPECT_NEAR(r.codes[0], 16.0 / 9.0, 1e-12);
    EXPECT_NEAR(r.codes[1], 8.0 / 9.0, 1e-12);
    EXPECT_EQ(r.clusters, (std::vector<int>{1, 1}));
    EXPECT_NEAR(r.err, 820.0 / 81.0, 1e-12);
}

TEST(Kmeans, BothMethodsFindTheObviousPartition) {
    SeparatedData d;
    for (const char* method : {"batch", "seq"}) {
        Capture io;
        const KmeansResult r = som_kmeans(method, d.data.data(), d.kRows, d.kDim, 3,
                                          io.options(FixedPermutation({3, 7, 11}), 20.0));
        // Same partition up to the naming of the classes.
        std::map<int, int> nameOf;
        for (int i = 0; i < d.kRows; ++i) {
            const auto [it, fresh] = nameOf.emplace(d.group[i], r.clusters[i]);
            EXPECT_EQ(it->second, r.clusters[i]) << method << " row " << i;
        }
        EXPECT_EQ(nameOf.size(), 3u) << method;
        // The error is the spread of the rows around their centres: small next to the
        // distances between the groups.
        EXPECT_LT(r.err, d.kRows * d.kDim * 0.3 * 0.3 * 3.0) << method;
    }
}

TEST(Kmeans, BatchErrorIsTheSquaredSpreadAroundTheClassMeans) {
    SeparatedData d;
    Capture io;
    const KmeansResult r = som_kmeans("batch", d.data.data(), d.kRows, d.kDim, 3,
                                      io.options(FixedPermutation({0, 1, 2})));
    double expected = 0.0;
    for (int g = 0; g < 3; ++g) {
        std::vector<double> mean(d.kDim, 0.0);
        int count = 0;
        for (int i = 0; i < d.kRows; ++i)
            if (d.group[i] == g) {
                ++count;
                for (int k = 0; k < d.kDim; ++k)
                    mean[k] += d.data[i * d.kDim + k];
            }
        for (double& m : mean)
            m /= count;
        for (int i = 0; i < d.kRows; ++i)
            if (d.group[i] == g)
                for (int k = 0; k < d.kDim; ++k)
                    expected += std::pow(d.data[i * d.kDim + k] - mean[k], 2);
    }
    EXPECT_NEAR(r.err, expected, 1e-9 * expected);
}

TEST(Kmeans, UnknownMethodReturnsTheRandomStartWithoutClasses) {
    const std::vector<double> data{0, 0, 1, 1, 5, 5, 6, 6};
    Capture io;
    const KmeansResult r =
        som_kmeans("online", data.data(), 4, 2, 2, io.options(FixedPermutation({3, 1})));
    EXPECT_EQ(io.err.str(), "Unknown method\n");
    EXPECT_EQ(r.codes, (std::vector<double>{6, 6, 1, 1}));
    EXPECT_EQ(r.clusters, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(r.err, 0.0);
}

TEST(Kmeans, MoreClassesThanUnitsIsReportedInWords) {
    const std::vector<double> data(8, 1.0);
    Capture io;
    for (const int dim : {2, 1}) {
        const int rows = 8 / dim;
        try {
            som_kmeans("batch", data.data(), rows, dim, rows + 2, io.options(FixedPermutation({})));
            ADD_FAILURE() << "no error for dim " << dim;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot form " + std::to_string(rows + 2) +
                                                 " classes from " + std::to_string(rows) +
                                                 " units");
        }
    }
}
