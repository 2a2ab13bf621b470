/*
 * Checks cuenta, which bins each column's spike times into a count matrix by comparing times
 * against bin products. Edge cases run first, one column each through a parameter table. Single
 * tests then cover the restart at each column, skipped zero-sum columns, the row count, growth
 * past the last bin and rejected inputs. Last, seeded random columns are compared element for
 * element with LiteralCount.
 */
#include "Cuenta.h"
#include "SpikeColumns.h"

#include "qvrt/RuntimeError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using quorvex::activity::CountMatrix;
using quorvex::activity::cuenta;
using quorvex::testing::SpikeColumns;

namespace {

// The counting exactly as it is described, one bin step at a time, over a dense matrix: the
// reference the fast count must agree with everywhere.
qvrt::Matrix LiteralCount(const qvrt::Matrix& mat, double bin, double binFinal) {
    // Rows are the ceiling of the last bin, and none for a non-positive one.
    const double fin = std::ceil(binFinal);
    qvrt::Matrix out(fin > 0 ? static_cast<std::size_t>(fin) : 0, mat.cols());
    for (std::size_t i = 1; i <= mat.cols(); ++i) {
        // k is the current bin and only grows within a column, so a time smaller than an earlier
        // one stays in the current bin; it restarts at 1 for every column.
        double k = 1;
        double total = 0;
        for (std::size_t j = 1; j <= mat.rows(); ++j)
            total += mat(j, i);
        // A column whose values sum to zero is skipped whole, even if it holds spikes such as 0.5
        // and -0.5.
        if (total == 0) continue;
        for (std::size_t j = 1; j <= mat.rows(); ++j) {
            const double t = mat(j, i);
            // The time is compared with the product k * bin and never divided by bin, so a time
            // equal to a product falls in that bin.
            while (!(t <= k * bin))
                k += 1;
            // Zeros pad the shorter columns and are never counted.
            if (t != 0) out.at(static_cast<std::size_t>(k), i) += 1;
        }
    }
    return out;
}

// Counts of one column, bins 1..n, as a plain vector.
std::vector<double> ColumnCounts(const CountMatrix& m, std::size_t col) {
    std::vector<double> v;
    for (std::size_t k = 1; k <= m.rows(); ++k)
        v.push_back(m(k, col));
    return v;
}

struct OneColumnCase {
    std::string name;
    std::vector<double> times;
    double bin;
    std::vector<double> counts; // bins 1..n; the count matrix has n rows
};

void PrintTo(const OneColumnCase& c, std::ostream* os) {
    *os << c.name;
}

class CuentaColumn : public ::testing::TestWithParam<OneColumnCase> {};

} // namespace

TEST_P(CuentaColumn, PlacesEverySpikeInItsBin) {
    const OneColumnCase& c = GetParam();
    const qvrt::Matrix mat = SpikeColumns({c.times});
    double largest = 0;
    for (const double t : c.times)
        largest = std::max(largest, t);
    // bin_final is largest / bin, so the rows are its ceiling: 0.07 / 0.01 is a hair above 7,
    // giving the 8 bins the first case expects.
    const CountMatrix counts = cuenta(mat, c.bin, largest / c.bin);
    EXPECT_EQ(ColumnCounts(counts, 1), c.counts);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CuentaColumn,
    ::testing::Values(
        // 7 * 0.01 is exactly the double 0.07, yet 0.07 / 0.01 is a hair above 7: a count by
        // division would move the spike into bin 8.
        OneColumnCase{"TimeEqualToProductCountsInThatBin", {0.07}, 0.01, {0, 0, 0, 0, 0, 0, 1, 0}},
        OneColumnCase{"ProductAboveDecimalTime", {3 * 0.1, 0.3}, 0.1, {0, 0, 2, 0}},
        OneColumnCase{"ThreeTenthsOfABinIsBinOne", {0.3 * 0.5}, 0.5, {1}},
        OneColumnCase{"ZerosAreNeverCounted", {0, 0.15, 0, 0.25, 0}, 0.1, {0, 1, 1}},
        OneColumnCase{
            "EarlierTimeAfterLaterStaysInCurrentBin", {0.35, 0.12, 0.41}, 0.1, {0, 0, 0, 2, 1}},
        OneColumnCase{"NegativeTimeCountsInBinOne", {-0.5, 0.25}, 0.1, {1, 0, 1}},
        OneColumnCase{"LongGapIsCrossedInOneStep",
                      {0.005, 499.995},
                      0.01,
                      [] {
                          // 499.995 / 0.01 rounds up to 50000 bins; the first spike is in bin 1
                          // and the second in the last.
                          std::vector<double> v(50000, 0.0);
                          v.front() = 1;
                          v.back() = 1;
                          return v;
                      }()}),
    [](const auto& info) { return info.param.name; });

