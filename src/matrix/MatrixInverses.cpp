// Econometric family of Matrix: inverses in place, chosen by the matrix's structure (general, symmetric,
// positive definite, packed symmetric, diagonal, triangular), the Moore-Penrose inverse and the inverse by
// singular value decomposition.

#include <cmath>
#include <string_view>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "numerics/NumericsError.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;

namespace {
// The three strict checks for a square input, in invert_symmetric_matrix, invert_symmetric_matrix2
// and real_invpd, log this same text, so the name in the log does not tell which of them was
// called.
constexpr const char* kNotSquare = "invert_symmetric_matrix: input is not square\n";
constexpr const char* kNotSymmetric = "invert_symmetric_matrix: matrix is not symmetric\n";
}  // namespace

// An inverse of a matrix holding an infinity or a NaN is no inverse (the decompositions would give zeros,
// or not return at all): such a matrix is refused with the element named, before anything is computed.
bool Matrix::refuseNonFinite(const MatrixPtr& A, const char* operation) {
    // Callers test for nil first, because A is dereferenced at once. The scan goes row by row and
    // stops at the first bad element, so a matrix holding several is reported once, with
    // zero-based indices.
    for (long i = 0; i < A->m_m; ++i)
        for (long j = 0; j < A->m_n; ++j)
            if (!std::isfinite(A->get(i, j))) {
                appendf(m_outputResults, matrixmsg::kNotFiniteElement, operation, i, j, A->get(i, j));
                return true;
            }
    return false;
}

// The solver's general inverse (pseudo-inverse for a singular A) copied into A.
long Matrix::copyGeneralInverseInto(const MatrixPtr& A) {
    std::shared_ptr<Matrix> inverse;
    try {
        // A is only read here and is replaced after the solver has succeeded. On every error path
        // it therefore still holds the original values, which lets invert_matrix try a second
        // routine on the same matrix.
        inverse = zoridStat().findInverseGeneral(*A, nullptr);
    } catch (const NumericsError& e) {
        // Only these two texts count as a data error to be logged and returned; any other solver
        // error goes on to the caller. The texts are compared by content through string_view, so
        // rewording a message on one side alone would turn a return code into an exception.
        if (std::string_view(e.what()) != matrixmsg::kInverseOutOfRange &&
            std::string_view(e.what()) != matrixmsg::kInverseNotFinite)
            throw;
        m_outputResults += e.what();
        return matrixerr::kDataError;
    }
    if (!inverse) return matrixerr::kSingular;
    // The shape is taken over with the elements because the inverse of a non-square A has its
    // dimensions swapped: a 2 x 3 matrix becomes 3 x 2. The row pointers must be rebuilt last,
    // from the new block and the new dimensions.
    A->m_m = inverse->m_m;
    A->m_n = inverse->m_n;
    A->m_block = std::move(inverse->m_block);
    A->rebuildRowPointers();
    return 0;
}

long Matrix::invert_matrix(const MatrixPtr& A) {
    if (isNull(A)) return matrixerr::kDataError;
    if (refuseNonFinite(A, "invert_matrix")) return matrixerr::kDataError;
    // The structure code picks the routine: 2 and 3 go to the triangular inverse as 'L' and 'U', 4
    // to the symmetric one, 5 to the diagonal one, and 6 is left as it stands, being its own
    // inverse. Code 0 is refused, and any other code takes the general route, which still insists
    // on a square matrix.
    switch (matrix_get_structure(A)) {
        case 0:
            return matrixerr::kNonConformable;
        case 2:
            return invert_triangular_matrix(A, 'L');
        case 3:
            return invert_triangular_matrix(A, 'U');
        case 4: {
            // The second attempt starts from the original elements, since a failing first attempt
            // leaves A untouched. Its code is the one the caller sees.
            const long code = invert_symmetric_matrix(A);
            return code == 0 ? 0 : invert_symmetric_indef_matrix(A);
        }
        case 5:
            return invert_diagonal_matrix(A);
        case 6:
            return 0;
        default:
            return invert_general_matrix(A);
    }
}

long Matrix::invert_general_matrix(const MatrixPtr& A) {
    if (isNull(A) || A->m_m != A->m_n) return matrixerr::kDataError;
    if (refuseNonFinite(A, "invert_general_matrix")) return matrixerr::kDataError;
    return copyGeneralInverseInto(A);
}

