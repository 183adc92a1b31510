// The hypothesis-test dispatcher: all forty named tests on small fixtures, the summary block, refusals and
// failures. Expected values come from base R 4.x and scipy 1.x; each row of the table names the call.
// Fixture columns (10 rows):
//   x <- c(5.1, 4.9, 6.2, 5.7, 6.0, 5.5, 4.8, 5.9, 5.3, 6.4)
//   y <- c(4.2, 5.0, 4.7, 5.3, 4.4, 4.9, 5.1, 5.65, 4.6, 5.2)
//   y3 <- y + 0.03 (no value shared with x)
//   z <- c(2.3, 1.9, 3.1, 2.8, 2.2, 2.6, 3.4, 2.0, 2.9, 2.5)
//   w <- c(7.1, 6.4, 8.2, 7.7, 6.9, 7.3, 8.8, 6.1, 7.9, 7.0)
//   obs <- c(8, 12, 10, 9, 11, 7, 13, 10, 9, 11)
//   exp <- rep(10, 10)
//   bins2 <- c(10, 9, 12, 11, 8, 10, 12, 9, 11, 8)
//   c1 <- c(12, 5, 9, 7, 14, 6, 8, 10, 11, 4)
//   c2 <- c(7, 9, 6, 12, 5, 10, 8, 6, 9, 11)
//   prop <- c(1, 0, 1, 1, 0, 1, 1, 0, 1, 1)
//   u <- c(-0.8, 0.3, 0.5, -0.2, 0.9, -0.6, 0.1, 0.7, -0.4, -0.9)
//   v <- c(0.2, -0.7, 0.6, 0.4, -0.3, 0.8, -0.5, -0.1, 0.9, -0.6)
// Matrices are compared row by row (R prints them column by column).
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "LocaleFree.h"
#include "distributions/Messages.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

