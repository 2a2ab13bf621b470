// The workbench's peri-stimulus raster and unitclust's PSTH must put every spike in the same
// row: the window draws the raster above the program's bars.
#include "PeriStimulusRaster.h"
#include "Psth.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace quorvex;

namespace {

void ExpectSameRows(const std::vector<double>& spikes, const std::vector<double>& onsets,
                    const PsthWindow& w) {
    const PeriStimulusRaster r = AlignOnOnsets(spikes, onsets, w);
    std::vector<double> sorted = spikes;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<double> counts = unitclust::SpikeCounts(sorted, onsets, w.ton, w.toff, w.bin);
    ASSERT_EQ(r.counts.size(), counts.size()) << "ton " << w.ton << " toff " << w.toff;
    for (std::size_t k = 0; k < counts.size(); ++k)
        EXPECT_EQ(r.counts[k], counts[k]) << "row " << k << " ton " << w.ton << " bin " << w.bin;
    const std::vector<double> centres = unitclust::BinCentres(w.bin, w.toff - w.ton);
    ASSERT_EQ(r.rowCentres.size(), centres.size());
}

} // namespace

TEST(PeriStimulusAgreement, SameRowsAsThePsthOnTiesAndAtRandom) {
    // Spikes on the millisecond grid, onsets on it too: many land exactly on row edges and
    // window ends, where binary arithmetic would split the two readings.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> ms(0, 20000);
    std::vector<double> spikes(4000);
    for (double& t : spikes)
        t = ms(random) / 1000.0;
    std::vector<double> onsets;
    for (int k = 1; k < 40; ++k)
        onsets.push_back(k * 0.5 + (k % 3) * 0.001);
    const PsthWindow windows[] = {
        {0.0, 0.5, 0.01}, {0.0, 0.5, 0.02}, {0.05, 0.35, 0.025},
        {0.1, 0.3, 0.1},  {0.0, 0.3, 0.1},  {-0.1, 0.2, 0.005},
    };
    for (const PsthWindow& w : windows)
        ExpectSameRows(spikes, onsets, w);
}

TEST(PeriStimulusAgreement, HandMadeEdgesAgreeWithThePsth) {
    ExpectSameRows({0.2, 0.25, 0.35, 0.7, 1.05, 1.4499, 1.45, 1.4999, 1.5}, {0.2, 1.0},
                   {0.0, 0.5, 0.1});
}
