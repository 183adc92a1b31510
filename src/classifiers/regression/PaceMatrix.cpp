/*
 * Reduces a matrix to triangular form in place over a list of column numbers, orders those columns
 * by how much of a response they explain, and solves least squares problems with non-negative
 * coefficients. One step, steplsqr, does the work for both: it adjoins a column by a reflection or
 * moves one back out by rotations. lsqrSelection runs lsqr, then forward where it is needed, then
 * backward, while nnls alternates the same step with rsolve. Columns keep their place in storage
 * and only list entries move, so the matrix, the response b and the list describe one state and
 * must be passed on together.
 */
#include "classifiers/regression/PaceMatrix.h"

#include "classifiers/regression/RegressionMessages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace norvatek {

namespace {

// The visible rows times a factor (the element block may hold hidden rows beyond them).
PaceMatrix scaledCopy(const PaceMatrix& source, double factor) {
    // The factor is applied to a fresh copy, so the source keeps its values.
    PaceMatrix result = source.copyVisible();
    for (long i = 0; i < result.getRowDimension(); ++i)
        for (long j = 0; j < result.getColumnDimension(); ++j) result.setTimes(i, j, factor);
    return result;
}

}  // namespace

PaceMatrix PaceMatrix::column(const std::vector<double>& values) {
    PaceMatrix result(static_cast<long>(values.size()), 1);
    for (std::size_t i = 0; i < values.size(); ++i) result.set(static_cast<long>(i), 0, values[i]);
    return result;
}

PaceMatrix PaceMatrix::copyVisible() const {
    const long m = getRowDimension();
    const long n = getColumnDimension();
    PaceMatrix result(m, n);
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < n; ++j) result.set(i, j, get(i, j));
    return result;
}

// ---- Elements and blocks ---------------------------------------------------------------------------------

void PaceMatrix::setMatrix(long i0, long i1, long j0, long j1, double v) {
    for (long i = i0; i <= i1; ++i)
        for (long j = j0; j <= j1; ++j) set(i, j, v);
}

void PaceMatrix::setColumnValues(long i0, long i1, long j, const std::vector<double>& values) {
    for (long i = i0; i <= i1; ++i) set(i, j, values[static_cast<std::size_t>(i - i0)]);
}

void PaceMatrix::setMatrix(const std::vector<double>& values, bool rowFirst) {
    const long m = getRowDimension();
    const long n = getColumnDimension();
    if (static_cast<long>(values.size()) != m * n) {
        platform::alert(regressionmsg::kMatrixError, regressionmsg::kSizesNotMatch);
        return;
    }
    // For 2 rows and 3 columns, value 4 goes to (4 / 3, 4 % 3) = (1, 1) row first and to (4 % 2, 4
    // / 2) = (0, 2) column first. With no rows or no columns the loop does not run, so nothing is
    // divided by zero.
    for (long k = 0; k < m * n; ++k) {
        const double v = values[static_cast<std::size_t>(k)];
        if (rowFirst) set(k / n, k % n, v);
        else set(k % m, k / m, v);
    }
}

double PaceMatrix::maxAbs() const {
    double result = 0.0;
    for (long i = 0; i < getRowDimension(); ++i)
        for (long j = 0; j < getColumnDimension(); ++j) result = std::max(result, std::fabs(get(i, j)));
    return result;
}

// Row i0 is read before the loop, so the range must hold at least that row; the same goes for
// minAbs, which has no neutral start value.
double PaceMatrix::maxAbs(long i0, long i1, long j) const {
    double result = std::fabs(get(i0, j));
    for (long i = i0 + 1; i <= i1; ++i) result = std::max(result, std::fabs(get(i, j)));
    return result;
}

double PaceMatrix::minAbs(long i0, long i1, long j) const {
    double result = std::fabs(get(i0, j));
    for (long i = i0 + 1; i <= i1; ++i) result = std::min(result, std::fabs(get(i, j)));
    return result;
}

