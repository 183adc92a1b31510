/*
 * Fits a response that must rise, or fall on request, with several predictors, by pooling
 * observations until no order relation is violated. The path is: psort orders the rows,
 * orderRelations keeps the irreducible pairs, constraintsOf turns them round for a decreasing fit,
 * and project finds the fitted values through repeated calls to solveFace. multiso drives this
 * path, predicts from the fit and then calls monotest, which projects random noise onto the same
 * relations to get a p-value. Methods leave their latest result in members, and the basis builders
 * read the sort from there, so orderRelations must run before them.
 */
#include "classifiers/regression/MultipleIsotonicRegression.h"

#include "classifiers/regression/RegressionMessages.h"
#include "platform/Alert.h"

#include "data/core/Utilities.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>
#include "platform/Index.h"

namespace norvatek {

namespace {

// Absolute slack for comparing the predictors of two observations: 1.0 and 1.0 + 5e-11 count as
// ordered both ways.
constexpr double kOrderTolerance = 1e-10;
// Relative slack: project multiplies it by the largest absolute response, or by 1 when that is
// smaller. It bounds both the violations that are ignored and the negative coefficients that are
// tolerated.
constexpr double kProjectionTolerance = 1e-8;
// Absolute slack between a prediction point and an observation, so a point that equals an
// observation up to rounding counts as both below and above it.
constexpr double kPredictionTolerance = 1e-8;

// Whether every predictor of row a of Z is at most that of row b plus the tolerance.
bool notAbove(const Matrix& Z, long a, const Matrix& W, long b, long p, double tolerance) {
    // The comparison is negated so that a NaN in either row makes the rows count as not ordered.
    for (long j = 0; j < p; ++j)
        if (!(Z.get(a, j) <= W.get(b, j) + tolerance)) return false;
    return true;
}

std::vector<double> columnOf(const Matrix& M, long j) {
    std::vector<double> values(at(M.getRowDimension()));
    for (long i = 0; i < M.getRowDimension(); ++i) values[at(i)] = M.get(i, j);
    return values;
}

Matrix columnMatrix(const std::vector<double>& values) {
    Matrix m;
    m.matrixArray(values);
    return m;
}

// Connected components of the active relations, each pooled to the mean of its responses, and the
// coefficient of every active relation (the flow that carries each observation's excess over its
// component mean along the component's tree).
struct Face {
    // Component number of each observation; numbers are given out in the order of the lowest
    // observation index in the component.
    std::vector<long> component;
    std::vector<double> theta;
    std::vector<double> coefficients;  // in the order of the active list
};

// Solves the least-squares problem with the active relations held as equalities. Two passes over
// the graph do it without a matrix solve: a depth-first search finds the components and their
// means, then leaves are peeled off to get the coefficients. The peeling needs the active
// relations to form a forest, since a cycle has no leaf to start from.
Face solveFace(const std::vector<double>& y, const std::vector<MultipleIsotonicRegression::Relation>& relations,
               const std::vector<long>& active) {
    const long n = static_cast<long>(y.size());
    Face face;
    // The active relations at each observation, as one flat list with offsets.
    std::vector<long> offset(at(n + 1), 0);
    for (long h : active) {
        ++offset[at(relations[at(h)].first + 1)];
        ++offset[at(relations[at(h)].second + 1)];
    }
    // Turns counts, stored one place to the right, into start positions. For active relations
    // (0,1) and (1,2) the counts 0,1,2,1 become 0,1,3,4, so observation 1 owns entries 1 and 2 of
    // the flat list.
    for (long w = 0; w < n; ++w) offset[at(w + 1)] += offset[at(w)];
    std::vector<long> incidentList(at(offset[at(n)]));
    {
        std::vector<long> fill(offset.begin(), offset.end() - 1);
        for (std::size_t h = 0; h < active.size(); ++h) {
            const auto& [u, v] = relations[at(active[h])];
            // The list holds positions in the active list, not relation numbers, because
            // coefficients and solved flags are indexed by position. The fill copy advances while
            // offset keeps the starts.
            incidentList[at(fill[at(u)]++)] = static_cast<long>(h);
            incidentList[at(fill[at(v)]++)] = static_cast<long>(h);
        }
    }
    const auto incident = [&](long w) {
        return std::span<const long>(incidentList.data() + offset[at(w)], at(offset[at(w + 1)] - offset[at(w)]));
    };
    face.component.assign(at(n), -1);
    std::vector<double> sums;
    std::vector<long> counts;
    std::vector<long> stack;
    for (long start = 0; start < n; ++start) {
        // An observation without active relations ends up as a component of its own, so its fitted
        // value is its own response.
        if (face.component[at(start)] >= 0) continue;
        const long id = static_cast<long>(sums.size());
        sums.push_back(0.0);
        counts.push_back(0);
        face.component[at(start)] = id;
        stack.push_back(start);
        while (!stack.empty()) {
            const long w = stack.back();
            stack.pop_back();
            sums[at(id)] += y[at(w)];
            ++counts[at(id)];
            for (long h : incident(w)) {
                const auto& [u, v] = relations[at(active[at(h)])];
                const long other = u == w ? v : u;
                // Marking at the push, not at the pop, keeps an observation from entering the
                // stack twice and being summed twice.
                if (face.component[at(other)] < 0) {
                    face.component[at(other)] = id;
                    stack.push_back(other);
                }
            }
        }
    }
    face.theta.resize(at(n));
    for (long w = 0; w < n; ++w) {
        const long id = face.component[at(w)];
        face.theta[at(w)] = sums[at(id)] / static_cast<double>(counts[at(id)]);
    }
    // Peel leaves: a leaf's excess is carried by its one remaining relation to its neighbour.
    std::vector<double> excess(at(n));
    std::vector<long> degree(at(n));
    for (long w = 0; w < n; ++w) {
        // The excesses of a component sum to zero up to rounding, which is why the last
        // observation left after peeling needs no relation to carry its remainder.
        excess[at(w)] = y[at(w)] - face.theta[at(w)];
        degree[at(w)] = static_cast<long>(incident(w).size());
    }
    face.coefficients.assign(active.size(), 0.0);
    std::vector<char> solved(active.size(), 0);
    std::vector<long> leaves;
    for (long w = 0; w < n; ++w)
        if (degree[at(w)] == 1) leaves.push_back(w);
    while (!leaves.empty()) {
        const long w = leaves.back();
        leaves.pop_back();
        // When two leaves are joined to each other, both are on the stack; solving from one drops
        // the other's degree to 0, and it is passed over here.
        if (degree[at(w)] != 1) continue;
        long h = -1;
        for (long candidate : incident(w))
            if (!solved[at(candidate)]) h = candidate;
        if (h < 0) continue;
        const auto& [u, v] = relations[at(active[at(h)])];
        // Row h of the active matrix holds +1 at u and -1 at v.
        const double b = u == w ? excess[at(w)] : -excess[at(w)];
        face.coefficients[at(h)] = b;
        solved[at(h)] = 1;
        const long other = u == w ? v : u;
        // Takes the solved relation's share out of the neighbour, with the sign of its matrix
        // entry there, so that the neighbour can be solved in turn once it becomes a leaf.
        excess[at(other)] -= u == other ? b : -b;
        excess[at(w)] = 0.0;
        --degree[at(w)];
        if (--degree[at(other)] == 1) leaves.push_back(other);
    }
    return face;
}

}  // namespace

// ---- Order relations -----------------------------------------------------------------------------------------

IsotonicSort MultipleIsotonicRegression::psort(const Matrix& Z, long p) {
    // Selection sort on a partial order: each round takes from the pool a row that has no
    // remaining row below it. One scan is enough because the order is transitive: a row passed
    // over earlier cannot lie below a later, lower choice. The first p columns decide; the rest,
    // such as the response, travel along.
    const long n = Z.getRowDimension();
    const long cols = Z.getColumnDimension();
    std::vector<long> pool(at(n));
    for (long i = 0; i < n; ++i) pool[at(i)] = i;
    IsotonicSort result;
    result.ymat = Matrix(n, cols);
    for (long q = 0; q < n; ++q) {
        std::size_t chosen = 0;
        for (std::size_t r = 1; r < pool.size(); ++r) {
            const long row = pool[r];
            const long candidate = pool[chosen];
            bool strictlyBelow = false;
            bool below = true;
            for (long j = 0; j < p && below; ++j) {
                below = Z.get(row, j) <= Z.get(candidate, j) + kOrderTolerance;
                // Without a strict difference somewhere, two equal rows would displace each other;
                // with it, rows with the same predictors keep their input order.
                if (Z.get(row, j) < Z.get(candidate, j)) strictlyBelow = true;
            }
            if (below && strictlyBelow) chosen = r;
        }
        const long row = pool[chosen];
        for (long j = 0; j < cols; ++j) result.ymat.set(q, j, Z.get(row, j));
        result.rank.push_back(row);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    // Kept as a member because sparsebasis and basisn fetch the sorted rows from here after
    // orderRelations has discarded its local copy.
    m_pSortAns = result;
    return result;
}

// Pairs are positions in the sorted rows, not in the input. Because the sort puts lower rows
// first, testing the pairs with a before b covers the order.
std::vector<MultipleIsotonicRegression::Relation> MultipleIsotonicRegression::orderRelations(const Matrix& Z, long p) {
    const IsotonicSort sorted = psort(Z, p);
    const Matrix& S = sorted.ymat;
    const long n = S.getRowDimension();
    std::vector<char> related(at(n * n), 0);
    for (long a = 0; a < n; ++a)
        for (long b = a + 1; b < n; ++b) related[at(a * n + b)] = notAbove(S, a, S, b, p, kOrderTolerance);
    // Transitive reduction: a relation is dropped when a row in between already forces it. For
    // predictor values 1, 2, 3 the related pairs are (0,1), (0,2) and (1,2); (0,2) follows through
    // row 1, which leaves (0,1) and (1,2). The triple loop makes the cost grow with the cube of
    // the row count.
    std::vector<char> implied(at(n * n), 0);
    for (long a = 0; a < n; ++a)
        for (long b = a + 1; b < n; ++b) {
            if (!related[at(a * n + b)]) continue;
            for (long c = b + 1; c < n; ++c)
                if (related[at(b * n + c)] && related[at(a * n + c)]) implied[at(a * n + c)] = 1;
        }
    std::vector<Relation> pairs;
    for (long a = 0; a < n; ++a)
        for (long b = a + 1; b < n; ++b)
            if (related[at(a * n + b)] && !implied[at(a * n + b)]) pairs.emplace_back(a, b);
    return pairs;
}

namespace {

IsotonicBasis basisFrom(const IsotonicSort& sorted, long p) {
    const Matrix& S = sorted.ymat;
    const long n = S.getRowDimension();
    IsotonicBasis basis;
    // Column p, the first one after the predictors, is taken as the response.
    basis.y = columnMatrix(columnOf(S, p));
    basis.xmat = Matrix(n, p);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < p; ++j) basis.xmat.set(i, j, S.get(i, j));
    basis.rank = sorted.rank;
    return basis;
}

}  // namespace

IsotonicBasis MultipleIsotonicRegression::sparsebasis(const Matrix& Z, long p) {
    const auto pairs = orderRelations(Z, p);
    IsotonicBasis basis = basisFrom(m_pSortAns, p);
    basis.amat = Matrix(static_cast<long>(pairs.size()), 2);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        // Positions are stored as doubles because the matrix holds doubles; multiso casts them
        // back to indices.
        basis.amat.set(static_cast<long>(i), 0, static_cast<double>(pairs[i].first));
        basis.amat.set(static_cast<long>(i), 1, static_cast<double>(pairs[i].second));
    }
    m_sparseBasisAns = basis;
    return basis;
}

