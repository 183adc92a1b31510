/*
 * Turns a correlation r of n pairs into significance values: the left tail, the right tail and
 * both together, written through the reference parameters. Both tests first turn r into a t
 * statistic with n - 2 degrees of freedom. Pearson reads its tails from the Student distribution.
 * Spearman does so too, except that for n from 5 to 9 the far lower tail comes from step tables,
 * through spearman_tail.
 */
#include "distributions/CorrelationSignificance.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "distributions/DistributionRecords.h"

namespace norvatek {
namespace {

using Row = std::pair<double, double>;  // upper bound on x, P(T <= x)

// The bounds must ascend in each table, because the lookup takes the first row whose bound is not
// below x.
constexpr Row kSpearman5[] = {{-3.58, 0.008304}, {-2.322, 0.04163},   {-1.704, 0.06641}, {-1.303, 0.1164},
                              {-1.003, 0.1748},  {-0.7584, 0.2249},   {-0.5468, 0.2581}, {-0.3555, 0.3413},
                              {-0.1759, 0.3911}, {-0.001741, 0.4747}, {0.0, 0.5248}};
constexpr Row kSpearman6[] = {{-5.663, 0.001366}, {-3.834, 0.00835}, {-2.968, 0.01668}, {-2.43, 0.02921},
                              {-2.045, 0.05144},  {-1.747, 0.06797}, {-1.502, 0.08752}, {-1.295, 0.121},
                              {-1.113, 0.1487},   {-1.001, 0.178}};
constexpr Row kSpearman7[] = {{-8.159, 0.0002081}, {-5.62, 0.001393}, {-4.445, 0.003398}, {-3.728, 0.006187},
                              {-3.226, 0.012},     {-2.844, 0.01712}, {-2.539, 0.02408},  {-2.285, 0.0332},
                              {-2.068, 0.04406},   {-1.879, 0.05478}, {-1.71, 0.06946},   {-1.559, 0.08331},
                              {-1.42, 0.1001},     {-1.292, 0.118},   {-1.173, 0.1335},   {-1.062, 0.1513},
                              {-1.001, 0.177}};
constexpr Row kSpearman8[] = {
    {-11.03, 2.194e-05}, {-7.685, 0.0002008}, {-6.143, 0.0005686}, {-5.213, 0.001138},
    {-4.567, 0.00231},   {-4.081, 0.003634},  {-3.697, 0.005369},  {-3.381, 0.007708},
    {-3.114, 0.01087},   {-2.884, 0.01397},   {-2.682, 0.01838},   {-2.502, 0.02288},
    {-2.34, 0.02883},    {-2.192, 0.03469},   {-2.057, 0.04144},   {-2.001, 0.04804}};
constexpr Row kSpearman9[] = {
    {-9.989, 2.306e-05}, {-8.069, 8.167e-05}, {-6.89, 0.0001744}, {-6.077, 0.0003625}, {-5.469, 0.000645},
    {-4.991, 0.001001},  {-4.6, 0.001514},    {-4.272, 0.002213}, {-3.991, 0.00299},   {-3.746, 0.004101},
    {-3.53, 0.005355},   {-3.336, 0.006887},  {-3.161, 0.008598}, {-3.002, 0.01065},   {-2.855, 0.01268},
    {-2.72, 0.01552},    {-2.595, 0.01836},   {-2.477, 0.02158},  {-2.368, 0.02512},   {-2.264, 0.02942},
    {-2.166, 0.03325},   {-2.073, 0.038},     {-2.001, 0.04285}};

struct SpearmanTable {
    double studentAbove;  // x above this bound takes the Student value
    std::span<const Row> rows;
};

// Ordered by n from 5 to 9, as spearman_tail indexes with n - 5. Each studentAbove equals the last
// bound of its rows, so an x that is not above it finds a row; change the two together.
constexpr SpearmanTable kSpearmanTables[] = {{0.0, kSpearman5},
                                             {-1.001, kSpearman6},
                                             {-1.001, kSpearman7},
                                             {-2.001, kSpearman8},
                                             {-2.001, kSpearman9}};

double studentLeft(double x, long n) {
    return cdf(Studentdist(static_cast<double>(n - 2), 0.0, 1.0), x);
}

double tStatistic(double r, long n) {
    // For r = 0.6 and n = 18 this is 0.6 * sqrt(16 / 0.64) = 3. At r = 1 or -1 it would divide by
    // zero, so both callers deal with those values first.
    return r * std::sqrt((n - 2.0) / (1.0 - r * r));
}

}  // namespace

void pearson_significance(double r, long n, double& both, double& left, double& right) {
    both = left = right = 0.0;
    // A perfect correlation is answered before the test for small n, so it gives 0 for both
    // whatever n is.
    if (r >= 1.0) {
        left = 1.0;
        return;
    }
    if (r <= -1.0) {
        right = 1.0;
        return;
    }
    if (n <= 4) {
        both = left = right = 1.0;
        return;
    }
    // Both tails directly from the symmetric Student distribution, so a tiny one keeps its digits.
    const double t = tStatistic(r, n);
    left = studentLeft(t, n);
    right = studentLeft(-t, n);
    // Doubles the smaller tail; the limit keeps rounding from lifting the result above 1 when r is
    // near 0.
    both = std::min(1.0, 2.0 * std::min(left, right));
}

void spearman_significance(double r, long n, double& both, double& left, double& right) {
    both = left = right = 0.0;
    if (n <= 4) {
        both = left = right = 1.0;
        return;
    }
    // The large finite values stand for an infinite t and lie beyond every table's first bound: r
    // = -1 with n = 5 takes the first row, 0.008304, and both becomes 0.016608.
    const double t = r >= 1.0 ? 1e10 : r <= -1.0 ? -1e10 : tStatistic(r, n);
    // The tables hold no positive bounds, so the tail is looked up at -|t| and given to the side
    // that t points to; the other side gets the rest.
    const double p = spearman_tail(t < 0.0 ? t : -t, n);
    // The limit matters with the tables: for n = 5 and r = 0 the row is 0.5248, and twice that
    // would be 1.0496.
    both = std::min(1.0, 2.0 * p);
    left = t < 0.0 ? p : 1.0 - p;
    right = t < 0.0 ? 1.0 - p : p;
}

double spearman_tail(double x, long n) {
    if (n < 5 || n > 9) return studentLeft(x, n);
    const SpearmanTable& table = kSpearmanTables[n - 5];
    if (x > table.studentAbove) return studentLeft(x, n);
    // The value is that of the step, without interpolation: for n = 6, x = -2 is above -2.045 but
    // not above -1.747, so the answer is 0.06797.
    for (const Row& row : table.rows)
        if (x <= row.first) return row.second;
    return table.rows.back().second;  // not reached: the last bound is the switch-over bound
}

}  // namespace norvatek