namespace norvatek {
namespace {

using Columns = std::map<std::string, std::vector<std::string>>;

// Rows from columns of equal length.
std::vector<TextRow> rowsOf(const Columns& columns) {
    std::vector<TextRow> rows(columns.begin()->second.size());
    for (const auto& [name, cells] : columns)
        for (std::size_t i = 0; i < cells.size(); ++i) rows[i][name] = cells[i];
    return rows;
}

const std::vector<TextRow>& tenRows() {
    static const std::vector<TextRow> rows = rowsOf({
        {"x", {"5.1", "4.9", "6.2", "5.7", "6.0", "5.5", "4.8", "5.9", "5.3", "6.4"}},
        {"y", {"4.2", "5.0", "4.7", "5.3", "4.4", "4.9", "5.1", "5.65", "4.6", "5.2"}},
        {"z", {"2.3", "1.9", "3.1", "2.8", "2.2", "2.6", "3.4", "2.0", "2.9", "2.5"}},
        {"w", {"7.1", "6.4", "8.2", "7.7", "6.9", "7.3", "8.8", "6.1", "7.9", "7.0"}},
        {"obs", {"8", "12", "10", "9", "11", "7", "13", "10", "9", "11"}},
        {"exp", {"10", "10", "10", "10", "10", "10", "10", "10", "10", "10"}},
        {"bins2", {"10", "9", "12", "11", "8", "10", "12", "9", "11", "8"}},
        {"c1", {"12", "5", "9", "7", "14", "6", "8", "10", "11", "4"}},
        {"c2", {"7", "9", "6", "12", "5", "10", "8", "6", "9", "11"}},
        {"prop", {"1", "0", "1", "1", "0", "1", "1", "0", "1", "1"}},
        {"u", {"-0.8", "0.3", "0.5", "-0.2", "0.9", "-0.6", "0.1", "0.7", "-0.4", "-0.9"}},
        {"v", {"0.2", "-0.7", "0.6", "0.4", "-0.3", "0.8", "-0.5", "-0.1", "0.9", "-0.6"}},
        {"y3", {"4.23", "5.03", "4.73", "5.33", "4.43", "4.93", "5.13", "5.68", "4.63", "5.23"}},
    });
    return rows;
}

// McNemar's discordant counts and the tea-tasting table: matrix(c(3, 1, 1, 3), 2).
const std::vector<TextRow>& twoRows() {
    static const std::vector<TextRow> rows =
        rowsOf({{"mx", {"10", "5"}}, {"my", {"3", "15"}}, {"fa", {"3", "1"}}, {"fb", {"1", "3"}}});
    return rows;
}

// t3 <- matrix(c(3, 1, 4, 2, 6, 1, 5, 2, 7), 3, byrow = TRUE): columns t1, t2, t3.
const std::vector<TextRow>& threeRows() {
    static const std::vector<TextRow> rows =
        rowsOf({{"t1", {"3", "2", "5"}}, {"t2", {"1", "6", "2"}}, {"t3", {"4", "1", "7"}}});
    return rows;
}

// Six blocks of three treatments whose Friedman statistic is 1: the upper tail (0.6065) is above one half.
const std::vector<TextRow>& sixBlocks() {
    static const std::vector<TextRow> rows = rowsOf({{"b1", {"3", "2", "3", "1", "3", "1"}},
                                                     {"b2", {"2", "3", "2", "3", "1", "2"}},
                                                     {"b3", {"1", "1", "1", "2", "2", "3"}}});
    return rows;
}

struct Expect {
    const char* label;
    std::vector<double> values;  // one number, or a matrix row by row
    double tolerance;
};

struct Row {
    const char* name;
    const std::vector<TextRow>& (*data)();
    std::vector<std::string> sample1, sample2;
    std::optional<double> statistic;
    std::optional<std::string> toTest;
    const char* call;
    std::vector<Expect> expected;
    std::vector<const char*> absent = {};
};

constexpr double kTight = 1e-9;
constexpr double kErfcc = 1e-6;  // kernels that use the Chebyshev-fitted complementary error function
constexpr double kTable = 2e-3;  // rank tests read tail tables of a few digits

const std::vector<double> kCovXYZ = {0.304,
                                     0.044,
                                     -0.021777777777777788,
                                     0.044,
                                     0.19247222222222221,
                                     -0.0098333333333334213,
                                     -0.021777777777777788,
                                     -0.0098333333333334213,
                                     0.23566666666666666};
const std::vector<double> kCorXYZ = {1, 0.18189964622077462,   -0.081363138100974217, 0.18189964622077462,
                                     1, -0.046170826770870525, -0.081363138100974217, -0.046170826770870525,
                                     1};
const std::vector<double> kSpearmanXYZ = {
    1, 0.15151515151515149,  -0.066666666666666666, 0.15151515151515149,
    1, -0.04242424242424242, -0.066666666666666666, -0.04242424242424242,
    1};

const std::vector<Row>& table() {
    static const std::vector<Row> rows = {
        {"McNemar Test",
         twoRows,
         {"mx"},
         {"my"},
         {},
         {},
         "pchisq(0.64, 1) and its complement; the two-tail line shows the upper tail",
         {{"Chi-Square Statistic-Corrected:", {0.64}, kTight},
          {"Left Tail Probability:", {0.57628920283320662}, kTight},
          {"Right Tail Probability:", {0.42371079716679338}, kTight},
          {"Two Tails Probability:", {0.42371079716679338}, kTight}}},
        {"Chi-Square Test of Homogeneity for Proportions",
         tenRows,
         {"obs"},
         {"bins2"},
         {},
         {},
         "scipy: sum((obs-bins2)^2/(obs+bins2)), stats.chi2.sf(chi, 9)",
         {{"Right Tail Probability:", {0.9716294599287105}, kTight},
          {"Chi-Square Statistic:", {2.8020235973177154}, kTight},
          {"Degrees of Freedom:", {9}, 0}}},
        {"Chi-Square Test of Variance: One Sample - Known Distribution",
         tenRows,
         {"obs"},
         {"exp"},
         {},
         {},
         "chisq.test(obs, p = rep(0.1, 10))",
         {{"Right Tail Probability:", {0.96429497268508912}, kTight},
          {"Chi-Square Statistic:", {3}, kTight},
          {"Degrees of Freedom:", {9}, 0}}},
        {"Chi-Square Test of Variance: One Sample - Known Variance",
         tenRows,
         {"x", "y", "z"},
         {},
         0.25,
         {},
         "pchisq(9 * var(x) / 0.25, 9) and its complement; cov(cbind(x, y, z))",
         {{"Left Tail Probability:", {0.72043299617226508}, kTight},
          {"Right Tail Probability:", {0.27956700382773492}, kTight},
          {"Two-Tail Probability:", {2 * 0.27956700382773492}, kTight},
          {"Covariance Matrix:", kCovXYZ, kTight}}},
        {"F-Test of Variance: Two Samples",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "var.test(x, y): p.value; pf(var(x)/var(y), 9, 9) and its complement",
         {{"Two-Tail Probability:", {0.5066369926511598}, kTight},
          {"Left Tail Probability:", {0.7466815036744201}, kTight},
          {"Right Tail Probability:", {0.2533184963255799}, kTight},
          {"F Statistic:", {1.5794486938952239}, kTight}}},
        // The paired routine: the test's name says paired samples.
        {"T-Test: Paired Samples With Equal Variances",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "t.test(x, y, paired = TRUE)",
         {{"Two-Tail Probability:", {0.0086627108786381576}, kTight},
          {"T-Test Statistic:", {3.3398157527258499}, kTight}}},
        {"T-Test: Independent Two Samples With Equal Variances",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "t.test(x, y, var.equal = TRUE) two.sided, less, greater",
         {{"Two-Tail Probability:", {0.0072090503578629847}, kTight},
          {"Left Tail Probability:", {0.99639547482106849}, kTight},
          {"Right Tail Probability:", {0.0036045251789314924}, kTight}}},
        {"T-Test: Independent Two Samples With Unequal Variances",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "t.test(x, y)",
         {{"Two-Tail Probability:", {0.0075139100413086695}, kTight},
          {"T-Test Statistic:", {3.0293977291643119}, kTight}}},
        {"T-Test: Two Paired Samples With Unequal Variances",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "t.test(x, y, paired = TRUE)",
         {{"Two-Tail Probability:", {0.0086627108786381576}, kTight},
          {"T-Test Statistic:", {3.3398157527258499}, kTight}}},
        {"T-Test: One Sample With Known Mean",
         tenRows,
         {"x"},
         {},
         5.2,
         {},
         "t.test(x, mu = 5.2) two.sided, less, greater",
         {{"Two-Tail Probability:", {0.057225792598719301}, kTight},
          {"Left Tail Probability:", {0.9713871037006403}, kTight},
          {"Right Tail Probability:", {0.02861289629935965}, kTight}}},
        {"Z-Test for Proportion",
         tenRows,
         {"prop"},
         {},
         {},
         "0.5",
         "l <- pnorm(0.5, 0.7, sqrt(0.7 * 0.3 / 10)); 2 min(l, 1 - l), l, 1 - l",
         {{"Two-Tail Probability:", {0.16754627748861739}, kTight},
          {"Left Tail Probability:", {0.083773138744308695}, kTight},
          {"Right Tail Probability:", {0.9162268612556913}, kTight}}},
        {"Z-Test for Means: Known Variance",
         tenRows,
         {"x"},
         {},
         0.25,
         "5.5",
         "l <- pnorm(5.5, mean(x), sqrt(0.25 / 10))",
         {{"Two-Tail Probability:", {0.61288162341323627}, kTight},
          {"Left Tail Probability:", {0.30644081170661813}, kTight},
          {"Right Tail Probability:", {0.69355918829338181}, kTight},
          {"Mean:", {5.58}, kTight}}},
        {"Z-Test for Means: Unknown Variance",
         tenRows,
         {"x"},
         {},
         {},
         "5.5",
         "l <- pnorm(5.5, mean(x), sd(x) / sqrt(10))",
         {{"Two-Tail Probability:", {0.64635519553948984}, kTight},
          {"Left Tail Probability:", {0.32317759776974492}, kTight},
          {"Right Tail Probability:", {0.67682240223025514}, kTight},
          {"Mean:", {5.58}, kTight}}},
        {"Chi-Square Goodness of Fit",
         tenRows,
         {"obs"},
         {"exp"},
         {},
         {},
         "chisq.test(obs, p = rep(0.1, 10))",
         {{"Two Tail Probability:", {0.96429497268508912}, kTight},
          {"Chi-Square Statistic:", {3}, kTight},
          {"Degrees of Freedom:", {9}, 0}}},
        {"Chi-square Test: Two Samples",
         tenRows,
         {"obs"},
         {"bins2"},
         {},
         {},
         "scipy: stats.chi2.sf(sum((obs-bins2)^2/(obs+bins2)), 9)",
         {{"Two Tail Probability:", {0.9716294599287105}, kTight},
          {"Chi-Square Statistic:", {2.8020235973177154}, kTight},
          {"Degrees of Freedom:", {9}, 0}}},
        {"Chi-square Test: Multiple Samples",
         tenRows,
         {"c1", "c2"},
         {},
         {},
         {},
         "chisq.test(cbind(c1, c2), correct = FALSE); sqrt(X2 / (X2 + N))",
         {{"Two Tail Probability:", {0.12036690658595738}, kTight},
          {"Chi-Square Statistic:", {14.055435292490122}, kTight},
          {"Degrees of Freedom:", {9}, 0},
          {"Contingency Coefficient:", {0.2770963695553457}, kTight}}},
        {"Cramer V",
         tenRows,
         {"c1", "c2"},
         {},
         {},
         {},
         "chisq.test(cbind(c1, c2), correct = FALSE); sqrt(X2 / N)",
         {{"Cramer'V Statistic:", {0.28838907082027326}, kTight},
          {"Two Tail Probability:", {0.12036690658595738}, kTight},
          {"Degrees of Freedom:", {9}, 0},
          {"Contingency Coefficient:", {0.2770963695553457}, kTight}}},
        {"Friedman Ranks Test: Two-Way",
         tenRows,
         {"x", "y", "z"},
         {},
         {},
         {},
         "friedman.test(cbind(x, y, z))$p.value (the upper tail)",
         {{"Two Tail Probability:", {0.00022486732417884819}, kTight},
          {"Friedman Fr-Statistic:", {16.8}, kTight}}},
        {"Friedman Ranks Test: Two-Way",
         sixBlocks,
         {"b1", "b2", "b3"},
         {},
         {},
         {},
         "friedman.test(cbind(b1, b2, b3))$p.value",
         {{"Two Tail Probability:", {0.60653065971263342}, kTight},
          {"Friedman Fr-Statistic:", {1.0}, kTight}}},
        {"Fisher Exact Test: 2x2 or IxJ Table",
         twoRows,
         {"fa", "fb"},
         {},
         {},
         {},
         "fisher.test(matrix(c(3, 1, 1, 3), 2)) two.sided, less, greater",
         {{"Two Tail Probability:", {0.48571428571428582}, kTight},
          {"Left Tail Probability:", {0.98571428571428577}, kTight},
          {"Right Tail Probability:", {0.24285714285714288}, kTight},
          // R finds the estimate with uniroot's default tolerance.
          {"Fisher Exact Statistic:", {6.4083088670057879}, 2e-5}}},
        // A table larger than 2 x 2 has one p-value and no left tail.
        {"Fisher Exact Test: 2x2 or IxJ Table",
         threeRows,
         {"t1", "t2", "t3"},
         {},
         {},
         {},
         "fisher.test(t3)",
         {{"Two Tail Probability:", {0.08704383759076538}, 1e-7},
          {"Right Tail Probability:", {0.08704383759076538}, 1e-7},
          {"Fisher Exact Statistic:", {1}, 0}},
         {"Left Tail Probability:"}},
        {"Kendall's Tau: Two samples",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "cor.test(x, y, method = \"kendall\", exact = FALSE, continuity = FALSE)",
         {{"Two Tail Probability:", {0.65472084601857705}, kErfcc},
          {"Kendal's Tau Statistic:", {0.1111111111111111}, kTight}}},
        {"Kendall's Tau: Contingency Table",
         threeRows,
         {"t1", "t2", "t3"},
         {},
         {},
         {},
         "scipy: stats.kendalltau(variant='b') on the expanded table; p from z = tau / sqrt((4N + 10)/(9N(N "
         "- 1)))",
         {{"Two Tail Probability:", {0.7626042296140297}, kErfcc},
          {"Kendal's Tau Statistic:", {0.038219661747935424}, kTight}}},
        {"Kolmogorov Smirnov: One Sample - Normality Test",
         tenRows,
         {"x"},
         {},
         {},
         {},
         "scipy: stats.kstest((x - mean) / sd, 'norm'); special.kolmogorov((sqrt(n) + 0.12 + 0.11/sqrt(n)) "
         "D)",
         {{"Kolmogorov Smirnov's d:", {0.11917114249347949}, kErfcc},
          {"Two Tail Probability:", {0.9976376369790525}, 1e-5}}},
        {"Kolmogorov Smirnov: Two Samples - Same Distribution",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "scipy: stats.ks_2samp(x, y); special.kolmogorov((en + 0.12 + 0.11/en) D), en = sqrt(5)",
         {{"Kolmogorov Smirnov's d:", {0.5}, kTight},
          {"Two Tail Probability:", {0.1108403374132281}, kTight}}},
        {"Kolmogorov Smirnov: Uniform Theoretical Model",
         tenRows,
         {"u"},
         {"v"},
         {},
         {},
         "Python: quadrant counts against the uniform square [-1, 1]^2; special.kolmogorov",
         {{"Kolmogorov Smirnov's d:", {0.18}, kTight},
          {"Two Tail Probability:", {0.910036104361639}, kTight}}},
        {"Kolmogorov Smirnov: Two 2-Dimensional Samples",
         tenRows,
         {"x", "z"},
         {"y", "z"},
         {},
         {},
         "Python: quadrant counts of (x, z) and (y, z); special.kolmogorov",
         {{"Kolmogorov Smirnov's d:", {0.5}, kTight},
          {"Two Tail Probability:", {0.10081250348447425}, kTight}}},
        {"Kruskal-Wallis Test",
         tenRows,
         {"x", "y", "z"},
         {},
         {},
         {},
         "kruskal.test(list(x, y, z))",
         {{"Right Tail Probability:", {1.5923796954325531e-05}, kTight},
          {"Kruskal Wallis KW:", {22.095391807658057}, kTight}}},
        {"Mann-Whitney U Test",
         tenRows,
         {"x"},
         {"y3"},
         {},
         {},
         "U = sum(outer(x, y3, \"<\")); 1 - pwilcox(U - 1, 10, 10), pwilcox(U, 10, 10)",
         {{"Mann-Whitney U:", {19}, 0},
          {"Left Tail Probability:", {0.99265517763969779}, kTable},
          {"Right Tail Probability:", {0.0092716880642577243}, kTable},
          {"Two-Tail Probability:", {2 * 0.0092716880642577243}, 2 * kTable}}},
        {"Pearson Test-Linear Correlation",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "cor.test(x, y)",
         {{"Two-Tail Probability:", {0.61500090125609053}, kTight},
          {"Pearson's r Statistic:", {0.18189964622077462}, kTight}}},
        {"Pearson-Product-Moment: Two Samples Correlation",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "cor(x, y)",
         {{"Pearson's r Statistic:", {0.18189964622077462}, kTight}}},
        {"Pearson product-moment correlation matrix: k Samples",
         tenRows,
         {"x", "y", "z"},
         {},
         {},
         {},
         "cor(cbind(x, y, z))",
         {{"Pearson's Correlation Matrix:", kCorXYZ, kTight}}},
        {"Pearson-Product-Moment Cross-Correlation Matrix",
         tenRows,
         {"x", "z"},
         {"y", "w"},
         {},
         {},
         "cor(cbind(x, z), cbind(y, w))",
         {{"Pearson's Cross Correlation Matrix:",
           {0.18189964622077462, -0.20114373423267898, -0.046170826770870525, 0.97884010490552986},
           kTight}}},
        {"Pearson Correlation Coefficient Test",
         tenRows,
         {"x"},
         {},
         0.5,
         {},
         "t <- 0.5 * sqrt(8 / 0.75); 2 * pt(-t, 8), pt(t, 8), 1 - pt(t, 8)",
         {{"Two-Tail Probability:", {0.14111328125000003}, kTight},
          {"Left Tail Probability:", {0.929443359375}, kTight},
          {"Right Tail Probability:", {0.070556640625}, kTight},
          {"Pearson's Correlation Coefficient:", {0.5}, 0}}},
        {"Sign Test: One Sample",
         tenRows,
         {"x"},
         {},
         5.3,
         {},
         "6 of 9 values above 5.3: pbinom(6, 9, 0.5), 1 - pbinom(5, 9, 0.5)",
         {{"Left Tail Probability:", {0.91015625}, kTight},
          {"Right Tail Probability:", {0.25390625}, kTight},
          {"Two-Tail Probability:", {0.5078125}, kTight},
          {"Median Value:", {5.3}, 0}}},
        {"Spearman Rank-Order Correlation Coefficient",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "cor.test(x, y, method = \"spearman\", exact = FALSE); D = sum((rank(x) - rank(y))^2) with its "
         "normal "
         "score (scipy special.erfc)",
         {{"Two-Tail Probability of D:", {0.6494362837267547}, kErfcc},
          {"Two-Tail Tail Probability of rs:", {0.67606517599785376}, kTight},
          {"D Statistic:", {140}, kTight}}},
        {"Spearman Rank-Correlation Coefficient: Two Samples",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "cor(x, y, method = \"spearman\")",
         {{"Spearman rs:", {0.15151515151515149}, kTight}}},
        {"Spearman Rank-Correlation Matrix",
         tenRows,
         {"x", "y", "z"},
         {},
         {},
         {},
         "cor(cbind(x, y, z), method = \"spearman\")",
         {{"Spearman Rank-Correlation Matrix:", kSpearmanXYZ, kTight}}},
        {"Spearman Rank-Cross Correlation Matrix",
         tenRows,
         {"x", "z"},
         {"y", "w"},
         {},
         {},
         "cor(cbind(x, z), cbind(y, w), method = \"spearman\")",
         {{"Spearman Rank-Cross Correlation Matrix:",
           {0.15151515151515149, -0.2121212121212121, -0.04242424242424242, 0.9757575757575756},
           kTight}}},
        {"Spearman Rank Correlation Coefficient Test",
         tenRows,
         {"x"},
         {},
         0.5,
         {},
         "n = 10 is beyond the exact tables: t <- 0.5 * sqrt(8 / 0.75); 2 * pt(-t, 8), pt(t, 8), 1 - pt(t, "
         "8)",
         {{"Two-Tail Probability:", {0.14111328125000003}, kTight},
          {"Left Tail Probability:", {0.929443359375}, kTight},
          {"Right Tail Probability:", {0.070556640625}, kTight},
          {"r Statistic:", {0.5}, 0}}},
        {"Wilcoxon-Signed Rank Test",
         tenRows,
         {"x"},
         {},
         5.33,
         {},
         "T = 40: psignrank(40, 10), 1 - psignrank(39, 10)",
         {{"e Statistic:", {40}, 0},
          {"Left Tail Probability:", {0.9033203125}, kTable},
          {"Right Tail Probability:", {0.1162109375}, kTable},
          {"Two-Tail Probability:", {0.232421875}, 2 * kTable}}},
        {"Wilcoxon-Signed Rank Test: Paired Samples",
         tenRows,
         {"x"},
         {"y"},
         {},
         {},
         "d <- y - x; T+ = 4: psignrank(4, 10), 1 - psignrank(3, 10)",
         {{"T+ Statistic:", {4}, 0},
          {"Left Tail Probability:", {0.0068359375}, kTable},
          {"Right Tail Probability:", {0.9951171875}, kTable},
          {"Two-Tail Probability:", {0.013671875}, 2 * kTable}}},
    };
    return rows;
}

std::vector<double> valuesOf(const nlohmann::ordered_json& v) {
    if (v.is_number()) return {v.get<double>()};
    if (v.is_array() && v.size() == 1 && v[0].is_array()) return v[0].get<std::vector<double>>();
    return {};
}

TEST(HypothesisTestDispatcher, EveryNamedTestAgreesWithTheReference) {
    std::set<std::string> names;
    for (const Row& row : table()) {
        SCOPED_TRACE(std::string(row.name) + " -- " + row.call);
        names.insert(row.name);
        platform::RecordingAlerts alerts;
        ZoridStatDistributions distributions;
        bool flag = false;
        distributions.calculateTestStatistics(row.data(), row.name, row.sample1, row.sample2, std::nullopt,
                                              row.statistic, row.toTest, flag);
        EXPECT_FALSE(flag);
        EXPECT_TRUE(alerts.empty()) << (alerts.empty() ? "" : alerts.last().informativeText);
        const nlohmann::ordered_json& entry = distributions.statisticsDict()[row.name];
        ASSERT_TRUE(entry.is_object());
        EXPECT_EQ(entry.size(), row.expected.size());
        for (const Expect& e : row.expected) {
            ASSERT_TRUE(entry.contains(e.label)) << e.label;
            const std::vector<double> actual = valuesOf(entry[e.label]);
            ASSERT_EQ(actual.size(), e.values.size()) << e.label;
            for (std::size_t i = 0; i < actual.size(); ++i)
                EXPECT_NEAR(actual[i], e.values[i], e.tolerance) << e.label;
        }
        for (const char* label : row.absent) EXPECT_FALSE(entry.contains(label)) << label;
    }
    EXPECT_EQ(names.size(), 40u);
}

struct Request {
    ZoridStatDistributions distributions;
    bool flag = false;
    void operator()(const std::vector<TextRow>& rows, const std::string& name, std::vector<std::string> s1,
                    std::vector<std::string> s2, std::optional<double> statistic = {},
                    std::optional<std::string> toTest = {}) {
        distributions.calculateTestStatistics(rows, name, s1, s2, std::nullopt, statistic, toTest, flag);
    }
    const nlohmann::ordered_json& entry(const std::string& name) const {
        return distributions.statisticsDict()[name];
    }
    const nlohmann::ordered_json& summary() const { return entry("Diagnosis and Basic Tests"); }
};

TEST(HypothesisTestDispatcher, SummaryBlockDescribesTheSamplesAndReplacesTheProperties) {
    platform::RecordingAlerts alerts;
    Request run;
    run(tenRows(), "T-Test: Independent Two Samples With Equal Variances", {"x"}, {"y"});
    ASSERT_FALSE(run.flag);
    // numpy on x: cov(x, y)[0, 1], mean, var(ddof=1), mean(z^3), mean(z^4) - 3 with z = (x -
    // mean)/sd(ddof=1), mean |x - mean|, median, percentile 25 and 75 (R quantile type 7); Welch: t.test(x,
    // y).
    const nlohmann::ordered_json& D = run.summary();
    const std::pair<const char*, double> expected[] = {
        {"Covariance:", 0.04400000000000016},
        {"Two-Tail Probability:", 0.0075139100413086695},
        {"Right Tail Probability:", 0.0037569550206543348},
        {"Left Tail Probability:", 0.99624304497934568},
        {"Average:", 5.58},
        {"Variance:", 0.30400000000000016},
        {"Skewness:", -0.014175424097539756},
        {"Kurtosis:", -1.6096225761772858},
        {"Average Deviation:", 0.46000000000000013},
        {"Median:", 5.6},
        {"First Quartile:", 5.15},
        {"Third Quartile:", 5.975},
    };
    EXPECT_EQ(D.size(), std::size(expected));
    for (const auto& [label, value] : expected) EXPECT_NEAR(D[label].get<double>(), value, kTight) << label;
    // The properties hold the Welch probabilities; the test's own entry keeps the pooled ones.
    EXPECT_NEAR(*run.distributions.twoTailsProb(), 0.0075139100413086695, kTight);
    EXPECT_NEAR(run.entry("T-Test: Independent Two Samples With Equal Variances")["Two-Tail Probability:"]
                    .get<double>(),
                0.0072090503578629847, kTight);
    EXPECT_NEAR(*run.distributions.averageView(), 5.58, kTight);
    EXPECT_NEAR(*run.distributions.thirdQuartileView(), 5.975, kTight);

    // Two sets of columns: their Pearson cross-correlations, row by row.
    run(tenRows(), "Pearson-Product-Moment: Two Samples Correlation", {"x", "z"}, {"y", "w"});
    ASSERT_EQ(run.distributions.covarianceMatrix().size(), 1u);
    EXPECT_NEAR(run.summary()["Covariance Matrix:"][0][3].get<double>(), 0.97884010490552986, kTight);

    // Samples of different lengths: no covariance and no Welch test; the test's probabilities stay.
    std::vector<TextRow> rows = tenRows();
    rows[3]["y"] = ".";
    run(rows, "T-Test: Independent Two Samples With Equal Variances", {"x"}, {"y"});
    EXPECT_FALSE(run.flag);
    EXPECT_FALSE(run.summary().contains("Covariance:"));
    EXPECT_EQ(*run.distributions.twoTailsProb(),
              run.entry("T-Test: Independent Two Samples With Equal Variances")["Two-Tail Probability:"]
                  .get<double>());
    EXPECT_TRUE(alerts.empty());
}

// The stop button (here: the first poll asks to stop) ends the exact test of a large table: the run is
// marked failed, no probability is stored, and the next run completes.
TEST(HypothesisTestDispatcher, StopEndsALargeFisherTableCleanly) {
    platform::RecordingAlerts alerts;
    Columns columns;
    std::vector<std::string> names;
    for (int c = 0; c < 5; ++c) {
        names.push_back("t" + std::to_string(c));
        for (int r = 0; r < 5; ++r) columns[names.back()].push_back(std::to_string(2 + (3 * r + 2 * c) % 4));
    }
    const char* fisher = "Fisher Exact Test: 2x2 or IxJ Table";
    const auto previous = platform::setResponsivenessHook([] { platform::requestStop(); });
    Request stopped;
    {
        const platform::StopScope running;
        EXPECT_THROW(stopped(rowsOf(columns), fisher, names, {}), platform::StopRequestedError);
    }
    platform::setResponsivenessHook(previous);
    EXPECT_TRUE(stopped.flag);
    EXPECT_TRUE(stopped.entry(fisher).is_string());  // still the description: no probability
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;

    const platform::StopScope running;  // a new run starts without the old request
    Request next;
    next(twoRows(), fisher, {"fa", "fb"}, {});
    EXPECT_FALSE(next.flag);
    EXPECT_TRUE(next.entry(fisher).is_object());
}

// A 2 x 2 table whose first cell is the largest its margins allow (a zero off the diagonal) has an infinite
// odds-ratio estimate; its p-values stand and are stored with it. Before, the test was refused as giving
// "no finite value" for the statistic. R: fisher.test(m) two.sided, less, greater; estimate Inf.
TEST(HypothesisTestDispatcher, FisherTableWithAZeroOffTheDiagonalHasAnInfiniteEstimate) {
    platform::RecordingAlerts alerts;
    const struct {
        const char* call;
        std::vector<std::string> fa, fb;  // the table's columns
        double both, left, right;
    } cases[] = {
        {"matrix(c(12, 0, 3, 9), 2)", {"12", "0"}, {"3", "9"}, 0.00033651904697805894, 1, 0.00016825952348902944},
        {"matrix(c(31, 0, 21, 32), 2)", {"31", "0"}, {"21", "32"}, 2.7886616082264074e-09, 1,
         2.0363141082165294e-09},
        {"matrix(c(5, 0, 0, 5), 2)", {"5", "0"}, {"0", "5"}, 0.0079365079365079395, 1, 0.003968253968253968},
    };
    const char* fisher = "Fisher Exact Test: 2x2 or IxJ Table";
    for (const auto& c : cases) {
        Request run;
        run(rowsOf({{"fa", c.fa}, {"fb", c.fb}}), fisher, {"fa", "fb"}, {});
        EXPECT_FALSE(run.flag) << c.call;
        EXPECT_TRUE(alerts.empty()) << c.call << ": " << alerts.last().informativeText;
        const auto& entry = run.entry(fisher);
        ASSERT_TRUE(entry.is_object()) << c.call;
        EXPECT_EQ(entry["Fisher Exact Statistic:"].get<double>(), std::numeric_limits<double>::infinity()) << c.call;
        EXPECT_NEAR(entry["Two Tail Probability:"].get<double>(), c.both, 1e-9 * c.both) << c.call;
        EXPECT_NEAR(entry["Left Tail Probability:"].get<double>(), c.left, 1e-12) << c.call;
        EXPECT_NEAR(entry["Right Tail Probability:"].get<double>(), c.right, 1e-9 * c.right) << c.call;
    }
}

TEST(HypothesisTestDispatcher, UnknownNameRefreshesOnlyTheSummary) {
    platform::RecordingAlerts alerts;
    Request run;
    const nlohmann::ordered_json description = run.entry("McNemar Test");
    run(tenRows(), "No Such Test", {"x"}, {"y"});
    EXPECT_FALSE(run.flag);
    EXPECT_TRUE(alerts.empty());
    EXPECT_NEAR(run.summary()["Average:"].get<double>(), 5.58, kTight);
    EXPECT_FALSE(run.distributions.statisticsDict().contains("No Such Test"));
    EXPECT_EQ(run.entry("McNemar Test"), description);
}

TEST(HypothesisTestDispatcher, FrameRefusals) {
    platform::RecordingAlerts alerts;
    Request run;
    // One row, whatever the test.
    run({tenRows()[0]}, "McNemar Test", {"x"}, {"y"});
    EXPECT_TRUE(run.flag);
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{"Model Failed", "Check the data and try again", {"Ok"}}));
    EXPECT_FALSE(run.distributions.statisticsDict().contains("Diagnosis and Basic Tests"));

