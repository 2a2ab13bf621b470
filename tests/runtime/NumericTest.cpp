/*
 * Checks the numeric runtime against fixed expectations: Matrix growth, bounds errors, layout,
 * slicing and arithmetic; colon and linspace ranges; histograms by centres and by edges; NaN-aware
 * extremes; seeded random streams; and the wall clock. Indices are one-based throughout, and
 * linear indices run down each column first, which many of the expected vectors below depend on.
 * Parameterised suites pair a case struct with a PrintTo overload so that a failing case prints
 * readably. The random tests seed right before each draw, so earlier use of the shared generator
 * does not affect them.
 */
#include "qvrt/Extremes.h"
#include "qvrt/Histogram.h"
#include "qvrt/Matrix.h"
#include "qvrt/RandomGenerator.h"
#include "qvrt/Ranges.h"
#include "qvrt/RuntimeError.h"
#include "qvrt/WallClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

using namespace qvrt;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// Returns the elements in storage order, which is column-major, so the expected vector at the
// first test reads down each column in turn.
std::vector<double> valuesOf(const Matrix& m) {
    return m.values();
}

} // namespace

TEST(MatrixTest, WriteBeyondSizeGrowsWithZeroFillAndKeepsColumnMajorLayout) {
    Matrix m{{1, 2}, {3, 4}};
    // Writing at (3,4) on a 2x2 matrix grows it to 3x4, and every new cell is zero.
    m.at(3, 4) = 9;
    ASSERT_EQ(m.rows(), 3u);
    ASSERT_EQ(m.cols(), 4u);
    // The old 1 and 3 stay in column 1, while (3,4) lands at linear index (4-1)*3+3 = 12, the last
    // element.
    EXPECT_EQ(valuesOf(m), (std::vector<double>{1, 3, 0, 2, 4, 0, 0, 0, 0, 0, 0, 9}));

    // A spike matrix is filled column by column; a short column stays zero-padded below.
    Matrix mat;
    // Setting column 2 of an empty matrix grows it to 3x2 with column 1 zero; the one-element
    // column 1 then fills only row 1.
    mat.setColumn(2, Matrix::columnVector({0.5, 0.7, 0.9}));
    mat.setColumn(1, Matrix::columnVector({0.1}));
    EXPECT_EQ(mat, (Matrix{{0.1, 0.5}, {0, 0.7}, {0, 0.9}}));
}

TEST(MatrixTest, LinearWriteGrowsVectorsAlongTheirOrientation) {
    Matrix row;
    // A linear write to an empty matrix grows it as a row, so index 3 gives a 1x3 size.
    row.at(3) = 5;
    EXPECT_EQ(row.size(), Matrix::rowVector({1, 3}));
    Matrix column = Matrix::columnVector({1, 2});
    // A column vector grows downward instead, and index 3 in the gap is zero-filled.
    column.at(4) = 7;
    EXPECT_EQ(column, Matrix::columnVector({1, 2, 0, 7}));
    Matrix square(2, 2);
    // A 2x2 matrix is neither a row nor a column, so a linear index past its four elements throws
    // rather than growing it.
    EXPECT_THROW(square.at(5), RuntimeError);
}

TEST(MatrixTest, ReadsOutsideTheSizeAreErrors) {
    const Matrix m(2, 3);
    EXPECT_THROW(m(3, 1), RuntimeError);
    // Index 0 is out of range as well, because indexing is one-based.
    EXPECT_THROW(m(0, 1), RuntimeError);
    EXPECT_THROW(m(7), RuntimeError);
    EXPECT_THROW(m.column(4), RuntimeError);
    // An empty matrix has no scalar value to return.
    EXPECT_THROW(Matrix().value(), RuntimeError);
}

TEST(MatrixTest, RemovingColumnsInTurnShiftsTheLaterOnes) {
    // Removing units 2 and 4 of five, the second removal at 4 - 1 because of the first.
    Matrix m{{1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}};
    m.removeColumn(2);
    m.removeColumn(3);
    EXPECT_EQ(m, (Matrix{{1, 3, 5}, {10, 30, 50}}));
}

