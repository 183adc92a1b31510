// The general, band, tridiagonal and positive definite LINPACK routines against scipy.linalg
// (tests/fixtures/numerics/other_linpack.py), their edge cases, and the Cholesky update, downdate and
// exchange checked through the Gram matrices they must keep.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "NumericsTestSupport.h"
#include "numerics/Linpack.h"

namespace norvatek {
namespace {

using linpack::Int;
// Order shared by matrixA, vectorB and matrixS. The fixture rows were made for this size, so
// another value makes expectClose stop at its size check.
constexpr Int n = 40;

// The file is read once, on first use. readNamedRows does not report a file it cannot open: the
// map is then empty, and the at(key) in the callers throws std::out_of_range.
const std::map<std::string, std::vector<double>>& linpackReference() {
    static const auto table = test::readNamedRows("numerics/other_linpack.txt");
    return table;
}

// Column-major r x c from a row-major generator (a name of its own: a unity batch may hold the eigen tests).
std::vector<double> columnMajorOfRows(const std::vector<std::vector<double>>& rows) {
    // rows[0] needs at least one row, and each row must be as long as the first.
    const Int r = static_cast<Int>(rows.size()), c = static_cast<Int>(rows[0].size());
    std::vector<double> out(r * c);
    // Element (i, j) lands at i + j * r. In a 25 x 40 matrix (2, 3) goes to 2 + 3 * 25 = 77.
    for (Int i = 0; i < r; ++i)
        for (Int j = 0; j < c; ++j) out[i + j * r] = rows[i][j];
    return out;
}

// The generator's values lie in [-0.5, 0.5), so the shift puts the diagonal in [3.5, 4.5). That is
// not strict dominance by construction: the other 39 entries of a row could add up to 19.5.
std::vector<std::vector<double>> matrixA() {
    auto a = test::lcgRows(n, n, 303);
    for (Int i = 0; i < n; ++i) a[i][i] += 4.0;
    return a;
}

// lcgRows yields n rows of one value each, which are flattened here. The solvers overwrite their
// right-hand side, so the tests call this again for each solve.
std::vector<double> vectorB() {
    std::vector<double> b;
    for (const auto& row : test::lcgRows(n, 1, 404)) b.push_back(row[0]);
    return b;
}

// M M^T / n has no negative eigenvalue, and the added identity lifts them all to at least 1 up to
// rounding. A Cholesky factorisation of the result therefore meets no zero or negative pivot.
std::vector<std::vector<double>> matrixS() {
    const auto m = test::lcgRows(n, n, 505);
    std::vector<std::vector<double>> s(n, std::vector<double>(n));
    for (Int i = 0; i < n; ++i)
        for (Int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (Int k = 0; k < n; ++k) sum += m[i][k] * m[j][k];
            s[i][j] = sum / n + (i == j ? 1.0 : 0.0);
        }
    return s;
}

std::vector<double> columnOf(const std::vector<std::vector<double>>& rows, Int j) {
    std::vector<double> out;
    for (const auto& row : rows) out.push_back(row[j]);
    return out;
}

// The tolerance is relative to the largest magnitude in the reference row, not to each element:
// with a largest value of 5, every element may be off by 5e-12. A reference of zeros demands exact
// equality.
void expectClose(const std::vector<double>& got, const std::string& key, double tolerance = 1e-12) {
    const auto& want = linpackReference().at(key);
    // A size mismatch returns from this helper only, before the loop can read past the end of got.
    // The calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << key;
    double scale = 0.0;
    for (double w : want) scale = std::max(scale, std::fabs(w));
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance * scale) << key << " " << i;
}

// The true reciprocal condition number lies at or below the estimate, which is rarely far above it.
void expectRcond(double estimate, const std::string& key) {
    // The lower bound allows for rounding when the estimate meets the exact value. An exact 0.02
    // accepts estimates from just under 0.02 up to 0.2.
    const double exact = linpackReference().at(key)[0];
    EXPECT_GE(estimate, exact * (1 - 1e-12)) << key;
    EXPECT_LE(estimate, 10 * exact) << key;
}

// Row-major copy of a column-major n x n matrix.
std::vector<double> rowMajor(const std::vector<double>& a, Int rows, Int cols) {
    // The fixture lists matrices row by row, so LINPACK's column-major results are turned before
    // they are compared. The index a[i + j * rows] assumes a leading dimension equal to rows.
    std::vector<double> out(rows * cols);
    for (Int i = 0; i < rows; ++i)
        for (Int j = 0; j < cols; ++j) out[i * cols + j] = a[i + j * rows];
    return out;
}

}  // namespace

