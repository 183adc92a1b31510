// Econometric family of Matrix: eigenvalues and eigenvectors of symmetric matrices, extreme eigenvalues,
// the generalised symmetric eigenproblem, the singular value decomposition, the reduced-rank problem by
// singular values, null spaces and reciprocal condition numbers.

#include <algorithm>
#include <cmath>
#include <vector>

#include <lapacke.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "matrix/ZoridStatLinearAlgebra.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;
using family::setErr;
using family::vectorLength;

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;


// Full or thin singular value decomposition of the row-major m x n block a (overwritten): u (m x ucols),
// s (min(m, n)), vt (n x n). Returns LAPACK's info.
//
// LAPACK works column by column, and the row-major block read that way is A' (n x m) = V S U'. Its left
// factor V, stored by columns, is V' stored by rows, and its right factor U' by columns is U by rows: the
// decomposition of the transpose hands both factors out in the row-major layout without a copy.
int singularValues(std::vector<double>& a, long m, long n, bool fullU, std::vector<double>& u,
                   std::vector<double>& s, std::vector<double>& vt) {
    const long k = std::min(m, n);
    const long ucols = fullU ? m : k;
    u.assign(static_cast<std::size_t>(m * ucols), 0.0);
    s.assign(static_cast<std::size_t>(k), 0.0);
    vt.assign(static_cast<std::size_t>(n * n), 0.0);
    const auto li = [](long v) { return static_cast<lapack_int>(v); };
    const std::vector<double> input = a;
    // All of V' always; all of U, or its first k columns (all of them for a wide A).
    const char job = fullU || m < n ? 'A' : 'S';
    const lapack_int info = LAPACKE_dgesdd(LAPACK_COL_MAJOR, job, li(n), li(m), a.data(), li(n), s.data(), vt.data(),
                                           li(n), u.data(), li(ucols));
    if (info <= 0) return info;
    // The divide-and-conquer iteration did not converge: the QR iteration may.
    a = input;
    std::vector<double> superb(static_cast<std::size_t>(std::max(k, 2L)));
    return LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'A', fullU ? 'A' : 'S', li(n), li(m), a.data(), li(n), s.data(), vt.data(),
                          li(n), u.data(), li(ucols), superb.data());
}

}  // namespace

// ---- Eigenvalues of symmetric matrices ---------------------------------------------------------------------

// Shared checks and the kernel: eigenvalues descending, eigenvectors in the columns of vectors.
bool Matrix::symmetricEigen(const MatrixPtr& M, long* err, std::vector<double>& values, Matrix& vectors) {
    setErr(err, 0);
    if (isNull(M)) {
        setErr(err, matrixerr::kDataError);
        return false;
    }
    if (M->m_m != M->m_n) {
        appendf(m_outputResults, "general_matrix_eigenvals:\n matrix must be square, is %ld x %ld\n", M->m_m, M->m_n);
        setErr(err, matrixerr::kNonConformable);
        return false;
    }
    const long n = M->m_n;
    values.assign(static_cast<std::size_t>(n), 0.0);
    vectors.matrix(n, n, 0.0);
    zoridStat().eigen_sym(M->A(), values.data(), vectors.A(), n);
    return true;
}

MatrixPtr Matrix::general_matrix_eigenvals(const MatrixPtr& M, long /*eigenvecs*/, long* err) {
    std::vector<double> values;
    Matrix vectors;
    if (!symmetricEigen(M, err, values, vectors)) return nullptr;
    const long n = M->m_n;
    auto out = newMatrix(n, 2);
    for (long i = 0; i < n; ++i) out->set(i, 0, values[i]);
    return out;
}

MatrixPtr Matrix::symmetric_matrix_eigenvals(const MatrixPtr& M, long eigenvecs, long* err) {
    std::vector<double> values;
    Matrix vectors;
    if (!symmetricEigen(M, err, values, vectors)) return nullptr;
    const long n = M->m_n;
    auto out = newMatrix(n, 1);
    for (long i = 0; i < n; ++i) out->set(n - 1 - i, 0, values[i]);
    if (eigenvecs)
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j) M->set(i, j, vectors.get(i, n - 1 - j));
    return out;
}

