#include "bursts/UnitBurstDetection.h"

#include "exchange/TimeTicks.h"

namespace quorvex::bursts {

// One pass over the spikes does all three steps: a burst found by the interval walk is either
// joined to the one being built or closes it, and a closed one is kept or dropped at once.
// Ticks are taken spike by spike, without a copy of the train: this is the method the window
// runs by default, over every unit.
UnitBursts DetectBursts(const UnitTrain& train, const MaxIntervalParameters& parameters) {
    UnitBursts out;
    out.code = train.code;
    if (std::string why = CheckBurstParameters(parameters); !why.empty()) {
        out.note = why;
        return out;
    }
    const std::vector<double>& t = train.times;
    const std::size_t n = t.size();
    if (n < 2) return out;

    const long long startIsi = TimeTicks(parameters.startIsi);
    const long long endIsi = TimeTicks(parameters.endIsi);
    const long long minInterval = TimeTicks(parameters.minInterval);
    const long long minDuration = TimeTicks(parameters.minDuration);
    const std::size_t minSpikes = static_cast<std::size_t>(parameters.minSpikes);

    // The joined burst being built, from the first of the walk's bursts it holds to the last.
    bool building = false;
    std::size_t first = 0, last = 0;
    long long firstTick = 0, lastTick = 0;
    const auto close = [&] {
        if (last - first + 1 >= minSpikes && lastTick - firstTick >= minDuration)
            out.bursts.push_back({first, last, t[first], t[last]});
    };
    const auto found = [&](std::size_t from, std::size_t to, long long fromTick, long long toTick) {
        if (building && fromTick - lastTick < minInterval) {
            last = to;
            lastTick = toTick;
            return;
        }
        if (building) close();
        building = true;
        first = from;
        last = to;
        firstTick = fromTick;
        lastTick = toTick;
    };

    bool inside = false;
    std::size_t open = 0;
    long long openTick = 0;
    long long previous = TimeTicks(t[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const long long current = TimeTicks(t[i]);
        const long long isi = current - previous;
        if (!inside) {
            if (isi < startIsi) {
                inside = true;
                open = i - 1;
                openTick = previous;
            }
        } else if (isi > endIsi) {
            found(open, i - 1, openTick, previous);
            inside = false;
        }
        previous = current;
    }
    if (inside) found(open, n - 1, openTick, previous);
    if (building) close();
    return out;
}

} // namespace quorvex::bursts
