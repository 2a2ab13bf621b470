#include "AdjustedRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using quorvex::bench::AdjustedRandIndex;

namespace {

using Labels = std::vector<int>;

TEST(AdjustedRand, OnePartitionUnderAnyLabelsScoresOne) {
    const Labels planted{1, 1, 1, 2, 2, 3, 3, 3, 3, 4};
    EXPECT_DOUBLE_EQ(AdjustedRandIndex(planted, planted), 1.0);
    // k-means numbers its classes in no particular order, and the truth names its types.
    const Labels classes{4, 4, 4, 1, 1, 2, 2, 2, 2, 3};
    const std::vector<std::string> types{"early", "early", "early", "late", "late",
                                         "none",  "none",  "none",  "none", "suppressed"};
    EXPECT_DOUBLE_EQ(AdjustedRandIndex(classes, planted), 1.0);
    EXPECT_DOUBLE_EQ(AdjustedRandIndex(types, classes), 1.0);
}

// Worked by hand from the contingency table: sum of C(n_ij, 2) against the product of the
// row and column sums of C(., 2) over C(n, 2).
TEST(AdjustedRand, SmallPartitionsGiveTheirHandWorkedValues) {
    // Together 1, rows 2, columns 1, C(4,2) = 6: (1 - 1/3) / (3/2 - 1/3) = 4/7.
    EXPECT_NEAR(AdjustedRandIndex(Labels{0, 0, 1, 1}, Labels{0, 0, 1, 2}), 4.0 / 7.0, 1e-12);
    // Together 2, rows 6, columns 3, C(6,2) = 15: (2 - 1.2) / (4.5 - 1.2) = 8/33.
    EXPECT_NEAR(AdjustedRandIndex(Labels{1, 1, 1, 2, 2, 2}, Labels{7, 7, 8, 8, 9, 9}), 8.0 / 33.0,
                1e-12);
    // Crossed halves agree on no pair kept together: (0 - 2/3) / (2 - 2/3) = -1/2.
    EXPECT_NEAR(AdjustedRandIndex(Labels{0, 0, 1, 1}, Labels{0, 1, 0, 1}), -0.5, 1e-12);
}

TEST(AdjustedRand, DoesNotDependOnWhichPartitionIsTheTruth) {
    const Labels a{1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 4};
    const Labels b{1, 2, 1, 2, 2, 3, 3, 3, 4, 4, 1, 4};
    EXPECT_DOUBLE_EQ(AdjustedRandIndex(a, b), AdjustedRandIndex(b, a));
    EXPECT_LT(AdjustedRandIndex(a, b), 1.0);
}

// A classification that puts every unit in one class knows nothing: it scores the chance
// level 0 against any truth that has more than one class.
TEST(AdjustedRand, EverythingInOneClassScoresZeroAgainstRealClasses) {
    const Labels one(12, 5);
    EXPECT_NEAR(AdjustedRandIndex(one, Labels{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(AdjustedRandIndex(one, one), 1.0);
    EXPECT_DOUBLE_EQ(AdjustedRandIndex(Labels{1, 2, 3}, Labels{6, 5, 4}), 1.0);
}

// Independent random labels, four classes of 48 units as the shape bench has them: single
// scores scatter, but their mean is the chance level, 0, where the unadjusted share of
// agreeing pairs would sit near 0.6.
TEST(AdjustedRand, IndependentRandomLabelsAverageZero) {
    std::mt19937_64 rng(20260101);
    std::uniform_int_distribution<int> label(1, 4);
    constexpr int kTrials = 4000;
    double sum = 0.0, largest = -1.0;
    for (int trial = 0; trial < kTrials; ++trial) {
        Labels a(48), b(48);
        for (int i = 0; i < 48; ++i) {
            a[static_cast<std::size_t>(i)] = label(rng);
            b[static_cast<std::size_t>(i)] = label(rng);
        }
        const double ari = AdjustedRandIndex(a, b);
        sum += ari;
        largest = std::max(largest, ari);
    }
    EXPECT_NEAR(sum / kTrials, 0.0, 0.005);
    EXPECT_LT(largest, 0.5);
}

TEST(AdjustedRand, RefusesPartitionsOfDifferentItems) {
    EXPECT_THROW(AdjustedRandIndex(Labels{1, 2, 3}, Labels{1, 2}), std::invalid_argument);
}

} // namespace