IsotonicBasis MultipleIsotonicRegression::basisn(const Matrix& Z, long p) {
    const auto pairs = orderRelations(Z, p);
    IsotonicBasis basis = basisFrom(m_pSortAns, p);
    const long n = Z.getRowDimension();
    basis.amat = Matrix(static_cast<long>(pairs.size()), n);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        basis.amat.set(static_cast<long>(i), pairs[i].first, -1.0);
        basis.amat.set(static_cast<long>(i), pairs[i].second, 1.0);
    }
    m_basisnAns = basis;
    return basis;
}

std::vector<MultipleIsotonicRegression::Relation> MultipleIsotonicRegression::constraintsOf(
    const std::vector<Relation>& pairs, bool decreasing) {
    // A relation says that its first value is not above its second, so swapping the two ends asks
    // for a falling fit. The order of the list is kept, so coefficient i belongs to the same pair
    // of observations in both directions.
    if (!decreasing) return pairs;
    std::vector<Relation> flipped;
    flipped.reserve(pairs.size());
    for (const auto& [a, b] : pairs) flipped.emplace_back(b, a);
    return flipped;
}

// ---- Cone projection ---------------------------------------------------------------------------------------

ConeProjection MultipleIsotonicRegression::coneproj(const Matrix& y, const Matrix& A) {
    // Translates the matrix rows into index pairs, so that the general projection needs no matrix.
    // The row -1 at a and +1 at b reads theta[b] - theta[a] >= 0, which is the relation (a, b).
    const long n = A.getColumnDimension();
    std::vector<Relation> relations;
    for (long i = 0; i < A.getRowDimension(); ++i) {
        long low = -1;
        long high = -1;
        bool other = false;
        for (long j = 0; j < n; ++j) {
            const double a = A.get(i, j);
            if (a == -1.0 && low < 0) low = j;
            else if (a == 1.0 && high < 0) high = j;
            else if (a != 0.0) other = true;
        }
        // A second -1 or +1 falls through to the last test above and sets other, as does a NaN, so
        // such rows are refused too.
        if (low < 0 || high < 0 || other)
            throw std::invalid_argument("Each constraint row must hold one -1 and one +1 and zeros elsewhere");
        relations.emplace_back(low, high);
    }
    m_coneProjAns = project(columnOf(y, 0), relations);
    return m_coneProjAns;
}

