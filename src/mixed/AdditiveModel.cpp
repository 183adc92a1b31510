#include "mixed/AdditiveModel.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "mixed/Messages.h"
#include "mixed/SplineSmoother.h"
#include "platform/Alert.h"
#include "platform/Log.h"

namespace norvatek::additive {

namespace {

// Single-precision 1e-6: how near the missing code a predictor value counts as missing.
constexpr double kMissingNear = 9.999999974752427e-07;

// One alert says why the fit is refused; the run shows no other.
bool refuse(AdditiveFitContext& ctx, const std::string& text) {
    platform::alert(mixedmsg::kModelSpecificationTitle, text);
    ctx.alerted = true;
    return false;
}

inline double& col(double* a, Int n, Int j, Int i) { return a[(j - 1) * n + (i - 1)]; }  // (i, j), 1-based

std::string levelLabel(Int level) { return fmt::sprintf("Level %ld:", static_cast<long>(level)); }

// The number of distinct non-missing values of a column.
Int distinctValues(const double* x, Int n) {
    std::vector<double> v;
    for (Int i = 0; i < n; ++i)
        if (x[i] != kMissingCode) v.push_back(x[i]);
    std::sort(v.begin(), v.end());
    return static_cast<Int>(std::unique(v.begin(), v.end()) - v.begin());
}

// A factor column into indicator columns t .. t + L - 2 of level 2 .. L.
Int setup_factor(AdditiveFitContext& ctx, AdditiveState& s, AdditiveLabels& labels, Int j, Int t,
                 std::string& output) {
    const Int n = s.n;
    const double* x = s.data + (j - 1) * n;
    std::vector<double> sorted(x, x + n);
    std::vector<Int> index(static_cast<std::size_t>(n));
    std::iota(index.begin(), index.end(), 1);
    quick_sort_with_index(sorted.data(), index.data(), 1, n);
    std::vector<double> levels = {sorted.front()};
    for (Int i = 1; i < n; ++i)
        if (sorted[static_cast<std::size_t>(i)] > levels.back() && s.w[index[static_cast<std::size_t>(i)] - 1] > 0.0)
            levels.push_back(sorted[static_cast<std::size_t>(i)]);
    const Int L = static_cast<Int>(levels.size());
    const Int d = static_cast<Int>(std::floor(s.term_df[t - 1]));
    const std::string& label = labels.columns[static_cast<std::size_t>(j - 1)];
    const bool missingLevel = levels.back() == kMissingCode;
    if (missingLevel) output += fmt::sprintf(mixedmsg::kMissingCategory, label, static_cast<long>(L), "missing");
    if (L != d + 1) {
        refuse(ctx, fmt::sprintf(mixedmsg::kFactorLevels, label, static_cast<long>(L),
                                 static_cast<long>(L - 1), static_cast<long>(d)));
        return -1;
    }
    s.column_role[j - 1] = 100 + L;
    for (Int k = 1; k <= L - 1; ++k) {
        const Int c = t + k - 1;
        s.term_column[c - 1] = j;
        s.term_type[c - 1] = c + 100;
        s.level[static_cast<std::size_t>(c - 1)] = k + 1;
        labels.terms[static_cast<std::size_t>(c - 1)] = levelLabel(k + 1);
        for (Int i = 1; i <= n; ++i)
            col(s.X, n, c, i) = x[i - 1] == levels[static_cast<std::size_t>(k)] ? 1.0 : 0.0;
        s.term_df[c - 1] = 1.0;
        s.term_count[c - 1] = n;
    }
    s.modelColumns = t + L - 2;
    if (missingLevel) labels.terms[static_cast<std::size_t>(t + L - 3)] = "missing";
    return 0;
}

Int setup_term(AdditiveFitContext& ctx, AdditiveState& s, AdditiveLabels& labels, Int j, Int t,
               const Role& role, std::string& output) {
    const Int n = s.n;
    s.column_role[j - 1] = 1;
    s.term_column[t - 1] = j;
    std::copy(s.data + (j - 1) * n, s.data + j * n, s.X + (t - 1) * n);
    if (labels.terms.size() < static_cast<std::size_t>(t)) labels.terms.resize(static_cast<std::size_t>(t));
    if (role.mode == "factor") {
        s.term_df[t - 1] = static_cast<double>(role.df);
        if (labels.terms.size() < static_cast<std::size_t>(t + role.df))
            labels.terms.resize(static_cast<std::size_t>(t + role.df));
        return setup_factor(ctx, s, labels, j, t, output);
    }
    const std::string& label = labels.columns[static_cast<std::size_t>(j - 1)];
    if (role.df == 1) {
        s.term_df[t - 1] = 1.0;
        s.term_type[t - 1] = 2;
        labels.terms[static_cast<std::size_t>(t - 1)] = "linear";
    } else {
        // A smoothing spline needs four distinct values; fewer would divide by zero in the smoother.
        if (distinctValues(s.data + (j - 1) * n, n) < 4) {
            refuse(ctx, fmt::sprintf(mixedmsg::kTooFewSmoothValues, label));
            return -1;
        }
        s.term_df[t - 1] = static_cast<double>(role.df);
        s.term_type[t - 1] = 1;
        labels.terms[static_cast<std::size_t>(t - 1)] = "  ";
    }
    Int missing = 0;
    for (Int i = 0; i < n; ++i)
        if (std::abs(s.X[(t - 1) * n + i] - kMissingCode) <= kMissingNear) ++missing;
    s.term_count[t - 1] = n - missing;
    if (missing != 0) output += fmt::sprintf(mixedmsg::kMissingPredictor, label, static_cast<long>(missing));
    return 0;
}

// Groups the values of one model column: match(i) is the rank of the value's group among the non-missing
// values (nearer than a thousandth of the range to the group's first value), nu + 1 for a missing value.
void group_distinct_values(const double* x, Int n, Int* match, Int& nu, double* work, Int* sortIndex) {
    Int first = -1;
    for (Int i = 0; i < n && first < 0; ++i)
        if (x[i] != kMissingCode) first = i;
    if (first < 0) {
        nu = 0;
        std::fill(match, match + n, 1);
        return;
    }
    double lo = x[first], hi = x[first];
    for (Int i = 0; i < n; ++i)
        if (x[i] != kMissingCode) {
            lo = std::min(lo, x[i]);
            hi = std::max(hi, x[i]);
        }
    double range = hi - lo;
    if (range == 0.0) range = std::abs(hi);
    const double tolerance = range / 1000.0;
    Int k = 0;
    for (Int i = 0; i < n; ++i)
        if (x[i] != kMissingCode) {
            work[k] = x[i];
            sortIndex[k] = i + 1;
            ++k;
        }
    quick_sort_with_index(work, sortIndex, 1, k);
    nu = 0;
    double reference = 0.0;
    for (Int r = 0; r < k; ++r) {
        if (r == 0 || !(work[r] - reference < tolerance)) {
            ++nu;
            reference = work[r];
        }
        match[sortIndex[r] - 1] = nu;
    }
    for (Int i = 0; i < n; ++i)
        if (x[i] == kMissingCode) match[i] = nu + 1;
}

// Missing values of each model column take the column's weighted mean over its other values.
void fill_missing_with_mean(double* X, Int n, Int p, const double* w) {
    for (Int j = 0; j < p; ++j) {
        double* x = X + j * n;
        double sw = 0.0, swx = 0.0;
        bool any = false;
        for (Int i = 0; i < n; ++i) {
            if (x[i] == kMissingCode) {
                any = true;
                continue;
            }
            sw += w[i];
            swx += w[i] * x[i];
        }
        if (!any) continue;
        const double mean = sw > 0.0 ? swx / sw : 0.0;
        for (Int i = 0; i < n; ++i)
            if (x[i] == kMissingCode) x[i] = mean;
    }
}

// Orders the observations by survival time, events first within a tied time, and carries the response,
// the censoring codes, the weights and the model rows along.
void coxOrder(AdditiveState& s) {
    const Int n = s.n;
    std::vector<double> t(s.y, s.y + n);
    for (Int i = 0; i < n; ++i) s.perm[i] = i + 1;
    quick_sort_with_index(t.data(), s.perm, 1, n);
    for (Int a = 0; a < n;) {
        Int b = a;
        while (b + 1 < n && t[static_cast<std::size_t>(b + 1)] == t[static_cast<std::size_t>(a)]) ++b;
        if (b > a) {
            std::vector<double> codes;
            for (Int r = a; r <= b; ++r) codes.push_back(-static_cast<double>(s.censor_codes[s.perm[r] - 1]));
            quick_sort_with_index(codes.data(), s.perm + a, 1, b - a + 1);
        }
        a = b + 1;
    }
    std::vector<double> y(s.y, s.y + n), w(s.w, s.w + n), X(s.X, s.X + n * s.p);
    std::vector<Int> c(s.censor_codes, s.censor_codes + n);
    for (Int i = 0; i < n; ++i) {
        const Int from = s.perm[i] - 1;
        s.y[i] = y[static_cast<std::size_t>(from)];
        s.w[i] = w[static_cast<std::size_t>(from)];
        s.censor_codes[i] = c[static_cast<std::size_t>(from)];
        for (Int j = 0; j < s.p; ++j) s.X[j * n + i] = X[static_cast<std::size_t>(j * n + from)];
    }
}

}  // namespace

void quick_sort_with_index(double* x, Int* index, Int a, Int b) {
    if (b <= a) return;
    const Int len = b - a + 1;
    std::vector<std::pair<double, Int>> v(static_cast<std::size_t>(len));
    for (Int i = 0; i < len; ++i) v[static_cast<std::size_t>(i)] = {x[a - 1 + i], index[a - 1 + i]};
    std::stable_sort(v.begin(), v.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    for (Int i = 0; i < len; ++i) {
        x[a - 1 + i] = v[static_cast<std::size_t>(i)].first;
        index[a - 1 + i] = v[static_cast<std::size_t>(i)].second;
    }
}

WorkspaceSizes additive_workspace(Int n, Int m, Int p, Int q) {
    WorkspaceSizes w;
    w.wlen = std::max({5 * n, n + p * p, 24 * n + 51, n * p, n * m});
    w.G = n * m + 2 * n * p + 15 * n + 2 * q + 3 * p + p * p + n * q + w.wlen;
    w.I = n * q + 6 * n + 4 * p + m + q;
    w.J = w.I > 42000 ? w.I + 1 : 42000;
    w.H = w.G > 150000 ? w.G + 1 : 150000;
    return w;
}

Int setup_model_input(AdditiveFitContext& ctx, const RoleMap& roles, AdditiveState& s, AdditiveLabels& labels,
                      std::string& output) {
    const Int n = s.n, m = s.m;
    if (n < 1) return refuse(ctx, mixedmsg::kNoObservations), -1;
    std::fill(s.column_role, s.column_role + m, -1);
    std::fill(s.w, s.w + n, 1.0);
    std::fill(s.den, s.den + n, 1.0);
    s.denominatorColumn = s.responseColumn = s.modelColumns = 0;
    Int responses = 0, weights = 0, denominators = 0, censors = 0, terms = 0;
    for (Int j = 1; j <= m; ++j) {
        const std::string& label = labels.columns[static_cast<std::size_t>(j - 1)];
        const Role* role = roles.find(label);
        const std::string mode = role ? role->mode : std::string();
        const double* x = s.data + (j - 1) * n;
        if (mode == "response") {
            s.column_role[j - 1] = 2;
            s.responseColumn = j;
            std::copy(x, x + n, s.y);
            ++responses;
        } else if (mode == "weight") {
            std::copy(x, x + n, s.w);
            double sum = 0.0;
            for (Int i = 0; i < n; ++i) {
                if (x[i] < 0.0) return refuse(ctx, mixedmsg::kNegativeWeight), -1;
                sum += x[i];
            }
            if (!(sum > 0.0)) return refuse(ctx, mixedmsg::kAllWeightsZero), -1;
            s.column_role[j - 1] = 3;
            ++weights;
        } else if (mode == "denominator") {
            s.denominatorColumn = j;
            std::copy(x, x + n, s.den);
            s.column_role[j - 1] = 4;
            if (*std::min_element(x, x + n) <= 0.0) return refuse(ctx, mixedmsg::kDenominatorNotPositive), -1;
            ++denominators;
        } else if (mode == "censor") {
            s.column_role[j - 1] = 5;
            for (Int i = 0; i < n; ++i) {
                if (x[i] != 0.0 && x[i] != 1.0)
                    return refuse(ctx, fmt::sprintf(mixedmsg::kCensorNotBinary, label,
                                                    x[i] == kMissingCode ? std::string("missing")
                                                                         : fmt::sprintf("%g", x[i]),
                                                    static_cast<long>(i + 1))),
                           -1;
                s.censor_codes[i] = static_cast<Int>(x[i]);
            }
            ++censors;
        } else if (mode == "predictor" || mode == "factor") {
            if (role->df == 0) {
                s.column_role[j - 1] = 0;
                continue;
            }
            ++s.modelColumns;
            ++terms;
            if (setup_term(ctx, s, labels, j, s.modelColumns, *role, output) != 0) return -1;
        } else {
            return refuse(ctx, fmt::sprintf(mixedmsg::kPredictorMode, label, mode.empty() ? "none" : mode)),
                   -1;
        }
    }
    const std::string& family = ctx.family;
    const std::string response =
        s.responseColumn > 0 ? labels.columns[static_cast<std::size_t>(s.responseColumn - 1)] : std::string();
    if (responses > 0) {
        // The values the family takes, in the units of the data (before a denominator divides them).
        const bool positive = family == "gamma";
        const bool nonNegative = family == "poisson" || family == "binomial";
        // A Gaussian deviance is a sum of squares of the response's units: a response whose square a double
        // cannot hold (beyond about 1e154) leaves no deviance, and every step of the fit was halved towards 0
        // and called converged.
        const double high = std::sqrt(std::numeric_limits<double>::max() / static_cast<double>(n));
        const double low = std::sqrt(std::numeric_limits<double>::min());
        double largest = 0.0;
        for (Int i = 0; i < n; ++i) {
            const double v = s.y[i];
            if (v == kMissingCode) continue;
            if ((positive && !(v > 0.0)) || (nonNegative && v < 0.0))
                return refuse(ctx, fmt::sprintf(mixedmsg::kIllegalResponse, family,
                                                positive ? "greater than 0" : "of 0 or more", response, v,
                                                static_cast<long>(i + 1))),
                       -1;
            largest = std::max(largest, std::abs(v));
        }
        if (family == "gaussian" && largest != 0.0 && !(largest <= high && largest >= low))
            return refuse(ctx, fmt::sprintf(mixedmsg::kResponseBeyondRange, response, largest)), -1;
    }
    if (s.denominatorColumn != 0)
        for (Int i = 0; i < n; ++i) {
            if (s.y[i] == kMissingCode) continue;
            if (s.y[i] > s.den[i]) {
                const std::string& denominator =
                    labels.columns[static_cast<std::size_t>(s.denominatorColumn - 1)];
                return refuse(ctx, fmt::sprintf(mixedmsg::kResponseAboveDenominator, response, s.y[i],
                                                static_cast<long>(i + 1), denominator, s.den[i])),
                       -1;
            }
            s.y[i] /= s.den[i];
        }
    if (family == "cox") ctx.intercept = true;
    s.tol = ctx.threshold1;
    s.bftol = ctx.threshold2;
    s.maxit = ctx.maxIteration1;
    s.bfmaxit = ctx.maxIteration2;
    Int missing = 0;
    for (Int i = 0; i < n; ++i)
        if (s.y[i] == kMissingCode) {
            s.w[i] = 0.0;
            s.y[i] = 0.0;
            ++missing;
        }
    if (missing > 0)
        output += fmt::sprintf(mixedmsg::kMissingResponses, static_cast<long>(missing),
                               static_cast<double>(100 * missing / n));
    if (family == "cox") coxOrder(s);

    const struct {
        bool failed;
        const char* text;
    } checks[] = {
        {family == "cox" && censors == 0, mixedmsg::kNoCensor},
        {responses == 0, mixedmsg::kNoResponse},
        {family == "cox" && terms == 0, mixedmsg::kCoxNeedsTerm},
        {terms == 0 && !ctx.intercept, mixedmsg::kNeedsTerm},
        {responses > 1, mixedmsg::kTwoResponses},
        {censors > 1, mixedmsg::kTwoCensors},
        {weights > 1, mixedmsg::kTwoWeights},
        {denominators > 1, mixedmsg::kTwoDenominators},
        {denominators == 1 && family != "binomial", mixedmsg::kDenominatorIgnored},
        {censors == 1 && family != "cox", mixedmsg::kCensorIgnored},
    };
    for (const auto& c : checks)
        if (c.failed) return refuse(ctx, c.text), -1;
    if (family == "cox" && std::none_of(s.censor_codes, s.censor_codes + n, [](Int c) { return c == 1; }))
        return refuse(ctx, mixedmsg::kNoEvents), -1;
    return 0;
}

namespace {

// What no fit can answer is refused before it: no more observations (of positive weight) than parameters,
// and, but for the Cox model, a response that takes one value (its null deviance is 0).
bool refuse_degenerate(AdditiveFitContext& ctx, const AdditiveState& s, const AdditiveLabels& labels) {
    Int rows = 0;
    for (Int i = 0; i < s.n; ++i)
        if (s.w[i] > 0.0) ++rows;
    double parameters = 0.0;
    for (Int k = 0; k < s.p; ++k) parameters += s.term_df[k];
    if (ctx.family == "cox" && ctx.intercept) parameters -= 1.0;  // not a parameter of the partial likelihood
    if (static_cast<double>(rows) <= parameters) {
        refuse(ctx, fmt::sprintf(mixedmsg::kTooFewObservations, static_cast<long>(rows),
                                 static_cast<long>(std::lround(parameters))));
        return true;
    }
    if (ctx.family == "cox") return false;
    const double* first = nullptr;
    for (Int i = 0; i < s.n; ++i) {
        if (!(s.w[i] > 0.0)) continue;
        if (!first) first = s.y + i;
        else if (s.y[i] != *first) return false;
    }
    const std::string name = s.responseColumn >= 1 && s.responseColumn <= static_cast<Int>(labels.columns.size())
                                 ? labels.columns[static_cast<std::size_t>(s.responseColumn - 1)]
                                 : std::string();
    refuse(ctx, fmt::sprintf(mixedmsg::kConstantResponse, name));
    return true;
}

// A model column exactly collinear with the columns before it (the intercept first, then the columns in
// their order) is taken out of the model before the fit, so that the fit and its report are those of the
// model without it; its data column's label goes to s.omitted for the report.
void drop_aliased_columns(const AdditiveFitContext& ctx, AdditiveState& s, AdditiveLabels& labels) {
    const Int n = s.n, p = s.p;
    std::vector<Int> order;
    if (ctx.intercept) order.push_back(p);
    for (Int k = 1; k <= (ctx.intercept ? p - 1 : p); ++k) order.push_back(k);
    // The fit sees missing predictor values as their column's mean: so does the test.
    std::vector<double> X(s.X, s.X + n * p);
    fill_missing_with_mean(X.data(), n, p, s.w);
    const std::vector<Int> aliased = aliased_columns(X.data(), n, order, s.w);
    if (aliased.empty()) return;
    std::vector<bool> dropped(static_cast<std::size_t>(p), false);
    for (const Int k : aliased) {
        dropped[static_cast<std::size_t>(k - 1)] = true;
        const Int c = s.term_column[k - 1];
        std::string name = c >= 1 && c <= static_cast<Int>(labels.columns.size())
                               ? labels.columns[static_cast<std::size_t>(c - 1)]
                               : std::string();
        // A factor's indicator is named by the level it stands for, as the tables name it.
        const Int level = static_cast<std::size_t>(k - 1) < s.level.size() ? s.level[static_cast<std::size_t>(k - 1)] : 0;
        if (level > 0) name += fmt::sprintf(" (Level %ld)", static_cast<long>(level));
        s.omitted.push_back(std::move(name));
    }
    if (labels.terms.size() < static_cast<std::size_t>(p)) labels.terms.resize(static_cast<std::size_t>(p));
    Int kept = 0;
    for (Int k = 1; k <= p; ++k) {
        if (dropped[static_cast<std::size_t>(k - 1)]) {
            if (s.term_df[k - 1] > 1.0) --s.q;  // a smooth term goes with its column
            if (s.column_role[s.term_column[k - 1] - 1] == 1) s.column_role[s.term_column[k - 1] - 1] = 0;
            continue;
        }
        ++kept;
        if (kept == k) continue;
        std::copy(s.X + (k - 1) * n, s.X + k * n, s.X + (kept - 1) * n);
        s.term_column[kept - 1] = s.term_column[k - 1];
        s.term_df[kept - 1] = s.term_df[k - 1];
        s.term_type[kept - 1] = s.term_type[k - 1];
        s.term_count[kept - 1] = s.term_count[k - 1];
        s.level[static_cast<std::size_t>(kept - 1)] = s.level[static_cast<std::size_t>(k - 1)];
        labels.terms[static_cast<std::size_t>(kept - 1)] = labels.terms[static_cast<std::size_t>(k - 1)];
    }
    labels.terms.erase(labels.terms.begin() + kept, labels.terms.begin() + p);
    s.modelColumns -= p - kept;
    s.p = kept;
    s.level.resize(static_cast<std::size_t>(kept));
}

// The linear terms counted from their weighted means while a model with an intercept is fitted: the same
// model (the intercept takes sum_j mean_j beta_j from them), whose least squares no longer weigh a year or a
// timestamp (x near 1e9 varying by tens) against its distance from 0. Counted from 0, such a column fell
// below the share of its own length at which the decomposition sets a column aside, and its coefficient
// became 0.
struct LinearOrigins {
    std::vector<Int> columns;  // model columns (from 1)
    std::vector<double> means, values;

    static LinearOrigins countFromMeans(const AdditiveFitContext& ctx, AdditiveState& s) {
        LinearOrigins o;
        if (!ctx.intercept) return o;
        const Int n = s.n;
        for (Int k = 1; k < s.p; ++k) {  // the intercept is the last column
            if (s.term_type[k - 1] != 2) continue;
            double* x = s.X + (k - 1) * n;
            double sw = 0.0, mean = 0.0;
            for (Int i = 0; i < n; ++i)
                if (s.w[i] > 0.0) {
                    sw += s.w[i];
                    mean += (s.w[i] / sw) * (x[i] - mean);
                }
            o.columns.push_back(k);
            o.means.push_back(mean);
            o.values.insert(o.values.end(), x, x + n);
            for (Int i = 0; i < n; ++i) x[i] -= mean;
        }
        return o;
    }
    // The columns as they were, and the intercept, its variance and covariances of the model in them.
    void restore(AdditiveState& s) const {
        if (columns.empty()) return;
        const Int n = s.n, p = s.p;
        for (std::size_t c = 0; c < columns.size(); ++c)
            std::copy(values.begin() + static_cast<std::ptrdiff_t>(c) * n,
                      values.begin() + static_cast<std::ptrdiff_t>(c + 1) * n, s.X + (columns[c] - 1) * n);
        const auto toData = [&](double* v, Int stride) {
            double sum = 0.0;
            for (std::size_t c = 0; c < columns.size(); ++c) sum += means[c] * v[(columns[c] - 1) * stride];
            v[(p - 1) * stride] -= sum;
        };
        toData(s.beta, 1);
        for (Int j = 0; j < p; ++j) toData(s.cov + j * p, 1);
        for (Int i = 0; i < p; ++i) toData(s.cov + i, p);
    }
};

Int additive_model_driver(AdditiveFitContext& ctx, const RoleMap& roles, AdditiveState& s, AdditiveLabels& labels,
                          std::string& output) {
    if (setup_model_input(ctx, roles, s, labels, output) != 0) return -1;
    const Int n = s.n;
    if (ctx.intercept) {
        const Int c = s.p;
        ++s.modelColumns;
        std::fill(s.X + (c - 1) * n, s.X + c * n, 1.0);
        s.term_df[c - 1] = 1.0;
        if (labels.terms.size() < static_cast<std::size_t>(c)) labels.terms.resize(static_cast<std::size_t>(c));
    }
    if (refuse_degenerate(ctx, s, labels)) return -1;
    drop_aliased_columns(ctx, s, labels);
    const Int p = s.p, q = s.q;
    Int k = 0;
    for (Int j = 1; j <= p && k < q; ++j)
        if (s.term_df[j - 1] > 1.0) {
            s.termvar[k] = j;
            s.df[k] = (s.term_df[j - 1] + 0.5) / 1.25;
            ++k;
        }
    std::fill(s.spar, s.spar + q, 0.0);
    std::vector<Int> nu(static_cast<std::size_t>(std::max<Int>(q, 1)), 0);
    for (Int t = 0; t < q; ++t) {
        group_distinct_values(s.X + (s.termvar[t] - 1) * n, n, s.match + t * n, nu[static_cast<std::size_t>(t)],
                              s.work, s.sort_index);
        s.term_count[t] = nu[static_cast<std::size_t>(t)];
    }
    fill_missing_with_mean(s.X, n, p, s.w);
    const LinearOrigins origins = LinearOrigins::countFromMeans(ctx, s);

    ScoringArrays a;
    BackfitArrays& b = a.b;
    b.X = s.X;
    b.termvar = s.termvar;
    b.spar = s.spar;
    b.df = s.df;
    b.match = s.match;
    b.nu = nu.data();
    b.linfit = s.linfit;
    b.S = s.S;
    b.eta = s.eta;
    b.beta = s.beta;
    b.factors = s.factors;
    b.qr = s.qr;
    b.qraux = s.qraux;
    b.jpvt = s.jpvt;
    b.work = s.work;
    a.y = s.y;
    a.w = s.w;
    a.den = s.den;
    a.z = s.z;
    a.ww = s.ww;
    a.mu = s.mu;
    a.cov = s.cov;
    a.var = s.var;
    a.delta = s.censor_codes;
    s.fit = local_scoring(ctx, n, p, q, a, s.maxit, s.bfmaxit, s.tol, s.bftol);
    origins.restore(s);
    if (s.fit.stopped) {
        output += mixedmsg::kStoppedByUser;
        return kFitStopped;
    }
    if (s.fit.invalidMeans) {
        output += fmt::sprintf(mixedmsg::kNoValidMeans, ctx.link, ctx.family, s.fit.invalidMeans);
        return -1;
    }
    // Values beyond the range of the arithmetic (a response of 1e308, say) leave a deviance or
    // coefficients that are no numbers: that fit failed, and nothing of it is reported.
    const bool finite = std::isfinite(s.fit.dev) &&
                        std::all_of(s.beta, s.beta + p, [](double v) { return std::isfinite(v); });
    if (!finite) {
        output += mixedmsg::kFitNotFinite;
        return -1;
    }
    // A predictor far from 1 in size (near 1e-300 or 1e300) gives its coefficient a variance that a double
    // cannot hold: an infinite or zero standard error is no fit either.
    for (Int k = 0; k < p; ++k) {
        double& v = s.cov[k * p + k];
        if (std::isfinite(v) && (s.beta[k] == 0.0 || v >= std::numeric_limits<double>::min())) continue;
        // Means held at 0 fix a combination of the coefficients: its variance is 0, to rounding.
        if (s.fit.meansAtZero > 0 && std::isfinite(v) && v < std::numeric_limits<double>::min()) {
            v = std::max(v, 0.0);
            continue;
        }
        const Int c = s.term_column[k];
        const bool named =
            !(ctx.intercept && k == p - 1) && c >= 1 && c <= static_cast<Int>(labels.columns.size());
        output += fmt::sprintf(
            mixedmsg::kVarianceBeyondRange,
            named ? labels.columns[static_cast<std::size_t>(c - 1)] : std::string("the intercept"));
        return -1;
    }
    for (Int t = 0; t < q; ++t) s.df[t] = 1.25 * s.df[t] - 0.5;
    print_fit_summary(ctx, s, labels, output);
    print_plotting_info(ctx, s, labels, output);
    print_plot_coordinates(ctx, s, labels, output);
    if (ctx.result) {
        AdditiveResult& r = *ctx.result;
        r.eta.assign(s.eta, s.eta + n);
        r.mu.assign(s.mu, s.mu + n);
        r.beta.assign(s.beta, s.beta + p);
        r.cov.assign(s.cov, s.cov + p * p);
        r.spar.assign(s.spar, s.spar + q);
        r.df.assign(s.df, s.df + q);
        r.dev0 = s.fit.dev0;
        r.dev = s.fit.dev;
        r.scale = s.fit.scale;
        r.iter = s.fit.iter;
        r.converged = s.fit.converged;
    }
    return 0;
}

}  // namespace

Int additive_model_fit(AdditiveFitContext& ctx, const RoleMap& roles, Int n, Int m, Int p, Int q,
                       const double* data, AdditiveLabels& labels, std::string& output) {
    mixedfit::ScratchVector& store = *ctx.scratch;
    const WorkspaceSizes sizes = additive_workspace(n, m, p, q);
    // The arrays of this implementation: the sizes above, the smooth functions and the variance factors.
    const Int doubles = sizes.G + n * q + q * (n + 1) + 6 * n + 2 * p;
    const Int H = std::max(sizes.H, doubles + 1);
    if (ctx.growScratch && store.top() == 1) store.reserve(sizes.J + H + 1);
    const Int mark = store.jdaloc(sizes.J);
    const Int second = mark != 0 ? store.jdaloc(H) : 0;
    if (mark == 0 || second == 0) {
        if (mark != 0) store.jdrel(mark);
        refuse(ctx, mixedmsg::kTooBig);
        return -1;
    }
    // The report of this fit replaces whatever the text held; the set-up's notes come first.
    output.clear();
    AdditiveState s;
    s.n = n;
    s.m = m;
    s.p = p;
    s.q = q;
    s.data = data;
    s.level.assign(static_cast<std::size_t>(p), 0);
    // Doubles from the second block, integers in the idle integer slots of the first.
    double* d = store.d(second);
    const auto takeD = [&d](Int count) {
        double* at = d;
        d += count;
        return at;
    };
    Int* i = store.i(mark);
    const auto takeI = [&i](Int count) {
        Int* at = i;
        i += count;
        return at;
    };
    s.X = takeD(n * p);
    s.y = takeD(n);
    s.den = takeD(n);
    s.w = takeD(n);
    s.spar = takeD(q);
    s.z = takeD(n);
    s.ww = takeD(n);
    s.mu = takeD(n);
    s.eta = takeD(n);
    s.beta = takeD(p);
    s.term_df = takeD(p);
    s.df = takeD(q);
    s.cov = takeD(p * p);
    s.var = takeD(n * q);
    s.S = takeD(n * q);
    s.linfit = takeD(n);
    s.qr = takeD(n * p);
    s.qraux = takeD(p);
    s.factors = takeD(q * (n + 1));
    s.work = takeD(6 * n + 2 * p + sizes.wlen);
    s.perm = takeI(n);
    s.term_column = takeI(p);
    s.term_count = takeI(p);
    s.termvar = takeI(q);
    s.match = takeI(n * q);
    s.jpvt = takeI(p);
    s.censor_codes = takeI(n);
    s.column_role = takeI(m);
    s.term_type = takeI(p);
    s.sort_index = takeI(n);
    std::fill(store.i(mark), i, Int{0});

    const Int result = additive_model_driver(ctx, roles, s, labels, output);
    if (!store.jdrel(mark)) platform::logMessage(platform::LogLevel::Error, mixedmsg::kReleaseRefused);
    return result;
}

}  // namespace norvatek::additive
