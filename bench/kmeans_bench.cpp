// Times the two heavy steps of the unit classification program on a data set of the largest
// size the workbench hands over: 500 units of 5000 spikes, 1000 stimuli, a 1-s window in
// 1-ms bins (1001 bins). The PSTH matrix built here is the k-means input, so the classes
// differ the way real responses do (early peak, late peak, suppression, no response).
#include "BenchSupport.h"
#include "Kmeans.h"
#include "Psth.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

using namespace quorvex::unitclust;

namespace {

using quorvex::bench::Median;

constexpr int kUnits = 500;
constexpr int kSpikesPerUnit = 5000;
constexpr int kStimuli = 1000;
constexpr int kRuns = 15;

struct Recording {
    std::vector<double> stim; // time, code, offset time, code per stimulus, as the file holds
    std::vector<std::vector<double>> units;
};

// graded = false: four response types. graded = true: response strength and latency vary
// continuously from unit to unit, so the classes are not given by the data and k-means needs
// many more passes to settle.
Recording MakeRecording(bool graded) {
    std::mt19937_64 engine(20240611);
    Recording rec;
    std::uniform_real_distribution<double> jitter(-0.1, 0.1);
    std::vector<double> onsets;
    for (int i = 0; i < kStimuli; ++i) {
        const double t = 1.0 + 1.5 * i + jitter(engine);
        onsets.push_back(t);
        rec.stim.insert(rec.stim.end(), {t, 1000.0, t + 0.2, 2000.0});
    }
    const double end = onsets.back() + 2.0;
    std::uniform_real_distribution<double> anywhere(0.0, end);
    std::uniform_int_distribution<int> which(0, kStimuli - 1);
    std::uniform_real_distribution<double> unit01(0.0, 1.0);
    for (int u = 0; u < kUnits; ++u) {
        const int type = graded ? (unit01(engine) < 0.5 ? 0 : 1) : u % 4;
        const double strength = graded ? unit01(engine) * 0.6 : 0.4;
        std::normal_distribution<double> early(graded ? 0.02 + 0.1 * unit01(engine) : 0.04, 0.01);
        std::normal_distribution<double> late(graded ? 0.2 + 0.3 * unit01(engine) : 0.3, 0.05);
        std::vector<double> spikes;
        spikes.reserve(kSpikesPerUnit);
        while (static_cast<int>(spikes.size()) < kSpikesPerUnit) {
            const double pick = unit01(engine);
            double t;
            if (type == 0 && pick < strength)
                t = onsets[which(engine)] + early(engine);
            else if (type == 1 && pick < strength)
                t = onsets[which(engine)] + late(engine);
            else
                t = anywhere(engine);
            // Suppressed units lose most of their spikes in the first 200 ms.
            if (type == 2) {
                const double s = *std::prev(
                    std::upper_bound(onsets.begin(), onsets.end(), std::max(t, onsets.front())));
                if (t > s && t < s + 0.2 && unit01(engine) < 0.8) continue;
            }
            spikes.push_back(t);
        }
        std::sort(spikes.begin(), spikes.end());
        rec.units.push_back(std::move(spikes));
    }
    return rec;
}

template <typename F> std::vector<double> TimeRuns(int runs, F&& body) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body(i);
        const auto stop = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    return ms;
}

void Run(const char* title, bool graded) {
    const Recording rec = MakeRecording(graded);
    PsthSettings settings;
    settings.bin = 0.001;
    settings.ton = 0.0;
    settings.toff = 1.0;

    std::printf("%s\n", title);
    PsthMatrix psth;
    const std::vector<double> psthMs = TimeRuns(kRuns, [&](int) {
        const std::vector<double> st1 = AlignmentTimes(rec.stim);
        psth = BuildPsthMatrix(rec.units, st1, settings);
    });
    std::printf("  PSTH matrix, %d units x %d spikes, %d stimuli, %d bins:\n", kUnits,
                kSpikesPerUnit, kStimuli, psth.r);
    std::printf("    median %.2f ms, max %.2f ms over %d runs (budget 100 ms)\n", Median(psthMs),
                *std::max_element(psthMs.begin(), psthMs.end()), kRuns);

    std::vector<double> passes;
    const std::vector<double> kmeansMs = TimeRuns(kRuns, [&](int run) {
        KmeansOptions options;
        options.randperm = SeededRandperm(1000 + run);
        const KmeansResult r = som_kmeans("batch", psth.pst.data(), psth.col, psth.r, 4, options);
        passes.push_back(r.iterations);
    });
    std::printf("  batch k-means, %d rows x %d dims, k = 4:\n", psth.col, psth.r);
    std::printf("    median %.2f ms, max %.2f ms over %d runs (budget 50 ms); passes median %g, "
                "max %g\n",
                Median(kmeansMs), *std::max_element(kmeansMs.begin(), kmeansMs.end()), kRuns,
                Median(passes), *std::max_element(passes.begin(), passes.end()));
}

} // namespace

int main() {
    Run("Four response types", false);
    Run("Graded responses", true);
    return 0;
}
