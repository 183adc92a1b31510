#include "matrix/SingularValueDecomposition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "matrix/ColumnSigns.h"
#include "matrix/DenseKernels.h"
#include "platform/Log.h"

namespace norvatek {

namespace {

constexpr double kSvdEps = 0x1p-52;
constexpr double kTiny = 0x1p-966;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// QR sweeps allowed per singular value; a well-posed matrix needs two or three.
constexpr long kMaxSweepsPerValue = 100;

// Householder reduction of a (rows >= cols) to bidiagonal form: the diagonal into s, the superdiagonal
// into e; the left and right Householder vectors stay in u and v for the generation step.
struct Bidiagonal {
    long nct = 0;  // left transformations
    long nrt = 0;  // right transformations
};

Bidiagonal bidiagonalise(double** a, long rows, long cols, double** u, double** v, std::vector<double>& s,
                         std::vector<double>& e) {
    std::vector<double> work(static_cast<std::size_t>(rows), 0.0);
    Bidiagonal b;
    b.nct = std::min(rows - 1, cols);
    b.nrt = std::max(0L, std::min(cols - 2, rows));
    for (long k = 0; k < std::max(b.nct, b.nrt); ++k) {
        if (k < b.nct) {
            // The k-th column below the diagonal is reduced to s[k] e_k.
            s[k] = 0.0;
            for (long i = k; i < rows; ++i) s[k] = std::hypot(s[k], a[k][i]);
            if (s[k] != 0.0) {
                if (a[k][k] < 0.0) s[k] = -s[k];
                for (long i = k; i < rows; ++i) a[k][i] /= s[k];
                a[k][k] += 1.0;
            }
            s[k] = -s[k];
        }
        for (long j = k + 1; j < cols; ++j) {
            if (k < b.nct && s[k] != 0.0) {
                double t = 0.0;
                for (long i = k; i < rows; ++i) t += a[k][i] * a[j][i];
                t = -t / a[k][k];
                for (long i = k; i < rows; ++i) a[j][i] += t * a[k][i];
            }
            e[j] = a[j][k];
        }
        if (k < b.nct)
            for (long i = k; i < rows; ++i) u[k][i] = a[k][i];
        if (k < b.nrt) {
            // The k-th row right of the superdiagonal is reduced to e[k] e_(k+1).
            e[k] = 0.0;
            for (long i = k + 1; i < cols; ++i) e[k] = std::hypot(e[k], e[i]);
            if (e[k] != 0.0) {
                if (e[k + 1] < 0.0) e[k] = -e[k];
                for (long i = k + 1; i < cols; ++i) e[i] /= e[k];
                e[k + 1] += 1.0;
            }
            e[k] = -e[k];
            if (k + 1 < rows && e[k] != 0.0) {
                std::fill(work.begin() + k + 1, work.end(), 0.0);
                for (long j = k + 1; j < cols; ++j)
                    for (long i = k + 1; i < rows; ++i) work[i] += e[j] * a[j][i];
                for (long j = k + 1; j < cols; ++j) {
                    const double t = -e[j] / e[k + 1];
                    for (long i = k + 1; i < rows; ++i) a[j][i] += t * work[i];
                }
            }
            for (long i = k + 1; i < cols; ++i) v[k][i] = e[i];
        }
    }
    return b;
}

// U (rows x uCols) and V (cols x cols) from the stored Householder vectors.
void generateFactors(const Bidiagonal& b, long rows, long cols, long uCols, double** u, double** v,
                     const std::vector<double>& s, const std::vector<double>& e) {
    for (long j = b.nct; j < uCols; ++j) {
        for (long i = 0; i < rows; ++i) u[j][i] = 0.0;
        u[j][j] = 1.0;
    }
    for (long k = b.nct - 1; k >= 0; --k) {
        if (s[k] != 0.0) {
            for (long j = k + 1; j < uCols; ++j) {
                double t = 0.0;
                for (long i = k; i < rows; ++i) t += u[k][i] * u[j][i];
                t = -t / u[k][k];
                for (long i = k; i < rows; ++i) u[j][i] += t * u[k][i];
            }
            for (long i = k; i < rows; ++i) u[k][i] = -u[k][i];
            u[k][k] = 1.0 + u[k][k];
            for (long i = 0; i < k; ++i) u[k][i] = 0.0;
        } else {
            for (long i = 0; i < rows; ++i) u[k][i] = 0.0;
            u[k][k] = 1.0;
        }
    }
    for (long k = cols - 1; k >= 0; --k) {
        if (k < b.nrt && e[k] != 0.0) {
            for (long j = k + 1; j < cols; ++j) {
                double t = 0.0;
                for (long i = k + 1; i < cols; ++i) t += v[k][i] * v[j][i];
                t = -t / v[k][k + 1];
                for (long i = k + 1; i < cols; ++i) v[j][i] += t * v[k][i];
            }
        }
        for (long i = 0; i < cols; ++i) v[k][i] = 0.0;
        v[k][k] = 1.0;
    }
}

// Columns j and l of the rows x ? block x become (c x_j + s x_l, -s x_j + c x_l).
void rotateColumns(double** x, long rows, long j, long l, double cs, double sn) {
    double* xj = x[j];
    double* xl = x[l];
    for (long i = 0; i < rows; ++i) {
        const double t = cs * xj[i] + sn * xl[i];
        xl[i] = -sn * xj[i] + cs * xl[i];
        xj[i] = t;
    }
}

// The bidiagonal matrix (s, e) of a rows x cols reduction (rows >= cols; e[cols - 1] = 0) brought to its
// singular values by implicitly shifted QR sweeps with deflation: s <- the values, non-negative and in
// descending order. The plane rotations, sign changes and exchanges of the singular vectors go to `ops`:
// rotateV(j, l, cs, sn) and rotateU(j, l, cs, sn) turn columns j and l into (cs x_j + sn x_l, -sn x_j +
// cs x_l), negateV(k) changes the sign of a column of V, exchangeV(k) and exchangeU(k) exchange columns k
// and k + 1. False at the cap on sweeps.
template <class Ops>
bool sweepBidiagonal(long rows, long cols, double* s, double* e, Ops&& ops) {
    long p = cols;
    const long pp = p - 1;
    long sweeps = 0;
    while (p > 0) {
        // k: the largest index below p - 1 whose superdiagonal element is negligible, or -1.
        long k;
        for (k = p - 2; k >= 0; --k) {
            if (std::fabs(e[k]) <= kTiny + kSvdEps * (std::fabs(s[k]) + std::fabs(s[k + 1]))) {
                e[k] = 0.0;
                break;
            }
        }
        int kase;
        if (k == p - 2) {
            kase = 4;
        } else {
            long ks;
            for (ks = p - 1; ks > k; --ks) {
                const double t = (ks != p ? std::fabs(e[ks]) : 0.0) + (ks != k + 1 ? std::fabs(e[ks - 1]) : 0.0);
                if (std::fabs(s[ks]) <= kTiny + kSvdEps * t) {
                    s[ks] = 0.0;
                    break;
                }
            }
            if (ks == k) {
                kase = 3;
            } else if (ks == p - 1) {
                kase = 1;
            } else {
                kase = 2;
                k = ks;
            }
        }
        ++k;

        switch (kase) {
            case 1: {  // s[p - 1] negligible: deflate
                double f = e[p - 2];
                e[p - 2] = 0.0;
                for (long j = p - 2; j >= k; --j) {
                    const double t = std::hypot(s[j], f), cs = s[j] / t, sn = f / t;
                    s[j] = t;
                    if (j != k) {
                        f = -sn * e[j - 1];
                        e[j - 1] = cs * e[j - 1];
                    }
                    ops.rotateV(j, p - 1, cs, sn);
                }
                break;
            }
            case 2: {  // s[k - 1] negligible: split
                double f = e[k - 1];
                e[k - 1] = 0.0;
                for (long j = k; j < p; ++j) {
                    const double t = std::hypot(s[j], f), cs = s[j] / t, sn = f / t;
                    s[j] = t;
                    f = -sn * e[j];
                    e[j] = cs * e[j];
                    ops.rotateU(j, k - 1, cs, sn);
                }
                break;
            }
            case 3: {  // one QR sweep with the shift from the trailing 2 x 2 block
                if (++sweeps > kMaxSweepsPerValue) return false;
                const double scale = std::max({std::fabs(s[p - 1]), std::fabs(s[p - 2]), std::fabs(e[p - 2]),
                                               std::fabs(s[k]), std::fabs(e[k])});
                const double sp = s[p - 1] / scale, spm1 = s[p - 2] / scale, epm1 = e[p - 2] / scale;
                const double sk = s[k] / scale, ek = e[k] / scale;
                const double bb = ((spm1 + sp) * (spm1 - sp) + epm1 * epm1) / 2.0;
                const double c = (sp * epm1) * (sp * epm1);
                double shift = 0.0;
                if (bb != 0.0 || c != 0.0) {
                    shift = std::sqrt(bb * bb + c);
                    if (bb < 0.0) shift = -shift;
                    shift = c / (bb + shift);
                }
                double f = (sk + sp) * (sk - sp) + shift, g = sk * ek;
                for (long j = k; j < p - 1; ++j) {
                    double t = std::hypot(f, g), cs = f / t, sn = g / t;
                    if (j != k) e[j - 1] = t;
                    f = cs * s[j] + sn * e[j];
                    e[j] = cs * e[j] - sn * s[j];
                    g = sn * s[j + 1];
                    s[j + 1] = cs * s[j + 1];
                    ops.rotateV(j, j + 1, cs, sn);
                    t = std::hypot(f, g);
                    cs = f / t;
                    sn = g / t;
                    s[j] = t;
                    f = cs * e[j] + sn * s[j + 1];
                    s[j + 1] = -sn * e[j] + cs * s[j + 1];
                    g = sn * e[j + 1];
                    e[j + 1] = cs * e[j + 1];
                    if (j < rows - 1) ops.rotateU(j, j + 1, cs, sn);
                }
                e[p - 2] = f;
                break;
            }
            default: {  // s[k] converged: made non-negative and moved into descending order
                if (s[k] <= 0.0) {
                    s[k] = s[k] < 0.0 ? -s[k] : 0.0;
                    ops.negateV(k);
                }
                while (k < pp && s[k] < s[k + 1]) {
                    std::swap(s[k], s[k + 1]);
                    ops.exchangeV(k);
                    if (k < rows - 1) ops.exchangeU(k);
                    ++k;
                }
                sweeps = 0;
                --p;
            }
        }
    }
    return true;
}

// The rotations applied to whole factors, kept transposed (u: uCols rows of `rows`, v: cols rows of cols).
struct Rotations {
    double** u;
    double** v;
    long rows;
    long cols;
    void rotateV(long j, long l, double cs, double sn) { rotateColumns(v, cols, j, l, cs, sn); }
    void rotateU(long j, long l, double cs, double sn) { rotateColumns(u, rows, j, l, cs, sn); }
    void negateV(long k) {
        for (long i = 0; i < cols; ++i) v[k][i] = -v[k][i];
    }
    void exchangeV(long k) { std::swap_ranges(v[k], v[k] + cols, v[k + 1]); }
    void exchangeU(long k) { std::swap_ranges(u[k], u[k] + rows, u[k + 1]); }
};

}  // namespace

bool SingularValueDecomposition::decompose(Matrix a, long uCols, Matrix& uOut, Matrix& vOut,
                                           std::vector<double>& s) {
    const long rows = a.getRowDimension(), cols = a.getColumnDimension();
    s.assign(static_cast<std::size_t>(cols), 0.0);
    std::vector<double> e(static_cast<std::size_t>(cols), 0.0);
    // The work runs on transposed copies, so that every column operation walks contiguous memory.
    Matrix aT = a.transpose(), uT(uCols, rows), vT(cols, cols);
    double** A = aT.A();
    double** u = uT.A();
    double** v = vT.A();
    const auto finish = [&](bool converged) {
        uOut = uT.transpose();
        vOut = vT.transpose();
        return converged;
    };
    if (rows == 0 || cols == 0) return finish(true);

    const Bidiagonal b = bidiagonalise(A, rows, cols, u, v, s, e);
    long p = cols;  // rows >= cols
    if (b.nct < cols) s[b.nct] = A[b.nct][b.nct];
    if (b.nrt + 1 < p) e[b.nrt] = A[p - 1][b.nrt];
    e[p - 1] = 0.0;
    generateFactors(b, rows, cols, uCols, u, v, s, e);

    const bool converged = sweepBidiagonal(rows, cols, s.data(), e.data(), Rotations{u, v, rows, cols});
    return finish(converged);
}

void SingularValueDecomposition::singularValueDecomposition(const Matrix& A) {
    m = A.getRowDimension();
    n = A.getColumnDimension();
    const int exponent = dense::farScaleExponent(A.elements());
    if (exponent == 0) {
        factor(A);
        return;
    }
    Matrix scaled(m, n);
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < n; ++j) scaled.set(i, j, std::ldexp(A.get(i, j), -exponent));
    factor(scaled);
    for (double& value : s) value = std::ldexp(value, exponent);
}