long Matrix::invert_symmetric_matrix(const MatrixPtr& A) {
    if (isNull(A)) return matrixerr::kDataError;
    if (A->m_m != A->m_n) {
        m_outputResults += kNotSquare;
        return matrixerr::kNonConformable;
    }
    if (refuseNonFinite(A, "invert_symmetric_matrix")) return matrixerr::kDataError;
    // A single element needs neither the symmetry test nor the solver: [4] becomes [0.25].
    if (A->m_m == 1) {
        A->set(0, 0, 1.0 / A->get(0, 0));
        return 0;
    }
    // Symmetry is the only property tested here. The inverse itself comes from the general solver,
    // so an indefinite matrix such as [0 1; 1 0] is not turned away for its signs.
    if (real_matrix_is_symmetric(A, 1)) return copyGeneralInverseInto(A);
    m_outputResults += kNotSymmetric;
    return matrixerr::kNotPositiveDefinite;
}

long Matrix::invert_symmetric_indef_matrix(const MatrixPtr& A) {
    if (isNull(A)) return matrixerr::kDataError;
    if (A->m_m != A->m_n) {
        m_outputResults += "invert_symmetric_indef_matrix: input is not square\n";
        return matrixerr::kNonConformable;
    }
    if (refuseNonFinite(A, "invert_symmetric_indef_matrix")) return matrixerr::kDataError;
    return copyGeneralInverseInto(A);
}

long Matrix::invert_symmetric_matrix2(const MatrixPtr& A, double* ldet) {
    if (isNull(A)) return matrixerr::kDataError;
    if (A->m_m != A->m_n) {
        m_outputResults += kNotSquare;
        return matrixerr::kNonConformable;
    }
    if (refuseNonFinite(A, "invert_symmetric_matrix")) return matrixerr::kDataError;
    if (A->m_m == 1) {
        // The logarithm must be taken before the element is overwritten: [4] gives ldet = log 4 =
        // 1.386 and then becomes [0.25].
        if (ldet) *ldet = std::log(A->get(0, 0));
        A->set(0, 0, 1.0 / A->get(0, 0));
        return 0;
    }
    if (!real_matrix_is_symmetric(A, 1)) {
        m_outputResults += kNotSymmetric;
        return 1;
    }
    try {
        // The log-determinant through the Cholesky factor: only a positive definite A has one.
        if (ldet) *ldet = zoridStat().logDeterminantChol(A->A(), A->m_m);
        // The solver works on a copy, so an exception halfway leaves A with its original elements.
        Matrix work(*A);
        zoridStat().findInverse(work.A(), work.m_m);
        A->m_block = work.m_block;
    } catch (const NumericsError&) {
        m_outputResults += "invert_symmetric_matrix\n";
        return matrixerr::kSingular;
    }
    matrix_mirror(A, 'L');
    return 0;
}

// Inverse through a Cholesky factorization, done on a copy so that A survives a failure. Symmetry
// is not tested, so the caller must see to it. A failed factorization is reported by the return
// code alone, without a line in the log.
long Matrix::real_invpd(const MatrixPtr& A, long /*verbose*/) {
    if (isNull(A)) return matrixerr::kDataError;
    if (A->m_m != A->m_n) {
        m_outputResults += kNotSquare;
        return matrixerr::kNonConformable;
    }
    if (refuseNonFinite(A, "invpd")) return matrixerr::kDataError;
    if (A->m_m == 1) {
        A->set(0, 0, 1.0 / A->get(0, 0));
        return 0;
    }
    try {
        Matrix work(*A);
        zoridStat().cholesky_Solve(work.A(), nullptr, work.m_m, nullptr);
        A->m_block = work.m_block;
    } catch (const NumericsError&) {
        return matrixerr::kNotPositiveDefinite;
    }
    return 0;
}

long Matrix::invpd(const MatrixPtr& A) {
    return real_invpd(A, 1);
}

long Matrix::maybe_invpd(const MatrixPtr& A) {
    return real_invpd(A, 0);
}

// src holds the Cholesky factor, not the matrix to be inverted. The inversion runs on a copy, so
// src keeps its factor, targ changes only on success, and both may be the same matrix.
long Matrix::inverse_from_cholesky_decomp(const MatrixPtr& targ, const MatrixPtr& src) {
    if (isNull(targ) || isNull(src)) return matrixerr::kDataError;
    if (targ->m_n != src->m_n || targ->m_m != targ->m_n || src->m_m != src->m_n) return matrixerr::kNonConformable;
    if (refuseNonFinite(src, "inverse_from_cholesky_decomp")) return matrixerr::kDataError;
    auto work = matrix_copy(src);
    const long code = cholesky_invert(work);
    if (code != 0) return code;
    matrix_mirror(work, 'L');
    targ->m_block = work->m_block;
    return 0;
}

