// The mixed-model texts: the results report, the header of the statistics object and what the bridge
// writes when the fit stops.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "mixed/LmeStats.h"
#include "mixed/MixedModelBridge.h"
#include "mixed/MixedReport.h"
#include "platform/StatusLine.h"

namespace norvatek::mixedfit {
namespace {

// Inputs for one results report, with defaults for the smallest model: one fixed effect, one
// random effect and one individual. Tests change the fields and then ask for the text again. The
// report receives bare pointers, so the vectors must be resized along with q, p and m: varb holds
// q*q values, beta p, pmat p*p and bmat m*q.
struct Report {
    FitLib context;
    Int q = 1, p = 1, m = 1, nr = 0;
    std::vector<double> varb = {3.0}, beta = {2.0}, bmat = {0.5}, hinv = {9.0, 0.0, 0.0, 9.0}, pmat = {0.25};
    std::vector<std::string> labels = {"a"};

    Report() {
        context.fixedLabels = {"Intercept"};
        context.randomLabels = {"Intercept"};
        context.responseName = "y";
    }
    std::string text() const {
        std::string out;
        // The fifth argument is the order of hinv: p fixed effects plus the q(q+1)/2 distinct
        // entries of a symmetric q by q matrix. The defaults give 1 + 1 = 2, hence four values in
        // hinv; q = 2 gives 1 + 3 = 4, hence sixteen.
        final_report(context, q, p, m, p + q * (q + 1) / 2, varb.data(), 1.5, beta.data(), bmat.data(), hinv.data(),
                     pmat.data(), nr, labels, out);
        return out;
    }
};

// The match is exact, so the tabs, trailing blanks and line ends in the expected strings are part
// of what is checked.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MixedReport, FixedEffectsRowsAndSections) {
    Report r;
    std::string t = r.text();
    // The standard error is the square root of the pmat diagonal, sqrt(0.25) = 0.5, and the figure
    // before it is the estimate over that error, 2 / 0.5 = 4. The 1.5 handed to the report does
    // not enter either number.
    EXPECT_TRUE(has(t, "           Intercept               * \t\t 4.000000 \t\t 0.500000\n")) << t;
    EXPECT_TRUE(has(t, "  FINAL PARAMETER ESTIMATES \n ======================== \n Mixed Effects Model for: y\n"));
    EXPECT_FALSE(has(t, "inverse Hessian"));       // nr 0
    EXPECT_FALSE(has(t, "Bayesian estimates"));     // m 1

    r.pmat = {0.00005};  // a small variance still divides: z = 2 / 0.007071
    t = r.text();
    EXPECT_TRUE(has(t, fmt::format(" \t\t {:.6f} \t\t 0.007071\n", 2.0 / std::sqrt(0.00005)))) << t;

    // q 2, m 3, nr 1: three individuals, labels in 8 characters, effects in fields of 10.
    r.q = 2;
    r.m = 3;
    r.nr = 1;
    r.context.randomLabels = {"Intercept", "time"};
    r.varb = {1.0, 0.5, 0.5, 2.0};
    // The effects of one individual lie next to each other, two per individual here: the third row
    // prints the last pair, -0.0625 and 10. With three decimals -0.0625 is an exact tie, which
    // comes out as -0.062.
    r.bmat = {1.25, -2.5, 0.125, 3.0, -0.0625, 10.0};
    r.labels = {"s1", "s2", "s10"};
    r.hinv.assign(16, 0.0);
    // Only the first entry differs from zero, and the expected text ends its line right after
    // 7.000000, so just the 1 by 1 corner of this 4 by 4 matrix is printed when p is 1.
    r.hinv[0] = 7.0;
    t = r.text();
    EXPECT_TRUE(has(t, "  1 \t       s1 \t \t     1.250    -2.500\n")) << t;
    EXPECT_TRUE(has(t, "  3 \t      s10 \t \t    -0.062    10.000\n")) << t;
    EXPECT_TRUE(has(t, " Upper left submatrix of the inverse Hessian\n"));
    EXPECT_TRUE(has(t, "++++++++++++++++++++++++++++++++++++++++++++++\n7.000000 \n"));
    EXPECT_TRUE(has(t, "Intercept \ttime \t\n1.000000\t 0.500000\n0.500000\t 2.000000\n"));

