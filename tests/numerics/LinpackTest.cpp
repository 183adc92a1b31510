/*
 * Checks the LINPACK-style routines for Cholesky, QR, triangular and band matrices against
 * hand-worked cases and reference values read from a fixture. Inputs are built as column-major
 * matrices, most of them from rows or from the seeded generator, and the routines overwrite them
 * in place, so a test that needs the original keeps a copy or rebuilds it. Factorizations come
 * first and their output feeds the solvers: dqrdc before dqrsl, dpbfa before dpbsl. The reference
 * values belong to the seeds and scales used here; changing either means regenerating the fixture.
 */
#include "numerics/Linpack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "NumericsTestSupport.h"

namespace norvatek {
namespace {

using linpack::Int;

// A column-major matrix addressed from 1, as the routines see it.
struct ColumnMajor {
    Int rows = 0, cols = 0;
    std::vector<double> v;

    ColumnMajor(Int r, Int c, double fill = 0.0) : rows(r), cols(c), v(r * c, fill) {}
    // Takes the column count from the first row, so there must be at least one row and the others
    // must be no shorter.
    static ColumnMajor fromRows(const std::vector<std::vector<double>>& values) {
        ColumnMajor m(static_cast<Int>(values.size()), static_cast<Int>(values[0].size()));
        for (Int i = 1; i <= m.rows; ++i)
            for (Int j = 1; j <= m.cols; ++j) m(i, j) = values[i - 1][j - 1];
        return m;
    }
    // Indices run from 1 and are not checked: with 3 rows, (2, 3) is v[1 + 2 * 3] = v[7]. There is
    // no const overload, so a const matrix has to be copied before its elements can be read.
    double& operator()(Int i, Int j) { return v[(i - 1) + (j - 1) * rows]; }
    double* data() { return v.data(); }
};

const std::map<std::string, std::vector<double>>& reference() {
    // Read once, on the first call, and shared by the tests after that.
    static const auto table = test::readNamedRows("numerics/fitter_kernels.txt");
    return table;
}

// The fixture's least-squares problem (see fitter_kernels.py).
ColumnMajor fixtureX() {
    auto x = ColumnMajor::fromRows(test::lcgRows(12, 5, 101));
    // These factors change the column norms, which decide the pivot order, so the fixture's pivots
    // and coefficients hold only for them.
    const double scale[] = {1.0, 2.1, 0.6, 1.5, 3.0};
    for (Int j = 1; j <= 5; ++j)
        for (Int i = 1; i <= 12; ++i) x(i, j) *= scale[j - 1];
    return x;
}
std::vector<double> fixtureY() {
    std::vector<double> y;
    for (const auto& row : test::lcgRows(12, 1, 202)) y.push_back(row[0]);
    return y;
}

// ---- dchdc ---------------------------------------------------------------------------------------------

struct CholeskyCase {
    std::string name;
    std::vector<std::vector<double>> a;
    // 0 factors without pivoting, 1 with it.
    Int job;
    // With pivoting, on entry: positive marks an initial column, negative a final one, 0 a free
    // one. Empty stands for a run without pivoting.
    std::vector<Int> ipvtIn;
    // Expected return value: how many pivots were positive before the factorization stopped, so p
    // means that it completed.
    Int info;
    // Entry k is the original number, from 1, of the column moved to place k.
    std::vector<Int> ipvtOut;
    std::vector<std::vector<double>> rRows;  // the first info rows of R (upper triangle)
};

TEST(Linpack, DchdcPivotsAndStopsAtTheFirstNonPositivePivot) {
    const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
    const std::vector<CholeskyCase> cases = {
        // 4 2 2 / 2 2 1 / 2 1 0.5: R rows (2 1 1), (0 1 0); the third pivot is 0.5 - 1 - 0 < 0.
        {"third pivot fails", {{4, 2, 2}, {2, 2, 1}, {2, 1, 0.5}}, 0, {}, 2, {}, {{2, 1, 1}, {0, 1, 0}}},
        {"largest diagonal first",
         {{1, 0, 0}, {0, 3, 0}, {0, 0, 2}},
         1,
         {0, 0, 0},
         3,
         {2, 3, 1},
         {{r3, 0, 0}, {0, r2, 0}, {0, 0, 1}}},
        // Column 2 initial, column 4 final; the free columns 1 and 3 are taken by size.
        {"initial and final columns",
         {{4, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 9, 0}, {0, 0, 0, 16}},
         1,
         {0, 1, 0, -1},
         4,
         {2, 3, 1, 4},
         {{1, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 4}}},
        {"zero matrix", {{0, 0}, {0, 0}}, 1, {0, 0}, 0, {1, 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = ColumnMajor::fromRows(c.a);
        const Int p = a.rows;
        for (Int i = 2; i <= p; ++i)
            for (Int j = 1; j < i; ++j) a(i, j) = 99.0;  // the strict lower triangle is never touched
        std::vector<double> work(p);
        // The filler -7 lets the check below see any write to ipvt when job is 0.
        std::vector<Int> ipvt = c.ipvtIn.empty() ? std::vector<Int>(p, -7) : c.ipvtIn;
        EXPECT_EQ(linpack::dchdc(a.data(), p, p, work.data(), ipvt.data(), c.job), c.info);
        if (c.job == 0) {
            EXPECT_EQ(ipvt, std::vector<Int>(p, -7));  // not referenced
        } else {
            EXPECT_EQ(ipvt, c.ipvtOut);
        }
        // Rows after info were never completed, so only the finished rows are compared, from the
        // diagonal rightwards.
        for (Int i = 1; i <= static_cast<Int>(c.rRows.size()); ++i)
            for (Int j = i; j <= p; ++j) EXPECT_NEAR(a(i, j), c.rRows[i - 1][j - 1], 1e-15) << i << "," << j;
        for (Int i = 2; i <= p; ++i)
            for (Int j = 1; j < i; ++j) EXPECT_EQ(a(i, j), 99.0);
    }
}

TEST(Linpack, DchdcWithPivotingMatchesThePivotedCholeskyOfScipy) {
    // A = B^T B + diag(0.1 .. 0.5); reference scipy.linalg.lapack.dpstrf(A, lower=0).
    const auto b = test::lcgRows(9, 5, 303);
    const double scale[] = {0.7, 1.9, 1.2, 2.6, 0.4};
    ColumnMajor a(5, 5);
    for (Int i = 1; i <= 5; ++i)
        for (Int j = 1; j <= 5; ++j) {
            double s = 0.0;
            // The scales multiply the columns of B, so this is the (i, j) element of a Gram
            // matrix; the positive diagonal added below makes it strictly positive definite, hence
            // the full rank of 5 expected from dchdc.
            for (int k = 0; k < 9; ++k) s += b[k][i - 1] * scale[i - 1] * b[k][j - 1] * scale[j - 1];
            a(i, j) = s + (i == j ? 0.1 * i : 0.0);
        }
    std::vector<double> work(5);
    std::vector<Int> ipvt(5, 0);
    ASSERT_EQ(linpack::dchdc(a.data(), 5, 5, work.data(), ipvt.data(), 1), 5);
    const auto& piv = reference().at("chol_piv");
    const auto& r = reference().at("chol_R");
    for (Int j = 1; j <= 5; ++j) EXPECT_EQ(ipvt[j - 1], static_cast<Int>(piv[j - 1]));
    // The fixture keeps R by rows, unlike a: R(2, 3) is r[1 * 5 + 2] = r[7].
    for (Int i = 1; i <= 5; ++i)
        for (Int j = i; j <= 5; ++j) EXPECT_NEAR(a(i, j), r[(i - 1) * 5 + (j - 1)], 1e-12);
}

// ---- dqrdc and dqrsl -----------------------------------------------------------------------------------

TEST(Linpack, PivotedQrMatchesScipyAndReproducesX) {
    const auto x0 = fixtureX();
    auto x = x0;
    std::vector<double> qraux(5), work(5);
    std::vector<Int> jpvt(5, 0);
    // Job 1 asks for pivoting, and the zeros in jpvt leave every column free to move.
    linpack::dqrdc(x.data(), 12, 12, 5, qraux.data(), jpvt.data(), work.data(), 1);

    const auto& wantPivots = reference().at("qr_jpvt");
    const auto& wantDiagonal = reference().at("qr_absdiag");
    for (Int j = 1; j <= 5; ++j) {
        EXPECT_EQ(jpvt[j - 1], static_cast<Int>(wantPivots[j - 1]));
        // Only magnitudes are compared, since the signs of R's diagonal depend on the convention
        // for the reflections.
        EXPECT_NEAR(std::fabs(x(j, j)), wantDiagonal[j - 1], 1e-12);
    }
    // Q R, formed column by column with qy, is X with its columns in pivot order.
    for (Int j = 1; j <= 5; ++j) {
        std::vector<double> column(12, 0.0), qr(12);
        // Only the part down to the diagonal belongs to R; below it x holds the Householder
        // vectors, so the rest of the column stays zero.
        for (Int i = 1; i <= j; ++i) column[i - 1] = x(i, j);
        // Job 10000 asks for Q times the vector alone, which is why the other outputs may be null.
        EXPECT_EQ(linpack::dqrsl(x.data(), 12, 12, 5, qraux.data(), column.data(), qr.data(), nullptr,
                                 nullptr, nullptr, nullptr, 10000),
                  0);
        // Copied because the element operator is not const. jpvt[j - 1] tells which original
        // column was moved to place j.
        auto original = x0;
        for (Int i = 1; i <= 12; ++i) EXPECT_NEAR(qr[i - 1], original(i, jpvt[j - 1]), 1e-13);
    }
}

TEST(Linpack, DqrslLeastSquaresMatchNumpyWithSharedOutputArrays) {
    auto x = fixtureX();
    std::vector<double> qraux(5), work(5);
    std::vector<Int> jpvt(5, 0);
    linpack::dqrdc(x.data(), 12, 12, 5, qraux.data(), jpvt.data(), work.data(), 1);
    const auto y = fixtureY();
    const auto& coef = reference().at("lstsq_coef");
    const auto& resid = reference().at("lstsq_resid");

    // 110: qty, b and rsd, all three in one array with y.
    auto shared = y;
    std::vector<double> b(5);
    // The residuals are the last result written to the shared array, so they are what it holds
    // afterwards. The coefficients have their own array and must be solved from qty before it is
    // overwritten.
    EXPECT_EQ(linpack::dqrsl(x.data(), 12, 12, 5, qraux.data(), shared.data(), nullptr, shared.data(),
                             b.data(), shared.data(), nullptr, 110),
              0);
    for (Int i = 0; i < 12; ++i) EXPECT_NEAR(shared[i], resid[i], 1e-13);
    // Coefficients come out in pivot order: if jpvt[0] were 3, b[0] would belong to the third
    // column of X and be compared with coef[2].
    for (Int j = 0; j < 5; ++j) EXPECT_NEAR(b[j], coef[jpvt[j] - 1], 1e-12);

    // 101: qty, b and xb; the fit is y minus the residuals.
    std::vector<double> qty(12), b2(5), xb(12);
    EXPECT_EQ(linpack::dqrsl(x.data(), 12, 12, 5, qraux.data(), y.data(), nullptr, qty.data(), b2.data(),
                             nullptr, xb.data(), 101),
              0);
    for (Int i = 0; i < 12; ++i) EXPECT_NEAR(xb[i], y[i] - resid[i], 1e-13);
    // Exact equality: the coefficients must not depend on which arrays are shared or on whether
    // residuals or the fit are asked for.
    EXPECT_EQ(b2, b);
}

TEST(Linpack, DqrdcZeroColumnsAndWideMatrices) {
    // A zero column keeps qraux 0 and its elements; with n <= p the last transformation is not formed.
    auto x = ColumnMajor::fromRows({{0, 1, 2}, {0, 3, 1}});
    std::vector<double> qraux(3, -1.0);
    // With job 0 there is no pivoting, so jpvt and work are not used and may be null.
    linpack::dqrdc(x.data(), 2, 2, 3, qraux.data(), nullptr, nullptr, 0);
    EXPECT_EQ(qraux[0], 0.0);
    EXPECT_EQ(x(1, 1), 0.0);
    EXPECT_EQ(x(2, 1), 0.0);
    EXPECT_EQ(qraux[1], 0.0);
    EXPECT_EQ(qraux[2], -1.0);  // beyond min(n, p): untouched

    // The coefficients cannot be formed with R(2, 2) = 0: info 2.
    auto singular = ColumnMajor::fromRows({{1, 2}, {2, 4}, {3, 6}});
    std::vector<double> qr2(2);
    linpack::dqrdc(singular.data(), 3, 3, 2, qr2.data(), nullptr, nullptr, 0);
    singular(2, 2) = 0.0;  // exactly dependent columns leave rounding there
    std::vector<double> y = {1, 2, 3}, qty(3), b(2);
    EXPECT_EQ(linpack::dqrsl(singular.data(), 3, 3, 2, qr2.data(), y.data(), nullptr, qty.data(), b.data(),
                             nullptr, nullptr, 100),
              2);

    // One observation: the results are set directly.
    double one[] = {0.0};
    double y1[] = {5.0}, qty1[] = {-1.0}, b1[] = {-1.0}, r1[] = {-1.0}, xb1[] = {-1.0};
    // With one row there is no reflection to apply: qty and the fit equal y and the residual is 0.
    // The 1 x 1 R is zero, so the call returns 1 and b1 keeps its marker of -1.
    EXPECT_EQ(linpack::dqrsl(one, 1, 1, 1, qraux.data(), y1, nullptr, qty1, b1, r1, xb1, 111), 1);
    EXPECT_EQ(qty1[0], 5.0);
    EXPECT_EQ(b1[0], -1.0);
    EXPECT_EQ(r1[0], 0.0);
    EXPECT_EQ(xb1[0], 5.0);
}

// ---- triangles -----------------------------------------------------------------------------------------

TEST(Linpack, DtrslSolvesAllFourCasesAndRefusesAZeroDiagonal) {
    const std::vector<std::vector<double>> upper = {{2, -1, 3}, {0, 4, 0.5}, {0, 0, -1.5}};
    const std::vector<std::vector<double>> lower = {{2, 0, 0}, {-1, 4, 0}, {3, 0.5, -1.5}};
    const std::vector<double> rhs = {1, -2, 0.25};
    struct Case {
        Int job;
        const std::vector<std::vector<double>>* t;
        bool transposed;
    };
    // The ones digit of job selects the upper triangle, the tens digit the transposed system.
    for (const Case c :
         {Case{0, &lower, false}, Case{1, &upper, false}, Case{10, &lower, true}, Case{11, &upper, true}}) {
        SCOPED_TRACE(c.job);
        auto t = ColumnMajor::fromRows(*c.t);
        auto b = rhs;
        ASSERT_EQ(linpack::dtrsl(t.data(), 3, 3, b.data(), c.job), 0);
        for (int i = 0; i < 3; ++i) {
            double s = 0.0;
            // The solution is multiplied back by the untouched input matrix, transposed where the
            // job asked for it, and must give the right-hand side again.
            for (int j = 0; j < 3; ++j) s += (c.transposed ? (*c.t)[j][i] : (*c.t)[i][j]) * b[j];
            EXPECT_NEAR(s, rhs[i], 1e-15);
        }
    }
    auto t = ColumnMajor::fromRows({{2, 1, 1}, {0, 0, 1}, {0, 0, 3}});
    auto b = rhs;
    // The second diagonal element is zero, so the result is 2. The diagonal is checked before any
    // solving, which leaves b as it was.
    EXPECT_EQ(linpack::dtrsl(t.data(), 3, 3, b.data(), 1), 2);
    EXPECT_EQ(b, rhs);
}

TEST(Linpack, DtrdiDeterminantsAndInverses) {
    struct Case {
        std::string name;
        std::vector<std::vector<double>> t;
        // The hundreds digit of job asks for the determinant, the tens digit for the inverse, and
        // the ones digit says that t is upper triangular.
        Int job, info;
        // The determinant is det1 * 10^det2, with |det1| at least 1 and below 10 unless it is
        // zero: 2e-3 * 3e-4 = 6e-7 gives 6 and -7, and 20 * 5 = 100 gives 1 and 2.
        double det1, det2;
        std::vector<std::vector<double>> inverse;  // empty: t unchanged
    };
    const std::vector<Case> cases = {
        {"identity", {{1, 0}, {0, 1}}, 100, 0, 1, 0, {}},
        {"diag(2, 4)", {{2, 0}, {0, 4}}, 111, 0, 8, 0, {{0.5, 0}, {0, 0.25}}},
        {"diag(20, 5)", {{20, 0}, {0, 5}}, 100, 0, 1, 2, {}},
        {"tiny", {{2e-3, 0}, {0, 3e-4}}, 100, 0, 6, -7, {}},
        {"zero on the diagonal", {{2, 0}, {0, 0}}, 100, 0, 0, 0, {}},
        {"upper inverse",
         {{2, 1, 0}, {0, 4, 2}, {0, 0, 0.5}},
         11,
         0,
         0,
         0,
         {{0.5, -0.125, 0.5}, {0, 0.25, -1}, {0, 0, 2}}},
        {"lower inverse",
         {{2, 0, 0}, {1, 4, 0}, {0, 2, 0.5}},
         10,
         0,
         0,
         0,
         {{0.5, 0, 0}, {-0.125, 0.25, 0}, {0.5, -1, 2}}},
        {"zero diagonal refused", {{2, 1}, {0, 0}}, 11, 2, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = ColumnMajor::fromRows(c.t);
        double det[2] = {-99, -99};
        EXPECT_EQ(linpack::dtrdi(t.data(), t.rows, t.rows, det, c.job), c.info);
        if (c.job / 100 != 0) {
            EXPECT_NEAR(det[0], c.det1, 1e-14);
            EXPECT_EQ(det[1], c.det2);
        }
        for (Int i = 1; i <= static_cast<Int>(c.inverse.size()); ++i)
            for (Int j = 1; j <= t.rows; ++j) EXPECT_NEAR(t(i, j), c.inverse[i - 1][j - 1], 1e-15);
    }
    // A NaN or infinite diagonal gives that determinant instead of scaling for ever.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        auto t = ColumnMajor::fromRows({{bad, 0}, {0, 2}});
        double det[2];
        linpack::dtrdi(t.data(), 2, 2, det, 100);
        // Holds for a NaN as well as for an infinity.
        EXPECT_FALSE(std::isfinite(det[0]));
    }
}

TEST(Linpack, DtrcoEstimatesTheConditionWithinAFactorOfTen) {
    // T = diag(10^(-e k / 5)) (I + U): conditions from 1 to about 10^12 (fitter_kernels.py).
    const auto off = test::lcgRows(6, 6, 808);
    for (int e : {0, 3, 6, 9, 12}) {
        for (const std::string kind : {"upper", "lower"}) {
            SCOPED_TRACE(kind + " " + std::to_string(e));
            const bool upper = kind == "upper";
            ColumnMajor t(6, 6);
            for (Int i = 1; i <= 6; ++i) {
                // Falls from 1 in the first row to 10^-e in the last; with e = 3, row 6 gets
                // 0.001. The whole row is scaled by it, off-diagonal elements included.
                const double d = std::pow(10.0, -e * (i - 1) / 5.0);
                for (Int j = 1; j <= 6; ++j) {
                    const bool inside = upper ? j > i : j < i;
                    t(i, j) = i == j ? d : inside ? d * off[i - 1][j - 1] : 0.0;
                }
            }
            std::vector<double> z(6);
            const double rcond = linpack::dtrco(t.data(), 6, 6, z.data(), upper ? 1 : 0);
            const double exact = reference().at("rcond_" + kind + "_" + std::to_string(e))[0];
            // The routine estimates the norm of the inverse from below, so the reciprocal
            // condition can come out too large but not too small, apart from rounding.
            EXPECT_GE(rcond, exact * (1 - 1e-6));
            EXPECT_LE(rcond, 10 * exact);
        }
    }
    auto zero = ColumnMajor(3, 3);
    auto identity = ColumnMajor::fromRows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    std::vector<double> z(3);
    // A zero matrix must give exactly 0, not a NaN from dividing by its norm.
    EXPECT_EQ(linpack::dtrco(zero.data(), 3, 3, z.data(), 1), 0.0);
    EXPECT_EQ(linpack::dtrco(identity.data(), 3, 3, z.data(), 0), 1.0);
}

// ---- positive definite band --------------------------------------------------------------------------

TEST(Linpack, BandCholeskySolveMatchesScipyAndReportsAFailedMinor) {
    // n = 8, m = 2 (fitter_kernels.py): band storage abd(m + 1 + i - j, j).
    constexpr Int n = 8, m = 2;
    const auto off = test::lcgRows(8, 3, 404);
    const auto diag = test::lcgRows(8, 1, 505);
    ColumnMajor abd(m + 1, n);
    for (Int j = 1; j <= n; ++j) {
        abd(m + 1, j) = 3.0 + diag[j - 1][0];
        // Stores the part above the diagonal: with m = 2, element (4, 5) goes to abd(2, 5). For i
        // = j - 2 and j - 1 the last index of off is 0 and 1, so its third column is not used.
        for (Int i = std::max<Int>(1, j - m); i < j; ++i) abd(m + 1 + i - j, j) = off[j - 1][i - j + m];
    }
    EXPECT_EQ(linpack::dpbfa(abd.data(), m + 1, n, m), 0);
    std::vector<double> b;
    for (const auto& row : test::lcgRows(8, 1, 606)) b.push_back(row[0]);
    // Needs the factor that dpbfa left in abd, and replaces b by the solution.
    linpack::dpbsl(abd.data(), m + 1, n, m, b.data());
    const auto& want = reference().at("band_x");
    for (Int i = 0; i < n; ++i) EXPECT_NEAR(b[i], want[i], 1e-12);

    // Leading 2 x 2 block (1 2 / 2 4) is singular: the second minor fails.
    auto singular = ColumnMajor::fromRows({{0, 2, 1}, {1, 4, 5}});
    EXPECT_EQ(linpack::dpbfa(singular.data(), 2, 3, 1), 2);
}

}  // namespace
}  // namespace norvatek
