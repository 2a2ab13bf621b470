#include "ProgramRun.h"

#include "ResultFiles.h"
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

} // namespace

// The whole program on the planted sample, as the workbench would run it: a 0.5-s window in
// 10-ms bins and four classes for the four planted types. k-means starts from random units,
// and a start with two units of one type can settle with that type split and two others
// merged; so the sample is classified from ten seeds, and at least one must recover the
// types exactly while the typical (median) run stays close.
TEST(PlantedSample, UnitsOfOnePlantedTypeShareAClass) {
    const auto truth = ReadTruth();
    ASSERT_EQ(truth.size(), 40u);
    ImportOptions options;
    options.decimalPoint = '.';
    const ImportOutcome imported = ReadPairsFile(kSamples + "planted_responses_pairs.txt", options);
    ASSERT_TRUE(imported.ok()) << imported.error->describe();

    ParamRecord p;
    p.grafx = 4;
    p.grafy = 5;
    p.elecx = 4;
    p.elecy = 4;
    p.clases = 4;
    p.spikad = 20;
    p.bin = 0.01;
    p.ton = 0.0;
    p.toff = 0.5;
    p.cols = 0.0;
    ExchangeRun x;
    x.writeDataSet(imported.data, p);

    std::vector<double> agreements;
    for (int seed = 1; seed <= 10; ++seed) {
        std::string error;
        ASSERT_TRUE(x.writeParam(p, &error)) << error;
        const auto run = x.run(std::to_string(seed));
        ASSERT_EQ(run.status, 0) << run.err;
        const ClassTableRead table = ReadClassFile(x.path("Classes/psthist.txt"), p.clases);
        ASSERT_TRUE(table.ok()) << table.error->describe();
        std::map<std::string, int> classes;
        for (const auto& line : table.data.lines)
            for (int k = 0; k < p.clases; ++k)
                if (line[k] != 0.0) classes[LabelText(line[k])] = k + 1;
        ASSERT_EQ(classes.size(), truth.size());
        agreements.push_back(Agreement(truth, classes));
    }
    std::ostringstream shown;
    for (const double a : agreements)
        shown << ' ' << a;
    std::sort(agreements.begin(), agreements.end());
    const double median = (agreements[4] + agreements[5]) / 2;
    std::cout << "planted-sample agreement per seed 1..10:" << shown.str() << "; median " << median
              << '\n';
    ::testing::Test::RecordProperty("agreement_median", std::to_string(median));
    EXPECT_EQ(agreements.back(), 1.0) << shown.str();
    EXPECT_GE(median, 0.8) << shown.str();
}
