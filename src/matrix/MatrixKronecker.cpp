// Econometric family of Matrix: element-wise operations with broadcasting of vectors and scalars,
// Kronecker products (with an identity on either side or of two matrices), the horizontal direct
// product, integer powers of square matrices, and products and quotients of complex vectors.

#include <cerrno>
#include <cmath>
#include <vector>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;
using family::setErr;

// ---- Element-wise operations -------------------------------------------------------------------------------

long Matrix::dot_op_conf(long ra, long ca, long rb, long cb, long* r, long* c) {
    // Returns how A (ra x ca) and B (rb x cb) can be paired, or 0 if they cannot, in which case r
    // and c are not written. Codes 2 to 5 repeat a column or row of one operand, 6 and 7 a scalar,
    // and 8 and 9 cross a column with a row. matrix_dot_op depends on these numbers.
    long code = 0;
    // The first match wins, so the special cases overlap harmlessly: a 1 x 1 against a 1 x 3 is
    // caught as code 2 and against a 3 x 1 as code 4, with the same result as code 6, which is
    // left for partners such as 2 x 3.
    if (ra == rb && ca == cb) {
        code = 1, *r = ra, *c = ca;
    } else if (ca == 1 && ra == rb) {
        code = 2, *r = ra, *c = cb;
    } else if (ra == rb && cb == 1) {
        code = 3, *r = ra, *c = ca;
    } else if (ra == 1 && ca == cb) {
        code = 4, *r = rb, *c = ca;
    } else if (rb == 1 && ca == cb) {
        code = 5, *r = ra, *c = ca;
    } else if (ra == 1 && ca == 1) {
        code = 6, *r = rb, *c = cb;
    } else if (rb == 1 && cb == 1) {
        code = 7, *r = ra, *c = ca;
    } else if (ca == 1 && rb == 1) {
        code = 8, *r = ra, *c = cb;
    } else if (ra == 1 && cb == 1) {
        code = 9, *r = rb, *c = ca;
    }
    return code;
}

double Matrix::x_op_y(double x, double y, long op) {
    // The operator is a single character, with '[' standing for <= and ']' for >=. Comparisons
    // give 1 or 0, and a NaN operand makes each of them 0. An unknown character also gives 0,
    // without an error.
    switch (op) {
        case '*':
            return x * y;
        case '+':
            return x + y;
        case '-':
            return x - y;
        case '/':
            return x / y;
        case '^':
            return std::pow(x, y);
        case '<':
            return x < y ? 1.0 : 0.0;
        case '>':
            return x > y ? 1.0 : 0.0;
        case '=':
            return x == y ? 1.0 : 0.0;
        case '[':
            return x <= y ? 1.0 : 0.0;
        case ']':
            return x >= y ? 1.0 : 0.0;
        default:
            return 0.0;
    }
}

