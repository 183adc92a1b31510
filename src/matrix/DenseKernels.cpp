#include "matrix/DenseKernels.h"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"
#include "numerics/SVD.h"
#include "numerics/Symmeig.h"
#include "platform/Memory.h"

namespace norvatek::dense {

static_assert(std::is_same_v<lapack_int, int>, "pivot arrays are kept as int");

namespace {

constexpr double kTinyPivot = 1e-40;

lapack_int li(long v) {
    return static_cast<lapack_int>(v);
}

// The library's own routines work on a zoridMatrix.
zoridMatrix<double> container(const double* const* a, long rows, long cols) {
    zoridMatrix<double> out(rows, cols);
    for (long i = 0; i < rows; ++i) std::copy_n(a[i], cols, out[i]);
    return out;
}

std::vector<double> rowMajor(const double* const* a, long rows, long cols) {
    std::vector<double> out;
    platform::assignHugePaged(out, static_cast<std::size_t>(rows * cols), 0.0);
    for (long i = 0; i < rows; ++i) std::copy_n(a[i], cols, out.begin() + i * cols);
    return out;
}

// LAPACK works column by column; its row-major interface transposes through slow copies. The rows x cols
// row-major block is transposed here in cache-sized tiles instead (the same block read column by column
// is the transpose, which symmetric problems and the singular value decomposition use directly).
std::vector<double> columnMajor(const double* const* a, long rows, long cols) {
    constexpr long kTile = 32;
    std::vector<double> out;
    platform::assignHugePaged(out, static_cast<std::size_t>(rows * cols), 0.0);
    for (long i0 = 0; i0 < rows; i0 += kTile)
        for (long j0 = 0; j0 < cols; j0 += kTile)
            for (long i = i0; i < std::min(i0 + kTile, rows); ++i)
                for (long j = j0; j < std::min(j0 + kTile, cols); ++j) out[i + j * rows] = a[i][j];
    return out;
}

}  // namespace

// ---- LU ----------------------------------------------------------------------------------------------------

LuFactors::LuFactors(const double* const* a, long n) : n_(n) {
    if (n_ < kLapackOrder) {
        library_.emplace(container(a, n, n));
        return;
    }
    // Scaling each row by its largest magnitude makes LAPACK's partial pivoting choose the pivots that
    // implicit pivoting chooses on the unscaled rows.
    lu_ = columnMajor(a, n_, n_);
    scale_.assign(static_cast<std::size_t>(n_), 0.0);
    for (long j = 0; j < n_; ++j)
        for (long i = 0; i < n_; ++i) scale_[i] = std::max(scale_[i], std::fabs(lu_[i + j * n_]));
    for (long i = 0; i < n_; ++i) {
        if (scale_[i] == 0.0) numericsFail(messages::kLuSingular);
        scale_[i] = 1.0 / scale_[i];
    }
    for (long j = 0; j < n_; ++j)
        for (long i = 0; i < n_; ++i) lu_[i + j * n_] *= scale_[i];
    pivots_.assign(static_cast<std::size_t>(n_), 0);
    // A zero pivot (info > 0) leaves a column of zeros below it, which elimination would divide by the
    // tiny replacement to the same zeros; only the diagonal needs the replacement.
    LAPACKE_dgetrf(LAPACK_COL_MAJOR, li(n_), li(n_), lu_.data(), li(n_), pivots_.data());
    for (long i = 0; i < n_; ++i)
        if (lu_[i + i * n_] == 0.0) lu_[i + i * n_] = kTinyPivot;
}

void LuFactors::solve(const zoridMatrix<double>& B, zoridMatrix<double>& X) const {
    if (library_) {
        library_->solve(B, X);
        return;
    }
    if (B.nrows() != n_ || X.nrows() != n_ || B.ncols() != X.ncols()) numericsFail(messages::kLuSolveSizes);
    const long k = B.ncols();
    if (k < 1) return;
    std::vector<double> rhs(static_cast<std::size_t>(n_ * k));
    for (long i = 0; i < n_; ++i)
        for (long j = 0; j < k; ++j) rhs[i + j * n_] = B[i][j] * scale_[i];
    LAPACKE_dgetrs(LAPACK_COL_MAJOR, 'N', li(n_), li(k), lu_.data(), li(n_), pivots_.data(), rhs.data(), li(n_));
    for (long i = 0; i < n_; ++i)
        for (long j = 0; j < k; ++j) X[i][j] = rhs[i + j * n_];
}

double LuFactors::determinant() const {
    if (library_) return library_->det();
    double det = 1.0;
    for (long i = 0; i < n_; ++i) {
        det *= lu_[i + i * n_] / scale_[i];
        if (pivots_[i] != i + 1) det = -det;
    }
    return det;
}

double LuFactors::logAbsDeterminant() const {
    double sum = 0.0;
    for (long i = 0; i < n_; ++i)
        sum += library_ ? std::log(std::fabs(library_->lu[i][i]))
                        : std::log(std::fabs(lu_[i + i * n_])) - std::log(scale_[i]);
    return sum;
}

double LuFactors::determinantSign() const {
    double sign = 1.0;
    for (long i = 0; i < n_; ++i) {
        const double u = library_ ? library_->lu[i][i] : lu_[i + i * n_];
        if (u < 0.0) sign = -sign;
        if (library_ ? false : pivots_[i] != i + 1) sign = -sign;
    }
    return library_ ? sign * library_->d : sign;
}

bool luInverse(const double* const* a, long n, std::vector<double>& inverse) {
    // Read column by column the rows are A', and the inverse of A' read that way is A^-1 by rows.
    inverse = rowMajor(a, n, n);
    std::vector<lapack_int> pivots(static_cast<std::size_t>(n));
    if (LAPACKE_dgetrf(LAPACK_COL_MAJOR, li(n), li(n), inverse.data(), li(n), pivots.data()) != 0) return false;
    for (long i = 0; i < n; ++i)
        if (!std::isfinite(inverse[i + i * n])) return false;
    LAPACKE_dgetri(LAPACK_COL_MAJOR, li(n), inverse.data(), li(n), pivots.data());
    return true;
}

// ---- Cholesky ------------------------------------------------------------------------------------------------

CholeskyFactors::CholeskyFactors(const double* const* a, long n) : n_(n) {
    if (n_ < kLapackOrder) {
        library_.emplace(container(a, n, n));
        return;
    }
    // The row-major block read column by column is the transpose; its lower triangle is the upper triangle
    // of A, which the library's routine reads. The factor comes back as U = L' in the row-major view.
    upper_ = rowMajor(a, n_, n_);
    if (LAPACKE_dpotrf(LAPACK_COL_MAJOR, 'L', li(n_), upper_.data(), li(n_)) != 0)
        numericsFail(messages::kCholeskyFailed);
    lower_ = zoridMatrix<double>(n_, n_, 0.0);
    for (long i = 0; i < n_; ++i)
        for (long j = 0; j <= i; ++j) lower_[i][j] = upper_[j * n_ + i];
}

void CholeskyFactors::solve(const NumVector<double>& b, NumVector<double>& x) {
    if (library_) {
        library_->solve(b, x);
        return;
    }
    if (b.count() != n_ || x.count() != n_) numericsFail(messages::kCholeskyLengths);
    std::copy(b.begin(), b.end(), x.begin());
    LAPACKE_dpotrs(LAPACK_COL_MAJOR, 'L', li(n_), 1, upper_.data(), li(n_), x.data(), li(n_));
}

zoridMatrix<double> CholeskyFactors::inverse() const {
    zoridMatrix<double> out;
    if (library_) {
        library_->inverse(out);
        return out;
    }
    std::vector<double> block = upper_;
    LAPACKE_dpotri(LAPACK_COL_MAJOR, 'L', li(n_), block.data(), li(n_));
    out = zoridMatrix<double>(n_, n_);
    for (long i = 0; i < n_; ++i)
        for (long j = i; j < n_; ++j) out[i][j] = out[j][i] = block[i * n_ + j];
    return out;
}

double CholeskyFactors::logdet() const {
    if (library_) return library_->logdet();
    double sum = 0.0;
    for (long i = 0; i < n_; ++i) sum += std::log(lower_[i][i]);
    return 2.0 * sum;
}

// ---- Symmetric eigenproblem ------------------------------------------------------------------------------------

bool lapackSymmetricEigen(const double* const* a, long n, double* values, double* const* vectors, bool descending) {
    std::vector<double> block = rowMajor(a, n, n);
    std::vector<double> ascending(static_cast<std::size_t>(n));
    // Read column by column the block is the same symmetric matrix; the eigenvectors come back as columns.
    if (LAPACKE_dsyevd(LAPACK_COL_MAJOR, vectors ? 'V' : 'N', 'L', li(n), block.data(), li(n), ascending.data()) != 0)
        return false;
    const auto source = [&](long k) { return descending ? n - 1 - k : k; };
    for (long k = 0; k < n; ++k) values[k] = ascending[source(k)];
    if (!vectors) return true;
    // Eigenvector k is LAPACK's column source(k); the transpose is done in tiles.
    constexpr long kTile = 32;
    for (long i0 = 0; i0 < n; i0 += kTile)
        for (long k0 = 0; k0 < n; k0 += kTile)
            for (long k = k0; k < std::min(k0 + kTile, n); ++k) {
                const double* column = block.data() + source(k) * n;
                for (long i = i0; i < std::min(i0 + kTile, n); ++i) vectors[i][k] = column[i];
            }
    return true;
}

namespace {

// A power of two that brings the largest magnitude of the block near 1 when it lies beyond the range in
// which LAPACK's reductions neither overflow nor underflow (LAPACK's drivers scale such matrices too).
double safeScale(const std::vector<double>& block) {
    double largest = 0.0;
    for (double x : block) largest = std::max(largest, std::fabs(x));
    if (largest == 0.0 || (largest > 0x1p-480 && largest < 0x1p480)) return 1.0;
    return std::ldexp(1.0, -std::ilogb(largest));
}

// Column-major rows x cols block -> row pointers, in tiles.
void toRows(const double* block, long rows, long cols, double* const* out) {
    constexpr long kTile = 32;
    for (long i0 = 0; i0 < rows; i0 += kTile)
        for (long j0 = 0; j0 < cols; j0 += kTile)
            for (long j = j0; j < std::min(j0 + kTile, cols); ++j)
                for (long i = i0; i < std::min(i0 + kTile, rows); ++i) out[i][j] = block[i + j * rows];
}

// d, e <- the eigenvalues (ascending) and the n x n column-major z <- the eigenvectors of the symmetric
// tridiagonal matrix with diagonal d and e beside it, by divide and conquer. Its work takes n^2 doubles and
// more (8 MB at order 1000), which LAPACKE's own wrapper would take from fresh memory in small pages, a fault
// every 4 KB of a first run in a process: here the wrapper's workspace query sizes room taken in huge pages,
// so the routine is given the same lwork and computes the same. NaN is refused beforehand, as the wrapper
// does.
bool tridiagonalVectors(long n, double* d, double* e, double* z) {
    const auto nan = [](double x) { return std::isnan(x); };
    if (std::any_of(d, d + n, nan) || std::any_of(e, e + std::max(n - 1, 0L), nan)) return false;
    double workQuery = 0.0;
    lapack_int iworkQuery = 0;
    if (LAPACKE_dstedc_work(LAPACK_COL_MAJOR, 'I', li(n), d, e, z, li(n), &workQuery, -1, &iworkQuery, -1) != 0)
        return false;
    const auto lwork = static_cast<lapack_int>(workQuery);
    std::vector<double> work;
    platform::assignHugePaged(work, static_cast<std::size_t>(lwork), 0.0);
    std::vector<lapack_int> iwork(static_cast<std::size_t>(iworkQuery));
    return LAPACKE_dstedc_work(LAPACK_COL_MAJOR, 'I', li(n), d, e, z, li(n), work.data(), lwork, iwork.data(),
                               iworkQuery) == 0;
}

// The upper bidiagonal n x n matrix with diagonal d and e beside it (n values, the last 0) = Ub diag(d) Vb'
// by divide and conquer (ub <- Ub and vt <- Vb', column-major). Its work, 3 n^2 + 4 n doubles (24 MB at
// order 1000), is the size LAPACKE's wrapper takes from fresh memory in small pages; here it is taken in
// huge pages. The routine takes no size of its work, so it computes the same. NaN is refused beforehand,
// as the wrapper does.
bool bidiagonalVectors(long n, double* d, double* e, double* ub, double* vt, double* q, lapack_int* iq) {
    const auto nan = [](double x) { return std::isnan(x); };
    if (std::any_of(d, d + n, nan) || std::any_of(e, e + n, nan)) return false;
    std::vector<double> work;
    platform::assignHugePaged(work, static_cast<std::size_t>(3 * n * n + 4 * n), 0.0);
    std::vector<lapack_int> iwork(static_cast<std::size_t>(8 * n));
    return LAPACKE_dbdsdc_work(LAPACK_COL_MAJOR, 'U', 'I', li(n), d, e, ub, li(n), vt, li(n), q, iq, work.data(),
                               iwork.data()) == 0;
}

}  // namespace

bool lapackTridiagonalEigen(const double* const* a, long n, double* values, double* const* vectors) {
    // Read column by column the row-major block is the same symmetric matrix.
    std::vector<double> block = rowMajor(a, n, n);
    const double scale = safeScale(block);
    if (scale != 1.0)
        for (double& x : block) x *= scale;
    std::vector<double> d(static_cast<std::size_t>(n)), e(static_cast<std::size_t>(std::max(n - 1, 1L)), 0.0),
        tau(static_cast<std::size_t>(std::max(n - 1, 1L)), 0.0);
    if (LAPACKE_dsytrd(LAPACK_COL_MAJOR, 'U', li(n), block.data(), li(n), d.data(), e.data(), tau.data()) != 0)
        return false;
    std::vector<double> z;
    platform::assignHugePaged(z, static_cast<std::size_t>(n * n), 0.0);
    if (!tridiagonalVectors(n, d.data(), e.data(), z.data())) return false;
    if (n > 1 &&
        LAPACKE_dormtr(LAPACK_COL_MAJOR, 'L', 'U', 'N', li(n), li(n), block.data(), li(n), tau.data(), z.data(),
                       li(n)) != 0)
        return false;
    for (long k = 0; k < n; ++k) values[k] = d[k] / scale;
    toRows(z.data(), n, n, vectors);
    return true;
}

bool lapackBidiagonalSvd(const double* const* columns, long rows, long cols, long uCols, double* values,
                         double* const* u, double* const* v) {
    // The columns given one after another are the column-major block.
    std::vector<double> block = rowMajor(columns, cols, rows);
    const double scale = safeScale(block);
    if (scale != 1.0)
        for (double& x : block) x *= scale;
    std::vector<double> d(static_cast<std::size_t>(cols)), e(static_cast<std::size_t>(cols), 0.0),
        tauq(static_cast<std::size_t>(cols)), taup(static_cast<std::size_t>(cols));
    if (LAPACKE_dgebrd(LAPACK_COL_MAJOR, li(rows), li(cols), block.data(), li(rows), d.data(), e.data(), tauq.data(),
                       taup.data()) != 0)
        return false;
    // U = Q [Ub 0; 0 I] and V' = Vb' P'.
    std::vector<double> left, vt, ub, q(1);
    platform::assignHugePaged(left, static_cast<std::size_t>(rows * uCols), 0.0);
    platform::assignHugePaged(vt, static_cast<std::size_t>(cols * cols), 0.0);
    platform::assignHugePaged(ub, static_cast<std::size_t>(cols * cols), 0.0);
    std::vector<lapack_int> iq(1);
    if (!bidiagonalVectors(cols, d.data(), e.data(), ub.data(), vt.data(), q.data(), iq.data())) return false;
    for (long j = 0; j < cols; ++j) std::copy_n(ub.data() + j * cols, cols, left.data() + j * rows);
    for (long j = cols; j < uCols; ++j) left[j + j * rows] = 1.0;
    if (LAPACKE_dormbr(LAPACK_COL_MAJOR, 'Q', 'L', 'N', li(rows), li(uCols), li(cols), block.data(), li(rows),
                       tauq.data(), left.data(), li(rows)) != 0 ||
        LAPACKE_dormbr(LAPACK_COL_MAJOR, 'P', 'R', 'T', li(cols), li(cols), li(rows), block.data(), li(rows),
                       taup.data(), vt.data(), li(cols)) != 0)
        return false;
    for (long k = 0; k < cols; ++k) values[k] = d[k] / scale;
    toRows(left.data(), rows, uCols, u);
    // V is the transpose of V': its rows are V''s columns.
    for (long i = 0; i < cols; ++i)
        for (long j = 0; j < cols; ++j) v[i][j] = vt[j + i * cols];
    return true;
}

void symmetricEigen(const double* const* a, long n, double* values, double* const* vectors) {
    if (n < kLapackOrder) {
        const Symmeig eigen(container(a, n, n), vectors != nullptr);
        std::copy_n(eigen.d.begin(), n, values);
        if (vectors)
            for (long i = 0; i < n; ++i) std::copy_n(eigen.z[i], n, vectors[i]);
        return;
    }
    if (!lapackSymmetricEigen(a, n, values, vectors, true)) numericsFail(messages::kTqliIterations);
}

// ---- LU of the object -----------------------------------------------------------------------------------------

namespace {

// A magnitude within this relative distance of the largest in its column ties with it: two rows whose
// values agree in exact arithmetic can come out a few units in the last place apart, in either order,
// from two orders of summation.
constexpr double kPivotTie = 1e-12;

// Column-major blocks, element (i, j) at a[i + j * lda].

// Rows [j, rows) of column j of the block at a: the first whose magnitude ties with the largest.
long firstLargest(const double* column, long j, long rows) {
    double largest = 0.0;
    for (long i = j; i < rows; ++i) largest = std::max(largest, std::fabs(column[i]));
    if (largest == 0.0) return j;
    const double tied = largest * (1.0 - kPivotTie);
    long p = j;
    while (std::fabs(column[p]) < tied) ++p;
    return p;
}

// The rows x cols panel at a (rows >= cols) <- its factors, row exchanges within the panel only;
// interchanges[j] <- the panel row exchanged with row j. Halves are factored in turn and the right half
// brought up to date with a triangular solve and a product, so that the work runs in BLAS.
void factorPanel(double* a, long lda, long rows, long cols, long* interchanges) {
    constexpr long kNarrow = 8;
    if (cols <= kNarrow) {
        for (long j = 0; j < cols; ++j) {
            double* column = a + j * lda;
            const long p = firstLargest(column, j, rows);
            interchanges[j] = p;
            if (p != j)
                for (long c = 0; c < cols; ++c) std::swap(a[j + c * lda], a[p + c * lda]);
            if (column[j] != 0.0) {
                const double reciprocal = 1.0 / column[j];
                for (long i = j + 1; i < rows; ++i) column[i] *= reciprocal;
            }
            for (long c = j + 1; c < cols; ++c) {
                double* other = a + c * lda;
                const double u = other[j];
                if (u != 0.0)
                    for (long i = j + 1; i < rows; ++i) other[i] -= column[i] * u;
            }
        }
        return;
    }
    const long left = cols / 2, right = cols - left;
    factorPanel(a, lda, rows, left, interchanges);
    double* b = a + left * lda;
    for (long j = 0; j < left; ++j)
        if (interchanges[j] != j) cblas_dswap(li(right), b + j, li(lda), b + interchanges[j], li(lda));
    cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, li(left), li(right), 1.0, a, li(lda), b,
                li(lda));
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, li(rows - left), li(right), li(left), -1.0, a + left, li(lda),
                b, li(lda), 1.0, b + left, li(lda));
    factorPanel(b + left, lda, rows - left, right, interchanges + left);
    for (long j = left; j < cols; ++j) {
        interchanges[j] += left;
        if (interchanges[j] != j) cblas_dswap(li(left), a + j, li(lda), a + interchanges[j], li(lda));
    }
}