    // A second Sample 1 column with one more missing value: neither the test nor the summary runs.
    std::vector<TextRow> rows = tenRows();
    rows[2]["z"] = ".";
    Request mismatch;
    mismatch(rows, "Kruskal-Wallis Test", {"x", "z"}, {});
    EXPECT_TRUE(mismatch.flag);
    EXPECT_TRUE(alerts.contains(
        "Please check the data",
        "The two variables in the Sample 1 must have the same number of non missing observations"));
    EXPECT_TRUE(mismatch.entry("Kruskal-Wallis Test").is_string());
    EXPECT_FALSE(mismatch.distributions.statisticsDict().contains("Diagnosis and Basic Tests"));
    mismatch(rows, "Kruskal-Wallis Test", {"x"}, {"y", "z"});
    EXPECT_TRUE(alerts.contains(
        "Please check the data",
        "The two variables in the Sample 2 must have the same number of non-missing observations"));
}

// a and b miss values in different rows (0 and 1): a test that pairs two columns takes the rows where both
// have a value, as though the incomplete rows were not there. The present values were paired by position
// (a's third row with b's first), giving a paired t of 0.5445 and r 0.9537, each called a result.
const std::vector<TextRow>& staggeredRows() {
    static const std::vector<TextRow> rows =
        rowsOf({{"a", {".", "2.1", "3.5", "4.2", "5.9", "6.1", "7.7", "8.3", "9.0", "10.4"}},
                {"b", {"1.2", ".", "2.9", "4.8", "4.1", "6.6", "7.2", "9.9", "8.8", "10.1"}}});
    return rows;
}

