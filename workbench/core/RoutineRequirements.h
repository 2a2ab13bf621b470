#pragma once

namespace quorvex {

// What an analysis command checks before it writes param.tvn and starts its program.
struct RoutineRequirements {
    bool stimulus = false; // the program aligns on the stimulus table: an empty one is refused
    bool window = false;   // the program histograms ton..toff: an empty window is refused
};

RoutineRequirements RequirementsOf(int routineIndex);

} // namespace quorvex
