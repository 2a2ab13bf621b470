#include "exchange/DecimalGrid.h"

#include <gtest/gtest.h>

#include <random>

using namespace quorvex;

namespace {

// Ties at several absolute times: the rule must not depend on where in the recording the
// two values lie. Each row: the later and the earlier time (s), the bin (s), the lag.
TEST(DecimalGrid, LagTiesGoAwayFromZeroWhereverTheyHappen) {
    const struct {
        double later, earlier, bin;
        long long lag;
    } cases[] = {
        {1.0025, 1.0, 0.001, 3},   {0.2025, 0.2, 0.001, 3},   {1000.0025, 1000.0, 0.001, 3},
        {1.0, 1.0025, 0.001, -3},  {0.2, 0.2025, 0.001, -3},  {1.0024, 1.0, 0.001, 2},
        {1.0026, 1.0, 0.001, 3},   {0.35, 0.2, 0.1, 2},       {0.25, 0.1, 0.1, 2},
        {7.0, 7.0, 0.001, 0},      {0.0005, 0.0, 0.001, 1},   {0.0, 0.0005, 0.001, -1},
    };
    for (const auto& c : cases) {
        const long long d = TimeTicks(c.later) - TimeTicks(c.earlier);
        EXPECT_EQ(NearestLag(d, TimeTicks(c.bin)), c.lag) << c.later << " - " << c.earlier;
    }
}

TEST(DecimalGrid, CentredRowsTakeTheUpperRowOnATie) {
    const struct {
        double x, origin, step;
        long long row;
    } cases[] = {
        {0.15, 0.0, 0.1, 2},  {0.25, 0.0, 0.1, 3},   {0.45, 0.0, 0.1, 5},  {0.75, 0.0, 0.1, 8},
        {0.149, 0.0, 0.1, 1}, {10.05, 10.0, 0.1, 1}, {-0.05, 0.0, 0.1, 0}, {-0.051, 0.0, 0.1, -1},
        {2.5, 1.0, 1.0, 2},   {1.5, 1.0, 1.0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestRow(TimeTicks(c.x), TimeTicks(c.origin), TimeTicks(c.step)), c.row)
            << c.x;
}

TEST(DecimalGrid, HalfOpenBinsAndStepCounts) {
    const long long step = TimeTicks(0.005);
    EXPECT_EQ(BinOf(TimeTicks(0.005), 0, step), 1); // an edge opens the next bin
    EXPECT_EQ(BinOf(TimeTicks(0.004999), 0, step), 0);
    EXPECT_EQ(BinOf(TimeTicks(-0.001), 0, step), -1);
    EXPECT_EQ(BinOf(TimeTicks(12.345), TimeTicks(12.34), step), 1);
    EXPECT_EQ(StepsUpTo(TimeTicks(10.0), TimeTicks(0.5), TimeTicks(12.0)), 4);
    EXPECT_EQ(StepsUpTo(TimeTicks(0.0), TimeTicks(0.1), TimeTicks(0.3)), 3); // 0.3 / 0.1 in doubles is 2.999...
    EXPECT_EQ(StepsUpTo(TimeTicks(1.0), TimeTicks(0.1), TimeTicks(0.9)), 0);
}

// Against the rule written out with exact decimal arithmetic: times with at most six
// decimals, as microseconds, compared in whole numbers.
TEST(DecimalGrid, AgreesWithExactDecimalArithmeticOnRandomValues) {
    std::mt19937_64 random(17);
    std::uniform_int_distribution<long long> micros(-5000000000LL, 5000000000LL);
    std::uniform_int_distribution<long long> steps(1, 20000);
    for (int i = 0; i < 100000; ++i) {
        const long long a = micros(random), b = micros(random) / 1000, s = steps(random);
        const long long d = a - b; // exact, in microseconds
        // Exact: lag = round(|d| / s) with halves up, sign of d.
        const long long m = d < 0 ? -d : d;
        long long lag = m / s + (2 * (m % s) >= s ? 1 : 0);
        if (d < 0) lag = -lag;
        const double da = static_cast<double>(a) / 1e6, db = static_cast<double>(b) / 1e6;
        const double ds = static_cast<double>(s) / 1e6;
        ASSERT_EQ(NearestLag(TimeTicks(da) - TimeTicks(db), TimeTicks(ds)), lag)
            << da << " - " << db << " step " << ds;
        ASSERT_EQ(BinOf(TimeTicks(da), TimeTicks(db), TimeTicks(ds)), FloorDiv(d, s));
    }
}

} // namespace
