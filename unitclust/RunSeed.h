#pragma once

#include "qvrt/Matrix.h"

#include <optional>
#include <string>

namespace quorvex::unitclust {

// The state the random generator is seeded with for the k-means start. Without a given seed
// it is the clock's: the sum of 100 x each component of [year month day hour minute seconds],
// so two runs rarely start alike. A given seed (the text of $QUORVEX_SEED) repeats a run's
// classification; it must be a number, whole text, or RuntimeError is thrown.
double ChooseSeed(const std::optional<std::string>& given, const qvrt::Matrix& clock);

// The seed as the console shows it: every digit needed to give the same value back when it
// is passed as $QUORVEX_SEED.
std::string SeedText(double seed);

} // namespace quorvex::unitclust
