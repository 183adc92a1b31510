// NIST StRD linear-regression datasets fitted by the regression analysis. The data and certified values
// are those published by NIST (tests/fixtures/matrix/); they were cross-checked with R 4.2: summary(lm(y ~
// x)) for Norris, lm(y ~ x + I(x^2)) for Pontius and lm(y ~ .) for Longley reproduce every certified estimate
// and standard deviation to 11 or more digits on these files.

#include <cmath>
#include <cstdio>

#include <fmt/printf.h>

#include <gtest/gtest.h>

#include "matrix/NistFixture.h"
#include "matrix/ZoridStatRegression.h"

using namespace norvatek;
using norvatek::testing::logRelativeError;
using norvatek::testing::NistDataset;
using norvatek::testing::readNist;

namespace {

// Design matrix from columns, response y.
struct Problem {
    zoridMatrix<double> X;
    NumVector<double> y;
};

Problem problem(const NistDataset& d, const std::vector<std::vector<double>>& columns) {
    Problem p{zoridMatrix<double>(static_cast<long>(d.rows.size()), static_cast<long>(columns.size())),
              NumVector<double>(static_cast<long>(d.rows.size()))};
    const auto y = d.column("y");
    for (long i = 0; i < p.X.nrows(); ++i) {
        p.y[i] = y[i];
        for (long j = 0; j < p.X.ncols(); ++j) p.X[i][j] = columns[j][i];
    }
    return p;
}

// Smallest log relative error of the estimates, standard deviations, residual standard deviation and R^2.
struct Digits {
    double estimates = 15, deviations = 15, residualSd = 15, rSquared = 15;
};

Digits digits(const NistDataset& d, const RegressionFit& fit) {
    Digits out;
    for (std::size_t j = 0; j < d.estimates.size(); ++j) {
        out.estimates = std::min(out.estimates, logRelativeError(fit.a[j], d.estimates[j]));
        out.deviations = std::min(out.deviations, logRelativeError(fit.se[j], d.deviations[j]));
    }
    out.residualSd = logRelativeError(std::sqrt(fit.chisq / fit.nu), d.residualSd);
    out.rSquared = logRelativeError(fit.r2, d.rSquared);
    fmt::printf("    digits: estimates %.1f, deviations %.1f, residual sd %.1f, R^2 %.1f\n", out.estimates,
                out.deviations, out.residualSd, out.rSquared);
    return out;
}

const ZoridStatRegression& regression() {
    return ZoridStatRegression::shared();
}

}  // namespace

// The fits scale every design column to unit length before the singular value decomposition, so the
// default tolerance (1e-5, as the regression window passes it) keeps the genuine directions of these raw,
// badly scaled designs (x^2 near 1e13 beside the constant in Pontius, GNP near 5e5 in Longley). The
// digits asserted are about one below those achieved, which each test states.

struct LinearCase {
    const char* file;
    long nu;
    Digits atLeast;  // about a digit below those achieved (given in the comment of each row), as rounding
                     // noise in the decomposition moves the last digits by half a digit or so
};

TEST(NistRegression, LinearModelsReproduceTheCertifiedValues) {
    const LinearCase cases[] = {
        // Achieved: estimates 12.5, deviations 13.6, residual sd 13.6, R^2 15 digits.
        {"norris.txt", 34, {11.5, 12.5, 12.5, 14.0}},
        // Pontius, as a linear model in x and x^2. Achieved: 12.9, 13.9, 14.0, 15 digits. Without the column
        // scaling the same tolerance dropped a direction and no digit was right.
        {"pontius.txt", 37, {11.5, 12.0, 12.0, 14.0}},
        // Achieved: 11.0, 12.7, 12.9, 15 digits.
        {"longley.txt", 9, {10.0, 11.0, 11.5, 13.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto d = readNist(c.file);
        std::vector<std::vector<double>> columns;
        for (const auto& name : d.columns)
            if (name != "y") columns.push_back(d.column(name));
        if (std::string(c.file) == "pontius.txt") {
            columns.push_back({});
            for (double v : columns[0]) columns[1].push_back(v * v);
        }
        const auto p = problem(d, columns);
        const auto fit = regression().fitBasisModel("Simple Linear Least-Squares", p.X, p.y, 1, 1e-5);
        EXPECT_EQ(fit.nu, c.nu);
        const Digits got = digits(d, fit);
        EXPECT_GE(got.estimates, c.atLeast.estimates);
        EXPECT_GE(got.deviations, c.atLeast.deviations);
        EXPECT_GE(got.residualSd, c.atLeast.residualSd);
        EXPECT_GE(got.rSquared, c.atLeast.rSquared);
    }
}

TEST(NistRegression, Wampler1DegreeFiveAndTheTenTermPolynomial) {
    const auto d = readNist("wampler1.txt");
    const auto x = d.column("x");
    std::vector<std::vector<double>> powers(5);
    for (double v : x)
        for (int k = 0; k < 5; ++k) powers[k].push_back(std::pow(v, k + 1));
    const auto p = problem(d, powers);

    // Degree 5 as a linear model in x, ..., x^5 with tolerance 0: every certified coefficient is 1 with
    // deviation 0 and the residual standard deviation is 0.
    const auto fit = regression().fitBasisModel("Simple Linear Least-Squares", p.X, p.y, 1, 0.0);
    double worst = 15;
    for (int j = 0; j < 6; ++j) worst = std::min(worst, logRelativeError(fit.a[j], 1.0));
    EXPECT_GE(worst, 8.5);  // achieved 9.3 digits
    EXPECT_LT(std::sqrt(fit.chisq / fit.nu), 1e-8);

    // The polynomial model always fits ten terms (degree 9); with tolerance 0 the four extra terms come out
    // near 0 and the fit reproduces the data. (The default 1e-5 cut drops real directions of this basis.)
    const auto poly = regression().fitBasisModel("Polynomial Regression", p.X, p.y, 1, 0.0);
    ASSERT_EQ(poly.a.size(), 10u);
    EXPECT_EQ(poly.nu, 11);
    double coefficients = 15, fitted = 15;
    for (int j = 0; j < 10; ++j)
        coefficients = std::min(coefficients, logRelativeError(poly.a[j], j < 6 ? 1.0 : 0.0));
    for (std::size_t i = 0; i < poly.yhat.size(); ++i)
        fitted = std::min(fitted, logRelativeError(poly.yhat[i], p.y[i]));
    EXPECT_GE(coefficients, 7.5);  // achieved 8.4 digits
    EXPECT_GE(fitted, 8.0);        // achieved 9.2 digits
}