// dgeco overwrites A with its LU factors and fills ipvt. Both dgesl and dgedi read that pair, so
// the factorisation has to come first.
TEST(OtherLinpack, GeneralMatchesScipy) {
    auto a = columnMajorOfRows(matrixA());
    std::vector<Int> ipvt(n);
    std::vector<double> z(n), det(2), work(n);
    expectRcond(linpack::dgeco(a.data(), n, n, ipvt.data(), z.data()), "ge_rcond");
    // Job 0 solves A x = b and a nonzero job solves A^T x = b, both from the same factors, which
    // dgesl leaves intact.
    for (const Int job : {0, 1}) {
        auto b = vectorB();
        linpack::dgesl(a.data(), n, n, ipvt.data(), b.data(), job);
        expectClose(b, job == 0 ? "ge_solve" : "ge_solve_t");
    }
    // Job 11 asks for determinant and inverse together. The inverse replaces the factors in a, so
    // this call must follow the solves. The determinant is det[0] * 10^det[1], which keeps a large
    // one from overflowing.
    linpack::dgedi(a.data(), n, n, ipvt.data(), det.data(), work.data(), 11);
    expectClose(det, "ge_det");
    expectClose(rowMajor(a, n, n), "ge_inv");
}

TEST(OtherLinpack, GeneralBandMatchesScipy) {
    // m = 6 is the 1-based row that holds the diagonal. Of the lda = 9 rows only ml + mu + 1 = 6
    // hold the band. The ml = 3 rows on top are room for the fill-in that row exchanges create.
    const Int ml = 3, mu = 2, m = ml + mu + 1, lda = 2 * ml + mu + 1;
    const auto a = matrixA();
    std::vector<double> abd(lda * n, 0.0);
    // With 1-based i and j, A(i, j) goes to row i - j + m of column j, and the -1 terms make that
    // 0-based. A(1, 1) lands at index 5, A(4, 1) at 8 and A(1, 3) at 3 within its column, so
    // indices 0 to 2 stay free for fill-in.
    for (Int j = 1; j <= n; ++j)
        for (Int i = std::max<Int>(1, j - mu); i <= std::min<Int>(n, j + ml); ++i)
            abd[(i - j + m - 1) + (j - 1) * lda] = a[i - 1][j - 1];
    std::vector<Int> ipvt(n);
    std::vector<double> z(n), det(2);
    // The factors replace the band in abd. The dense a is kept unchanged for the residual check
    // below.
    expectRcond(linpack::dgbco(abd.data(), lda, n, ml, mu, ipvt.data(), z.data()), "gb_rcond");
    auto b = vectorB();
    linpack::dgbsl(abd.data(), lda, n, ml, mu, ipvt.data(), b.data(), 0);
    expectClose(b, "gb_solve");
    // A^T x = b solved, then A x recomputed from the band, gives b back.
    auto t = vectorB();
    linpack::dgbsl(abd.data(), lda, n, ml, mu, ipvt.data(), t.data(), 1);
    const auto b0 = vectorB();
    // Column j of A times t is entry j of A^T t. The limits take just the band out of the dense a,
    // whose other entries were never part of the system.
    for (Int j = 1; j <= n; ++j) {
        double sum = 0.0;
        for (Int i = std::max<Int>(1, j - mu); i <= std::min<Int>(n, j + ml); ++i) sum += a[i - 1][j - 1] * t[i - 1];
        EXPECT_NEAR(sum, b0[j - 1], 1e-12);
    }
    // dgbdi computes the determinant alone from the factors and pivots. LINPACK offers no band
    // inverse, since it would generally be a full matrix.
    linpack::dgbdi(abd.data(), lda, n, ml, mu, ipvt.data(), det.data());
    expectClose(det, "gb_det");
}

