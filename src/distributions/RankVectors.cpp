// The vector routines of the rank tests.
#include <algorithm>
#include <cmath>
#include <vector>

#include "distributions/Messages.h"
#include "distributions/RankTests.h"
#include "numerics/NumericsError.h"
#include "numerics/Sorting.h"

namespace norvatek {
namespace {

// Shared guard of the elementwise routines, which index both vectors by the first one's length; it
// must run before any element is read.
void requireEqualSizes(const NumVector<double>& a, const NumVector<double>& b) {
    if (a.count() != b.count()) numericsFail(distmsg::kPairedSizes);
}

}  // namespace

NumVector<double> paired_signs(const NumVector<double>& x, const NumVector<double>& y) {
    requireEqualSizes(x, y);
    NumVector<double> s(x.count());
    // The results are exact constants, so signed_ranks can compare with -1.0 directly.
    for (long i = 0; i < x.count(); ++i) s[i] = x[i] == y[i] ? 0.0 : y[i] > x[i] ? 1.0 : -1.0;
    return s;
}

NumVector<double> paired_differences(const NumVector<double>& x, const NumVector<double>& y) {
    requireEqualSizes(x, y);
    NumVector<double> d(x.count());
    for (long i = 0; i < x.count(); ++i) d[i] = y[i] - x[i];
    return d;
}

NumVector<double> abs_values(const NumVector<double>& v) {
    NumVector<double> out = v;
    abs_in_place(out);
    return out;
}

NumVector<double> rank_values(const NumVector<double>& v) {
    const long n = v.count();
    // Works on a copy, so v stays intact, unlike the ranking helper of the tests. The positions
    // sorted along with the copy lead each rank back to its value's place: 30, 10, 20 gives 3, 1,
    // 2. The tie sum is discarded.
    NumVector<double> sorted = v, positions(n), ranks(n);
    for (long i = 0; i < n; ++i) positions[i] = static_cast<double>(i);
    sort2(sorted, positions);
    double ties = 0.0;
    crank(sorted, ties);
    for (long i = 0; i < n; ++i) ranks[static_cast<long>(positions[i])] = sorted[i];
    return ranks;
}

NumVector<double> signed_ranks(const NumVector<double>& s, const NumVector<double>& r) {
    requireEqualSizes(s, r);
    NumVector<double> out = r;
    // Only a sign of -1 negates. A sign of 0 leaves the rank positive, so wilcoxon_paired removes
    // zero differences before it sums the positive ranks.
    for (long i = 0; i < s.count(); ++i)
        if (s[i] == -1.0) out[i] = -r[i];
    return out;
}

void tie_counts(NumVector<double>& v, NumVector<double>& c) {
    const long n = v.count();
    if (n < 2) return;
    // Only the first pair is tested, so a vector that is out of order further on must be sorted by
    // the caller; otherwise equal values that are apart count as separate runs.
    if (v[1] < v[0]) sort(v);
    std::vector<double> counts;
    // Each pass measures one run and jumps to its end: 1, 2.5, 2.5, 4 gives 1, 2, 1. A NaN equals
    // nothing, so it forms a run of its own.
    for (long i = 0; i < n;) {
        long j = i + 1;
        while (j < n && v[j] == v[i]) ++j;
        counts.push_back(static_cast<double>(j - i));
        i = j;
    }
    c.resize(static_cast<long>(counts.size()));
    std::copy(counts.begin(), counts.end(), c.begin());
}

void abs_in_place(NumVector<double>& v) {
    for (double& x : v) x = std::fabs(x);
}

double sum_positive(const NumVector<double>& v) {
    double sum = 0.0;
    // NaN fails the comparison and is left out of the sum.
    for (double x : v)
        if (x > 0.0) sum += x;
    return sum;
}

// The result keeps its sign, so it is zero or negative.
double sum_negative(const NumVector<double>& v) {
    double sum = 0.0;
    for (double x : v)
        if (x < 0.0) sum += x;
    return sum;
}

long count_nonzero(const NumVector<double>& v) {
    return static_cast<long>(std::count_if(v.begin(), v.end(), [](double x) { return x != 0.0; }));
}

double next_value_above(const NumVector<double>& v, double b) {
    // An empty vector has no largest element to read below.
    if (v.empty()) return b;
    NumVector<double> sorted = v;
    sort(sorted);
    const double largest = sorted[sorted.count() - 1];
    // The largest value itself is never returned: for 1, 3, 5 a b of 1 gives 3, but a b of 3 gives
    // 3 back.
    for (double x : sorted)
        if (x > b && x < largest) return x;
    return b;
}

}  // namespace norvatek
