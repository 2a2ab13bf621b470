#pragma once

#include "exchange/CurveNormalisation.h"

namespace quorvex {

// The "Curve Normalisation" setting, kept in the workbench's preferences beside K-Means
// Starts and, like them, given to the programs in their environment (kNormalisationVariable).
// It is stored by its name, so the file stays readable and a name some later version adds
// does not turn into a different scaling here.

// The stored normalisation; the default when nothing is stored or the text names none.
CurveNormalisation LoadCurveNormalisation();
void SaveCurveNormalisation(CurveNormalisation normalisation);
// Back to the default, as if never stored.
void ForgetCurveNormalisation();

} // namespace quorvex
