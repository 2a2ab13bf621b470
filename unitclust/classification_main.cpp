#include "Analyses.h"

// Built once per program; QUORVEX_PROGRAM names the analysis it runs.
int main(int argc, char** argv) {
    const auto& analysis = quorvex::unitclust::AnalysisNamed(QUORVEX_PROGRAM);
    return quorvex::unitclust::RunClassificationProgram(analysis, argc, argv);
}
