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
        {"2.5,9\n1", 2.5, {1.0}},                                          // sigma is the first value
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

TEST(InitializationData, AFieldWithoutANumberMakesTheFileUnusable) {
    // Each of these once read as a variance of 0.
    for (const char* text : {"", ",9", "2.5\n1,,3", "2.5\n5,", "2.5\n1,2,", "2.5\na", "2.5\n1 \"2", "2.5\n\"\""})
        EXPECT_FALSE(readInitializationData(text).has_value()) << text;
}