MatrixPtr Matrix::matrix_dot_op(const MatrixPtr& A, const MatrixPtr& B, long op, long* err) {
    if (isNull(A) || isNull(B)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    long r = 0, c = 0;
    const long conf = dot_op_conf(A->m_m, A->m_n, B->m_m, B->m_n, &r, &c);
    if (conf == 0) {
        m_outputResults += "matrix_dot_op: matrices not conformable\n";
        appendf(m_outputResults, " op = '%c', A is %ld x %ld, B is %ld x %ld\n", static_cast<char>(op), A->m_m,
                A->m_n, B->m_m, B->m_n);
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    // Which element of each operand meets element (i, j) of the result, by conformability code.
    const bool aCol = conf == 2 || conf == 8, aRow = conf == 4 || conf == 9, aOne = conf == 6;
    const bool bCol = conf == 3 || conf == 9, bRow = conf == 5 || conf == 8, bOne = conf == 7;
    auto out = newMatrix(r, c);
    // Cleared so that an error left by earlier code is not blamed on this loop.
    errno = 0;
    for (long i = 0; i < r; ++i)
        for (long j = 0; j < c; ++j) {
            // Index 0 pins the dimension along which an operand is repeated. For A 3 x 1 and B 1 x
            // 4 (code 8) element (i, j) combines A(i, 0) with B(0, j), giving a 3 x 4 result.
            const double x = A->get(aRow || aOne ? 0 : i, aCol || aOne ? 0 : j);
            const double y = B->get(bRow || bOne ? 0 : i, bCol || bOne ? 0 : j);
            out->set(i, j, x_op_y(x, y, op));
        }
    // pow can set errno, for instance for a negative base with a fractional exponent, and a single
    // such element discards the whole result. Plain division does not set it, so 1/0 stays in the
    // result as an infinity.
    if (errno != 0) {
        errno = 0;
        setErr(err, matrixerr::kDataError);
        m_outputResults += " Matrix dot multiplicaton error";
        return nullptr;
    }
    return out;
}

// ---- Kronecker products ------------------------------------------------------------------------------------

long Matrix::matrix_I_kronecker(long p, const MatrixPtr& B, const MatrixPtr& K) {
    if (isNull(B) || !K) return matrixerr::kDataError;
    const long m = B->m_m, n = B->m_n;
    // K is supplied by the caller and must already have the size of the product; its old contents
    // do not matter, because every element is written, zeros included.
    if (K->m_m != p * m || K->m_n != p * n) return matrixerr::kNonConformable;
    for (long i = 0; i < p; ++i)
        for (long j = 0; j < p; ++j)
            for (long k = 0; k < m; ++k)
                for (long l = 0; l < n; ++l) K->set(i * m + k, j * n + l, i == j ? B->get(k, l) : 0.0);
    return 0;
}

MatrixPtr Matrix::matrix_I_kronecker_new(long p, const MatrixPtr& B, long* err) {
    if (isNull(B) || p < 1) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    auto K = newMatrix(p * B->m_m, p * B->m_n);
    // The return code need not be tested: the arguments were checked above and K was just made to
    // the required size. The other _new functions for Kronecker products work the same way.
    matrix_I_kronecker(p, B, K);
    return K;
}

long Matrix::matrix_kronecker_I(const MatrixPtr& A, long r, const MatrixPtr& K) {
    if (isNull(A) || !K) return matrixerr::kDataError;
    if (K->m_m != r * A->m_m || K->m_n != r * A->m_n) return matrixerr::kNonConformable;
    for (long i = 0; i < A->m_m; ++i)
        for (long j = 0; j < A->m_n; ++j)
            for (long k = 0; k < r; ++k)
                for (long l = 0; l < r; ++l) K->set(r * i + k, r * j + l, k == l ? A->get(i, j) : 0.0);
    return 0;
}

MatrixPtr Matrix::matrix_kronecker_I_new(const MatrixPtr& A, long r, long* err) {
    if (isNull(A) || r < 1) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    auto K = newMatrix(r * A->m_m, r * A->m_n);
    matrix_kronecker_I(A, r, K);
    return K;
}

long Matrix::matrix_kronecker_product(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& K) {
    if (isNull(A) || isNull(B) || isNull(K)) return matrixerr::kDataError;
    const long m = B->m_m, n = B->m_n;
    if (K->m_m != A->m_m * m || K->m_n != A->m_n * n) return matrixerr::kNonConformable;
    for (long i = 0; i < A->m_m; ++i)
        for (long j = 0; j < A->m_n; ++j) {
            const double a = A->get(i, j);
            for (long k = 0; k < m; ++k)
                for (long l = 0; l < n; ++l) K->set(i * m + k, j * n + l, a * B->get(k, l));
        }
    return 0;
}

MatrixPtr Matrix::matrix_kronecker_product_new(const MatrixPtr& A, const MatrixPtr& B, long* err) {
    if (isNull(A) || isNull(B)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    auto K = newMatrix(A->m_m * B->m_m, A->m_n * B->m_n);
    matrix_kronecker_product(A, B, K);
    return K;
}

// ---- Horizontal direct product -----------------------------------------------------------------------------

long Matrix::matrix_hdproduct(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& C) {
    // Row i of C is the Kronecker product of row i of A with row i of B, so all three need equal
    // row counts. The rows [1 2] and [3 4] give [3 4 6 8].
    if (isNull(A) || isNull(B) || isNull(C)) return matrixerr::kDataError;
    if (B->m_m != A->m_m || C->m_m != A->m_m || C->m_n != A->m_n * B->m_n) return matrixerr::kNonConformable;
    const long nb = B->m_n;
    for (long i = 0; i < A->m_m; ++i)
        for (long j = 0; j < A->m_n; ++j) {
            const double a = A->get(i, j);
            // The cells belonging to a zero of A are skipped, not written, so C must be
            // zero-filled on entry.
            if (a == 0.0) continue;  // NaN is not zero
            for (long k = 0; k < nb; ++k) C->set(i, j * nb + k, a * B->get(i, k));
        }
    return 0;
}

MatrixPtr Matrix::matrix_hdproduct_new(const MatrixPtr& A, const MatrixPtr& B, long* err) {
    if (isNull(A) || isNull(B)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    if (A->m_m != B->m_m) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    // The zero fill is required here, because matrix_hdproduct leaves cells untouched.
    auto C = zero_matrix_new(A->m_m, A->m_n * B->m_n);
    matrix_hdproduct(A, B, C);
    return C;
}

// ---- Powers ------------------------------------------------------------------------------------------------

std::vector<long> Matrix::binary_expansion(long n, long* t, long* pow) {
    // Finds the highest set bit of n, then lists the bits from the lowest up. For n = 6, t is 2
    // and the bits are 0, 1, 1.
    long top = 0;
    while ((n >> (top + 1)) > 0) ++top;
    *t = top;
    // n & (n - 1) clears the lowest set bit, so it is 0 for a power of two: 8 & 7 = 0, but 6 & 5 =
    // 4. pow is not written otherwise, so the caller must start it at 0.
    if ((n & (n - 1)) == 0) *pow = 1;
    std::vector<long> bits(static_cast<std::size_t>(top + 1), 0);
    for (long i = 0; i <= top; ++i) bits[i] = (n >> i) & 1;
    return bits;
}

MatrixPtr Matrix::matrix_pow(const MatrixPtr& A, long s, long* err) {
    if (isNull(A) || s < 0) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    if (A->m_m != A->m_n) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    const long n = A->m_m;
    if (s == 0) return identity_matrix_new(n);
    if (s == 1) return matrix_copy(A);
    long t = 0, pow = 0;
    const std::vector<long> bits = binary_expansion(s, &t, &pow);
    // Binary powering: B runs through A, A^2, A^4 and so on, and R collects those whose bit is
    // set. W takes each product, so that no factor is overwritten while it is still being read.
    auto B = matrix_copy(A), W = newMatrix(n, n);
    const auto square = [&] {
        matrix_multiply(B, B, W);
        B->m_block = W->m_block;
    };
    long k = 0;
    // Squares up to the lowest set bit. The loop ends because s is at least 2 here and so has a
    // set bit.
    while (bits[k] == 0) {
        square();
        ++k;
    }
    // A power of two has no further bits, so B is already the answer: for s = 8 three squarings
    // give A^8.
    if (pow) return B;
    auto R = matrix_copy(B);
    // For s = 6 the loop above leaves B = A^2, which starts R. At i = 2, B becomes A^4 and R
    // becomes A^2 * A^4 = A^6, three multiplications instead of five.
    for (long i = k + 1; i <= t; ++i) {
        square();
        if (bits[i]) {
            matrix_multiply(R, B, W);
            R->m_block = W->m_block;
        }
    }
    return R;
}

// ---- Complex vectors ---------------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_complex_multdiv(const MatrixPtr& A, const MatrixPtr& B, long multiply, long* err) {
    if (isNull(A) || isNull(B)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    // Each row is one number, with the real part in column 0 and the imaginary part in an optional
    // column 1. The operands may differ in column count but not in rows.
    if (A->m_m != B->m_m || A->m_n > 2 || B->m_n > 2) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    const long m = A->m_m;
    const bool complex = A->m_n == 2 || B->m_n == 2;
    auto out = newMatrix(m, complex ? 2 : 1);
    errno = 0;
    bool anyImaginary = false;
    for (long i = 0; i < m; ++i) {
        const double ar = A->get(i, 0), ai = A->m_n == 2 ? A->get(i, 1) : 0.0;
        const double br = B->get(i, 0), bi = B->m_n == 2 ? B->get(i, 1) : 0.0;
        double re, im;
        if (multiply) {
            // (1 + 2i)(3 + 4i) gives re = 3 - 8 = -5 and im = 4 + 6 = 10.
            re = ar * br - ai * bi;
            im = ar * bi + ai * br;
        } else {
            // Multiplying by the conjugate of the divisor makes the denominator real. (1 + 2i)/(3
            // + 4i) has den = 25, re = 11/25 = 0.44 and im = 2/25 = 0.08. A zero divisor makes den
            // 0 and turns a finite dividend into NaN.
            const double den = br * br + bi * bi;
            re = (ar * br + ai * bi) / den;
            im = (ai * br - ar * bi) / den;
        }
        out->set(i, 0, re);
        if (complex) {
            out->set(i, 1, im);
            if (im != 0.0) anyImaginary = true;
        }
    }
    if (errno != 0) {
        errno = 0;
        setErr(err, matrixerr::kDataError);
        m_outputResults += "\nmatrix_complex_multdiv\n";
        return nullptr;
    }
    // When every imaginary part is exactly 0, as in (1 + 2i)(1 - 2i) = 5, the result shrinks to
    // one column, so callers must check its column count. A NaN imaginary part compares unequal to
    // 0 and keeps both columns.
    if (complex && !anyImaginary) {
        auto real = newMatrix(m, 1);
        for (long i = 0; i < m; ++i) real->set(i, 0, out->get(i, 0));
        return real;
    }
    return out;
}

MatrixPtr Matrix::matrix_complex_multiply(const MatrixPtr& A, const MatrixPtr& B, long* err) {
    return matrix_complex_multdiv(A, B, 1, err);
}

MatrixPtr Matrix::matrix_complex_divide(const MatrixPtr& A, const MatrixPtr& B, long* err) {
    return matrix_complex_multdiv(A, B, 0, err);
}

}  // namespace norvatek