TEST(MatrixTest, TransposeRangesAndArithmetic) {
    const Matrix m{{1, 2, 3}, {4, 5, 6}};
    EXPECT_EQ(m.transpose(), (Matrix{{1, 4}, {2, 5}, {3, 6}}));
    EXPECT_EQ(m.row(2), (Matrix{{4, 5, 6}}));
    EXPECT_EQ(m.columnRange(2, 3), (Matrix{{2, 3}, {5, 6}}));
    // A reversed range gives an empty result, not an error.
    EXPECT_TRUE(m.rowRange(2, 1).empty());
    EXPECT_EQ(m - 1.0, (Matrix{{0, 1, 2}, {3, 4, 5}}));
    EXPECT_EQ(divide(m, Matrix{{1, 2, 3}, {4, 5, 6}}), Matrix::ones(2, 3));
    // Shapes must match exactly; a 2x3 and a 3x2 are not broadcast.
    EXPECT_THROW(m + Matrix::ones(3, 2), RuntimeError);
    // Worked: 1+4+9 = 14, 4+10+18 = 32, 16+25+36 = 77.
    EXPECT_EQ(matmul(m, m.transpose()), (Matrix{{14, 32}, {32, 77}}));
    // On a matrix, sum adds down each column; on a single row it adds along it, giving 1+2+3 = 6.
    EXPECT_EQ(sum(m), (Matrix{{5, 7, 9}}));
    EXPECT_EQ(sum(m.row(1)), Matrix(6.0));
    // An empty matrix acts as the identity for hcat.
    EXPECT_EQ(hcat(Matrix(), m.column(1)), m.column(1));
    EXPECT_EQ(vcat(m.row(2), m.row(1)), (Matrix{{4, 5, 6}, {1, 2, 3}}));
    // find returns the one-based positions of the nonzero elements.
    EXPECT_EQ(find(Matrix{{0, 3, 0, 1}}), (Matrix{{2, 4}}));
}

// Expected element count and last value for start:step:end; last is checked only when count is
// nonzero.
struct ColonCase {
    double start, step, end;
    std::size_t count;
    double last;
};

void PrintTo(const ColonCase& c, std::ostream* out) {
    *out << c.start << ":" << c.step << ":" << c.end;
}

class ColonTest : public ::testing::TestWithParam<ColonCase> {};

TEST_P(ColonTest, CountAndLastValue) {
    const ColonCase c = GetParam();
    const Matrix r = colon(c.start, c.step, c.end);
    ASSERT_EQ(r.numel(), c.count);
    if (c.count == 0) return;
    EXPECT_EQ(r.rows(), 1u);
    EXPECT_EQ(r(1), c.start);
    // The first value must be exact, while the last may differ by a few units in the last place.
    EXPECT_DOUBLE_EQ(r(c.count), c.last);
    // No value may pass the end.
    for (double v : r)
        EXPECT_TRUE(c.step > 0 ? v <= c.end : v >= c.end) << v;
}

// In doubles 0.3/0.1 is 2.9999999999999996, so a plain floor would give three elements where four
// are expected. 0:0.3:1 stops at 0.9 because 1.2 passes the end, 5:-2:0 runs 5, 3, 1, and a zero
// step or a start past the end gives an empty range.
INSTANTIATE_TEST_SUITE_P(Ranges, ColonTest,
                         ::testing::Values(ColonCase{0, 0.001, 1, 1001, 1},
                                           ColonCase{0, 0.1, 0.3, 4, 0.3},
                                           ColonCase{0, 0.01, 0.5, 51, 0.5},
                                           ColonCase{0, 0.3, 1, 4, 0.9}, ColonCase{1, 1, 5, 5, 5},
                                           ColonCase{5, -2, 0, 3, 1}, ColonCase{0, 1, 0, 1, 0},
                                           ColonCase{1, 1, 0, 0, 0}, ColonCase{0, 0, 1, 0, 0},
                                           ColonCase{0, 0.02, 0.06, 4, 0.06}));

TEST(ColonTest, LastValueIsEndExactlyWhenStepDoesNotDivideInBinary) {
    const Matrix r = colon(0, 0.1, 0.3);
    EXPECT_EQ(r(4), 0.3); // not 0.30000000000000004
    // The second element must also be exactly 0.1, not a value that has drifted.
    EXPECT_EQ(r(2), 0.1);
}

