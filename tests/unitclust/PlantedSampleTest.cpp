#include "ProgramRun.h"

#include "exchange/ResultFiles.h"
#include "SpikeFileImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

using namespace quorvex;
using quorvex::testing::ExchangeRun;

namespace {

const std::string kSamples = std::string(QUORVEX_SOURCE_DIR) + "/data/samples/";

// Planted type per unit label ("4.3"), from the truth file's "label code type" lines.
std::map<std::string, std::string> ReadTruth() {
    std::ifstream in(kSamples + "planted_responses_truth.txt");
    std::map<std::string, std::string> truth;
    std::string label, code, type;
    std::getline(in, label); // header
    while (in >> label >> code >> type)
        truth[label] = type;
    return truth;
}

std::string LabelText(double label) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", label);
    return buf;
}

// Fraction of unit pairs on which the classes and the planted types agree: both put the two
// units together, or both keep them apart (Rand index). 1 means the types were recovered.
double Agreement(const std::map<std::string, std::string>& truth,
                 const std::map<std::string, int>& classes) {
    std::vector<std::string> labels;
    for (const auto& [label, type] : truth)
        labels.push_back(label);
    int agree = 0, pairs = 0;
    for (std::size_t a = 0; a < labels.size(); ++a)
        for (std::size_t b = a + 1; b < labels.size(); ++b) {
            const bool sameType = truth.at(labels[a]) == truth.at(labels[b]);
            const bool sameClass = classes.at(labels[a]) == classes.at(labels[b]);
            agree += sameType == sameClass;
            ++pairs;
        }
    return static_cast<double>(agree) / pairs;
}

struct SeedAgreements {
    std::vector<double> perSeed; // seeds 1 to 10 in order
    std::string shown;
    int exact() const { return static_cast<int>(std::count(perSeed.begin(), perSeed.end(), 1.0)); }
    double median() const {
        std::vector<double> sorted = perSeed;
        std::sort(sorted.begin(), sorted.end());
        return (sorted[4] + sorted[5]) / 2;
    }
};

// The whole program on the planted sample, as the workbench would run it: a 0.5-s window in
// 10-ms bins and four classes for the four planted types, classified from seeds 1 to 10 with
// the given number of k-means starts; each run scored by its agreement with the types.
SeedAgreements ClassifyPlantedSample(const char* starts) {
    SeedAgreements out;
    const auto truth = ReadTruth();
    EXPECT_EQ(truth.size(), 40u);
    ImportOptions options;
    options.decimalPoint = '.';
    const ImportOutcome imported = ReadPairsFile(kSamples + "planted_responses_pairs.txt", options);
    if (!imported.ok()) {
        ADD_FAILURE() << imported.error->describe();
        return out;
    }
    const ParamRecord p = quorvex::testing::ClassificationParam(4, 5, 4, 4, 4, 20, 0.01, 0.0, 0.5);
    ExchangeRun x;
    x.writeDataSet(imported.data, p);

    std::ostringstream shown;
    for (int seed = 1; seed <= 10; ++seed) {
        std::string error;
        EXPECT_TRUE(x.writeParam(p, &error)) << error;
        const auto run = x.run(std::to_string(seed), starts);
        EXPECT_EQ(run.status, 0) << run.err;
        const ClassTableRead table = ReadClassFile(x.File("Classes/psthist.txt"), p.clases);
        if (!table.ok()) {
            ADD_FAILURE() << table.error->describe();
            return out;
        }
        std::map<std::string, int> classes;
        for (const auto& line : table.data.lines)
            for (int k = 0; k < p.clases; ++k)
                if (line[k] != 0.0) classes[LabelText(line[k])] = k + 1;
        EXPECT_EQ(classes.size(), truth.size());
        if (classes.size() != truth.size()) return out;
        out.perSeed.push_back(Agreement(truth, classes));
        shown << ' ' << out.perSeed.back();
    }
    out.shown = shown.str();
    std::cout << "planted-sample agreement per seed 1..10, " << (starts ? starts : "1")
              << " start(s):" << out.shown << "; exact " << out.exact() << ", median "
              << out.median() << '\n';
    return out;
}

} // namespace

// One random start (the default): a start with two units of one type can settle with that
// type split and two others merged, so at least one seed must recover the types exactly while
// the typical (median) run stays close.
TEST(PlantedSample, UnitsOfOnePlantedTypeShareAClass) {
    const SeedAgreements a = ClassifyPlantedSample(nullptr);
    ASSERT_EQ(a.perSeed.size(), 10u);
    ::testing::Test::RecordProperty("agreement_median", std::to_string(a.median()));
    EXPECT_GE(a.exact(), 1) << a.shown;
    EXPECT_GE(a.median(), 0.8) << a.shown;
}

// Ten starts keep the run with the lowest error, which on this sample is the planted split:
// never worse than one start from the same seed, and exact far more often.
TEST(PlantedSample, TenKmeansStartsRecoverThePlantedTypes) {
    const SeedAgreements one = ClassifyPlantedSample("1");
    const SeedAgreements ten = ClassifyPlantedSample("10");
    ASSERT_EQ(one.perSeed.size(), 10u);
    ASSERT_EQ(ten.perSeed.size(), 10u);
    EXPECT_GE(ten.exact(), 9) << ten.shown;
    EXPECT_GT(ten.exact(), one.exact()) << one.shown << " /" << ten.shown;
}
