// Econometric family of Matrix: distinct values of a vector, a copy sorted by one column, row trimming,
// row or column extremes, reshaping, selection by a boolean vector, cross tabulation of two discrete
// variables, the inverse of G'G, and arrays of matrices.
//
// Missing values are NA; NaN is a value, but one that equals nothing, itself included: two NaN are two
// distinct values. Sorts use strict weak orderings that put NaN last.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"

namespace norvatek {

using family::isNull;
using family::newMatrix;
using family::setErr;

namespace {

// Ascending, NaN after every number.
bool lessNaNLast(double a, double b) {
    // Testing a first makes two NaN equivalent in the ordering, as std::sort requires; the plain <
    // alone would break its rules.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

// Sorted values: 1 plus the neighbouring pairs that differ (a NaN differs from everything).
long count_distinct_values(const std::vector<double>& sorted) {
    if (sorted.empty()) return 0;
    long m = 1;
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (!(sorted[i] == sorted[i - 1])) ++m;
    return m;
}

// Stricter than the NA test in matrix_values: here NaN is left out as well.
bool usable(double x) {
    return x != NADBL && !std::isnan(x);
}

}  // namespace

// ---- Distinct values -----------------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_values(const MatrixPtr& x, long n, int opt, long* err) {
    // Only the first n elements of column 0 are used, so n may not exceed the row count.
    if (n < 1 || isNull(x) || n > x->m_m) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        if (x->get(i, 0) != NADBL) values.push_back(x->get(i, 0));
    if (values.empty()) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end(), lessNaNLast);
    // This count sizes out, so both branches below must write exactly m values. For 3, 1, 3, NaN,
    // NaN it is 4: the sorted form is 1, 3, NaN, NaN and the other 3, 1, NaN, NaN.
    const long m = count_distinct_values(sorted);
    auto out = newMatrix(m, 1);
    long k = 0;
    if (opt & kValuesSorted) {
        out->set(k++, 0, sorted[0]);
        // Comparing with the last value written is enough, since equal values are neighbours after
        // the sort.
        for (std::size_t i = 1; i < sorted.size(); ++i)
            if (!(sorted[i] == out->get(k - 1, 0))) out->set(k++, 0, sorted[i]);
    } else {
        // Order of first appearance; the values already written are kept sorted for the look-up.
        std::vector<double> seen;
        for (double v : values) {
            const auto at = std::lower_bound(seen.begin(), seen.end(), v, lessNaNLast);
            if (!std::isnan(v) && at != seen.end() && *at == v) continue;
            // NaN is written to out but kept away from seen, as it can never match a later value.
            if (!std::isnan(v)) seen.insert(at, v);
            out->set(k++, 0, v);
        }
    }
    return out;
}

// ---- Sorting by a column -------------------------------------------------------------------------------------

long Matrix::compare_rows(const MatrixSortRecord& a, const MatrixSortRecord& b) {
    // Returns 1, -1 or 0 like a three-way comparison. Equal keys, two NaN included, fall back on
    // the original row number, so matrix_sort_by_column keeps tied rows in their old order
    // although std::sort itself is not stable.
    if (lessNaNLast(b.key, a.key)) return 1;
    if (lessNaNLast(a.key, b.key)) return -1;
    return (a.row > b.row) - (a.row < b.row);
}