TEST(OtherLinpack, PositiveDefiniteFullPackedAndBandMatchScipy) {
    const auto s = matrixS();
    auto a = columnMajorOfRows(s);
    std::vector<double> z(n), det(2);
    // dpoco writes R, with S = R^T R, into the upper triangle of a and leaves the entries below
    // the diagonal as they were.
    expectRcond(linpack::dpoco(a.data(), n, n, z.data()), "po_rcond");
    // Only the elements with i <= j are copied, so the old entries of S below the diagonal do not
    // reach the comparison with R.
    std::vector<double> r(n * n, 0.0);
    for (Int i = 0; i < n; ++i)
        for (Int j = i; j < n; ++j) r[i * n + j] = a[i + j * n];
    expectClose(r, "po_R");
    auto b = vectorB();
    linpack::dposl(a.data(), n, n, b.data());
    expectClose(b, "po_solve");
    // Job 11 gives determinant and inverse. The inverse takes R's place, again in the upper
    // triangle only, so the solve has to come earlier and the loop below mirrors the triangle.
    linpack::dpodi(a.data(), n, n, det.data(), 11);
    expectClose(det, "po_det");
    std::vector<double> inverse(n * n);
    for (Int i = 0; i < n; ++i)
        for (Int j = 0; j < n; ++j) inverse[i * n + j] = i <= j ? a[i + j * n] : a[j + i * n];
    expectClose(inverse, "po_inv");

    // Packed: the same factor, solve, determinant and inverse.
    std::vector<double> ap;
    // Packed storage holds the upper triangle column by column, so (i, j) with i <= j is at i +
    // j(j + 1)/2. Element (1, 2) is at 1 + 3 = 4.
    for (Int j = 0; j < n; ++j)
        for (Int i = 0; i <= j; ++i) ap.push_back(s[i][j]);
    expectRcond(linpack::dppco(ap.data(), n, z.data()), "po_rcond");
    auto bp = vectorB();
    linpack::dppsl(ap.data(), n, bp.data());
    expectClose(bp, "po_solve");
    linpack::dppdi(ap.data(), n, det.data(), 11);
    expectClose(det, "po_det");
    for (Int i = 0; i < n; ++i)
        for (Int j = 0; j < n; ++j) {
            // Only one triangle is stored, so an element below the diagonal is read from its
            // mirror image: (2, 1) comes from index 4 as well.
            const Int lo = std::min(i, j), hi = std::max(i, j);
            inverse[i * n + j] = ap[lo + hi * (hi + 1) / 2];
        }
    expectClose(inverse, "po_inv");

    // Band (m = 3): 4 I + 0.3 (L + L^T).
    const Int m = 3, lda = m + 1;
    const auto l = test::lcgRows(n, n, 606);
    std::vector<double> abd(lda * n, 0.0);
    for (Int j = 1; j <= n; ++j) {
        // In the symmetric band layout the diagonal is the last of the m + 1 rows, at index 3,
        // with the superdiagonals above it.
        abd[m + (j - 1) * lda] = 4.0;
        // Off-diagonal entries are at most 0.15 in magnitude and a row has at most six of them,
        // 0.9 in total against a diagonal of 4. The matrix is thus positive definite, as dpbco
        // requires. For j = 5, i = 3 the element goes to row 3 + 3 - 5 = 1 of that column.
        for (Int i = std::max<Int>(1, j - m); i < j; ++i) abd[(m + i - j) + (j - 1) * lda] = 0.3 * l[j - 1][i - 1];
    }
    expectRcond(linpack::dpbco(abd.data(), lda, n, m, z.data()), "pb_rcond");
    auto bb = vectorB();
    linpack::dpbsl(abd.data(), lda, n, m, bb.data());
    expectClose(bb, "pb_solve");
    linpack::dpbdi(abd.data(), lda, n, m, det.data());
    expectClose(det, "pb_det");
}