bool PaceMatrix::isEmpty() const {
    return getRowDimension() == 0 || getColumnDimension() == 0 || elements().empty();
}

std::vector<double> PaceMatrix::getColumn(long j) const {
    // Without rows the range is 0 to -1, which the ranged form answers with an empty vector.
    return getColumn(0, getRowDimension() - 1, j);
}

std::vector<double> PaceMatrix::getColumn(long i0, long i1, long j) const {
    std::vector<double> values;
    if (i1 < i0) return values;
    values.reserve(static_cast<std::size_t>(i1 - i0 + 1));
    for (long i = i0; i <= i1; ++i) values.push_back(get(i, j));
    return values;
}

double PaceMatrix::times(long i, long j0, long j1, const Matrix& B, long l) const {
    double s = 0.0;
    // B is read at row j itself, not at j - j0, so its rows j0 to j1 must line up with the
    // receiver's columns of the same numbers.
    for (long j = j0; j <= j1; ++j) s += get(i, j) * B.get(j, l);
    return s;
}

double PaceMatrix::sum2(long a, long k0, long k1, bool alongColumn) const {
    double s = 0.0;
    if (alongColumn) {
        for (long i = k0; i <= k1; ++i) s += get(i, a) * get(i, a);
    } else {
        for (long j = k0; j <= k1; ++j) s += get(a, j) * get(a, j);
    }
    return s;
}

std::vector<double> PaceMatrix::sum2(bool alongColumns) const {
    const long m = getRowDimension();
    const long n = getColumnDimension();
    std::vector<double> sums;
    if (alongColumns) {
        for (long j = 0; j < n; ++j) sums.push_back(sum2(j, 0, m - 1, true));
    } else {
        for (long i = 0; i < m; ++i) sums.push_back(sum2(i, 0, n - 1, false));
    }
    return sums;
}

PaceMatrix PaceMatrix::rbind(const PaceMatrix& B) const {
    const long n = getColumnDimension();
    if (B.getColumnDimension() != n)
        platform::alert(regressionmsg::kRowBindingError, regressionmsg::kUnequalColumns);
    // The alert does not end the call. The result keeps the receiver's column count: columns that
    // B lacks stay 0 in B's rows, and surplus columns of B are left out.
    const long cols = std::min(n, B.getColumnDimension());
    const long m = getRowDimension();
    PaceMatrix result(m + B.getRowDimension(), n);
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < cols; ++j) result.set(i, j, get(i, j));
    for (long i = 0; i < B.getRowDimension(); ++i)
        for (long j = 0; j < cols; ++j) result.set(m + i, j, B.get(i, j));
    return result;
}

PaceMatrix PaceMatrix::cbind(const PaceMatrix& B) const {
    const long m = getRowDimension();
    if (B.getRowDimension() != m)
        platform::alert(regressionmsg::kColumnBindingError, regressionmsg::kUnequalRows);
    // As in rbind, the call goes on after the alert: the result has the receiver's row count, rows
    // that B lacks stay 0 in B's columns, and surplus rows of B are left out.
    const long rows = std::min(m, B.getRowDimension());
    const long n = getColumnDimension();
    PaceMatrix result(m, n + B.getColumnDimension());
    for (long i = 0; i < rows; ++i) {
        for (long j = 0; j < n; ++j) result.set(i, j, get(i, j));
        for (long j = 0; j < B.getColumnDimension(); ++j) result.set(i, n + j, B.get(i, j));
    }
    return result;
}

Matrix PaceMatrix::randomNormal(long r, long c) {
    Matrix result(r, c);
    // Draws are taken row after row, so the loop order fixes which draw of the generator lands in
    // which element.
    for (long i = 0; i < r; ++i)
        for (long j = 0; j < c; ++j) result.set(i, j, Utilities::nextGaussian());
    return result;
}