ConeProjection MultipleIsotonicRegression::project(const std::vector<double>& y, const std::vector<Relation>& relations) {
    const long n = static_cast<long>(y.size());
    const long m = static_cast<long>(relations.size());
    // With a floor of 1, small responses get an absolute tolerance of 1e-8; a largest response of
    // 500 gives 5e-6.
    double scale = 1.0;
    for (double v : y) scale = std::max(scale, std::fabs(v));
    const double tolerance = kProjectionTolerance * scale;

    ConeProjection result;
    result.cf.assign(at(n), 0.0);
    // Violation of each relation by the fitted values: positive when the first lies above the second.
    const auto largestViolation = [&](const std::vector<double>& theta, const std::vector<char>& skip) {
        // Returns the number of the worst relation, or -1 when none exceeds the tolerance. On a
        // tie the lower number wins, because the comparison is strict.
        long best = -1;
        double largest = tolerance;
        for (long i = 0; i < m; ++i) {
            if (skip[at(i)]) continue;
            const double s = theta[at(relations[at(i)].first)] - theta[at(relations[at(i)].second)];
            if (s > largest) {
                largest = s;
                best = i;
            }
        }
        return best;
    };
    std::vector<char> skip(at(m), 0);
    // The start is the relation the raw responses violate most. If there is none, the responses
    // are already monotone and are their own projection, with n degrees of freedom.
    long first = largestViolation(y, skip);
    if (first < 0) {
        result.theta = y;
        result.df = n;
        return result;
    }
    std::vector<long> active{first};
    Face face;
    const long cap = 10 * (m + n) + 100;
    // Example: responses 5, 1, 0 with relations (0,1) and (1,2). Relation 0 is violated by 4 and
    // enters first, giving 3, 3, 0; relation 1 is then violated by 3 and enters, giving 2, 2, 2
    // with coefficients 3 and 2. Nothing is negative or violated any more, and df is 3 - 2 = 1.
    for (long iteration = 0; iteration < cap; ++iteration) {
        face = solveFace(y, relations, active);
        const auto smallest = std::min_element(face.coefficients.begin(), face.coefficients.end());
        // A relation with a negative coefficient is dropped before another may join, and the face
        // is solved again, since the removal changes the means and the other coefficients.
        if (smallest != face.coefficients.end() && *smallest < -tolerance) {
            active.erase(active.begin() + (smallest - face.coefficients.begin()));
            continue;
        }
        // Relations already active, or joining two observations of one component, add nothing.
        for (long i = 0; i < m; ++i)
            skip[at(i)] = face.component[at(relations[at(i)].first)] == face.component[at(relations[at(i)].second)];
        const long next = largestViolation(face.theta, skip);
        if (next < 0) break;
        // Keeps the active list in ascending order, so that position h in the coefficients always
        // pairs with active[h].
        active.insert(std::lower_bound(active.begin(), active.end(), next), next);
    }
    // Solved again because the loop can also end at the cap, just after the active list has
    // changed; theta, df and coefficients then still belong to the same list.
    face = solveFace(y, relations, active);
    result.theta = face.theta;
    result.df = n - static_cast<long>(active.size());
    for (std::size_t h = 0; h < active.size(); ++h) {
        // There can be more relations than observations, while cf starts with n entries, so it
        // grows when a higher relation number is active.
        if (at(active[h]) >= result.cf.size()) result.cf.resize(at(active[h]) + 1, 0.0);
        result.cf[at(active[h])] = face.coefficients[h];
    }
    return result;
}

