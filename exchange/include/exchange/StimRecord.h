#pragma once

namespace quorvex {

// One stimulus record: its time and its code (100/200 for the pairs identifiers, 1000 or
// 100/200 for a multicolumn file). stim.tvn holds them with the code times 10.
struct StimRecord {
    double Time = 0.0; // seconds
    double Code = 0.0;
};

} // namespace quorvex
