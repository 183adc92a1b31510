// The printed model report: number texts, the coefficient table with its echo block, the statistics
// block, heading and model-specific lines, and the driver's choice of sections.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "Golden.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "matrix/Matrix.h"
#include "platform/DecimalSeparator.h"

namespace norvatek {
namespace {

using testing::expectGolden;

// A dataset whose series carry the given names (values are not read by the printers).
std::unique_ptr<VozazovStat_DIZO_dataset> named(std::vector<std::string> names, std::size_t n = 50) {
    // The zeros have static storage, so the spans built on them stay valid for as long as any test
    // needs them. All columns view the same memory, and n must not exceed 100000, the length of
    // the vector.
    static std::vector<double> zeros(100000, 0.0);
    std::vector<NamedColumn> cols;
    for (auto& name : names) cols.push_back({name, std::span<const double>(zeros).first(n)});
    return dataset_from_columns(cols);
}

// Builds a regression model over the full sample without estimating anything. The list gives
// series numbers: {1, 0, 2} is dependent series 1, then the constant 0, then series 2, because the
// names passed to named() count from 1. With 50 observations and 2 coefficients it sets dfn = 1
// and dfd = 48. Tests overwrite single fields afterwards, and nothing derived here is recomputed
// when they do.
VozazovStat_DIZO_model ols(const VozazovStat_DIZO_dataset& dset, std::vector<double> b, std::vector<double> se,
                           RozivList list) {
    VozazovStat_DIZO_model m;
    roziv_model_init(m, &dset);
    // Tests that want another estimator's lines overwrite this code after the call.
    m.ci = 84;
    m.ID = 1;
    m.t1 = 0;
    m.t2 = dset.n - 1;
    m.nobs = dset.n;
    // The size has to be read before b is moved into the model below.
    m.ncoeff = static_cast<std::int64_t>(b.size());
    m.dfn = m.ncoeff - 1;
    m.dfd = m.nobs - m.ncoeff;
    m.ifc = 1;
    m.coeff = std::move(b);
    m.sderr = std::move(se);
    m.list = std::move(list);
    return m;
}

// lm(dist ~ speed, cars) with summary(), logLik(); criteria with k = 2 coefficients; rho = the first
// autocorrelation of the residuals, DW = sum(diff(u)^2) / sum(u^2) (R 4.x, see each value).
VozazovStat_DIZO_model cars(const VozazovStat_DIZO_dataset& dset) {
    auto m = ols(dset, {-17.579094890510934, 3.9324087591240868}, {6.7584401693792318, 0.41551277665712216},
                 {1, 0, 2});
    m.ybar = 42.98;               // mean(cars$dist)
    m.sdy = 25.769377492025892;   // sd(cars$dist)
    m.ess = 11353.521051094887;   // sum(resid^2)
    // The figures agree with each other: 1 - 11353.52 / 32538.98 = 0.651079 is the R-squared, and
    // sqrt(11353.52 / 48) = 15.3796 is sigma.
    m.tss = 32538.98;
    m.sigma = 15.379586748819905;  // summary$sigma
    m.rsq = 0.651079380758251;
    m.adjrsq = 0.64381020119071453;
    m.fstt = 89.567106536467776;
    m.lnL = -206.57843151367663;
    // Akaike, Schwarz and Hannan-Quinn in that order. With -2 * lnL = 413.1569 they add 2 * 2 = 4,
    // 2 * ln(50) = 7.8240 and 4 * ln(ln(50)) = 5.4562.
    m.criterion = {417.15686302735327, 420.98090903820957, 418.61308155890703};
    m.rho = 0.16043221072446659;
    m.dw = 1.6762253234350977;
    // One triangle of the symmetric matrix: variance of the constant, covariance, variance of the
    // slope. The square roots of the first and last values are the two standard errors above.
    m.vcv = {45.676513523078789, -2.6588233605057963, 0.17265086756531151};  // vcov(lm(dist ~ speed, cars))
    return m;
}

// The sink only carries the format and its settings. The tests read the printed text from the
// model's outputResults.
PRN plainSink() {
    PRN prn;
    prn.format = PRN_FORMAT_TXT;
    return prn;
}

struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};
std::locale commaDecimal() {
    // The facet is created with a reference count of zero, so the locale owns it and deletes it
    // with its last copy.
    return std::locale(std::locale::classic(), new CommaDecimal);
}

// The process in a decimal-comma locale (C and C++), restored on leaving.
struct CommaLocale {
    // Copied into a string because a later setlocale call may overwrite the buffer it points to.
    // Members are initialised in declaration order, so the C locale is recorded before the global
    // C++ locale is replaced.
    std::string savedC = std::setlocale(LC_ALL, nullptr);
    std::locale savedGlobal = std::locale::global(commaDecimal());  // locale on purpose: what is tested
    CommaLocale() {
        // If the German locale is not installed the French one is tried. If both are absent
        // setlocale changes nothing, and only the C++ side of the process uses the comma.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "fr_FR.UTF-8");
    }
    ~CommaLocale() {
        // Installing a named C++ locale also sets the C locale, so this comes first and the saved
        // C locale name is applied last.
        std::locale::global(savedGlobal);  // locale on purpose: put back
        std::setlocale(LC_ALL, savedC.c_str());
    }
};

TEST(ReportNumbers, CoefficientCellsAndTheirEcho) {
    // A positive digits value asks for that many significant digits with trailing zeros kept, so
    // 1.5 at 6 gives 1.50000. A negative one asks for decimals: 0.03456 at -4 gives 0.0346, while
    // 0.00005 would lose its digits and turns to 5.00e-05. The echo is the two-decimal text
    // written to the model as a side effect, and it stays empty for negative digits and for NA.
    struct Case {
        double x;
        int digits;
        // Selects the typographic minus sign for the cell. The echo keeps the ASCII hyphen either
        // way.
        bool minus;
        const char* text;
        const char* echo;
    };
    const Case cases[] = {
        {0.123456789, 6, false, "0.123457", "   0.12  "},
        {1.5, 6, false, "1.50000", "   1.50  "},
        {12.5, 6, false, "12.5000", "  12.50  "},
        {2.345678, 4, false, "2.346", "  2.35  "},
        {0.000123, 6, false, "0.000123000", "   0.00  "},
        {1e-7, 6, false, "1.00000e-07", "   0.00  "},
        {5e-14, 6, false, "0.00000", "   0.00  "},
        // the alternate %g form of a six-digit whole number ends in a point, which is dropped
        {123456.7, 6, false, "123457", "  123456.70  "},
        {-1.5, 6, true, "\xE2\x88\x92" "1.50000", "  -1.50  "},
        {-1.5, 6, false, "-1.50000", "  -1.50  "},
        {0.03456, -4, false, "0.0346", ""},
        {0.00005, -4, false, "5.00e-05", ""},
        {0.0, -4, false, "0.0000", ""},
        {NA, 6, false, "NA", ""},
    };
    // The same cases run twice, first in the locale the test starts in and then under the decimal
    // comma, and must give identical texts both times.
    auto run = [&] {
        for (const auto& c : cases) {
            // A new model for each case, so that outputResults holds the echo of this number
            // alone.
            VozazovStat_DIZO_model m;
            PRN prn = plainSink();
            if (c.minus) roziv_print_set_has_minus(&prn);
            EXPECT_EQ(roziv_sprint_fullwidth_double(m, c.x, c.digits, &prn), c.text) << c.x;
            EXPECT_EQ(*m.outputResults, c.echo) << c.x;
        }
        // A p-value too small for five decimals is shown as a bound instead of as 0.00000.
        EXPECT_EQ(print_pval_str(0.000001), "<0.00001");
        EXPECT_EQ(print_pval_str(0.2), "0.20000");
    };
    run();
    // This object lives until the end of the test, so the checks after the second run are also
    // made under the decimal comma.
    CommaLocale comma;
    run();

    // The noise cut is relative to the number's unit (a coefficient's standard error): 3.2e-14 with a
    // standard error of 9e-15 is a coefficient, 3.2e-14 beside one of 0.5 is noise.
    VozazovStat_DIZO_model m;
    PRN prn = plainSink();
    // The ratio to the unit is 3.2e-14 / 9e-15 = 3.6, far above rounding noise, so the digits are
    // printed. The default unit would not do: the table above turns 5e-14 into zero with it.
    EXPECT_EQ(roziv_sprint_fullwidth_double(m, 3.2e-14, 6, &prn, 9e-15), "3.20000e-14");
    // The ratio is 6.4e-14 here. The number becomes a plain zero and loses its sign as well, so no
    // negative zero appears in a table.
    EXPECT_EQ(roziv_sprint_fullwidth_double(m, -3.2e-14, 6, &prn, 0.5), "0.00000");
    EXPECT_EQ(rtf_print_double(3.2e-14, 9e-15), " \\qc 3.2e-14\\cell");
    // In TeX the exponent is set in roman type with a double dash as its minus sign.
    EXPECT_EQ(tex_sprint_double(3.2e-14, 9e-15), "3.20000\\textrm{e--14}");
}

TEST(ReportNumbers, StatisticsBlockValues) {
    // Texts fill nine columns: a leading blank and eight characters. The number of decimals gives
    // way to keep that width, so 123.456 shows four, 12345678.9 shows none, and 1e-100 keeps only
    // one digit after the point to make room for its three-digit exponent.
    struct Case {
        double x;
        int row;
        // 0 keeps the ASCII hyphen, 1 gives the typographic minus and 2 the TeX form, which also
        // takes the place of the leading blank.
        std::int64_t minus;
        const char* text;
    };
    const Case cases[] = {
        {0.000001234, 0, 0, " 1.23e-06"},
        {-1234567.8, 0, 0, " -1234568"},
        {-1234567.8, 0, 1, " \xE2\x88\x92" "1234568"},
        {123.456, 0, 0, " 123.4560"},
        {12345678.9, 0, 0, " 12345679"},
        {0.5, 0, 0, " 0.500000"},
        {100.0, 0, 0, " 100.0000"},
        {-0.5, 0, 2, "$-$0.500000"},
        {0.87654321, 4, 0, " 0.876543"},
        {1e-100, 0, 0, " 1.0e-100"},
        {1e-105, 0, 0, " 1.0e-105"},
        {NA, 0, 0, "       NA"},
    };
    auto run = [&] {
        for (const auto& c : cases) {
            MiddleTable mt;
            mt.minus = c.minus;
            // Only the cell under test is filled, so a printer that read the wrong row would not
            // find the number.
            mt.values[static_cast<std::size_t>(c.row)] = c.x;
            EXPECT_EQ(print_eight(mt, c.row), c.text) << c.x;
        }
        EXPECT_EQ(print_fifteen(-2.5, 2), "$-$2.500000000000000E+00");
        // The TeX form doubles the dash of the exponent and has no leading blank. The plain form
        // on the next line has both the blank and a single dash.
        EXPECT_EQ(print_fifteen(0.001, 2), "1.000000000000000E--03");
        EXPECT_EQ(print_fifteen(0.001, 0), " 1.000000000000000E-03");
        EXPECT_EQ(print_csv(0.1), "0.1");
    };
    run();
    CommaLocale comma;
    run();
}

// The worked table: const and x, 1.5 (0.5) and 0.25 (0.05) on 48 degrees of freedom.
TEST(CoefficientTable, WorkedPlainTable) {
    auto dset = named({"y", "x"});
    // The ratios are 1.5 / 0.5 = 3 and 0.25 / 0.05 = 5, which on 48 degrees of freedom give the
    // p-values 0.0043 and 8.06e-06 looked for below.
    auto m = ols(*dset, {1.5, 0.25}, {0.5, 0.05}, {1, 0, 2});
    m.dfd = 48;
    PRN prn = plainSink();
    EXPECT_EQ(plain_print_coefficients(m, *dset, &prn), 0);
    const std::string& text = *m.outputResults;
    expectGolden("coefficient_table_plain.txt", text);
    // The const row as the layout rules build it: name 8 wide, separators of 3, cells on their points.
    const std::string constRow = std::string("  const     ") + "   " + " " + " 1.50000" + "   " + "   " + " 0.500000" +
                                 "  " + "   " + " " + " 3.000" + " " + "   " + " 0.0043" + "  " + "  ***" + " \n";
    // The golden file fixes the whole table. These searches state the layout rules on their own,
    // so a careless refresh of the golden file would still be noticed.
    EXPECT_NE(text.find(constRow), std::string::npos);
    EXPECT_NE(text.find("  " + std::string(56, '-') + " \n"), std::string::npos);
    EXPECT_NE(text.find(" 8.06e-06"), std::string::npos);  // 2 * pt(-5, 48) = 8.0616651814710241e-06
}

TEST(CoefficientTable, StarsWidthsAndStops) {
    std::string stars;
    // The limits are strict: 0.01 exactly drops to two stars and 0.1 exactly gets none.
    for (double p : {0.0099, 0.01, 0.0999, 0.1}) {
        std::string s;
        put_asts(p, s);
        // The bar closes each entry, so the empty text for 0.1 still leaves a trace in the joined
        // string.
        stars += s + "|";
    }
    EXPECT_EQ(stars, "  ***|  **|  *||");
    const struct {
        std::int64_t sum;
        std::int64_t colsep;
    } seps[] = {{36, 3}, {40, 3}, {50, 2}};
    for (const auto& c : seps) {
        // Reset for each case because figure_colsep writes its answer back through the pointer.
        // From 2, the narrow sums 36 and 40 widen it to 3, while 50 leaves it alone.
        std::int64_t colsep = 2;
        // The four widths add up to c.sum, since the three ones replace the 3 taken off the first.
        const std::int64_t w[4] = {c.sum - 3, 1, 1, 1};
        figure_colsep(8, 4, w, &colsep);
        EXPECT_EQ(colsep, c.colsep) << c.sum;
    }
    // A coefficient that is not finite stops the table after the echoes of the rows before it.
    auto dset = named({"y", "x1", "x2"});
    auto m = ols(*dset, {1.0, NA, 2.0}, {0.5, 0.5, 0.5}, {1, 0, 2, 3});
    PRN prn = plainSink();
    EXPECT_EQ(plain_print_coefficients(m, *dset, &prn), 36);
    // The echoes belong to the const row alone: coefficient 1.00, standard error 0.50 and their
    // ratio 2.00. The last figure is not the coefficient of x2, which is never reached.
    EXPECT_EQ(*m.outputResults, "All estimated statistics\n   1.00     0.50    2.00  \n");
    // Long names are cut to 17 characters; the name column never exceeds 18.
    auto wide = named({"y", "a_rather_long_regressor_name"});
    auto w = ols(*wide, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
    EXPECT_EQ(plain_print_coefficients(w, *wide, &prn), 0);
    // Sixteen characters of the name survive, and the tilde that marks the cut is the seventeenth.
    EXPECT_NE(w.outputResults->find("  a_rather_long_re~  "), std::string::npos);
}

TEST(CoefficientTable, SlopesIntervalsAndBlocks) {
    auto dset = named({"y", "x"});
    // A binary probit shows slopes, none for the constant, and no stars.
    auto probit = ols(*dset, {-1.0, 0.5}, {0.3, 0.1}, {1, 0, 2});
    probit.ci = 96;
    // One slope for each coefficient in the same order; the zero only holds the place of the
    // constant.
    roziv_model_set_data(probit, "slopes", std::vector<double>{0.0, 0.19}, ITEM_TYPE_DOUBLE_ARRAY);
    PRN prn = plainSink();
    plain_print_coefficients(probit, *dset, &prn);
    expectGolden("coefficient_table_slopes.txt", *probit.outputResults);
    // The second ratio is 0.5 / 0.1 = 5, which would earn stars in an ordinary table, so their
    // absence comes from the slopes layout.
    EXPECT_EQ(probit.outputResults->find("*"), std::string::npos);

    // A multinomial logit: a heading line before each block of "cblock" rows from "yvals".
    auto mn = ols(*dset, {1, 2, 3, 4}, {1, 1, 1, 1}, {1, 0, 2});
    mn.ci = 68;
    roziv_model_set_int(mn, "multinom", 1);
    roziv_model_set_int(mn, "cblock", 2);
    // The first row stays 0 and gets no block of its own. The headings take rows 1 and 2, giving y
    // = 2 and y = 5.
    auto yvals = std::make_shared<Matrix>(3, 1, 0.0);
    yvals->set(1, 0, 2.0);
    yvals->set(2, 0, 5.0);
    roziv_model_set_matrix_as_data(mn, "yvals", yvals);
    plain_print_coefficients(mn, *dset, &prn);
    EXPECT_NE(mn.outputResults->find("    y = 2 \n"), std::string::npos);
    EXPECT_NE(mn.outputResults->find("    y = 5 \n"), std::string::npos);
}

TEST(CoefficientTable, QuantilesOverSeveralTau) {
    auto dset = named({"y", "x"});
    // The zeros are placeholders; the figures of this table come from the two matrices attached
    // below.
    auto m = ols(*dset, {0, 0}, {0, 0}, {1, 0, 2});
    m.ci = 62;
    auto tau = std::make_shared<Matrix>(3, 1, 0.0);
    // Gives tau = 0.25, 0.5 and 0.75.
    for (int j = 0; j < 3; ++j) tau->set(j, 0, 0.25 * (j + 1));
    // Six rows are two coefficients times three values of tau, so the row count has to change
    // together with either of them.
    auto seq = std::make_shared<Matrix>(6, 2, 0.0);
    const double rows[6][2] = {{1.5, 0.5}, {1.25, 0.25}, {1.0, 0.4}, {0.2, 0.1}, {0.3, 0.1}, {0.35, 0.05}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 2; ++j) seq->set(i, j, rows[i][j]);
    roziv_model_set_matrix_as_data(m, "rq_tauvec", tau);
    roziv_model_set_matrix_as_data(m, "rq_sequence", seq);
    PRN prn = plainSink();
    EXPECT_EQ(plain_print_coefficients(m, *dset, &prn), 0);
    const std::string& text = *m.outputResults;
    expectGolden("rq_sequence_plain.txt", text);
    EXPECT_NE(text.find("   " + std::string(8 + 42 + 5, '-') + " \n"), std::string::npos);
    // A line that opens with blanks and then the middle tau shows that the variable's name is not
    // repeated on the later rows of its group.
    EXPECT_NE(text.find("\n" + std::string(12, ' ') + "0.500000"), std::string::npos);
}

TEST(ModelReport, RegressionOfStoppingDistanceOnSpeed) {
    auto dset = named({"dist", "speed"});
    auto m = cars(*dset);
    PRN prn = plainSink();
    // The option adds the covariance matrix to the report, which is why cars() fills vcv.
    EXPECT_EQ(printmodel(m, *dset, OPT_PRINT_VCV, &prn), 0);
    const std::string& text = *m.outputResults;
    expectGolden("report_cars_ols.txt", text);
    // summary(lm(dist ~ speed, cars)): t -2.601 and 9.464, p 0.0123 and 1.49e-12; logLik -206.5784.
    for (const char* s : {"Dependent variable: dist\n", "-2.601", "9.464", "0.0123", "1.49e-12",
                          "R-squared            0.651079", "F(1, 48)             89.56711",
                          "Log-likelihood      -206.5784", "Akaike criterion     417.1569"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
}

TEST(ModelReport, DriverChoosesSections) {
    auto dset = named({"dist", "speed"});
    PRN prn = plainSink();
    {
        auto m = cars(*dset);
        // Both the quiet option and a null sink return 0 without printing. The same model serves
        // both calls, so the check for empty text covers the two together.
        EXPECT_EQ(printmodel(m, *dset, OPT_PRINT_QUIET, &prn), 0);
        EXPECT_EQ(printmodel(m, *dset, 0, nullptr), 0);
        EXPECT_TRUE(m.outputResults->empty());
    }
    {
        auto m = cars(*dset);
        ModelTest_ test = model_test_new(8);
        test.teststat = 1;
        test.dfn = 2;
        test.value = 1.5;
        test.pvalue = 0.47;
        maybe_add_test_to_model(m, test);
        // The simple print ends with one summary line in place of the statistics block, and leaves
        // out the model number and the attached test.
        printmodel(m, *dset, OPT_PRINT_SIMPLE, &prn);
        const std::string& text = *m.outputResults;
        const std::string tail = "SSR = 11353.5, R-squared = 0.651079\n\n";
        // Has to stop the test on failure: with a shorter text the subtraction below would wrap
        // around and substr would throw.
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_EQ(text.find("Model 1"), std::string::npos);
        EXPECT_EQ(text.find("Test statistic"), std::string::npos);
        // The control case: the same test result on a full report is printed, so its absence above
        // is due to the option and not to the test being refused.
        auto full = cars(*dset);
        maybe_add_test_to_model(full, test);
        printmodel(full, *dset, 0, &prn);
        EXPECT_NE(full.outputResults->find("Test statistic"), std::string::npos);
    }
    {
        auto m = cars(*dset);
        m.coeff[1] = NA;
        // The code 36 from the coefficient table is returned and also stored in the model. The
        // heading and the statistics block are still printed, and only the ruled table is missing.
        EXPECT_EQ(printmodel(m, *dset, 0, &prn), 36);
        EXPECT_EQ(m.errcode, 36);
        const std::string& text = *m.outputResults;
        EXPECT_NE(text.find("Model 1: "), std::string::npos);
        EXPECT_NE(text.find("Mean dependent var"), std::string::npos);
        EXPECT_EQ(text.find("-------"), std::string::npos);
    }
}

TEST(ModelHeading, OpeningLines) {
    auto dset = named({"y", "x", "lo", "hi"});
    struct Case {
        const char* what;
        // Changes a newly built base model, so no case sees the settings of another.
        std::function<void(VozazovStat_DIZO_model&)> set;
        std::int32_t opt;
        const char* starts;
    };
    // A name of seven characters is followed by a blank on the heading line, while one of nine
    // stands on its line alone with an empty line after it. In the "dropped" case the sample range
    // still covers 50 observations, and with nobs = 47 the difference of 3 is reported.
    const Case cases[] = {
        {"numbered", [](auto& m) { m.ID = 2; }, 0, "\nModel 2: \nDependent variable: y\n\n"},
        {"short name", [](auto& m) { m.name = "abcdefg"; }, 0, "\nabcdefg: \n"},
        {"long name", [](auto& m) { m.name = "abcdefghi"; }, 0, "\nabcdefghi:\n\n"},
        {"simple print", [](auto&) {}, OPT_PRINT_SIMPLE, " \n\nDependent variable: y\n"},
        {"dropped", [](auto& m) { m.nobs = 47; }, 0,
         "\nModel 1: \nMissing or incomplete observations dropped: 3\nDependent variable: y\n"},
        {"interval limits", [](auto& m) {
             m.ci = 57;
             // Series numbers again: y is 1, x is 2, lo is 3 and hi is 4.
             roziv_model_set_int(m, "lovar", 3);
             roziv_model_set_int(m, "hivar", 4);
         }, 0, "\nModel 1: \nLower limit: lo, Upper limit: hi\n"},
        {"weights", [](auto& m) {
             m.ci = 131;
             // Series 2 is x, the name expected in the weight line.
             m.nwt = 2;
         }, 0, "\nModel 1: \nDependent variable: y\n\nVariable used as weight: x \n"},
    };
    for (const auto& c : cases) {
        auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
        c.set(m);
        PRN prn = plainSink();
        print_model_heading(m, *dset, c.opt, &prn);
        // Only the opening of the heading is compared; whatever follows it is left free.
        EXPECT_EQ(m.outputResults->substr(0, std::string(c.starts).size()), c.starts) << c.what;
    }
    PRN prn = plainSink();
    // A code without a name of its own yields a single blank, not an empty string.
    EXPECT_EQ(simple_estimator_string(3, &prn), " ");
    auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
    // The flag alone changes the estimator's name; the command code is still the one set by ols().
    roziv_model_set_int(m, "pooled", 1);
    EXPECT_EQ(estimator_string(m, &prn), "Pooled OLS");
}

TEST(ModelHeading, DroppedVariableLists) {
    std::vector<std::string> names{"y"};
    // Variable v1 is series 2 because y comes first, so the number in a list is one higher than
    // the number in the name. Series 3 below is therefore v2.
    for (int i = 1; i <= 70; ++i) names.push_back("v" + std::to_string(i));
    auto dset = named(names);
    auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {0, 0, 1});
    roziv_model_set_list_as_data(m, "droplist", std::make_shared<RozivList>(RozivList{3}));
    PRN prn = plainSink();
    print_model_heading(m, *dset, 0, &prn);
    EXPECT_NE(m.outputResults->find(" Omitted due to exact collinearity: v2 \n"), std::string::npos);
    RozivList seventy;
    // Series 2 to 71 are v1 to v70, enough to force a line break in the printed list.
    for (int i = 2; i <= 71; ++i) seventy.push_back(i);
    VozazovStat_DIZO_model lists;
    print_extra_list(lists, "Omitted:", seventy, *dset, &prn);
    const std::string& text = *lists.outputResults;
    // The break falls between v69 and v70, so the last name stands alone on the second line. The
    // two line ends counted next are this break and the end of the list.
    EXPECT_NE(text.find(" v69 \n v70 \n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(ModelHeading, CovarianceLines) {
    auto dset = named({"y", "x", "firm"});
    struct Case {
        VCVInfo_ vi;
        const char* line;
    };
    // The first two numbers choose the kind and its variant. For the HAC lines a bandwidth in the
    // last field is printed rounded, 3.4567 as 3.46; where it is NA the third field serves, here
    // 4. For clustering the second number is a series, and 3 is firm. Kind 5 prints nothing at
    // all.
    const Case cases[] = {
        {{1, 1, 0, 0, NA}, "Heteroskedasticity-robust standard errors, variant HC1 \n"},
        {{1, 4, 0, 0, NA}, "Heteroskedasticity-robust standard errors, HC3 (jackknife) \n"},
        {{2, 2, 0, 1, 3.4567}, "HAC standard errors, bandwidth 3.46 (QS kernel, prewhitened )\n"},
        {{2, 0, 4, 0, NA}, "HAC standard errors, bandwidth 4 (Bartlett kernel )\n"},
        {{3, 1, 0, 0, NA}, "Standard errors based on Hessian\n"},
        {{6, 3, 0, 0, NA}, " Standard errors clustered by 12 values of firm \n"},
        {{5, 1, 0, 0, NA}, ""},
    };
    for (const auto& c : cases) {
        auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
        roziv_model_set_data(m, "vcv_info", c.vi, ITEM_TYPE_STRUCT);
        // Set for every case, though only the clustered line prints it.
        roziv_model_set_int(m, "n_clusters", 12);
        PRN prn = plainSink();
        print_model_vcv_info(m, *dset, &prn);
        EXPECT_EQ(*m.outputResults, c.line) << c.vi.vmaj << "/" << c.vi.vmin;
    }
}

TEST(StatisticsBlock, RowsByModel) {
    auto dset = named({"y", "x"});
    PRN prn = plainSink();
    // Counting line ends gives the number of rows plus the one closing line, hence the sums such
    // as 6 + 1 below.
    auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\n'); };
    auto base = [&] {
        auto m = cars(*dset);
        return m;
    };
    {
        auto m = base();
        // Without rho the row with the autocorrelation and the Durbin-Watson statistic is dropped,
        // leaving six.
        m.rho = NA;
        print_middle_table(m, &prn, 0);
        EXPECT_EQ(lines(*m.outputResults), 6 + 1);
    }
    {
        // F(3, 46) = 12.5: pf(12.5, 3, 46, lower.tail = FALSE) = 4.18622948494275e-06
        auto m = base();
        m.dfn = 3;
        m.dfd = 46;
        m.fstt = 12.5;
        print_middle_table(m, &prn, 0);
        EXPECT_NE(m.outputResults->find("F(3, 46)             12.50000   P-value(F)           4.19e-06\n"),
                  std::string::npos);
    }
    {
        // pchisq(20.1, 2, lower.tail = FALSE) = 4.31857490603413e-05
        auto m = base();
        // With the F statistic missing, the chi-square test takes over its row and uses dfn as its
        // degrees of freedom.
        m.fstt = NA;
        m.chisq = 20.1;
        m.dfn = 2;
        print_middle_table(m, &prn, 0);
        EXPECT_NE(m.outputResults->find("Chi-square(2)        20.10000   p-value              0.000043\n"),
                  std::string::npos);
    }
    {
        auto m = base();
        m.ci = 131;
        roziv_model_set_double(m, "ess_orig", 20.0);
        roziv_model_set_double(m, "sigma_orig", 0.5);
        // The last argument selects the part printed: 1 gives the block without the mean of the
        // dependent variable, 2 gives the short block on the original data.
        print_middle_table(m, &prn, 1);
        EXPECT_EQ(m.outputResults->find("Mean dependent var"), std::string::npos);
        EXPECT_EQ(lines(*m.outputResults), 6 + 1);
        VozazovStat_DIZO_model orig = base();
        orig.ci = 131;
        // The short block must show these values, 20 and 0.5, and not the model's own ess and
        // sigma from cars().
        roziv_model_set_double(orig, "ess_orig", 20.0);
        roziv_model_set_double(orig, "sigma_orig", 0.5);
        print_middle_table(orig, &prn, 2);
        EXPECT_EQ(*orig.outputResults,
                  "Mean dependent var   42.98000   S.D. dependent var   25.76938\n"
                  "Sum squared resid    20.00000   S.E. of regression   0.500000\n \n");
    }
    {
        auto m = base();
        // This code replaces the R-squared label with McFadden's and shortens the block to four
        // rows.
        m.ci = 68;
        print_middle_table(m, &prn, 0);
        EXPECT_NE(m.outputResults->find("McFadden R-squared"), std::string::npos);
        EXPECT_EQ(lines(*m.outputResults), 4 + 1);
    }
}

TEST(ModelLines, EstimatorSpecificLines) {
    auto dset = named({"y", "x1", "x2", "x3"});
    PRN prn = plainSink();
    {
        auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
        m.ci = 124;
        m.opt = 0x800;
        m.sigma = 2.5;
        // The left count is printed with its limit. A right limit is set below without a count, so
        // that side reads 0 and shows no limit.
        roziv_model_set_int(m, "n_left", 12);
        roziv_model_set_double(m, "llimit", 0.0);
        roziv_model_set_double(m, "rlimit", 9.0);
        m.opt |= 0x1000;
        print_intreg_info(m, *dset, &prn);
        EXPECT_EQ(*m.outputResults, "sigma = 2.5 \nLeft-censored observations: 12 (y <= 0)\n"
                                    "Right-censored observations: 0\n \n");
    }
    {
        auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
        m.ci = 57;
        m.sigma = 1.0;
        // No counts are attached to this model, and the missing ones are printed as 0.
        print_intreg_info(m, *dset, &prn);
        EXPECT_NE(m.outputResults->find("Bounded observations: 0\nPoint observations: 0\n"), std::string::npos);
    }
    {
        // pchisq(4.1, 1, lower.tail = FALSE) = 0.042883213527400106
        auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
        m.ci = 93;
        roziv_model_set_double(m, "overdisp", 4.1);
        print_overdisp_test(m, &prn);
        EXPECT_EQ(*m.outputResults, "Overdispersion test: Chi-square(1) = 4.1 [0.0429]\n\n");
    }
    {
        // Weakest t ratio 0.5 on 46 df: 2 * pt(-0.5, 46) = 0.619 > 0.10, so x2 (series 3) is named.
        auto m = ols(*dset, {1.0, 2.0, 0.25, 3.0}, {0.1, 0.1, 0.5, 0.1}, {1, 0, 2, 3, 4});
        // The 46 degrees of freedom are 50 observations less 4 coefficients. The weakest ratio is
        // 0.25 / 0.5, the third coefficient, and the third regressor in the list is series 3.
        pval_max_line(m, *dset, &prn);
        EXPECT_EQ(*m.outputResults, "Excluding the constant, p-value was highest for variable 3 (x2)\n\n");
        // The weakest ratio is now 0.33 / 0.1 = 3.3, whose p-value lies below 0.10, so no line is
        // printed.
        auto strong = ols(*dset, {1.0, 2.0, 0.33, 3.0}, {0.1, 0.1, 0.1, 0.1}, {1, 0, 2, 3, 4});
        pval_max_line(strong, *dset, &prn);
        EXPECT_TRUE(strong.outputResults->empty());
    }
    {
        auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
        roziv_model_set_int(m, "iters", 7);
        print_model_iter_info(m, &prn);
        EXPECT_EQ(*m.outputResults, " \nConvergence achieved after 7 iterations\n");
    }
}

TEST(ModelLines, LogitClassification) {
    // With 100 observations each count is also its own percentage.
    auto dset = named({"y", "x"}, 100);
    auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
    m.ci = 68;
    m.chisq = 30.5;
    // The four cells of the table of actual against predicted outcomes. The correct ones lie on
    // the diagonal: 40 + 45 = 85.
    roziv_model_set_data(m, "discrete_act_pred", std::vector<std::int64_t>{40, 10, 5, 45}, ITEM_TYPE_INT_ARRAY);
    roziv_model_set_double(m, "fXb", 0.2345);
    PRN prn = plainSink();
    logit_probit_stats(m, &prn);
    expectGolden("logit_classification.txt", *m.outputResults);
    EXPECT_NE(m.outputResults->find("Number of cases 'correctly predicted' = 85 (85.0%)\n"), std::string::npos);
    // "lr_df" 0 falls back on the model's dfn
    m.dfn = 3;
    EXPECT_EQ(limdep_df(m), 3);

    auto ordered = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
    ordered.ci = 96;
    roziv_model_set_int(ordered, "ordered", 1);
    // An ordered model has no two-by-two table; its number of correct cases is read from this
    // stored value.
    roziv_model_set_int(ordered, "correct", 61);
    logit_probit_stats(ordered, &prn);
    EXPECT_EQ(*ordered.outputResults, "Number of cases 'correctly predicted' = 61 (61.0%)\n \n");

    auto heckit = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
    // Here nobs counts the uncensored cases only: 200 - 150 = 50 censored, which is 25% of the
    // total.
    heckit.nobs = 150;
    roziv_model_set_int(heckit, "totobs", 200);
    print_heckit_stats(heckit, &prn);
    EXPECT_EQ(*heckit.outputResults, "Total observations: 200\nCensored observations: 50 (25.0%)\n \n");
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

PRN sink(std::int32_t format) {
    PRN prn;
    prn.format = format;
    // Only the CSV format needs a delimiter, and it is chosen here, once, when the sink is made.
    if (format == PRN_FORMAT_CSV) set_csv_delim(&prn);
    return prn;
}

// The worked table and the cars report in the three other formats, beside the plain ones above.
TEST(AltCoefficientTable, RtfTexAndCsvReports) {
    // Two datasets, because the reports print the names of the variables and the golden files
    // differ in them.
    auto dset = named({"y", "x"});
    auto carsData = named({"dist", "speed"});
    const struct {
        std::int32_t format;
        const char* table;
        const char* report;
    } cases[] = {{PRN_FORMAT_RTF, "coefficient_table.rtf", "report_cars_ols.rtf"},
                 {PRN_FORMAT_TEX, "coefficient_table.tex", "report_cars_ols.tex"},
                 {PRN_FORMAT_CSV, "coefficient_table.csv", "report_cars_ols.csv"}};
    for (const auto& c : cases) {
        PRN prn = sink(c.format);
        // Each format gets its own model, since the text gathers in the model and would otherwise
        // mix with the previous format's.
        auto m = ols(*dset, {1.5, 0.25}, {0.5, 0.05}, {1, 0, 2});
        m.dfd = 48;
        EXPECT_EQ(alt_print_coefficients(m, *dset, &prn), 0);
        expectGolden(c.table, *m.outputResults);
        auto report = cars(*carsData);
        EXPECT_EQ(printmodel(report, *carsData, 0, &prn), 0);
        expectGolden(c.report, *report.outputResults);
    }
    // 2 * pt(-6, 2) = 0.026671473215424769: both formats carry the same p-value.
    auto m = ols(*dset, {1.5, 0.3}, {0.5, 0.05}, {1, 0, 2});
    // Replaces the 48 that ols() derived. On 2 degrees of freedom the ratio 0.3 / 0.05 = 6 has the
    // p-value 0.0267, large enough to compare many digits.
    m.dfd = 2;
    PRN csv = sink(PRN_FORMAT_CSV);
    alt_print_coefficients(m, *dset, &csv);
    // The search ends before the last digits of the p-value, so rounding there cannot fail the
    // test.
    EXPECT_NE(m.outputResults->find("\"x\",0.3,0.05,6,0.02667147321542"), std::string::npos);
}

TEST(AltCoefficientTable, RowsAndCells) {
    model_coeff_ mc;
    model_coeff_init(mc);
    mc.name = "x";
    // The first four are coefficient, standard error, ratio and p-value; the last two are the
    // interval limits. Values left at NA get no cell in the row.
    mc.values = {1.5, 0.5, 3.0, 0.0027, NA, NA, NA};
    PRN csv = sink(PRN_FORMAT_CSV);
    std::string text;
    alt_print_coeff(mc, &csv, text);
    EXPECT_EQ(text, "\"x\",1.5,0.5,3,0.0027 \n");
    {
        // With a decimal comma in force the sink takes a tab as its delimiter. The point is
        // restored before the row is printed, so the tab in the result shows that the choice
        // belongs to the sink and was made at its creation. Restoring it also keeps the setting
        // from reaching later tests.
        platform::setDecimalSeparator(",");
        PRN tabbed = sink(PRN_FORMAT_CSV);
        platform::setDecimalSeparator(".");
        text.clear();
        alt_print_coeff(mc, &tabbed, text);
        EXPECT_EQ(text, "\"x\"\t1.5\t0.5\t3\t0.0027 \n");
    }
    PRN rtf = sink(PRN_FORMAT_RTF);
    // A p-value of 0.03 earns two stars, which the RTF row puts in a cell of their own.
    mc.values[3] = 0.03;
    text.clear();
    alt_print_coeff(mc, &rtf, text);
    // Pieces come with a blank in front: " \\ql **\\cell" after the cell, then the row end.
    EXPECT_NE(text.find(" \\qc 0.03000\\cell  \\ql **\\cell  \\intbl \\row\n"), std::string::npos) << text;
    // Intervals: four cells, no stars; a missing standard error: three "undefined" cells.
    model_coeff_init(mc);
    mc.name = "x";
    mc.values[0] = 2;
    mc.values[5] = 1;
    mc.values[6] = 3;
    text.clear();
    alt_print_coeff(mc, &rtf, text);
    EXPECT_EQ(text.find("*"), std::string::npos);
    EXPECT_NE(text.find("\\cellx6100\n\\intbl"), std::string::npos);
    EXPECT_EQ(rtf_print_double(1e-14), " \\qc 0\\cell");

    auto dset = named({"y", "x"});
    auto rq = ols(*dset, {1.0, 2.0}, {0.1, 0.2}, {1, 0, 2});
    roziv_model_set_int(rq, "rq_sequence", 1);
    EXPECT_EQ(alt_print_coefficients(rq, *dset, &rtf), 1);
    EXPECT_NE(rq.outputResults->find(" Sorry, not implemented yet!\n"), std::string::npos);
}

TEST(SpecialTables, TablesFromMatrices) {
    auto dset = named({"y"});
    auto m = ols(*dset, {1.0}, {1.0}, {1, 0});
    // One row for each parameter, with the coefficient in the first column and its standard error
    // in the second: 1.5 / 0.5 gives the 3.000 expected for a.
    Matrix coeffs(2, 2, 0.0);
    coeffs.set(0, 0, 1.5);
    coeffs.set(0, 1, 0.5);
    coeffs.set(1, 0, -2.0);
    coeffs.set(1, 1, 1.0);
    // An additional statistic printed below the table. It takes a name too, so the list must hold
    // 2 + 1 = 3 names.
    Matrix adds(1, 1, 7.0);
    PRN prn = plainSink();
    EXPECT_EQ(print_model_from_matrices(m, coeffs, &adds, "a, b, c", &prn), 0);
    const std::string& text = *m.outputResults;
    // The ratio column is headed z; on 0 degrees of freedom the p-values are NA.
    for (const char* s : {"      z       p-value \n", "  a               1.50000       0.500000      3.000      NA    \n",
                          "  b  ", " c = 7.000000\n"})
        EXPECT_NE(text.find(s), std::string::npos) << s << text;
    auto few = ols(*dset, {1.0}, {1.0}, {1, 0});
    // Two names for three values: the call returns an error code and prints only the message,
    // without a partial table.
    EXPECT_EQ(print_model_from_matrices(few, coeffs, &adds, "a b", &prn), 2);
    EXPECT_EQ(*few.outputResults, "modprint: expected 3 names");
}

TEST(SpecialTables, ArAndArchTerms) {
    auto dset = named({"y", "x"});
    auto m = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
    m.ci = 5;
    m.arinfo = std::make_shared<ARINFO>();
    // The first entry is the number of terms, the rest are their lags: two terms at lags 1 and 4.
    m.arinfo->arlist = {2, 1, 4};
    // The sum printed below is 0.3 - 0.1 = 0.2. get_ar_data places these values after the model's
    // own coefficients.
    m.arinfo->rho = {0.3, -0.1};
    m.arinfo->sderr = {0.1, 0.05};
    print_ar_sum(m, nullptr);
    EXPECT_EQ(*m.outputResults, "\nSum of AR coefficients = 0.200000\n");
    std::vector<double> b, se;
    std::int64_t k = 0, dfd = 0;
    ASSERT_EQ(get_ar_data(m, &b, &se, &k, &dfd), 0);
    EXPECT_EQ(b, (std::vector<double>{1.0, 2.0, 0.3, -0.1}));
    EXPECT_EQ(k, 2);
    // Leaves one coefficient for the two lags in arlist, a mismatch that must be reported as an
    // error.
    m.arinfo->rho.pop_back();
    EXPECT_EQ(get_ar_data(m, &b, &se, &k, &dfd), 2);

    auto arch = ols(*dset, {1.0, 2.0}, {0.5, 0.5}, {1, 0, 2});
    arch.ci = 8;
    // Order 2 means three terms, since alpha(0) is the constant of the variance equation.
    roziv_model_set_int(arch, "arch_order", 2);
    roziv_model_set_data(arch, "arch_coeff", std::vector<double>{0.5, 0.2, 0.1}, ITEM_TYPE_DOUBLE_ARRAY);
    roziv_model_set_data(arch, "arch_sderr", std::vector<double>{0.1, 0.1, 0.1}, ITEM_TYPE_DOUBLE_ARRAY);
    PRN csv = sink(PRN_FORMAT_CSV);
    alt_print_arch_terms(arch, &csv);
    // t = 5, 2, 1 on nobs - 3 = 47 degrees of freedom: 2 * pt(-2, 47) = 0.051297728029705829 (R).
    for (const char* s : {"\"alpha(0)\",0.5,0.1,5,", "\"alpha(1)\",0.2,0.1,2,0.0512977280297", "\"alpha(2)\",0.1,0.1,1,"})
        EXPECT_NE(arch.outputResults->find(s), std::string::npos) << s << "\n" << *arch.outputResults;
}

TEST(SpecialTables, ArmaRoots) {
    auto dset = named({"y"});
    auto m = ols(*dset, {0.5, -0.3}, {0.1, 0.1}, {1, 0});
    m.ci = 9;
    // A conjugate pair, so the two rows share the modulus, sqrt(0.8333^2 + 1.6245^2) = 1.8257, and
    // differ only in the signs of the imaginary part and the frequency.
    roziv_model_set_data(m, "roots",
                         std::vector<std::complex<double>>{{0.8333333333333337, 1.6244657241348286},
                                                           {0.8333333333333330, -1.6244657241348286}},
                         ITEM_TYPE_CMPLX_ARRAY);
    m.list = {2, 0, 0, 1};  // AR order 2, MA order 0
    PRN prn = plainSink();
    print_arma_roots(m, &prn);
    // R: polyroot(c(1, -0.5, 0.3)); Mod 1.8257418583505549, Arg / (2 pi) = +-0.17456296487868342.
    const std::string& text = *m.outputResults;
    EXPECT_NE(text.find("  AR\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Root  1           0.8333     1.6245     1.8257     0.1746\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Root  2           0.8333    -1.6245     1.8257    -0.1746\n"), std::string::npos) << text;
}

TEST(SpecialTables, AnalysisOfVariance) {
    auto dset = named({"y", "x1", "x2"});
    auto m = ols(*dset, {1, 2, 3}, {1, 1, 1}, {1, 0, 2, 3});
    // The regression gets 100 - 40 = 60 on 2 degrees of freedom, a mean square of 30. The residual
    // mean square is 40 / 47 = 0.851064, the total one 100 / 49 = 2.040816, and F is 30 / 0.851064
    // = 35.25.
    m.tss = 100;
    m.ess = 40;
    m.dfn = 2;
    m.dfd = 47;
    // The sink may be null here, because the table goes to the model's text.
    EXPECT_EQ(ols_print_anova(m, nullptr), 0);
    expectGolden("anova_ols.txt", *m.outputResults);
    // 1 - pf(35.25, 2, 47) = 4.4505101537426201e-10
    for (const char* s : {"0.851064", "2.040816", "= 35.25 [p-value 4.45e-10]"})
        EXPECT_NE(m.outputResults->find(s), std::string::npos) << s;

    // anova(lm(dist ~ speed, cars)): 21185.458948905110 on 1, 11353.521051094887 on 48 (236.531689),
    // F 89.567106536467776, p 1.4898364962950767e-12.
    auto carsData = named({"dist", "speed"});
    auto c = cars(*carsData);
    EXPECT_EQ(ols_print_anova(c, nullptr), 0);
    for (const char* s : {"21185.458949", "11353.521051", "236.531689", "= 89.5671 [p-value 1.49e-12]"})
        EXPECT_NE(c.outputResults->find(s), std::string::npos) << s << "\n" << *c.outputResults;

    auto flat = ols(*dset, {1}, {1}, {1, 0});
    // With the constant as the only regressor nothing is explained and dfn is 0. The table is
    // still printed, but F is reported as undefined instead of being divided by zero.
    flat.tss = 10;
    flat.ess = 10;
    flat.dfn = 0;
    EXPECT_EQ(ols_print_anova(flat, nullptr), 0);
    EXPECT_NE(flat.outputResults->find("  F(0, 49) undefined\n"), std::string::npos) << *flat.outputResults;
    auto wls = m;
    wls.ci = 131;
    // Copying the model copies the shared pointer to its text. Without a new string the copy would
    // still hold the table printed for m, and the check for empty output would fail.
    wls.outputResults = std::make_shared<std::string>();
    // Under this command code the table is refused with an error code before anything is written.
    EXPECT_EQ(ols_print_anova(wls, nullptr), 8);
    EXPECT_TRUE(wls.outputResults->empty());
}

}  // namespace
}  // namespace norvatek