// ---- Fit and prediction ------------------------------------------------------------------------------------

namespace {

// The first cell without a finite number, as an alert; true when every cell holds one.
bool allFinite(const Matrix& M, const char* what) {
    for (long i = 0; i < M.getRowDimension(); ++i)
        for (long j = 0; j < M.getColumnDimension(); ++j)
            if (!std::isfinite(M.get(i, j))) {
                // Columns are counted from 1 in the message, and a matrix with a single column is
                // named without a number.
                const std::string name = M.getColumnDimension() > 1
                                             ? platform::stringWithFormat("%@ %ld", what, j + 1)
                                             : std::string(what);
                platform::alert(regressionmsg::kIsotonicError,
                                platform::stringWithFormat(regressionmsg::kIsotonicNotANumber, i + 1, name));
                return false;
            }
    return true;
}

}  // namespace

bool MultipleIsotonicRegression::multiso(const Matrix& X, const Matrix& Y, const Matrix& X0, bool decreasing) {
    // Cleared first, so that a refused input or a stop request during the test does not leave the
    // answer of an earlier fit behind.
    m_multisoAns = IsotonicAnswer();
    if (!allFinite(X, "predictor") || !allFinite(Y, "the response") || !allFinite(X0, "prediction point"))
        return false;
    const long p = X.getColumnDimension();
    const Matrix Z = X.cbind(Y);
    const IsotonicBasis basis = sparsebasis(Z, p);
    std::vector<Relation> pairs;
    for (long i = 0; i < basis.amat.getRowDimension(); ++i)
        pairs.emplace_back(static_cast<long>(basis.amat.get(i, 0)), static_cast<long>(basis.amat.get(i, 1)));
    const ConeProjection fit = project(columnOf(basis.y, 0), constraintsOf(pairs, decreasing));
    // monotest below stores its noise projections in the same member, so after this method returns
    // it holds the last of those, while the fit itself is kept in the answer.
    m_coneProjAns = fit;
    IsotonicAnswer answer;
    answer.theta = fit.theta;
    answer.df = fit.df;
    answer.cf = fit.cf;
    answer.y = basis.y;
    answer.xmat = basis.xmat;
    answer.thetap = decreasing ? getpredd(X0, basis.xmat, fit.theta) : getpred(X0, basis.xmat, fit.theta);
    // Sorts the same rows again through basisn, so the test's fitted values come in the same order
    // as theta.
    const MonotonicityTest test = monotest(X, Y, decreasing, 100);
    answer.pval = test.pval;
    answer.ytest = test.y;
    m_multisoAns = std::move(answer);
    return true;
}