TEST(Cuenta, EveryColumnStartsAgainAtBinOne) {
    // 0.95 is above 0.9 and at most 1.0, so it is in bin 10 of column 1. Column 2's 0.05 is in bin
    // 1 only because k restarts.
    const CountMatrix counts = cuenta(SpikeColumns({{0.95}, {0.05}}), 0.1, 9.5);
    EXPECT_EQ(counts(10, 1), 1);
    EXPECT_EQ(counts(1, 2), 1);
}

TEST(Cuenta, ColumnSummingToZeroIsSkippedEvenWithSpikes) {
    // In column 2, 0.25 is above 0.2 and at most 0.3, so bin 3; 0.5 equals 5 * 0.1, so bin 5.
    const CountMatrix counts = cuenta(SpikeColumns({{0.5, -0.5}, {0.25, 0.5}}), 0.1, 5);
    EXPECT_EQ(ColumnCounts(counts, 1), std::vector<double>(5, 0.0));
    EXPECT_EQ(counts(3, 2), 1);
    EXPECT_EQ(counts(5, 2), 1);
}

TEST(Cuenta, RowsAreTheCeilingOfTheLastBin) {
    const qvrt::Matrix mat = SpikeColumns({{0.1}});
    // 7.2 rounds up to 8 rows; a whole 7 stays 7.
    EXPECT_EQ(cuenta(mat, 0.1, 7.2).size(), (qvrt::Matrix{{8, 1}}));
    EXPECT_EQ(cuenta(mat, 0.1, 7).size(), (qvrt::Matrix{{7, 1}}));
}

TEST(Cuenta, NoSpikesGiveNoRows) {
    // An all-zero matrix keeps its 6 columns but has no rows, so reading any element throws.
    const CountMatrix counts = cuenta(qvrt::Matrix(4, 6), 0.01, 0);
    EXPECT_EQ(counts.rows(), 0u);
    EXPECT_EQ(counts.cols(), 6u);
    EXPECT_THROW(counts(1, 1), qvrt::RuntimeError);
}

TEST(Cuenta, SpikeBeyondTheLastBinGrowsTheMatrix) {
    // bin_final is normally taken from the same matrix; a smaller one must not lose spikes.
    const CountMatrix counts = cuenta(SpikeColumns({{0.05, 0.95}}), 0.1, 2);
    // 0.95 needs bin 10, past the 2 rows asked for.
    EXPECT_EQ(counts.rows(), 10u);
    EXPECT_EQ(counts(10, 1), 1);
}

TEST(Cuenta, TimesThatFitNoBinAreErrorsNotEndlessLoops) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(cuenta(SpikeColumns({{0.1, nan}}), 0.1, 1), qvrt::RuntimeError);
    EXPECT_THROW(cuenta(SpikeColumns({{0.1, inf}}), 0.1, 1), qvrt::RuntimeError);
    // Zero and negative bin widths are refused as well.
    EXPECT_THROW(cuenta(SpikeColumns({{0.1}}), 0, 1), qvrt::RuntimeError);
    EXPECT_THROW(cuenta(SpikeColumns({{0.1}}), -0.1, 1), qvrt::RuntimeError);
}

// Unsorted stretches, zeros, negatives, repeated times and times on exact bin products, over
// several bin widths: the fast count must give the literal count element for element.
TEST(Cuenta, AgreesWithTheStepByStepCountOnMixedColumns) {
    // Fixed seed, so every run draws the same columns.
    std::mt19937 rng(7);
    for (const double bin : {0.01, 0.1, 0.003, 0.07, 1.0}) {
        std::vector<std::vector<double>> columns(40);
        std::uniform_real_distribution<double> time(0.0, 200 * bin);
        std::uniform_int_distribution<int> kind(0, 9), length(0, 60), binNo(1, 200);
        for (auto& col : columns) {
            const int n = length(rng);
            for (int r = 0; r < n; ++r) {
                // Kinds 0 to 9: a zero, a negative time, an exact bin multiple, a repeat of the
                // previous value, and otherwise a plain time below 200 bins.
                switch (kind(rng)) {
                case 0:
                    col.push_back(0);
                    break;
                case 1:
                    col.push_back(-time(rng));
                    break;
                case 2:
                    col.push_back(binNo(rng) * bin);
                    break;
                case 3:
                    col.push_back(col.empty() ? 0.0 : col.back());
                    break;
                default:
                    col.push_back(time(rng));
                }
            }
            // Mostly ascending, as spike files are, with the disorder kept in places.
            if (kind(rng) < 7) std::sort(col.begin(), col.end());
        }
        const qvrt::Matrix mat = SpikeColumns(columns);
        double largest = 0;
        // The largest value over all columns, so bin_final covers every column.
        for (const double v : mat)
            largest = std::max(largest, v);
        const qvrt::Matrix expected = LiteralCount(mat, bin, largest / bin);
        EXPECT_EQ(cuenta(mat, bin, largest / bin).toMatrix(), expected) << "bin " << bin;
    }
}
