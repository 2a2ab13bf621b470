#include "MilestoneTimer.h"

#include <cstdio>
#include <cstdlib>

namespace quorvex::unitclust {

MilestoneTimer::MilestoneTimer(bool enabled)
    : enabled_(enabled), start_(std::chrono::steady_clock::now()) {}

MilestoneTimer MilestoneTimer::fromEnvironment() {
    return MilestoneTimer(std::getenv("QUORVEX_TIMING") != nullptr);
}

double MilestoneTimer::elapsedMilliseconds() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
}

void MilestoneTimer::mark(std::string_view milestone) const {
    if (!enabled_) return;
    std::fprintf(stderr, "unitclust: timing: %.*s %.3f ms\n", static_cast<int>(milestone.size()),
                 milestone.data(), elapsedMilliseconds());
    std::fflush(stderr);
}

} // namespace quorvex::unitclust