namespace {

// For each row of X0: the extreme fitted values of the observations below and above it.
struct Neighbours {
    bool anyBelow = false;
    bool anyAbove = false;
    double lowestBelow = std::numeric_limits<double>::infinity();
    double highestBelow = -std::numeric_limits<double>::infinity();
    double lowestAbove = std::numeric_limits<double>::infinity();
    double highestAbove = -std::numeric_limits<double>::infinity();
};

Neighbours neighbours(const Matrix& X0, long row, const Matrix& xmat, const std::vector<double>& theta) {
    Neighbours nb;
    const long p = xmat.getColumnDimension();
    for (long i = 0; i < xmat.getRowDimension(); ++i) {
        // theta must be in the row order of xmat. The two tests below are independent: an
        // observation can count as below, above, both or neither.
        const double t = theta[at(i)];
        if (notAbove(xmat, i, X0, row, p, kPredictionTolerance)) {
            nb.anyBelow = true;
            nb.lowestBelow = std::min(nb.lowestBelow, t);
            nb.highestBelow = std::max(nb.highestBelow, t);
        }
        if (notAbove(X0, row, xmat, i, p, kPredictionTolerance)) {
            nb.anyAbove = true;
            nb.lowestAbove = std::min(nb.lowestAbove, t);
            nb.highestAbove = std::max(nb.highestAbove, t);
        }
    }
    return nb;
}

std::vector<double> predict(const Matrix& X0, const Matrix& xmat, const std::vector<double>& theta, bool decreasing) {
    // With no observations the extremes are never used, because no point then has a neighbour; the
    // zeros only avoid reading an empty range.
    const double lowest = theta.empty() ? 0.0 : *std::min_element(theta.begin(), theta.end());
    const double highest = theta.empty() ? 0.0 : *std::max_element(theta.begin(), theta.end());
    std::vector<double> predictions;
    for (long r = 0; r < X0.getRowDimension(); ++r) {
        const Neighbours nb = neighbours(X0, r, xmat, theta);
        // A point with neighbours on one side gets the extreme of the whole fit on its open side.
        // Between both sides it gets the midpoint of the tightest bounds, without regard to
        // distance: increasing fitted values 1 at x = 0 and 3 at x = 10 give 2 at x = 4.
        double value;
        if (!nb.anyBelow && nb.anyAbove) value = decreasing ? highest : lowest;
        else if (nb.anyBelow && !nb.anyAbove) value = decreasing ? lowest : highest;
        else if (!nb.anyBelow) value = decreasing ? -std::numeric_limits<double>::infinity()
                                                  : std::numeric_limits<double>::infinity();
        else value = decreasing ? (nb.lowestBelow + nb.highestAbove) / 2.0 : (nb.highestBelow + nb.lowestAbove) / 2.0;
        predictions.push_back(value);
    }
    return predictions;
}

}  // namespace