std::vector<TextRow> completeRowsOf(const std::vector<TextRow>& rows) {
    return {rows.begin() + 2, rows.end()};
}

// Two entries hold the same texts and the same figures, to rounding (a matrix of columns without missing
// cells comes from the library's matrix routine, one with them pair of columns by pair of columns).
void expectSameFigures(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    if (a.is_number() && b.is_number()) {
        EXPECT_NEAR(b.get<double>(), a.get<double>(), 1e-12 * std::fabs(a.get<double>()) + 1e-15);
        return;
    }
    ASSERT_EQ(a.type(), b.type()) << a.dump() << " vs " << b.dump();
    if (a.is_object()) {
        ASSERT_EQ(a.size(), b.size());
        for (const auto& [key, value] : a.items()) {
            ASSERT_TRUE(b.contains(key)) << key;
            expectSameFigures(value, b[key]);
        }
    } else if (a.is_array()) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) expectSameFigures(a[i], b[i]);
    } else {
        EXPECT_EQ(a, b);
    }
}

TEST(HypothesisTestDispatcher, TwoSampleTestsPairValuesByRow) {
    const struct {
        const char* name;
        std::vector<std::string> s1, s2;
    } pairing[] = {
        {"McNemar Test", {"a"}, {"b"}},
        {"Chi-Square Test of Homogeneity for Proportions", {"a"}, {"b"}},
        {"Chi-Square Test of Variance: One Sample - Known Distribution", {"a"}, {"b"}},
        {"T-Test: Paired Samples With Equal Variances", {"a"}, {"b"}},
        {"T-Test: Two Paired Samples With Unequal Variances", {"a"}, {"b"}},
        {"Chi-Square Goodness of Fit", {"a"}, {"b"}},
        {"Chi-square Test: Two Samples", {"a"}, {"b"}},
        {"Kendall's Tau: Two samples", {"a"}, {"b"}},
        {"Kolmogorov Smirnov: Uniform Theoretical Model", {"a"}, {"b"}},
        {"Kolmogorov Smirnov: Two 2-Dimensional Samples", {"a", "b"}, {"b", "a"}},
        {"Pearson Test-Linear Correlation", {"a"}, {"b"}},
        {"Pearson-Product-Moment: Two Samples Correlation", {"a"}, {"b"}},
        {"Pearson product-moment correlation matrix: k Samples", {"a", "b"}, {}},
        {"Pearson-Product-Moment Cross-Correlation Matrix", {"a", "b"}, {"b", "a"}},
        {"Spearman Rank-Order Correlation Coefficient", {"a"}, {"b"}},
        {"Spearman Rank-Correlation Coefficient: Two Samples", {"a"}, {"b"}},
        {"Spearman Rank-Correlation Matrix", {"a", "b"}, {}},
        {"Spearman Rank-Cross Correlation Matrix", {"a", "b"}, {"b", "a"}},
        {"Wilcoxon-Signed Rank Test: Paired Samples", {"a"}, {"b"}},
    };
    for (const auto& test : pairing) {
        SCOPED_TRACE(test.name);
        platform::RecordingAlerts alerts;
        Request staggered, complete;
        staggered(staggeredRows(), test.name, test.s1, test.s2);
        complete(completeRowsOf(staggeredRows()), test.name, test.s1, test.s2);
        EXPECT_FALSE(staggered.flag) << (alerts.empty() ? "" : alerts.last().informativeText);
        ASSERT_TRUE(staggered.entry(test.name).is_object());
        expectSameFigures(complete.entry(test.name), staggered.entry(test.name));
    }

    // scipy.stats on the eight complete pairs: ttest_rel(a, b), pearsonr, kendalltau (its p from the normal
    // score tau / sqrt((4n + 10) / (9n(n - 1)))), spearmanr; T+ the sum of the ranks of |b - a| where b > a;
    // sum((a - b)^2 / (a + b)) and chi2.sf(., 7).
    const struct {
        const char* name;
        std::vector<std::string> s1, s2;
        const char* label;
        double value, tolerance;
    } reference[] = {
        {"T-Test: Two Paired Samples With Unequal Variances", {"a"}, {"b"}, "T-Test Statistic:", 0.24593324284553195, kTight},
        {"T-Test: Two Paired Samples With Unequal Variances", {"a"}, {"b"}, "Two-Tail Probability:", 0.8127892698763547, kTight},
        {"Pearson Test-Linear Correlation", {"a"}, {"b"}, "Pearson's r Statistic:", 0.9294545206293985, kTight},
        {"Pearson Test-Linear Correlation", {"a"}, {"b"}, "Two-Tail Probability:", 0.0008319197068376988, kTight},
        {"Kendall's Tau: Two samples", {"a"}, {"b"}, "Kendal's Tau Statistic:", 0.8571428571428571, kTight},
        {"Kendall's Tau: Two samples", {"a"}, {"b"}, "Two Tail Probability:", 0.0029854708912688092, kErfcc},
        {"Spearman Rank-Correlation Coefficient: Two Samples", {"a"}, {"b"}, "Spearman rs:", 0.9523809523809524, kTight},
        {"Spearman Rank-Order Correlation Coefficient", {"a"}, {"b"}, "Two-Tail Tail Probability of rs:",
         0.00026040002438725105, kTight},
        {"Wilcoxon-Signed Rank Test: Paired Samples", {"a"}, {"b"}, "T+ Statistic:", 15.5, kTight},
        {"Chi-square Test: Two Samples", {"a"}, {"b"}, "Chi-Square Statistic:", 0.6040103384330274, kTight},
        {"Chi-square Test: Two Samples", {"a"}, {"b"}, "Two Tail Probability:", 0.9989695509351647, kTight},
    };
    for (const auto& r : reference) {
        SCOPED_TRACE(std::string(r.name) + " " + r.label);
        Request run;
        run(staggeredRows(), r.name, r.s1, r.s2);
        ASSERT_TRUE(run.entry(r.name).contains(r.label));
        EXPECT_NEAR(run.entry(r.name)[r.label].get<double>(), r.value, r.tolerance);
    }
    // A matrix per pair of columns; the Spearman matrix ranked the missing cells as the largest values.
    Request matrix;
    matrix(staggeredRows(), "Spearman Rank-Correlation Matrix", {"a", "b"}, {});
    EXPECT_NEAR(valuesOf(matrix.entry("Spearman Rank-Correlation Matrix")["Spearman Rank-Correlation Matrix:"])[1],
                0.9523809523809524, kTight);
    matrix(staggeredRows(), "Pearson product-moment correlation matrix: k Samples", {"a", "b"}, {});
    EXPECT_FALSE(matrix.flag);
    EXPECT_NEAR(valuesOf(matrix.entry("Pearson product-moment correlation matrix: k Samples")
                             ["Pearson's Correlation Matrix:"])[1],
                0.9294545206293985, kTight);
    // The summary's covariance is that of the pairs too: numpy.cov(a, b)[0, 1] on the complete rows.
    Request covariance;
    covariance(staggeredRows(), "T-Test: Independent Two Samples With Equal Variances", {"a"}, {"b"});
    EXPECT_NEAR(covariance.summary()["Covariance:"].get<double>(), 5.989999999999999, kTight);
}

