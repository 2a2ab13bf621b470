/*
 * Clusters unit feature rows by k-means, either in batch passes or by sequential single-sample
 * updates, with a deterministic one-dimensional variant for single-column data. som_kmeans checks
 * its input and hands one-column data to scalar_kmeans. Otherwise it seeds the centres with rows
 * picked by the permutation source and runs the chosen method. Both multi-column methods finish
 * with Assign, so each returned class is the nearest returned centre, and SquaredError then sums
 * the squared distances. Assign precomputes squared norms and four-wide blocks of centres, so each
 * distance costs one dot product.
 */
#include "Kmeans.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>

namespace quorvex::unitclust {

namespace {

// som_kmeans uses this whenever options.epochs is NaN.
constexpr double kDefaultEpochs = 100.0;

std::ostream& OutStream(std::ostream* out) {
    return out ? *out : std::cout;
}

// A set echo function takes the value instead of the stream, so nothing is printed then.
void Echo(const EchoFn& echo, std::ostream* out, std::string_view name, double value) {
    if (echo)
        echo(name, value);
    else
        OutStream(out) << name << " = " << value << '\n';
}

// Four running sums let the compiler keep several multiply-adds in flight; the kernel spends
// nearly all its time here.
double Dot(const double* a, const double* b, int n) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = 0;
    // Four products per pass; the loop below adds the 0 to 3 entries left when n is not a multiple
    // of four.
    for (; i + 4 <= n; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < n; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

// Each entry is the squared Euclidean norm of one row, the |x|^2 or |c|^2 term of the expanded
// distance.
std::vector<double> RowNorms(const double* rows, int count, int dim) {
    std::vector<double> norms(count);
    for (int i = 0; i < count; ++i) {
        const double* row = rows + static_cast<std::size_t>(i) * dim;
        norms[i] = Dot(row, row, dim);
    }
    return norms;
}

// Centres regrouped four at a time, dimension by dimension: block b holds centres 4b .. 4b+3
// as dim groups of four values (zero-padded), so one sweep over a data row feeds four dot
// products with independent running sums. This is where the batch method spends its time.
std::vector<double> BlockCentres(const std::vector<double>& centres, int k, int dim) {
    const int blocks = (k + 3) / 4;
    // For k = 5 and dim = 3 there are two blocks of 12 values. Centre 4 lands in block 1 at
    // offsets 0, 4 and 8, and the other three slots of that block stay 0.
    std::vector<double> blocked(static_cast<std::size_t>(blocks) * dim * 4, 0.0);
    for (int c = 0; c < k; ++c) {
        double* block = blocked.data() + static_cast<std::size_t>(c / 4) * dim * 4 + c % 4;
        const double* centre = centres.data() + static_cast<std::size_t>(c) * dim;
        for (int d = 0; d < dim; ++d)
            block[static_cast<std::size_t>(d) * 4] = centre[d];
    }
    return blocked;
}

// Fills dots[0..3] with the dot products of row and the four centres of one block. Each step takes
// two dimensions, each with its own four sums, where p[4..7] are the next dimension's four values.
// An odd last dimension is added alone.
void DotsWithBlock(const double* row, const double* block, int dim, double* dots) {
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
    int d = 0;
    for (; d + 2 <= dim; d += 2) {
        const double x0 = row[d];
        const double x1 = row[d + 1];
        const double* p = block + static_cast<std::size_t>(d) * 4;
        a0 += x0 * p[0];
        a1 += x0 * p[1];
        a2 += x0 * p[2];
        a3 += x0 * p[3];
        b0 += x1 * p[4];
        b1 += x1 * p[5];
        b2 += x1 * p[6];
        b3 += x1 * p[7];
    }
    if (d < dim) {
        const double x0 = row[d];
        const double* p = block + static_cast<std::size_t>(d) * 4;
        a0 += x0 * p[0];
        a1 += x0 * p[1];
        a2 += x0 * p[2];
        a3 += x0 * p[3];
    }
    dots[0] = a0 + b0;
    dots[1] = a1 + b1;
    dots[2] = a2 + b2;
    dots[3] = a3 + b3;
}

// Nearest centre of every row by the expanded form |x|^2 + |c|^2 - 2 x.c. NaN distances are
// passed over; ties and all-NaN rows go to the lowest index.
void Assign(const double* data, int l, int dim, const std::vector<double>& dataNorms,
            const std::vector<double>& centres, int k, std::vector<int>& clusters) {
    const std::vector<double> centreNorms = RowNorms(centres.data(), k, dim);
    const std::vector<double> blocked = BlockCentres(centres, k, dim);
    const int blocks = (k + 3) / 4;
    // The buffer holds whole blocks because DotsWithBlock always writes four results; the padding
    // slots are never read, since only c < k is scanned.
    std::vector<double> dots(static_cast<std::size_t>(blocks) * 4);
    clusters.resize(l);
    for (int i = 0; i < l; ++i) {
        const double* row = data + static_cast<std::size_t>(i) * dim;
        for (int b = 0; b < blocks; ++b)
            DotsWithBlock(row, blocked.data() + static_cast<std::size_t>(b) * dim * 4, dim,
                          dots.data() + static_cast<std::size_t>(b) * 4);
        int best = 0;
        // Starting from NaN lets the first non-NaN distance win, so a row whose distances are all
        // NaN stays with centre 0.
        double bestValue = std::numeric_limits<double>::quiet_NaN();
        for (int c = 0; c < k; ++c) {
            // Rounding can make this slightly negative for a row lying on its centre; only the
            // order of the values is used.
            const double d = dataNorms[i] + centreNorms[c] - 2.0 * dots[c];
            if (!std::isnan(d) && (std::isnan(bestValue) || d < bestValue)) {
                best = c;
                bestValue = d;
            }
        }
        // Classes are 1-based, which leaves 0 for rows without a class.
        clusters[i] = best + 1;
    }
}

// Centre of every class with members becomes their mean; an empty class keeps its centre.
void UpdateCentres(const double* data, int l, int dim, const std::vector<int>& clusters, int k,
                   std::vector<double>& centres) {
    std::vector<double> sums(static_cast<std::size_t>(k) * dim, 0.0);
    std::vector<int> counts(k, 0);
    for (int i = 0; i < l; ++i) {
        const int c = clusters[i] - 1;
        double* sum = sums.data() + static_cast<std::size_t>(c) * dim;
        const double* row = data + static_cast<std::size_t>(i) * dim;
        for (int d = 0; d < dim; ++d)
            sum[d] += row[d];
        ++counts[c];
    }
    for (int c = 0; c < k; ++c) {
        // A centre without members stays where it was, so it can still win rows on the next pass.
        if (counts[c] == 0) continue;
        const double* sum = sums.data() + static_cast<std::size_t>(c) * dim;
        double* centre = centres.data() + static_cast<std::size_t>(c) * dim;
        for (int d = 0; d < dim; ++d)
            centre[d] = sum[d] / counts[c];
    }
}

int RunBatch(const double* data, int l, int dim, int k, double epochs, bool verbose,
             std::ostream* out, std::vector<double>& centres, std::vector<int>& clusters) {
    // The data norms do not change between passes, so they are computed once.
    const std::vector<double> dataNorms = RowNorms(data, l, dim);
    std::vector<int> oldClusters;
    int iter = 0;
    // epochs is a double: 0 or a negative value skips the loop, leaving only the final assignment,
    // and infinity leaves convergence as the only limit.
    while (iter < epochs) {
        Assign(data, l, dim, dataNorms, centres, k, clusters);
        UpdateCentres(data, l, dim, clusters, k, centres);
        // Convergence means this pass assigned exactly as the previous one did. iter has not been
        // incremented yet, so a run that repeats on its second pass reports 1.
        if (iter > 0 && clusters == oldClusters) {
            if (verbose) {
                char line[64];
                std::snprintf(line, sizeof line, "Convergence in %d iterations\n", iter);
                OutStream(out) << line;
            }
            break;
        }
        oldClusters = clusters;
        ++iter;
    }
    // The returned classes always match the returned centres, even when the pass limit ended
    // the loop right after a centre update.
    Assign(data, l, dim, dataNorms, centres, k, clusters);
    return iter;
}

int RunSequential(const double* data, int l, int dim, int k, double epochs,
                  const Randperm& randperm, std::vector<double>& centres,
                  std::vector<int>& clusters) {
    // This is the total number of single-sample updates: 100 epochs over 7 rows give 700 steps,
    // and a zero or negative product gives none.
    const double steps = std::floor(epochs * l);
    if (!std::isfinite(steps))
        throw std::invalid_argument("The sequential method needs a finite number of epochs");
    const long long len = steps > 0 ? static_cast<long long>(steps) : 0;
    // A second call of the permutation source, separate from the one in som_kmeans; this order
    // decides which row each step visits.
    const std::vector<int> order = randperm(l);
    if (static_cast<int>(order.size()) != l)
        throw std::invalid_argument("Permutation source gave a wrong number of indices");

    constexpr double kStartRate = 0.5;
    std::vector<double> dx(static_cast<std::size_t>(k) * dim);
    for (long long step = 1; step <= len; ++step) {
        // The learning rate falls linearly from 0.5 at the first step to 0 at the last.
        const double rate =
            step == len ? 0.0 : kStartRate + (step - 1) * (0.0 - kStartRate) / (len - 1);
        // The permutation is visited from its second entry, cyclically.
        const int index = order[step % l];
        // Each index is checked when it is used, since the source's values are not checked
        // beforehand.
        if (index < 0 || index >= l)
            throw std::invalid_argument("Permutation source gave an index out of range");
        const double* x = data + static_cast<std::size_t>(index) * dim;
        int nearest = 0;
        double nearestValue = std::numeric_limits<double>::quiet_NaN();
        for (int c = 0; c < k; ++c) {
            // The differences to every centre are kept, so the winner's difference is reused for
            // its update without being recomputed.
            double* diff = dx.data() + static_cast<std::size_t>(c) * dim;
            const double* centre = centres.data() + static_cast<std::size_t>(c) * dim;
            double sum = 0.0;
            for (int d = 0; d < dim; ++d) {
                diff[d] = x[d] - centre[d];
                sum += diff[d] * diff[d];
            }
            // Same rule as Assign: NaN sums are passed over, and a tie keeps the lower centre.
            if (!std::isnan(sum) && (std::isnan(nearestValue) || sum < nearestValue)) {
                nearest = c;
                nearestValue = sum;
            }
        }
        double* centre = centres.data() + static_cast<std::size_t>(nearest) * dim;
        const double* diff = dx.data() + static_cast<std::size_t>(nearest) * dim;
        // Only the nearest centre moves, by rate times its difference; at rate 0.5 it moves
        // halfway to the sample.
        for (int d = 0; d < dim; ++d)
            centre[d] += rate * diff[d];
    }
    // Classes come from the finished centres, by the same nearest-centre rule as the batch method.
    Assign(data, l, dim, RowNorms(data, l, dim), centres, k, clusters);
    // The step count is clamped to the int range of iterations.
    return static_cast<int>(std::min<long long>(len, std::numeric_limits<int>::max()));
}

double SquaredError(const double* data, int l, int dim, const std::vector<double>& centres,
                    const std::vector<int>& clusters) {
    double err = 0.0;
    for (int i = 0; i < l; ++i) {
        // Rows of class 0, as an unknown method leaves them, add nothing, so that case reports an
        // error of 0.
        if (clusters[i] < 1) continue;
        const double* row = data + static_cast<std::size_t>(i) * dim;
        const double* centre = centres.data() + static_cast<std::size_t>(clusters[i] - 1) * dim;
        for (int d = 0; d < dim; ++d) {
            const double diff = row[d] - centre[d];
            err += diff * diff;
        }
    }
    return err;
}

} // namespace

KmeansResult som_kmeans(std::string_view method, const double* data, int l, int dim, int k,
                        const KmeansOptions& options) {
    // data may be null only when there are no columns to read.
    if (l < 1 || dim < 0 || (data == nullptr && dim > 0))
        throw std::invalid_argument("No data to classify");
    if (k < 1 || k > l)
        throw std::invalid_argument("Cannot form " + std::to_string(k) + " classes from " +
                                    std::to_string(l) + " units");
    const double epochs = std::isnan(options.epochs) ? kDefaultEpochs : options.epochs;

    // One-column data never reach the permutation source or the method name. scalar_kmeans has its
    // own fixed start, and verbose is not passed on.
    if (dim == 1) return scalar_kmeans(data, l, k, epochs, options.echo, options.out);

    if (!options.randperm)
        throw std::invalid_argument("No permutation source for the starting centres");
    // The first k entries of the permutation pick the data rows that are copied in as starting
    // centres.
    const std::vector<int> start = options.randperm(l);
    if (static_cast<int>(start.size()) < k)
        throw std::invalid_argument("Permutation source gave too few indices");

    KmeansResult result;
    result.codes.resize(static_cast<std::size_t>(k) * dim);
    for (int c = 0; c < k; ++c) {
        const int row = start[c];
        if (row < 0 || row >= l)
            throw std::invalid_argument("Permutation source gave an index out of range");
        std::copy_n(data + static_cast<std::size_t>(row) * dim, dim,
                    result.codes.begin() + static_cast<std::ptrdiff_t>(c) * dim);
    }
    // All classes start at 0, which is what an unknown method returns.
    result.clusters.assign(l, 0);

    if (method == "seq") {
        result.iterations =
            RunSequential(data, l, dim, k, epochs, options.randperm, result.codes, result.clusters);
    } else if (method == "batch") {
        result.iterations = RunBatch(data, l, dim, k, epochs, options.verbose, options.out,
                                     result.codes, result.clusters);
    } else {
        (options.err ? *options.err : std::cerr) << "Unknown method\n";
    }
    result.err = SquaredError(data, l, dim, result.codes, result.clusters);
    return result;
}

KmeansResult scalar_kmeans(const double* x, int n, int k, double maxepochs, const EchoFn& echo,
                           std::ostream* out) {
    if (k < 1) throw std::invalid_argument("Cannot form " + std::to_string(k) + " classes");
    std::vector<double> values;
    std::vector<int> positions;
    // Only finite values are clustered. positions records where each one came from, so the classes
    // can be written back by original index.
    for (int i = 0; i < n; ++i) {
        if (std::isfinite(x[i])) {
            values.push_back(x[i]);
            positions.push_back(i);
        }
    }
    if (values.empty()) throw std::invalid_argument("No finite values to classify");
    const auto [minIt, maxIt] = std::minmax_element(values.begin(), values.end());
    const double mi = *minIt;
    const double ma = *maxIt;
    Echo(echo, out, "ma", ma);

    // The starts are evenly spaced: smallest 0, largest 9 and k = 4 give 0, 3, 6 and 9. The last
    // is set to ma directly so rounding cannot leave it short, and k = 1 gets ma alone.
    std::vector<double> y(k);
    for (int c = 0; c + 1 < k; ++c)
        y[c] = mi + c * (ma - mi) / (k - 1);
    y[k - 1] = ma;

    const std::size_t m = values.size();
    // bm and bmold start out different, so the loop below runs at least once whenever maxepochs is
    // above 0.
    std::vector<int> bm(m, 1);
    std::vector<int> bmold(m, 0);
    std::vector<double> midpoints(k > 1 ? k - 1 : 0);
    // The centres are kept in ascending order, so a value's class is one plus the number of
    // midpoints not above it. With midpoints 1.5, 4.5 and 7.5, the value 4.5 goes to class 3.
    auto assign = [&] {
        for (int c = 0; c + 1 < k; ++c)
            midpoints[c] = (y[c] + y[c + 1]) / 2.0;
        // A value on a midpoint belongs to the upper class.
        for (std::size_t i = 0; i < m; ++i)
            bm[i] = 1 + static_cast<int>(
                            std::upper_bound(midpoints.begin(), midpoints.end(), values[i]) -
                            midpoints.begin());
    };

    int iter = 0;
    std::vector<double> sums(k);
    std::vector<int> counts(k);
    // The loop stops when a pass assigns exactly as the previous one did, or after maxepochs
    // passes.
    while (bm != bmold && iter < maxepochs) {
        bmold = bm;
        assign();
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(counts.begin(), counts.end(), 0);
        for (std::size_t i = 0; i < m; ++i) {
            sums[bm[i] - 1] += values[i];
            ++counts[bm[i] - 1];
        }
        for (int c = 0; c < k; ++c)
            if (counts[c] > 0) y[c] = sums[c] / counts[c];
        // Empty classes, in ascending order, sit just above the class below them so the
        // centres stay ordered and the midpoints stay meaningful.
        for (int c = 0; c < k; ++c)
            if (counts[c] == 0)
                y[c] = c == 0 ? mi : y[c - 1] + std::numeric_limits<double>::epsilon();
        ++iter;
    }
    // When the pass limit ended the loop, the classes are recomputed from the last centres so that
    // classes and centres match.
    if (iter == maxepochs) assign();

    // The error here is the mean absolute distance, not the squared sum the multi-column methods
    // return.
    double qe = 0.0;
    for (std::size_t i = 0; i < m; ++i)
        qe += std::abs(values[i] - y[bm[i] - 1]);
    qe /= static_cast<double>(m);

    KmeansResult result;
    result.codes = std::move(y);
    // Inputs that are not finite keep class 0.
    result.clusters.assign(n, 0);
    for (std::size_t i = 0; i < m; ++i)
        result.clusters[positions[i]] = bm[i];
    result.err = qe;
    result.iterations = iter;
    return result;
}

} // namespace quorvex::unitclust