std::string PaceMatrix::toText() const {
    if (isEmpty()) return "null matrix";
    const long m = getRowDimension();
    const long n = getColumnDimension();
    std::vector<long> lengths(static_cast<std::size_t>(n));
    for (long j = 0; j < n; ++j) lengths[static_cast<std::size_t>(j)] = static_cast<long>(fmt::sprintf("%f", get(0, j)).size());
    // Blocks of columns, each narrower than 80 characters.
    std::vector<std::pair<long, long>> blocks;
    long first = 0;
    long total = 0;
    for (long j = 0; j < n; ++j) {
        const long length = lengths[static_cast<std::size_t>(j)];
        // Lengths come from row 0, plus one for the blank. With lengths of 8, eight columns take
        // 72 characters and a ninth would make 81, so it opens a new block. The test on j > first
        // keeps an overlong column at the start of a block from leaving an empty block behind.
        if (total + length + 1 >= 80) {
            if (j > first) blocks.emplace_back(first, j);
            first = j;
            total = 0;
        }
        total += length + 1;
    }
    blocks.emplace_back(first, n);
    const long width = lengths.back();
    std::string text;
    for (const auto& [from, to] : blocks) {
        for (long i = 0; i < m; ++i) {
            for (long j = from; j < to; ++j) text += " " + Utilities::doubleToString(get(i, j), width, 4);
            text += "\n";
        }
        text += "\n";
    }
    return text;
}

// ---- Householder and Givens steps --------------------------------------------------------------------------

std::array<double, 2> PaceMatrix::h1(long j, long k) {
    const double ss = sum2(j, k, getRowDimension() - 1, true);
    // The sign of s is opposite to that of the pivot, so subtracting s adds two magnitudes and
    // loses no digits. For a column (3, 4), ss is 25, s is -5 and the stored pivot becomes 8.
    const double s = get(k, j) >= 0.0 ? -std::sqrt(ss) : std::sqrt(ss);
    set(k, j, get(k, j) - s);
    // The pivot is read back after its change, so h is minus half the squared length of the stored
    // vector: for (8, 4) it is 8 * -5 = -40. An all-zero column gives h = 0, which h2 tests for.
    return {s, get(k, j) * s};
}

void PaceMatrix::h2(long j, long k, double h, PaceMatrix& Y, long l) const {
    // A column with nothing left below row k reflects nothing.
    if (h == 0.0) return;
    const long m = getRowDimension();
    double t = 0.0;
    // Reflects y into y + u (u'y / h), with u the stored vector. With u = (8, 4) and h = -40, y =
    // (3, 4) gives t = 40 / -40 = -1 and becomes (-5, 0), the column that h1 started from reduced
    // to s. Y may be the receiver itself as long as l is another column, since u must stay
    // unchanged during the update.
    for (long i = k; i < m; ++i) t += get(i, j) * Y.get(i, l);
    t /= h;
    for (long i = k; i < m; ++i) Y.set(i, l, Y.get(i, l) + get(i, j) * t);
}

std::array<double, 2> PaceMatrix::g1(double x, double y) {
    // The hypotenuse is formed without squaring the arguments openly, so large values do not
    // overflow on the way. For (3, 4) the rotation is [0.6, 0.8].
    const double r = std::hypot(x, y);
    if (r != 0.0) return {x / r, y / r};
    return {1.0, 0.0};
}

void PaceMatrix::g2(const std::array<double, 2>& cs, long i, long k, long j) {
    // Both old values are read first because each new value needs both. With [0.6, 0.8], a = 3 and
    // b = 4, row k gets 2.4 - 2.4 = 0 and row i gets 3.2 + 1.8 = 5.
    const double a = get(i, j);
    const double b = get(k, j);
    set(k, j, cs[0] * b - cs[1] * a);
    set(i, j, cs[1] * b + cs[0] * a);
}

// ---- Decomposition over a column list ---------------------------------------------------------------------

