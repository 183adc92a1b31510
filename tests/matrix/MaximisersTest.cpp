// The Newton (Broyden) and BFGS maximisers: a quadratic, a probit likelihood against R, the degenerate
// starts, and objectives that fail in part of the parameter space.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/Maximisers.h"
#include "numerics/NumericsError.h"

using namespace norvatek;

namespace {

using Maximiser = long (*)(std::vector<double>&, long, bool, const MaximiserObjective&, const MaximiserGradient&);

// -(x0 - 1)^2 - (x1 + 2)^2.
double quadratic(const std::vector<double>& p) {
    return -(p[0] - 1) * (p[0] - 1) - (p[1] + 2) * (p[1] + 2);
}
void quadraticGradient(const std::vector<double>& p, std::vector<double>& g, long, const MaximiserObjective&) {
    g[0] = -2 * (p[0] - 1);
    g[1] = -2 * (p[1] + 2);
}

// R: d <- mtcars; m <- glm(am ~ wt, binomial("probit"), d); coef(m); logLik(m)
const std::vector<double> kWeight = {2.62, 2.875, 2.32, 3.215, 3.44, 3.46, 3.57, 3.19, 3.15, 3.44, 3.44,
                                     4.07, 3.73, 3.78, 5.25, 5.424, 5.345, 2.2, 1.615, 1.835, 2.465, 3.52,
                                     3.435, 3.84, 3.845, 1.935, 2.14, 1.513, 3.17, 2.77, 3.57, 2.78};
const std::vector<double> kManual = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
constexpr double kProbitLogLik = -9.5993650025639923;
const std::vector<double> kProbitCoef = {6.7264080623043903, -2.2577631153693343};

double Phi(double z) {
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

double probitLogLik(const std::vector<double>& b) {
    double ll = 0.0;
    for (std::size_t i = 0; i < kWeight.size(); ++i) {
        const double z = (2 * kManual[i] - 1) * (b[0] + b[1] * kWeight[i]);
        ll += std::log(Phi(z));
    }
    return ll;
}

void probitScore(const std::vector<double>& b, std::vector<double>& g, long, const MaximiserObjective&) {
    g[0] = g[1] = 0.0;
    for (std::size_t i = 0; i < kWeight.size(); ++i) {
        const double q = 2 * kManual[i] - 1, z = q * (b[0] + b[1] * kWeight[i]);
        const double lambda = q * std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI) / Phi(z);
        g[0] += lambda;
        g[1] += lambda * kWeight[i];
    }
}

}  // namespace

class Maximisers : public ::testing::TestWithParam<Maximiser> {};

INSTANTIATE_TEST_SUITE_P(NewtonAndBfgs, Maximisers, ::testing::Values(&newton_raphson_max, &BFGS_max));

TEST_P(Maximisers, QuadraticAndProbitLikelihood) {
    const Maximiser maximise = GetParam();
    for (bool check : {true, false}) {
        std::vector<double> p = {0, 0};
        EXPECT_EQ(maximise(p, 2, check, quadratic, quadraticGradient), 0);
        EXPECT_NEAR(p[0], 1, 1e-8);
        EXPECT_NEAR(p[1], -2, 1e-8);
    }
    std::vector<double> b = {0, 0};
    EXPECT_EQ(maximise(b, 2, false, probitLogLik, probitScore), 0);
    EXPECT_NEAR(probitLogLik(b), kProbitLogLik, 1e-6);
    EXPECT_NEAR(b[0], kProbitCoef[0], 1e-3);
    EXPECT_NEAR(b[1], kProbitCoef[1], 1e-3);
}

TEST_P(Maximisers, NeverAcceptsAFailedEvaluation) {
    // The likelihood cannot be evaluated beyond x = 1.5 (NA there, as the estimators report it); the full
    // first step lands at x = 2.
    const MaximiserObjective failing = [](const std::vector<double>& p) {
        return p[0] > 1.5 ? NADBL : -(p[0] - 1) * (p[0] - 1);
    };
    const MaximiserGradient gradient = [](const std::vector<double>& p, std::vector<double>& g, long,
                                          const MaximiserObjective&) { g[0] = -2 * (p[0] - 1); };
    std::vector<double> p = {0};
    GetParam()(p, 1, false, failing, gradient);
    EXPECT_LE(p[0], 1.5);
    EXPECT_NE(failing(p), NADBL);
}

TEST(MaximisersStarts, DegenerateStarts) {
    // Every gradient component below 1e-10: the Newton method stops at once and writes the start back.
    int calls = 0;
    const MaximiserGradient flat = [&calls](const std::vector<double>&, std::vector<double>& g, long n,
                                            const MaximiserObjective&) {
        ++calls;
        for (long i = 0; i < n; ++i) g[i] = 1e-11;
    };
    std::vector<double> p = {3, 4};
    EXPECT_EQ(newton_raphson_max(p, 2, false, quadratic, flat), 0);
    EXPECT_EQ(p, (std::vector<double>{3, 4}));
    EXPECT_EQ(calls, 1);

    // No parameters: Newton evaluates the gradient once and succeeds; BFGS has no descent direction.
    std::vector<double> none;
    calls = 0;
    EXPECT_EQ(newton_raphson_max(none, 0, false, quadratic, flat), 0);
    EXPECT_EQ(calls, 1);
    const MaximiserObjective constant = [](const std::vector<double>&) { return 1.0; };
    try {
        BFGS_max(none, 0, false, constant, flat);
        FAIL() << "no exception";
    } catch (const NumericsError& e) {
        EXPECT_EQ(std::string(e.what()), "Roundoff problem in lnsrch.");
    }

    // A singular Jacobian (the score does not depend on the second parameter) stops the Newton method
    // with its text and leaves the parameters as they were.
    const MaximiserGradient oneSided = [](const std::vector<double>& q, std::vector<double>& g, long,
                                          const MaximiserObjective&) {
        g[0] = -2 * (q[0] - 1);
        g[1] = 0.5;
    };
    std::vector<double> q = {0, 0};
    try {
        newton_raphson_max(q, 2, false, quadratic, oneSided);
        FAIL() << "no exception";
    } catch (const NumericsError& e) {
        EXPECT_EQ(std::string(e.what()), "singular Jacobian in broydn");
    }
    EXPECT_EQ(q, (std::vector<double>{0, 0}));
}
