#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quorvex::unitclust {

// Elapsed time at the milestones of a run, for benchmarks: when enabled, each mark prints
// "<program>: timing: <milestone> <milliseconds> ms" on standard error, counted from the
// timer's construction. Disabled, it prints nothing, so a user's console stays as usual.
class MilestoneTimer {
public:
    explicit MilestoneTimer(bool enabled, std::string program = "unitclust");

    // Enabled when $QUORVEX_TIMING is set (to anything).
    static MilestoneTimer fromEnvironment(std::string program = "unitclust");

    void mark(std::string_view milestone) const;
    double elapsedMilliseconds() const;

private:
    bool enabled_;
    std::string program_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace quorvex::unitclust
