/*
 * Checks the Cox partial-likelihood routines on small survival samples read from the R reference
 * table. A fixture loads one sample and runs cox_setup once to find the event-time groups; its
 * deviance and the working values then depend on those groups, so the setup has to come first. The
 * deviance is compared with reference figures and a hand-computed sum, and the score with a
 * numerical derivative of that same deviance. A one-observation sample covers the case of zero
 * information.
 */
#include "mixed/CoxScoring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MixedTestSupport.h"

namespace norvatek::additive {
namespace {

// A sorted survival fixture of additive_models.R with its event-time groups.
struct CoxData {
    std::vector<double> time, x;
    std::vector<Int> delta;
    Int n = 0, k = 0;
    // Sized n because the number of groups is not known before cox_setup; the tests read just the
    // first k entries. start holds 1-based positions in the sorted sample.
    std::vector<Int> start, deaths;
    std::vector<double> dtime;

    explicit CoxData(const std::string& name) {
        const auto& ref = test::additiveReference();
        time = ref.at(name + "_time");
        x = ref.at(name + "_x");
        for (double d : ref.at(name + "_status")) delta.push_back(static_cast<Int>(d));
        n = static_cast<Int>(time.size());
        start.resize(n);
        deaths.resize(n);
        dtime.resize(n);
        // S, eta and mu are needed for the call and then dropped: the tests pass their own eta to
        // the scoring routines.
        std::vector<double> S(n), eta(n, 9.0), mu(n, 9.0);
        cox_setup(n, 1, time.data(), S.data(), eta.data(), mu.data(), k, delta.data(), start.data(),
                  deaths.data(), dtime.data());
    }
    double deviance(const std::vector<double>& eta) const {
        std::vector<double> etasum(k), expeta(n);
        return cox_deviance(n, k, eta.data(), start.data(), delta.data(), deaths.data(), etasum.data(),
                            expeta.data());
    }
    std::vector<double> linear(double b) const {
        std::vector<double> eta(n);
        for (Int i = 0; i < n; ++i) eta[i] = b * x[i];
        return eta;
    }
};

TEST(CoxScoring, DevianceIsMinusTwiceTheBreslowPartialLikelihoodOfR) {
    for (const std::string name : {"aml", "ties"}) {
        SCOPED_TRACE(name);
        const CoxData data(name);
        const auto& pairs = test::additiveReference().at(name + "_deviance");  // (b, -2 loglik) pairs
        ASSERT_FALSE(pairs.empty());
        // The values alternate b, deviance, so the step is 2; the tolerance is relative to the
        // reference deviance.
        for (size_t i = 0; i + 1 < pairs.size(); i += 2)
            EXPECT_NEAR(data.deviance(data.linear(pairs[i])), pairs[i + 1], 1e-10 * pairs[i + 1]) << pairs[i];
    }
}

TEST(CoxScoring, TiedEventsFormOneGroup) {
    // Times 1 1 1 2 2 3 3 3 3 4 5 5 6 6 6 7 with the events first within a time.
    const CoxData data("ties");
    ASSERT_EQ(data.k, 6);
    // Time 4 has no event and so opens no group: the start jumps from 6 (time 3) to 11 (time 5).
    // The number at risk is n - start + 1, for example 16 - 11 + 1 = 6.
    EXPECT_EQ(std::vector<Int>(data.start.begin(), data.start.begin() + 6),
              (std::vector<Int>{1, 4, 6, 11, 13, 16}));
    EXPECT_EQ(std::vector<Int>(data.deaths.begin(), data.deaths.begin() + 6),
              (std::vector<Int>{2, 1, 3, 2, 2, 1}));
    EXPECT_EQ(std::vector<double>(data.dtime.begin(), data.dtime.begin() + 6),
              (std::vector<double>{1, 2, 3, 5, 6, 7}));
    // eta = 0: 2 sum d_j log(at risk at j), 16, 13, 11, 6, 4 and 1 at risk.
    const double expected = 2 * (2 * std::log(16.0) + std::log(13.0) + 3 * std::log(11.0) +
                                 2 * std::log(6.0) + 2 * std::log(4.0) + std::log(1.0));
    EXPECT_NEAR(data.deviance(std::vector<double>(data.n, 0.0)), expected, 1e-12);
}

TEST(CoxScoring, WorkingValuesCarryTheScoreOfThePartialLikelihood) {
    const CoxData data("aml");
    const Int n = data.n, k = data.k;
    const double b = 0.5;
    const auto eta = data.linear(b);
    std::vector<double> z(n), ww(n), risk(k), C(n), D(n), score(n), info(n);
    std::vector<Int> mark(n);
    cox_working(z.data(), ww.data(), n, k, data.deaths.data(), eta.data(), mark.data(), data.start.data(),
                data.delta.data(), risk.data(), C.data(), D.data(), score.data(), info.data());
    // x^T score is the derivative of the log partial likelihood: -(1/2) d deviance / d b.
    double xScore = 0.0;
    for (Int i = 0; i < n; ++i) xScore += data.x[i] * score[i];
    const double h = 1e-5;
    // The central difference divides by 2h and the factor -1/2 turns deviance into log likelihood,
    // hence 4h.
    const double numeric = -(data.deviance(data.linear(b + h)) - data.deviance(data.linear(b - h))) / (4 * h);
    EXPECT_NEAR(xScore, numeric, 1e-7);
    for (Int i = 0; i < n; ++i) {
        EXPECT_EQ(ww[i], -info[i]);
        // A Newton step on the linear predictor: info is the negative second derivative, so
        // subtracting score / info moves uphill.
        EXPECT_NEAR(z[i], eta[i] - score[i] / info[i], 1e-12);
    }
}

TEST(CoxScoring, ZeroInformationGivesWeightZero) {
    // One observation alone in its risk set: its information is exactly 0.
    const double time = 3.0, eta = 0.4;
    const Int delta = 1;
    Int start = 0, deaths = 0, k = 0;
    double dtime = 0, S = 0, etaSetUp = 0, mu = 0;
    cox_setup(1, 1, &time, &S, &etaSetUp, &mu, k, &delta, &start, &deaths, &dtime);
    ASSERT_EQ(k, 1);
    // Starting z and ww at -1 shows that the call wrote them, since 0.4 and 0 are expected.
    double z = -1, ww = -1, risk, C, D, score, info;
    Int mark;
    cox_working(&z, &ww, 1, k, &deaths, &eta, &mark, &start, &delta, &risk, &C, &D, &score, &info);
    EXPECT_EQ(info, 0.0);
    EXPECT_EQ(ww, 0.0);
    // With no information there is no step to take, so z stays at eta instead of becoming a
    // division by zero.
    EXPECT_EQ(z, eta);
}

}  // namespace
}  // namespace norvatek::additive