TEST(LinspaceTest, IncludesBothEnds) {
    // With two points the result is exactly the two ends.
    EXPECT_EQ(linspace(1, 11, 2), (Matrix{{1, 11}}));
    const Matrix l = linspace(0.5, 0, 11);
    ASSERT_EQ(l.numel(), 11u);
    EXPECT_EQ(l(1), 0.5);
    EXPECT_EQ(l(11), 0.0);
    // Eleven points from 0.5 to 0 step by -0.05, so point 6 is 0.5 - 5*0.05 = 0.25.
    EXPECT_DOUBLE_EQ(l(6), 0.25);
    // A single point gives the end value alone, and zero points give an empty matrix.
    EXPECT_EQ(linspace(3, 7, 1), Matrix(7.0));
    EXPECT_TRUE(linspace(3, 7, 0).empty());
}

// bins holds centres or edges, depending on which suite uses the case.
struct HistCase {
    const char* name;
    std::vector<double> values;
    std::vector<double> bins;
    std::vector<double> counts;
};

void PrintTo(const HistCase& c, std::ostream* out) {
    *out << c.name;
}

class HistogramByCentresTest : public ::testing::TestWithParam<HistCase> {};

TEST_P(HistogramByCentresTest, Counts) {
    const HistCase& c = GetParam();
    const Matrix counts =
        histogramByCentres(Matrix::columnVector(c.values), Matrix::rowVector(c.bins));
    EXPECT_EQ(counts, Matrix::rowVector(c.counts)) << c.name;
}

// Each case is named by its index because the readable names contain spaces, which gtest does not
// accept in parameter names. The boundaries fall halfway between centres: with centres 0, 0.1 and
// 0.2 they sit at 0.05 and 0.15, so 0.06 and 0.14 both land in the middle bin. 0.25 sits exactly
// on a boundary and counts in the upper bin. Centres 0, 4 and 8 put the boundaries at 2 and 6.
INSTANTIATE_TEST_SUITE_P(
    Histograms, HistogramByCentresTest,
    ::testing::Values(HistCase{"edges halfway", {0.04, 0.06, 0.14, 0.16}, {0, 0.1, 0.2}, {1, 2, 1}},
                      HistCase{"value on an edge goes up", {0.25, 0.75}, {0, 0.5, 1}, {0, 1, 1}},
                      HistCase{"outer bins open", {-5, -Inf, 7, Inf}, {0, 1, 2}, {2, 0, 2}},
                      HistCase{"NaN not counted", {NaN, 1, NaN}, {0, 1, 2}, {0, 1, 0}},
                      HistCase{"single centre takes all", {-1, 0, 99}, {0.5}, {3}},
                      HistCase{"empty list gives zeros", {}, {0, 1}, {0, 0}},
                      HistCase{"uneven centres", {1.9, 2.1, 5.9, 6.1}, {0, 4, 8}, {1, 2, 1}}),
    [](const auto& info) { return std::to_string(info.index); });

class HistogramByEdgesTest : public ::testing::TestWithParam<HistCase> {};

TEST_P(HistogramByEdgesTest, Counts) {
    const HistCase& c = GetParam();
    const Matrix counts =
        histogramByEdges(Matrix::columnVector(c.values), Matrix::rowVector(c.bins));
    EXPECT_EQ(counts, Matrix::rowVector(c.counts)) << c.name;
}