// The m x n column-major block at base <- its packed factors; interchanges as luInPlace gives them.
void factorColumnMajor(double* const base, long m, long n, long* interchanges) {
    const long k = std::min(m, n);
    // Right-looking by panels of kPanel columns; the trailing update is one product per panel.
    constexpr long kPanel = 64;
    for (long j0 = 0; j0 < k; j0 += kPanel) {
        const long width = std::min(kPanel, k - j0);
        double* const panel = base + j0 + j0 * m;
        factorPanel(panel, m, m - j0, width, interchanges + j0);
        const long rest = n - j0 - width;
        for (long j = j0; j < j0 + width; ++j) {
            interchanges[j] += j0;
            if (interchanges[j] == j) continue;
            cblas_dswap(li(j0), base + j, li(m), base + interchanges[j], li(m));
            if (rest > 0)
                cblas_dswap(li(rest), base + j + (j0 + width) * m, li(m), base + interchanges[j] + (j0 + width) * m,
                            li(m));
        }
        if (rest <= 0) continue;
        double* const right = base + j0 + (j0 + width) * m;
        cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, li(width), li(rest), 1.0, panel,
                    li(m), right, li(m));
        if (j0 + width < m)
            cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, li(m - j0 - width), li(rest), li(width), -1.0,
                        panel + width, li(m), right, li(m), 1.0, right + width, li(m));
    }
}