void PaceMatrix::steplsqr(PaceMatrix& b, ColumnList& pvt, long ks, long j, bool adjoin) {
    const long length = static_cast<long>(pvt.size());
    if (adjoin) {
        // The column number is taken before the swap, since list position j names another column
        // afterwards.
        const long t = pvt[static_cast<std::size_t>(j)];
        std::swap(pvt[static_cast<std::size_t>(ks)], pvt[static_cast<std::size_t>(j)]);
        const auto [s, h] = h1(t, ks);
        // Column t holds the reflection vector from here until the response has been reflected
        // too; only then may its R entry s and the zeros below replace that vector. The columns
        // before position ks need no update, as they are already 0 from row ks down.
        for (long i = ks + 1; i < length; ++i) h2(t, ks, h, *this, pvt[static_cast<std::size_t>(i)]);
        h2(t, ks, h, b, 0);
        set(ks, t, s);
        for (long i = ks + 1; i < getRowDimension(); ++i) set(i, t, 0.0);
        return;
    }
    const long e = ks - 1;
    const long moved = pvt[static_cast<std::size_t>(j)];
    // The columns between close the gap by one position, so each of them now reaches one row below
    // the diagonal. With ks = 3 and j = 0 the list a, b, c becomes b, c, a, where b fills rows 0
    // and 1 and c rows 0 to 2.
    for (long i = j; i < e; ++i) pvt[static_cast<std::size_t>(i)] = pvt[static_cast<std::size_t>(i + 1)];
    pvt[static_cast<std::size_t>(e)] = moved;
    for (long q = j; q < e; ++q) {
        const long column = pvt[static_cast<std::size_t>(q)];
        const auto cs = g1(get(q, column), get(q + 1, column));
        // Turning rows q and q + 1 clears the entry below the diagonal of the column at position
        // q. Earlier columns are 0 in both rows and can be skipped, but the columns beyond ks must
        // be turned as well, or they would no longer match the rows of R.
        for (long i = q; i < length; ++i) g2(cs, q, q + 1, pvt[static_cast<std::size_t>(i)]);
        for (long c = 0; c < b.getColumnDimension(); ++c) b.g2(cs, q, q + 1, c);
    }
}

void PaceMatrix::lsqr(PaceMatrix& b, ColumnList& pvt, long k0) {
    const long m = getRowDimension();
    long count = 0;
    for (long i = 0; i < k0; ++i) {
        // Only rows from count down are summed: what the columns already taken cannot express.
        // Once count reaches m the sum is empty, so any further forced column is dropped.
        if (sum2(pvt[static_cast<std::size_t>(i)], count, m - 1, true) > 1e-15) {
            steplsqr(b, pvt, count, i, true);
            ++count;
        } else {
            // The next column slides into position i, so the index steps back to meet it and the
            // forced range shrinks. The caller's k0 is a separate copy and keeps its value.
            pvt.erase(pvt.begin() + i);
            --k0;
            --i;
        }
    }
    // The bound is worked out anew each round because erasing shortens the list. At most m
    // positions are visited, so with more columns than rows the list can stay longer than the
    // rank.
    for (long a = k0; a < std::min(static_cast<long>(pvt.size()), m);) {
        if (sum2(pvt[static_cast<std::size_t>(a)], count, m - 1, true) > 1e-36) {
            steplsqr(b, pvt, count, a, true);
            ++count;
            ++a;
        } else {
            pvt.erase(pvt.begin() + a);
        }
    }
    // The rows past count remain in the element block and hold the residual part of b.
    setRowDimension(count);
    b.setRowDimension(count);
}

void PaceMatrix::lsqrSelection(PaceMatrix& b, ColumnList& pvt, long k0) {
    // Both sizes are taken before lsqr, which lowers the row count and may shorten the list; the
    // choice of forward selection rests on the original shape.
    const long m = getRowDimension();
    const long p = static_cast<long>(pvt.size());
    lsqr(b, pvt, k0);
    // Dropped columns can leave fewer entries than were forced, so the bound is cut to the list
    // length.
    k0 = std::min(k0, static_cast<long>(pvt.size()));
    if (needsForwardSelection(m, p)) forward(b, pvt, k0);
    // With more columns than rows only the columns in R carry coordinates; the others cannot be
    // eliminated against rows that do not exist.
    if (static_cast<long>(pvt.size()) > getRowDimension()) pvt.resize(static_cast<std::size_t>(getRowDimension()));
    backward(b, pvt, static_cast<long>(pvt.size()), k0);
}