// Pearson's r, Kendall's tau and Spearman's rs of a column whose values are all equal (on the rows where
// both columns have a value) are no numbers: NA with the reason, as R and scipy give NA, where r 0 and p 1
// were reported. A matrix entry of a pair of columns with fewer than two such rows is NA with its reason
// too, where the matrix reported success holding NaN.
TEST(HypothesisTestDispatcher, CorrelationsWithoutSpreadOrPairsAreNA) {
    const auto rows = rowsOf({{"x", {"5.1", "4.9", "6.2", "5.7", "6.0", "5.5", "4.8", "5.9", "5.3", "6.4"}},
                              {"flat", {"3", "3", "3", "3", "3", "3", "3", "3", "3", "3"}},
                              {"four", {"1", "2", ".", "4", ".", ".", "7", ".", ".", "."}},
                              {"rest", {".", ".", "3", ".", "5", "6", ".", "8", "9", "10"}},
                              {"flatOnPairs", {"2", "2", "9", "2", "8", "7", "2", "6", "5", "4"}}});
    const struct {
        const char* name;
        const char* s2;
        std::vector<const char*> labels;
        const char* note;
    } coefficients[] = {
        {"Pearson Test-Linear Correlation", "flat", {"Pearson's r Statistic:", "Two-Tail Probability:"},
         "NA: the values of Sample 2 are all equal, so they have no correlation"},
        {"Pearson-Product-Moment: Two Samples Correlation", "flat", {"Pearson's r Statistic:"},
         "NA: the values of Sample 2 are all equal, so they have no correlation"},
        {"Spearman Rank-Correlation Coefficient: Two Samples", "flat", {"Spearman rs:"},
         "NA: the values of Sample 2 are all equal, so they have no correlation"},
        {"Kendall's Tau: Two samples", "flat", {"Kendal's Tau Statistic:", "Two Tail Probability:"},
         "NA: the values of Sample 2 are all equal, so they have no correlation"},
    };
    for (const auto& c : coefficients) {
        SCOPED_TRACE(c.name);
        platform::RecordingAlerts alerts;
        Request run;
        run(rows, c.name, {"x"}, {c.s2});
        EXPECT_FALSE(run.flag);
        EXPECT_TRUE(alerts.empty()) << (alerts.empty() ? "" : alerts.last().informativeText);
        for (const char* label : c.labels) EXPECT_EQ(run.entry(c.name)[label], "NA") << label;
        EXPECT_EQ(run.entry(c.name)["Note:"], c.note);
        // Equal only on the rows where both have a value: the same.
        run(rows, c.name, {"four"}, {"flatOnPairs"});
        for (const char* label : c.labels) EXPECT_EQ(run.entry(c.name)[label], "NA") << label;
    }
    for (const char* name : {"Pearson product-moment correlation matrix: k Samples", "Spearman Rank-Correlation Matrix"}) {
        SCOPED_TRACE(name);
        platform::RecordingAlerts alerts;
        Request run;
        run(rows, name, {"x", "flat", "four", "rest"}, {});
        EXPECT_FALSE(run.flag);
        EXPECT_TRUE(alerts.empty()) << (alerts.empty() ? "" : alerts.last().informativeText);
        const auto& entry = run.entry(name);
        const auto& matrix = entry.begin()->at(0);  // the matrix, row by row
        ASSERT_EQ(matrix.size(), 16u);
        EXPECT_EQ(matrix[0], 1.0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(matrix[4 + k], "NA") << k;  // flat, with every column
        EXPECT_EQ(matrix[2 * 4 + 3], "NA");                            // four and rest share no row
        EXPECT_EQ(matrix[3 * 4 + 2], "NA");
        EXPECT_TRUE(matrix[2].is_number());  // x and four: four rows
        const std::string note = entry["Note:"].get<std::string>();
        EXPECT_NE(note.find("NA: the values of \"flat\" are all equal"), std::string::npos) << note;
        EXPECT_NE(note.find("\"four\" and \"rest\" have 0 rows where both have a value"), std::string::npos)
            << note;
        // Columns without a missing cell go to the library's matrix routine, which gives 0 there: NA as well.
        run(rows, name, {"x", "flat"}, {});
        const auto& whole = run.entry(name).begin()->at(0);
        ASSERT_EQ(whole.size(), 4u);
        EXPECT_NEAR(whole[0].get<double>(), 1.0, 1e-15);
        for (int k : {1, 2, 3}) EXPECT_EQ(whole[k], "NA") << k;
        EXPECT_EQ(run.entry(name)["Note:"], "NA: the values of \"flat\" are all equal, so they have no correlation");
    }
}

// An infinite cell ("Inf", "-Inf" as other tools write one) is a missing value to every test and to the
// summary block, as a "." is: the t-tests refused it, the rank tests ranked it, and the summary block
// failed the request for its moments.
TEST(HypothesisTestDispatcher, AnInfiniteCellIsMissingInEveryTest) {
    for (const Row& row : table()) {
        const std::vector<std::string>& sample = row.sample1.empty() ? row.sample2 : row.sample1;
        if (sample.empty()) continue;
        SCOPED_TRACE(row.name);
        std::vector<TextRow> missing = row.data();
        const std::size_t at = std::min<std::size_t>(4, missing.size() - 1);
        missing[at][sample.front()] = ".";
        platform::RecordingAlerts missingAlerts;
        Request expected;
        expected(missing, row.name, row.sample1, row.sample2, row.statistic, row.toTest);
        for (const char* infinite : {"Inf", "-Inf", "Infinity"}) {
            SCOPED_TRACE(infinite);
            std::vector<TextRow> rows = row.data();
            rows[at][sample.front()] = infinite;
            platform::RecordingAlerts alerts;
            Request run;
            run(rows, row.name, row.sample1, row.sample2, row.statistic, row.toTest);
            EXPECT_EQ(run.flag, expected.flag);
            EXPECT_EQ(alerts.count(), missingAlerts.count());
            if (!alerts.empty() && !missingAlerts.empty()) {
                EXPECT_EQ(alerts.last(), missingAlerts.last());
            }
            EXPECT_EQ(run.entry(row.name).dump(), expected.entry(row.name).dump());
            EXPECT_EQ(run.summary().dump(), expected.summary().dump());
        }
    }
    // The survival tests read their time, status and group columns themselves.
    const auto survivalRun = [](const char* time, const char* group) {
        const auto rows = rowsOf({{"time", {"9", "13", "18", time, "5", "8", "12", "27", "15"}},
                                  {"status", {"1", "1", "0", "1", "1", "1", "1", "0", "1"}},
                                  {"arm", {"1", "1", "1", "1", "2", "2", "2", "2", group}}});
        const char* logRank = "Survival: Log Rank-Mantel-Haenszel";
        platform::RecordingAlerts alerts;
        ZoridStatDistributions distributions;
        bool flag = false;
        distributions.calculateTestStatistics(rows, logRank, {"time", "status"}, {}, std::string("arm"), 0.0,
                                              std::nullopt, flag);
        return std::tuple{flag, alerts.empty() ? std::string() : alerts.last().informativeText,
                          distributions.statisticsDict()[logRank].dump()};
    };
    EXPECT_EQ(survivalRun("Inf", "2"), survivalRun(".", "2"));
    EXPECT_EQ(survivalRun("23", "-Inf"), survivalRun("23", "."));
}

TEST(HypothesisTestDispatcher, TestRefusals) {
    struct Case {
        const char* name;
        std::vector<std::string> s1, s2;
        std::optional<double> statistic;
        std::optional<std::string> toTest;
        const char* title;
        const char* text;
        bool summaryRuns;
    };
    const Case cases[] = {
        {"Z-Test for Means: Known Variance",
         {"x"},
         {},
         -4.0,
         "2.5",
         "Please enter the known Variance (statistic test) for this Test",
         " The Z-Test for Means: Known Variance requires an assumed  Variance value to test, greater than 0",
         false},
        {"Z-Test for Means: Known Variance",
         {"x"},
         {},
         4.0,
         {},
         "Please enter the variable Value to Test",
         " The Z-Test for Means: Known Variance requires a mean value to test",
         false},
        {"Z-Test for Means: Known Variance",
         {},
         {},
         4.0,
         "2.5",
         "Please check the data",
         "Z-Test for Means- Known Variance  Requires a sample variable loaded into Sample 1 viewer and a "
         "variance to "
         "test",
         true},
        {"Z-Test for Proportion",
         {"x"},
         {},
         {},
         "0.5",
         "Your data may not be proportions (0 = NO, 1=YES)",
         "Z-Test for Proportion requires proportions < 1.0",
         false},
        {"Z-Test for Proportion",
         {"prop"},
         {},
         {},
         "half",
         "Please enter the variable Value to Test",
         " The Z-Test for Proportion requires a proportion value to test",
         false},
        {"Chi-Square Test of Variance: One Sample - Known Variance",
         {"x"},
         {},
         0.0,
         {},
         "Please enter the known Variance for this Test",
         " The Chi-Square Test of Variance: One Sample With Known Variance requires assumed Variance value, "
         "greater "
         "than 0",
         false},
        {"Chi-Square Test of Variance: One Sample - Known Variance",
         {},
         {},
         1.0,
         {},
         "Please check the data",
         distmsg::kVarianceTestSample,
         true},
        {"T-Test: One Sample With Known Mean",
         {"x"},
         {},
         {},
         {},
         "Please enter the statistic (known mean) for this Test",
         " The T-Test: One Sample With Known Mean requires assumed Mean value to test",
         false},
        {"Pearson Correlation Coefficient Test",
         {},
         {},
         {},
         {},
         "Please enter the statistic value to test",
         " The Pearson Correlation Significance Test require a Pearson Coefficient in Statistic to test "
         "field",
         false},
        {"Sign Test: One Sample",
         {"x"},
         {},
         {},
         {},
         "Please enter the statistic value to test:",
         " The one Sample Signtest require assumed median value in Statistic to test",
         false},
        {"Wilcoxon-Signed Rank Test",
         {},
         {},
         1.0,
         {},
         "Please check the data",
         "Wilcoxon-Signed Rank Test requires a group/sample variable  loaded into Sample 1 viewer",
         true},
        {"McNemar Test",
         {"x"},
         {},
         {},
         {},
         "Please check the data",
         "McNemar Test requires two samples",
         true},
        {"Cramer V",
         {"c1"},
         {},
         {},
         {},
         "Please check the data",
         "Cramer V Requires at least two sample/group variables loaded into Sample 1 viewer",
         true},
        {"Kolmogorov Smirnov: Two 2-Dimensional Samples",
         {"x", "z"},
         {"y"},
         {},
         {},
         "Please check the data",
         "Kolmogorov Smirnov: Two 2-DImensional Samples requires two two-dimensional samples: one pair "
         "loaded into "
         "Sample 1 and the other pair into  Sample 2 viewer ",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.text);
        platform::RecordingAlerts alerts;
        Request run;
        run(tenRows(), c.name, c.s1, c.s2, c.statistic, c.toTest);
        EXPECT_TRUE(run.flag);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last(), (platform::AlertRequest{c.title, c.text, {"Ok"}}));
        EXPECT_TRUE(run.entry(c.name).is_string());
        EXPECT_EQ(run.distributions.statisticsDict().contains("Diagnosis and Basic Tests"), c.summaryRuns);
    }
}