MatrixPtr Matrix::symm_matrix_eigenvals_descending(const MatrixPtr& M, long eigenvecs, long* err) {
    std::vector<double> values;
    Matrix vectors;
    if (!symmetricEigen(M, err, values, vectors)) return nullptr;
    const long n = M->m_n;
    auto out = newMatrix(n, 1);
    for (long i = 0; i < n; ++i) out->set(i, 0, values[i]);
    if (eigenvecs) M->m_block = std::move(vectors.m_block);
    return out;
}

double Matrix::get_extreme_eigenvalue(const MatrixPtr& M, long getmax, long* err) {
    long code = 0;
    const auto values = symmetric_matrix_eigenvals(M, 0, &code);
    setErr(err, code);
    double out = std::nan("");
    if (code == 0 && values) out = getmax ? values->get(values->m_m - 1, 0) : values->get(0, 0);
    if (code == 0 || code == 1) matrix_mirror(M, 'L');
    return out;
}

double Matrix::symm_matrix_lambda_min(const MatrixPtr& M, long* err) {
    return get_extreme_eigenvalue(M, 0, err);
}

double Matrix::symm_matrix_lambda_max(const MatrixPtr& M, long* err) {
    return get_extreme_eigenvalue(M, 1, err);
}

long Matrix::gensymm_conformable(const MatrixPtr& A, const MatrixPtr& B) {
    if (!real_matrix_is_symmetric(A, 1)) {
        m_outputResults += "gensymm_eigenvals: matrix A is not symmetric\n";
        return 0;
    }
    if (!real_matrix_is_symmetric(B, 1)) {
        m_outputResults += "gensymm_eigenvals: matrix B is not symmetric\n";
        return 0;
    }
    if (B->m_m != A->m_m) {
        m_outputResults += "gensymm_eigenvals: matrices A and B have different size\n";
        return 0;
    }
    return 1;
}