std::vector<double> MultipleIsotonicRegression::getpred(const Matrix& X0, const Matrix& xmat,
                                                        const std::vector<double>& theta) {
    return predict(X0, xmat, theta, false);
}

std::vector<double> MultipleIsotonicRegression::getpredd(const Matrix& X0, const Matrix& xmat,
                                                         const std::vector<double>& theta) {
    return predict(X0, xmat, theta, true);
}

// ---- Monotonicity test -------------------------------------------------------------------------------------

MonotonicityTest MultipleIsotonicRegression::monotest(const Matrix& X, const Matrix& Y, bool decreasing, long runs) {
    // Compares the share of variation explained by the monotone fit with its distribution under a
    // constant mean, a mixture of beta distributions. The mixture weights have no simple formula
    // for a general order, so they are estimated by projecting noise; the p-value therefore
    // depends on the random draws.
    const long p = X.getColumnDimension();
    const long n = X.getRowDimension();
    const IsotonicBasis basis = basisn(X.cbind(Y), p);
    std::vector<Relation> pairs;
    for (long i = 0; i < basis.amat.getRowDimension(); ++i) {
        long a = -1;
        long b = -1;
        // Recovers the pair from the signs in the dense row: -1 marks the lower end, +1 the upper.
        for (long j = 0; j < n; ++j) {
            if (basis.amat.get(i, j) < 0.0) a = j;
            else if (basis.amat.get(i, j) > 0.0) b = j;
        }
        pairs.emplace_back(a, b);
    }
    const auto relations = constraintsOf(pairs, decreasing);
    const std::vector<double> y = columnOf(basis.y, 0);
    MonotonicityTest test;
    test.y = project(y, relations).theta;

    // Null weights: h[d] is the share of noise fits with d level sets beyond the constant one.
    std::vector<double> h(at(n), 0.0);
    std::vector<double> noise(at(n));
    for (long run = 0; run < runs; ++run) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        if (run % 20 == 0 && runs > 20)
            platform::setMessage(platform::stringWithFormat("Monotonicity test: run %ld of %ld", run + 1, runs));
        for (double& z : noise) z = Utilities::nextGaussian();
        ConeProjection projection = project(noise, relations);
        // df counts the components of the projection, so df - 1 is the number of levels beyond a
        // constant. It is read before the projection is moved into the member below.
        const long d = std::clamp(projection.df - 1, 0L, n - 1);
        h[at(d)] += 1.0;
        m_coneProjAns = std::move(projection);
    }
    for (double& weight : h) weight /= static_cast<double>(runs);

    double mean = 0.0;
    for (double v : y) mean += v;
    mean /= static_cast<double>(n);
    double sse0 = 0.0;
    double sse1 = 0.0;
    for (long i = 0; i < n; ++i) {
        sse0 += (y[at(i)] - mean) * (y[at(i)] - mean);
        sse1 += (y[at(i)] - test.y[at(i)]) * (y[at(i)] - test.y[at(i)]);
    }
    if (!(sse0 > 0.0) || n < 2) {
        // Responses that do not vary leave nothing to test.
        test.pval = std::numeric_limits<double>::quiet_NaN();
        m_monoTestAns = test;
        return test;
    }
    // Near 0 the monotone fit explains no more than the mean, near 1 it explains nearly
    // everything. The clamp removes rounding that would leave the range of a beta variable.
    const double x = std::clamp((sse0 - sse1) / sse0, 0.0, 1.0);
    // Starts at n - 2 because at d = n - 1 the second beta parameter would be 0, then skips
    // trailing levels of negligible weight to save distribution calls.
    long k = n - 2;
    while (k > 0 && !(h[at(k)] > 1e-8)) --k;
    // Noise fits that came out constant explain nothing, so their statistic is 0, which is at most
    // x with certainty: their weight counts in full.
    double s = h[0];
    ZoridStatDistributions distributions;
    for (long d = 1; d <= k; ++d) {
        // For n = 10 and d = 3 the parameters are 1.5 and 3.
        const double alpha = static_cast<double>(d) / 2.0;
        const double beta = static_cast<double>(n - d - 1) / 2.0;
        distributions.calculateCDFProbabilities(
            "Beta", 0.0, x, {{"minrange", -3.0}, {"maxrange", 3.0}, {"x", x}, {"alpha", alpha}, {"beta", beta}});
        const auto& probabilities = distributions.intervalProbabilities();
        const auto found = probabilities.find("cdfHigh");
        if (found != probabilities.end()) s += h[at(d)] * found->second;
    }
    // s is the weighted probability of a statistic up to x, so the complement is the chance of a
    // larger one under a constant mean.
    test.pval = 1.0 - s;
    m_monoTestAns = test;
    return test;
}

}  // namespace norvatek
