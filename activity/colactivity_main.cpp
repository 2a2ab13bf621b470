/*
 * Entry point of the colactivity program, run through qvrt::runProgram.
 */
#include "ActivityRoutines.h"

#include "qvrt/Program.h"

int main(int argc, char** argv) {
    return qvrt::runProgram("colactivity", argc, argv, quorvex::activity::RunColumnActivity);
}