void PaceMatrix::forward(PaceMatrix& b, ColumnList& pvt, long k0) {
    for (long k = k0; k < std::min(static_cast<long>(pvt.size()), getRowDimension()); ++k) {
        // The stop test comes between steps, so the exception leaves the matrix, b and the list
        // consistent with each other but only partly reordered.
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        steplsqr(b, pvt, k, mostExplainingColumn(b, pvt, k), true);
    }
}

void PaceMatrix::backward(PaceMatrix& b, ColumnList& pvt, long ks, long kt) {
    // Each round puts the weakest column of positions kt to ks - 1 last and then leaves it out of
    // the next comparison. With ks = 4 and kt = 1, positions 3, 2 and 1 are settled in that order.
    // Positions below kt keep their columns, and the list is not shortened.
    for (; ks > kt; --ks) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        steplsqr(b, pvt, ks, leastExplainingColumn(b, pvt, ks, kt), false);
    }
}

long PaceMatrix::mostExplainingColumn(const PaceMatrix& b, const ColumnList& pvt, long k) const {
    long best = k;
    double most = columnResponseExplanation(b, pvt, k, k);
    for (long j = k + 1; j < static_cast<long>(pvt.size()); ++j) {
        const double explained = columnResponseExplanation(b, pvt, j, k);
        // The strict comparison keeps the earliest position on a tie, so equal columns cause no
        // swap with position k.
        if (explained > most) {
            most = explained;
            best = j;
        }
    }
    return best;
}

long PaceMatrix::leastExplainingColumn(const PaceMatrix& b, const ColumnList& pvt, long ks, long kt) const {
    long best = ks - 1;
    double least = columnResponseExplanation(b, pvt, ks - 1, ks);
    for (long j = kt; j < ks - 1; ++j) {
        const double explained = columnResponseExplanation(b, pvt, j, ks);
        // Ties go to the position scanned last, so of three equal columns at 0, 1 and 2 with ks =
        // 3, position 1 is chosen.
        if (explained <= least) {
            least = explained;
            best = j;
        }
    }
    return best;
}

double PaceMatrix::columnResponseExplanation(const PaceMatrix& b, const ColumnList& pvt, long j, long k) const {
    const auto col = [&pvt](long position) { return pvt[static_cast<std::size_t>(position)]; };
    double C = 0.0;
    if (j == k - 1) {
        // The column is already last, so its share is simply the response coordinate in its own
        // row.
        C = b.get(j, 0);
    } else if (j < k - 1) {
        // The rotations that would carry column j to position k - 1, applied to the response alone.
        std::vector<double> u(static_cast<std::size_t>(k), 0.0);
        // u starts as row j of R and stands for the row that the rotations would carry downwards,
        // so neither the matrix nor b is changed by the trial.
        for (long i = j + 1; i < k; ++i) u[static_cast<std::size_t>(i)] = get(j, col(i));
        C = b.get(j, 0);
        for (long q = j + 1; q < k; ++q) {
            // Each rotation merges the carried row with row q and passes the remainder on, in u
            // for the columns and in C for the response. With j = 0, k = 2, a second column of (3,
            // 4) and a response of (1, 2), the rotation is [0.6, 0.8], C becomes 0.6 * 2 - 0.8 * 1
            // = 0.4 and the answer is 0.16.
            const auto [c, s] = g1(u[static_cast<std::size_t>(q)], get(q, col(q)));
            for (long i = q + 1; i < k; ++i)
                u[static_cast<std::size_t>(i)] = c * get(q, col(i)) - s * u[static_cast<std::size_t>(i)];
            C = c * b.get(q, 0) - s * C;
        }
    } else {
        const long last = std::min(getRowDimension() - 1, j);
        double xy = 0.0;
        double xx = 0.0;
        // For a column not yet placed, the response rows from k on are projected onto the column's
        // part in the same rows. A part of (3, 4) against (1, 2) gives 11 / 5 = 2.2, squared 4.84.
        for (long i = k; i <= last; ++i) {
            const double x = get(i, col(j));
            xy += x * b.get(i, 0);
            xx += x * x;
        }
        // A column with nothing left explains nothing.
        C = xx > 0.0 ? xy / std::sqrt(xx) : 0.0;
    }
    return C * C;
}

