#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Alert.h"
#include "segmentation/finitemixture/FiniteMixErrors.h"
#include "segmentation/finitemixture/FiniteMixTestSupport.h"

namespace norvatek {
namespace {

using Outcome = FiniteMixEngine::SetupOutcome;

std::vector<double> grid(long n, long p) {
    std::vector<double> x(n * p);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < p; ++j) x[i * p + j] = (i * 37 % 101) * 0.01 + j;
    return x;
}

// Means of two components of two variables, their lower triangles, their proportions.
const char* const kTwoComponents = "0 0  3 3\n1 0.2 1\n1 -0.1 2\n0.4 0.6\n";

std::string errorText(long code) {
    return std::string("Norvatek Error in Segmentation: ") + finiteMixErrorText(finiteMixErrorIndex(code));
}

TEST(FiniteMixSetup, LimitsAndRefusals) {
    struct Case {
        const char* name;
        long mode, n, p;
        std::function<void(testing::EngineHarness&)> change;
        std::optional<int> answer;  // the button chosen in every alert
        Outcome outcome;
        long code;
        std::vector<std::string> alerts;  // informative texts, or titles of the plain alerts
    };
    const auto options = [](auto edit) {
        return [edit](testing::EngineHarness& h) { edit(h.engine.prefs); };
    };
    const Case cases[] = {
        // A limit is named with what was asked for.
        {"41 variables", 2, 10, 41, {}, {}, Outcome::Failed, 12,
         {errorText(12) + ": 41 variables were given; at most 40 can be used."}},
        // Enough entities for the free parameters of 10 components of 40 variables with one diagonal
        // covariance matrix (449).
        {"40 variables and 10 components",
         2,
         500,
         40,
         options([](auto& o) {
             o.ng0 = 10;
             o.covariance = 3;
         }),
         {},
         Outcome::Ready,
         0,
         {}},
        {"11 components",
         2,
         10,
         2,
         options([](auto& o) { o.ng0 = 11; }),
         {},
         Outcome::Failed,
         15,
         {errorText(15) + ": 11 segments were asked for; at most 10 can be fitted."}},
        {"a range up to 11",
         3,
         10,
         2,
         options([](auto& o) { o.ng1 = 11; }),
         {},
         Outcome::Failed,
         14,
         {errorText(14) + ": 11 segments were asked for; at most 10 can be fitted."}},
        {"5001 entities", 2, 5001, 2, {}, {}, Outcome::Failed, 11,
         {errorText(11) + ": 5001 entities were given; at most 5000 can be segmented."}},
        {"5000 entities simulated",
         0,
         5000,
         2,
         [](auto& h) { h.input(kTwoComponents); },
         {},
         Outcome::Ready,
         0,
         {}},
        {"3001 entities, Ok", 2, 3001, 2, {}, 1, Outcome::Ready, 0, {"Warning"}},
        {"3001 entities, Cancel", 2, 3001, 2, {}, 0, Outcome::Cancelled, 0, {"Warning"}},
        {"3000 entities", 2, 3000, 2, {}, {}, Outcome::Ready, 0, {}},
        {"covariance 5",
         2,
         10,
         2,
         options([](auto& o) { o.covariance = 5; }),
         {},
         Outcome::Failed,
         13,
         {errorText(13)}},
        {"start method 0",
         2,
         10,
         2,
         options([](auto& o) { o.initialInt = 0; }),
         {},
         Outcome::Failed,
         13,
         {errorText(13)}},
        {"1001 bootstrap replicates",
         1,
         10,
         2,
         [](auto& h) {
             h.input(kTwoComponents);
             h.engine.prefs.bootstrapSEMethod = 1;
             h.engine.prefs.bootstrapReplications = 1001;
         },
         {},
         Outcome::Failed,
         13,
         {errorText(13)}},
        {"user parameters missing",
         5,
         10,
         2,
         options([](auto& o) { o.inputOptionsFile = "/nonexistent/input"; }),
         {},
         Outcome::Failed,
         50,
         {errorText(50)}},
        {"user parameters cut short",
         5,
         10,
         2,
         [](auto& h) { h.input("0 0 3 3\n1 0.2\n"); },
         {},
         Outcome::Failed,
         50,
         {errorText(50)}},
        {"initial group equal to g",
         2,
         12,
         2,
         [](auto& h) {
             h.input("0 1 0 1 0 1 0 1 0 1 2 1\n");
             h.engine.prefs.initialInt = 1;
         },
         {},
         Outcome::Failed,
         6,
         {errorText(50)}},
        {"known group of an entity beyond n",
         4,
         12,
         2,
         [](auto& h) { h.input("12 1\n-1 -1\n"); },
         {},
         Outcome::Failed,
         50,
         {errorText(50)}},
        // Once converted to an integer as it stood (undefined beyond the range of integers).
        {"known group beyond the range of integers",
         4,
         12,
         2,
         [](auto& h) { h.input("3 1e300\n-1 -1\n"); },
         {},
         Outcome::Failed,
         50,
         {errorText(50)}},
        {"space efficiency beyond the range of integers",
         2,
         10,
         2,
         options([](auto& o) {
             o.extraOptionsFlag = true;
             o.extraOptionsArray = {3};
             o.spaceEfficiency = 1e300;
         }),
         {},
         Outcome::Failed,
         13,
         {errorText(13)}},
        {"extra option 11",
         2,
         12,
         2,
         options([](auto& o) {
             o.extraOptionsFlag = true;
             o.extraOptionsArray = {11};
         }),
         {},
         Outcome::Ready,
         0,
         {errorText(13)}},
        {"degrees of freedom not positive",
         2,
         10,
         2,
         options([](auto& o) {
             o.extraOptionsFlag = true;
             o.extraOptionsArray = {9};
             o.tNUEstimationMethod = 1;
             o.tNUValueText = "4,0";
         }),
         {},
         Outcome::Failed,
         13,
         {errorText(13)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::EngineHarness h(grid(c.n, c.p), c.p);
        if (c.change) c.change(h);
        platform::RecordingAlerts alerts;
        if (c.answer) alerts.setDefaultAnswer(*c.answer);
        EXPECT_EQ(h.setup(c.mode), c.outcome);
        if (c.outcome == Outcome::Failed) {
            EXPECT_EQ(h.engine.run.code, c.code);
        }
        std::vector<std::string> shown;
        for (const auto& a : alerts.alerts())
            shown.push_back(a.informativeText.rfind("Norvatek Error", 0) == 0 ? a.informativeText : a.title);
        EXPECT_EQ(shown, c.alerts);
    }
}

TEST(FiniteMixSetup, DataNoMixtureCanBeFittedToAreRefusedNamingTheCause) {
    struct Case {
        const char* name;
        long mode, n, ng0, ng1;
        std::optional<double> sixthEntitysSecondValue;
        std::string text;
    };
    const Case cases[] = {
        {"a missing value", 2, 10, 2, 2, std::nan(""),
         "Variable 2 of entity 6 is nan: a mixture is fitted to numbers only, without missing or infinite "
         "values."},
        {"an infinite value", 3, 10, 2, 3, -HUGE_VAL,
         "Variable 2 of entity 6 is -inf: a mixture is fitted to numbers only, without missing or infinite "
         "values."},
        {"a single entity", 2, 1, 1, 1, {}, "A mixture is fitted to at least 2 entities; the data hold 1."},
        {"more components than entities",
         2,
         3,
         4,
         4,
         {},
         "4 components need at least as many entities; the data hold 3."},
        {"a range beyond the entities",
         3,
         4,
         2,
         5,
         {},
         "5 components need at least as many entities; the data hold 4."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto x = grid(c.n, 2);
        if (c.sixthEntitysSecondValue) x[5 * 2 + 1] = *c.sixthEntitysSecondValue;
        testing::EngineHarness h(x, 2);
        h.engine.prefs.ng0 = c.ng0;
        h.engine.prefs.ng1 = c.ng1;
        platform::RecordingAlerts alerts;
        EXPECT_EQ(h.setup(c.mode), Outcome::Failed);
        EXPECT_EQ(h.engine.run.code, 13);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Segmentation Data Refused");
        EXPECT_EQ(alerts.last().informativeText, c.text);
    }
}

// A simulated sample is drawn through the Cholesky factor of each component's covariance matrix: one
// that is not positive definite would give a sample of NaN reported as a success. It is refused at
// set-up, naming the component, and nothing is simulated.
TEST(FiniteMixSetup, SimulationRefusesCovariancesNoSampleCanBeDrawnFrom) {
    const struct {
        const char* name;
        const char* parameters;  // means, lower triangles, proportions of two components of two variables
        long refused;            // the component named, 0 when the sample is drawn
    } cases[] = {
        {"positive definite", kTwoComponents, 0},
        {"a negative variance", "0 0  3 3\n1 0.2 1\n1 -0.1 -2\n0.4 0.6\n", 2},
        {"negative variances", "0 0  3 3\n-1 0 -1\n1 -0.1 2\n0.4 0.6\n", 1},
        {"a zero covariance matrix", "0 0  3 3\n0 0 0\n1 -0.1 2\n0.4 0.6\n", 1},
        {"a correlation of 1", "0 0  3 3\n1 0.2 1\n1 1 1\n0.4 0.6\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::EngineHarness h(grid(50, 2), 2);
        h.input(c.parameters);
        h.engine.prefs.ng0 = 2;
        platform::RecordingAlerts alerts;
        if (c.refused == 0) {
            ASSERT_EQ(h.setup(0), Outcome::Ready);
            h.engine.runAnalysis();
            EXPECT_EQ(h.engine.run.code, 0);
            for (long i = 0; i < 50 * 2; ++i) ASSERT_TRUE(std::isfinite(h.engine.run.data[i])) << i;
            EXPECT_EQ(alerts.count(), 0u);
            continue;
        }
        EXPECT_EQ(h.setup(0), Outcome::Failed);
        EXPECT_EQ(h.engine.run.code, 2);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Segmentation Parameters Refused");
        EXPECT_EQ(alerts.last().informativeText,
                  "The covariance matrix of component " + std::to_string(c.refused) +
                      " is not positive definite (a variance of 0 or below, or a correlation of 1 or more in "
                      "size): no sample can be simulated from it.");
    }
}

// The input file given as a named pipe blocked the run in its open for ever, and a folder opened as an empty
// file: what is no regular file is refused at once, in one alert saying what it is.
TEST(FiniteMixSetup, AnInputFileThatIsNoFileIsRefusedSayingWhatItIs) {
    testing::EngineHarness h(grid(12, 2), 2);
    const std::string pipe = h.home.path("input.pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = h.home.path("input.folder");
    std::filesystem::create_directory(folder);
    for (const auto& [path, kind] : {std::pair{pipe, "a named pipe"}, std::pair{folder, "a folder"}}) {
        SCOPED_TRACE(path);
        h.engine.prefs.inputOptionsFile = path;
        h.engine.run.code = 0;
        platform::RecordingAlerts alerts;
        EXPECT_EQ(h.setup(5), Outcome::Failed);
        EXPECT_EQ(h.engine.run.code, 50);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Segmentation Data Refused");
        EXPECT_EQ(alerts.last().informativeText,
                  path + " is " + kind + ", not a file: only a file can be read as input.");
    }
}

TEST(FiniteMixSetup, OptionsFromThePreferences) {
    // The share of the data of a random start.
    for (const auto& [text, share] :
         std::vector<std::pair<const char*, long>>{{"150", 100}, {"-3", 100}, {"0", 0}, {"40", 40}}) {
        testing::EngineHarness h(grid(12, 2), 2);
        h.engine.prefs.randomStart = 2;
        h.engine.prefs.pctDataText = text;
        ASSERT_EQ(h.setup(2), Outcome::Ready);
        EXPECT_EQ(h.engine.options[0], share) << text;
        EXPECT_EQ(h.engine.options[25], 2);
    }
    // The extra options stop at 0: {3, 0, 1} sets the space saving and leaves the stochastic EM off.
    testing::EngineHarness h(grid(12, 2), 2);
    h.engine.prefs.extraOptionsFlag = true;
    h.engine.prefs.extraOptionsArray = {3, 0, 1};
    h.engine.prefs.spaceEfficiency = 2;
    ASSERT_EQ(h.setup(2), Outcome::Ready);
    EXPECT_EQ(h.engine.options[10], 2);
    EXPECT_EQ(h.engine.options[1], 0);
    // Extra option 2: a value left at 0 takes its default.
    h.engine.prefs.extraOptionsArray = {2};
    h.engine.prefs.startEMTolerance = 0;
    h.engine.prefs.startEMIterations = 50;
    h.engine.prefs.finalEMTolerance = 1e-9;
    h.engine.prefs.finalEMIterations = 0;
    ASSERT_EQ(h.setup(2), Outcome::Ready);
    EXPECT_EQ(h.engine.run.control, (std::array<double, 4>{1e-6, 50, 1e-9, 500}));
}

TEST(FiniteMixSetup, DataKnownGroupsAndUserParameters) {
    // The values stay double: 0.1 reads 0.1, not its single-precision neighbour.
    std::vector<double> x = grid(20, 2);
    x[0] = 0.1;
    {
        testing::EngineHarness h(x, 2);
        h.input("4 2\n7 1.9\n-1 -1\n5 0\n");
        h.engine.prefs.ng0 = 3;
        ASSERT_EQ(h.setup(4), Outcome::Ready);
        EXPECT_EQ(h.engine.run.data[0], 0.1);
        std::vector<long> known(20, -1);
        known[4] = 2;
        known[7] = 1;
        EXPECT_EQ(h.engine.run.knownGroups, known);
    }
    {
        // Without the closing pair the list ends with the file.
        testing::EngineHarness h(x, 2);
        h.input("4 2\n7 1\n");
        h.engine.prefs.ng0 = 3;
        ASSERT_EQ(h.setup(4), Outcome::Ready);
        EXPECT_EQ(h.engine.run.knownGroups[7], 1);
    }
    {
        // A standard-error run of mode 1 fits the g of the options, with the user's parameters completed.
        testing::EngineHarness h(x, 2);
        h.input(kTwoComponents);
        h.engine.prefs.bootstrapSEMethod = 2;
        h.engine.prefs.estimationMethod = 4;
        platform::RecordingAlerts alerts;
        ASSERT_EQ(h.setup(1), Outcome::Ready);
        EXPECT_TRUE(alerts.contains("Information Based Method"));
        EXPECT_EQ(h.engine.run.components, 2);
        EXPECT_EQ(h.engine.options[16], 1);
        EXPECT_EQ(h.engine.run.means, (std::vector<double>{0, 0, 3, 3}));
        EXPECT_EQ(h.engine.run.covariances, (std::vector<double>{1, 0.2, 0.2, 1, 1, -0.1, -0.1, 2}));
        EXPECT_EQ(h.engine.run.proportions, (std::vector<double>{0.4, 0.6}));
        EXPECT_TRUE(h.exists("zoridFMbootStrap.out"));
        EXPECT_TRUE(h.exists("zoridFMstandardErr.out"));
    }
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

// The posterior probabilities of the input file are read whole and checked: a value that is no number
// from 0 to 1, or an entity whose values do not add up to 1, is refused naming its line and entity. -1, 5
// and 1e18 once passed for starting values (a degenerate fit reported, or "Nullity = 0" naming nothing).
TEST(FiniteMixSetup, PosteriorsThatAreNoProbabilitiesAreRefusedNamingTheirLine) {
    const auto file = [](const std::string& third) {
        std::string text;
        for (int j = 0; j < 12; ++j) text += (j == 2 ? third : std::string(j % 2 ? "0.25 0.75" : "1 0")) + "\n";
        return text;
    };
    const struct {
        const char* entity;
        std::string refusal;  // empty: taken
    } cases[] = {
        {"-1 2", "Line 3 of the input file: the posterior probability of entity 3 in component 1, \"-1\", is not a "
                 "number from 0 to 1."},
        {"5 0", "Line 3 of the input file: the posterior probability of entity 3 in component 1, \"5\", is not a "
                "number from 0 to 1."},
        {"0 1e18", "Line 3 of the input file: the posterior probability of entity 3 in component 2, \"1e18\", is not "
                   "a number from 0 to 1."},
        {"0.5x 0.5", "Line 3 of the input file: the posterior probability of entity 3 in component 1, \"0.5x\", is "
                     "not a number from 0 to 1."},
        {"0.3 0.3", "Line 3 of the input file: the posterior probabilities of entity 3 add up to 0.6, not 1."},
        {"0.333333 0.666667", ""},  // printed with six decimals
        {"0.333333\t0.666667  \r", ""},
        // A row of another length: the value more was taken as the next entity's first.
        {"1 0 0", "Line 3 of the input file: the row of entity 3 holds more than 2 posterior probabilities (\"0\" is "
                  "one too many)."},
        {"1", "Line 3 of the input file: the row of entity 3 holds 1 of its 2 posterior probabilities."},
        {"0.333333 0.666667\n\n", ""},  // blank lines between rows are no rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entity);
        testing::EngineHarness h(grid(12, 2), 2);
        h.input(file(c.entity));
        h.engine.prefs.initialInt = 4;
        platform::RecordingAlerts alerts;
        const Outcome outcome = h.setup(2);
        if (c.refusal.empty()) {
            EXPECT_EQ(outcome, Outcome::Ready);
            EXPECT_TRUE(alerts.empty());
            EXPECT_EQ(h.engine.run.posteriors[2 * h.engine.run.gmax + 1], 0.666667);
            continue;
        }
        EXPECT_EQ(outcome, Outcome::Failed);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Segmentation Data Refused");
        EXPECT_EQ(alerts.last().informativeText, c.refusal);
    }
    // A file that ends before the last entity, or in the middle of its row, or holds a row more than the
    // entities (once taken without a word), says where.
    const struct {
        std::string text;
        std::string refusal;
    } truncated[] = {
        {"1 0\n0 1\n", "The input file ends at line 3: it holds the posterior probabilities of 2 entities, not 12."},
        {[] {
             std::string text;
             for (int j = 0; j < 11; ++j) text += j % 2 ? "0.25 0.75\n" : "1 0\n";
             return text + "0.5";
         }(),
         "Line 12 of the input file: the row of entity 12 holds 1 of its 2 posterior probabilities."},
        {file("1 0") + "\n0.5 0.5\n",
         "Line 14 of the input file holds a row more than the posterior probabilities of the 12 entities of the "
         "data: the file is not one row per entity."},
    };
    for (const auto& c : truncated) {
        SCOPED_TRACE(c.text);
        testing::EngineHarness h(grid(12, 2), 2);
        h.input(c.text);
        h.engine.prefs.initialInt = 4;
        platform::RecordingAlerts alerts;
        EXPECT_EQ(h.setup(2), Outcome::Failed);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Segmentation Data Refused");
        EXPECT_EQ(alerts.last().informativeText, c.refusal);
    }
}

}  // namespace
}  // namespace norvatek
