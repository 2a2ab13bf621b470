// One libFuzzer program per target: the target's name is compiled in.
#include "FuzzBodies.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quorvex::fuzz::Body body = [] {
        const quorvex::fuzz::Body b = quorvex::fuzz::FindTarget(QUORVEX_FUZZ_TARGET);
        if (!b) {
            std::fprintf(stderr, "no fuzz target %s\n", QUORVEX_FUZZ_TARGET);
            std::abort();
        }
        return b;
    }();
    return body(data, size);
}
