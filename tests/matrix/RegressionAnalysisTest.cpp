/*
 * Checks the regression service both through the text report it prints and through the fit
 * structure behind it. Rows of strings go in as a data set, the report text and a YES/NO flag come
 * back, and a recorder declared beforehand collects the alerts raised on the way. Expected figures
 * come from hand-sized data sets or from reference values worked out in R. A refused fit has to
 * set the flag, raise one alert and leave the caller's earlier output alone. The basis function
 * for linear models keeps the intercept choice of the last run, so the order of runs and checks
 * matters there.
 */
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "LocaleFree.h"
#include "matrix/Fitsvd.h"
#include "matrix/ZoridStatRegression.h"
#include "platform/Alert.h"

using namespace norvatek;

namespace {

const ZoridStatRegression& analysisRegression() {
    return ZoridStatRegression::shared();
}

// Turns a table of strings into rows keyed by variable name, matching cells to names by position:
// {"3", "2", "1"} with {"y", "x", "z"} gives y = 3, x = 2, z = 1. A row must have at least as many
// cells as there are names, since v[c] is read without a bounds check; further cells are ignored.
std::vector<RegressionRow> rowsOf(const std::vector<std::vector<std::string>>& values,
                                  const std::vector<std::string>& names) {
    std::vector<RegressionRow> out;
    for (const auto& v : values) {
        RegressionRow row;
        for (std::size_t c = 0; c < names.size(); ++c) row[names[c]] = v[c];
        out.push_back(row);
    }
    return out;
}

// Five points and a sixth with a missing response.
const std::vector<RegressionRow> kSmall = rowsOf(
    {{"1", "1", "2"}, {"3", "2", "1"}, {"2", "3", "5"}, {"5", "4", "3"}, {"4", "5", "4"}, {".", "6", "4"}},
    {"y", "x", "z"});

// What one call hands back. The flag starts at "NO" and becomes "YES" when the analysis is refused
// or cancelled, so a call that succeeds may leave it alone.
struct Outcome {
    std::string output;
    std::string flag = "NO";
};

// The response is fixed as "y", so data passed here needs a column of that name. Note the order of
// the last two arguments: intercept comes before tolerance here, but after it in
// regressionAnalysis. Without a tolerance, nullopt is passed on and the service chooses.
Outcome run(const std::vector<RegressionRow>& data, const std::vector<std::string>& independent,
            const std::string& model, long intercept, std::optional<double> tolerance = std::nullopt) {
    Outcome r;
    analysisRegression().regressionAnalysis(data, "y", independent, model, tolerance, intercept, r.output, r.flag);
    return r;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// The straight line through (1, 1), (2, 3), (3, 2), (4, 5), (5, 4): R lm(y ~ x) gives intercept 0.6 (se
// 1.1489, t 0.5222), slope 0.8 (se 0.3464, t 2.3094), R^2 0.64, adjusted 0.52, F 5.333 on 1 and 3 df.
TEST(RegressionReport, LinearModelReport) {
    // The recorder has to exist before the run, because it is asked afterwards whether anything
    // was raised.
    platform::RecordingAlerts alerts;
    const Outcome r = run(kSmall, {"x"}, "Simple Linear Least-Squares", 1);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(r.flag, "NO");
    // The sixth row of kSmall is dropped for its missing y, so the table ends at observation 4.
    // Predictions are 0.6 + 0.8 x, for example 1.4 at x = 1. The squared errors 0.16 + 0.64 + 1 +
    // 1.44 + 0.36 give 3.6, the total about the mean 3 is 10, the regression gets 6.4, and F = 6.4
    // / (3.6 / 3) = 5.33333.
    const std::string expected =
        "Regression Analysis Results:\n"
        "===========================\n"
        "\n"
        "Linear Least-Squares fit: \n"
        "--With Intercept\n"
        " Dependent Variable:y\n"
        "Independent Variables: \n"
        "(\n"
        "    x\n"
        ")\n"
        "\n"
        "Coefficients: \n"
        "\n"
        "         Coefficient    Value           Std     t-stat\n"
        "           Intercept      0.6000 +-     1.1489     0.5222\n"
        "                   x      0.8000 +-     0.3464     2.3094\n"
        "\n"
        "      #Obs        Actual   predicted       Error\n"
        "           0      1.0000      1.4000     -0.4000\n"
        "           1      3.0000      2.2000      0.8000\n"
        "           2      2.0000      3.0000     -1.0000\n"
        "           3      5.0000      3.8000      1.2000\n"
        "           4      4.0000      4.6000     -0.6000\n"
        "**************************************\n"
        "  Source     df   SS       MS     F  \n"
        "  Regression       1        6.4        6.4    5.33333\n"
        "  Deviations       3        3.6        1.2\n"
        "  Total            4         10                      \n"
        "\n"
        "**************************************\n"
        "       Chi-squared:       3.6000\n"
        "Multiple Correlation Coefficient:       0.8000\n"
        "Coeff Multiple Determination: R-squared:       0.6400\n"
        "Adjusted Coeff Multiple Determination, R-squared Adj:       0.5200\n"
        "\n"
        "+++++++++++++++++++++++++++++++\n";
    EXPECT_EQ(r.output, expected);
}

TEST(RegressionReport, LineThroughTheOriginWithoutIntercept) {
    // The points lie exactly on y = 2 x, so the slope must be 2 and the residual sum zero up to
    // rounding.
    const auto data = rowsOf({{"2", "1"}, {"4", "2"}, {"6", "3"}, {"10", "5"}}, {"y", "x"});
    // X holds just the variable itself. The constant's place is added by the fit, which is why the
    // slope is read from a[1] and a[0] stays exactly 0 when the intercept is off.
    zoridMatrix<double> X(4, 1);
    NumVector<double> y(4);
    for (long i = 0; i < 4; ++i) {
        X[i][0] = norvatek::testing::toDouble(data[i].at("x"));
        y[i] = norvatek::testing::toDouble(data[i].at("y"));
    }
    const RegressionFit fit = analysisRegression().fitBasisModel("Simple Linear Least-Squares", X, y, 0, 1e-5);
    EXPECT_EQ(fit.a[0], 0.0);
    EXPECT_NEAR(fit.a[1], 2.0, 1e-14);
    EXPECT_NEAR(fit.chisq, 0.0, 1e-25);
    EXPECT_EQ(fit.nu, 3);  // n - k without the constant

    const Outcome r = run(data, {"x"}, "Simple Linear Least-Squares", 0);
    EXPECT_TRUE(contains(r.output, "--Without Intercept\n"));
    // The two blanks after the word matter: they match a coefficient line but not the heading
    // "--Without Intercept", which ends in a line break.
    EXPECT_FALSE(contains(r.output, "Intercept  "));
    EXPECT_TRUE(contains(r.output, "                   x      2.0000 +-"));
    // A perfect fit leaves a residual variance of about zero, which standard errors and ratios are
    // built on; the report must still print no infinity or NaN.
    EXPECT_FALSE(contains(r.output, "inf"));
    EXPECT_FALSE(contains(r.output, "nan"));
}

// Data no least-squares fit can answer are refused with the reason, the output untouched: a response that
// does not vary (its t came out as 3.4e14), as many rows as parameters (R-squared 1, every standard error
// "NA"), and values whose squares leave the range of double precision (every standard error "NA").
TEST(RegressionReport, DataWithNothingToMeasureAreRefusedWithTheReason) {
    // One refused data set. The name labels failures in the trace, and the reason has to occur
    // somewhere within the alert's informative text, which may say more.
    struct Case {
        const char* name;
        std::vector<RegressionRow> rows;
        std::vector<std::string> independent;
        const char* reason;
    };
    // In "exact", two rows meet two parameters, the constant and x; in "exact in three", three
    // rows meet the constant, a and b. In "large", 5e300 squared would be 2.5e601, beyond the
    // double limit of about 1.8e308. In "small", 4e-300 squared would be 1.6e-599, which rounds to
    // zero.
    const Case cases[] = {
        {"flat", rowsOf({{"3", "1"}, {"3", "2"}, {"3", "4"}}, {"y", "x"}), {"x"},
         "The dependent variable y does not vary: it is 3 at every observation"},
        {"exact", rowsOf({{"1", "1"}, {"3", "2"}}, {"y", "x"}), {"x"},
         "No. of obs (2) equals the no. of parameters (2): no degrees of freedom are left"},
        {"exact in three", rowsOf({{"4", "1", "1"}, {"3", "2", "1"}, {"1", "2", "3"}}, {"y", "a", "b"}), {"a", "b"},
         "No. of obs (3) equals the no. of parameters (3): no degrees of freedom are left"},
        {"large", rowsOf({{"1e300", "1"}, {"3e300", "2"}, {"2e300", "4"}, {"5e300", "3"}}, {"y", "x"}), {"x"},
         "The largest value of y is 5e+300: its square in the fit overflows the range of double precision"},
        {"small", rowsOf({{"1", "1e-300"}, {"3", "2e-300"}, {"2", "4e-300"}, {"5", "3e-300"}}, {"y", "x"}), {"x"},
         "The largest value of x is 4e-300: its square in the fit underflows the range of double precision"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RecordingAlerts alerts;
        Outcome r;
        // A marker text tells an output left untouched apart from one that was cleared, which an
        // empty starting string could not do.
        r.output = "previous";
        analysisRegression().regressionAnalysis(c.rows, "y", c.independent, "Simple Linear Least-Squares",
                                                std::nullopt, 1, r.output, r.flag);
        EXPECT_EQ(r.flag, "YES");
        EXPECT_EQ(r.output, "previous");
        // An assertion rather than an expectation, so that last() is not read when no alert was
        // recorded.
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Model Failed");
        EXPECT_TRUE(contains(alerts.last().informativeText, c.reason)) << alerts.last().informativeText;
    }
}

TEST(RegressionReport, TooFewRowsFailWithoutTouchingTheOutput) {
    // Three ways to run short of data: a single row, three rows of which one is complete once the
    // "." in y and the "." in x are dropped, and no rows at all. They get the general message, not
    // one of the specific reasons of the previous test.
    const std::vector<std::vector<RegressionRow>> cases = {
        rowsOf({{"1", "2"}}, {"y", "x"}),
        rowsOf({{"1", "2"}, {".", "3"}, {"4", "."}}, {"y", "x"}),
        {},
    };
    for (const auto& data : cases) {
        platform::RecordingAlerts alerts;
        Outcome r;
        r.output = "previous";
        analysisRegression().regressionAnalysis(data, "y", {"x"}, "Simple Linear Least-Squares", std::nullopt, 1,
                                        r.output, r.flag);
        EXPECT_EQ(r.flag, "YES");
        EXPECT_EQ(r.output, "previous");
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Model Failed");
        EXPECT_EQ(alerts.last().informativeText, "Check the data and try again");
    }
    // A quadratic surface needs two variables.
    platform::RecordingAlerts alerts;
    // The data are good here and the variable list is what falls short: five complete rows, but
    // just x to build the surface from. The refusal again shows as flag "YES" with a single alert.
    EXPECT_EQ(run(kSmall, {"x"}, "Quadratic Linear Least-Squares", 1).flag, "YES");
    EXPECT_EQ(alerts.count(), 1u);
}

TEST(RegressionReport, UnknownModelGivesTheEmptyFrame) {
    // An unrecognised model name is not treated as a failure: the flag stays "NO" and the report
    // is the title and the closing line with nothing between them.
    Outcome r = run(kSmall, {"x"}, "Nonlinear", 1);
    EXPECT_EQ(
        r.output,
        "Regression Analysis Results:\n===========================\n\n+++++++++++++++++++++++++++++++\n");
    EXPECT_EQ(r.flag, "NO");
}

TEST(RegressionReport, OneVariableModelsWarnAboutFurtherVariables) {
    platform::RecordingAlerts alerts;
    // The answer is an index into the buttons {"Ok", "Cancel"}, so 1 means Cancel. It must be
    // queued before the call that asks the question.
    alerts.scriptAnswer(1);  // Cancel
    Outcome r;
    r.output = "previous";
    analysisRegression().regressionAnalysis(kSmall, "y", {"x", "z"}, "Polynomial Regression", std::nullopt, 1,
                                    r.output, r.flag);
    EXPECT_EQ(r.flag, "YES");
    EXPECT_EQ(r.output, "previous");
    ASSERT_EQ(alerts.count(), 1u);
    // Compares the whole request: title, text with the name of the variable that will be used, and
    // the buttons in the order the answer index relies on.
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{
                  "Continue or Review data and rerun again",
                  "General Polynomial Fit Warning!. You selected multiple independent variables. "
                  "Only the first one: x will be used.",
                  {"Ok", "Cancel"}}));

    // Set to "YES" beforehand so that the "NO" below proves the call writes the flag itself on
    // success. No answer is queued this time, and the run goes ahead as with Ok, replacing the
    // "previous" text with a report.
    r.flag = "YES";
    analysisRegression().regressionAnalysis(kSmall, "y", {"x", "z"}, "Least Absolute Deviation", std::nullopt, 1,
                                    r.output,
                                    r.flag);  // Ok
    EXPECT_EQ(r.flag, "NO");
    EXPECT_TRUE(contains(alerts.last().informativeText, "Least Absolute Deviation Fit Warning!."));
    EXPECT_TRUE(contains(r.output, "Least Absolute Deviation:\n"));
    // Quadratic takes the first two of three variables without a warning (its six parameters are then more
    // than the five rows: refused for that).
    alerts.clear();
    // A refusal may still raise an alert of its own here, so the check is for the absence of this
    // one title and not for an empty recorder.
    run(kSmall, {"x", "z", "x"}, "Quadratic Linear Least-Squares", 1);
    EXPECT_FALSE(alerts.contains("Continue or Review data and rerun again"));
}

TEST(RegressionReport, SeriesModelsAndResidualSign) {
    // Seven points of y = 1 + x^2 plus a wobble: enough for the ten-term series to leave no error.
    const auto data = rowsOf({{"1", "0"},
                              {"2.5", "1"},
                              {"5", "2"},
                              {"10.5", "3"},
                              {"17", "4"},
                              {"25.5", "5"},
                              {"37", "6"},
                              {"49.5", "7"},
                              {"65", "8"},
                              {"82.5", "9"},
                              {"101", "10"},
                              {"122.5", "11"}},
                             {"y", "x"});
    // The polynomial model keeps its constant although the intercept argument is 0. With tolerance
    // 0 its ten terms, the constant up to alpha_9, stay in the fit, which leaves 12 - 10 = 2
    // degrees of freedom. The leading line break in the searched text ties a label to the start of
    // its line.
    const Outcome poly = run(data, {"x"}, "Polynomial Regression", 0, 0.0);
    EXPECT_TRUE(contains(poly.output, "\nIntercept "));
    EXPECT_TRUE(contains(poly.output, "\nalpha_9  "));
    EXPECT_TRUE(contains(poly.output, "  Deviations       2"));  // 12 observations, 10 parameters

    const Outcome legendre = run(data, {"x"}, "Legendre Polynomial", 0, 0.0);
    EXPECT_FALSE(contains(legendre.output, "Intercept"));
    // Two different places print this label: a heading that stands alone on its line, and the
    // summary figure, which is indented and followed by its value.
    EXPECT_TRUE(contains(legendre.output, "\nChi-squared: \n"));
    EXPECT_TRUE(contains(legendre.output, "       Chi-squared: "));

    // Residuals are actual minus predicted in every model.
    const Outcome lad = run(data, {"x"}, "Least Absolute Deviation", 1);
    std::istringstream lines(lad.output);
    std::string line;
    int checked = 0;
    // Set once the "Obs#" heading has been seen, so that numbers printed earlier in the report are
    // not taken for observations.
    bool table = false;
    while (std::getline(lines, line)) {
        if (contains(line, "Obs#")) {
            table = true;
            continue;
        }
        std::istringstream fields(line);
        double obs, actual, predicted, error;
        // A line counts as an observation when it begins with four readable numbers; headings,
        // rules and blank lines fail the extraction and are passed over.
        if (table && fields >> obs >> actual >> predicted >> error) {
            // Three figures rounded to four decimals can each be off by 0.5e-4, so the printed
            // error may differ from the printed difference by up to 1.5e-4.
            EXPECT_NEAR(error, actual - predicted, 1.5e-4) << line;
            ++checked;
        }
    }
    // Without this count the test would pass on a report whose table was missing or could not be
    // read.
    EXPECT_EQ(checked, 12);
}

TEST(RegressionReport, AnovaTable) {
    // The regression sum of squares is the total less the residual, 10 - 3.6 = 6.4; the 99 passed
    // second does not show up in the table. With 5 observations and 1 variable the residual has 5
    // - 1 - 1 = 3 degrees of freedom, so the mean square is 1.2 and F is 6.4 / 1.2.
    const std::string table = analysisRegression().createAnovaTableForRegression(10, 99, 3.6, 5, 1);
    EXPECT_EQ(table,
              "  Source     df   SS       MS     F  \n"
              "  Regression       1        6.4        6.4    5.33333\n"
              "  Deviations       3        3.6        1.2\n"
              "  Total            4         10                      \n");
    // Two observations and one variable leave 2 - 1 - 1 = 0 degrees of freedom. The mean square is
    // then printed as NA instead of dividing 0 by 0.
    EXPECT_TRUE(contains(analysisRegression().createAnovaTableForRegression(10, 0, 0, 2, 1),
                         "  Deviations       0          0         NA\n"));
}

TEST(RegressionReport, InterceptArgumentAndInterceptColumn) {
    // linearBasis takes no intercept argument: its first element follows the setting left behind
    // by the latest run, 1 with the intercept and 0 without. Each run must therefore come directly
    // before its check, and swapping them would test the wrong state.
    run(kSmall, {"x"}, "Simple Linear Least-Squares", 1);
    EXPECT_EQ(linearBasis(NumVector<double>{5.0})[0], 1.0);
    run(kSmall, {"x"}, "Simple Linear Least-Squares", 0);
    EXPECT_EQ(linearBasis(NumVector<double>{5.0})[0], 0.0);

    // A variable named "Intercept" is the constant column, not a value read from the data.
    const Outcome r = run(kSmall, {"Intercept", "x"}, "Simple Linear Least-Squares", 0);
    EXPECT_TRUE(contains(r.output, "           Intercept      0.6000 +-     1.1489     0.5222\n"));
    EXPECT_TRUE(contains(r.output, "                   x      0.8000 +-     0.3464     2.3094\n"));
}

TEST(RegressionReport, FieldWidthsCountCharacters) {
    // "Größe" is five characters in seven bytes: its field still gets fifteen blanks.
    const auto data = rowsOf({{"1", "1"}, {"3", "2"}, {"2", "3"}}, {"y", "Größe"});
    const Outcome r = run(data, {"Größe"}, "Simple Linear Least-Squares", 1);
    // The label field is twenty characters wide: 15 blanks and 5 letters. Counting bytes would
    // leave 13 blanks and push the column out of line. The slope through (1, 1), (2, 3), (3, 2) is
    // 0.5.
    EXPECT_TRUE(contains(r.output, "\n" + std::string(15, ' ') + "Größe      0.5000 +-"));
    // In the list of variables this name is printed in quotes, while a plain x in the first report
    // is not.
    EXPECT_TRUE(contains(r.output, "(\n    \"Größe\"\n)\n"));
}

// A basis column exactly collinear with earlier ones is left out of the fit as R lm leaves it (coefficient
// NA) and the report names it; the other figures are those of the fit without it.
TEST(RegressionReport, AnAliasedColumnIsLeftOutAndNamed) {
    // x2 = 2 x: R lm(y ~ x + x2) on the five points of kSmall gives x2 NA and the line of y on x alone.
    std::vector<RegressionRow> doubled = kSmall;
    // Works on a copy because kSmall is shared by other tests. stoi is enough since x is a whole
    // number in each of the six rows; the row without a response gets its x2 too and is dropped
    // later.
    for (auto& row : doubled) row["x2"] = std::to_string(2 * std::stoi(row.at("x")));
    const Outcome copy = run(doubled, {"x", "x2"}, "Simple Linear Least-Squares", 1);
    EXPECT_EQ(copy.flag, "NO");
    EXPECT_TRUE(contains(copy.output, "                  x2          NA +-         NA         NA\n"));
    EXPECT_TRUE(contains(copy.output, "Omitted due to exact collinearity: x2\n"));
    EXPECT_TRUE(contains(copy.output, "                   x      0.8000 +-     0.3464     2.3094\n"));
    // The omitted column uses up no degree of freedom: 5 observations less the constant and x
    // leave 3, the same as without x2.
    EXPECT_TRUE(contains(copy.output, "  Deviations       3"));

    // A polynomial in a variable of three values: R lm(y ~ poly(x, 9, raw = TRUE)) fits the constant, x and
    // x^2 (0.133333333333330, 0.466666666666669, 0.5, standard errors 0.556443734468841,
    // 0.631869653693908, 0.156347191994114, 6 residual df) and gives the higher powers NA.
    zoridMatrix<double> X(9, 1);
    NumVector<double> y(9);
    const double ys[] = {1.1, 0.9, 1.3, 2.8, 3.1, 3.3, 6.2, 5.8, 6.1};
    for (long i = 0; i < 9; ++i) {
        // i / 3 is an integer division done before the cast, so the nine rows get x = 1, 1, 1, 2,
        // 2, 2, 3, 3, 3.
        X[i][0] = 1.0 + static_cast<double>(i / 3);
        y[i] = ys[i];
    }
    const RegressionFit poly = analysisRegression().fitBasisModel("Polynomial Regression", X, y, 1, 1e-5);
    // Three distinct x values can settle no more than three coefficients, so powers 3 to 9 depend
    // on the constant, x and x^2. The indices count the constant as 0. The residual degrees of
    // freedom are 9 - 3 = 6, not 9 - 10.
    EXPECT_EQ(poly.aliased, (std::vector<long>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(poly.nu, 6);
    const double a[] = {0.133333333333330, 0.466666666666669, 0.5};
    const double se[] = {0.556443734468841, 0.631869653693908, 0.156347191994114};
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_NEAR(poly.a[j], a[j], 1e-10);
        EXPECT_NEAR(poly.se[j], se[j], 1e-10);
    }
    // Aliased coefficients keep their places in the vector and hold NaN, which equals nothing,
    // itself included, so isnan has to be used.
    for (std::size_t j = 3; j < 10; ++j) EXPECT_TRUE(std::isnan(poly.a[j]));
}

// A least-squares fit without intercept reports one defined correlation: about 0 like its R-squared, the
// square root of R-squared (R: lm(mpg ~ 0 + wt + hp, mtcars), tests/fixtures/matrix/make_mtcars_no_intercept.R),
// and says so; it mixed the total about 0 with products about the mean and printed -0.1806. The constant's
// column of zeros, which the user switched off, is no direction of the design the tolerance left out.
TEST(RegressionReport, WithoutInterceptTheCorrelationIsTheRootOfItsRSquared) {
    // Reference figures by name, read as pairs of key and value. Looking up a missing key with []
    // would quietly give 0, so the count below is asserted before any of them is used; a file that
    // cannot be opened stops the test there as well.
    std::map<std::string, double> reference;
    {
        std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/matrix/mtcars_no_intercept.txt");
        std::string key;
        double value = 0;
        while (in >> key >> value) reference[key] = value;
    }
    ASSERT_EQ(reference.size(), 10u);
    std::vector<RegressionRow> rows;
    {
        std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/app/mtcars_aliased.csv");
        std::string line;
        std::getline(in, line);  // mpg,hp,wt,wt2
        while (std::getline(in, line)) {
            std::stringstream fields(line);
            RegressionRow row;
            // Cells are taken by position, so this list must follow the column order of the file;
            // its first column, mpg, is stored under "y" as the response.
            for (const char* name : {"y", "hp", "wt", "wt2"}) std::getline(fields, row[name], ',');
            rows.push_back(row);
        }
    }
    ASSERT_EQ(rows.size(), 32u);
    platform::RecordingAlerts alerts;
    Outcome r;
    analysisRegression().regressionAnalysis(rows, "y", {"wt", "hp"}, "Simple Linear Least-Squares", std::nullopt, 0,
                                            r.output, r.flag);
    EXPECT_EQ(r.flag, "NO");
    EXPECT_TRUE(alerts.empty());
    // Reads the number between the first occurrence of a label and the end of that line. ASSERT
    // cannot be used in a lambda that returns a value, so a missing label is recorded as a failure
    // and NAN is returned, which fails the comparison that follows too.
    const auto figure = [&](const std::string& label) {
        const auto at = r.output.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        return at == std::string::npos ? NAN : norvatek::testing::toDouble(
                                                   r.output.substr(at + label.size(), r.output.find('\n', at) - at - label.size()));
    };
    // The report prints four decimals, so a printed figure can be half a unit of the last one,
    // 5e-5, away from the reference. The fit itself is held to much tighter limits further down.
    EXPECT_NEAR(figure("Multiple Correlation Coefficient: "), reference["r_about_zero"], 5e-5);
    EXPECT_NEAR(figure("Multiple Correlation Coefficient: "), reference["sqrt_r_squared"], 5e-5);
    EXPECT_NEAR(figure("Coeff Multiple Determination: R-squared: "), reference["r_squared"], 5e-5);
    EXPECT_NEAR(figure("Adjusted Coeff Multiple Determination, R-squared Adj: "), reference["adj_r_squared"], 5e-5);
    EXPECT_NEAR(figure("Chi-squared: "), reference["rss"], 5e-5);
    EXPECT_TRUE(contains(r.output, "(Without intercept: sums of squares about 0; the correlation coefficient is "));
    EXPECT_FALSE(contains(r.output, "direction(s) of the design fell below the tolerance"));

    zoridMatrix<double> X(32, 2);
    NumVector<double> y(32);
    for (long i = 0; i < 32; ++i) {
        // The column order decides where the coefficients land: wt in a[1] and hp in a[2], after
        // the constant in a[0].
        X[i][0] = norvatek::testing::toDouble(rows[static_cast<std::size_t>(i)].at("wt"));
        X[i][1] = norvatek::testing::toDouble(rows[static_cast<std::size_t>(i)].at("hp"));
        y[i] = norvatek::testing::toDouble(rows[static_cast<std::size_t>(i)].at("y"));
    }
    const RegressionFit fit = analysisRegression().fitBasisModel("Simple Linear Least-Squares", X, y, 0, 1e-5);
    EXPECT_NEAR(fit.a[1], reference["coef_wt"], 1e-10);
    EXPECT_NEAR(fit.a[2], reference["coef_hp"], 1e-12);
    EXPECT_NEAR(fit.se[1], reference["se_wt"], 1e-10);
    EXPECT_NEAR(fit.se[2], reference["se_hp"], 1e-12);
    EXPECT_NEAR(fit.r, reference["r_about_zero"], 1e-12);
    EXPECT_NEAR(fit.r2, reference["r_squared"], 1e-12);
    // Switching the intercept off leaves a column of zeros in the design, and that column must not
    // be counted as a dropped direction.
    EXPECT_EQ(fit.dropped, 0);

    // With the intercept the figures stay the centred ones: r is the correlation of y and the fitted values.
    const RegressionFit centred = analysisRegression().fitBasisModel("Simple Linear Least-Squares", X, y, 1, 1e-5);
    // The correlation is worked out again from its definition: means of y and of the fitted values
    // first, then the sums of products of deviations from them.
    double my = 0, mh = 0;
    for (long i = 0; i < 32; ++i) {
        my += y[i] / 32;
        mh += centred.yhat[static_cast<std::size_t>(i)] / 32;
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (long i = 0; i < 32; ++i) {
        const double dh = centred.yhat[static_cast<std::size_t>(i)] - mh, dy = y[i] - my;
        sxy += dh * dy;
        sxx += dh * dh;
        syy += dy * dy;
    }
    EXPECT_NEAR(centred.r, sxy / std::sqrt(sxx * syy), 1e-12);
    // Holds because, in a least-squares fit with a constant, the squared correlation of response
    // and fitted values equals R-squared.
    EXPECT_NEAR(centred.r * centred.r, centred.r2, 1e-12);
}
