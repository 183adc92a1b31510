// The initialization data file: sigma squared from the first line, the variances from the others; a
// missing value anywhere makes the file unusable.

#include "modelwindows/InitializationData.h"

#include <gtest/gtest.h>

using namespace norvatek;

TEST(InitializationData, ReadsSigmaSquaredThenTheVariancesLineByLine) {
    struct Case {
        const char* text;
        double sigma;
        std::vector<double> variances;
    };
    const Case cases[] = {
        {"2.5\n1.0, 0.3\n0.3 2.0", 2.5, {1.0, 0.3, 0.3, 2.0}},
        {"2.5\n\n1.0, 0.3\n   \n0.3 2.0\n", 2.5, {1.0, 0.3, 0.3, 2.0}},  // blank lines skipped
        {"2.5\r\n1.0;0.3|0.3\t2.0", 2.5, {1.0, 0.3, 0.3, 2.0}},          // every separator works as a comma
        {"2.5", 2.5, {}},
        {"\"1.5\"\n\"2\" 3e-1", 1.5, {2.0, 0.3}},  // quoted values
    };
    for (const auto& c : cases) {
        const auto data = readInitializationData(c.text);
        ASSERT_TRUE(data.has_value()) << c.text;
        EXPECT_EQ(data->sigmaSquared, c.sigma) << c.text;
        EXPECT_EQ(data->variances, c.variances) << c.text;
    }
}

TEST(InitializationData, AFieldWithoutANumberMakesTheFileUnusableAndIsNamed) {
    // Each of these once read as a variance of 0; the refusal names the line and field it could not read
    // (lines as an editor counts them, blank ones and CR LF included).
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", ""},
        {",9", "Line 1, field 1 is empty."},
        {"2.5\n1,,3", "Line 2, field 2 is empty."},
        {"2.5\n5,", "Line 2, field 2 is empty."},
        {"2.5\n1,2,", "Line 2, field 3 is empty."},
        {"2.5\na", "Line 2, field 1: \"a\" is not a number."},
        {"2.5\r\n\r\n1 0.3 x9", "Line 3, field 3: \"x9\" is not a number."},
        {"2.5\n1 \"2", "Line 2, field 2: its double quote is never closed."},
        {"2.5\n\"\"", "Line 2, field 1 is empty."},
        // A number with text after it once read as its digits, and a first line of a decimal comma as the
        // number before the comma.
        {"12x\n1", "Line 1, field 1: \"12x\" is not a number."},
        {"2.5\n1 0.5kg", "Line 2, field 2: \"0.5kg\" is not a number."},
        {"70,5\n1", "Line 1 holds 2 values: the first line holds the residual variance (sigma squared) alone."},
        {"2.5,9\n1", "Line 1 holds 2 values: the first line holds the residual variance (sigma squared) alone."},
    };
    for (const auto& c : cases) {
        InitializationRefusal refusal;
        EXPECT_FALSE(readInitializationData(c.text, &refusal).has_value()) << c.text;
        EXPECT_TRUE(refusal.missingNumber) << c.text;
        EXPECT_EQ(refusal.reason, c.reason) << c.text;
    }
}

TEST(InitializationData, StartingValuesNoFitCanStartFromAreRefusedWithTheReason) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"-1\n1", "The starting residual variance (sigma squared) must be a number above 0, not -1."},
        {"0\n1", "The starting residual variance (sigma squared) must be a number above 0, not 0."},
        {"1e999\n1", "The starting residual variance (sigma squared) must be a number above 0, not inf."},
        {"2\n1 1e400", "A starting variance lies beyond the range of numbers."},
    };
    for (const auto& c : cases) {
        InitializationRefusal refusal;
        EXPECT_FALSE(readInitializationData(c.text, &refusal).has_value()) << c.text;
        EXPECT_FALSE(refusal.missingNumber) << c.text;
        EXPECT_EQ(refusal.reason, c.reason) << c.text;
    }

    const struct {
        std::vector<double> values;
        long q;
        const char* refusal;  // nothing: usable
    } matrices[] = {
        {{2, 0.5, 0.5, 1}, 2, nullptr},
        {{-1}, 1, "The starting variance of random effect 1 must be above 0, not -1."},
        {{1, 0, 0, 0}, 2, "The starting variance of random effect 2 must be above 0, not 0."},
        {{1, 0.3, 0.2, 1}, 2, "The starting variances are not symmetric: row 2, column 1 differs from its mirror."},
        {{1, 2, 2, 1}, 2, "The starting variances do not form a positive definite matrix."},
    };
    for (const auto& m : matrices) {
        const auto refusal = startingVariancesRefusal(m.values, m.q);
        if (!m.refusal) {
            EXPECT_FALSE(refusal) << *refusal;
        } else {
            ASSERT_TRUE(refusal) << m.refusal;
            EXPECT_EQ(*refusal, m.refusal);
        }
    }
}