long Matrix::invert_packed_symmetric_matrix(const MatrixPtr& v) {
    if (isNull(v)) return matrixerr::kDataError;
    if (v->m_n > 1) {
        m_outputResults += "invert_packed_symmetric_matrix:\n matrix is not in vech form";
        return matrixerr::kDataError;
    }
    if (refuseNonFinite(v, "invert_packed_symmetric_matrix")) return matrixerr::kDataError;
    if (v->m_m == 1) {
        v->set(0, 0, 1.0 / v->get(0, 0));
        return 0;
    }
    // A k x k symmetric matrix packs into m = k(k+1)/2 elements, and this solves that for k. With
    // m = 6 the root is 7 and k = 3. With m = 5 the root is about 6.4 and k rounds to 3, but 3*4/2
    // = 6 differs from 5, so the test below refuses the length.
    const long k = static_cast<long>(std::lround((std::sqrt(8.0 * static_cast<double>(v->m_m) + 1.0) - 1.0) / 2.0));
    if (k * (k + 1) / 2 != v->m_m) {
        m_outputResults += "invert_packed_symmetric_matrix:\n matrix is not in vech form";
        return matrixerr::kDataError;
    }
    // The packed vector is unfolded into a full matrix, inverted there and folded back. v is
    // written only in the last step, so it is unchanged when the matrix proves singular.
    auto S = newMatrix(k, k);
    matrix_unvectorize_h(S, v);
    try {
        zoridStat().findInverse(S->A(), k);
    } catch (const NumericsError&) {
        return matrixerr::kSingular;
    }
    matrix_vectorize_h(v, S);
    return 0;
}

long Matrix::invert_diagonal_matrix(const MatrixPtr& A) {
    if (isNull(A)) return matrixerr::kDataError;
    if (A->m_m != A->m_n) {
        m_outputResults += "invert_diagonal_matrix input is not square\n";
        return matrixerr::kNonConformable;
    }
    if (refuseNonFinite(A, "invert_diagonal_matrix")) return matrixerr::kDataError;
    // The whole diagonal is checked before the first division, so a zero further down cannot leave
    // A half inverted. Elements off the diagonal are not looked at.
    for (long j = 0; j < A->m_n; ++j)
        if (A->get(j, j) == 0.0) return matrixerr::kSingular;
    for (long j = 0; j < A->m_n; ++j) A->set(j, j, 1.0 / A->get(j, j));
    return 0;
}

long Matrix::matrix_moore_penrose(const MatrixPtr& A) {
    if (isNull(A)) return matrixerr::kDataError;
    if (refuseNonFinite(A, "matrix_moore_penrose")) return matrixerr::kDataError;
    // The n x m pseudo-inverse replaces an m x n A.
    return copyGeneralInverseInto(A);
}

long Matrix::SVD_invert_matrix(const MatrixPtr& A) {
    if (isNull(A)) return matrixerr::kDataError;
    if (A->m_m != A->m_n) return matrixerr::kNonConformable;
    if (refuseNonFinite(A, "SVD_invert_matrix")) return matrixerr::kDataError;
    const long n = A->m_n;
    auto U = newMatrix(n, n), S = newMatrix(n, 1), Vt = newMatrix(n, n);
    const long code = matrix_SVD(A, U, S, Vt);
    if (code != 0) return code;
    // Singular values at or below this threshold count as zero. The count r stops at the first of
    // them, which relies on S being in descending order.
    const double smin = svd_smin(A);
    long r = 0;
    while (r < n && S->get(r, 0) > smin) ++r;
    if (r < n) {
        appendf(m_outputResults, "SVD_invert_matrix: rank = %ld (dim = %ld)\n", r, n);
        m_outputResults += "Warning: computing Moore-Penrose generalized inverse\n";
    }
    // A+ = V_r S_r^-1 U_r' as the product (V_r S_r^-1) U_r'.
    auto VS = newMatrix(n, std::max(r, 1L)), Ur = newMatrix(n, std::max(r, 1L));
    for (long i = 0; i < n; ++i)
        for (long l = 0; l < r; ++l) {
            VS->set(i, l, Vt->get(l, i) / S->get(l, 0));
            Ur->set(i, l, U->get(i, l));
        }
    if (r == 0) {
        matrix_zero(A);
        return 0;
    }
    // The factors are separate matrices, so the product can be written straight over A.
    return matrix_multiply_mod(VS, 0, Ur, 1, A, 0);
}

}  // namespace norvatek
