#pragma once

#include "Randperm.h"

#include <functional>
#include <iosfwd>
#include <limits>
#include <string_view>
#include <vector>

namespace quorvex::unitclust {

// Named echo of a value on the console ("ma", for instance). The program routes it to the
// run-time's display; when empty, "name = value" goes to the options' output stream.
using EchoFn = std::function<void(std::string_view name, double value)>;

struct KmeansOptions {
    // Pass limit of the batch method, epochs x rows steps for the sequential one. NaN stands
    // for "not given" and means 100, as does any other NaN the caller passes on.
    double epochs = std::numeric_limits<double>::quiet_NaN();
    bool verbose = false;
    // Starting centres; required whenever the data have more than one column.
    Randperm randperm;
    std::ostream* out = nullptr; // convergence message and default echo; nullptr = std::cout
    std::ostream* err = nullptr; // "Unknown method"; nullptr = std::cerr
    EchoFn echo;
};

struct KmeansResult {
    std::vector<double> codes; // k x dim centres, row-major
    std::vector<int> clusters; // class 1..k of each data row; 0 = no class
    double err = 0.0;          // summed squared distance to the centres (1-D: mean |x - centre|)
    int iterations = 0;        // batch: passes as the convergence message counts them;
                               // sequential: steps taken; 1-D: passes of scalar_kmeans
};

// k-means over the rows of data, an l x dim row-major array (one row per unit). method is
// "batch" or "seq"; any other text prints "Unknown method" on the error stream and returns
// the random start with every class 0 and error 0. One-column data go to scalar_kmeans.
// Throws std::invalid_argument when k is below 1 or above l ("Cannot form 6 classes from 4
// units"), or when no permutation source is given for multi-column data.
KmeansResult som_kmeans(std::string_view method, const double* data, int l, int dim, int k,
                        const KmeansOptions& options = {});

// One-dimensional k-means with a deterministic start (k centres evenly spaced from the
// smallest to the largest finite value). Values that are not finite take no part: their
// class is 0, and err is the mean absolute error of the others. Echoes "ma", the largest
// finite value, through echo (or on out when echo is empty). Throws std::invalid_argument
// when no finite value is left or k is below 1.
KmeansResult scalar_kmeans(const double* x, int n, int k, double maxepochs, const EchoFn& echo = {},
                           std::ostream* out = nullptr);

} // namespace quorvex::unitclust
