/*
 * Implements the timer: the clock starts at construction, fromEnvironment decides once whether
 * marks print, and each mark writes the time since that start to standard error.
 */
#include "MilestoneTimer.h"

#include <cstdio>
#include <cstdlib>

namespace quorvex::unitclust {

MilestoneTimer::MilestoneTimer(bool enabled, std::string program)
    : enabled_(enabled), program_(std::move(program)), start_(std::chrono::steady_clock::now()) {}

MilestoneTimer MilestoneTimer::fromEnvironment(std::string program) {
    return MilestoneTimer(std::getenv("QUORVEX_TIMING") != nullptr, std::move(program));
}

double MilestoneTimer::elapsedMilliseconds() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
}

void MilestoneTimer::mark(std::string_view milestone) const {
    if (!enabled_) return;
    // %.*s prints the view by its length, since a string_view need not end in a null character.
    std::fprintf(stderr, "%s: timing: %.*s %.3f ms\n", program_.c_str(),
                 static_cast<int>(milestone.size()), milestone.data(), elapsedMilliseconds());
    // Flushed so the line is out before the next milestone's work begins.
    std::fflush(stderr);
}

} // namespace quorvex::unitclust