    // Sixty fixed effects: every one has its row.
    Report wide;
    wide.p = 60;
    wide.beta.assign(60, 1.0);
    wide.pmat.assign(3600, 0.0);
    wide.context.fixedLabels.clear();
    for (int k = 0; k < 60; ++k) {
        // Step 61 walks the diagonal of a 60 by 60 matrix, since k * 60 + k = k * 61; the last
        // index is 59 * 61 = 3599. A variance of 4 gives a standard error of 2 and a ratio of 1 /
        // 2 = 0.5 in each row.
        wide.pmat[static_cast<std::size_t>(k * 61)] = 4.0;
        wide.context.fixedLabels.push_back("x" + std::to_string(k));
    }
    t = wide.text();
    EXPECT_TRUE(has(t, "                 x59               * \t\t 0.500000 \t\t 2.000000\n")) << t;
}

TEST(MixedReport, InformationCriteria) {
    // With 2 parameters, 100 observations and log likelihood -150, BIC is 300 + 2 ln(100) =
    // 309.210340 and AIC is 300 + 2 * 2 = 304.
    const std::string t = informationCriteria(2, 100, -150.0);
    EXPECT_TRUE(has(t, "LogLikelihood: \t -150.000000 \n"));
    EXPECT_TRUE(has(t, "BIC: \t 309.210340 \n"));
    EXPECT_TRUE(has(t, "AIC: \t 304.000000 \n"));
}

// A header through the statistics object, the fit on a small two-group problem.
struct Header {
    LmeStats stats;
    MixedModelCall call;
    Header() {
        stats.lmeModel = std::make_shared<LmeModelStructure>();
        stats.lmeModel->response = "y";
        stats.lmeModel->fixed_Effects = makeTextList({"Intercept"});
        stats.lmeModel->random_Effects = makeTextList({"Intercept"});
        // The header is expected to show these names without their _SUB_ID ending, joined by a
        // star: school*class.
        stats.lmeModel->grouping_Effects = makeTextList({"school_SUB_ID", "class_SUB_ID"});
        const std::vector<double> y = {1.0, 2.0, 4.0, 3.5, 6.0, 5.0};
        call.ZX = Matrix(6, 2, 1.0);
        call.Y = Matrix(6, 1);
        for (long i = 0; i < 6; ++i) call.Y.set(i, 0, y[static_cast<std::size_t>(i)]);
        call.p = call.q = 1;
        call.m = 2;
        // The group sizes must add up to nobs, 3 + 3 = 6; a test that changes m has to replace
        // this list too.
        call.nvec = {3, 3};
        call.nobs = 6;
        call.ncol = 2;
        call.maxit = 5;
        *stats.xRay = {"A*1", "B*2"};
    }
};

TEST(MixedStatsHeader, LinesOfTheHeader) {
    Header h;
    h.call.nr = 1;
    h.call.nem = 25;
    h.call.maxit = 30;
    h.stats.fitMixedModel(h.call);
    std::string t = *h.stats.outputResults;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the report opens with these lines.
    EXPECT_EQ(t.rfind("Mixed Effects Model\n Newton Raphson (NR) Algorithm (profile likelihood)\n"
                      "   Number of EM iterations done before NR iterations begin = 25\n  ML Estimation\n",
                      0),
              0u)
        << t;
    EXPECT_TRUE(has(t, "grouping variables:\nschool*class\n===============================\n\n"));
    EXPECT_TRUE(has(t, " Individual:\t  Observations\nA*1:\t 3\nB*2:\t 3\n\n"));
    EXPECT_TRUE(has(t, "\n ====================================================\n\n")) << t;  // no starting values
    EXPECT_FALSE(has(t, "calculated at the last iteration"));

    Header one;
    // With a single group the header gives one total count in place of a line per individual,
    // although xRay still holds two labels.
    one.call.m = 1;
    one.call.nvec = {6};
    one.call.betaj = one.call.bjob = 0;
    one.call.rml = 1;
    one.stats.fitMixedModel(one.call);
    t = *one.stats.outputResults;
    EXPECT_TRUE(has(t, " EM Algorithm\n  RML Estimation\n")) << t;
    EXPECT_TRUE(has(t, " Individual:\t  Observations\nNumber of Observations:\t 6\n\n"));
    EXPECT_TRUE(has(t, " The fixed effects will only be calculated at the last iteration.\n"
                       " This has no impact on the parameter estimates.\n \n"
                       " The random effects will only be calculated at the last iteration.\n"
                       " This has no impact on the parameter  estimates.\n  Maximum iterations: \t5\n"));
}

TEST(MixedStatsHeader, AStartThatIsNotPositiveDefiniteReportsTheCodeAndNoEstimates) {
    Header h;
    h.call.sjob = 1;
    // A variance of -1 makes the 1 by 1 starting matrix fail to be positive definite, so the fit
    // stops with code 2 after the header has already printed the starting values.
    h.call.varb = Matrix(1, 1, -1.0);
    h.call.sigsqr = 2.0;
    // Text left from before must be replaced, not appended to; the check for "earlier" below
    // relies on this line.
    h.stats.outputResults->assign("an earlier report");
    EXPECT_EQ(h.stats.fitMixedModel(h.call), 2);
    const std::string t = *h.stats.outputResults;
    EXPECT_EQ(t.rfind("Mixed Effects Model\n", 0), 0u);
    EXPECT_TRUE(has(t, "Starting Values of variance of random effects:\n-1.000000 \n"
                       "Starting Values of sigma square: 2.000000\n"))
        << t;
    EXPECT_TRUE(has(t, " The mixed model fit stopped with code 2; no estimates are reported.\n"
                       "error in dchdc_3: 0\nerror in mkvarb: 1\nStarting D not positive definite\n"))
        << t;
    EXPECT_FALSE(has(t, "FINAL PARAMETER ESTIMATES"));
    EXPECT_FALSE(has(t, "LogLikelihood"));
    EXPECT_FALSE(has(t, "earlier"));

    // Newton-Raphson out of iterations: the code, the words for it, and no estimates.
    Header limit;
    limit.call.nr = 1;
    limit.call.maxit = 1;
    EXPECT_EQ(limit.stats.fitMixedModel(limit.call), 13002);
    EXPECT_TRUE(has(*limit.stats.outputResults, " The mixed model fit stopped with code 13002; no estimates are reported.\n"
                                                " The iterations reached their limit before the fit converged.\n"));
    EXPECT_FALSE(has(*limit.stats.outputResults, "FINAL PARAMETER ESTIMATES"));

    // The stop button during the iterations: the fit says it was stopped, and reports no estimates.
    Header stopped;
    // The hook asks for a stop as soon as the fit calls it, which imitates the button without a
    // second thread. The earlier hook is kept so that it can be put back.
    const auto previous = platform::setResponsivenessHook([] { platform::requestStop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the hook runs at most every 50 ms
    EXPECT_EQ(stopped.stats.fitMixedModel(stopped.call), 14009);
    // The hook goes back before the request is cleared, so it cannot raise the request again. Both
    // are process-wide state: without these two lines the normal fit below could be stopped as
    // well.
    platform::setResponsivenessHook(previous);
    platform::clearStopRequest();
    EXPECT_TRUE(has(*stopped.stats.outputResults, " The fit was stopped by the user.\n"));
    EXPECT_FALSE(has(*stopped.stats.outputResults, "FINAL PARAMETER ESTIMATES"));

    // The same data fitted normally report estimates and close with the criteria.
    Header ok;
    EXPECT_EQ(ok.stats.fitMixedModel(ok.call), 0);
    EXPECT_TRUE(has(*ok.stats.outputResults, "FINAL PARAMETER ESTIMATES"));
    EXPECT_TRUE(has(*ok.stats.outputResults, "AIC: \t "));
}

}  // namespace
}  // namespace norvatek::mixedfit
