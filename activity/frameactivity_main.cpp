/*
 * Entry point of the frameactivity program, run through qvrt::runProgram.
 */
#include "ActivityRoutines.h"

#include "qvrt/Program.h"

int main(int argc, char** argv) {
    return qvrt::runProgram("frameactivity", argc, argv, quorvex::activity::RunFrameActivity);
}
