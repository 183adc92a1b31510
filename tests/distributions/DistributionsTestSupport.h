#pragma once
// Helpers shared by the distributions tests (thrownText and vec come from the numerics tests).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "numerics/NumericsTestSupport.h"

namespace norvatek::test {

// |actual - expected| <= rel * |expected| (or rel itself near 0).
inline ::testing::AssertionResult relativelyClose(double actual, double expected, double rel) {
    const double tolerance = rel * std::max(std::fabs(expected), 1e-300);
    if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "actual " << actual << " expected " << expected << " (relative error "
           << std::fabs(actual - expected) / std::fabs(expected) << ")";
}

struct Triple {
    double both = -1.0, left = -1.0, right = -1.0;
};

}  // namespace norvatek::test