void SingularValueDecomposition::factor(const Matrix& A) {
    if (fromLapack(A)) {
        applySignRule(U, V, s, m, n);
        return;
    }
    bool converged;
    if (m >= n) {
        converged = decompose(A, n, U, V, s);
    } else {
        // A' = V S U': its left factor, taken whole, is V.
        converged = decompose(A.transpose(), n, V, U, s);
        s.push_back(0.0);
    }
    if (converged) {
        applySignRule(U, V, s, m, n);
        return;
    }
    platform::logWarning("SingularValueDecomposition: no convergence within {} sweeps for one value; the results "
                         "are NaN",
                         kMaxSweepsPerValue);
    std::fill(s.begin(), s.end(), kNaN);
    for (Matrix* F : {&U, &V})
        for (long i = 0; i < F->getRowDimension(); ++i)
            for (long j = 0; j < F->getColumnDimension(); ++j) F->set(i, j, kNaN);
}

bool SingularValueDecomposition::fromLapack(const Matrix& A) {
    const auto& elements = A.elements();
    if (std::max(m, n) < dense::kLapackOrder || std::min(m, n) < 1 ||
        !std::all_of(elements.begin(), elements.end(), [](double x) { return std::isfinite(x); }))
        return false;
    // The block decomposed, as by the sweeps: A, or A' for a wide A; its columns are the rows of A' (of A).
    const bool wide = m < n;
    const long rows = wide ? n : m, cols = wide ? m : n;
    const Matrix transposed = wide ? Matrix() : A.transpose();
    Matrix left(rows, n), right(cols, cols);
    std::vector<double> values(static_cast<std::size_t>(cols));
    if (!dense::lapackBidiagonalSvd(wide ? A.A() : transposed.A(), rows, cols, n, values.data(), left.A(),
                                    right.A()))
        return false;
    if (wide) {
        V = std::move(left);
        U = std::move(right);
        values.push_back(0.0);
    } else {
        U = std::move(left);
        V = std::move(right);
    }
    s = std::move(values);
    return true;
}

