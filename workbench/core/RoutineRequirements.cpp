#include "RoutineRequirements.h"

namespace quorvex {

RoutineRequirements RequirementsOf(int routineIndex) {
    switch (routineIndex) {
    case 3: // unitclust: PSTH around each stimulus, over the window
        return {true, true};
    case 5: // stimclust: crosscorrelation with the stimulus
        return {true, false};
    default:
        return {};
    }
}

} // namespace quorvex
