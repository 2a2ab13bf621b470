/*
 * Picks the k-means seed, either parsed from the given text, where only spaces or tabs may follow
 * the number, or summed from the clock; SeedText turns it back into text.
 */
#include "RunSeed.h"

#include "qvrt/PrintFormat.h"
#include "qvrt/RuntimeError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace quorvex::unitclust {

double ChooseSeed(const std::optional<std::string>& given, const qvrt::Matrix& clock) {
    if (given) {
        const char* begin = given->c_str();
        char* end = nullptr;
        // Cleared first so that only this call's overflow shows as ERANGE.
        errno = 0;
        const double seed = std::strtod(begin, &end);
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        // For example, "12 " gives 12, while "12x", "", "1e999" and "nan" throw.
        if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(seed))
            throw qvrt::RuntimeError("QUORVEX_SEED is not a finite number: \"" + *given + "\"");
        return seed;
    }
    double seed = 0.0;
    for (const double component : clock)
        seed += 100.0 * component;
    return seed;
}

std::string SeedText(double seed) {
    return qvrt::shortestText(seed);
}

} // namespace quorvex::unitclust