// Edge bins are half-open [e_k, e_k+1), but the last count holds only values equal to the final
// edge, so 3 goes there and 2.999 goes to the third bin. Values outside the edges and NaN are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Histograms, HistogramByEdgesTest,
    ::testing::Values(HistCase{"left edge closed", {0, 1, 1.5, 2}, {0, 1, 2, 3}, {1, 2, 1, 0}},
                      HistCase{"last edge counted alone", {3, 2.999}, {0, 1, 2, 3}, {0, 0, 1, 1}},
                      HistCase{
                          "outside not counted", {-0.1, 3.1, NaN}, {0, 1, 2, 3}, {0, 0, 0, 0}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(HistogramTest, ResultTakesTheShapeOfTheBins) {
    // Centres given as a column give a column result; the values 1 and 2 hit centres 1 and 2, and
    // centre 3 gets nothing.
    const Matrix counts = histogramByCentres(Matrix{{1, 2}}, Matrix::columnVector({1, 2, 3}));
    EXPECT_EQ(counts, Matrix::columnVector({1, 1, 0}));
}

struct ExtremeCase {
    const char* name;
    Matrix values;
    double max;
    std::size_t maxIndex;
    double min;
    std::size_t minIndex;
};

// Indices are one-based and linear. In the column-major case the order is 1, 9, 8, 0, so the max 9
// is at 2 and the min 0 is at 4. NaN is skipped, and on a tie the first index wins.
TEST(ExtremesTest, IgnoreNaNAndTakeFirstIndexOnTies) {
    const std::vector<ExtremeCase> cases = {
        {"plain", Matrix{{3, 1, 4, 1, 5}}, 5, 5, 1, 2},
        {"ties", Matrix{{2, 7, 7, 0, 0}}, 7, 2, 0, 4},
        {"NaN first", Matrix{{NaN, -1, 3}}, 3, 3, -1, 2},
        {"NaN in between", Matrix{{4, NaN, 9}}, 9, 3, 4, 1},
        {"matrix column-major", Matrix{{1, 8}, {9, 0}}, 9, 2, 0, 4},
        {"infinities", Matrix{{-Inf, 2, Inf}}, Inf, 3, -Inf, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maxOf(c.values).value, c.max) << c.name;
        EXPECT_EQ(maxOf(c.values).index, c.maxIndex) << c.name;
        EXPECT_EQ(minOf(c.values).value, c.min) << c.name;
        EXPECT_EQ(minOf(c.values).index, c.minIndex) << c.name;
    }
    // When every element is NaN the result is NaN at index 1; an empty matrix gives index 0.
    const IndexedValue allNaN = maxOf(Matrix{{NaN, NaN}});
    EXPECT_TRUE(std::isnan(allNaN.value));
    EXPECT_EQ(allNaN.index, 1u);
    EXPECT_EQ(maxOf(Matrix()).index, 0u);
}

TEST(ExtremesTest, PerColumn) {
    const Matrix m{{1, NaN, 3}, {5, 2, NaN}};
    // NaN is skipped within each column: column 2 is {NaN, 2}, so both its max and its min are 2.
    EXPECT_EQ(columnMax(m), (Matrix{{5, 2, 3}}));
    EXPECT_EQ(columnMin(m), (Matrix{{1, 2, 3}}));
}

TEST(RandomGeneratorTest, PermutationHoldsEveryIndexOnceAndRepeatsForAState) {
    RandomGenerator generator;
    // The seed is a double; seeds only 0.01 apart must still give different permutations.
    generator.seed(12345.67);
    const Matrix first = generator.permutation(50);
    std::vector<double> sorted = first.values();
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t k = 0; k < sorted.size(); ++k)
        EXPECT_EQ(sorted[k], double(k + 1));
    // If sorting changed nothing, the permutation was left in order.
    EXPECT_NE(first.values(), sorted) << "50 elements left in order: not shuffled";

    generator.seed(12345.67);
    EXPECT_EQ(generator.permutation(50), first);
    generator.seed(12345.68);
    EXPECT_NE(generator.permutation(50), first);
}

TEST(RandomGeneratorTest, UniformValuesLieInsideTheOpenIntervalAndRepeat) {
    seedRandom(3);
    const Matrix a = rand(20, 30);
    seedRandom(3);
    EXPECT_EQ(rand(20, 30), a);
    double total = 0;
    for (double v : a) {
        EXPECT_GT(v, 0.0);
        EXPECT_LT(v, 1.0);
        total += v;
    }
    // The 600 draws must average within 0.05 of 0.5, the mean of the uniform distribution.
    EXPECT_NEAR(total / double(a.numel()), 0.5, 0.05);
}

TEST(WallClockTest, GivesSixPlausibleFields) {
    const Matrix c = wallClock();
    // size() returns a 1x2 matrix. The fields are year, month, day, hour, minute and second, and
    // the bound on the second admits a leap second.
    ASSERT_EQ(c.size(), (Matrix{{1, 6}}));
    EXPECT_GE(c(1), 2024);
    EXPECT_GE(c(2), 1);
    EXPECT_LE(c(2), 12);
    EXPECT_GE(c(3), 1);
    EXPECT_LE(c(3), 31);
    EXPECT_LT(c(4), 24);
    EXPECT_LT(c(5), 60);
    EXPECT_LT(c(6), 61);
}
