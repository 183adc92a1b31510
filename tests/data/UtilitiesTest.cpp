/*
 * Checks the general helpers of Utilities (tolerant comparison, padding, number texts, statistics,
 * sorting and selection) and the array extremes of VozazovStatUtilities. NaN stands for a missing
 * value, and many of the tests pin down what it does: comparisons are false, sorts put it last,
 * and range checks let it through without an alert. The sorts answer with positions and leave the
 * values where they are, while quickSort rearranges an index array that the caller has filled.
 * Tests that draw random numbers seed the platform generator first.
 */
#include "data/DataErrors.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace norvatek {
namespace {

// NaN equals nothing, itself included, so results that should be NaN are checked with std::isnan
// and not with EXPECT_EQ.
const double NaN = std::numeric_limits<double>::quiet_NaN();
using V = std::vector<double>;
using I = std::vector<long>;

TEST(UtilitiesCompare, ToleranceIsStrictAndNaNIsNeverEqual) {
    // The tolerance is about 1e-8: values 5e-9 apart are equal, values 2e-8 apart are not, and gr
    // and sm need a difference beyond it.
    EXPECT_TRUE(Utilities::eq(1.0, 1.0 + 5e-9));
    EXPECT_FALSE(Utilities::eq(1.0, 1.0 + 2e-8));
    EXPECT_FALSE(Utilities::gr(1.0 + 1e-8, 1.0));
    EXPECT_TRUE(Utilities::gr(1.0 + 2e-8, 1.0));
    EXPECT_TRUE(Utilities::sm(1.0, 1.0 + 2e-8));
    // True although the first value is the smaller one, because the two are equal within the
    // tolerance.
    EXPECT_TRUE(Utilities::grOrEq(1.0, 1.0 + 5e-9));
    EXPECT_TRUE(Utilities::smOrEq(1.0 + 5e-9, 1.0));
    // The list needs five functions of one type, each with a single overload; a second overload of
    // eq, say, would stop this loop from compiling.
    for (auto cmp : {Utilities::eq, Utilities::gr, Utilities::sm, Utilities::grOrEq, Utilities::smOrEq}) {
        // For this reason grOrEq cannot be the negation of sm: sm(NaN, 1.0) is false, and its
        // negation would be true.
        EXPECT_FALSE(cmp(NaN, 1.0));
        EXPECT_FALSE(cmp(1.0, NaN));
    }
    EXPECT_TRUE(Utilities::isMissingValue(Utilities::missingValue()));
    EXPECT_FALSE(Utilities::isMissingValue(0.0));
}

TEST(UtilitiesIntrospection, AnswersAreFixed) {
    const std::shared_ptr<platform::Object> object = AttributeProperties::numeric("x");
    EXPECT_EQ(Utilities::readProperties(object), nullptr);
    EXPECT_EQ(Utilities::readProperties(nullptr), nullptr);
    // getArrayClass hands back the pointer it was given, null included, and the dimensions are 0
    // even for a vector type.
    const std::type_info* kinds[] = {&typeid(double), &typeid(std::vector<double>), nullptr};
    for (const auto* kind : kinds) {
        EXPECT_EQ(Utilities::getArrayClass(kind), kind);
        EXPECT_EQ(Utilities::getArrayDimensions(kind), 0);
    }
    EXPECT_EQ(Utilities::getArrayDimensionsId(object), 0);
    EXPECT_EQ(Utilities::getArrayDimensionsId(nullptr), 0);
}

TEST(UtilitiesText, PaddingCountsCodePointsAndLeftPaddingIsOneShort) {
    EXPECT_EQ(Utilities::padRight("ab", 5), "ab   ");
    // Left padding fills to one less than the width: in 5, "ab" gets two spaces and is 4 long; in
    // 3 it gets none. padRight fills the whole width.
    EXPECT_EQ(Utilities::padLeft("ab", 5), "  ab");
    // A text longer than the width is not cut.
    EXPECT_EQ(Utilities::padLeft("abcdef", 3), "abcdef");
    EXPECT_EQ(Utilities::padLeft("ab", 0), "ab");
    EXPECT_EQ(Utilities::padLeft("ab", 3), "ab");
    // A negative width gives an empty text, whereas width 0 above keeps the text.
    EXPECT_EQ(Utilities::padLeft("ab", -2), "");
    EXPECT_EQ(Utilities::padRight("é", 3), "é  ");  // one code point, two bytes
    EXPECT_EQ(Utilities::padLeft("€", 4), "  €");
}

TEST(UtilitiesText, SubstringsMatchIgnoringCase) {
    EXPECT_EQ(Utilities::removeSubstring("aXbxc", "x"), "abc");
    EXPECT_EQ(Utilities::replaceSubstring("Hello hello", "HELLO", "bye"), "bye bye");
    // Case is ignored beyond ASCII too, where a letter takes more than one byte in UTF-8.
    EXPECT_EQ(Utilities::replaceSubstring("ÄPFEL äpfel", "äpfel", "x"), "x x");
    // An empty search text changes nothing; taken literally, it would match at every position.
    EXPECT_EQ(Utilities::removeSubstring("abc", ""), "abc");
}

TEST(UtilitiesFormat, DoubleToStringRoundsHalfAwayFromZero) {
    struct Case {
        double value;
        // Digits after the decimal point. A negative count rounds before it: with -2, 1250 becomes
        // 1300.
        long n;
        const char* text;
    };
    // Expected texts agree with Python's decimal.Decimal(repr(x)).quantize(..., ROUND_HALF_UP).
    const Case cases[] = {
        {0.125, 2, "0.13"},
        {1.23456789, 6, "1.234568"},
        {100.0, 2, "100"},
        {2.0, 3, "2"},
        {1.23456, 2, "1.23"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {1.005, 2, "1.01"},
        {0.5, 0, "1"},
        {0.4999, 0, "0"},
        {-0.001, 2, "0"},
        {0.0, 4, "0"},
        {-0.0, 2, "0"},
        {9.9999, 2, "10"},
        {1234.5, -2, "1200"},
        {1250, -2, "1300"},
        {1e-7, 6, "0"},
        {5e-7, 6, "0.000001"},
        {1e21, 2, "1000000000000000000000"},
        {123456.7891, 3, "123456.789"},
        {-0.06, 1, "-0.1"},
        {0.000123, 6, "0.000123"},
    };
    // The rounding goes by the shortest decimal text of the value, not its binary form: 1.005 is
    // stored slightly below 1.005 and still gives 1.01. Trailing zeros are dropped (100.0 gives
    // 100), and a value that rounds to zero loses its sign.
    for (const auto& c : cases) EXPECT_EQ(Utilities::doubleToString(c.value, c.n), c.text) << c.value;
    EXPECT_EQ(Utilities::doubleToString(NaN, 2), "NaN");
    EXPECT_EQ(Utilities::roundDouble(1.23456, 2), 1.23);
    EXPECT_EQ(Utilities::roundDouble(-2.5, 0), -3.0);
}

TEST(UtilitiesFormat, FixedWidthUsesPrintfAndLeftPadding) {
    // Seven characters for width 8, since the padding is that of padLeft.
    EXPECT_EQ(Utilities::doubleToString(3.14159, 8, 2), "   3.14");
    EXPECT_EQ(Utilities::doubleToString(3.14159, 3, 2), "3.14");
    // This form keeps the trailing zeros, unlike the one that takes only a digit count.
    EXPECT_EQ(Utilities::doubleToString(-1.0, 0, 3), "-1.000");
}

TEST(UtilitiesStats, SumsMeansAndVariance) {
    EXPECT_EQ(Utilities::sum(V{}), 0.0);
    // The mean of no values is 0, not the NaN that 0 / 0 would give.
    EXPECT_EQ(Utilities::mean(V{}), 0.0);
    // Each value is cut to a whole number before it is added: 1 + 2 - 1 = 2. Cutting the full sum
    // of 3.3 would give 3.
    EXPECT_EQ(Utilities::sumInt(V{1.9, 2.9, -1.5}), 2);
    EXPECT_EQ(Utilities::variance(V{5.0}), 0.0);
    // The divisor is n - 1: the squared deviations add up to 5, and 5 / 3 = 1.667.
    EXPECT_DOUBLE_EQ(Utilities::variance(V{1, 2, 3, 4}), 1.6666666666666667);
    // Large offset: the one-pass form loses every digit here (R: var(1e9 + c(4, 7, 13, 16)) = 30).
    EXPECT_DOUBLE_EQ(Utilities::variance(V{1e9 + 4, 1e9 + 7, 1e9 + 13, 1e9 + 16}), 30.0);
}

TEST(UtilitiesStats, ExtremeIndicesKeepTheFirstAndNeverTakeNaN) {
    EXPECT_EQ(Utilities::maxIndex(V{3, 7, 7, 1}), 1);
    // A NaN in first place stays the answer, because 2 < NaN and 1 < NaN are both false. A later
    // NaN, as in the next line, is passed over for the same reason.
    EXPECT_EQ(Utilities::minIndex(V{NaN, 2, 1}), 0);
    EXPECT_EQ(Utilities::minIndex(V{2, NaN, 1}), 2);
    // An empty array also answers 0, which is no valid position there, so a caller must check for
    // emptiness before using it.
    EXPECT_EQ(Utilities::maxIndex(V{}), 0);
}

TEST(UtilitiesStats, Correlation) {
    // Deviations (-1.5, -0.5, 0.5, 1.5) and (-3, -1, 0, 4): r = 11 / sqrt(5 * 26).
    EXPECT_NEAR(Utilities::correlation(V{1, 2, 3, 4}, V{2, 4, 5, 9}, 4), 11 / std::sqrt(130.0), 1e-15);
    EXPECT_NEAR(Utilities::correlation(V{1, 2, 3}, V{3, 2, 1}, 3), -1.0, 1e-15);
    // One pair, or an array without spread as in the next line, leaves 0 / 0 in the formula; the
    // answer is set to 1.
    EXPECT_EQ(Utilities::correlation(V{1}, V{2}, 1), 1.0);
    EXPECT_EQ(Utilities::correlation(V{2, 2, 2}, V{1, 2, 3}, 3), 1.0);
    // Double precision throughout: 0.1 steps are not rounded to single precision.
    EXPECT_NEAR(Utilities::correlation(V{0.1, 0.2, 0.3}, V{0.1, 0.2, 0.3}, 3), 1.0, 1e-15);
    // In any units of either array: y11 * y22 of arrays near 1e160 (or 1e-160) would overflow (underflow),
    // and the coefficient come out as 0 or 1.
    for (const double c1 : {1e-300, 1e-160, 1.0, 1e160, 1e300})
        for (const double c2 : {1e-300, 1e-160, 1.0, 1e160, 1e300}) {
            const V a{1 * c1, 2 * c1, 3 * c1, 4 * c1}, b{2 * c2, 4 * c2, 5 * c2, 9 * c2};
            EXPECT_NEAR(Utilities::correlation(a, b, 4), 11 / std::sqrt(130.0), 1e-15) << c1 << " " << c2;
        }
}

TEST(UtilitiesStats, NormalizeThrowsOnZeroOrNaNAndLeavesTheArray) {
    V v{1, 3};
    // Divides in place by the array's own sum, here 4.
    Utilities::normalize(v);
    EXPECT_EQ(v, (V{0.25, 0.75}));
    V zero{0, 0};
    try {
        Utilities::normalize(zero);
        // Reached only when nothing was thrown; without it a missing exception would let the test
        // pass.
        FAIL() << "no exception";
    } catch (const NormalizeError& e) {
        EXPECT_EQ(e.name(), "Sum is zeno");
        EXPECT_STREQ(e.what(), "Cannot normalize array.");
    }
    // The sum is checked before any division, so a refused array keeps its values.
    EXPECT_EQ(zero, (V{0, 0}));
    V some{1, 2};
    try {
        // This form takes the sum from the caller instead of adding up the array.
        Utilities::normalize(some, NaN);
        FAIL() << "no exception";
    } catch (const NormalizeError& e) {
        EXPECT_EQ(e.name(), "Sum is NaN");
    }
    EXPECT_EQ(some, (V{1, 2}));
}

TEST(UtilitiesStats, LogsToProbsAndLogOdds) {
    // Exponentials of 1000 overflow and those of -1000 underflow to 0, so dividing them directly
    // would give NaN. Only the differences between the logarithms matter, and equal ones share the
    // probability evenly.
    EXPECT_EQ(Utilities::logs2probs(V{1000, 1000}), (V{0.5, 0.5}));
    EXPECT_EQ(Utilities::logs2probs(V{-1000, -1000}), (V{0.5, 0.5}));
    // scipy.special.softmax([0, 1, 2])
    const V p = Utilities::logs2probs(V{0, 1, 2});
    EXPECT_NEAR(p[0], 0.09003057317038046, 1e-16);
    EXPECT_NEAR(p[2], 0.6652409557748219, 1e-15);

    platform::RecordingAlerts alerts;
    // The 0.0 returned for a refused probability is also the log odds of 0.5, so only the alert
    // tells the two apart.
    EXPECT_EQ(Utilities::probToLogOdds(1.5), 0.0);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Error in Calulating Log Odds");
    EXPECT_EQ(alerts.last().informativeText,
              "probability To Log Odds: probability must be in [0,1] 1.500000");
    EXPECT_EQ(alerts.last().buttons, (std::vector<std::string>{"Cancel", "Ok"}));
    EXPECT_NEAR(Utilities::probToLogOdds(0.5), 0.0, 1e-15);
    EXPECT_TRUE(std::isnan(Utilities::probToLogOdds(NaN)));
    EXPECT_EQ(alerts.count(), 1u);
}

TEST(UtilitiesStats, LogarithmsAndRounding) {
    EXPECT_EQ(Utilities::xlogx(0), 0.0);
    // The logarithm is to base 2: 8 * 3 = 24.
    EXPECT_EQ(Utilities::xlogx(8), 24.0);
    EXPECT_EQ(Utilities::log2(0.1), std::log2(0.1));  // double, not single precision
    EXPECT_EQ(Utilities::round(2.5), 3);
    // Halves go away from zero; floor(x + 0.5) would give -2 here.
    EXPECT_EQ(Utilities::round(-2.5), -3);
    EXPECT_EQ(Utilities::round(0.0), 0);
    EXPECT_EQ(Utilities::round(-0.4), 0);
    platform::random::seed(7);
    // Whole numbers come back unchanged, whatever is drawn.
    EXPECT_EQ(Utilities::probRound(3.0), 3);
    EXPECT_EQ(Utilities::probRound(-3.0), -3);
    int up = 0;
    for (int i = 0; i < 4000; ++i) up += Utilities::probRound(0.25);
    // 0.25 should round up to 1 a quarter of the time. The share over 4000 draws has a standard
    // deviation of about 0.007, so 0.03 is more than four of them.
    EXPECT_NEAR(up / 4000.0, 0.25, 0.03);
}

TEST(UtilitiesSort, SortReturnsPositionsWithTiesInOrderAndMissingLast) {
    const V values{3, 1, 2, 1};
    // The two 1s stand at positions 1 and 3 and keep that order; then come the 2 at position 2 and
    // the 3 at position 0.
    EXPECT_EQ(Utilities::sort(values), (I{1, 3, 2, 0}));
    EXPECT_EQ(values, (V{3, 1, 2, 1}));
    EXPECT_EQ(Utilities::sort(V{1, NaN, 0}), (I{2, 0, 1}));
    EXPECT_EQ(Utilities::stableSort(V{NaN, 2, NaN, 1}), (I{3, 1, 0, 2}));
    // stableSort takes values 1e-9 apart as equal and keeps their order, while sort in the next
    // line compares exactly and puts position 1 before 0.
    EXPECT_EQ(Utilities::stableSort(V{1.0 + 1e-9, 1.0, 0.5}), (I{2, 0, 1}));
    EXPECT_EQ(Utilities::sort(V{1.0 + 1e-9, 1.0, 0.5}), (I{2, 1, 0}));
    EXPECT_EQ(Utilities::sort(V{}), I{});
    // Huge values stay apart from missing ones (a stand-in maximum would mix them).
    const double big = std::numeric_limits<double>::max();
    EXPECT_EQ(Utilities::sort(V{NaN, big, 3.5e38, 1}), (I{3, 2, 1, 0}));
    EXPECT_EQ(Utilities::stableSort(V{NaN, big, big, 1}), (I{3, 1, 2, 0}));
}

TEST(UtilitiesSort, QuickSortAndSordoubleOrderRandomData) {
    platform::random::seed(42);
    for (int trial = 0; trial < 50; ++trial) {
        // Lengths run from 1 to 344, so a single element is covered too.
        V values(static_cast<std::size_t>(1 + trial * 7));
        // Every third trial draws from a few whole numbers, which gives many ties; the others are
        // nearly free of them.
        for (double& v : values)
            v = trial % 3 == 0 ? static_cast<double>(platform::random::nextInt(4))
                               : platform::random::nextDouble();
        std::vector<long> index(values.size());
        // quickSort rearranges the index it is given, so the index must first hold each position
        // once. Both bounds are inclusive.
        for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<long>(i);
        Utilities::quickSort(values, index, 0, static_cast<long>(index.size()) - 1);
        for (std::size_t i = 1; i < index.size(); ++i) ASSERT_LE(values[index[i - 1]], values[index[i]]);
        // The NaN goes in only after quickSort has been checked, since its ASSERT_LE would fail on
        // it; sordouble has to cope with it.
        if (trial % 5 == 0) values[values.size() / 2] = NaN;
        const I order = Utilities::sordouble(values);
        for (std::size_t i = 1; i < order.size(); ++i) {
            const double a = values[order[i - 1]], b = values[order[i]];
            // Once a is NaN, a <= b is false and b must be NaN as well, so missing values can
            // stand only at the end.
            ASSERT_TRUE(std::isnan(b) || a <= b);
        }
    }
}

TEST(UtilitiesSort, SelectionFindsTheKthSmallest) {
    const V values{5, 3, 9};
    EXPECT_EQ(Utilities::kthSmallestValue(values, 1), 3);
    EXPECT_EQ(Utilities::kthSmallestValue(values, 2), 5);
    EXPECT_EQ(Utilities::kthSmallestValue(values, 3), 9);
    // k counts from 1, and values outside 1 to 3 are drawn to the nearer end: 0 gives the
    // smallest, 7 the largest.
    EXPECT_EQ(Utilities::kthSmallestValue(values, 0), 3);
    EXPECT_EQ(Utilities::kthSmallestValue(values, 7), 9);
    EXPECT_EQ(Utilities::kthSmallestValue(V{NaN, 2, 1}, 2), 2);  // missing sorts last
    EXPECT_TRUE(std::isnan(Utilities::kthSmallestValue(V{NaN, 2, 1}, 3)));
    const std::vector<long> index{0, 1, 2, 3, 4, 5};
    const V data{8, 1, 7, 3, 5, 2};
    for (long k = 1; k <= 6; ++k) {
        // With distinct values the k-th smallest of 0..5 ends at position k - 1.
        EXPECT_EQ(Utilities::select(data, index, 0, 5, k), k - 1);
    }
    EXPECT_EQ(index, (std::vector<long>{0, 1, 2, 3, 4, 5}));  // the caller's index array is untouched
}

TEST(VozazovStatUtilities, ExtremesOfArrays) {
    EXPECT_EQ(VozazovStatUtilities::findMinimumDouble(V{2.3, 2.5}), 2.3);
    EXPECT_EQ(VozazovStatUtilities::findMaximumDouble(V{2.3, NaN, 2.5}), 2.5);
    // As with maxIndex and minIndex, a NaN counts only in first place, where no later value
    // compares greater.
    EXPECT_TRUE(std::isnan(VozazovStatUtilities::findMaximumDouble(V{NaN, 2.5})));
    EXPECT_EQ(VozazovStatUtilities::findMaximumInteger(V{}), 0);
    EXPECT_EQ(VozazovStatUtilities::findMaximumInteger(V{1.9, 2.7, -4}), 2);
    // Values are cut toward zero, so -4.5 gives -4 and not -5.
    EXPECT_EQ(VozazovStatUtilities::findMinimumInteger(V{1.9, 2.7, -4.5}), -4);
}

}  // namespace
}  // namespace norvatek
