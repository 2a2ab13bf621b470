/*
 * Reads param.tvn into ActivitySettings and checks the electrode grid those settings describe.
 * ReadActivitySettings fills the nine fields in file order and echoes each one. layout() passes
 * elecx and elecy through GridSize before either can size a matrix.
 */
#include "ActivitySettings.h"

#include "ExchangeRead.h"

#include "qvrt/Console.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <array>
#include <cmath>
#include <string>

namespace quorvex::activity {

namespace {

std::size_t GridSize(double value, const char* name) {
    // The negated comparison also rejects NaN, so 0, 2.5, NaN and anything above a million all
    // fail here.
    if (!(value >= 1) || value != std::floor(value) || value > 1e6)
        throw qvrt::RuntimeError(std::string(name) + " = " + qvrt::shortestText(value) +
                                 " cannot size the electrode grid: it must be a whole number "
                                 "from 1 up.");
    return static_cast<std::size_t>(value);
}

} // namespace

ElectrodeLayout ActivitySettings::layout() const {
    const ElectrodeLayout grid{GridSize(elecx, "elecx"), GridSize(elecy, "elecy")};
    // The spike matrix is widened to six unit columns per electrode before anything is counted.
    if (static_cast<double>(grid.columns()) > 1e7)
        throw qvrt::RuntimeError(
            "elecx = " + qvrt::shortestText(elecx) + " by elecy = " + qvrt::shortestText(elecy) +
            " electrodes is too large a grid: " + "it would need " +
            qvrt::shortestText(static_cast<double>(grid.columns())) + " unit columns.");
    return grid;
}

ActivitySettings ReadActivitySettings(const std::filesystem::path& paramFile) {
    ActivitySettings s;
    // Pointers in file order, so value i of the file lands in field i and is echoed under
    // kParamNames[i].
    const std::array<double*, 9> fields{&s.grafx,  &s.grafy, &s.elecx, &s.elecy, &s.clases,
                                        &s.spikad, &s.bin,   &s.ton,   &s.toff};
    // A fault of the exchange file itself is rethrown as RuntimeError, so the caller lets through
    // one kind of error.
    AsRuntimeError([&] {
        const ParamFile file = ReadParamFile(paramFile);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            *fields[i] = file.value(i);
            qvrt::Console::echo(kParamNames[i], *fields[i]);
        }
    });
    return s;
}

} // namespace quorvex::activity