MatrixPtr Matrix::matrix_sort_by_column(const MatrixPtr& A, long k, long* err) {
    if (isNull(A) || k < 0 || k >= A->m_n) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    std::vector<MatrixSortRecord> records(static_cast<std::size_t>(A->m_m));
    for (long i = 0; i < A->m_m; ++i) records[i] = {A->get(i, k), i};
    std::sort(records.begin(), records.end(),
              [](const MatrixSortRecord& a, const MatrixSortRecord& b) { return compare_rows(a, b) < 0; });
    // Starts from a full copy, so whatever else the matrix carries goes along; the rows, and the
    // row names if there are any, are then rewritten in sorted order.
    auto out = std::make_shared<Matrix>(*A);
    for (long j = 0; j < A->m_m; ++j) {
        const long i = records[j].row;
        // Elements lie row after row in m_block, so row i starts at i * m_n and moves as one
        // piece.
        std::copy_n(A->m_block.begin() + i * A->m_n, A->m_n, out->m_block.begin() + j * A->m_n);
    }
    if (!A->m_rowNames.empty()) {
        out->m_rowNames.resize(A->m_rowNames.size());
        for (long j = 0; j < A->m_m; ++j) out->m_rowNames[j] = A->m_rowNames[records[j].row];
    }
    return out;
}

// ---- Trimming, extremes, reshaping ---------------------------------------------------------------------------

MatrixPtr Matrix::matrix_trim_rows(const MatrixPtr& A, long ttop, long tbot, long* err) {
    // At least one row must remain after the trimming.
    if (isNull(A) || ttop < 0 || tbot < 0 || A->m_m - ttop - tbot < 1) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    const long r = A->m_m - ttop - tbot;
    auto out = newMatrix(r, A->m_n);
    // The kept rows are contiguous, so one copy is enough: trimming 2 rows above and 3 below from
    // 10 copies 5 rows, starting at row 2.
    std::copy_n(A->m_block.begin() + ttop * A->m_n, r * A->m_n, out->m_block.begin());
    return out;
}

// mm 0 seeks the minimum and a positive mm the maximum; a negative mm skips the search and leaves
// the first element. A positive idx returns the position instead of the value.
MatrixPtr Matrix::matrix_minmax(const MatrixPtr& A, long mm, long rc, long idx, long* err) {
    if (isNull(A)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    // rc nonzero: one entry per column, over its rows; otherwise one per row, over its columns.
    const long entries = rc ? A->m_n : A->m_m, length = rc ? A->m_m : A->m_n;
    auto out = rc ? newMatrix(1, entries) : newMatrix(entries, 1);
    for (long e = 0; e < entries; ++e) {
        const auto at = [&](long p) { return rc ? A->get(p, e) : A->get(e, p); };
        double best = at(0);
        long pos = 0;
        for (long p = 1; p < length && mm >= 0; ++p) {
            const double x = at(p);
            // Comparisons with NaN are false, so a NaN never replaces and a NaN first element stays.
            if (mm == 0 ? x < best : x > best) {
                best = x;
                pos = p;
            }
        }
        // Positions count from 1: the maximum of 4, 9, 9 is reported as 2.
        out->m_block[e] = idx > 0 ? static_cast<double>(pos + 1) : best;
    }
    return out;
}

MatrixPtr Matrix::matrix_shape(const MatrixPtr& A, long r, long c) {
    if (isNull(A) || r < 1 || c < 1) return nullptr;
    auto out = newMatrix(r, c);
    const long size = A->m_m * A->m_n;
    // Reads A row by row and starts again at its end when the result is larger; surplus elements
    // are dropped when it is smaller. The elements 1, 2, 3, 4 shaped to 3 by 2 give rows (1, 2),
    // (3, 4) and (1, 2).
    for (long i = 0; i < r * c; ++i) out->m_block[i] = A->m_block[i % size];
    return out;
}

// ---- Boolean selection ---------------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_bool_sel(const MatrixPtr& A, const MatrixPtr& sel, long rowsel, int* err) {
    // Cleared at once, so an empty result from a null A or from a selection of nothing is told
    // apart from a refusal, which returns null and sets err.
    if (err) *err = 0;
    if (isNull(A)) return null_matrix_new();
    const long length = rowsel ? A->m_m : A->m_n;
    // The selector must be a column vector when rows are chosen and a row vector when columns are,
    // with one entry for each.
    const bool fits = !isNull(sel) && (rowsel ? sel->m_m == A->m_m && sel->m_n <= 1 : sel->m_m <= 1 && sel->m_n == A->m_n);
    if (!fits) {
        if (err) *err = static_cast<int>(matrixerr::kNonConformable);
        return nullptr;
    }
    // An entry selects when it is nonzero; NaN is nonzero.
    std::vector<long> chosen;
    // Since sel is a vector, its index in m_block is the row or column number itself.
    for (long i = 0; i < length; ++i)
        if (sel->m_block[i] != 0.0) chosen.push_back(i);
    const long s = static_cast<long>(chosen.size());
    if (s == length) return std::make_shared<Matrix>(*A);
    if (s == 0) return null_matrix_new();
    auto out = rowsel ? newMatrix(s, A->m_n) : newMatrix(A->m_m, s);
    for (long a = 0; a < s; ++a)
        for (long b = 0; b < (rowsel ? A->m_n : A->m_m); ++b) {
            if (rowsel)
                out->set(a, b, A->get(chosen[a], b));
            else
                out->set(b, a, A->get(b, chosen[a]));
        }
    return out;
}