// A text thrown by the library becomes the "Review  Data and Input Parameters" alert and a failed flag;
// what was written before it stays.
TEST(HypothesisTestDispatcher, LibraryErrorsBecomeAlerts) {
    platform::RecordingAlerts alerts;
    Request run;
    run(tenRows(), "No Such Test", {"x"}, {});
    const nlohmann::ordered_json before = run.summary();

    // Inside a test: a negative expected count.
    std::vector<TextRow> rows = tenRows();
    rows[0]["exp"] = "-1";
    run(rows, "Chi-Square Goodness of Fit", {"obs"}, {"exp"});
    EXPECT_TRUE(run.flag);
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{
                  "Review  Data and Input Parameters", "Bad expected number in chsone", {"Ok"}}));
    EXPECT_TRUE(run.entry("Chi-Square Goodness of Fit").is_string());

    // In the summary block: a constant sample (a column of counts 7, 7 for Fisher's test) has no skewness or
    // kurtosis, "NA" in the summary; the test it was chosen for is not failed for them.
    rows = tenRows();
    for (TextRow& row : rows) row["x"] = "3";
    Request constant;
    const std::size_t alertsBefore = alerts.count();
    constant(rows, "T-Test: One Sample With Known Mean", {"x"}, {}, 2.0);
    EXPECT_FALSE(constant.flag);
    EXPECT_EQ(alerts.count(), alertsBefore);
    EXPECT_TRUE(constant.entry("T-Test: One Sample With Known Mean").is_object());
    EXPECT_EQ(constant.summary()["Average:"], 3.0);
    EXPECT_EQ(constant.summary()["Variance:"], 0.0);
    EXPECT_EQ(constant.summary()["Skewness:"], "NA");
    EXPECT_EQ(constant.summary()["Kurtosis:"], "NA");
    EXPECT_NE(constant.summary(), before);

    // The Fisher kernel's own message: its alert, then the summary block.
    rows = twoRows();
    rows[0]["fa"] = "-3";
    Request fisher;
    fisher(rows, "Fisher Exact Test: 2x2 or IxJ Table", {"fa", "fb"}, {});
    EXPECT_TRUE(fisher.flag);
    EXPECT_EQ(alerts.last().title, "Please check Fisher test data and model");
    EXPECT_NE(alerts.last().informativeText.find("all entries must be nonegative and finite"),
              std::string::npos);
    EXPECT_TRUE(fisher.summary().contains("Average:"));
}

TEST(HypothesisTestDispatcher, MissingCells) {
    platform::RecordingAlerts alerts;
    std::vector<TextRow> rows = tenRows();
    rows[2]["z"] = ".";
    rows[6]["z"] = "";

    // Rank tests within blocks leave out incomplete blocks: friedman.test(cbind(x, y, z)[-c(3, 7), ]).
    Request friedman;
    friedman(rows, "Friedman Ranks Test: Two-Way", {"x", "y", "z"}, {});
    EXPECT_FALSE(friedman.flag);
    EXPECT_NEAR(friedman.entry("Friedman Ranks Test: Two-Way")["Friedman Fr-Statistic:"].get<double>(), 14.25,
                kTight);
    EXPECT_NEAR(friedman.entry("Friedman Ranks Test: Two-Way")["Two Tail Probability:"].get<double>(),
                0.00080473301012461325, kTight);  // the upper tail

    // A contingency table with a missing cell has no counts to test.
    rows = tenRows();
    rows[5]["obs"] = ".";
    for (const char* name :
         {"Chi-square Test: Multiple Samples", "Cramer V", "Kendall's Tau: Contingency Table"}) {
        Request run;
        run(rows, name, {"c1", "c2", "obs"}, {});
        EXPECT_TRUE(run.flag) << name;
        EXPECT_EQ(alerts.last(),
                  (platform::AlertRequest{"Please check the data", distmsg::kTableMissingCells, {"Ok"}}));
        EXPECT_TRUE(run.entry(name).is_string()) << name;
    }
}

// The normality test compares the standardised sample with the standard normal distribution, so the
// sample's location does not matter.
TEST(HypothesisTestDispatcher, NormalityTestStandardisesTheSample) {
    platform::RecordingAlerts alerts;
    std::vector<TextRow> rows = tenRows();
    for (TextRow& row : rows) row["x"] = testing::fixedText(testing::toDouble(row["x"]) + 10.0);
    Request run;
    run(rows, "Kolmogorov Smirnov: One Sample - Normality Test", {"x"}, {});
    EXPECT_NEAR(
        run.entry("Kolmogorov Smirnov: One Sample - Normality Test")["Two Tail Probability:"].get<double>(),
        0.9976376369790525, 1e-5);
    // The kernel works on a copy: the summary block still sees the sample in row order.
    EXPECT_NEAR(run.summary()["Average:"].get<double>(), 15.58, kTight);
}

