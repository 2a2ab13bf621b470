/*
 * Entry point of the rowactivity program, run through qvrt::runProgram.
 */
#include "ActivityRoutines.h"

#include "qvrt/Program.h"

int main(int argc, char** argv) {
    return qvrt::runProgram("rowactivity", argc, argv, quorvex::activity::RunRowActivity);
}