// ---- Cross tabulation ----------------------------------------------------------------------------------------

long Matrix::ok_xy_count(long t1, long t2, std::span<const double> x, std::span<const double> y) {
    // Counts the usable pairs from t1 to t2 inclusive, with the range cut to what both series
    // hold. matrix_xtab sizes its vectors by this count.
    long n = 0;
    for (long t = std::max(t1, 0L); t <= t2 && t < static_cast<long>(std::min(x.size(), y.size())); ++t)
        if (usable(x[t]) && usable(y[t])) ++n;
    return n;
}

void Matrix::make_matrix_xtab(std::vector<XtabPair>& pairs, const MatrixPtr& vx, const MatrixPtr& vy,
                              const MatrixPtr& tab) {
    // Plain < is a valid ordering here because the callers admit no NaN to the pairs.
    std::sort(pairs.begin(), pairs.end(),
              [](const XtabPair& a, const XtabPair& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // Walks the sorted pairs and the ascending values together, carrying the count of the current
    // cell. For pairs (1, 2), (1, 2), (2, 1) with values 1, 2 on both axes, it writes 0 to cell
    // (0, 0), 2 to (0, 1) and 1 to (1, 0).
    const long rows = vx->m_m, cols = vy->m_m;
    long r = 0, c = 0;
    double count = 0.0;
    // The pairs hold truncated numbers, so the axis values are truncated before they are compared.
    const auto rowValue = [&] { return std::trunc(vx->get(r, 0)); };
    const auto colValue = [&] { return std::trunc(vy->get(c, 0)); };
    for (const XtabPair& p : pairs) {
        while (r < rows - 1 && p.x > rowValue()) {
            tab->set(r, c, count);
            count = 0.0;
            ++r;
            // A new row begins again at the first column, since y restarts from its smallest value
            // there.
            c = 0;
        }
        while (c < cols - 1 && p.y > colValue()) {
            tab->set(r, c, count);
            count = 0.0;
            ++c;
        }
        count += 1.0;
    }
    // The count is otherwise written on leaving a cell, so the last one has to be stored here.
    tab->set(r, c, count);
}

MatrixPtr Matrix::crossTabulate(std::vector<XtabPair>& pairs, const MatrixPtr& xs, const MatrixPtr& ys, long* err) {
    // matrix_values leaves the code alone on success, so it must start at 0.
    long code = 0;
    const auto vx = matrix_values(xs, xs->m_m, kValuesSorted, &code);
    if (code != 0) {
        setErr(err, code);
        return nullptr;
    }
    const auto vy = matrix_values(ys, ys->m_m, kValuesSorted, &code);
    if (code != 0) {
        setErr(err, code);
        return nullptr;
    }
    // Must start as zeros, because cells that the walk does not visit are never written.
    auto tab = zero_matrix_new(vx->m_m, vy->m_m);
    make_matrix_xtab(pairs, vx, vy, tab);
    return tab;
}

MatrixPtr Matrix::matrix_xtab(long t1, long t2, std::span<const double> x, std::span<const double> y, long* err) {
    setErr(err, 0);
    // Fewer than two usable pairs are refused as missing values.
    const long n = ok_xy_count(t1, t2, x, y);
    if (n < 2) {
        setErr(err, matrixerr::kMissingValues);
        return nullptr;
    }
    auto xs = newMatrix(n, 1), ys = newMatrix(n, 1);
    std::vector<XtabPair> pairs;
    pairs.reserve(static_cast<std::size_t>(n));
    // The loop has no upper bound on t: it ends because ok_xy_count found n usable pairs from the
    // same start. Both must keep the same start and the same test, or x and y would be read past
    // their end.
    for (long t = std::max(t1, 0L), i = 0; i < n; ++t) {
        if (!usable(x[t]) || !usable(y[t])) continue;
        xs->set(i, 0, x[t]);
        ys->set(i, 0, y[t]);
        pairs.push_back({std::trunc(x[t]), std::trunc(y[t])});
        ++i;
    }
    return crossTabulate(pairs, xs, ys, err);
}

// Only column 0 of X and of Y is used, paired row by row, so both need the same row count.
MatrixPtr Matrix::matrix_matrix_xtab(const MatrixPtr& X, const MatrixPtr& Y, long* err) {
    setErr(err, 0);
    if (isNull(X) || isNull(Y) || X->m_m < 2 || Y->m_m != X->m_m) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    // Pairs with a missing value or NaN have no cell; they are left out like the missing observations of
    // the series form.
    std::vector<XtabPair> pairs;
    std::vector<double> xv, yv;
    for (long i = 0; i < X->m_m; ++i) {
        const double a = X->get(i, 0), b = Y->get(i, 0);
        if (!usable(a) || !usable(b)) continue;
        xv.push_back(a);
        yv.push_back(b);
        pairs.push_back({std::trunc(a), std::trunc(b)});
    }
    if (pairs.size() < 2) {
        setErr(err, matrixerr::kMissingValues);
        return nullptr;
    }
    auto xs = std::make_shared<Matrix>(), ys = std::make_shared<Matrix>();
    xs->matrixArray(xv);
    ys->matrixArray(yv);
    return crossTabulate(pairs, xs, ys, err);
}

// ---- Inverse of G'G, arrays of matrices ---------------------------------------------------------------------

MatrixPtr Matrix::matrix_GG_inverse(const MatrixPtr& G, long* err) {
    if (isNull(G)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    const long k = G->m_n;
    auto H = newMatrix(k, k);
    // Forms G'G, a k by k matrix, in H; the inversion then replaces H by its inverse and runs only
    // if the product succeeded.
    long code = matrix_multiply_mod(G, 1, G, 0, H, 0);
    if (code == 0) code = invert_symmetric_matrix(H);
    // Unlike many methods here, this one also writes err on success, with the code 0.
    setErr(err, code);
    if (code != 0) {
        m_outputResults += "matrix_GG_inverse: H not pd\n";
        return nullptr;
    }
    return H;
}

std::vector<MatrixPtr> Matrix::matrix_array_new(long count) {
    std::vector<MatrixPtr> out;
    // Each entry is a matrix of its own, so changing one leaves the others alone. A count of 0 or
    // less gives an empty vector.
    for (long i = 0; i < count; ++i) out.push_back(std::make_shared<Matrix>());
    return out;
}

std::vector<MatrixPtr> Matrix::matrix_array_new_with_size(long count, long rows, long cols) {
    std::vector<MatrixPtr> out;
    for (long i = 0; i < count; ++i) out.push_back(newMatrix(rows, cols));
    return out;
}

}  // namespace norvatek