// The n x n block at a <- its transpose, exchanged in cache-sized tiles.
void transposeSquare(double* a, long n) {
    constexpr long kTile = 32;
    for (long i0 = 0; i0 < n; i0 += kTile)
        for (long j0 = i0; j0 < n; j0 += kTile)
            for (long i = i0; i < std::min(i0 + kTile, n); ++i)
                for (long j = std::max(j0, i + 1); j < std::min(j0 + kTile, n); ++j)
                    std::swap(a[i * n + j], a[j * n + i]);
}

}  // namespace

int farScaleExponent(const std::vector<double>& rowMajorElements) {
    double largest = 0.0;
    for (const double x : rowMajorElements)
        if (std::isfinite(x)) largest = std::max(largest, std::fabs(x));
    if (largest == 0.0 || (largest <= 0x1p500 && largest >= 0x1p-500)) return 0;
    int exponent = 0;
    std::frexp(largest, &exponent);
    return exponent - (exponent & 1);
}

void luInPlace(double* a, long m, long n, std::vector<long>& interchanges) {
    const long k = std::min(m, n);
    interchanges.assign(static_cast<std::size_t>(std::max(k, 0L)), 0);
    if (k < 1) return;
    // A square block is factored where it lies, transposed there and back: a copy would be as large again
    // in memory never written before, which a first factorization in a process pays for page by page.
    if (m == n) {
        transposeSquare(a, n);
        factorColumnMajor(a, m, n, interchanges.data());
        transposeSquare(a, n);
        return;
    }
    std::vector<double*> rows(static_cast<std::size_t>(m));
    for (long i = 0; i < m; ++i) rows[i] = a + i * n;
    std::vector<double> block = columnMajor(rows.data(), m, n);
    factorColumnMajor(block.data(), m, n, interchanges.data());
    constexpr long kTile = 32;
    for (long i0 = 0; i0 < m; i0 += kTile)
        for (long j0 = 0; j0 < n; j0 += kTile)
            for (long i = i0; i < std::min(i0 + kTile, m); ++i)
                for (long j = j0; j < std::min(j0 + kTile, n); ++j) a[i * n + j] = block[i + j * m];
}

