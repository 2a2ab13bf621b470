#pragma once

#include "exchange/ExchangeReaders.h"

#include "qvrt/RuntimeError.h"

namespace quorvex::activity {

// The activity kernels report every fault of their input as the run-time's RuntimeError, the
// exchange files' own included, so a routine has one kind of error to let through.
template <typename Read> auto AsRuntimeError(Read read) {
    try {
        return read();
    } catch (const ExchangeFileError& e) {
        throw qvrt::RuntimeError(e.what());
    }
}

} // namespace quorvex::activity
