/*
 * Turns one unit's spike train and its detected bursts into a row of burst statistics, and exposes
 * that row as named columns and values for a results table. The single-train overload computes
 * every figure and leaves a figure empty when nothing supports it: no usable recording time, no
 * bursts, or too few spikes. The vector overload first checks that trains and bursts pair up by
 * position and by code, then calls it once per unit. kColumns and BurstStatisticsValues list the
 * same figures in the same order, so a column's index in one is its value's index in the other.
 */
#include "bursts/BurstStatistics.h"

#include "TrainTicks.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace quorvex::bursts {

namespace {

using detail::TicksToSeconds;

// Keep this order in step with BurstStatisticsValues, which returns the values by position.
constexpr BurstStatisticsColumn kColumns[] = {
    {"unit", "Unit", ""},
    {"spikes", "Spikes", ""},
    {"rate", "Rate", "Hz"},
    {"isi_cv", "ISI CV", ""},
    {"bursts", "Bursts", ""},
    {"bursts_per_minute", "Bursts per minute", "1/min"},
    {"mean_duration", "Mean burst duration", "s"},
    {"mean_spikes_per_burst", "Mean spikes per burst", ""},
    {"percent_spikes_in_bursts", "Spikes in bursts", "%"},
    {"mean_interburst_interval", "Mean inter-burst interval", "s"},
    {"mean_intraburst_rate", "Mean intra-burst rate", "Hz"},
};

// Empty rather than 0 when there is nothing to average, as the row's optional figures require.
std::optional<double> MeanOf(double sum, std::size_t count) {
    if (count == 0) return std::nullopt;
    return sum / static_cast<double>(count);
}

} // namespace

BurstStatistics ComputeBurstStatistics(const UnitTrain& train, const UnitBursts& found,
                                       double recordingTime) {
    BurstStatistics row;
    row.code = train.code;
    const std::vector<double>& t = train.times;
    row.spikes = t.size();
    row.bursts = found.bursts.size();
    // Zero, negative or infinite times leave rate and bursts per minute empty; e.g. 120 s with 6
    // bursts gives 6 / 2 = 3 per minute.
    const bool timed = recordingTime > 0.0 && std::isfinite(recordingTime);
    if (timed) {
        row.rate = static_cast<double>(row.spikes) / recordingTime;
        row.burstsPerMinute = static_cast<double>(row.bursts) / (recordingTime / 60.0);
    }

    // Intervals on the grid, so that a train written to 0.1 ms gives the same figures wherever
    // it sits in the recording. Two passes: the deviations are taken from the known mean.
    if (t.size() >= 3) {
        // Three spikes give at least two intervals. The mean interval is (last minus first) over
        // the interval count; e.g. ticks at 0, 100 and 300 ms give a mean of 150 ms, deviations of
        // -50 and +50 ms, and a CV of 50 / 150 ≈ 0.33.
        const std::vector<long long> ticks = detail::TrainTicks(t);
        const std::size_t intervals = ticks.size() - 1;
        const double mean = TicksToSeconds(ticks.back() - ticks.front()) / intervals;
        // When every spike has the same time the mean is 0, and the CV stays empty instead of
        // dividing by zero.
        if (mean > 0.0) {
            double squares = 0.0;
            for (std::size_t i = 0; i < intervals; ++i) {
                const double d = TicksToSeconds(ticks[i + 1] - ticks[i]) - mean;
                squares += d * d;
            }
            row.isiCv = std::sqrt(squares / intervals) / mean;
        }
    }
    if (!t.empty()) {
        std::size_t inBursts = 0;
        for (const Burst& b : found.bursts)
            inBursts += b.spikes();
        row.percentSpikesInBursts = 100.0 * inBursts / t.size();
    }

    double durations = 0.0, spikes = 0.0, gaps = 0.0, rates = 0.0;
    std::size_t timedBursts = 0;
    for (std::size_t k = 0; k < found.bursts.size(); ++k) {
        const Burst& b = found.bursts[k];
        const double duration = TicksToSeconds(TimeTicks(b.end) - TimeTicks(b.start));
        durations += duration;
        spikes += static_cast<double>(b.spikes());
        // A burst of spikes at one time has no rate; it still counts for the other means.
        if (duration > 0.0) {
            // The rate counts intervals, not spikes; e.g. 5 spikes over 0.1 s give 4 / 0.1 = 40
            // Hz.
            rates += static_cast<double>(b.spikes() - 1) / duration;
            ++timedBursts;
        }
        // The gap runs from the previous burst's end to this burst's start, which relies on the
        // bursts being in time order.
        if (k > 0) gaps += TicksToSeconds(TimeTicks(b.start) - TimeTicks(found.bursts[k - 1].end));
    }
    row.meanDuration = MeanOf(durations, row.bursts);
    row.meanSpikesPerBurst = MeanOf(spikes, row.bursts);
    // n bursts have n - 1 gaps, so a single burst leaves this mean empty.
    row.meanInterBurstInterval = MeanOf(gaps, row.bursts > 0 ? row.bursts - 1 : 0);
    row.meanIntraBurstRate = MeanOf(rates, timedBursts);
    return row;
}

std::vector<BurstStatistics> ComputeBurstStatistics(const std::vector<UnitTrain>& trains,
                                                    const std::vector<UnitBursts>& bursts,
                                                    double recordingTime) {
    if (trains.size() != bursts.size())
        throw std::invalid_argument("burst statistics: " + std::to_string(trains.size()) +
                                    " trains but bursts of " + std::to_string(bursts.size()));
    std::vector<BurstStatistics> rows;
    rows.reserve(trains.size());
    for (std::size_t k = 0; k < trains.size(); ++k) {
        // Pairing by position alone could silently attach a unit's bursts to another unit, so the
        // codes must match too.
        if (trains[k].code != bursts[k].code)
            throw std::invalid_argument("burst statistics: train of unit " +
                                        std::to_string(trains[k].code) + " paired with bursts of " +
                                        std::to_string(bursts[k].code));
        rows.push_back(ComputeBurstStatistics(trains[k], bursts[k], recordingTime));
    }
    return rows;
}

std::span<const BurstStatisticsColumn> BurstStatisticsColumns() {
    return kColumns;
}

std::vector<std::optional<double>> BurstStatisticsValues(const BurstStatistics& row) {
    return {static_cast<double>(row.code),
            static_cast<double>(row.spikes),
            row.rate,
            row.isiCv,
            static_cast<double>(row.bursts),
            row.burstsPerMinute,
            row.meanDuration,
            row.meanSpikesPerBurst,
            row.percentSpikesInBursts,
            row.meanInterBurstInterval,
            row.meanIntraBurstRate};
}

} // namespace quorvex::bursts