TEST(OtherLinpack, SymmetricIndefiniteFullAndPackedMatchScipy) {
    const auto k = test::lcgRows(n, n, 1001);
    std::vector<std::vector<double>> h(n, std::vector<double>(n));
    // Averaging with the transpose makes h exactly symmetric. No diagonal shift is added, so these
    // routines, unlike the Cholesky ones, must cope with pivots of either sign.
    for (Int i = 0; i < n; ++i)
        for (Int j = 0; j < n; ++j) h[i][j] = (k[i][j] + k[j][i]) / 2;
    for (const bool packedStorage : {false, true}) {
        SCOPED_TRACE(packedStorage ? "packed" : "full");
        auto a = columnMajorOfRows(h);
        std::vector<double> ap;
        for (Int j = 0; j < n; ++j)
            for (Int i = 0; i <= j; ++i) ap.push_back(h[i][j]);
        // kpvt records the row exchanges and whether each diagonal block is 1 x 1 or 2 x 2, so the
        // solve and dsidi or dspdi need the one from their own factorisation. inert receives the
        // numbers of positive, negative and zero eigenvalues.
        std::vector<Int> kpvt(n), inert(3);
        std::vector<double> z(n), det(2), work(n);
        expectRcond(packedStorage ? linpack::dspco(ap.data(), n, kpvt.data(), z.data())
                                  : linpack::dsico(a.data(), n, n, kpvt.data(), z.data()),
                    "si_rcond");
        auto b = vectorB();
        if (packedStorage)
            linpack::dspsl(ap.data(), n, kpvt.data(), b.data());
        else
            linpack::dsisl(a.data(), n, n, kpvt.data(), b.data());
        expectClose(b, "si_solve", 1e-11);
        // The digits of job 111 ask for inertia, determinant and inverse in that order. The
        // inverse overwrites the factors, so the solve comes before it.
        if (packedStorage)
            linpack::dspdi(ap.data(), n, kpvt.data(), det.data(), inert.data(), work.data(), 111);
        else
            linpack::dsidi(a.data(), n, n, kpvt.data(), det.data(), inert.data(), work.data(), 111);
        expectClose(det, "si_det", 1e-11);
        expectClose({double(inert[0]), double(inert[1]), double(inert[2])}, "si_inert");
        std::vector<double> inverse(n * n);
        for (Int i = 0; i < n; ++i)
            for (Int j = 0; j < n; ++j) {
                const Int lo = std::min(i, j), hi = std::max(i, j);
                inverse[i * n + j] = packedStorage ? ap[lo + hi * (hi + 1) / 2] : a[lo + hi * n];
            }
        expectClose(inverse, "si_inv", 1e-11);
    }
    // diag(2, -3, 0): inertia (1, 1, 1); the zero pivot is reported.
    std::vector<double> d{2, 0, 0, 0, -3, 0, 0, 0, 0}, det(2), work(3);
    std::vector<Int> kpvt(3), inert(3);
    // The result is the 1-based position of the singular pivot block, here the third diagonal
    // entry. The factorisation still runs to the end, so the inertia can be read from it.
    EXPECT_EQ(linpack::dsifa(d.data(), 3, 3, kpvt.data()), 3);
    // Job 100 asks for the inertia only. An inverse would divide by the zero pivot.
    linpack::dsidi(d.data(), 3, 3, kpvt.data(), det.data(), inert.data(), work.data(), 100);
    EXPECT_EQ(inert, (std::vector<Int>{1, 1, 1}));
}