MatrixPtr Matrix::gensymm_eigenvals(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& V, long* err) {
    if (isNull(A) || isNull(B)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    if (!gensymm_conformable(A, B)) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    const long n = A->m_m;
    auto K = matrix_copy(B);
    auto T = newMatrix(n, n);
    if (matrix_cholesky_decomp(K) != 0) {
        m_outputResults += "gensymm_eigenvals: matrix B not p.d.\n";
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    if (invert_triangular_matrix(K, 'L') != 0) {
        m_outputResults += "gensymm_eigenvals: matrix B only p.s.d.\n";
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    matrix_qform(K, 0, A, T, 0);
    long code = 0;
    auto values = symmetric_matrix_eigenvals(T, 1, &code);
    if (V && code == 0) code = matrix_multiply_mod(K, 1, T, 0, V, 0);
    setErr(err, code);
    return code == 0 ? values : nullptr;
}

// ---- Singular value decomposition -------------------------------------------------------------------------

long Matrix::real_matrix_SVD(const MatrixPtr& A, const MatrixPtr& u, const MatrixPtr& s, const MatrixPtr& vt,
                             long mod) {
    if (!u && !s && !vt) return 0;
    if (isNull(A)) return matrixerr::kDataError;
    const long m = A->m_m, n = A->m_n;
    if (mod == 0 && m < n) {
        appendf(m_outputResults, "real_matrix_SVD: a is %ld x %ld, should be 'thin'\n", m, n);
        return matrixerr::kNonConformable;
    }
    // LAPACK's iterations need finite numbers: an infinity or a NaN is refused before they start.
    if (refuseNonFinite(A, "real_matrix_SVD")) return matrixerr::kDataError;
    std::vector<double> a = A->m_block, uu, ss, vv;
    const bool full = mod == 1;
    if (singularValues(a, m, n, full, uu, ss, vv) != 0) return matrixerr::kNotConverged;
    const long ucols = full ? m : std::min(m, n);
    // The factors move into the results: no copy of the blocks.
    const auto take = [](Matrix& M, long rows, long cols, std::vector<double>& block) {
        M.m_m = rows;
        M.m_n = cols;
        M.m_block = std::move(block);
        M.rebuildRowPointers();
    };
    if (u) take(*u, m, ucols, uu);
    if (s) take(*s, static_cast<long>(ss.size()), 1, ss);
    if (vt) take(*vt, n, n, vv);
    return 0;
}

long Matrix::matrix_SVD(const MatrixPtr& A, const MatrixPtr& u, const MatrixPtr& s, const MatrixPtr& vt) {
    return real_matrix_SVD(A, u, s, vt, 1);
}

long Matrix::matrix_SVD_johansen_solve(const MatrixPtr& R0, const MatrixPtr& R1, const MatrixPtr& evals,
                                       const MatrixPtr& B, const MatrixPtr& A, long jrank) {
    if (!evals && !B && !A) return 0;
    if (isNull(R0) || isNull(R1) || R0->m_m != R1->m_m) return matrixerr::kDataError;
    const long T = R0->m_m, p = R0->m_n, p1 = R1->m_n;
    const long r = jrank == 0 ? p : jrank;
    if (r < 1 || r > p) {
        appendf(m_outputResults, "Johansen SVD: r is wrong (%ld)\n", r);
        return matrixerr::kNonConformable;
    }
    if (evals && vectorLength(*evals) < r) {
        m_outputResults += "Johansen SVD: evals is too short\n";
        return matrixerr::kNonConformable;
    }
    if (B && (B->m_m != p1 || B->m_n != p)) {
        m_outputResults += "Johansen SVD: B is wrong size\n";
        return matrixerr::kNonConformable;
    }
    if (A && (A->m_m != p || A->m_n != p)) {
        m_outputResults += "Johansen SVD: A is wrong size\n";
        return matrixerr::kNonConformable;
    }
    if (T < std::max(p, p1)) return matrixerr::kDegreesOfFreedom;
    if (refuseNonFinite(R0, "Johansen SVD") || refuseNonFinite(R1, "Johansen SVD")) return matrixerr::kDataError;
    // R0 = U0 S0 V0', R1 = U1 S1 V1'; the singular values of U1' U0 are the canonical correlations.
    std::vector<double> a0 = R0->m_block, a1 = R1->m_block, u0, s0, v0, u1, s1, v1;
    if (singularValues(a0, T, p, false, u0, s0, v0) != 0 || singularValues(a1, T, p1, false, u1, s1, v1) != 0)
        return matrixerr::kNotConverged;
    std::vector<double> P(static_cast<std::size_t>(p1 * p), 0.0);
    for (long i = 0; i < p1; ++i)
        for (long j = 0; j < p; ++j) {
            double sum = 0.0;
            for (long t = 0; t < T; ++t) sum += u1[t * p1 + i] * u0[t * p + j];
            P[i * p + j] = sum;
        }
    std::vector<double> w, sp, zt;
    if (singularValues(P, p1, p, false, w, sp, zt) != 0) return matrixerr::kNotConverged;
    const long kp = std::min(p1, p);
    if (evals)
        for (long i = 0; i < r; ++i) evals->m_block[i] = i < kp ? sp[i] * sp[i] : 0.0;
    const double rootT = std::sqrt(static_cast<double>(T));
    // beta = sqrt(T) V1 S1^-1 W (p1 x r): normalised so that beta' (R1'R1 / T) beta = I.
    if (B) {
        B->matrix(p1, r, 0.0);
        for (long i = 0; i < p1; ++i)
            for (long l = 0; l < std::min(r, kp); ++l) {
                double sum = 0.0;
                for (long j = 0; j < p1; ++j)
                    if (s1[j] > 1e-9) sum += v1[j * p1 + i] / s1[j] * w[j * kp + l];
                B->set(i, l, sum * rootT);
            }
    }
    // alpha = R0' U1 W / sqrt(T) (p x r).
    if (A) {
        A->matrix(p, r, 0.0);
        for (long i = 0; i < p; ++i)
            for (long l = 0; l < std::min(r, kp); ++l) {
                double sum = 0.0;
                for (long t = 0; t < T; ++t) {
                    double factor = 0.0;
                    for (long j = 0; j < p1; ++j) factor += u1[t * p1 + j] * w[j * kp + l];
                    sum += R0->get(t, i) * factor;
                }
                A->set(i, l, sum / rootT);
            }
    }
    return 0;
}

// ---- Null spaces -----------------------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_right_nullspace(const MatrixPtr& A, long* err) {
    if (isNull(A)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    const long m = A->m_m, n = A->m_n;
    auto s = std::make_shared<Matrix>(), vt = std::make_shared<Matrix>();
    const long code = matrix_SVD(A, nullptr, s, vt);
    if (code != 0) {
        setErr(err, code);
        return nullptr;
    }
    const long k = std::min(m, n);
    const double cut = static_cast<double>(std::max(m, n)) * s->get(0, 0) * kEpsilon;
    long rank = 0;
    for (long i = 0; i < k; ++i)
        if (s->get(i, 0) > cut) ++rank;
    const long nullity = n - rank;
    if (nullity == 0) return null_matrix_new();
    auto out = newMatrix(n, nullity);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < nullity; ++j) out->set(i, j, vt->get(n - nullity + j, i));
    normalize_nullspace(out);
    return out;
}

MatrixPtr Matrix::matrix_left_nullspace(const MatrixPtr& A, long mod, long* err) {
    if (isNull(A)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    long code = 0;
    auto out = matrix_right_nullspace(matrix_copy_transpose(A), &code);
    setErr(err, code);
    if (out && mod == 1 && code == 0) return matrix_copy_transpose(out);
    return out;
}

long Matrix::max_abs_index(const MatrixPtr& M, long j) {
    long best = 0;
    double largest = -1.0;
    // Magnitudes that differ only by rounding count as equal, so that the first of them is taken.
    for (long i = 0; M && i < M->m_m; ++i)
        if (std::fabs(M->get(i, j)) > largest * (1.0 + 1e-12)) {
            largest = std::fabs(M->get(i, j));
            best = i;
        }
    return best;
}

void Matrix::normalize_nullspace(const MatrixPtr& M) {
    if (isNull(M)) return;
    if (M->m_n == 1) {
        const double pivot = M->get(max_abs_index(M, 0), 0);
        for (long i = 0; i < M->m_m; ++i) {
            const double x = M->get(i, 0) / pivot;
            M->set(i, 0, std::fabs(x) < 1e-16 ? 0.0 : x);
        }
    }
    for (double& x : M->m_block)
        if (x == 0.0) x = 0.0;
}

// ---- Reciprocal condition numbers ---------------------------------------------------------------------------

double Matrix::general_matrix_rcond(const MatrixPtr& A, long* err) {
    if (isNull(A)) {
        setErr(err, A ? matrixerr::kDataError : matrixerr::kOutOfMemory);
        return NADBL;
    }
    double reciprocal = 0.0;
    zoridStat().SVD_Solve(A->A(), nullptr, A->m_m, A->m_n, 1, nullptr, &reciprocal);
    return reciprocal;
}

double Matrix::symmetric_matrix_rcond(const MatrixPtr& A, long* err) {
    if (isNull(A)) return NADBL;
    return general_matrix_rcond(A, err);
}

double Matrix::matrix_rcond(const MatrixPtr& A, long* err) {
    return matrix_is_symmetric(A) ? symmetric_matrix_rcond(A, err) : general_matrix_rcond(A, err);
}

}  // namespace norvatek
