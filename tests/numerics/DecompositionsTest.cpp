#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "NumericsTestSupport.h"
#include "numerics/Cholesky.h"
#include "numerics/FitBases.h"
#include "numerics/Fitmed.h"
#include "numerics/LUdcmp.h"
#include "numerics/LinearSystems.h"
#include "numerics/QRdcmp.h"
#include "numerics/SVD.h"
#include "numerics/Symmeig.h"
#include "numerics/Unsymmeig.h"

namespace norvatek {
namespace {

using test::vec;

constexpr long kN = 50;

// The fixture's matrix: a[i][j] = ((37 i + 91 j) mod 101)/101 - 0.5 + 2 [i == j].
zoridMatrix<double> fixtureMatrix() {
    zoridMatrix<double> a(kN, kN);
    for (long i = 0; i < kN; ++i)
        for (long j = 0; j < kN; ++j)
            a[i][j] = ((i * 37 + j * 91) % 101) / 101.0 - 0.5 + (i == j ? 2.0 : 0.0);
    return a;
}

// The fixture's general matrix: entries from a linear congruential sequence, row by row.
zoridMatrix<double> fixtureRandomMatrix() {
    const auto values = test::lcgRows(kN, kN, 12345);
    zoridMatrix<double> r(kN, kN);
    for (long i = 0; i < kN; ++i)
        for (long j = 0; j < kN; ++j) r[i][j] = values[i][j];
    return r;
}

NumVector<double> fixtureRightHandSide() {
    NumVector<double> b(kN);
    for (long i = 0; i < kN; ++i) b[i] = 1.0 + i % 3;
    return b;
}

// Named rows of numbers from tests/fixtures/numerics/decompositions50.txt (numpy/scipy values).
const std::map<std::string, std::vector<double>>& expected() {
    static const auto table = test::readNamedRows("numerics/decompositions50.txt");
    return table;
}

void expectRelative(double actual, double wanted, double tolerance) {
    EXPECT_NEAR(actual, wanted, tolerance * std::max(1.0, std::fabs(wanted)));
}

TEST(DecompositionsAgainstNumpy, SingularValuesAndReconstruction) {
    const auto a = fixtureMatrix();
    SVD svd(a);
    EXPECT_TRUE(svd.converged);
    const auto& w = expected().at("svd");
    ASSERT_EQ(w.size(), static_cast<size_t>(kN));
    for (long j = 0; j < kN; ++j) expectRelative(svd.w[j], w[j], 1e-10);
    svd.recompose();
    for (long i = 0; i < kN; ++i)
        for (long j = 0; j < kN; ++j) EXPECT_NEAR(svd.recwork[i][j], a[i][j], 1e-12);
    NumVector<double> x(kN);
    svd.solve(fixtureRightHandSide(), x);
    const auto& solution = expected().at("solve");
    for (long j = 0; j < kN; ++j) expectRelative(x[j], solution[j], 1e-10);
}

TEST(DecompositionsAgainstNumpy, LuQrCholeskyToeplitzAndGaussJordan) {
    const auto a = fixtureMatrix();
    const auto b = fixtureRightHandSide();
    const auto& solution = expected().at("solve");

    LUdcmp lu(a);
    NumVector<double> x(kN);
    lu.solve(b, x);
    lu.mprove(b, x);
    for (long j = 0; j < kN; ++j) expectRelative(x[j], solution[j], 1e-10);
    const auto& logdet = expected().at("logdet");
    const double det = lu.det();
    EXPECT_EQ(det > 0 ? 1.0 : -1.0, logdet[0]);
    expectRelative(std::log(std::fabs(det)), logdet[1], 1e-10);

    QRdcmp qr(a);
    EXPECT_FALSE(qr.sing);
    qr.solve(b, x);
    for (long j = 0; j < kN; ++j) expectRelative(x[j], solution[j], 1e-10);

    zoridMatrix<double> inverse(a), rhs(kN, 1);
    for (long i = 0; i < kN; ++i) rhs[i][0] = b[i];
    gaussj(inverse, rhs);
    for (long j = 0; j < kN; ++j) expectRelative(rhs[j][0], solution[j], 1e-10);

    // M = a^T a + I
    zoridMatrix<double> m(kN, kN, 0.0);
    for (long i = 0; i < kN; ++i)
        for (long j = 0; j < kN; ++j) {
            for (long k = 0; k < kN; ++k) m[i][j] += a[k][i] * a[k][j];
            if (i == j) m[i][j] += 1.0;
        }
    Cholesky chol(m);
    const auto& diagonal = expected().at("cholesky");
    for (long j = 0; j < kN; ++j) expectRelative(chol.el[j][j], diagonal[j], 1e-10);
    zoridMatrix<double> minv;
    chol.inverse(minv);
    for (long i = 0; i < kN; ++i) {
        double s = 0.0;
        for (long k = 0; k < kN; ++k) s += m[i][k] * minv[k][i];
        EXPECT_NEAR(s, 1.0, 1e-10);
    }

    // Toeplitz system with first column c[i] = 1/(1+i) and first row r[i] = 1/(1+2i).
    NumVector<double> r(2 * kN - 1);
    for (long k = 0; k < kN; ++k) {
        r[kN - 1 + k] = 1.0 / (1.0 + k);
        r[kN - 1 - k] = 1.0 / (1.0 + 2.0 * k);
    }
    toeplz(r, x, b);
    const auto& toeplitz = expected().at("toeplitz");
    for (long j = 0; j < kN; ++j) expectRelative(x[j], toeplitz[j], 1e-10);
}

TEST(DecompositionsAgainstNumpy, SymmetricEigenvalues) {
    const auto a = fixtureMatrix();
    zoridMatrix<double> s(kN, kN);
    for (long i = 0; i < kN; ++i)
        for (long j = 0; j < kN; ++j) s[i][j] = a[i][j] + a[j][i];
    Symmeig eig(s);
    const auto& values = expected().at("eigh");
    for (long j = 0; j < kN; ++j) expectRelative(eig.d[j], values[j], 1e-10);
    // S z_k = d_k z_k
    for (long k : {0L, 17L, 49L})
        for (long i = 0; i < kN; ++i) {
            double sz = 0.0;
            for (long j = 0; j < kN; ++j) sz += s[i][j] * eig.z[j][k];
            EXPECT_NEAR(sz, eig.d[k] * eig.z[i][k], 1e-10);
        }
}

TEST(DecompositionsAgainstNumpy, GeneralEigenvalues) {
    const auto a = fixtureRandomMatrix();
    Unsymmeig eig(a);
    const auto& values = expected().at("eig");
    for (long j = 0; j < kN; ++j) expectRelative(eig.wri[j].real(), values[j], 1e-10);
    Unsymmeig valuesOnly(a, false);
    for (long j = 0; j < kN; ++j) expectRelative(valuesOnly.wri[j].real(), values[j], 1e-10);
    // A z = lambda z for every real eigenvalue.
    for (long k = 0; k < kN; ++k) {
        if (eig.wri[k].imag() != 0.0) continue;
        double norm = 0.0;
        for (long i = 0; i < kN; ++i) norm = std::max(norm, std::fabs(eig.zz[i][k]));
        for (long i = 0; i < kN; ++i) {
            double az = 0.0;
            for (long j = 0; j < kN; ++j) az += a[i][j] * eig.zz[j][k];
            EXPECT_NEAR(az / norm, eig.wri[k].real() * eig.zz[i][k] / norm, 1e-10);
        }
    }
    Unsymmeig rotation(zoridMatrix<double>{{0, -1}, {1, 0}});
    EXPECT_NEAR(std::fabs(rotation.wri[0].imag()), 1.0, 1e-15);
    EXPECT_NEAR(rotation.wri[1].imag(), -rotation.wri[0].imag(), 1e-15);
}

// A matrix times 10^k, |k| <= 300: the singular values are 10^k times those of the matrix, the vectors the
// same. R: A <- matrix(c(4, 2, 1, 3, 1, 5, 2, 0, 2, 1, 6, 1), 4, 3); svd(A)$d. Beyond 1e+-160 the sweeps'
// products left the range of doubles: the values were no numbers and `converged` false.
TEST(DecompositionsTest, SingularValuesAtEveryScale) {
    const double d[] = {8.4228491124212201, 4.1298441652664133, 3.7416573867739396};
    const double a[4][3] = {{4, 1, 2}, {2, 5, 1}, {1, 2, 6}, {3, 0, 1}};
    zoridMatrix<double> unit(4, 3);
    for (long i = 0; i < 4; ++i)
        for (long j = 0; j < 3; ++j) unit[i][j] = a[i][j];
    const SVD reference(unit);
    for (const int k : {-300, -250, -200, -160, -100, -20, 0, 20, 100, 160, 200, 250, 300}) {
        SCOPED_TRACE(k);
        const double scale = std::pow(10.0, k);
        zoridMatrix<double> m(4, 3);
        for (long i = 0; i < 4; ++i)
            for (long j = 0; j < 3; ++j) m[i][j] = a[i][j] * scale;
        SVD svd(m);
        EXPECT_TRUE(svd.converged);
        for (long j = 0; j < 3; ++j) {
            EXPECT_NEAR(svd.w[j] / scale, d[j], 1e-13 * d[j]);
            for (long i = 0; i < 4; ++i)
                EXPECT_NEAR(std::abs(svd.u[i][j]), std::abs(reference.u[i][j]), 1e-13);
            for (long i = 0; i < 3; ++i)
                EXPECT_NEAR(std::abs(svd.v[i][j]), std::abs(reference.v[i][j]), 1e-13);
        }
        EXPECT_EQ(svd.rank(), 3);
    }
}

TEST(DecompositionsTest, SmallCasesFromTheirDefinitions) {
    LUdcmp swap(zoridMatrix<double>{{0, 1}, {1, 0}});
    EXPECT_EQ(swap.det(), -1.0);

    Symmeig eig(zoridMatrix<double>{{2, 1}, {1, 2}});
    EXPECT_NEAR(eig.d[0], 3.0, 1e-15);
    EXPECT_NEAR(eig.d[1], 1.0, 1e-15);
    EXPECT_NEAR(std::fabs(eig.z[0][0]), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(eig.z[0][0], eig.z[1][0], 1e-15);
    Symmeig diagonal(zoridMatrix<double>{{1, 0, 0}, {0, 5, 0}, {0, 0, 3}});
    EXPECT_EQ(test::values(diagonal.d), (std::vector<double>{5, 3, 1}));
    EXPECT_EQ(std::fabs(diagonal.z[1][0]), 1.0);
    Symmeig single(zoridMatrix<double>{{4}});
    EXPECT_EQ(single.d[0], 4.0);
    EXPECT_EQ(single.z[0][0], 1.0);

    NumVector<double> x(1);
    toeplz(vec({4}), x, vec({10}));
    EXPECT_EQ(x[0], 2.5);

    EXPECT_EQ(test::values(fpoly(2)), (std::vector<double>{1, 2, 4, 8, 16, 32, 64, 128, 256, 512}));
    EXPECT_EQ(test::values(fleg(1)), std::vector<double>(10, 1.0));
    double y;
    NumVector<double> dyda(2, -1.0);
    fgauss(0.0, vec({1, 0}), y, dyda);  // fewer than a whole triple: nothing is read past the end
    EXPECT_EQ(y, 0.0);
    NumVector<double> dyda3(3);
    fgauss(1.0, vec({2, 1, 0.5}), y, dyda3);
    EXPECT_EQ(y, 2.0);
}

TEST(DecompositionsTest, ZeroColumnRankNullSpaceAndPseudoInverse) {
    const zoridMatrix<double> a{{1, 0, 2}, {3, 0, 1}, {4, 0, 5}, {2, 0, 2}};
    SVD svd(a);
    EXPECT_EQ(svd.w[2], 0.0);
    EXPECT_EQ(svd.rank(), 2);
    EXPECT_EQ(svd.nullity(), 1);
    const auto null = svd.nullspace();
    ASSERT_EQ(null.ncols(), 1);
    EXPECT_NEAR(std::fabs(null[1][0]), 1.0, 1e-15);
    EXPECT_EQ(svd.range().ncols(), 2);
    const double threshold = svd.tsh;
    svd.pinv();
    EXPECT_EQ(svd.w[2], threshold);  // raised for good
    EXPECT_EQ(svd.rank(), 2);
    // Least squares on a tall system through the matrix form.
    zoridMatrix<double> B{{1}, {2}, {3}, {4}}, X(3, 1);
    svd.solve(B, X);
    EXPECT_EQ(X[1][0], 0.0);

    QRdcmp qr(zoridMatrix<double>{{1, 0}, {2, 0}});
    EXPECT_TRUE(qr.sing);
    NumVector<double> x(2);
    qr.qtmult(vec({1, 1}), x);
    EXPECT_EQ(test::thrownText([&] { qr.rsolve(vec({1, 1}), x); }), "attempting solve in a singular QR");
}

TEST(DecompositionsTest, QrUpdateMatchesTheFactorsOfTheUpdatedMatrix) {
    zoridMatrix<double> a{{4, 1, 2}, {1, 5, 3}, {2, 3, 6}};
    QRdcmp qr(a);
    const auto u = vec({1, -2, 0.5}), v = vec({0.3, 1, -1});
    // The update works in the rotated frame: passing Q^T u gives the factors of Q (R + Q^T u v^T) =
    // a + u v^T.
    NumVector<double> rotated(3);
    qr.qtmult(u, rotated);
    qr.update(rotated, v);
    // Q R = a + u v^T, with Q = qt^T.
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 3; ++j) {
            double s = 0.0;
            for (long k = 0; k < 3; ++k) s += qr.qt[k][i] * qr.r[k][j];
            EXPECT_NEAR(s, a[i][j] + u[i] * v[j], 1e-13);
        }
}

TEST(FitmedTest, ExactLineAndRobustness) {
    const auto x = vec({1, 2, 3, 4, 5});
    const auto line = vec({3, 5, 7, 9, 11});
    Fitmed exact(x, line);
    EXPECT_NEAR(exact.a, 1.0, 1e-12);
    EXPECT_NEAR(exact.b, 2.0, 1e-12);
    EXPECT_NEAR(exact.abdev, 0.0, 1e-12);

    // One wild point does not move the least-absolute-deviation line (statsmodels QuantReg(q=.5) gives
    // intercept 1, slope 2 for these points).
    const auto xs = vec({1, 2, 3, 4, 5, 6, 7});
    const auto ys = vec({3, 5, 7, 9, 40, 13, 15});
    Fitmed robust(xs, ys);
    EXPECT_NEAR(robust.b, 2.0, 0.02);
    EXPECT_NEAR(robust.a, 1.0, 0.1);

    auto arr = vec({5, 1, 4, 2, 3});
    EXPECT_EQ(select(2, arr), 3.0);

    // The line does not depend on the origin of x: the slope and the mean absolute deviation stay, the
    // intercept moves by the slope times the origin. The least-squares start and the bracket's width came
    // from n sxx - sx^2, which for x counted from 1e9 (a time in seconds) was rounding alone: the slope came
    // out -0.07 at 1e9 and infinite at 1e10.
    for (const double origin : {1e4, 1e9, 1.7e9, 1e10}) {
        SCOPED_TRACE(origin);
        auto shifted = xs;
        for (long j = 0; j < shifted.count(); ++j) shifted[j] += origin;
        Fitmed moved(shifted, ys);
        EXPECT_NEAR(moved.b, robust.b, 1e-6);
        EXPECT_NEAR(moved.abdev, robust.abdev, 1e-6 * robust.abdev);
        EXPECT_NEAR(moved.a + moved.b * origin, robust.a, 1e-6 * origin);
    }
}

TEST(FitmedTest, TheLineDoesNotDependOnWhereXIsCountedFrom) {
    // lad_years.R: x = the years 2000..2026 (27 rows) and 2000..2025 (26), R quantreg::rq(y ~ x, tau = 0.5).
    // With x counted from 2000 the line's slope sum summed terms of about 2000 each, and the rounding
    // leftover at the median row (odd counts only) outweighed the balance of all the others: 64 of 200 such
    // designs ended more than 10 % above the optimum.
    const auto R = test::readNamedRows("numerics/lad_years.txt");
    for (const char* tag : {"n27", "n26"}) {
        SCOPED_TRACE(tag);
        const auto& yv = R.at(std::string(tag) + "_y");
        const long n = static_cast<long>(yv.size());
        NumVector<double> years(n), y(n);
        for (long j = 0; j < n; ++j) {
            years[j] = 2000.0 + static_cast<double>(j);
            y[j] = yv[static_cast<std::size_t>(j)];
        }
        // The bisection stops within a hundredth of the least-squares slope's error, near the optimum.
        const Fitmed fit(years, y);
        const double optimum = R.at(std::string(tag) + "_mad")[0];
        EXPECT_NEAR(fit.b, R.at(std::string(tag) + "_coef")[1], 2e-3 * fit.b);
        EXPECT_GE(fit.abdev, optimum * (1 - 1e-12));
        EXPECT_LE(fit.abdev, optimum * (1 + 1e-3));
    }
    // The class: random designs of odd and even counts with x = 0, 1, ... (gaps here and there) and the
    // same with 10^k added to x, k = 1..10: the same slope and deviation, the intercept moved by the slope
    // times the origin.
    std::uint64_t state = 181;
    const auto uniform = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    };
    for (int design = 0; design < 40; ++design) {
        SCOPED_TRACE(design);
        const long n = 15 + static_cast<long>(uniform() * 40);
        NumVector<double> x(n), y(n);
        double at = 0;
        for (long j = 0; j < n; ++j) {
            at += uniform() < 0.2 ? 2 : 1;
            x[j] = at;
            // A heavy-tailed error: the ratio of two uniforms now and then.
            const double e = uniform() - 0.5;
            y[j] = std::round(100 * (3 + 0.7 * at + (uniform() < 0.1 ? e / (uniform() + 0.01) : 4 * e))) / 100;
        }
        const Fitmed base(x, y);
        for (int k = 1; k <= 10; ++k) {
            const double origin = std::pow(10.0, k);
            NumVector<double> moved(n);
            for (long j = 0; j < n; ++j) moved[j] = x[j] + origin;
            const Fitmed fit(moved, y);
            EXPECT_NEAR(fit.b, base.b, 1e-9 * std::fabs(base.b)) << "x + 1e" << k << ", n " << n;
            EXPECT_NEAR(fit.abdev, base.abdev, 1e-9 * base.abdev) << "x + 1e" << k << ", n " << n;
            EXPECT_NEAR(fit.a + fit.b * origin, base.a, 1e-9 * origin * std::fabs(base.b)) << "x + 1e" << k;
        }
    }
}

TEST(ThrownTextsTest, DecompositionsAndFits) {
    zoridMatrix<double> zeroRow{{1, 2}, {0, 0}};
    zoridMatrix<double> notSquare{{1, 2, 3}, {4, 5, 6}};
    zoridMatrix<double> indefinite{{1, 2}, {2, 1}};
    zoridMatrix<double> singular{{1, 2}, {2, 4}};
    zoridMatrix<double> identity{{1, 0}, {0, 1}};
    NumVector<double> x2(2), x3(3);
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { LUdcmp lu(zeroRow); }, "Singular matrix in LUdcmp"},
        {[&] {
             LUdcmp(identity).solve(vec({1, 2, 3}), x2);
         },
         "LUdcmp::solve bad sizes"},
        {[&] { SVD(identity).solve(vec({1}), x2); }, "SVD::solve bad sizes"},
        {[&] { Cholesky c(notSquare); }, "need square matrix"},
        {[&] { Cholesky c(indefinite); }, "Cholesky failed"},
        {[&] { Cholesky(identity).solve(vec({1}), x2); }, "bad lengths in Cholesky"},
        {[&] { gaussj(singular); }, "gaussj: Singular Matrix"},
        {[&] {
             toeplz(vec({1, 0, 1}), x2, vec({1, 1}));
         },
         "toeplz-1 singular principal minor"},
        {[&] {
             toeplz(vec({1, 1, 1}), x2, vec({1, 1}));
         },
         "toeplz-2 singular principal minor"},
    };
    for (const auto& [call, text] : cases) EXPECT_EQ(test::thrownText(call), text);
}

}  // namespace
}  // namespace norvatek
