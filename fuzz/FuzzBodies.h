#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvex::fuzz {

// What one fuzz target does with one input: hands the bytes to a reader exactly as a file on
// disk, and checks what it gives back. Shared by the libFuzzer programs and by the test that
// replays the inputs they once crashed on.
using Body = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name; // also the folder of its corpus and of its regression inputs
    Body body;
};

// pairs, multicolumn, npy, spikes-tvn, stim-tvn, param-tvn, dimension-file, matrix-file,
// class-file.
const std::vector<Target>& Targets();
Body FindTarget(const std::string& name);

} // namespace quorvex::fuzz