// ---- Singular value decomposition ------------------------------------------------------------------------------

long SingularSystem::rank() const {
    long r = 0;
    for (long j = 0; j < n; ++j)
        if (w[j] > tsh) ++r;
    return r;
}

void SingularSystem::solve(const double* b, double* x) const {
    std::vector<double> tmp(static_cast<std::size_t>(n), 0.0);
    for (long j = 0; j < n; ++j) {
        if (!(w[j] > tsh)) continue;
        double s = 0.0;
        for (long i = 0; i < m; ++i) s += u[i][j] * b[i];
        tmp[j] = s / w[j];
    }
    for (long j = 0; j < n; ++j) {
        double s = 0.0;
        for (long k = 0; k < n; ++k) s += v[j][k] * tmp[k];
        x[j] = s;
    }
}

// Raising the small singular values to the threshold and inverting them, as the library's own inverse
// does, would blow the null directions up to about 1/eps; they are left out instead.
zoridMatrix<double> SingularSystem::pseudoInverse() const {
    zoridMatrix<double> out(n, m, 0.0);
    for (long k = 0; k < n; ++k) {
        if (!(w[k] > tsh)) continue;
        for (long i = 0; i < n; ++i) {
            const double scaled = v[i][k] / w[k];
            for (long j = 0; j < m; ++j) out[i][j] += scaled * u[j][k];
        }
    }
    return out;
}