void SingularValueDecomposition::applySignRule(Matrix& U, Matrix& V, const std::vector<double>& s, long m,
                                               long n) {
    const long pairs = std::min(m, n);
    std::vector<double> signs = columnSigns(V);
    turnColumns(V, signs);
    // A left vector whose value is numerically zero is not tied to its right vector by A v = s u: it takes
    // the rule itself.
    const double zero = s.empty() ? 0.0 : static_cast<double>(std::max(m, n)) * s[0] * kSvdEps;
    const std::vector<double> own = columnSigns(U);
    signs.resize(static_cast<std::size_t>(pairs));
    for (long k = 0; k < pairs; ++k)
        if (s[static_cast<std::size_t>(k)] <= zero) signs[k] = own[k];
    turnColumns(U, signs);
}

Matrix SingularValueDecomposition::getS() const {
    Matrix S(n, n);
    for (long i = 0; i < std::min(n, static_cast<long>(s.size())); ++i) S.set(i, i, s[i]);
    return S;
}

double SingularValueDecomposition::cond() const {
    const long k = std::min(m, n);
    return k > 0 ? s[0] / s[k - 1] : kNaN;
}

long SingularValueDecomposition::rank() const {
    if (s.empty()) return 0;
    const double tol = static_cast<double>(std::max(m, n)) * s[0] * kSvdEps;
    long r = 0;
    for (double x : s)
        if (x > tol) ++r;
    return r;
}

}  // namespace norvatek
