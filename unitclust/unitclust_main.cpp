/*
 * Runs the unitclust routine under qvrt::runProgram, with a milestone timer built from the
 * environment.
 */
#include "MilestoneTimer.h"
#include "UnitclustRoutine.h"

#include "qvrt/Program.h"

int main(int argc, char** argv) {
    const auto timer = quorvex::unitclust::MilestoneTimer::fromEnvironment();
    return qvrt::runProgram("unitclust", argc, argv,
                            [&timer] { quorvex::unitclust::RunUnitclust(timer); });
}