// Every name on awkward samples (a sample with no present value, single values, samples of different
// lengths, no samples): refused or failed with an alert, or run, but never read out of bounds.
TEST(HypothesisTestDispatcher, AStatisticThatIsNoNumberFailsTheTestWithItsAlert) {
    // A coefficient that is no number handed to the coefficient test: its t and probabilities are NaN.
    platform::RecordingAlerts alerts;
    Request run;
    run(tenRows(), "Pearson Correlation Coefficient Test", {"x"}, {}, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(run.flag);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Please check the data");
    EXPECT_EQ(alerts.last().informativeText.rfind("The test gives no finite value for \"", 0), 0u);
}

TEST(HypothesisTestDispatcher, RankTestsSayWhatTheirSamplesLack) {
    // A constant column has no rank order: the Spearman test reported success with P(D) NaN and P(rs) 0. The
    // rank-sum and signed-rank tests refused samples of fewer than five values (all missing among them) as
    // "too large or without spread".
    const auto rows = rowsOf({{"x", {"5.1", "4.9", "6.2", "5.7", "6.0", "5.5", "4.8", "5.9", "5.3", "6.4"}},
                              {"flat", {"3", "3", "3", "3", "3", "3", "3", "3", "3", "3"}},
                              {"four", {"1", "2", ".", "4", ".", ".", "7", ".", ".", "."}},
                              {"none", {".", ".", ".", ".", ".", ".", ".", ".", ".", "."}},
                              {"ties", {"2", "2", "2", "2", "2", "2", "3", "1", "4", "5"}}});
    for (const auto& [s1, s2, which] : {std::tuple{"x", "flat", "Sample 2"}, std::tuple{"flat", "x", "Sample 1"}}) {
        platform::RecordingAlerts alerts;
        Request run;
        run(rows, "Spearman Rank-Order Correlation Coefficient", {s1}, {s2});
        EXPECT_FALSE(run.flag);
        EXPECT_EQ(alerts.count(), 0u);
        const auto& D = run.entry("Spearman Rank-Order Correlation Coefficient");
        EXPECT_EQ(D["Two-Tail Probability of D:"], "NA");
        EXPECT_EQ(D["Two-Tail Tail Probability of rs:"], "NA");
        EXPECT_EQ(D["Note:"], std::string("NA: the values of ") + which + " are all equal, so they have no rank order");
        EXPECT_TRUE(std::isnan(run.distributions.twoTailsProbSpearrs().value_or(0.0)));
    }
    const struct {
        const char* name;
        std::vector<std::string> s1, s2;
        std::optional<double> median;
        const char* text;
    } small[] = {
        {"Mann-Whitney U Test", {"x"}, {"four"}, {},
         "Mann-Whitney U Test needs at least five values in each sample: Sample 1 has 10, Sample 2 has 4"},
        {"Mann-Whitney U Test", {"none"}, {"x"}, {},
         "Mann-Whitney U Test needs at least five values in each sample: Sample 1 has 0, Sample 2 has 10"},
        {"Wilcoxon-Signed Rank Test", {"four"}, {}, 3.0,
         "Wilcoxon-Signed Rank Test needs at least five values that differ from the median 3: the sample has 4 "
         "values, 4 of them different"},
        {"Wilcoxon-Signed Rank Test", {"none"}, {}, 3.0,
         "Wilcoxon-Signed Rank Test needs at least five values that differ from the median 3: the sample has 0 "
         "values, 0 of them different"},
        {"Wilcoxon-Signed Rank Test", {"ties"}, {}, 2.0,
         "Wilcoxon-Signed Rank Test needs at least five values that differ from the median 2: the sample has 10 "
         "values, 4 of them different"},
    };
    for (const auto& c : small) {
        SCOPED_TRACE(c.text);
        platform::RecordingAlerts alerts;
        Request run;
        run(rows, c.name, c.s1, c.s2, c.median);
        EXPECT_TRUE(run.flag);
        ASSERT_GE(alerts.count(), 1u);
        EXPECT_EQ(alerts.alerts()[0].informativeText, c.text);
    }
}

TEST(HypothesisTestDispatcher, DegenerateSamplesNeverCrash) {
    std::vector<TextRow> rows = rowsOf(
        {{"a", {".", ".", "."}}, {"b", {"1", ".", "."}}, {"c", {"2", "3", "."}}, {"d", {"4", "5", "6"}}});
    const std::vector<std::vector<std::string>> samples[] = {
        {{"a"}, {"b"}},
        {{"b"}, {"c"}},
        {{"c"}, {"d"}},
        {{"a", "a"}, {"a", "a"}},
        {{"b", "b"}, {"d", "d"}},
        {{"b"}, {"b"}},
        {{"c"}, {"c"}},
        {{}, {}},
        {{"d"}, {}},
        {{}, {"d"}},
        {{"d", "d", "d"}, {"d", "d"}},
    };
    std::set<std::string> names;
    for (const Row& row : table()) names.insert(row.name);
    for (const std::string& name : names)
        for (const auto& s : samples) {
            SCOPED_TRACE(name);
            platform::RecordingAlerts alerts;
            Request run;
            run(rows, name, s[0], s[1], 1.0, "0.5");
            if (run.flag) {
                EXPECT_FALSE(alerts.empty());
            }
        }
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

// The two survival names go to the survival tests; the summary block follows the log-rank test only.
TEST(HypothesisTestDispatcher, SurvivalTestsAreDispatched) {
    platform::RecordingAlerts alerts;
    const std::vector<TextRow> rows = rowsOf({{"time", {"9", "13", "18", "23", "5", "8", "12", "27"}},
                                              {"status", {"1", "1", "0", "1", "1", "1", "1", "0"}},
                                              {"arm", {"1", "1", "1", "1", "2", "2", "2", "2"}}});
    ZoridStatDistributions distributions;
    bool flag = false;
    distributions.calculateTestStatistics(rows, "Survival: Log Rank-Mantel-Haenszel", {"time", "status"}, {},
                                          std::string("arm"), 0.0, std::nullopt, flag);
    ASSERT_FALSE(flag) << (alerts.empty() ? "" : alerts.last().informativeText);
    EXPECT_TRUE(distributions.statisticsDict()["Survival: Log Rank-Mantel-Haenszel"].contains("p_value:"));
    EXPECT_NEAR(distributions.statisticsDict()["Diagnosis and Basic Tests"]["Average:"].get<double>(), 14.375,
                1e-12);

    const std::vector<TextRow> later = rowsOf(
        {{"time", {"1", "2", "3", "4"}}, {"status", {"1", "1", "1", "1"}}, {"arm", {"1", "2", "1", "2"}}});
    distributions.calculateTestStatistics(later, "Survival: Wilcoxon-Gehan-Breslow-Peto-Peto",
                                          {"time", "status"}, {}, std::string("arm"), 0.0, std::nullopt,
                                          flag);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(
        distributions.statisticsDict()["Survival: Wilcoxon-Gehan-Breslow-Peto-Peto"].contains("p_value:"));
    EXPECT_NEAR(distributions.statisticsDict()["Diagnosis and Basic Tests"]["Average:"].get<double>(), 14.375,
                1e-12);
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

// ---- Every scale of the data ----------------------------------------------------------------------------------

// A test of measurements read in other units, 10^k with |k| up to 300: every statistic is the unscaled one
// times the units to the power it carries (a probability, a rank statistic or a correlation to the power 0,
// a mean 1, a variance 2), and so is every figure of the summary block. A figure whose rescaled value lies
// beyond the range of doubles is infinite (or below it, 0). The hypothesised value of a test is read in the
// same units; a test whose hypothesised variance cannot be written in them is left out at that scale.
struct ScaleRow {
    const char* name;
    std::vector<std::string> sample1, sample2;
    std::optional<double> statistic = {};
    int statisticPower = 0;
    std::optional<double> toTest = {};
    int toTestPower = 0;
    std::map<std::string, int> powers = {};
};

const std::vector<ScaleRow>& scaleRows() {
    static const std::vector<ScaleRow> rows = {
        {"Chi-Square Test of Variance: One Sample - Known Variance", {"x", "y", "z"}, {}, 0.25, 2, {}, 0,
         {{"Covariance Matrix:", 2}}},
        {"F-Test of Variance: Two Samples", {"x"}, {"y"}},
        {"T-Test: Paired Samples With Equal Variances", {"x"}, {"y"}},
        {"T-Test: Independent Two Samples With Equal Variances", {"x"}, {"y"}},
        {"T-Test: Independent Two Samples With Unequal Variances", {"x"}, {"y"}},
        {"T-Test: Two Paired Samples With Unequal Variances", {"x"}, {"y"}},
        {"T-Test: One Sample With Known Mean", {"x"}, {}, 5.2, 1},
        {"Z-Test for Means: Known Variance", {"x"}, {}, 0.25, 2, 5.5, 1, {{"Mean:", 1}}},
        {"Z-Test for Means: Unknown Variance", {"x"}, {}, {}, 0, 5.5, 1, {{"Mean:", 1}}},
        {"Friedman Ranks Test: Two-Way", {"x", "y", "z"}, {}},
        {"Kendall's Tau: Two samples", {"x"}, {"y"}},
        {"Kolmogorov Smirnov: One Sample - Normality Test", {"x"}, {}},
        {"Kolmogorov Smirnov: Two Samples - Same Distribution", {"x"}, {"y"}},
        {"Kolmogorov Smirnov: Two 2-Dimensional Samples", {"x", "z"}, {"y", "z"}},
        {"Kruskal-Wallis Test", {"x", "y", "z"}, {}},
        {"Mann-Whitney U Test", {"x"}, {"y3"}},
        {"Pearson Test-Linear Correlation", {"x"}, {"y"}},
        {"Pearson-Product-Moment: Two Samples Correlation", {"x"}, {"y"}},
        {"Pearson product-moment correlation matrix: k Samples", {"x", "y", "z"}, {}},
        {"Pearson-Product-Moment Cross-Correlation Matrix", {"x", "z"}, {"y", "w"}},
        {"Sign Test: One Sample", {"x"}, {}, 5.3, 1, {}, 0, {{"Median Value:", 1}}},
        {"Spearman Rank-Order Correlation Coefficient", {"x"}, {"y"}},
        {"Spearman Rank-Correlation Coefficient: Two Samples", {"x"}, {"y"}},
        {"Spearman Rank-Correlation Matrix", {"x", "y", "z"}, {}},
        {"Spearman Rank-Cross Correlation Matrix", {"x", "z"}, {"y", "w"}},
        {"Wilcoxon-Signed Rank Test", {"x"}, {}, 5.33, 1},
        {"Wilcoxon-Signed Rank Test: Paired Samples", {"x"}, {"y"}},
    };
    return rows;
}

const std::map<std::string, int> kSummaryPowers = {
    {"Covariance:", 2}, {"Average:", 1},        {"Variance:", 2},       {"Average Deviation:", 1},
    {"Median:", 1},     {"First Quartile:", 1}, {"Third Quartile:", 1},
};

// The ten rows with every measurement in units of f.
std::vector<TextRow> tenRowsTimes(double f) {
    std::vector<TextRow> rows = tenRows();
    for (TextRow& row : rows)
        for (const char* column : {"x", "y", "y3", "z", "w"})
            row[column] = fmt::format("{:.17g}", testing::toDouble(row[column]) * f);
    return rows;
}

// value in units of 10^k to the power p, where the double range allows, else its infinity or 0.
double rescaled(double value, int k, int power) {
    return static_cast<double>(static_cast<long double>(value) * std::pow(10.0L, k * power));
}

// A hypothesised value read in units of 10^k as the measurements are (each multiplied in doubles), so that
// a value equal to a measurement stays equal to it.
double inUnits(double value, int k, int power) {
    const double f = std::pow(10.0, k);
    for (int i = 0; i < power; ++i) value *= f;
    return value;
}

void expectRescaled(const nlohmann::ordered_json& base, const nlohmann::ordered_json& scaled,
                    const std::map<std::string, int>& powers, int k) {
    for (const auto& [label, value] : base.items()) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(scaled.contains(label));
        const auto found = powers.find(label);
        const int power = found == powers.end() ? 0 : found->second;
        const std::vector<double> before = valuesOf(value), after = valuesOf(scaled[label]);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            const double want = rescaled(before[i], k, power);
            if (std::isinf(want))
                EXPECT_EQ(after[i], want);
            else if (std::fabs(want) < 1e-290)
                EXPECT_LE(std::fabs(after[i]), 1e-290);
            else
                EXPECT_NEAR(after[i], want, 1e-9 * std::fabs(want) + 1e-13);
        }
    }
}

TEST(HypothesisTestDispatcher, EveryScaleOfTheMeasurements) {
    for (const ScaleRow& row : scaleRows()) {
        SCOPED_TRACE(row.name);
        Request base;
        base(tenRows(), row.name, row.sample1, row.sample2, row.statistic,
             row.toTest ? std::optional<std::string>(testing::fixedText(*row.toTest)) : std::nullopt);
        ASSERT_FALSE(base.flag);
        for (int k : {-300, -200, -162, -100, -20, 20, 100, 155, 160, 200, 300}) {
            SCOPED_TRACE(fmt::format("units of 1e{}", k));
            const auto hypothesised = [k](std::optional<double> v, int power) -> std::optional<double> {
                return v ? std::optional<double>(inUnits(*v, k, power)) : std::nullopt;
            };
            const std::optional<double> statistic = hypothesised(row.statistic, row.statisticPower);
            const std::optional<double> toTest = hypothesised(row.toTest, row.toTestPower);
            if ((statistic && (std::isinf(*statistic) || *statistic == 0.0)) ||
                (toTest && (std::isinf(*toTest) || *toTest == 0.0)))
                continue;
            platform::RecordingAlerts alerts;
            Request scaled;
            scaled(tenRowsTimes(std::pow(10.0, k)), row.name, row.sample1, row.sample2, statistic,
                   toTest ? std::optional<std::string>(fmt::format("{:.17g}", *toTest)) : std::nullopt);
            if (scaled.flag) {
                ADD_FAILURE() << "failed: " << (alerts.empty() ? "" : alerts.last().informativeText);
                continue;
            }
            expectRescaled(base.entry(row.name), scaled.entry(row.name), row.powers, k);
            expectRescaled(base.summary(), scaled.summary(), kSummaryPowers, k);
        }
    }
}

// ---- Every origin of the data ---------------------------------------------------------------------------------

// Measurements counted from a far origin (a year, a timestamp): x + 10^k for k = 3, 6, 9 in every
// measurement column, each column missing a value in a row of its own, so that every pair is a row. The
// reference is the same test on the values the shifted cells hold, counted back from the origin (exact in
// doubles), so that only the arithmetic of the shift is tested: a location (a mean, a median, a quartile,
// a hypothesised value) moves by the shift, every other figure stays. The walk takes every test of the
// table that reads the measurement columns; tests of counts (the chi-square and contingency tests,
// McNemar's, Fisher's) and of points on a fixed square read other columns and are not swept.
const std::set<std::string> kMeasurementColumns = {"x", "y", "y3", "z", "w"};

// Tests whose user value is a variance or a coefficient, which stays; every other user value is a location.
const std::set<std::string> kValueStays = {"Chi-Square Test of Variance: One Sample - Known Variance",
                                           "Z-Test for Means: Known Variance",
                                           "Pearson Correlation Coefficient Test",
                                           "Spearman Rank Correlation Coefficient Test"};

// The labels whose figure is a location.
const std::set<std::string> kLocations = {"Average:", "Median:", "First Quartile:", "Third Quartile:", "Mean:",
                                          "Median Value:"};

// The ten rows, each measurement column missing a value in its own row, with every measurement cell v
// replaced by what `cell` makes of it.
template <typename Cell>
std::vector<TextRow> staggeredTenRows(const Cell& cell) {
    std::vector<TextRow> rows = tenRows();
    const std::pair<const char*, int> gaps[] = {{"x", 1}, {"y", 3}, {"y3", 4}, {"z", 5}, {"w", 7}};
    for (const auto& [column, gap] : gaps)
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i][column] = static_cast<int>(i) == gap ? "." : fmt::format("{:.17g}", cell(testing::toDouble(rows[i][column])));
    return rows;
}

