// Solves, inverses, least squares and eigenproblems of the econometric family.

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/NistFixture.h"

using namespace norvatek;
using norvatek::testing::ptr;
using norvatek::testing::rowMajor;

namespace {
std::vector<double> solutionValues(const MatrixPtr& m) {
    return rowMajor(*m);
}
void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}
}  // namespace

TEST(FamilySolves, PackedCholeskyEdgeCases) {
    Matrix s;
    auto b = ptr({{2}, {1}});
    EXPECT_EQ(s.native_cholesky_decomp_solve(ptr({{4}, {2}, {3}}), b), 0);
    expectNear(solutionValues(b), {0.5, 0}, 1e-15);

    Matrix t;
    EXPECT_EQ(t.native_cholesky_decomp_solve(ptr({{1}, {1}, {1}}), ptr({{1}, {1}})), 3);
    EXPECT_EQ(t.outputResults(), "cholesky: test[1] = 0\n");

    Matrix u;
    EXPECT_EQ(u.native_cholesky_decomp_solve(ptr({{0}, {1}, {1}}), ptr({{1}, {1}})), 36);
    EXPECT_NE(u.outputResults().find("xtx <= 0.0\n"), std::string::npos);

    // A relative pivot of 9e-9 warns and goes on.
    Matrix v;
    const double d = 1.0 - 9e-9;
    EXPECT_EQ(v.native_cholesky_decomp_solve(ptr({{1}, {std::sqrt(d)}, {1}}), ptr({{1}, {1}})), 0);
    EXPECT_EQ(v.outputResults().rfind("cholesky: test[1] = 9", 0), 0u);
}

TEST(FamilySolves, LuQrAndGeneralSolves) {
    Matrix s;
    auto B = ptr({{5}, {11}});
    EXPECT_EQ(s.LU_solve(ptr({{1, 2}, {3, 4}}), B), 0);
    expectNear(solutionValues(B), {1, 2}, 1e-14);
    auto row = ptr({{5, 11}});
    EXPECT_EQ(s.LU_solve(ptr({{1, 2}, {3, 4}}), row), 0);
    expectNear(solutionValues(row), {1, 2}, 1e-14);
    EXPECT_EQ(s.LU_solve(ptr({{1, 2, 3}}), B), 2);

    // A tall A with a row B: the row is turned and solved by least squares.
    auto rowB = ptr({{1, 2, 3}});
    EXPECT_EQ(s.matrix_solve(ptr({{1, 0}, {0, 1}, {1, 1}}), rowB), 0);
    expectNear({rowB->get(0, 0), rowB->get(0, 1)}, {1.0, 2.0}, 1e-14);

    long err = -1;
    const auto X = s.matrix_divide(ptr({{1, 2}, {3, 4}}), ptr({{5}, {11}}), 0, &err);
    EXPECT_EQ(err, 0);
    expectNear(solutionValues(X), {1, 2}, 1e-14);
    const auto Y = s.matrix_divide(ptr({{5, 11}}), ptr({{1, 3}, {2, 4}}), 1, &err);
    expectNear(solutionValues(Y), {1, 2}, 1e-14);
    EXPECT_FALSE(s.matrix_divide(ptr({{1, 2}, {3, 4}}), ptr({{1}, {2}, {3}}), 0, &err));
    EXPECT_EQ(err, 37);

    const auto x = s.toeplitz_solve(ptr({{2}, {1}, {0}}), ptr({{2}, {1}, {0}}), ptr({{3}, {4}, {3}}), &err);
    expectNear(solutionValues(x), {1, 1, 1}, 1e-14);
}

