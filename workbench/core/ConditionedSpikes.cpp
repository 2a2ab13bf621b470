#include "ConditionedSpikes.h"

#include "TimeOrderedSpikes.h"
#include "exchange/TimeTicks.h"
#include "WindowColumnCounts.h"

#include <algorithm>
#include <limits>

namespace quorvex {

namespace {

std::string Cut(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    return text;
}

// The spikes that can take part in the count: a counted spike lies 30 to 130 ms after a
// stimulus, and the spikes it coincides with lie within 5 ms of it, so nothing outside 25 to
// 135 ms after some stimulus matters. On a real recording that leaves a fraction of the
// spikes for the sweep. stimulus is sorted.
std::vector<std::vector<double>> NearStimulus(const std::vector<std::vector<double>>& columns,
                                              const std::vector<long long>& stimulus) {
    struct Range {
        long long after, before; // open interval of ticks
    };
    std::vector<Range> ranges;
    for (long long s : stimulus) {
        const Range r{s + kShortestDelayTicks - kCoincidenceTicks,
                      s + kLongestDelayTicks + kCoincidenceTicks};
        // Open intervals that only touch leave their common end out: kept apart.
        if (!ranges.empty() && r.after < ranges.back().before)
            ranges.back().before = std::max(ranges.back().before, r.before);
        else
            ranges.push_back(r);
    }
    std::vector<std::vector<double>> near(columns.size());
    for (std::size_t c = 1; c < columns.size(); ++c) {
        std::size_t r = 0;
        long long previous = std::numeric_limits<long long>::min();
        for (double t : columns[c]) {
            const long long tick = TimeTicks(t);
            if (tick < previous) r = 0; // a column out of time order: search from the start
            previous = tick;
            while (r < ranges.size() && ranges[r].before <= tick)
                ++r;
            if (r < ranges.size() && ranges[r].after < tick) near[c].push_back(t);
        }
    }
    return near;
}

// Refills conditioned (index 0 unused) with the spikes whose rate lies inside (min, max).
// Selects and compacts in one go: a unit with no spike in the window gets no column. The
// scratch and the columns already there are reused, so a sweep refills the same memory
// window after window, and each column ends up no longer than what it holds.
void SelectConditioned(const DataSet& data, const RateMatrix& rates, int maxVelocity,
                       int minVelocity, std::vector<double>& scratch,
                       std::vector<std::vector<double>>& conditioned) {
    const double max = maxVelocity, min = minVelocity;
    std::size_t used = 1;
    const int units = std::min<int>({data.UnitCount, static_cast<int>(data.SpikeTimes.size()) - 1,
                                     static_cast<int>(rates.size()) - 1});
    for (int u = 1; u <= units; ++u) {
        const std::vector<double>& times = data.SpikeTimes[u];
        const std::vector<double>& rate = rates[u];
        const std::size_t count = std::min(times.size(), rate.size());
        if (scratch.size() < count) scratch.resize(count);
        // Written unconditionally, kept by the comparison: windows that cut through the
        // rates would otherwise mispredict on most spikes.
        std::size_t kept = 0;
        for (std::size_t s = 0; s < count; ++s) {
            scratch[kept] = times[s];
            kept += (min < rate[s]) & (rate[s] < max);
        }
        if (kept == 0) continue;
        if (conditioned.size() <= used) conditioned.emplace_back();
        conditioned[used++].assign(scratch.begin(),
                                   scratch.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    conditioned.resize(used);
}

} // namespace

void ComputeRates(const DataSet& data, RateMatrix& rates) {
    // Refilled in place: the command runs again and again on the same data set.
    rates.resize(data.SpikeTimes.size());
    const int units = std::min<int>(data.UnitCount, static_cast<int>(data.SpikeTimes.size()) - 1);
    for (std::size_t u = 0; u < rates.size(); ++u) {
        const std::vector<double>& times = data.SpikeTimes[u];
        std::vector<double>& rate = rates[u];
        if (u == 0 || static_cast<int>(u) > units) {
            rate.clear();
            continue;
        }
        rate.resize(times.size());
        if (times.empty()) continue;
        long long previous = TimeTicks(times[0]);
        for (std::size_t s = 0; s + 1 < times.size(); ++s) {
            const long long current = TimeTicks(times[s + 1]);
            const long long interval = current - previous;
            rate[s] = interval == 0
                          ? std::numeric_limits<double>::infinity()
                          : static_cast<double>(kTicksPerSecond) / static_cast<double>(interval);
            previous = current;
        }
        rate.back() = 0.0;
    }
}

long long CountCorrelatedSpikes(const std::vector<std::vector<double>>& columns,
                                const std::vector<StimRecord>& stimTable) {
    // Only the first record of each stimulus event: positions 1, 3, 5, ...
    std::vector<long long> stimulus;
    for (std::size_t j = 0; j < stimTable.size(); j += 2)
        stimulus.push_back(TimeTicks(stimTable[j].Time));
    if (stimulus.empty() || columns.size() < 3) return 0;
    std::sort(stimulus.begin(), stimulus.end());

    // One sweep in time order over spikes handed out slab by slab. The window [lo, hi) holds
    // exactly the spikes closer than 5 ms to the current one; the stimulus cursors bracket
    // the records between 30 and 130 ms before it. All cursors only move forward, and
    // spikes behind the window are dropped now and then, so the buffer stays small.
    const std::vector<std::vector<double>> near = NearStimulus(columns, stimulus);
    TimeOrderedSpikes source(near); // holds on to near's columns
    std::vector<TimedSpike> spikes;
    WindowColumnCounts inWindow(static_cast<int>(columns.size()) - 1);
    const std::size_t stimCount = stimulus.size();
    std::size_t i = 0, lo = 0, hi = 0, beforeShortest = 0, upToLongest = 0;
    long long correlated = 0;
    for (;; ++i) {
        while (i == spikes.size() && source.appendSlab(spikes)) {
        }
        if (i == spikes.size()) break;
        const long long t = spikes[i].tick;
        while (!source.done() && source.handedOutBelow() - t < kCoincidenceTicks)
            source.appendSlab(spikes);
        while (hi < spikes.size() && spikes[hi].tick - t < kCoincidenceTicks)
            inWindow.add(spikes[hi++].column, 1);
        while (t - spikes[lo].tick >= kCoincidenceTicks)
            inWindow.add(spikes[lo++].column, -1);
        // Records with stimulus < t - 30 ms, and those with stimulus <= t - 130 ms.
        while (beforeShortest < stimCount && stimulus[beforeShortest] < t - kShortestDelayTicks)
            ++beforeShortest;
        while (upToLongest < stimCount && stimulus[upToLongest] <= t - kLongestDelayTicks)
            ++upToLongest;
        const std::size_t following = beforeShortest - upToLongest;
        if (following > 0) {
            const int later = static_cast<int>(hi - lo) - inWindow.upTo(spikes[i].column);
            if (later >= 2) correlated += static_cast<long long>(following);
        }
        if (lo >= 4096 && 2 * lo >= spikes.size()) {
            spikes.erase(spikes.begin(), spikes.begin() + static_cast<std::ptrdiff_t>(lo));
            i -= lo;
            hi -= lo;
            lo = 0;
        }
    }
    return correlated;
}

ConditionedPassOutcome ConditionedPass(const DataSet& data, const RateMatrix& rates,
                                       int maxVelocity, int minVelocity) {
    ConditionedPassOutcome outcome;
    std::vector<double> scratch;
    SelectConditioned(data, rates, maxVelocity, minVelocity, scratch, outcome.times);
    outcome.columns = static_cast<int>(outcome.times.size()) - 1;
    outcome.correlated = CountCorrelatedSpikes(outcome.times, data.StimTable);
    return outcome;
}

std::string ConditionedReportLine(int maxVelocity, int minVelocity, long long correlated,
                                  int columns) {
    const std::string vel =
        Cut(std::to_string(maxVelocity) + "-" + std::to_string(minVelocity) + "[Hz]    ", 11);
    const std::string cs = Cut(std::to_string(correlated) + "       ", 6);
    const std::string ch = Cut(std::to_string(columns) + "    ", 6);
    return vel + std::string(18, ' ') + cs + std::string(19, ' ') + ch;
}

std::array<VelocityWindow, 25> SweepVelocityWindows() {
    std::array<VelocityWindow, 25> windows{};
    for (int i = 0; i < 25; ++i) {
        const int centre = 10 + 20 * i;
        windows[static_cast<std::size_t>(i)] = {centre + 10, centre - 10};
    }
    return windows;
}

SweepOutcome SweepWindows(const DataSet& data, const RateMatrix& rates) {
    SweepOutcome sweep;
    std::vector<double> scratch;
    const std::array<VelocityWindow, 25> windows = SweepVelocityWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const VelocityWindow& w = windows[i];
        SelectConditioned(data, rates, w.maxVelocity, w.minVelocity, scratch, sweep.lastTimes);
        sweep.windows[i] = {w, CountCorrelatedSpikes(sweep.lastTimes, data.StimTable),
                            static_cast<int>(sweep.lastTimes.size()) - 1};
    }
    return sweep;
}

std::vector<std::string> SweepReportLines(const SweepOutcome& sweep) {
    std::vector<std::string> lines;
    lines.reserve(sweep.windows.size());
    for (const SweptWindow& w : sweep.windows)
        lines.push_back(ConditionedReportLine(w.window.maxVelocity, w.window.minVelocity,
                                              w.correlated, w.columns));
    return lines;
}

namespace {

// Lower bound first, with an en dash (UTF-8), so a negative bound still reads as one number.
std::string WindowText(VelocityWindow window) {
    return std::to_string(window.minVelocity) + "\xE2\x80\x93" +
           std::to_string(window.maxVelocity) + " Hz";
}

} // namespace

std::string OneWindowListHeader(const std::string& recording, VelocityWindow window) {
    return "Recording " + recording + ", One Window " + WindowText(window);
}

std::string SweepListHeader(const std::string& recording) {
    const std::array<VelocityWindow, 25> windows = SweepVelocityWindows();
    return "Recording " + recording + ", Sweep Windows " +
           WindowText({windows.back().maxVelocity, windows.front().minVelocity});
}

std::string ConditionedSpikesTitle(const std::optional<VelocityWindow>& window) {
    if (!window) return "No conditioned spikes: no One Window or Sweep Windows on this recording";
    return "Conditioned spikes of window " + WindowText(*window);
}

} // namespace quorvex
