#include "ActivitySettings.h"

#include "qvrt/Console.h"
#include "qvrt/FileTable.h"
#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <array>
#include <cmath>
#include <string>

namespace quorvex::activity {

namespace {

std::size_t GridSize(double value, const char* name) {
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
    const std::array<std::pair<const char*, double*>, 9> fields{{{"grafx", &s.grafx},
                                                                 {"grafy", &s.grafy},
                                                                 {"elecx", &s.elecx},
                                                                 {"elecy", &s.elecy},
                                                                 {"clases", &s.clases},
                                                                 {"spikad", &s.spikad},
                                                                 {"bin", &s.bin},
                                                                 {"ton", &s.ton},
                                                                 {"toff", &s.toff}}};
    const int fid = qvrt::openFile(paramFile, "r");
    if (fid < 0)
        throw qvrt::RuntimeError("Cannot open \"" + paramFile.string() + "\" for reading.");
    for (const auto& [name, value] : fields) {
        const qvrt::Matrix v = qvrt::scanReals(fid, 1);
        if (v.empty()) {
            qvrt::closeFile(fid);
            throw qvrt::RuntimeError("\"" + paramFile.string() + "\" ends before " + name + ".");
        }
        *value = v.value();
        qvrt::Console::echo(name, *value);
    }
    qvrt::closeFile(fid);
    return s;
}

} // namespace quorvex::activity
