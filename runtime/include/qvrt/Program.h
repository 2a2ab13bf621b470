#pragma once

#include <filesystem>
#include <functional>

namespace qvrt {

// The entry of an analysis program:
//
//     int main(int argc, char** argv) {
//         return qvrt::runProgram("colactivity", argc, argv, [] { ... });
//     }
//
// Runs the routine once. An exception ends the program at once: its message goes to standard
// error and the status is 1 (the routine never reached its completion mark). After the
// routine, figures stay on screen until the user has closed the last one; in headless mode
// ($QUORVEX_FIGURE_DIR set) they are saved there as figure-<n>.png and figure-<n>.svg and the
// program ends. A program that drew nothing ends at once with status 0.
int runProgram(const char* name, int argc, char** argv, const std::function<void()>& routine);

// The last step of a routine, after every result file: in headless mode every figure is saved
// whole first, so that a run marked as finished has all its outputs on disk; then the
// completion mark goes into paramFile. Any failure throws and leaves the mark unwritten.
// Returns the file id the mark was written through, for programs that echo it.
int finishWithCompletionMark(const std::filesystem::path& paramFile);

} // namespace qvrt
