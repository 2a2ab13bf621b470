/*
 * Checks the burst parameter layer for each of the three methods: the name table, the flat list of
 * values, the defaults, setting a value by name, and the check that refuses values. It then checks
 * that detection refuses to run on refused parameters, and that DetectAllBursts gives each unit
 * the same result for any thread count. BurstParameterTable and BurstParameterValues are compared
 * position by position, so the k-th table entry must name the k-th value. SetBurstParameter
 * returns an empty string on success and a reason otherwise.
 */
#include "bursts/UnitBurstDetection.h"

#include "GeneratedTrains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

using namespace quorvex::bursts;

namespace {

// Every loop below runs over these three methods.
constexpr BurstMethod kMethods[] = {BurstMethod::MaxInterval, BurstMethod::LogIsi,
                                    BurstMethod::PoissonSurprise};

} // namespace

// The dialog's Reset and quorvex-batch read the defaults from the table, the detection from
// the structs: the two must agree, and every name must say which parameter it sets.
TEST(BurstParameters, TableDefaultsAreTheStructDefaultsAndNamesAreUnique) {
    // Names are gathered across all methods, so a name shared by two methods fails as well as one
    // repeated within a method.
    std::set<std::string> names;
    for (BurstMethod m : kMethods) {
        const auto table = BurstParameterTable(m);
        const std::vector<double> values = BurstParameterValues(DefaultBurstParameters(m));
        ASSERT_EQ(values.size(), table.size()) << BurstMethodName(m);
        for (std::size_t k = 0; k < table.size(); ++k) {
            EXPECT_EQ(values[k], table[k].defaultValue) << table[k].name;
            // insert returns false in second when the name is already in the set.
            EXPECT_TRUE(names.insert(table[k].name).second) << "twice: " << table[k].name;
        }
        EXPECT_EQ(CheckBurstParameters(DefaultBurstParameters(m)), "") << BurstMethodName(m);
        BurstMethod back{};
        ASSERT_TRUE(BurstMethodFromName(BurstMethodName(m), back));
        EXPECT_EQ(back, m);
        EXPECT_EQ(MethodOf(DefaultBurstParameters(m)), m);
    }
    BurstMethod unchanged = BurstMethod::LogIsi;
    // A refused name must leave the output untouched; it starts at LogIsi so that any write would
    // show.
    EXPECT_FALSE(BurstMethodFromName("maxinterval", unchanged));
    EXPECT_EQ(unchanged, BurstMethod::LogIsi);
}

TEST(BurstParameters, DefaultsAreThePublishedOnes) {
    // Exact equality holds because these are the literals the defaults are written with.
    const MaxIntervalParameters mi;
    EXPECT_EQ(mi.startIsi, 0.17);
    EXPECT_EQ(mi.endIsi, 0.3);
    EXPECT_EQ(mi.minInterval, 0.2);
    EXPECT_EQ(mi.minDuration, 0.01);
    EXPECT_EQ(mi.minSpikes, 3);
    const LogIsiParameters li;
    EXPECT_EQ(li.cutoff, 0.1);
    EXPECT_EQ(li.voidThreshold, 0.7);
    EXPECT_EQ(li.minSpikes, 3);
    EXPECT_EQ(PoissonSurpriseParameters{}.minSurprise, 10.0);
    // A default-built BurstParameters holds MaxIntervalParameters, the variant's first
    // alternative.
    EXPECT_EQ(MethodOf(BurstParameters{}), BurstMethod::MaxInterval);
}

// Setting each parameter by name changes that value and no other, and the detection sees it.
TEST(BurstParameters, EachNameSetsItsOwnValue) {
    for (BurstMethod m : kMethods) {
        const auto table = BurstParameterTable(m);
        for (std::size_t k = 0; k < table.size(); ++k) {
            BurstParameters p = DefaultBurstParameters(m);
            // Whole-number parameters move up by 2 (min spikes 3 becomes 5); the others move
            // halfway from the default towards the table's minimum.
            const double value = table[k].whole ? table[k].defaultValue + 2
                                                : (table[k].defaultValue + table[k].minimum) / 2;
            ASSERT_EQ(SetBurstParameter(p, table[k].name, value), "") << table[k].name;
            std::vector<double> expected = BurstParameterValues(DefaultBurstParameters(m));
            // Only position k may change; comparing whole vectors catches a name wired to the
            // wrong field.
            expected[k] = value;
            EXPECT_EQ(BurstParameterValues(p), expected) << table[k].name;
        }
    }
    BurstParameters p = MaxIntervalParameters{};
    ASSERT_EQ(SetBurstParameter(p, "mi_end_isi", 0.45), "");
    EXPECT_EQ(std::get<MaxIntervalParameters>(p).endIsi, 0.45);
    // With the end ISI at 0.45 s the interval of 0.4 s no longer closes the burst.
    const UnitTrain train{1, {0.0, 0.1, 0.2, 0.6, 0.7, 2.0}};
    EXPECT_EQ(DetectBursts(train, MaxIntervalParameters{}).bursts.size(), 1u);
    // at(0) throws instead of reading past an empty result.
    EXPECT_EQ(DetectBursts(train, p).bursts.at(0).last, 4u);
}

