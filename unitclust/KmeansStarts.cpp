/*
 * Reads how many k-means starts to run, and keeps the run with the smallest error among them.
 */
#include "KmeansStarts.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace quorvex::unitclust {

int ChooseKmeansStarts(const std::optional<std::string>& given) {
    if (!given) return 1;
    const char* begin = given->c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // strtol already skips leading white space, and trailing spaces and tabs are accepted here
    // too. So " 3\t" gives 3, while "3x", an empty text or "0" throws.
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == begin || *end != '\0' || errno == ERANGE || value < 1 || value > kMaxKmeansStarts)
        throw std::invalid_argument("QUORVEX_KMEANS_STARTS must be a whole number from 1 to " +
                                    std::to_string(kMaxKmeansStarts) + ", not \"" + *given + "\"");
    return static_cast<int>(value);
}

MultiStartResult BestOfStarts(int starts, std::string_view method, const double* data, int l,
                              int dim, int k, const KmeansOptions& options) {
    MultiStartResult out;
    // One-column data get a single run, since scalar_kmeans always starts the same way; a starts
    // count below 1 still runs once.
    const int runs = dim == 1 ? 1 : std::max(starts, 1);
    for (int start = 1; start <= runs; ++start) {
        KmeansResult run = som_kmeans(method, data, l, dim, k, options);
        ++out.startsRun;
        // When two errors are equal, the earlier start is kept.
        if (start == 1 || run.err < out.best.err) {
            out.best = std::move(run);
            out.bestStart = start;
        }
    }
    return out;
}

} // namespace quorvex::unitclust
