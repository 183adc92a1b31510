// Every refusal of the numerical library's special functions, distribution objects, classical tests and
// descriptive statistics, with its exact text (spacing and spelling as the user sees them).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "NumericsTestSupport.h"
#include "numerics/ClassicalTests.h"
#include "numerics/Descriptive.h"
#include "numerics/DistributionObjects.h"
#include "numerics/specfun.h"

namespace norvatek {
namespace {

using test::vec;

// One call that must be refused. With the calls held as data a single loop checks them, and a new
// refusal needs only a new row.
struct Refusal {
    const char* name;
    std::function<void()> call;
    // Compared whole, so a doubled or trailing space in a message counts as a difference.
    std::string text;
};

// Runs the rows in order, handing each call to thrownText and comparing the string it gives back
// with the expected text.
void expectRefusals(const std::vector<Refusal>& cases) {
    // EXPECT rather than ASSERT, so one wrong text does not hide the rows after it.
    for (const auto& c : cases) EXPECT_EQ(test::thrownText(c.call), c.text) << c.name;
}

// The text names the function that refuses, which need not be the one called: beta(0, 1) and
// invgammap(0.5, 0) both come back with gammln's message. Adding a check of their own to these
// functions would change the text the user sees.
TEST(ThrownTextsTest, SpecialFunctions) {
    // Some rows sit just past the edge of what can be computed. 170! is about 7.26e306, while 171!
    // would exceed the largest double, about 1.8e308. x log x has its minimum of -1/e, about
    // -0.368, at x = 1/e, so -0.4 has no inverse; 0 is refused as well.
    expectRefusals({
        {"gammln(0)", [] { gammln(0); }, "bad arg in gammln"},
        {"gammln(-1)", [] { gammln(-1); }, "bad arg in gammln"},
        {"factrl(171)", [] { factrl(171); }, "factrl out of range"},
        {"factrl(-1)", [] { factrl(-1); }, "factrl out of range"},
        {"factln(-1)", [] { factln(-1); }, "negative arg in factln"},
        {"bico(3,4)", [] { bico(3, 4); }, "bad args in bico"},
        {"beta(0,1)", [] { beta(0, 1); }, "bad arg in gammln"},
        {"erfccheb(-1)", [] { erfccheb(-1); }, "erfccheb requires nonnegative argument"},
        {"gammp(0,1)", [] { gammp(0, 1); }, "bad args in gammp"},
        {"gammp(1,-1)", [] { gammp(1, -1); }, "bad args in gammp"},
        {"gammq(-1,1)", [] { gammq(-1, 1); }, "bad args in gammq"},
        {"betai(0,1,.5)", [] { betai(0, 1, 0.5); }, "Bad a or b in routine betai"},
        {"betai(1,1,1.5)", [] { betai(1, 1, 1.5); }, "Bad x in routine betai"},
        {"invgammap(.5,0)", [] { invgammap(0.5, 0); }, "bad arg in gammln"},
        {"invxlogx(0)", [] { invxlogx(0); }, "no such inverse value"},
        {"invxlogx(-0.4)", [] { invxlogx(-0.4); }, "no such inverse value"},
    });
}

// A bare constructor call makes a temporary, which is enough where the constructor itself refuses.
// In the rows for Chisqdist::cdf, KSdist::pks and KSdist::qks the object is built with acceptable
// parameters and the method refuses its argument.
TEST(ThrownTextsTest, DistributionObjects) {
    // Where a class has two rows they can pin which check wins. Paretodist(-1, -1) has two bad
    // parameters and reports alpha; with the first at 1, beta is reported. Weibulldist(-1, -1)
    // reports lambda, and gamma comes up only once the second argument is valid.
    expectRefusals({
        {"Normaldist", [] { Normaldist(0, 0); }, "bad sig in Normaldist"},
        {"Chisqdist", [] { Chisqdist(0); }, "bad nu in Chisqdist"},
        {"Chisqdist::cdf", [] { Chisqdist(1).cdf(-0.5); }, "bad x2 in Chisqdist"},
        {"Studentdist", [] { Studentdist(0, 0, 1); }, "bad sig,nu in Studentdist"},
        {"Binomialdist(10,1)", [] { Binomialdist(10, 1); }, "bad args in Binomialdist"},
        {"Binomialdist(0,.5)", [] { Binomialdist(0, 0.5); }, "bad args in Binomialdist"},
        {"Fdist", [] { Fdist(1, 0); }, "bad nu1,nu2 in Fdist"},
        {"HyperGeometricdist", [] { HyperGeometricdist(10, 0, 5); }, "bad args in HyperGeometricdist"},
        {"Betadist", [] { Betadist(1, -1); }, "bad alph,bet in Betadist"},
        {"Cauchydist", [] { Cauchydist(0, -1); }, "bad sig in Cauchydist"},
        {"DoubleExpondist", [] { DoubleExpondist(0, -1); }, "bad sigma in DoubleExpondist"},
        {"Expondist", [] { Expondist(0); }, "bad bet in Expondist"},
        {"Gammadist", [] { Gammadist(1, 0); }, "bad alph,bet in Gammadist"},
        {"Logisticdist", [] { Logisticdist(0, 0); }, "bad sig in Logisticdist"},
        {"Lognormaldist", [] { Lognormaldist(0, 0); }, "bad sig in Lognormaldist"},
        {"Paretodist(-1,-1)", [] { Paretodist(-1, -1); }, "bad alpha in Pareto Distribution"},
        {"Paretodist(1,-1)", [] { Paretodist(1, -1); }, "bad beta in paretor "},
        {"Weibulldist(-1,-1)", [] { Weibulldist(-1, -1); }, "bad lambda in Weibull distribution"},
        {"Weibulldist(-1,1)", [] { Weibulldist(-1, 1); }, "bad gamma in Weibull disttribution"},
        {"Bernoullidist", [] { Bernoullidist(1); }, "bad args in Bernoullidist"},
        {"Geometricdist", [] { Geometricdist(0); }, "bad args in Geometricdist"},
        {"NegativeBinomialdist", [] { NegativeBinomialdist(0, 0.5); }, "bad args in NegativeBinomialdist"},
        {"Poissondist", [] { Poissondist(0); }, "bad lam in Poissondist"},
        {"KSdist::pks", [] { KSdist().pks(-0.1); }, "bad z in KSdist"},
        {"KSdist::qks", [] { KSdist().qks(-0.1); }, "bad z in KSdist"},
    });
}

TEST(ThrownTextsTest, ClassicalTests) {
    // Output arguments without initial values; the test does not read them, since each call is
    // expected to throw.
    double a, b, c, d, e, f;
    // A table of one cell offers no pair of cells to compare, so it is refused although its count
    // is not zero. The table below is the opposite case: enough cells, but no observations in
    // them.
    zoridMatrix<double> oneCell{{3}};
    zoridMatrix<double> zeros{{0, 0}, {0, 0}};
    // Capturing the locals by reference is sound because expectRefusals runs the calls before it
    // returns. The refusal in the chstwo row carries gammq's text, so it comes from the function
    // that chstwo relies on for its probability.
    expectRefusals({
        {"moment n=1", [&] { moment(vec({1}), a, b, c, d, e, f); }, "n must be at least 2 in moment"},
        {"moment var=0",
         [&] {
             // Two values pass the size check; being equal they give mean 2, deviations 0 and
             // variance 0, and skew and kurtosis would divide by that variance.
             moment(vec({2, 2}), a, b, c, d, e, f);
         },
         "No skew/kurtosis when variance = 0 (in moment)"},
        {"chsone",
         [&] {
             // The first bin expects 0, so its chi-square term (3 - 0)^2 / 0 has no usable value.
             chsone(vec({3, 1}), vec({0, 4}), a, b, c, 1);
         },
         "Bad expected number in chsone"},
        {"chsone negative",
         [&] {
             // A check for zero alone would miss this one: the term (3 + 1)^2 / -1 is a finite
             // -16.
             chsone(vec({3, 1}), vec({-1, 4}), a, b, c, 1);
         },
         "Bad expected number in chsone"},
        {"chstwo df<=0", [&] { chstwo(vec({3}), vec({4}), a, b, c, 1); }, "bad args in gammq"},
        {"kendl2 1x1", [&] { kendl2(oneCell, a, b, c); }, "Error in Kendal's Test"},
        {"kendl2 zeros", [&] { kendl2(zeros, a, b, c); }, "Error in Kendal's Test"},
    });
}

TEST(ThrownTextsTest, DescriptiveStatistics) {
    double v;
    long n, p, q;
    // Two ways for a matrix to be empty: no rows but three columns, and four rows without columns.
    // The cross matrix functions for Pearson and Spearman word their refusals differently for the
    // two.
    zoridMatrix<double> empty(0, 3), noColumns(4, 0), out;
    // X has 3 rows and 2 columns. Y matches its 3 rows; shortY has 2, so it passes the checks for
    // emptiness and reaches the comparison of row counts.
    zoridMatrix<double> X{{1, 2}, {2, 3}, {4, 1}}, shortY{{1}, {2}}, Y{{1}, {2}, {3}};
    const auto none = NumVector<double>(0);
    const auto three = vec({1, 2, 3});
    const auto two = vec({1, 2});
    // The rows also fix the order of the checks. For paired samples an empty second sample gets
    // its own text although it is also shorter than the first; only {1, 2} against {1, 2, 3}
    // reaches the length refusal. In the cross matrices noColumns has 4 rows against 3 in X and Y,
    // yet the Pearson and Spearman functions report the columns, so these are checked before the
    // row counts are compared.
    expectRefusals({
        {"sample_moments", [&] { sample_moments(none, v, v, v, v); },
         "Bad sample in Sample Moments: Sample Size must be >0"},
        {"sample_moments constant",
         [&] {
             // A constant sample has variance 0 and gets the same text as moment does in the
             // classical tests.
             sample_moments(vec({2, 2, 2}), v, v, v, v);
         },
         "No skew/kurtosis when variance = 0 (in moment)"},
        {"sample_mean_abs_dev", [&] { sample_mean_abs_dev(none, v); },
         "Bad n in Sample Moments: Sample Size must be >0"},
        {"sample_median", [&] { sample_median(none, n, v); },
         "Error Calcuating Sample Median: check sample size"},
        {"sample_percentile n", [&] { sample_percentile(none, 50, v); },
         "Error in sample percentile calculations: sample size n is 0"},
        {"sample_percentile p", [&] { sample_percentile(three, 100.5, v); },
         "Error in sample percentile calculations: incorrect p; must be between 1 and 100<=0"},
        {"covariance2 n", [&] { covariance2(none, three, n); },
         "Error in 2 sample covariance calculations: sample size n is 0"},
        {"covariance2 y empty", [&] { covariance2(three, none, n); },
         "Error in 2 sample covariance calculations: sample size for Sample 2 variable is 0"},
        {"covariance2 y short", [&] { covariance2(three, two, n); },
         "Error in 2 sample covariance calculations: check sample size for  Sample 2 variable"},
        {"pearson2 n", [&] { pearson2(none, three); },
         "Error in 2 sample Pearson  Product-Moment Correlation Coefficient calculations: sample size is 0"},
        {"pearson2 y empty", [&] { pearson2(three, none); },
         "Error in 2 sample Pearson  Product-Moment Correlation Coefficient calculations: sample  size  for "
         "Sample 2 variable is 0"},
        {"pearson2 y short", [&] { pearson2(three, two); },
         "Error in 2 sample Pearson  Product-Moment Correlation Coefficient calculations:  check sample size "
         "for Sample 2 variable"},
        {"spearman2 n", [&] { spearman2(none, three, n); },
         "Error in 2 sample Spearman Rank-Correlation Coefficient calculations: sample size is =0"},
        {"spearman2 y empty", [&] { spearman2(three, none, n); },
         "Error in 2 sample Spearman Rank-Correlation Coefficient calculations: sample size for Sample 2 "
         "variable is 0"},
        {"spearman2 y short", [&] { spearman2(three, two, n); },
         "Error in 2 sample Spearman Rank-Correlation Coefficient calculations: check sample size for Sample "
         "2 "
         "variable"},
        {"covariance_matrix", [&] { covariance_matrix(empty, n, p, out); },
         "Error in Covariance calculations: matrix size is 0"},
        {"pearson_matrix", [&] { pearson_matrix(noColumns, out); },
         "Error in Pearson Product-Moment Correlation calculations: check sample sizes"},
        {"spearman_matrix", [&] { spearman_matrix(empty, out); },
         "Error in  Spearman Correlation calculations: check sample size"},
        {"cross_covariance_matrix", [&] { cross_covariance_matrix(X, noColumns, out); },
         "Error in  Pearson Product-Moment Correlation calculations: check sample sizes or number of "
         "samples(variables)"},
        {"cross_covariance_matrix short Y", [&] { cross_covariance_matrix(X, shortY, out); },
         "Error in  Pearson Product-Moment Correlation calculations: check sample sizes or number of "
         "samples(variables)"},
        {"pearson_cross_matrix n", [&] { pearson_cross_matrix(empty, Y, out); },
         "Error in Pearson  Product-Moment Cross-Correlation Coefficient calculations: check sample size"},
        {"pearson_cross_matrix p", [&] { pearson_cross_matrix(noColumns, Y, out); },
         "Error in Pearson  Product-Moment Cross-Correlation Coefficient calculations: check number of "
         "variables in Sample 1"},
        {"pearson_cross_matrix q", [&] { pearson_cross_matrix(X, noColumns, out); },
         "Error in Pearson  Product-Moment Cross-Correlation Coefficient calculations: check number of "
         "variables in Sample 2"},
        {"pearson_cross_matrix short Y", [&] { pearson_cross_matrix(X, shortY, out); },
         "Error in Pearson  Product-Moment Cross-Correlation Coefficient calculations: check sample sizes"},
        {"spearman_cross_matrix n", [&] { spearman_cross_matrix(empty, Y, n, p, q, out); },
         "Error in Spearman's rank cross-correlation matrix calculations: checke sample size"},
        {"spearman_cross_matrix p", [&] { spearman_cross_matrix(noColumns, Y, n, p, q, out); },
         "Error in Spearman's rank cross-correlation matrix calculations: number of columns in set 1 is 0 or "
         "not equal to the number of columns in  Sample 2"},
        {"spearman_cross_matrix q", [&] { spearman_cross_matrix(X, noColumns, n, p, q, out); },
         "Error in Spearman's rank cross-correlation matrix calculations: number of columns in set 2 is 0  "
         "or "
         "not equals to number on Sample 1"},
        {"spearman_cross_matrix short Y", [&] { spearman_cross_matrix(X, shortY, n, p, q, out); },
         "Error in Pearson  Spearman's rank cross-correlation matrixcalculations:  check Sample size in "
         "Sample 2"},
    });
    // A refusal leaves the data sets untouched.
    EXPECT_EQ(X[0][0], 1.0);
}

}  // namespace
}  // namespace norvatek
