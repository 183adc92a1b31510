/*
 * Finds collinear columns by a Householder reduction of the fit's small triangular factor instead
 * of the data rows, and supplies the means by which a fit may shift its regressors.
 * aliased_columns does the reduction and lets aliased_rest judge what remains of each column.
 * aliased_with starts from raw columns: it builds the factor and the two lengths itself, then asks
 * whether the last column was flagged. regressor_origins fills a ColumnOrigins before the fit, and
 * unshift_factor uses it afterwards to turn the shifted factor back.
 */
#include "econometrics/estimators/AliasedColumns.h"

#include <algorithm>
#include <cmath>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "matrix/HouseholderQR.h"
#include "matrix/LimitedPivotQR.h"
#include "platform/Index.h"

namespace norvatek::estimator_pieces {

namespace {
// A rest below 1e-7 of the column's spread is no part of the column (the share the other fits' test of
// aliased columns takes), nor one within 64 roundings of its length.
constexpr double kAliased = kAliasedColumnShare;
constexpr double kRoundings = 64 * 2.220446049250313e-16;

// The Euclidean length of the values, scaled so that no square leaves the range of doubles.
double length_of(std::span<const double> x) {
    double top = 0;
    for (const double v : x) top = std::max(top, std::fabs(v));
    // A column of zeros returns here, before the division by top. For {3, 4}, top is 4, s is
    // 0.5625 + 1 and the result is 4 * 1.25 = 5.
    if (!(top > 0) || !std::isfinite(top)) return top;
    double s = 0;
    for (const double v : x) s += (v / top) * (v / top);
    return top * std::sqrt(s);
}
}  // namespace

bool aliased_rest(double rest, double spread, double length) {
    const double scale = spread > 0 ? spread : length;
    // The negated comparison makes a NaN count as aliased, and <= catches an all-zero column,
    // where both sides are 0. With a share of 1e-7, a spread of 10 and a length of 2e9, a rest of
    // 1e-5 passes the first bound (1e-6) but not the second (about 2.8e-5).
    return !(rest >= kAliased * scale) || rest <= kRoundings * length;
}

std::vector<std::int64_t> aliased_columns(std::span<const double> S, std::int64_t k, std::span<const double> spread,
                                          std::span<const double> length) {
    std::vector<std::int64_t> aliased;
    // The reflections of the kept columns, in order: reflection r acts on entries r.. of a column.
    std::vector<std::vector<double>> reflections;
    std::vector<double> column(at(k));
    for (std::int64_t j = 0; j < k; ++j) {
        for (std::int64_t i = 0; i < k; ++i) column[at(i)] = S[at(i * k + j)];
        // S is triangular only while no column is dropped. After a drop, later columns still have
        // entries in the dropped row, so the diagonal alone would understate their rest; each
        // column is therefore carried through the kept reflections, in the order they were made.
        for (std::size_t r = 0; r < reflections.size(); ++r) {
            const std::vector<double>& v = reflections[r];
            double dot = 0;
            for (std::size_t i = 0; i < v.size(); ++i) dot += v[i] * column[r + i];
            for (std::size_t i = 0; i < v.size(); ++i) column[r + i] -= 2 * dot * v[i];
        }
        const std::size_t kept = reflections.size();
        const std::span<const double> below(column.data() + kept, column.size() - kept);
        const double rest = length_of(below);
        if (aliased_rest(rest, spread[at(j)], length[at(j)])) {
            aliased.push_back(j);
            // No reflection is stored for an aliased column, so it cannot influence the test of a
            // later one.
            continue;
        }
        // The unit vector v with (I - 2 v v') below = -sign(below[0]) rest e1.
        std::vector<double> v(below.begin(), below.end());
        // Adding rest with the sign of v[0] avoids cancellation: below = {3, 4} gives v = {8, 4},
        // which reflects it to {-5, 0}. The norm is not 0, since a zero rest was flagged above.
        v[0] += std::copysign(rest, v[0]);
        const double norm = length_of(v);
        for (double& x : v) x /= norm;
        reflections.push_back(std::move(v));
    }
    return aliased;
}

bool aliased_with(const std::vector<std::span<const double>>& kept, std::span<const double> x, bool withConstant) {
    std::vector<std::span<const double>> columns;
    std::vector<double> ones;
    if (withConstant) {
        ones.assign(x.size(), 1.0);
        columns.push_back(ones);
    }
    columns.insert(columns.end(), kept.begin(), kept.end());
    columns.push_back(x);
    const auto k = static_cast<std::int64_t>(columns.size());
    std::vector<double> centre(at(k)), spread(at(k), 0.0), length(at(k), 0.0);
    for (std::int64_t j = 0; j < k; ++j) centre[at(j)] = centre_of(columns[at(j)]);
    RowReduction rows(static_cast<long>(k));
    for (std::size_t t = 0; t < x.size(); ++t) {
        double* r = rows.nextRow();
        for (std::int64_t j = 0; j < k; ++j) {
            const double v = columns[at(j)][t], about = v - centre[at(j)];
            // The constant stays a column of ones while the others are centred on their means.
            // Without a constant the raw values are reduced, but spread is still taken about the
            // mean.
            r[j] = withConstant && j > 0 ? about : v;
            spread[at(j)] += about * about;
            length[at(j)] += v * v;
        }
    }
    for (std::int64_t j = 0; j < k; ++j) {
        spread[at(j)] = std::sqrt(spread[at(j)]);
        length[at(j)] = std::sqrt(length[at(j)]);
    }
    const auto aliased = aliased_columns(rows.factor(), k, spread, length);
    // Positions come back in ascending order, so x was flagged exactly when the last one is k - 1;
    // collinearity among the kept columns alone does not count.
    return !aliased.empty() && aliased.back() == k - 1;
}

double centre_of(std::span<const double> values) {
    if (values.empty()) return 0;
    const double n = static_cast<double>(values.size());
    double sum = 0;
    for (const double v : values) sum += v;
    const double first = sum / n;
    double rest = 0;
    for (const double v : values) rest += v - first;
    return first + rest / n;
}

bool ColumnOrigins::shifted() const {
    return constant >= 0 && std::any_of(origin.begin(), origin.end(), [](double o) { return o != 0; });
}

void ColumnOrigins::unshift_factor(std::vector<double>& S, std::int64_t cols) const {
    if (!shifted()) return;
    const auto k = static_cast<std::int64_t>(origin.size());
    // Below row `constant` the constant's column of a triangular factor is 0, so later rows need
    // no change. With four rows and the constant first, S(0, 0) = 2 and an origin of 2000 adds
    // 4000 to the entry beside it.
    for (std::int64_t i = 0; i <= constant; ++i) {
        const double c = S[at(i * cols + constant)];
        for (std::int64_t m = constant + 1; m < k; ++m) S[at(i * cols + m)] += c * origin[at(m)];
    }
}

ColumnOrigins regressor_origins(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) {
    ColumnOrigins origins;
    const auto k = static_cast<std::int64_t>(model.list.size()) - 1;
    origins.origin.assign(at(std::max<std::int64_t>(k, 0)), 0.0);
    origins.centre.assign(origins.origin.size(), 0.0);
    std::vector<double> values;
    for (std::int64_t j = 0; j < k; ++j) {
        const std::int64_t v = model.list[at(j + 1)];
        if (v == 0 && origins.constant < 0) origins.constant = j;
        values.clear();
        for (std::int64_t t = model.t1; t <= model.t2; ++t) {
            if (masked(model, t) || (model.nwt && dset.value(model.nwt, t) == 0.0)) continue;
            values.push_back(dset.value(v, t));
        }
        origins.centre[at(j)] = centre_of(values);
        // A mean that is not finite becomes 0, so the column keeps its values instead of spreading
        // NaN through the factor.
        if (!std::isfinite(origins.centre[at(j)])) origins.centre[at(j)] = 0;
    }
    // Columns before the constant keep origin 0, because unshift_factor only corrects columns to
    // its right.
    if (origins.constant >= 0)
        for (std::int64_t j = origins.constant + 1; j < k; ++j) origins.origin[at(j)] = origins.centre[at(j)];
    return origins;
}

}  // namespace norvatek::estimator_pieces
