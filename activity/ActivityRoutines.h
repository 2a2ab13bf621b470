#pragma once

namespace quorvex::activity {

// The routines of the three programs. Each reads spikes.tvn and param.tvn from the exchange
// directory, echoes its values on the console, draws its map and, as its very last step,
// writes the completion mark into param.tvn, so the launcher reports a finished run as one.
// Any failure is a RuntimeError and leaves the mark untouched.

// Bins down, array columns across; each array column scaled to its busiest bin.
void RunColumnActivity();
// Array rows down, bins across; each array row scaled to its busiest bin.
void RunRowActivity();
// One frame per bin: the raw counts of the electrode grid, a key press between frames.
// Closing the frames window stops the sequence there and ends the run as finished.
void RunFrameActivity();

} // namespace quorvex::activity
