#include "matrix/HouseholderQR.h"

#include <algorithm>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"
#include "platform/Memory.h"

extern "C" {
void dgeqrf_(const int* m, const int* n, double* a, const int* lda, double* tau, double* work,
             const int* lwork, int* info);
void dtpqrt_(const int* m, const int* n, const int* l, const int* nb, double* a, const int* lda, double* b,
             const int* ldb, double* t, const int* ldt, double* work, int* info);
void dorgqr_(const int* m, const int* n, const int* k, double* a, const int* lda, const double* tau,
             double* work, const int* lwork, int* info);
}

namespace norvatek {

namespace {
constexpr const char* kNotTall = "QR factorisation needs at least as many rows as columns";
constexpr const char* kLapackFailed = "QR factorisation failed";
}  // namespace

namespace {

constexpr long kTile = 32;

// The Householder factorisation of LAPACK on a column-major copy of the row x col matrix at(i, j): R in
// the upper triangle, the reflectors below it, their factors in tau. The copy runs in cache-sized tiles;
// adding 0 makes a negative zero positive, so that a zero leading element gets the reflection sign the
// comparison `>= 0` gives it.
// The factorisation of the column-major row x col matrix in work, in place (its entries already made
// positive where they are zero).
void factoriseColumnMajor(long row, long col, std::vector<double>& work, std::vector<double>& tau) {
    const int m = static_cast<int>(row), n = static_cast<int>(col);
    tau.assign(n, 0.0);
    int info = 0;
    int lwork = -1;
    double optimal = 0.0;
    dgeqrf_(&m, &n, work.data(), &m, tau.data(), &optimal, &lwork, &info);
    lwork = std::max(1, static_cast<int>(optimal));
    std::vector<double> scratch(lwork);
    dgeqrf_(&m, &n, work.data(), &m, tau.data(), scratch.data(), &lwork, &info);
    if (info != 0) numericsFail(kLapackFailed);
}

template <typename At>
void factorise(At at, long row, long col, std::vector<double>& work, std::vector<double>& tau) {
    if (col < 1 || row < col) numericsFail(kNotTall);
    const int m = static_cast<int>(row), n = static_cast<int>(col);
    platform::assignHugePaged(work, static_cast<std::size_t>(m) * n, 0.0);
    for (long i0 = 0; i0 < row; i0 += kTile)
        for (long j0 = 0; j0 < col; j0 += kTile)
            for (long i = i0; i < std::min(i0 + kTile, row); ++i)
                for (long j = j0; j < std::min(j0 + kTile, col); ++j)
                    work[static_cast<std::size_t>(j) * m + i] = at(i, j) + 0.0;
    factoriseColumnMajor(row, col, work, tau);
}

// As factorise, on a matrix already laid out column by column in `columns` (m x n).
void factoriseInPlace(std::vector<double>& columns, long row, long col, std::vector<double>& tau) {
    if (col < 1 || row < col || static_cast<long>(columns.size()) < row * col) numericsFail(kNotTall);
    for (double& value : columns) value += 0.0;
    factoriseColumnMajor(row, col, columns, tau);
}

}  // namespace

namespace {

// R and Q' b from the factorisation of an m x n matrix left in work and tau.
ReducedLeastSquares reducedFrom(const std::vector<double>& work, const std::vector<double>& tau, long m, long n,
                                const NumVector<double>& b) {
    ReducedLeastSquares out{zoridMatrix<double>(n, n, 0.0), NumVector<double>(n)};
    for (long i = 0; i < n; ++i)
        for (long j = i; j < n; ++j) out.r[i][j] = work[static_cast<std::size_t>(j) * m + i];
    // Q' b, one reflector H_k = I - tau_k v v' (v_k = 1, v_i below the diagonal of column k) at a time.
    std::vector<double> qtb(b.begin(), b.end());
    for (long k = 0; k < n; ++k) {
        const double* v = work.data() + static_cast<std::size_t>(k) * m;
        double dot = qtb[k];
        for (long i = k + 1; i < m; ++i) dot += v[i] * qtb[i];
        dot *= tau[k];
        qtb[k] -= dot;
        for (long i = k + 1; i < m; ++i) qtb[i] -= dot * v[i];
    }
    for (long i = 0; i < n; ++i) out.c[i] = qtb[i];
    return out;
}

}  // namespace

ReducedLeastSquares reduceLeastSquares(const zoridMatrix<double>& a, const NumVector<double>& b) {
    const long m = a.nrows(), n = a.ncols();
    std::vector<double> work, tau;
    factorise([&](long i, long j) { return a[i][j]; }, m, n, work, tau);
    return reducedFrom(work, tau, m, n, b);
}

ReducedLeastSquares reduceLeastSquaresOfColumns(std::vector<double>& columns, long m, long n,
                                                const NumVector<double>& b) {
    std::vector<double> tau;
    factoriseInPlace(columns, m, n, tau);
    return reducedFrom(columns, tau, m, n, b);
}

namespace {

// The row x col factor Q, formed in place of the reflectors of the factorisation left in work and tau.
void formQ(long row, long col, std::vector<double>& work, const std::vector<double>& tau) {
    const int m = static_cast<int>(row), n = static_cast<int>(col);
    int info = 0;
    int lwork = -1;
    double optimal = 0.0;
    dorgqr_(&m, &n, &n, work.data(), &m, tau.data(), &optimal, &lwork, &info);
    lwork = std::max(1, static_cast<int>(optimal));
    std::vector<double> scratch(lwork, 0.0);
    dorgqr_(&m, &n, &n, work.data(), &m, tau.data(), scratch.data(), &lwork, &info);
    if (info != 0) numericsFail(kLapackFailed);
}

// Copies the column-major row x col matrix in work to the row-major `out` (out(i, j) = rowStart(i)[j]).
template <typename RowStart>
void copyToRows(long row, long col, const std::vector<double>& work, RowStart rowStart) {
    const auto m = static_cast<std::size_t>(row);
    for (long i0 = 0; i0 < row; i0 += kTile)
        for (long j0 = 0; j0 < col; j0 += kTile)
            for (long i = i0; i < std::min(i0 + kTile, row); ++i) {
                double* out = rowStart(i);
                for (long j = j0; j < std::min(j0 + kTile, col); ++j) out[j] = work[static_cast<std::size_t>(j) * m + i];
            }
}

// Q and R from the factorisation left in work and tau.
ThinQR thinFactors(long row, long col, std::vector<double>& work, const std::vector<double>& tau) {
    const int m = static_cast<int>(row), n = static_cast<int>(col);
    ThinQR out;
    out.rows = row;
    out.cols = col;
    platform::assignHugePaged(out.r, static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j)
            out.r[static_cast<std::size_t>(i) * n + j] = work[static_cast<std::size_t>(j) * m + i];
    formQ(row, col, work, tau);
    platform::assignHugePaged(out.q, static_cast<std::size_t>(m) * n, 0.0);
    copyToRows(row, col, work, [&](long i) { return out.q.data() + i * col; });
    return out;
}

}  // namespace

ThinQR householderQR(const double* const* a, long row, long col) {
    std::vector<double> work, tau;
    factorise([&](long i, long j) { return a[i][j]; }, row, col, work, tau);
    return thinFactors(row, col, work, tau);
}

namespace {

// Q and R from the factorisation left in work and tau, written into the rows q and r.
void factorsInto(long row, long col, std::vector<double>& work, const std::vector<double>& tau, double* const* q,
                 double* const* r) {
    const auto m = static_cast<std::size_t>(row);
    for (long i = 0; i < col; ++i)
        for (long j = 0; j < col; ++j) r[i][j] = j < i ? 0.0 : work[static_cast<std::size_t>(j) * m + i];
    formQ(row, col, work, tau);
    copyToRows(row, col, work, [&](long i) { return q[i]; });
}

// The columns of the square factorisation left in work and tau whose signs squareQR turns: tau = 0 with a
// non-zero diagonal, a column zero below the diagonal where LAPACK took the identity and the textbook
// routine reflects it onto minus itself (a column zero from the diagonal on is left alone by both). The
// last column is reflected by neither.
std::vector<long> flippedColumns(long n, const std::vector<double>& work, const std::vector<double>& tau) {
    std::vector<long> flipped;
    for (long k = 0; k + 1 < n; ++k)
        if (tau[k] == 0.0 && work[static_cast<std::size_t>(k) * n + k] != 0.0) flipped.push_back(k);
    return flipped;
}

}  // namespace

void householderQRInto(const double* const* a, long row, long col, double* const* q, double* const* r) {
    std::vector<double> work, tau;
    factorise([&](long i, long j) { return a[i][j]; }, row, col, work, tau);
    factorsInto(row, col, work, tau, q, r);
}

ThinQR squareQR(const double* const* a, long n) {
    std::vector<double> work, tau;
    factorise([&](long i, long j) { return a[i][j]; }, n, n, work, tau);
    const std::vector<long> flipped = flippedColumns(n, work, tau);
    ThinQR out = thinFactors(n, n, work, tau);
    for (const long k : flipped) {
        for (long j = k; j < n; ++j) out.r[k * n + j] = -out.r[k * n + j];
        for (long i = 0; i < n; ++i) out.q[i * n + k] = -out.q[i * n + k];
    }
    return out;
}

void squareQRInto(const double* const* a, long n, double* const* q, double* const* r) {
    std::vector<double> work, tau;
    factorise([&](long i, long j) { return a[i][j]; }, n, n, work, tau);
    const std::vector<long> flipped = flippedColumns(n, work, tau);
    factorsInto(n, n, work, tau, q, r);
    for (const long k : flipped) {
        for (long j = k; j < n; ++j) r[k][j] = -r[k][j];
        for (long i = 0; i < n; ++i) q[i][k] = -q[i][k];
    }
}

std::vector<double> ThinQR::solve(const std::vector<double>& b) const {
    // Q' b row by row of Q, which lie contiguously; each sum runs over i in order as before.
    std::vector<double> x(static_cast<std::size_t>(cols), 0.0);
    for (long i = 0; i < rows; ++i) {
        const double* qi = q.data() + i * cols;
        for (long j = 0; j < cols; ++j) x[j] += qi[j] * b[i];
    }
    for (long i = cols - 1; i >= 0; --i) {
        if (R(i, i) == 0.0) numericsFail(messages::kQrSingular);
        double sum = x[i];
        for (long k = i + 1; k < cols; ++k) sum -= R(i, k) * x[k];
        x[i] = sum / R(i, i);
    }
    return x;
}

// ---- Rows folded into a triangular factor ------------------------------------------------------------------

RowReduction::RowReduction(long cols, long blockRows)
    : m_cols(cols), m_blockRows(std::max(1L, blockRows)) {
    if (cols < 1) numericsFail(kNotTall);
    const auto n = static_cast<std::size_t>(cols);
    m_s.assign(n * n, 0.0);
    m_block.assign(static_cast<std::size_t>(m_blockRows) * n, 0.0);
    m_row.assign(n, 0.0);
    const auto nb = static_cast<std::size_t>(std::min(cols, 32L));
    m_t.assign(nb * n, 0.0);
    m_work.assign(nb * n, 0.0);
}

double* RowReduction::nextRow() {
    if (m_pending) take();
    m_pending = true;
    return m_row.data();
}

void RowReduction::take() {
    for (long j = 0; j < m_cols; ++j) m_block[static_cast<std::size_t>(j * m_blockRows + m_count)] = m_row[j];
    m_pending = false;
    if (++m_count == m_blockRows) fold();
}

// [S; B] = Q [S'; 0]: the block's rows go into S by the reflections of a triangular-on-top QR.
void RowReduction::fold() {
    if (m_count == 0) return;
    const int m = static_cast<int>(m_count), n = static_cast<int>(m_cols), l = 0;
    const int nb = static_cast<int>(std::min(m_cols, 32L)), ldb = static_cast<int>(m_blockRows);
    int info = 0;
    dtpqrt_(&m, &n, &l, &nb, m_s.data(), &n, m_block.data(), &ldb, m_t.data(), &nb, m_work.data(), &info);
    if (info != 0) numericsFail(kLapackFailed);
    m_count = 0;
}

std::vector<double> RowReduction::factor() {
    if (m_pending) take();
    fold();
    const auto n = static_cast<std::size_t>(m_cols);
    std::vector<double> s(n * n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j) s[i * n + j] = m_s[j * n + i];
    return s;
}

}  // namespace norvatek
