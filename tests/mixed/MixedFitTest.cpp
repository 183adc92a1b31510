// The linear mixed-effects fitter: starting values, EM to convergence against lme4 on sleepstudy and
// Rail, the failure codes and their offsets.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "MixedFitTestSupport.h"

namespace norvatek::mixedfit {
namespace {

using namespace test;

TEST(MixedFit, StartingValues) {
    const Problem ss = sleepstudy();
    const Fit f = run(ss, 0, 0);
    EXPECT_EQ(f.info, 0);
    EXPECT_EQ(f.niter, -7);  // not written when no iteration runs
    expectRelative(f.beta, lmeRef("sleep_lm"), 1e-12, "beta");
    EXPECT_NEAR(f.sigsqr, lmeRef("sleep_start_sigma2")[0], 1e-12 * f.sigsqr);
    EXPECT_EQ(f.out, "");

    // Too few rows for sigma: n - (m - 1) q - p = 2 - 1 - 1 = 0.
    const Problem tiny = Problem::make({1.0, 3.0}, {1, 2}, {{1.0, 1.0}}, {{0.5, 2.0}});
    const Fit t = run(tiny, 0, 0);
    EXPECT_EQ(t.info, 0);
    EXPECT_EQ(t.sigsqr, 1.0);
    EXPECT_NE(t.out.find(" error in starting value for sigma\n numerator: "), std::string::npos) << t.out;
    EXPECT_NE(t.out.find(" denominator: 0 sigma set to 1.0d0\n"), std::string::npos) << t.out;

    // Every group singular (a zero random-effect column): D = sigma^2 I.
    const Problem flat = Problem::make({1, 2, 4, 3, 5, 7}, {1, 1, 1, 2, 2, 2}, {{0, 0, 0, 0, 0, 0}},
                                       {{1, 1, 1, 1, 1, 1}, {1, 2, 3, 1, 2, 3}});
    const Fit s = run(flat, 0, 0);
    EXPECT_EQ(s.info, 0);
    EXPECT_NE(s.out.find("D set to I \n"), std::string::npos) << s.out;
    EXPECT_NEAR(s.varb[0], s.sigsqr, 1e-12 * s.sigsqr);
}

TEST(MixedFit, PartialBlocksOfSmallGroups) {
    // q = 2, p = 2: a group of 1 row, one of 3 rows (q < n_i <= q + p) and one of 5 rows.
    MixedFitContext ctx;
    ctx.scratch.reset();
    const std::vector<double> cols[4] = {{1, 1, 1, 1, 1}, {0.5, 1.5, -1, 2, 3}, {2, -1, 0.5, 1, 4}, {1, 3, 2, -2, 0.25}};
    for (Int ni : {1, 3, 5}) {
        std::vector<double> xz;
        for (const auto& c : cols) xz.insert(xz.end(), c.begin(), c.begin() + ni);
        std::vector<double> y = {1.0, 2.5, -0.5, 4.0, 1.25};
        std::vector<double> R11(4, 0.0), R12(4, 0.0), R22(4, 0.0), c1(2, 0.0), c2(2, 0.0);
        double rss = -1.0;
        Int info = -1;
        dzxdc(ctx, xz.data(), ni, y.data(), 2, 2, ni, R12.data(), 2, R22.data(), 2, R11.data(), c1.data(), c2.data(),
              rss, info);
        EXPECT_EQ(info, 0);
        const bool two = ni >= 2;
        EXPECT_NE(R11[0], 0.0);
        EXPECT_EQ(R11[3] != 0.0, two) << ni;   // (2,2)
        EXPECT_EQ(R12[1] != 0.0, two) << ni;   // row 2
        EXPECT_EQ(c1[1] != 0.0, two) << ni;
        EXPECT_EQ(R22[0] != 0.0, ni > 2) << ni;
        EXPECT_EQ(R22[3] != 0.0, ni > 3) << ni;  // (2,2) needs n_i - q >= 2
        EXPECT_EQ(c2[0] != 0.0, ni > 2) << ni;
        EXPECT_EQ(c2[1] != 0.0, ni > 3) << ni;
        EXPECT_EQ(rss != 0.0, ni > 4) << ni;
        EXPECT_EQ(ctx.scratch.top(), 1);
    }
}

TEST(MixedFit, EmConvergesToReference) {
    const struct {
        const char* tag;
        Problem (*data)();
        Int rml;
    } cases[] = {{"sleep_ml", sleepstudy, 0}, {"sleep_reml", sleepstudy, 1}, {"rail_ml", rail, 0}, {"rail_reml", rail, 1}};
    for (const auto& c : cases) {
        const Problem pr = c.data();
        // EM has no stopping rule: run it until the log likelihood no longer moves.
        Fit f = run(pr, 500, c.rml);
        for (Int maxit = 1000; maxit <= 64000; maxit *= 2) {
            const Fit next = run(pr, maxit, c.rml);
            const bool settled = std::abs(next.lglik - f.lglik) <= 1e-12 * std::abs(f.lglik);
            f = next;
            if (settled) break;
        }
        const std::string tag = c.tag;
        ASSERT_EQ(f.info, 0) << tag << f.out;
        EXPECT_EQ(f.niter, f.maxit) << tag;
        expectRelative(f.beta, lmeRef(tag + "_beta"), 1e-4, tag + " beta");
        expectRelative(f.varb, lmeRef(tag + "_D"), 1e-4, tag + " D");
        expectRelative({f.sigsqr}, lmeRef(tag + "_sigma2"), 1e-4, tag + " sigma2");
        expectRelative(f.bmat, lmeRef(tag + "_ranef"), 1e-4, tag + " ranef");
        // The fitter's likelihood leaves out the constant -(nu / 2) log 2 pi.
        const double nu = static_cast<double>(pr.nobs - (c.rml ? pr.p : 0));
        EXPECT_NEAR(f.lglik, lmeRef(tag + "_logLik")[0] + nu / 2.0 * std::log(2.0 * std::numbers::pi), 1e-6 * std::abs(f.lglik))
            << tag;
    }
}

TEST(MixedFit, FailuresAndTheirCodes) {
    const Problem ss = sleepstudy();
    const Fit good = run(ss, 30, 0);
    ASSERT_EQ(good.info, 0);

    // nem above maxit: the message and a code of its own, nothing written.
    const Fit nem = run(ss, 3, 0, nullptr, 0, {}, 0.0, 4);
    EXPECT_EQ(nem.info, kNemAboveMaxit);
    EXPECT_EQ(nem.out, "ERROR  -  nem must be less than or equal to maxit\n");
    EXPECT_EQ(nem.beta, std::vector<double>(2, 0.0));

    // No row (an empty dataset, or every response missing): refused before any block is taken.
    const Problem none = Problem::make({}, {}, {{}}, {{}});
    const Fit empty = run(none, 5, 0);
    EXPECT_EQ(empty.info, kNoObservations);
    EXPECT_EQ(empty.out, "ERROR  -  no observations to fit\n");

    // A starting variance that is not positive (q = 1).
    const Problem rl = rail();
    const Fit bad = run(rl, 5, 0, nullptr, 1, {-1.0}, 4.0);
    EXPECT_EQ(bad.info, 2);
    EXPECT_EQ(bad.out, "error in dchdc_3: 0\nerror in mkvarb: 1\nStarting D not positive definite\n");

    // A sigma update of zero stops EM with a code instead of reaching log 0: y = 0 and a zero random column.
    const Problem zero = Problem::make({0, 0, 0, 0}, {1, 1, 2, 2}, {{0, 0, 0, 0}}, {{1, 2, 3, 4}});
    const Fit z = run(zero, 5, 0, nullptr, 1, {1.0}, 1.0);
    EXPECT_EQ(z.info, 10000 + 4000 + 200 + kSigmaNotPositive) << z.out;

    // A short scratch vector, and failures injected into each routine: the offsets add up outward.
    {
        ScratchVector small(3);
        MixedFitContext ctx(small);
        ctx.growScratch = false;
        EXPECT_EQ(run(ss, 5, 0, &ctx).info, 1);
        ScratchVector medium(10);
        MixedFitContext ctx2(medium);
        ctx2.growScratch = false;
        EXPECT_EQ(run(ss, 5, 0, &ctx2).info, 10001);
    }
    const struct {
        const char* routine;
        bool release;
        Int info;
    } injected[] = {
        {"dmix", false, 1},       {"dest", false, 10001},   {"dstart", false, 11001}, {"dzxdc", false, 11011},
        {"dr22dc", false, 11021}, {"dmku", false, 11031},   {"dstsl", false, 11041},  {"dem", false, 14001},
        {"dmkst", false, 14111},  {"dlglb", false, 14131},  {"dmkls", false, 14201},  {"dmix", true, 3},
        {"dest", true, 10002},    {"dstart", true, 11002},  {"dzxdc", true, 11012},   {"dem", true, 14002},
    };
    for (const auto& c : injected) {
        MixedFitContext ctx;
        (c.release ? ctx.failReleaseIn : ctx.failAllocationIn) = c.routine;
        EXPECT_EQ(run(ss, 5, 0, &ctx).info, c.info) << c.routine << (c.release ? " release" : "");
    }
    // The thread's store after all these failures: the next fit starts clean.
    const Fit again = run(ss, 30, 0);
    EXPECT_EQ(again.info, 0);
    EXPECT_EQ(again.beta, good.beta);
    EXPECT_EQ(again.varb, good.varb);
    EXPECT_EQ(again.lglik, good.lglik);
}

}  // namespace
}  // namespace norvatek::mixedfit