zoridMatrix<double> SingularSystem::range() const {
    zoridMatrix<double> out(m, rank());
    long c = 0;
    for (long j = 0; j < n; ++j) {
        if (!(w[j] > tsh)) continue;
        for (long i = 0; i < m; ++i) out[i][c] = u[i][j];
        ++c;
    }
    return out;
}

zoridMatrix<double> SingularSystem::nullspace() const {
    zoridMatrix<double> out(n, nullity());
    long c = 0;
    for (long j = 0; j < n; ++j) {
        if (w[j] > tsh) continue;
        for (long i = 0; i < n; ++i) out[i][c] = v[i][j];
        ++c;
    }
    return out;
}

double SingularSystem::reciprocalCondition() const {
    if (n < 1) return 0.0;
    const double first = w[0], last = w[n - 1];
    return first > 0.0 && last > 0.0 ? last / first : 0.0;
}

namespace {

double defaultThreshold(long m, long n, const NumVector<double>& w) {
    return n > 0 ? 0.5 * std::sqrt(m + n + 1.0) * w[0] * std::numeric_limits<double>::epsilon() : 0.0;
}

SingularSystem librarySingularSystem(const double* const* a, long m, long n) {
    SVD svd(container(a, m, n));
    SingularSystem out;
    out.m = svd.m;
    out.n = svd.n;
    out.u = std::move(svd.u);
    out.v = std::move(svd.v);
    out.w = std::move(svd.w);
    out.tsh = defaultThreshold(out.m, out.n, out.w);
    return out;
}

}  // namespace

