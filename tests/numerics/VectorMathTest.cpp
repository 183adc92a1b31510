#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numerics/VectorMath.h"

namespace norvatek {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Within `ulps` units in the last place of the scalar function; infinities, NaN and zeros exactly.
void expectWithinUlps(double got, double want, int ulps) {
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << want;
    } else if (std::isinf(want) || want == 0.0) {
        EXPECT_EQ(got, want);
    } else {
        EXPECT_LE(std::fabs(got - want), ulps * (std::nextafter(std::fabs(want), kInf) - std::fabs(want))) << want;
    }
}

TEST(VectorMath, ExpAndLogAgreeWithTheScalarFunctions) {
    // Lengths that leave every kind of tail (4, 2 and 1 values after the vector steps), ordinary values,
    // the edges of overflow and underflow, subnormal results, infinities and NaN.
    std::vector<double> values = {0.0,    -0.0,  1.0,    -1.0,  0.5,    -7.25, 30.0,  -30.0, 700.0, -700.0,
                                  709.7,  709.8, -708.5, -745.0, -746.0, -1e4, 1e4,   kInf,  -kInf, std::nan(""),
                                  1e-300, 3.3,   -2.2};
    for (int i = 0; i < 40; ++i) values.push_back(std::sin(0.37 * i) * 20.0);
    for (std::size_t length = 0; length <= values.size(); length += 7) {
        std::vector<double> exps(values.begin(), values.begin() + static_cast<long>(length));
        numerics::expInPlace(exps);
        for (std::size_t i = 0; i < length; ++i) expectWithinUlps(exps[i], std::exp(values[i]), 4);
    }
    std::vector<double> positives = {1.0, 2.0, 0.5, 1e-310, 1e-300, 1e300, kInf, 0.0, -1.0, std::nan(""), 3.0, 1.0 + 1e-15};
    for (int i = 1; i < 30; ++i) positives.push_back(std::exp(0.7 * i - 10.0));
    std::vector<double> logs = positives;
    numerics::logInPlace(logs);
    for (std::size_t i = 0; i < positives.size(); ++i) expectWithinUlps(logs[i], std::log(positives[i]), 4);
}

}  // namespace
}  // namespace norvatek
