// Initial groupings of an automatic start: agglomerative clusterings (the Lance-Williams recurrence,
// Lance and Williams, 1967), random groupings and k-means, each repaired when a component is too small,
// turned into estimates and followed by a short EM fit; the start of largest log-likelihood wins.

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <numeric>
#include <sstream>

#include <fmt/format.h>

#include "platform/StatusLine.h"
#include "segmentation/finitemixture/FiniteMixEngine.h"

namespace norvatek {

namespace {

// A value is missing only where the data hold none (NaN): every number, -90 and below included, is a
// measurement.
bool isMissing(double value) {
    return std::isnan(value);
}
// A pair without a common variable lies at least this far apart (the single-precision 1e20), and
// farther than every measured pair of the data: in large units measured pairs lie beyond 1e20 too.
const double kNoPair = static_cast<double>(1e20f);
// Later starts share the last slot, so it ends up holding the value of the latest one. The best
// start is kept outside the slots, so the limit affects only the listing.
constexpr int kSlots = 20;

// Indexed by the method code that lanceWilliams switches on, so the order here must match its
// cases 0 to 6.
const char* const kMethodNames[] = {"NEAREST NEIGHBOR ",  "FARTHEST NEIGHBOR",  "GROUP AVERAGE    ",
                                    "MEDIAN            ", "CENTROID          ", "FLEXIBLE SORTING  ",
                                    "INCREMENTAL SUM SQ"};
const char* const kStandardisationNames[] = {"UNSTANDARDIZED", "STANDARDIZED  "};

// The packed triangle of dissimilarities d(i, j), i < j, row by row.
class Dissimilarities {
public:
    // Holds n(n-1)/2 values, as the matrix is symmetric and its diagonal is not stored.
    explicit Dissimilarities(long n) : m_n(n), m_d(static_cast<std::size_t>(n * (n - 1) / 2)) {}
    // Accepts the pair in either order, but i and j must differ: the diagonal has no cell, and
    // equal indices would address a neighbouring one. For n = 4 row 0 fills cells 0 to 2, so d(1,
    // 3) lies at 1 * (8 - 1 - 1) / 2 + 1 = 4.
    double& at(long i, long j) {
        if (i > j) std::swap(i, j);
        return m_d[static_cast<std::size_t>(i * (2 * m_n - i - 1) / 2 + (j - i - 1))];
    }

private:
    long m_n;
    std::vector<double> m_d;
};

// Weights of the update after clusters i and j merge: d(k, ij) = ai d(k, i) + aj d(k, j) + b d(i,
// j) + gamma |d(k, i) - d(k, j)|.
struct Coefficients {
    double ai, aj, b, gamma;
};

// Cluster sizes matter only for codes 2, 4 and the default, and beta only for code 5. The sizes
// become floats first, so the ratios are not integer divisions.
Coefficients lanceWilliams(int method, double beta, long ni, long nj, long nk) {
    const float fi = static_cast<float>(ni), fj = static_cast<float>(nj), fk = static_cast<float>(nk);
    switch (method) {
        case 0:
            // With gamma = -0.5 the update gives the smaller distance, with +0.5 in the next case
            // the larger: for 3 and 5, 1.5 + 2.5 - 1 = 3 and 1.5 + 2.5 + 1 = 5.
            return {0.5, 0.5, 0.0, -0.5};
        case 1:
            return {0.5, 0.5, 0.0, 0.5};
        case 2:
            return {fi / (fi + fj), fj / (fi + fj), 0.0, 0.0};
        case 3:
            return {0.5, 0.5, -0.25, 0.0};
        case 4: {
            const float ai = fi / (fi + fj), aj = fj / (fi + fj);
            return {ai, aj, -ai * aj, 0.0};
        }
        case 5:
            return {(1.0 - beta) / 2.0, (1.0 - beta) / 2.0, beta, 0.0};
        default: {
            // This is the one rule that also depends on the size of the third cluster. Three
            // single entities give weights 2/3, 2/3 and -1/3.
            const float total = fi + fj + fk;
            return {(fi + fk) / total, (fj + fk) / total, -fk / total, 0.0};
        }
    }
}

}  // namespace

// Starts with each row of x (n rows of p values, stored row by row) as its own cluster and merges
// the closest pair n - g times. Returns a label from 0 to g - 1 for each row. g must be at least
// 1, since a merge needs two live clusters. The scaling works on a copy, so x stays as it was.
std::vector<int> hierarchicalGrouping(long n, long p, long g, const std::vector<double>& x,
                                      int standardisation, int method, double beta) {
    std::vector<double> v(x.begin(), x.begin() + n * p);
    if (standardisation == 1) {
        for (long k = 0; k < p; ++k) {
            // The deviation from the squares about the mean, in a second pass: the sum of squares less
            // the squared sum over the count loses the spread of values far from 0 (1e8 + a unit spread).
            double s1 = 0.0;
            long m = 0;
            for (long i = 0; i < n; ++i)
                if (!isMissing(v[i * p + k])) {
                    s1 += v[i * p + k];
                    ++m;
                }
            // One value has no spread and m - 1 would be 0, so such a column keeps its scale.
            if (m < 2) continue;
            const double mean = s1 / static_cast<double>(m);
            double s2 = 0.0;
            for (long i = 0; i < n; ++i)
                if (!isMissing(v[i * p + k])) s2 += (v[i * p + k] - mean) * (v[i * p + k] - mean);
            const double sd = std::sqrt(s2 / static_cast<double>(m - 1));
            // A constant column is left alone to avoid dividing by 0. The mean is not subtracted,
            // because it cancels in the differences between rows.
            if (sd > 0.0)
                for (long i = 0; i < n; ++i)
                    if (!isMissing(v[i * p + k])) v[i * p + k] /= sd;
        }
    }
    std::vector<int> labels(n, 0);
    // With at least as many groups as rows nothing needs merging: each row gets its own label, and
    // labels g > n would leave the higher groups empty.
    if (n <= 1 || g >= n) {
        std::iota(labels.begin(), labels.end(), 0);
        return labels;
    }
    Dissimilarities d(n);
    for (long i = 0; i < n; ++i)
        for (long j = i + 1; j < n; ++j) {
            // Mean squared difference over the variables measured in both rows, so pairs with
            // fewer shared variables stay comparable. For (1, NaN, 3) and (2, 5, 5) it is (1 + 4)
            // / 2 = 2.5. Without a shared variable the cell gets -1, which no real mean of squares
            // can be.
            double sum = 0.0;
            long m = 0;
            for (long k = 0; k < p; ++k) {
                const double a = v[i * p + k], b = v[j * p + k];
                if (isMissing(a) || isMissing(b)) continue;
                sum += (a - b) * (a - b);
                ++m;
            }
            // A pair without a common variable is merged last.
            d.at(i, j) = m > 0 ? sum / m : -1.0;
        }
    // Starting from 0 keeps the -1 marks out of the maximum.
    double farthest = 0.0;
    for (long i = 0; i < n; ++i)
        for (long j = i + 1; j < n; ++j) farthest = std::max(farthest, d.at(i, j));
    // With a farthest pair at 4 this is the 1e20 floor; with one at 1e18 it is 1e24. The cap at a
    // quarter of the largest double leaves headroom for the weighted sums of the merge updates. It
    // has to be computed before the marks are replaced, or they would count as measured distances.
    const double unreachable =
        std::max(kNoPair, std::min(1e6 * farthest, 0.25 * std::numeric_limits<double>::max()));
    for (long i = 0; i < n; ++i)
        for (long j = i + 1; j < n; ++j)
            if (d.at(i, j) < 0.0) d.at(i, j) = unreachable;

    // A cluster is known by one of its rows: live marks the rows that still stand for a cluster,
    // and parent links an absorbed row to the one that took it over.
    std::vector<char> live(n, 1);
    std::vector<long> size(n, 1), id(n), parent(n);
    std::iota(id.begin(), id.end(), 0);
    std::iota(parent.begin(), parent.end(), 0);
    // Cached row minima over j > i; among equal values the last j, as the full scan would take it.
    std::vector<double> rowMin(n, std::numeric_limits<double>::infinity());
    std::vector<long> rowArg(n, -1);
    // Scans all of row i, so the merge loop calls it only where the cached minimum may no longer
    // hold. A row with no live column after it keeps rowArg -1 and is passed over in the search
    // for the best pair.
    const auto refreshRow = [&](long i) {
        rowMin[i] = std::numeric_limits<double>::infinity();
        rowArg[i] = -1;
        for (long j = i + 1; j < n; ++j)
            if (live[j] && d.at(i, j) <= rowMin[i]) {
                rowMin[i] = d.at(i, j);
                rowArg[i] = j;
            }
    };
    for (long i = 0; i < n; ++i) refreshRow(i);

    // Each pass removes exactly one live cluster, so g remain at the end.
    for (long c = 0; c < n - g; ++c) {
        // Polled once in 256 merges to keep the cost low. A stop leaves through the exception,
        // without a partial grouping.
        if (c % 256 == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
        double best = std::numeric_limits<double>::infinity();
        long bi = -1, bj = -1;
        // The <= lets the last row win a tie, matching the column rule of refreshRow. A cached
        // column lies to the right of its row, so bi < bj holds, and the cache update below relies
        // on it.
        for (long i = 0; i < n; ++i)
            if (live[i] && rowArg[i] >= 0 && rowMin[i] <= best) {
                best = rowMin[i];
                bi = i;
                bj = rowArg[i];
            }
        // Reached when every comparison above failed, as happens when the distances are NaN. The
        // first live row becomes bi and the next one bj, which keeps bi < bj.
        if (bi < 0) {  // no pair within reach: join the first two live clusters
            for (long i = 0; i < n && bj < 0; ++i)
                if (live[i]) (bi < 0 ? bi : bj) = i;
        }
        const double dij = d.at(bi, bj);
        for (long k = 0; k < n; ++k) {
            if (!live[k] || k == bi || k == bj) continue;
            // The sizes must be those from before the merge, so size[bi] grows only after this
            // loop.
            const Coefficients w = lanceWilliams(method, beta, size[bi], size[bj], size[k]);
            // Both old distances are read before the cell of (k, bi) is overwritten with the
            // distance to the merged cluster. The cells of bj are simply abandoned.
            const double dki = d.at(k, bi), dkj = d.at(k, bj);
            d.at(k, bi) = w.ai * dki + w.aj * dkj + w.b * dij + w.gamma * std::abs(dki - dkj);
        }
        size[bi] += size[bj];
        // Numbers from n upwards mark merged clusters by the order of their latest merge, which
        // decides the final numbering.
        id[bi] = n + c;
        live[bj] = 0;
        parent[bj] = bi;
        // Row k caches only columns beyond k, so rows after bj hold neither bi nor bj and stay
        // valid.
        for (long k = 0; k < bj; ++k) {
            if (!live[k] || k == bi) continue;
            // The cached minimum pointed at a cell that has changed or died, and the new minimum
            // may be larger, so only a rescan can find it.
            if (rowArg[k] == bi || rowArg[k] == bj) {
                refreshRow(k);
            } else if (k < bi) {
                // Here the old minimum still stands, and only the new distance to bi can beat it.
                // On a tie the larger column wins, as in refreshRow, so the shortcut and the full
                // scan agree.
                const double value = d.at(k, bi);
                if (value < rowMin[k] || (value == rowMin[k] && bi > rowArg[k])) {
                    rowMin[k] = value;
                    rowArg[k] = bi;
                }
            }
        }
        // All distances in the row of bi to surviving clusters have just been recalculated.
        refreshRow(bi);
    }

    std::vector<long> clusters;
    for (long i = 0; i < n; ++i)
        if (live[i]) clusters.push_back(i);
    // Groups are numbered with untouched single rows first, in row order, then merged clusters by
    // their latest merge. With n = 5 and g = 2, merging 3 with 4, then 0 with 1, then 0 with 2
    // gives ids 5 and 7, so {3, 4} is group 0 and {0, 1, 2} is group 1.
    std::sort(clusters.begin(), clusters.end(), [&](long a, long b) { return id[a] < id[b]; });
    std::vector<int> number(n, 0);
    for (std::size_t t = 0; t < clusters.size(); ++t) number[clusters[t]] = static_cast<int>(t);
    for (long e = 0; e < n; ++e) {
        // The row that absorbed e may itself have been absorbed later, so the links are followed
        // up to a row that is its own parent.
        long root = e;
        while (parent[root] != root) root = parent[root];
        labels[e] = number[root];
    }
    return labels;
}

// Assigns rows to the nearest centre and recomputes the centres until they stop moving. centreRows
// must hold g valid row numbers, which may repeat. Returns 0 on convergence and -41 after 500
// passes; labels holds the last assignment in both cases.
long kmeansGrouping(long n, long p, long g, const std::vector<double>& x, const std::vector<long>& centreRows,
                    std::vector<int>& labels) {
    std::vector<double> t(x.begin(), x.begin() + n * p);
    for (long k = 0; k < p; ++k) {
        double mean = 0.0;
        for (long i = 0; i < n; ++i) mean += t[i * p + k];
        mean /= static_cast<double>(n);
        double var = 0.0;
        for (long i = 0; i < n; ++i) var += (t[i * p + k] - mean) * (t[i * p + k] - mean);
        var /= static_cast<double>(n - 1);
        // A column without a positive variance becomes 0 throughout and drops out of the
        // distances. That covers constant columns and also those with a NaN, whose variance is NaN
        // and fails the test.
        for (long i = 0; i < n; ++i) t[i * p + k] = var > 0.0 ? (t[i * p + k] - mean) / var : 0.0;
    }
    std::vector<double> centres(g * p), old(g * p);
    for (long c = 0; c < g; ++c) std::copy_n(t.begin() + centreRows[c] * p, p, centres.begin() + c * p);
    labels.assign(n, 0);
    std::vector<long> count(g);
    for (int iteration = 0; iteration < 500; ++iteration) {
        old = centres;
        for (long i = 0; i < n; ++i) {
            double nearest = std::numeric_limits<double>::infinity();
            for (long c = 0; c < g; ++c) {
                double dist = 0.0;
                for (long k = 0; k < p; ++k)
                    dist += (t[i * p + k] - centres[c * p + k]) * (t[i * p + k] - centres[c * p + k]);
                // On a tie the last centre wins. If two centres start from equal rows, the earlier
                // one therefore receives no rows in the first pass.
                if (dist <= nearest) {
                    nearest = dist;
                    labels[i] = static_cast<int>(c);
                }
            }
        }
        std::fill(centres.begin(), centres.end(), 0.0);
        std::fill(count.begin(), count.end(), 0);
        for (long i = 0; i < n; ++i) {
            ++count[labels[i]];
            for (long k = 0; k < p; ++k) centres[labels[i] * p + k] += t[i * p + k];
        }
        double change = 0.0;
        for (long c = 0; c < g; ++c)
            for (long k = 0; k < p; ++k) {
                // An empty group skips the division and keeps a centre of 0, the mean of the
                // centred data, from where it can win rows again in the next pass.
                if (count[c] > 0) centres[c * p + k] /= static_cast<double>(count[c]);
                change += std::abs(centres[c * p + k] - old[c * p + k]);
            }
        // Testing for exactly 0 works because an unchanged assignment adds the same values in the
        // same order and reproduces the centres bit for bit.
        if (change <= 0.0) return 0;
    }
    return -41;
}

// Tops up each group of at most p entities to p + 2, editing labels in place, and returns the last
// such group or -1 if there was none. Entities labelled -1 are neither counted nor moved. If no
// group can spare enough, a group may stay small, and its number is still returned.
long checkGroupSizes(long n, long p, long g, std::vector<int>& labels) {
    std::vector<long> count(g, 0);
    for (long j = 0; j < n; ++j)
        if (labels[j] >= 0) ++count[labels[j]];
    long small = -1;
    for (long k = 0; k < g; ++k) {
        if (count[k] > p) continue;
        small = k;
        long need = p + 2 - count[k];
        for (long j = 0; j < g && need > 0; ++j) {
            if (j == k || count[j] <= p + 2) continue;
            // A donor keeps at least p + 2 entities, so it cannot become too small itself. With p
            // = 2 and counts 1 and 9, need is 3 and spare is 5: the first three rows of the large
            // group move, leaving 4 and 6.
            long spare = count[j] - p - 2;
            for (long e = 0; e < n && spare > 0 && need > 0; ++e)
                if (labels[e] == j) {
                    labels[e] = static_cast<int>(k);
                    --spare;
                    --need;
                    --count[j];
                    ++count[k];
                }
        }
    }
    return small;
}

struct FiniteMixEngine::StartRecord {
    std::array<double, kSlots> logLikelihood{};
    std::array<int, kSlots> status{};
    // Index of the current start across all three kinds, -1 before the first.
    int counter = -1;
    // Stays -1 until a start succeeds, so the initial 0 in best is not mistaken for a likelihood.
    int bestFlag = -1;
    double best = 0.0;
    // The best start's posteriors, degrees of freedom and the distances of the E-step that gave those
    // posteriors: the M-step that follows the search weighs the entities of t components by these
    // distances, and those of the last start tried belong to another fit.
    std::vector<double> bestTau, bestNu, bestDelta, userNu;
    std::string methodText;
    double latest = 0.0;  // the log-likelihood of the last start
};

// Both callers write the seeds before they draw the numbers of the start.
void FiniteMixEngine::writeSeeds(std::ostream& out) {
    if (generatorKind == 1.0)
        out << seeds[0] << " " << seeds[1] << " " << seeds[2];
    else
        out << randomSeed;
}

// Takes one grouping through repair, estimates and EM and records the result; only a fit that ends
// without an error competes for the best. The labels are repaired in place, so the caller's copy
// changes too.
void FiniteMixEngine::evaluateStart(fm::EmWorkspace& fit, long covarianceType, std::vector<int>& labels,
                                    StartRecord& record) {
    std::ostream& log = numericLog();
    const bool spaceSaving = options[10] > 0;
    ++record.counter;
    const int slot = std::min(record.counter, kSlots - 1);
    const long small = checkGroupSizes(fit.n, fit.p, fit.g, labels);
    if (small >= 0) {
        log << "  This grouping has too few points in group " << small << "\n"
            << "  points will be re-allocated from another group\n";
        if (!spaceSaving) {
            log << "  New grouping is:\n";
            for (long j = 0; j < fit.n; ++j) log << labels[j] << " ";
            log << "\n";
        }
    }
    // The zero is a mark for the listing. Both uses return straight afterwards, so it never
    // competes with real likelihoods, which may well be negative.
    const auto problem = [&] {
        record.logLikelihood[slot] = 0.0;
        record.status[slot] = -1;
        record.latest = 0.0;
        log << "   Problem with Inversion.\n   CODE " << fit.error << "\n   Log likelihood set to Zero\n";
    };
    // The workspace is shared by all starts, so the error of the previous one has to be cleared
    // first.
    fit.error = 0;
    fit.failed = false;
    fm::estimatesFromGrouping(fit, emControl(2, covarianceType), labels);
    if (fit.error != 0) {
        problem();
        return;
    }
    options[8] = 2;
    // The moment estimates of nu need posteriors, so the grouping is written as 0 and 1
    // memberships; an entity labelled -1 belongs to no component. Otherwise each start begins from
    // the nu held when the search began, not from what the previous fit left.
    if (options[6] == 4) {
        std::fill(fit.tau.begin(), fit.tau.end(), 0.0);
        for (long j = 0; j < fit.n; ++j)
            if (labels[j] >= 0) fit.Tau(j, labels[j]) = 1.0;
        fm::momentEstimatesOfNu(fit);
    } else {
        fit.nu = record.userNu;
    }
    const double L = runEM(fit, covarianceType);
    // Stored before the error is examined; the failures below that are to be listed as 0 overwrite
    // it.
    record.logLikelihood[slot] = L;
    record.latest = L;
    if (fit.error == 1) {
        problem();
        return;
    }
    if (fit.error == 2 || fit.error == 5) {
        record.logLikelihood[slot] = 0.0;
        record.status[slot] = -1;
        record.latest = 0.0;
        log << "  No solution found\n  This start will be ignored\n  Log Like set to Zero\n";
        return;
    }
    // Other errors keep their likelihood in the listing, but the start is not a candidate for the
    // best.
    if (fit.error > 0) {
        fit.error = 2;
        return;
    }
    record.status[slot] = 0;
    // The flag lets the first success in whatever its value: -512.4 is accepted although best
    // still holds 0. After that only a strictly larger value replaces it, so the earlier start
    // wins a tie.
    if ((record.bestFlag == -1) || L > record.best) {
        record.bestFlag = 1;
        record.best = L;
        record.bestTau = fit.tau;
        record.bestNu = fit.nu;
        record.bestDelta = fit.delta;
    }
}

void FiniteMixEngine::hierarchicalStarts(fm::EmWorkspace& fit, long covarianceType, StartRecord& record) {
    std::ostream& log = numericLog();
    const bool spaceSaving = options[10] > 0;
    struct Start {
        int method, standardisation;
        double beta;
    };
    std::vector<Start> starts;
    // The caller's list is used only if both arrays have entries. The method array sets the number
    // of starts; where the others are shorter, the data stay unstandardised and beta is 0.
    if (!prefs.isHierArray.empty() && !prefs.isuStandardArray.empty()) {
        for (std::size_t s = 0; s < prefs.isHierArray.size(); ++s) {
            // The clamp keeps the code a valid index into kMethodNames.
            const int method = static_cast<int>(std::clamp(prefs.isHierArray[s], 0L, 6L));
            const int standardisation =
                s < prefs.isuStandardArray.size() && prefs.isuStandardArray[s] == 1 ? 1 : 0;
            const double beta = s < prefs.betaArray.size() ? prefs.betaArray[s] : 0.0;
            starts.push_back({method, standardisation, beta});
        }
    } else {
        // Group average, farthest neighbour and incremental sum of squares, each on raw and on
        // standardised data.
        starts = {{2, 0, 0.0}, {2, 1, 0.0}, {1, 0, 0.0}, {1, 1, 0.0}, {6, 0, 0.0}, {6, 1, 0.0}};
    }
    if (!spaceSaving) {
        log << "        Hierarchical-based initial groupings\n"
            << "        ~~~~~~~~~~~~~~~~~~ ~~~~~~~ ~~~~~~~~~\n"
            << "   " << starts.size() << " Hierarchical Starts used\n";
    }
    if (options[2] == 1) log << "Examining Hierarchical Starts...\n";
    for (std::size_t s = 0; s < starts.size(); ++s) {
        const Start& start = starts[s];
        std::vector<int> labels =
            hierarchicalGrouping(fit.n, fit.p, fit.g, fit.x, start.standardisation, start.method, start.beta);
        if (!spaceSaving) log << "  " << std::string(72, '-') << "\n";
        log << "   " << s << " " << kStandardisationNames[start.standardisation] << " "
            << kMethodNames[start.method] << "\n";
        if (start.method == 5) log << "                BETA= " << start.beta << "\n";
        // Logged before evaluateStart, which may move entities between groups.
        if (!spaceSaving) {
            log << "\n";
            for (long j = 0; j < fit.n; ++j) log << labels[j] << " ";
            log << "\n";
        }
        evaluateStart(fit, covarianceType, labels, record);
        log << " Log Likelihood value from EM algorithm from this grouping is" << std::setprecision(3)
            << fm::logLikelihoodField(record.latest) << "\n";
        // The two values are equal when evaluateStart has just stored this start as the best, so
        // the name follows the estimates.
        if (record.bestFlag == 1 && record.latest == record.best)
            record.methodText =
                std::string(kStandardisationNames[start.standardisation]) + " " + kMethodNames[start.method];
    }
}

// Gives each entity a uniformly drawn component, or leaves it out when only a percentage of the
// data is to form the start. The left-out entities carry -1, which the size check skips.
void FiniteMixEngine::randomStarts(fm::EmWorkspace& fit, long covarianceType, StartRecord& record) {
    std::ostream& log = numericLog();
    const bool spaceSaving = options[10] > 0;
    const long count = options[25];
    const long percentage = options[0];
    if (!spaceSaving) {
        log << "          Random Initial Grouping\n          ~~~~~~ ~~~~~~~ ~~~~~~~~\n"
            << count << " Random Starts used \n";
        if (percentage == 100)
            log << "All the data used to form starts\n";
        else
            log << percentage << " percent of the data used\n";
    }
    if (options[2] == 1) log << "Random start Number  ( Random seeds )\t\t\t\t\t\tLikelihood\n";
    const float g = static_cast<float>(fit.g);
    const double share = static_cast<double>(static_cast<float>(percentage) / 100.0f);
    std::vector<int> labels(fit.n);
    for (long s = 0; s < count; ++s) {
        if (!spaceSaving) log << "  " << std::string(58, '-') << "\n";
        if (generatorKind == 1.0) {
            log << "   random start "
                << " " << s << " "
                << " ";
        } else {
            log << "   random stat " << s << " ";
        }
        writeSeeds(log);
        log << "\n";
        for (long j = 0; j < fit.n; ++j) {
            // The test on 100 comes first, so with all the data no number is drawn for the
            // selection and each entity uses one draw instead of two.
            if (percentage != 100 && randomUniform() >= share) {
                labels[j] = -1;
                continue;
            }
            // Truncation maps equal parts of the unit interval to the components: with g = 3 a
            // draw of 0.5 gives 1. A draw just below 1 can round up to 1 as a float and give g,
            // hence the cap at g - 1.
            const long label = static_cast<long>(g * static_cast<float>(randomUniform()));
            labels[j] = static_cast<int>(std::min(label, fit.g - 1));
        }
        evaluateStart(fit, covarianceType, labels, record);
        log << "  Log Likelihood value from EM algorithm started from this grouping is:  "
            << std::setprecision(3) << fm::logLikelihoodField(record.latest) << "\n";
        if (record.bestFlag == 1 && record.latest == record.best) record.methodText = "Random Start  000";
    }
}

void FiniteMixEngine::kmeansStarts(fm::EmWorkspace& fit, long covarianceType, StartRecord& record) {
    std::ostream& log = numericLog();
    const bool spaceSaving = options[10] > 0;
    if (options[2] == 1) log << "  Examining K-means Starts    \n  K-means start Number   (Random seeds)\n";
    std::vector<int> labels(fit.n, 0);
    for (long s = 0; s < options[4]; ++s) {
        if (!spaceSaving) log << s << " ";
        if (options[2] == 1) {
            log << (generatorKind == 1.0 ? "   K-means Start " : "  K-means Start ") << s << " ";
            writeSeeds(log);
            log << "\n";
        }
        // The rows that serve as first centres are drawn with replacement, so one may occur twice;
        // kmeansGrouping copes with that.
        std::vector<long> rows(fit.g);
        for (long c = 0; c < fit.g; ++c)
            rows[c] = std::min(static_cast<long>(static_cast<double>(fit.n) * randomUniform()), fit.n - 1);
        // Reaching the limit only causes a warning, as the labels of the last pass are still a
        // usable grouping.
        if (kmeansGrouping(fit.n, fit.p, fit.g, fit.x, rows, labels) == -41)
            log << "REACHED MAXIMUM NUMBER OF " << 500 << " ITERATIONS\n"
                << "  WARNING : K-means did not converge. Current estimates will be used.\n";
        if (!spaceSaving) {
            for (long j = 0; j < fit.n; ++j) log << std::setw(4) << labels[j] << " ";
            log << "\n";
        }
        evaluateStart(fit, covarianceType, labels, record);
        log << "Log Likelihood values from EM algorithm started from this group is: "
            << std::setprecision(3) << fm::logLikelihoodField(record.latest) << "\n";
        if (record.bestFlag == 1 && record.latest == record.best) record.methodText = "K-Means 000";
    }
}

// Runs the three kinds of start on one shared record and leaves the winner's posteriors, nu and
// distances in fit, or error 31 if no start succeeded.
void FiniteMixEngine::searchInitialGrouping(fm::EmWorkspace& fit, long covarianceType) {
    std::ostream& log = numericLog();
    const bool spaceSaving = options[10] > 0;
    StartRecord record;
    // Must be saved before the first start, because the fits work on fit.nu itself.
    record.userNu = fit.nu;
    log << "     Results of search for initial Grouping\n     ******* ** ****** *** ******* ********\n";
    hierarchicalStarts(fit, covarianceType, record);
    if (!spaceSaving) log << "      \n -    --------------------------------------------------------\n";
    randomStarts(fit, covarianceType, record);
    kmeansStarts(fit, covarianceType, record);
    // Collected separately, so that nothing of the summary is logged when no start succeeded.
    std::ostringstream buffer;
    if (!spaceSaving) buffer << " -      --------------------------------------------------------\n";
    buffer << " -        --------------------------------------------------------\n";
    if (record.bestFlag == -1) {
        fit.error = 31;
        return;
    }
    // The last start tried may have failed although an earlier one won.
    fit.error = 0;
    buffer << " Final log likelihood values from each initial grouping-\n";
    if (record.counter >= kSlots - 1)
        buffer << "Due to compilation restraints only the values from " << kSlots
               << " starting grouping can be stored and listed-\n"
               << "All values have been considered and this restriction \n"
               << " does not affect the program performance in any way\n"
               << " To list values increase matrix size and rerun the program \n";
    buffer << "  \n";
    log << buffer.str();
    // The values with the three decimals of the start lines above.
    for (int s = 0; s <= std::min(record.counter, kSlots - 1); ++s)
        log << fmt::format("{:.3f}", record.logLikelihood[s]) << " ";
    log << "\n  Best initial grouping (corresponding to the highest value of likelihood) found by the: \n"
        << "  " << record.methodText << " method\n"
        << " --------------------------------------------------------------------\n";
    // The workspace still holds the last start tried, so the winner's values replace it here. Only
    // these three are put back.
    fit.tau = record.bestTau;
    fit.nu = record.bestNu;
    fit.delta = record.bestDelta;
}

}  // namespace norvatek
