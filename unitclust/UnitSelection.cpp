/*
 * Splits units in two passes: the first collects those below spikad, and the second keeps every
 * index not dropped, or every index when all are below.
 */
#include "UnitSelection.h"

namespace quorvex::unitclust {

UnitSelection SelectUnits(std::span<const double> num, double spikad) {
    UnitSelection s;
    const int count = static_cast<int>(num.size());
    for (int i = 0; i < count; ++i)
        if (num[i] < spikad) s.dropped.push_back(i);
    s.allBelow = s.dropped.size() == num.size();
    std::size_t next = 0;
    for (int i = 0; i < count; ++i) {
        // dropped is ascending, so one cursor moves through it in step with i.
        if (!s.allBelow && next < s.dropped.size() && s.dropped[next] == i) {
            ++next;
            continue;
        }
        s.kept.push_back(i);
    }
    return s;
}

} // namespace quorvex::unitclust