TEST(OtherLinpack, SingularValuesMatchNumpyAndReproduceTheMatrix) {
    struct Case {
        std::vector<std::vector<double>> rows;
        std::string key;
        Int job;
    };
    // The tens digit of job chooses the left vectors: 1 gives all of them, 2 only the first
    // min(rows, cols). The units digit asks for V. The tall case thus fills 25 of u's 40 columns,
    // all that the product below reads.
    for (const Case& c : std::vector<Case>{{matrixA(), "sv_A", 11},
                                           {test::lcgRows(40, 25, 1111), "sv_tall", 21},
                                           {test::lcgRows(25, 40, 1212), "sv_wide", 11}}) {
        SCOPED_TRACE(c.key);
        const Int rows = static_cast<Int>(c.rows.size()), cols = static_cast<Int>(c.rows[0].size());
        const Int k = std::min(rows, cols);
        auto x = columnMajorOfRows(c.rows);
        // dsvdc needs min(rows + 1, cols) places in s, one more than there are singular values in
        // the wide case: 26 for 25 x 40. The resize below drops that extra place before the
        // comparison.
        std::vector<double> s(std::min(rows + 1, cols)), e(cols), u(rows * rows), v(cols * cols), work(rows);
        EXPECT_EQ(linpack::dsvdc(x.data(), rows, rows, cols, s.data(), e.data(), u.data(), rows, v.data(), cols,
                                 work.data(), c.job),
                  0);
        s.resize(k);
        expectClose(s, c.key);
        // e holds the superdiagonal of the bidiagonal form being iterated on. It ends as exact
        // zeros when each singular value has converged.
        for (Int i = 0; i < k; ++i) EXPECT_EQ(e[i], 0.0);
        // X = U S V^T over the first k columns.
        for (Int i = 0; i < rows; ++i)
            for (Int j = 0; j < cols; ++j) {
                double sum = 0.0;
                for (Int l = 0; l < k; ++l) sum += u[i + l * rows] * s[l] * v[j + l * cols];
                EXPECT_NEAR(sum, c.rows[i][j], 1e-12) << i << " " << j;
            }
    }
    // A diagonal matrix: its absolute values in descending order, signed permutations in U and V.
    std::vector<double> d{2, 0, 0, 0, -5, 0, 0, 0, 3}, s(3), e(3), u(9), v(9), work(3);
    // Singular values are never negative, so the sign of -5 has to move into U or V while its
    // magnitude sorts to the front.
    EXPECT_EQ(linpack::dsvdc(d.data(), 3, 3, 3, s.data(), e.data(), u.data(), 3, v.data(), 3, work.data(), 11), 0);
    EXPECT_EQ(s, (std::vector<double>{5, 3, 2}));
    for (Int l = 0; l < 3; ++l) {
        double uNorm = 0.0, vNorm = 0.0;
        for (Int i = 0; i < 3; ++i) {
            // With entries of 0 or +-1 only, an absolute sum of 1 means that a column of U has
            // exactly one nonzero entry.
            EXPECT_TRUE(u[i + 3 * l] == 0.0 || std::fabs(u[i + 3 * l]) == 1.0);
            uNorm += std::fabs(u[i + 3 * l]);
            vNorm += std::fabs(v[i + 3 * l]);
        }
        EXPECT_EQ(uNorm, 1.0);
        EXPECT_EQ(vNorm, 1.0);
    }
}

TEST(OtherLinpack, TridiagonalMatchScipy) {
    const auto sub = columnOf(test::lcgRows(n, 1, 707), 0), dia = columnOf(test::lcgRows(n, 1, 808), 0),
               sup = columnOf(test::lcgRows(n, 1, 909), 0);
    auto c = sub, d = dia, e = sup, b = vectorB();
    c[0] = 0.0;  // c(2..n) holds the subdiagonal
    e[n - 1] = 0.0;
    // dgtsl exchanges rows, so this diagonal, with values in [-0.5, 0.5), needs no dominance. It
    // overwrites all four arrays and returns 0, or the 1-based index of a pivot that is exactly
    // zero.
    EXPECT_EQ(linpack::dgtsl(n, c.data(), d.data(), e.data(), b.data()), 0);
    expectClose(b, "gt_solve");
    std::vector<double> pd(n), pe(n);
    // dptsl neither pivots nor reports failure, so its input must be positive definite. The
    // diagonal lies in [1.5, 2.5) and the two neighbours add up to at most 0.5, which ensures it.
    for (Int i = 0; i < n; ++i) {
        pd[i] = 2.0 + dia[i];
        pe[i] = 0.5 * sup[i];
    }
    auto pbv = vectorB();
    linpack::dptsl(n, pd.data(), pe.data(), pbv.data());
    expectClose(pbv, "pt_solve");
}