void expectShifted(const nlohmann::ordered_json& base, const nlohmann::ordered_json& shifted, double origin) {
    for (const auto& [label, value] : base.items()) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(shifted.contains(label));
        if (value.is_string()) {
            EXPECT_EQ(shifted[label], value);
            continue;
        }
        const bool moves = kLocations.contains(label);
        const std::vector<double> before = valuesOf(value), after = valuesOf(shifted[label]);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (moves)  // within a few units in the last place of the shifted figure
                EXPECT_NEAR(after[i], before[i] + origin,
                            8.0 * (std::nextafter(origin, 2.0 * origin) - origin) + 1e-9 * std::fabs(before[i]));
            else
                EXPECT_NEAR(after[i], before[i], 1e-9 * std::fabs(before[i]) + 1e-12);
        }
    }
}

TEST(HypothesisTestDispatcher, EveryOriginOfTheMeasurements) {
    std::set<std::string> swept;
    for (const Row& row : table()) {
        std::vector<std::string> columns = row.sample1;
        columns.insert(columns.end(), row.sample2.begin(), row.sample2.end());
        if (row.data != tenRows || columns.empty() ||
            !std::all_of(columns.begin(), columns.end(), [](const std::string& c) { return kMeasurementColumns.contains(c); }))
            continue;
        swept.insert(row.name);
        SCOPED_TRACE(row.name);
        for (int k : {3, 6, 9}) {
            SCOPED_TRACE(fmt::format("counted from 1e{}", k));
            const double origin = std::pow(10.0, k);
            const auto shifted = [origin](double v) { return v + origin; };
            const auto counted = [origin](double v) { return (v + origin) - origin; };  // exact
            // A hypothesised location as the data hold it, or counted back; a variance or coefficient stays.
            const auto statistic = [&](bool far) -> std::optional<double> {
                if (!row.statistic || kValueStays.contains(row.name)) return row.statistic;
                return far ? shifted(*row.statistic) : counted(*row.statistic);
            };
            const auto toTest = [&](bool far) -> std::optional<std::string> {
                if (!row.toTest) return std::nullopt;
                const double value = testing::toDouble(*row.toTest);
                return fmt::format("{:.17g}", far ? shifted(value) : counted(value));
            };
            platform::RecordingAlerts alerts;
            Request base, far;
            base(staggeredTenRows(counted), row.name, row.sample1, row.sample2, statistic(false), toTest(false));
            ASSERT_FALSE(base.flag) << (alerts.empty() ? "" : alerts.last().informativeText);
            far(staggeredTenRows(shifted), row.name, row.sample1, row.sample2, statistic(true), toTest(true));
            if (far.flag) {
                ADD_FAILURE() << "failed: " << (alerts.empty() ? "" : alerts.last().informativeText);
                continue;
            }
            expectShifted(base.entry(row.name), far.entry(row.name), origin);
            expectShifted(base.summary(), far.summary(), origin);
        }
    }
    EXPECT_GE(swept.size(), 29u);  // the walk reached every test of measurements
}

}  // namespace
}  // namespace norvatek
