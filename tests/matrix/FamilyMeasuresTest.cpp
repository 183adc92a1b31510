// Comparisons, symmetry, norms and determinants of the econometric family.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/reference/FamilyReference.h"

using namespace norvatek;
using norvatek::testing::fixture;
using norvatek::testing::ptr;

TEST(FamilyMeasures, RelativeDifferenceAndTolerance) {
    Matrix s;
    EXPECT_EQ(s.sneq(1, 1 + 1e-13), 0);
    // Against 0 a relative difference cannot become small, however tiny the other number is, so
    // this pair has to be accepted by its absolute size.
    EXPECT_EQ(s.sneq(0, 1e-15), 0);
    EXPECT_EQ(s.outputResults(), "");
    EXPECT_EQ(s.sneq(1, 1.001), 1);
    // Searching backwards from position 0 tests for a prefix. The digits that follow depend on
    // rounding and are left open.
    EXPECT_EQ(s.outputResults().rfind("relative difference = 0.001", 0), 0u);
    // The tolerance is static and so shared by all Matrix objects. Without the unset below, later
    // tests in the same process would compare with 0.01.
    Matrix::matrix_set_equals_tolerance(0.01);
    EXPECT_EQ(s.sneq(1, 1.001), 0);
    Matrix::matrix_unset_equals_tolerance();
    EXPECT_EQ(s.sneq(1, 1.001), 1);
}

TEST(FamilyMeasures, SymmetryAndIdempotency) {
    Matrix s;
    EXPECT_EQ(s.real_matrix_is_symmetric(ptr({{1, 2}, {2.0000000000001, 1}}), 1), 1);
    EXPECT_EQ(s.real_matrix_is_symmetric(ptr({{1, 2}, {3, 1}}), 1), 0);
    const std::string& log = s.outputResults();
    // Other lines may stand before this one, so it is searched for; the closing message is then
    // sought from that position on, which fixes their order.
    const auto mismatch = log.find("M(1,0) = 3 but M(0,1) = 2\n");
    ASSERT_NE(mismatch, std::string::npos);
    EXPECT_NE(log.find("Error in matrix_is_symmetric (2 x 2)\n\n", mismatch), std::string::npos);
    EXPECT_EQ(s.matrix_is_symmetric(nullptr), 0);
    EXPECT_EQ(s.matrix_is_symmetric(ptr({{1, 2, 3}})), 1);

    EXPECT_EQ(s.matrix_is_idempotent(ptr({{1, 0}, {0, 0}})), 1);
    // The square is {{1, 2}, {0, 1}}, which differs from the matrix at (0, 1).
    EXPECT_EQ(s.matrix_is_idempotent(ptr({{1, 1}, {0, 1}})), 0);
    // The largest row sum of absolute values is 3 + 4 = 7; the one norm takes columns, 2 + 4 = 6.
    EXPECT_EQ(s.matrix_infinity_norm(ptr({{1, -2}, {3, 4}})), 7);
    EXPECT_EQ(s.matrix_one_norm(ptr({{1, -2}, {3, 4}})), 6);
    EXPECT_EQ(s.matrix_one_norm(nullptr), NADBL);
}

TEST(FamilyMeasures, SmallDeterminantsAndCodes) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // A singular matrix is not an error: the one with a zero row gives 0 with code 0. Only a NaN
    // element (36) or a null pointer (2) yields NADBL.
    const struct {
        MatrixPtr M;
        double det;
        long err;
    } cases[] = {
        {ptr({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}), 24, 0},
        {ptr({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}), -3, 0},
        {ptr({{1, 2}, {3, 4}}), -2, 0},
        {ptr({{1, NaN}, {3, 4}}), NADBL, 36},
        {ptr({{-2}}), -2, 0},
        {ptr({{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 3}}), 0, 0},
        {nullptr, NADBL, 2},
    };
    for (const auto& c : cases) {
        Matrix s;
        long err = -1;
        EXPECT_NEAR(s.matrix_determinant(c.M, &err), c.det, 1e-12);
        EXPECT_EQ(err, c.err);
    }
    Matrix s;
    long err = 0;
    EXPECT_EQ(s.LU_determinant(ptr({{1, 2, 3}, {4, 5, 6}}), 0, 0, &err), NADBL);
    EXPECT_EQ(err, 37);
    EXPECT_EQ(s.outputResults(), "LU_determinant: matrix must be square\n");
    Matrix t;
    EXPECT_EQ(t.matrix_log_determinant(ptr({{-2}}), &err), NADBL);
    EXPECT_EQ(err, 1);
    EXPECT_EQ(t.outputResults(), "matrix_log_determinant: determinant is <= 0\n");
    // The absolute value makes -2 acceptable here. The call also has to reset err, which still
    // holds 1 from the failure before.
    EXPECT_DOUBLE_EQ(t.matrix_log_abs_determinant(ptr({{-2}}), &err), std::log(2.0));
    EXPECT_EQ(err, 0);
}

TEST(FamilyMeasures, DeterminantsOfLargerMatricesMatchPeer) {
    for (const auto& ref : norvatek::testing::kDeterminantReference) {
        auto M = fixture(8, 8, ref.seed);
        // Exchanging two rows flips the sign of the determinant and keeps its size, which gives
        // the table negative cases too.
        if (ref.swapRows)
            for (long j = 0; j < 8; ++j) {
                const double x = M->get(0, j);
                M->set(0, j, M->get(1, j));
                M->set(1, j, x);
            }
        Matrix s;
        long err = -1;
        // The three functions get the same M in turn, so each must factor a copy; factors left in
        // M would spoil the next result.
        EXPECT_NEAR(s.matrix_determinant(M, &err), ref.det, 1e-12 * std::fabs(ref.det));
        EXPECT_EQ(err, 0);
        // The fixed 1e-13 keeps the tolerance usable when the logarithm is close to 0 and the
        // relative part vanishes.
        EXPECT_NEAR(s.matrix_log_abs_determinant(M, &err), ref.logAbs, 1e-12 * std::fabs(ref.logAbs) + 1e-13);
        const double logdet = s.matrix_log_determinant(M, &err);
        if (ref.sign > 0) {
            EXPECT_NEAR(logdet, ref.logAbs, 1e-12 * std::fabs(ref.logAbs) + 1e-13);
        } else {
            EXPECT_EQ(logdet, NADBL);
            EXPECT_EQ(err, 1);
        }
    }
}

TEST(FamilyMeasures, CovarianceLogDeterminantIsThatOfTheMatrixItself) {
    const auto G = fixture(8, 8, 0.8);
    // G G' has no negative eigenvalue, so adding the identity lifts all of them to at least 1: the
    // matrix is symmetric and positive definite, and its log determinant exists.
    auto M = std::make_shared<Matrix>(G->timesMatrix(G->transpose()).plus(Matrix::identity(8, 8)));
    Matrix s;
    EXPECT_NEAR(s.vcv_log_determinant(M), norvatek::testing::kSpdLogDeterminant, 1e-12);
    EXPECT_EQ(s.vcv_log_determinant(ptr({{1, 2, 3}})), NADBL);
    EXPECT_EQ(s.outputResults(), "vcv_log_determinant: matrix must be square\n");
    Matrix t;
    EXPECT_EQ(t.vcv_log_determinant(ptr({{1, 2}, {3, 1}})), NADBL);
    EXPECT_NE(t.outputResults().find("vcv_log_determinant: matrix is not symmetric\n"), std::string::npos);
}