TEST(OtherLinpack, EdgeCases) {
    // A zero last pivot: info n; the determinant is then 0.
    std::vector<double> a{1, 2, 2, 4};  // columns (1, 2), (2, 4)
    std::vector<Int> ipvt(2);
    std::vector<double> det(2), work(2);
    // The rows are (1, 2) and (2, 4). After the exchange the pivot is 2 and the multiplier 1/2,
    // which leaves 2 - 4/2 = 0 as the second pivot.
    EXPECT_EQ(linpack::dgefa(a.data(), 2, 2, ipvt.data()), 2);
    linpack::dgedi(a.data(), 2, 2, ipvt.data(), det.data(), work.data(), 10);
    EXPECT_EQ(det[0], 0.0);
    // One-element tridiagonal systems.
    {
        double c = 0, d = 0, e = 0, b = 3;
        // A zero pivot is refused with its index. The 1.5 = 3 / 2 below also shows that this call
        // left b at 3.
        EXPECT_EQ(linpack::dgtsl(1, &c, &d, &e, &b), 1);
        d = 2;
        EXPECT_EQ(linpack::dgtsl(1, &c, &d, &e, &b), 0);
        EXPECT_EQ(b, 1.5);
        double pd = 4, pe = 0, pb = 2;
        linpack::dptsl(1, &pd, &pe, &pb);
        EXPECT_EQ(pb, 0.5);
    }
    // n = 2: [[2, 1], [1, 3]] x = (3, 5) -> (0.8, 1.4).
    std::vector<double> pd{2, 3}, pe{1, 0}, pb{3, 5};
    linpack::dptsl(2, pd.data(), pe.data(), pb.data());
    EXPECT_NEAR(pb[0], 0.8, 1e-15);
    EXPECT_NEAR(pb[1], 1.4, 1e-15);
    // Not positive definite: rcond 0.
    std::vector<double> indefinite{1, 2, 2, 1}, z(2);
    // The second pivot would be 1 - 2 * 2 = -3, so the factorisation fails. The caller learns this
    // from an estimate of exactly 0.
    EXPECT_EQ(linpack::dpoco(indefinite.data(), 2, 2, z.data()), 0.0);
}

namespace {

// (A^T B) for p x p upper triangles / matrices in column-major storage with leading dimension ld.
std::vector<double> gram(const std::vector<double>& a, Int lda, const std::vector<double>& b, Int ldb, Int rows,
                         Int acols, Int bcols) {
    // The result is row-major, acols x bcols, though both inputs are column-major. Only the first
    // rows entries of each column are read, so padding below them has no influence.
    std::vector<double> out(acols * bcols, 0.0);
    for (Int i = 0; i < acols; ++i)
        for (Int j = 0; j < bcols; ++j)
            for (Int k = 0; k < rows; ++k) out[i * bcols + j] += a[k + i * lda] * b[k + j * ldb];
    return out;
}

// This tolerance is absolute, unlike that of expectClose.
void expectAllNear(const std::vector<double>& got, const std::vector<double>& want, double tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << i;
}

}  // namespace