bool lapackSingularSystem(const double* const* a, long m, long n, bool vectors, SingularSystem& out) {
    // LAPACK's iterations are meant for finite numbers (an infinity can keep them going): such a matrix is
    // left to the library's decomposition, whose sweeps are bounded.
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < n; ++j)
            if (!std::isfinite(a[i][j])) return false;
    const long k = std::min(m, n);
    std::vector<double> block = rowMajor(a, m, n), s(static_cast<std::size_t>(k));
    out.m = m;
    out.n = n;
    out.w = NumVector<double>(n, 0.0);
    if (!vectors) {
        // The row-major block read column by column is A', whose singular values are A's.
        double none = 0.0;
        if (LAPACKE_dgesdd(LAPACK_COL_MAJOR, 'N', li(n), li(m), block.data(), li(n), s.data(), &none, 1, &none, 1) != 0)
            return false;
    } else {
        // Read column by column the block is A' (n x m), whose decomposition V S U' gives A's factors with
        // the roles of U and V exchanged. A wide A needs the whole of V for its null space.
        const char job = m >= n ? 'S' : 'A';
        const long vcols = job == 'A' ? n : k, urows = job == 'A' ? m : k;
        std::vector<double> v(static_cast<std::size_t>(n * vcols)), ut(static_cast<std::size_t>(urows * m));
        if (LAPACKE_dgesdd(LAPACK_COL_MAJOR, job, li(n), li(m), block.data(), li(n), s.data(), v.data(), li(n),
                           ut.data(), li(urows)) != 0)
            return false;
        out.u = zoridMatrix<double>(m, n, 0.0);
        for (long i = 0; i < m; ++i)
            for (long j = 0; j < k; ++j) out.u[i][j] = ut[j + i * urows];
        out.v = zoridMatrix<double>(n, n, 0.0);
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < vcols; ++j) out.v[i][j] = v[i + j * n];
    }
    for (long j = 0; j < k; ++j) out.w[j] = s[j];
    out.tsh = defaultThreshold(m, n, out.w);
    return true;
}

SingularSystem singularSystem(const double* const* a, long m, long n, bool vectors) {
    if (std::max(m, n) >= kLapackOrder && m > 0 && n > 0) {
        SingularSystem out;
        if (lapackSingularSystem(a, m, n, vectors, out)) return out;
        // Not converged: the library's own iterations say how far they got.
    }
    return librarySingularSystem(a, m, n);
}

}  // namespace norvatek::dense
