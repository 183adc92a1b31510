#include "matrix/HouseholderQR.h"

#include <cmath>

#include <gtest/gtest.h>

#include "matrix/MatrixTestSupport.h"
#include "numerics/NumericsError.h"

using namespace norvatek;
using norvatek::testing::rows;

TEST(HouseholderQR, TallFactorsRebuildTheMatrixAndSolveLeastSquares) {
    // Line through (0, 1), (1, 3), (2, 4): least squares y = 7/6 + 3/2 x (numpy.linalg.lstsq).
    const Matrix a = rows({{1, 0}, {1, 1}, {1, 2}});
    const ThinQR qr = householderQR(a.A(), 3, 2);
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 2; ++j) {
            double sum = 0.0;
            for (long k = 0; k < 2; ++k) sum += qr.Q(i, k) * qr.R(k, j);
            EXPECT_NEAR(sum, a.get(i, j), 1e-14);
        }
    for (long j = 0; j < 2; ++j)
        for (long k = 0; k < 2; ++k) {
            double dot = 0.0;
            for (long i = 0; i < 3; ++i) dot += qr.Q(i, j) * qr.Q(i, k);
            EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 1e-14);
        }
    EXPECT_EQ(qr.R(1, 0), 0.0);
    const auto x = qr.solve({1, 3, 4});
    EXPECT_NEAR(x[0], 7.0 / 6.0, 1e-14);
    EXPECT_NEAR(x[1], 1.5, 1e-14);
}

TEST(HouseholderQR, RefusesWideInputAndSingularSolve) {
    const Matrix wide = rows({{1, 2, 3}});
    EXPECT_THROW(householderQR(wide.A(), 1, 3), NumericsError);
    const Matrix dependent = rows({{1, 0}, {1, 0}, {1, 0}});
    const ThinQR qr = householderQR(dependent.A(), 3, 2);
    EXPECT_THROW(qr.solve({1, 2, 3}), NumericsError);
}
