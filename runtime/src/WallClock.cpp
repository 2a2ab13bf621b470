/*
 * Returns the local date and time as a 1 by 6 row: year, month 1 to 12, day, hour, minute, and
 * seconds plus the microsecond fraction of the current second.
 */
#include "qvrt/WallClock.h"

#include <chrono>
#include <ctime>

namespace qvrt {

Matrix wallClock() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(now);
    const double fraction =
        double(duration_cast<microseconds>(now - system_clock::from_time_t(whole)).count()) / 1e6;
    std::tm local{};
#ifdef _WIN32
    // Both variants fill the caller's tm rather than a shared static one.
    localtime_s(&local, &whole);
#else
    localtime_r(&whole, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    return Matrix::rowVector({double(local.tm_year + 1900), double(local.tm_mon + 1),
                              double(local.tm_mday), double(local.tm_hour), double(local.tm_min),
                              double(local.tm_sec) + fraction});
}

} // namespace qvrt