TEST(BurstParameters, RefusedValuesLeaveTheParametersAsTheyWere) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        BurstMethod method;
        const char* name;
        double value;
        const char* saying; // a phrase the refusal holds
    } cases[] = {
        {BurstMethod::MaxInterval, "mi_start_isi", 0.0, "mi_start_isi"},
        {BurstMethod::MaxInterval, "mi_start_isi", nan, "not nan"},
        {BurstMethod::MaxInterval, "mi_min_duration", -0.01, "from 0 to 1000 s"},
        {BurstMethod::MaxInterval, "mi_min_spikes", 2.5, "whole number"},
        {BurstMethod::MaxInterval, "mi_min_spikes", 1, "from 2"},
        {BurstMethod::LogIsi, "logisi_void", 1.5, "from 0 to 1"},
        {BurstMethod::LogIsi, "logisi_bins_per_decade", 1000, "logisi_bins_per_decade"},
        {BurstMethod::PoissonSurprise, "ps_min_surprise", -1, "ps_min_surprise"},
        {BurstMethod::PoissonSurprise, "mi_start_isi", 0.1, "it has ps_min_surprise"},
        {BurstMethod::LogIsi, "", 0.1, "no parameter"},
    };
    // Each refusal must say why (by name, range or rule), and every value must stay at its
    // default.
    for (const auto& c : cases) {
        BurstParameters p = DefaultBurstParameters(c.method);
        const std::string why = SetBurstParameter(p, c.name, c.value);
        // The match is on a substring, so the rest of the wording can change.
        EXPECT_NE(why.find(c.saying), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(BurstParameterValues(p), BurstParameterValues(DefaultBurstParameters(c.method)))
            << c.name;
    }
}

TEST(BurstParameters, EveryMethodRefusesToRunOnRefusedParameters) {
    const UnitTrain train = generated::MakePlantedTrain(3).train;
    // These are built directly, bypassing SetBurstParameter, so DetectBursts must run the check
    // itself.
    LogIsiParameters li;
    li.binsPerDecade = 0; // would divide by zero in the histogram
    PoissonSurpriseParameters ps;
    ps.minSurprise = std::numeric_limits<double>::quiet_NaN();
    for (const BurstParameters& p : {BurstParameters{li}, BurstParameters{ps}}) {
        const UnitBursts found = DetectBursts(train, p);
        EXPECT_TRUE(found.bursts.empty());
        // The note of a refused run is exactly the check's message.
        EXPECT_EQ(found.note, CheckBurstParameters(p));
        EXPECT_FALSE(found.note.empty());
    }
}

// Units are shared among threads; what each unit gets must not depend on how many there are.
TEST(DetectAllBursts, SameResultsInTrainOrderForAnyNumberOfThreads) {
    std::vector<UnitTrain> trains;
    // There are 24 units: every third is a 4 Hz Poisson train, the rest are planted trains cut to
    // 120 s, each with its own seed.
    for (int u = 0; u < 24; ++u) {
        UnitTrain t = u % 3 == 0 ? generated::MakePoissonTrain(100 + u, 4.0, 120.0)
                                 : generated::MakePlantedTrain(200 + u, {120.0}).train;
        // The codes run 1, 6, 11 and so on, unlike the positions, so a result filed under the
        // wrong unit shows.
        t.code = 5 * u + 1;
        trains.push_back(std::move(t));
    }
    // An empty train must still get its own entry, in its place.
    trains.push_back(UnitTrain{999, {}}); // a silent unit among them
    for (BurstMethod m : kMethods) {
        const BurstParameters p = DefaultBurstParameters(m);
        std::size_t total = 0;
        // A thread count of 0 must give the same results as the others.
        for (unsigned threads : {1u, 2u, 3u, 0u}) {
            const std::vector<UnitBursts> all = DetectAllBursts(trains, p, threads);
            ASSERT_EQ(all.size(), trains.size());
            for (std::size_t u = 0; u < trains.size(); ++u) {
                // The reference is a run of the single unit, which every thread count must
                // reproduce.
                const UnitBursts alone = DetectBursts(trains[u], p);
                EXPECT_EQ(all[u].code, trains[u].code);
                EXPECT_EQ(all[u].note, alone.note);
                ASSERT_EQ(all[u].bursts.size(), alone.bursts.size()) << u;
                for (std::size_t k = 0; k < alone.bursts.size(); ++k) {
                    EXPECT_EQ(all[u].bursts[k].first, alone.bursts[k].first);
                    EXPECT_EQ(all[u].bursts[k].last, alone.bursts[k].last);
                }
                // Bursts are counted from the one-thread pass only, so each unit counts once.
                if (threads == 1) total += alone.bursts.size();
            }
        }
        EXPECT_GT(total, 0u) << BurstMethodName(m); // the comparison saw bursts
    }
    // Also runs the default thread argument.
    EXPECT_TRUE(DetectAllBursts({}, BurstParameters{}).empty());
}