TEST(OtherLinpack, CholeskyUpdateDowndateAndExchangeKeepTheGramMatrix) {
    // R of a 6 x 6 positive definite matrix, z = two columns with a leading dimension unlike R's.
    const Int p = 6, ldr = p, ldz = p + 3, nz = 2;
    const auto m = test::lcgRows(p, p, 111);
    std::vector<double> r(p * p, 0.0);
    for (Int i = 0; i < p; ++i)
        for (Int j = 0; j < p; ++j) {
            double sum = 0.0;
            for (Int k = 0; k < p; ++k) sum += m[i][k] * m[j][k];
            r[i + j * p] = sum + (i == j ? 1.0 : 0.0);
        }
    // Everything below builds on this factor, so a failure ends the test. dpofa leaves the old
    // entries below the diagonal, and they are zeroed next because gram reads the full square.
    ASSERT_EQ(linpack::dpofa(r.data(), ldr, p), 0);
    for (Int j = 0; j < p; ++j)
        for (Int i = j + 1; i < p; ++i) r[i + j * p] = 0.0;
    std::vector<double> z(ldz * nz, -7.0);  // rows p + 1.. are padding and must stay -7
    const auto zv = test::lcgRows(p, nz, 222);
    for (Int i = 0; i < p; ++i)
        for (Int j = 0; j < nz; ++j) z[i + j * ldz] = zv[i][j];
    // A triangular factor is unique only up to the signs of its rows. The products R^T R and R^T z
    // do not depend on those signs, so they are what the checks compare.
    const auto rtr = gram(r, ldr, r, ldr, p, p, p), rtz = gram(r, ldr, z, ldz, p, p, nz);

    // Update with x (and y): R'^T R' = R^T R + x x^T, R'^T z' = R^T z + x y^T, rho' = hypot(rho, zeta).
    const std::vector<double> x{0.3, -0.2, 0.1, 0.4, -0.5, 0.25}, y{0.7, -0.4};
    std::vector<double> c(p), s(p), rho{1.0, 2.0};
    // The routines work in place. Copies keep r and z as the starting point for the exchanges
    // further down.
    auto r1 = r, z1 = z;
    linpack::dchud(r1.data(), ldr, p, x.data(), z1.data(), ldz, nz, y.data(), rho.data(), c.data(), s.data());
    auto want = rtr;
    for (Int i = 0; i < p; ++i)
        for (Int j = 0; j < p; ++j) want[i * p + j] += x[i] * x[j];
    expectAllNear(gram(r1, ldr, r1, ldr, p, p, p), want, 1e-12);
    auto wantZ = rtz;
    for (Int i = 0; i < p; ++i)
        for (Int j = 0; j < nz; ++j) wantZ[i * nz + j] += x[i] * y[j];
    expectAllNear(gram(r1, ldr, z1, ldz, p, p, nz), wantZ, 1e-12);
    for (Int j = 0; j < nz; ++j)
        for (Int i = p; i < ldz; ++i) EXPECT_EQ(z1[i + j * ldz], -7.0);

    // Downdating the same row gives R^T R and R^T z back, and rho back.
    EXPECT_EQ(linpack::dchdd(r1.data(), ldr, p, x.data(), z1.data(), ldz, nz, y.data(), rho.data(), c.data(), s.data()),
              0);
    // The comparison is with the products taken before the update, so update and downdate must
    // cancel to within rounding.
    expectAllNear(gram(r1, ldr, r1, ldr, p, p, p), rtr, 1e-12);
    expectAllNear(gram(r1, ldr, z1, ldz, p, p, nz), rtz, 1e-12);
    EXPECT_NEAR(rho[0], 1.0, 1e-12);
    EXPECT_NEAR(rho[1], 2.0, 1e-12);

    // An impossible downdate (a row far larger than the data): -1, R unchanged.
    const std::vector<double> huge{100, 100, 100, 100, 100, 100};
    const auto before = r1;
    // A downdate needs x^T (R^T R)^-1 x < 1. The entries of m are at most 0.5 in magnitude, so no
    // eigenvalue of R^T R exceeds 36 * 0.25 + 1 = 10, and the form is at least 60000 / 10 = 6000.
    EXPECT_EQ(linpack::dchdd(r1.data(), ldr, p, huge.data(), z1.data(), ldz, nz, y.data(), rho.data(), c.data(),
                             s.data()),
              -1);
    EXPECT_EQ(r1, before);

    // Exchanges: the first column to the end (job 2) and back (job 1); R'^T R' is the permuted R^T R and
    // R stays upper triangular.
    for (const Int job : {2, 1}) {
        // Each job starts from the original factor, so job 1 is checked by itself and does not
        // undo job 2's result.
        auto re = r, ze = z;
        linpack::dchex(re.data(), ldr, p, 1, p, ze.data(), ldz, nz, c.data(), s.data(), job);
        std::vector<Int> order(p);
        // order[k] is the old column now at place k: 1, 2, 3, 4, 5, 0 for job 2 and 5, 0, 1, 2, 3,
        // 4 for job 1.
        for (Int k = 0; k < p; ++k) order[k] = job == 2 ? (k + 1) % p : (k + p - 1) % p;
        std::vector<double> permuted(p * p), permutedZ(p * nz);
        for (Int i = 0; i < p; ++i) {
            for (Int j = 0; j < p; ++j) permuted[i * p + j] = rtr[order[i] * p + order[j]];
            for (Int j = 0; j < nz; ++j) permutedZ[i * nz + j] = rtz[order[i] * nz + j];
        }
        expectAllNear(gram(re, ldr, re, ldr, p, p, p), permuted, 1e-12);
        expectAllNear(gram(re, ldr, ze, ldz, p, p, nz), permutedZ, 1e-12);
        // The Gram matrix alone would also match a factor that is not triangular, so the zeros
        // below the diagonal are checked separately.
        for (Int j = 0; j < p; ++j)
            for (Int i = j + 1; i < p; ++i) EXPECT_NEAR(re[i + j * ldr], 0.0, 1e-15) << job;
        for (Int j = 0; j < nz; ++j)
            for (Int i = p; i < ldz; ++i) EXPECT_EQ(ze[i + j * ldz], -7.0);
    }
}

}  // namespace norvatek
