#pragma once

#include <QProcessEnvironment>

namespace quorvex {

// The environment an analysis program runs in: the given one, with glibc's malloc asked to
// back the program's heap with transparent huge pages. A full data set's programs first
// touch hundreds of megabytes of fresh matrices and figure stores, and touching them 4 KB
// at a time costs more than the analysis itself (unitclust's reading of spikes.tvn, the
// activity maps' counting). A tunable the user set, huge pages included, is kept as it is.
QProcessEnvironment
AnalysisProgramEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

} // namespace quorvex