TEST(FamilySolves, EveryRightHandSideOfTallSquareAndDeficientSystems) {
    // Columns of B are right-hand sides; the tall and the rank-deficient systems get their least-squares
    // (minimum-norm) solutions in B's leading rows.
    struct Case {
        const char* route;
        MatrixPtr A, B;
        std::vector<double> solution;  // leading rows of B, row by row
    };
    const std::vector<Case> cases = {
        {"LU", ptr({{1, 2}, {3, 4}}), ptr({{5, 1}, {11, 3}}), {1, 1, 2, 0}},
        {"SVD", ptr({{1, 0}, {0, 1}, {1, 1}}), ptr({{1, 2}, {2, 0}, {3, 2}}), {1, 2, 2, 0}},
        {"SVD", ptr({{1, 1}, {1, 1}}), ptr({{2}, {4}}), {1.5, 1.5}},
        {"QR", ptr({{1, 0}, {0, 1}, {1, 1}}), ptr({{1, 2}, {2, 0}, {3, 2}}), {1, 2, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        Matrix s;
        const long m = c.A->getRowDimension(), n = c.A->getColumnDimension(), g = c.B->getColumnDimension();
        const std::string route = c.route;
        const long code = route == "LU"    ? s.LU_solve(c.A, c.B)
                          : route == "SVD" ? s.SVD_solve(c.A, c.B, m, n, g)
                                           : s.QR_solve(c.A, c.B, m, n);
        ASSERT_EQ(code, 0);
        const auto got = solutionValues(c.B);
        expectNear({got.begin(), got.begin() + n * g}, c.solution, 1e-14);
    }
}

TEST(FamilySolves, FactorsAndRoots) {
    Matrix s;
    auto ones = ptr({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(s.matrix_psd_root(ones), 0);
    EXPECT_EQ(solutionValues(ones), (std::vector<double>{1, 0, 0, 1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(s.matrix_psd_root(ptr({{-1}})), 2);
    EXPECT_EQ(s.outputResults(), "Matrix is not positive semidefinite\n");

    auto A = ptr({{4, 2}, {2, 3}});
    EXPECT_EQ(s.matrix_cholesky_decomp(A), 0);
    expectNear(solutionValues(A), {2, 0, 1, std::sqrt(2.0)}, 1e-15);
    EXPECT_EQ(s.matrix_cholesky_decomp(ptr({{1, 2}, {2, 1}})), 45);

    auto T = ptr({{1, 0}, {0, 1e-300}});
    EXPECT_EQ(s.invert_triangular_matrix(T, 'U'), 3);
    EXPECT_DOUBLE_EQ(T->get(1, 1), 1e300);

    auto M = ptr({{3, 1}, {4, 2}, {0, 5}});
    const auto original = *M;
    auto R = std::make_shared<Matrix>(2, 2);
    EXPECT_EQ(s.matrix_QR_decomp(M, R), 0);
    const Matrix back = M->timesMatrix(*R);
    expectNear(rowMajor(back), rowMajor(original), 1e-14);
}

TEST(FamilyInverses, EdgeCases) {
    Matrix s;
    auto A = ptr({{2, 1}, {1, 2}});
    EXPECT_EQ(s.invert_symmetric_matrix(A), 0);
    expectNear(solutionValues(A), {2.0 / 3, -1.0 / 3, -1.0 / 3, 2.0 / 3}, 1e-15);
    auto singular = ptr({{1, 1}, {1, 1}});
    EXPECT_EQ(s.invert_symmetric_matrix(singular), 0);
    expectNear(solutionValues(singular), {0.25, 0.25, 0.25, 0.25}, 1e-15);
    Matrix t;
    auto unsymmetric = ptr({{1, 2}, {3, 4}});
    EXPECT_EQ(t.invert_symmetric_matrix(unsymmetric), 45);
    EXPECT_NE(t.outputResults().find("invert_symmetric_matrix: matrix is not symmetric\n"), std::string::npos);
    EXPECT_EQ(solutionValues(unsymmetric), (std::vector<double>{1, 2, 3, 4}));

    auto U = ptr({{2, 1}, {0, 4}});
    EXPECT_EQ(s.invert_matrix(U), 0);
    expectNear(solutionValues(U), {0.5, -0.125, 0, 0.25}, 1e-15);
    auto I = ptr({{1, 0}, {0, 1}});
    EXPECT_EQ(s.invert_matrix(I), 0);
    EXPECT_EQ(s.invert_matrix(ptr({{1, 2, 3}, {4, 5, 6}})), 37);
    auto D = ptr({{2, 0}, {0, 0}});
    EXPECT_EQ(s.invert_diagonal_matrix(D), 3);
    EXPECT_EQ(solutionValues(D), (std::vector<double>{2, 0, 0, 0}));

    auto packed = ptr({{2}, {1}, {2}});
    EXPECT_EQ(s.invert_packed_symmetric_matrix(packed), 0);
    expectNear(solutionValues(packed), {2.0 / 3, -1.0 / 3, 2.0 / 3}, 1e-15);
    double ldet = 0;
    auto P = ptr({{2, 1}, {1, 2}});
    EXPECT_EQ(s.invert_symmetric_matrix2(P, &ldet), 0);
    EXPECT_NEAR(ldet, std::log(3.0), 1e-15);
    auto G = ptr({{4, 1}, {2, 3}});
    EXPECT_EQ(s.SVD_invert_matrix(G), 0);
    expectNear(solutionValues(G), {0.3, -0.1, -0.2, 0.4}, 1e-15);
}

TEST(FamilyInverses, AnyScaleOfTheElements) {
    // A well-conditioned matrix times c has the inverse over c, however large or small c is, by every
    // route (symmetric, general, by SVD); an inverse beyond the range of doubles is refused with the reason.
    // Before, the symmetric and general routes gave the zero matrix with code 0 from 1e155 up and 1e-200
    // down.
    const auto symmetric = ptr({{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}});
    const auto general = ptr({{4, 1, 0.5}, {2, 3, 0.2}, {0.5, -1, 2}});
    const auto times = [](const MatrixPtr& A, double c) {
        auto M = std::make_shared<Matrix>(*A);
        for (long k = 0; k < 9; ++k) M->set(k / 3, k % 3, A->get(k / 3, k % 3) * c);
        return M;
    };
    for (const double c : {1e155, 1e200, 1e300, 1e-155, 1e-200, 1e-300}) {
        for (const auto& [what, A] : {std::pair{"symmetric", symmetric}, std::pair{"general", general}}) {
            Matrix s;
            auto inverse = std::make_shared<Matrix>(*A);
            ASSERT_EQ(s.invert_matrix(inverse), 0);
            const auto expected = times(inverse, 1 / c);
            const std::string at = std::string(what) + " times " + fmt::format("{:g}", c);
            const auto route = [&](const char* name, auto invert) {
                auto M = times(A, c);
                EXPECT_EQ(invert(M), 0) << at << " " << name;
                for (long k = 0; k < 9; ++k)
                    EXPECT_NEAR(M->get(k / 3, k % 3), expected->get(k / 3, k % 3),
                                1e-13 * std::fabs(expected->get(0, 0)))
                        << at << " " << name << " " << k;
            };
            route("invert_matrix", [&](const MatrixPtr& M) { return s.invert_matrix(M); });
            route("SVD_invert_matrix", [&](const MatrixPtr& M) { return s.SVD_invert_matrix(M); });
            if (A == symmetric)
                route("invert_symmetric_matrix",
                      [&](const MatrixPtr& M) { return s.invert_symmetric_matrix(M); });
        }
    }
    Matrix s;
    auto tiny = times(symmetric, 1e-309);
    EXPECT_EQ(s.invert_symmetric_matrix(tiny), 2);
    EXPECT_NE(s.outputResults().find("the elements of the inverse lie beyond the range of double precision"),
              std::string::npos)
        << s.outputResults();
}

TEST(FamilyInverses, NonFiniteElementsAreRefusedAndBadlyScaledInversesAreGiven) {
    // An infinity or a NaN anywhere: every inverse, and the singular value decomposition, refuses with the
    // element named and leaves the matrix as it was. Before, the general and symmetric routes answered code
    // 0 with a zero matrix, the positive definite one a finite "inverse", and the decomposition could keep
    // LAPACK iterating.
    const auto symmetric = [] { return ptr({{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}}); };
    const std::pair<const char*, std::function<long(Matrix&, const MatrixPtr&)>> routes[] = {
        {"invert_matrix", [](Matrix& s, const MatrixPtr& A) { return s.invert_matrix(A); }},
        {"invert_general_matrix", [](Matrix& s, const MatrixPtr& A) { return s.invert_general_matrix(A); }},
        {"invert_symmetric_matrix", [](Matrix& s, const MatrixPtr& A) { return s.invert_symmetric_matrix(A); }},
        {"invert_symmetric_indef_matrix",
         [](Matrix& s, const MatrixPtr& A) { return s.invert_symmetric_indef_matrix(A); }},
        {"invpd", [](Matrix& s, const MatrixPtr& A) { return s.invpd(A); }},
        {"matrix_moore_penrose", [](Matrix& s, const MatrixPtr& A) { return s.matrix_moore_penrose(A); }},
        {"SVD_invert_matrix", [](Matrix& s, const MatrixPtr& A) { return s.SVD_invert_matrix(A); }},
        {"real_matrix_SVD",
         [](Matrix& s, const MatrixPtr& A) {
             auto S = std::make_shared<Matrix>(3, 1);
             return s.matrix_SVD(A, nullptr, S, nullptr);
         }},
    };
    for (const double bad : {INFINITY, -INFINITY, NAN})
        for (const auto& [name, route] : routes) {
            Matrix s;
            auto A = symmetric();
            A->set(1, 1, bad);
            EXPECT_EQ(route(s, A), 2) << name << " " << bad;
            EXPECT_NE(s.outputResults().find(fmt::format("{}: element (1, 1) of the matrix is", name)),
                      std::string::npos)
                << name << ": " << s.outputResults();
            EXPECT_EQ(A->get(0, 0), 4.0) << name;
        }
    // A 1 x 1 matrix of infinity has no inverse either (1 / inf is no inverse of it).
    Matrix s;
    auto one = ptr({{INFINITY}});
    EXPECT_EQ(s.invert_symmetric_matrix(one), 2);

    // Rows and columns of very different sizes: a regular matrix, whose inverse a double holds, is
    // inverted as it is. Before, diag(1e300, 1e-300) came back as diag(1e-300, 0) with code 0, and the
    // cross products of a regressor in units 1e150 apart were refused as "beyond the range of double
    // precision" or given a pseudo-inverse.
    const auto A = ptr({{4, 1, 0.5}, {2, 3, 0.2}, {0.5, -1, 2}});
    auto plain = std::make_shared<Matrix>(*A);
    ASSERT_EQ(s.invert_general_matrix(plain), 0);
    for (const double c : {1e-150, 1e-20, 1e20, 1e150}) {
        // D1 A D2 with D1 = diag(1, c, 1) and D2 = diag(1 / c, 1, c): the inverse is D2^-1 A^-1 D1^-1.
        const double d1[3] = {1, c, 1}, d2[3] = {1 / c, 1, c};
        for (const bool symmetricCase : {false, true}) {
            auto M = std::make_shared<Matrix>(3, 3);
            for (long i = 0; i < 3; ++i)
                for (long j = 0; j < 3; ++j)
                    M->set(i, j, symmetricCase ? symmetric()->get(i, j) * d1[i] * d1[j] : A->get(i, j) * d1[i] * d2[j]);
            auto expected = std::make_shared<Matrix>(*(symmetricCase ? symmetric() : A));
            ASSERT_EQ(s.invert_matrix(expected), 0);
            for (long i = 0; i < 3; ++i)
                for (long j = 0; j < 3; ++j)
                    expected->set(i, j, symmetricCase ? expected->get(i, j) / (d1[i] * d1[j])
                                                      : expected->get(i, j) / (d2[i] * d1[j]));
            for (const auto& [name, route] : {routes[0], routes[1], routes[2]}) {
                if (!symmetricCase && std::string(name) == "invert_symmetric_matrix") continue;
                Matrix t;
                auto inverse = std::make_shared<Matrix>(*M);
                ASSERT_EQ(route(t, inverse), 0) << name << " " << c << " " << t.outputResults();
                for (long i = 0; i < 3; ++i)
                    for (long j = 0; j < 3; ++j)
                        EXPECT_NEAR(inverse->get(i, j), expected->get(i, j), 1e-13 * std::fabs(expected->get(i, j)) + 1e-300)
                            << name << " x " << c << " (" << i << ", " << j << ")";
            }
        }
    }
    auto spread = ptr({{1e300, 0}, {0, 1e-300}});
    ASSERT_EQ(s.invert_matrix(spread), 0);
    EXPECT_DOUBLE_EQ(spread->get(0, 0), 1e-300);
    EXPECT_DOUBLE_EQ(spread->get(1, 1), 1e300);
}

TEST(FamilyLeastSquares, LongleyThroughQrWithItsCovariance) {
    const auto d = norvatek::testing::readNist("longley.txt");
    const long T = static_cast<long>(d.rows.size()), k = 7;
    auto X = std::make_shared<Matrix>(T, k), y = std::make_shared<Matrix>(T, 1);
    for (long t = 0; t < T; ++t) {
        y->set(t, 0, d.rows[t][0]);
        X->set(t, 0, 1.0);
        for (long j = 1; j < k; ++j) X->set(t, j, d.rows[t][j]);
    }
    Matrix s;
    auto b = std::make_shared<Matrix>(k, 1), vcv = std::make_shared<Matrix>(k, k), uhat = std::make_shared<Matrix>(T, 1);
    double s2 = 0;
    ASSERT_EQ(s.matrix_ols(y, X, b, vcv, uhat, &s2), 0);
    EXPECT_NE(s.outputResults().find("matrix_ols: switching to QR decomp\n"), std::string::npos);
    for (long j = 0; j < k; ++j) {
        EXPECT_NEAR(b->get(j, 0), d.estimates[j], 1e-8 * std::fabs(d.estimates[j])) << j;
        EXPECT_NEAR(std::sqrt(vcv->get(j, j)), d.deviations[j], 1e-8 * d.deviations[j]) << j;
    }
    EXPECT_NEAR(std::sqrt(s2), d.residualSd, 1e-8 * d.residualSd);
    long err = 0;
    EXPECT_NEAR(s.matrix_r_squared(y, X, b, &err), d.rSquared, 1e-10);
}

TEST(FamilyLeastSquares, ExactFitsZeroColumnsAndConstantResponse) {
    Matrix s;
    auto X = ptr({{1, 0}, {1, 1}, {1, 2}, {1, 3}});
    auto y = ptr({{1}, {3}, {5}, {7}});
    auto b = std::make_shared<Matrix>(2, 1), vcv = std::make_shared<Matrix>(2, 2), u = std::make_shared<Matrix>(4, 1);
    double s2 = -1;
    ASSERT_EQ(s.matrix_ols(y, X, b, vcv, u, &s2), 0);
    expectNear(solutionValues(b), {1, 2}, 1e-14);
    EXPECT_NEAR(s2, 0, 1e-28);
    expectNear(solutionValues(u), {0, 0, 0, 0}, 1e-14);

    // A column of zeros: the minimum-norm solution by SVD, s2 written without a covariance.
    auto Z = ptr({{1, 0}, {1, 0}, {1, 0}});
    auto bz = std::make_shared<Matrix>(2, 1);
    s2 = -1;
    ASSERT_EQ(s.matrix_ols(ptr({{1}, {2}, {3}}), Z, bz, nullptr, nullptr, &s2), 0);
    expectNear(solutionValues(bz), {2, 0}, 1e-14);
    EXPECT_NEAR(s2, 1.0, 1e-14);

    // Fewer observations than regressors (X of rank 2): the SVD route, s2 = SSR / (T - rank) = (1/3) / 1.
    auto wide = std::make_shared<Matrix>(4, 1);
    s2 = -1;
    ASSERT_EQ(s.matrix_ols(ptr({{1}, {2}, {4}}), ptr({{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}}), wide, nullptr, nullptr,
                           &s2),
              0);
    expectNear(solutionValues(wide), {4.0 / 3, 7.0 / 3, 0, 0}, 1e-14);
    EXPECT_NEAR(s2, 1.0 / 3, 1e-14);

    long err = 0;
    EXPECT_EQ(s.matrix_r_squared(ptr({{2}, {2}}), ptr({{1}, {1}}), ptr({{2}}), &err), NADBL);
    EXPECT_EQ(s.matrix_ols(ptr({{1}, {2}}), ptr({{1, 0}, {0, 1}}), ptr({{0, 0}}), nullptr, nullptr, nullptr), 37);
}

TEST(FamilyLeastSquares, EveryScaleOfTheResponseAndTheRegressors) {
    // y times fy and each regressor times its own factor: the coefficients are the unscaled ones times fy
    // over the regressor's factor, s2 times fy^2, the covariance and the residuals likewise, whichever route
    // (Cholesky, QR, SVD) the fit takes; a design that lacks full rank keeps its rank (and the residual
    // degrees of freedom T - rank) in any units. Before, a regressor in units 1e14 apart from the others
    // was taken for a collinear one (its coefficient set to 0 by the SVD route) or flagged "nasty" by the
    // absolute DBL_EPSILON test on X'X.
    const long T = 20, k = 4;
    std::vector<std::vector<double>> x(T, std::vector<double>(k)), xd(T, std::vector<double>(k));
    std::vector<double> y(T);
    for (long t = 0; t < T; ++t) {
        const double u = static_cast<double>(t);
        x[t] = {1.0, std::sin(0.7 * u) + 2.0, std::cos(1.3 * u) * 3.0, u / 4.0 + 0.1 * std::sin(5.0 * u)};
        xd[t] = {1.0, x[t][1], x[t][2], x[t][1] + x[t][2]};  // the last column the sum of two others
        y[t] = 1.5 + 2.0 * x[t][1] - 0.7 * x[t][2] + 0.4 * x[t][3] + 0.3 * std::sin(11.0 * u);
    }
    struct Fit {
        long code = -1;
        std::vector<double> b, vcv, uhat;
        double s2 = 0.0;
    };
    const auto fit = [&](const std::vector<std::vector<double>>& design, double fy, const std::vector<double>& fx) {
        auto X = std::make_shared<Matrix>(T, k), Y = std::make_shared<Matrix>(T, 1);
        for (long t = 0; t < T; ++t) {
            Y->set(t, 0, y[t] * fy);
            for (long j = 0; j < k; ++j) X->set(t, j, design[t][j] * fx[j]);
        }
        auto b = std::make_shared<Matrix>(k, 1), vcv = std::make_shared<Matrix>(k, k), u = std::make_shared<Matrix>(T, 1);
        Matrix s;
        Fit f;
        f.code = s.matrix_ols(Y, X, b, vcv, u, &f.s2);
        f.b = solutionValues(b);
        f.vcv = solutionValues(vcv);
        f.uhat = solutionValues(u);
        return f;
    };
    const std::vector<std::vector<double>> factors = {{1, 1e-14, 1, 1}, {1, 1, 1e14, 1e-14}, {1e-150, 1e100, 1e-6, 1e8},
                                                      {1, 1e-200, 1e200, 1}};
    for (const bool deficient : {false, true}) {
        const auto& design = deficient ? xd : x;
        const Fit base = fit(design, 1.0, {1, 1, 1, 1});
        ASSERT_EQ(base.code, 0);
        for (const double fy : {1e-100, 1e-10, 1.0, 1e10, 1e100})
            for (const auto& fx : factors) {
                const Fit f = fit(design, fy, fx);
                const std::string what = fmt::format("{} y x {:g}, X x {:g} {:g} {:g} {:g}", deficient ? "rank 3" : "rank 4",
                                                     fy, fx[0], fx[1], fx[2], fx[3]);
                // A variance beyond the range of doubles is refused, the coefficients written all the same.
                bool representable = true;
                for (long j = 0; j < k; ++j) {
                    const double v = base.vcv[j * k + j] * fy * fy / (fx[j] * fx[j]);
                    representable = representable && std::isfinite(v) && v >= std::numeric_limits<double>::min();
                }
                if (!deficient) {
                    EXPECT_EQ(f.code, representable ? 0 : 2) << what;
                }
                // s2 and the residuals are written either way (the minimum-norm covariance of a design
                // that lacks full rank is no rescaled one, so may or may not be held).
                if (!deficient && !representable) continue;
                EXPECT_NEAR(f.s2, base.s2 * fy * fy, 1e-9 * base.s2 * fy * fy) << what;
                for (long t = 0; t < T; ++t)
                    EXPECT_NEAR(f.uhat[t], base.uhat[t] * fy, 1e-9 * std::sqrt(base.s2) * fy) << what << " uhat " << t;
                if (deficient) continue;  // the minimum-norm coefficients depend on the units
                for (long j = 0; j < k; ++j) {
                    const double want = base.b[j] * fy / fx[j];
                    EXPECT_NEAR(f.b[j], want, 1e-9 * std::abs(want)) << what << " b " << j;
                    const double v = base.vcv[j * k + j] * fy * fy / (fx[j] * fx[j]);
                    EXPECT_NEAR(f.vcv[j * k + j], v, 1e-8 * v) << what << " vcv " << j;
                }
            }
    }
}

TEST(FamilyLeastSquares, AnAliasedColumnIsLeftOutInAnyOriginOfTheRegressors) {
    // x from 1e6 beside the constant and x2 = 2 x - 5, aliased with both: x2 is left out (coefficient and
    // covariance 0) and the fit is that of the others. R 4.2: x <- 1e6 + c(3, 7, 1, 9, 4, 12, 6, 2, 10, 5, 8,
    // 11); y <- c(4.1, 6.9, 2.8, 8.7, 5.2, 11.3, 6.0, 3.9, 9.8, 5.1, 8.2, 10.4); summary(lm(y ~ x + I(2 * x -
    // 5))): x2 NA, intercept -767830.29209415859 (29193.237098642694), x 0.76783216785173403
    // (0.029193047343661020), sigma^2 0.12186946388252057. Before, the singular values cut at 1e-5 of the
    // largest also cut the direction that tells x from the constant: slope 1.1e-5, code 0. Then x counted
    // from 10^k more (k = 3, 6, 9), with and without x2: only the intercept moves (by the slope times 10^k).
    const std::vector<double> dx = {3, 7, 1, 9, 4, 12, 6, 2, 10, 5, 8, 11};
    const std::vector<double> yv = {4.1, 6.9, 2.8, 8.7, 5.2, 11.3, 6.0, 3.9, 9.8, 5.1, 8.2, 10.4};
    const long T = 12;
    struct Fit {
        long code = -1;
        std::vector<double> b, vcv, uhat;
        double s2 = 0.0;
        std::string text;
    };
    const auto fit = [&](double origin, bool aliased) {
        const long k = aliased ? 3 : 2;
        auto X = std::make_shared<Matrix>(T, k), y = std::make_shared<Matrix>(T, 1);
        for (long t = 0; t < T; ++t) {
            const double x = origin + dx[static_cast<std::size_t>(t)];
            X->set(t, 0, 1.0);
            X->set(t, 1, x);
            if (aliased) X->set(t, 2, 2.0 * x - 5.0);
            y->set(t, 0, yv[static_cast<std::size_t>(t)]);
        }
        auto b = std::make_shared<Matrix>(k, 1), vcv = std::make_shared<Matrix>(k, k),
             u = std::make_shared<Matrix>(T, 1);
        Matrix s;
        Fit f;
        f.code = s.matrix_ols(y, X, b, vcv, u, &f.s2);
        f.b = solutionValues(b);
        f.vcv = solutionValues(vcv);
        f.uhat = solutionValues(u);
        f.text = s.outputResults();
        return f;
    };
    const Fit r = fit(1e6, true);
    ASSERT_EQ(r.code, 0);
    EXPECT_NEAR(r.b[0], -767830.29209415859, 1e-7 * 767830.29209415859);
    EXPECT_NEAR(r.b[1], 0.76783216785173403, 1e-9 * 0.76783216785173403);
    EXPECT_EQ(r.b[2], 0.0);
    EXPECT_NEAR(std::sqrt(r.vcv[0]), 29193.237098642694, 1e-6 * 29193.237098642694);
    EXPECT_NEAR(std::sqrt(r.vcv[4]), 0.029193047343661020, 1e-7 * 0.029193047343661020);
    for (const long j : {2L, 5L, 6L, 7L, 8L})
        EXPECT_EQ(r.vcv[static_cast<std::size_t>(j)], 0.0) << j;  // row and column of x2
    EXPECT_NEAR(r.s2, 0.12186946388252057, 1e-9 * 0.12186946388252057);
    EXPECT_NE(r.text.find("regressor 2 is exactly collinear"), std::string::npos) << r.text;
    for (const bool aliased : {false, true}) {
        const Fit base = fit(0.0, aliased);
        ASSERT_EQ(base.code, 0);
        for (const int k : {3, 6, 9}) {
            const double c = std::pow(10.0, k);
            const Fit f = fit(c, aliased);
            const std::string what = fmt::format("x + 1e{}{}", k, aliased ? " beside x2" : "");
            ASSERT_EQ(f.code, 0) << what;
            EXPECT_NEAR(f.b[1], base.b[1], 1e-8 * std::abs(base.b[1])) << what;
            EXPECT_NEAR(f.b[0], base.b[0] - c * base.b[1],
                        1e-8 * (std::abs(base.b[0]) + c * std::abs(base.b[1])))
                << what;
            if (aliased) {
                EXPECT_EQ(f.b[2], 0.0) << what;
            }
            const std::size_t k1 = aliased ? 4 : 3;  // the slope's variance
            EXPECT_NEAR(f.vcv[k1], base.vcv[k1], 1e-7 * base.vcv[k1]) << what;
            // A value near 1e9 is held to 1.2e-7: the residuals, and s2 with them, carry that rounding.
            EXPECT_NEAR(f.s2, base.s2, 1e-7 * base.s2) << what;
            for (long t = 0; t < T; ++t)
                EXPECT_NEAR(f.uhat[static_cast<std::size_t>(t)], base.uhat[static_cast<std::size_t>(t)], 1e-6)
                    << what << " " << t;
        }
    }
}

TEST(FamilyEigen, SymmetricGeneralisedAndSingularValues) {
    Matrix s;
    long err = -1;
    auto M = ptr({{2, 1}, {1, 2}});
    expectNear(solutionValues(s.symmetric_matrix_eigenvals(M, 1, &err)), {1, 3}, 1e-15);
    EXPECT_NEAR(std::fabs(M->get(0, 0)), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(M->get(0, 0), -M->get(1, 0), 1e-15);
    EXPECT_NEAR(M->get(0, 1), M->get(1, 1), 1e-15);
    expectNear(solutionValues(s.general_matrix_eigenvals(ptr({{2, 1}, {1, 2}}), 0, &err)), {3, 0, 1, 0}, 1e-15);
    EXPECT_FALSE(s.symmetric_matrix_eigenvals(ptr({{1, 2, 3}, {4, 5, 6}}), 0, &err));
    EXPECT_EQ(err, 37);
    EXPECT_EQ(s.outputResults(), "general_matrix_eigenvals:\n matrix must be square, is 2 x 3\n");

    expectNear(solutionValues(s.gensymm_eigenvals(ptr({{2, 1}, {1, 2}}), ptr({{1, 0}, {0, 1}}), nullptr, &err)), {1, 3},
               1e-14);
    Matrix t;
    EXPECT_FALSE(t.gensymm_eigenvals(ptr({{2, 1}, {1, 2}}), ptr({{1, 0}, {0, -1}}), nullptr, &err));
    EXPECT_EQ(err, 37);
    EXPECT_NE(t.outputResults().find("gensymm_eigenvals: matrix B not p.d.\n"), std::string::npos);

    Matrix u;
    auto sv = std::make_shared<Matrix>();
    EXPECT_EQ(u.real_matrix_SVD(ptr({{1, 2, 3}, {4, 5, 6}}), nullptr, sv, nullptr, 0), 37);
    EXPECT_EQ(u.outputResults(), "real_matrix_SVD: a is 2 x 3, should be 'thin'\n");
    EXPECT_EQ(u.real_matrix_SVD(nullptr, nullptr, nullptr, nullptr, 0), 0);

    expectNear(solutionValues(s.matrix_right_nullspace(ptr({{1, 1}, {1, 1}}), &err)), {1, -1}, 1e-15);
}