void PaceMatrix::positiveDiagonal(PaceMatrix& b, const ColumnList& pvt) {
    const long length = std::min(static_cast<long>(pvt.size()), getRowDimension());
    for (long i = 0; i < length; ++i) {
        if (get(i, pvt[static_cast<std::size_t>(i)]) < 0.0) {
            // Negating a whole row of R together with its response leaves the equation unchanged.
            // Positions before i hold 0 in this row, so the loop can start at the diagonal.
            for (long l = i; l < static_cast<long>(pvt.size()); ++l) setTimes(i, pvt[static_cast<std::size_t>(l)], -1.0);
            b.setTimes(i, 0, -1.0);
        }
    }
}

void PaceMatrix::rsolve(PaceMatrix& B, const ColumnList& pvt, long kp) const {
    if (kp != 0) {
        const auto col = [&pvt](long position) { return pvt[static_cast<std::size_t>(position)]; };
        for (long c = 0; c < B.getColumnDimension(); ++c) {
            // Solves from the last row upwards, overwriting B, so each row finds the later
            // unknowns ready. For rows (2, 1) and (0, 4) with right side (4, 8), the second
            // unknown is 2 and the first (4 - 2) / 2 = 1. The first kp diagonal entries must not
            // be 0.
            B.set(kp - 1, c, B.get(kp - 1, c) / get(kp - 1, col(kp - 1)));
            for (long i = kp - 2; i >= 0; --i) {
                double s = B.get(i, c);
                for (long l = i + 1; l < kp; ++l) s -= get(i, col(l)) * B.get(l, c);
                B.set(i, c, s / get(i, col(i)));
            }
        }
    }
    B.setRowDimension(kp);
}

// ---- Non-negative least squares ----------------------------------------------------------------------------

std::optional<std::vector<double>> PaceMatrix::nnls(PaceMatrix& b, ColumnList& pvt) {
    return nnls(b, pvt, 3 * static_cast<long>(pvt.size()));
}

