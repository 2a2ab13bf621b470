#include "ElectrodeGrid.h"
#include "Cuenta.h"
#include "SpikeColumns.h"

#include "qvrt/RuntimeError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

using quorvex::activity::CountMatrix;
using quorvex::activity::cuenta;
using quorvex::activity::ElectrodeGrid;
using quorvex::activity::ElectrodeLayout;
using quorvex::activity::ForEachBinGrid;
using quorvex::activity::GridLines;
using quorvex::activity::LineTotals;
using quorvex::testing::SpikeColumns;

namespace {

// Column n fires n times in bin 1 (bin 1 s, spikes at 0.5 s), so a grid cell reads back the
// sum of the column numbers it adds up.
CountMatrix ColumnNumbersInBinOne(std::size_t columns) {
    std::vector<std::vector<double>> spikes(columns);
    for (std::size_t n = 1; n <= columns; ++n)
        spikes[n - 1].assign(n, 0.5);
    return cuenta(SpikeColumns(spikes), 1.0, 0.5);
}

double SumOfColumns(std::size_t first, std::size_t last) {
    return static_cast<double>((first + last) * (last - first + 1) / 2);
}

} // namespace

TEST(ElectrodeGrid, TenByTenElectrodesOwnSixColumnsRowByRow) {
    const ElectrodeLayout layout{10, 10};
    const qvrt::Matrix c = ElectrodeGrid(ColumnNumbersInBinOne(600), layout, 1);
    ASSERT_EQ(c.size(), (qvrt::Matrix{{10, 10}}));
    EXPECT_EQ(c(1, 1), SumOfColumns(1, 6));
    EXPECT_EQ(c(1, 10), SumOfColumns(55, 60));
    EXPECT_EQ(c(2, 1), SumOfColumns(61, 66));
    EXPECT_EQ(c(10, 10), SumOfColumns(595, 600));
}

// One spike in one column at a time: it must show up in exactly one electrode, the one that
// owns the column, and columns past the grid's last block must reach none.
TEST(ElectrodeGrid, ThreeByTwoGridCountsEachColumnOnceInItsElectrode) {
    const ElectrodeLayout layout{3, 2};
    for (std::size_t n = 1; n <= 42; ++n) {
        std::vector<std::vector<double>> spikes(42);
        spikes[n - 1] = {0.5};
        const qvrt::Matrix c = ElectrodeGrid(cuenta(SpikeColumns(spikes), 1.0, 0.5), layout, 1);
        const std::size_t e = (n - 1) / 6 + 1; // electrode number, row by row
        for (std::size_t i = 1; i <= 2; ++i)
            for (std::size_t j = 1; j <= 3; ++j) {
                const bool owner = n <= 36 && 3 * (i - 1) + j == e;
                EXPECT_EQ(c(i, j), owner ? 1.0 : 0.0) << "column " << n << " cell " << i << j;
            }
    }
    EXPECT_EQ(ElectrodeGrid(ColumnNumbersInBinOne(36), layout, 1)(2, 1), SumOfColumns(19, 24));
}

TEST(ElectrodeGrid, SweepGivesEveryBinsGridInOrder) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> time(0.0, 3.0);
    std::vector<std::vector<double>> spikes(24);
    for (auto& col : spikes) {
        for (int r = 0; r < 40; ++r)
            col.push_back(time(rng));
        std::sort(col.begin(), col.end());
    }
    const qvrt::Matrix mat = SpikeColumns(spikes);
    const CountMatrix counts = cuenta(mat, 0.1, 30);
    const qvrt::Matrix dense = counts.toMatrix();
    const ElectrodeLayout layout{2, 2};

    std::vector<std::size_t> visited;
    ForEachBinGrid(counts, layout, 4, 27, [&](std::size_t k, const qvrt::Matrix& c) {
        visited.push_back(k);
        for (std::size_t i = 1; i <= 2; ++i)
            for (std::size_t j = 1; j <= 2; ++j) {
                double expected = 0;
                for (std::size_t n = layout.firstColumn(i, j); n < layout.firstColumn(i, j) + 6;
                     ++n)
                    expected += dense(k, n);
                EXPECT_EQ(c(i, j), expected) << "bin " << k;
            }
    });
    std::vector<std::size_t> bins(24);
    std::iota(bins.begin(), bins.end(), 4);
    EXPECT_EQ(visited, bins);
}

TEST(ElectrodeGrid, BinsOutsideTheCountAreErrors) {
    const CountMatrix counts = ColumnNumbersInBinOne(6);
    const ElectrodeLayout one{1, 1};
    EXPECT_THROW(ElectrodeGrid(counts, one, 0), qvrt::RuntimeError);
    EXPECT_THROW(ElectrodeGrid(counts, one, 2), qvrt::RuntimeError);
    // A grid wider than the counted columns cannot be read.
    EXPECT_THROW(ElectrodeGrid(counts, ElectrodeLayout{2, 1}, 1), qvrt::RuntimeError);
    int calls = 0;
    ForEachBinGrid(counts, one, 0, -1, [&](std::size_t, const qvrt::Matrix&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// The activity maps' table: per bin, the spikes of each grid column or row. Checked against
// the grids themselves on an uneven 3 x 2 array, over a window that starts past bin 1 and
// ends before the last bin, so spikes on both sides of it must stay out.
TEST(ElectrodeGrid, LineTotalsAreTheGridsSummedAlongEachLine) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> time(0.0, 4.0);
    std::vector<std::vector<double>> spikes(40); // more columns than the grid's 36
    for (auto& col : spikes) {
        for (int r = 0; r < 60; ++r)
            col.push_back(time(rng));
        std::sort(col.begin(), col.end());
    }
    const CountMatrix counts = cuenta(SpikeColumns(spikes), 0.1, 40);
    const ElectrodeLayout layout{3, 2};
    const long long first = 5, last = 33;
    for (const GridLines lines : {GridLines::Columns, GridLines::Rows}) {
        SCOPED_TRACE(lines == GridLines::Columns ? "columns" : "rows");
        const std::size_t width = lines == GridLines::Columns ? layout.elecx : layout.elecy;
        qvrt::Matrix expected(static_cast<std::size_t>(last), width);
        ForEachBinGrid(counts, layout, first, last, [&](std::size_t k, const qvrt::Matrix& c) {
            for (std::size_t i = 1; i <= c.rows(); ++i)
                for (std::size_t j = 1; j <= c.cols(); ++j)
                    expected.at(k, lines == GridLines::Columns ? j : i) += c(i, j);
        });
        const qvrt::Matrix totals = LineTotals(counts, layout, first, last, lines);
        ASSERT_EQ(totals.rows(), expected.rows());
        ASSERT_EQ(totals.cols(), expected.cols());
        EXPECT_EQ(totals.values(), expected.values());
        double inside = 0;
        for (const double v : totals.values())
            inside += v;
        EXPECT_GT(inside, 0);
    }
    EXPECT_TRUE(LineTotals(counts, layout, 9, 8, GridLines::Rows).empty());
    EXPECT_THROW(LineTotals(counts, layout, 0, 8, GridLines::Rows), qvrt::RuntimeError);
    EXPECT_THROW(LineTotals(counts, layout, 1, 41, GridLines::Rows), qvrt::RuntimeError);
    EXPECT_THROW(LineTotals(counts, ElectrodeLayout{7, 1}, 1, 8, GridLines::Columns),
                 qvrt::RuntimeError);
}