std::optional<std::vector<double>> PaceMatrix::nnls(PaceMatrix& b, ColumnList& pvt, long maxPasses) {
    const long N = static_cast<long>(pvt.size());
    if (N == 0) {
        platform::alert(regressionmsg::kLinearSquaresError, regressionmsg::kNotConverged);
        return std::nullopt;
    }
    setColumnDimension(N);
    const long m = getRowDimension();
    // Positions 0 to j - 1 of the list are the passive columns, whose coefficients stand at the
    // same positions of x; the columns from j on have coefficient 0.
    long j = 0;
    std::vector<double> x(static_cast<std::size_t>(N), 0.0);
    PaceMatrix z(N, 1);
    const auto at = [](long i) { return static_cast<std::size_t>(i); };
    // A pass ends with its finish test, so the last allowed pass can still finish.
    for (long pass = 1;; ++pass) {
        if (j >= N) break;
        long L = -1;
        double largest = 0.0;
        for (long k = j; k < N; ++k) {
            double w = 0.0;
            // The passive columns fit rows 0 to j - 1 exactly, so the residual lives in the rows
            // from j on. Its product with a column is positive when raising that coefficient from
            // 0 would lower the error; if no column has one, the solution is optimal.
            for (long i = j; i < m; ++i) w += b.get(i, 0) * get(i, pvt[at(k)]);
            if (w > 0.0 && (L < 0 || w > largest)) {
                largest = w;
                L = k;
            }
        }
        if (L < 0) break;
        if (pass > maxPasses) {
            platform::alert(regressionmsg::kLinearSquaresError, regressionmsg::kNotConverged);
            return std::nullopt;
        }
        std::swap(pvt[at(j)], pvt[at(L)]);
        // The coefficients are kept by list position, so x must follow every move made in pvt.
        std::swap(x[at(j)], x[at(L)]);
        x[at(j)] = 0.0;
        steplsqr(b, pvt, j, j, true);
        ++j;
        while (j > 0) {
            // rsolve cut the row count of z in the round before, so it is restored first. z takes
            // a copy of the response because the solve overwrites its right side.
            z.setRowDimension(N);
            for (long i = 0; i < j; ++i) z.set(i, 0, b.get(i, 0));
            rsolve(z, pvt, j);
            // Ratios lie between 0 and 1, so 2.0 means that no coefficient blocks the full step.
            // If x and z are both 0 the ratio is NaN, the comparison fails and the coefficient
            // does not block.
            double alpha = 2.0;
            long kmin = -1;
            for (long l = 0; l < j; ++l) {
                const double zl = z.get(l, 0);
                if (zl <= 0.0) {
                    const double ratio = x[at(l)] / (x[at(l)] - zl);
                    if (alpha > ratio) {
                        alpha = ratio;
                        kmin = l;
                    }
                }
            }
            if (alpha > 1.5) {
                for (long i = 0; i < j; ++i) x[at(i)] = z.get(i, 0);
                break;
            }
            // Moves x towards z just until the first coefficient reaches 0: x = (1, 2) and z =
            // (-3, 4) give alpha 0.25 and x = (0, 2.5). Going downwards matters, since removing
            // kmin shifts only higher positions, which have already been updated.
            for (long l = j - 1; l >= 0; --l) {
                if (l == kmin) {
                    // Set to 0 outright, so rounding cannot leave a small remainder. The column
                    // then moves to the end of the passive block, x closes the gap in the same
                    // way, and lowering j puts the column outside.
                    x[at(l)] = 0.0;
                    steplsqr(b, pvt, j, kmin, false);
                    for (long i = kmin; i < j - 1; ++i) x[at(i)] = x[at(i + 1)];
                    x[at(j - 1)] = 0.0;
                    --j;
                } else {
                    x[at(l)] += alpha * (z.get(l, 0) - x[at(l)]);
                }
            }
        }
    }
    pvt.resize(at(j));
    x.resize(at(j));
    return x;
}

std::optional<std::vector<double>> PaceMatrix::nnlse(const PaceMatrix& b, const PaceMatrix& C, const PaceMatrix& d,
                                                      ColumnList& pvt) const {
    // The problem is scaled down instead of the constraints up. With largest elements of 1 in the
    // constraints and 100 in the problem, eps is 1e-12 and the problem's largest element becomes
    // 1e-10.
    const double scale = std::max(b.maxAbs(), maxAbs());
    // An all-zero problem leaves only the constraints to satisfy; any weight serves.
    const double eps = scale > 0.0 ? std::max(C.maxAbs(), d.maxAbs()) * 1e-10 / scale : 1.0;
    // The solve runs on stacked copies, so the receiver and b stay as they are; only pvt is
    // changed for the caller.
    PaceMatrix stacked = C.rbind(scaledCopy(*this, eps));
    PaceMatrix response = d.rbind(scaledCopy(b, eps));
    return stacked.nnls(response, pvt);
}

std::optional<std::vector<double>> PaceMatrix::nnlse1(const PaceMatrix& b, ColumnList& pvt) const {
    const long N = static_cast<long>(pvt.size());
    // A single row of ones with right side 1 states the sum. The list must be as long as the
    // receiver has columns, or the stacking raises the unequal columns alert.
    PaceMatrix C(1, N, 1.0);
    PaceMatrix d(1, b.getColumnDimension(), 1.0);
    return nnlse(b, C, d, pvt);
}

}  // namespace norvatek
