// Sequences, random matrices, resampling, the matrix exponential and polynomial roots; element-wise
// operations with broadcasting, Kronecker products, powers and complex vectors of the econometric family.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/reference/PeripheryReference.h"
#include "platform/Random.h"

using namespace norvatek;
using norvatek::testing::ptr;
using norvatek::testing::rowMajor;

namespace {

// Dereferences m, so calls that are expected to fail are checked as pointers instead.
std::vector<double> peripheryValues(const MatrixPtr& m) {
    return rowMajor(*m);
}

// The tolerance is relative to the largest expected element, not to each one: small elements that
// come from cancellation are judged by the size of the whole matrix.
void expectNearAll(const Matrix& got, const std::vector<std::vector<double>>& want, double relative) {
    double scale = 0.0;
    for (const auto& r : want)
        for (double v : r) scale = std::max(scale, std::fabs(v));
    // Guards the indexing of want below. ASSERT leaves only this helper, so the calling test goes
    // on after a failure.
    ASSERT_EQ(got.getRowDimension(), static_cast<long>(want.size()));
    for (long i = 0; i < got.getRowDimension(); ++i)
        for (long j = 0; j < got.getColumnDimension(); ++j) EXPECT_NEAR(got.get(i, j), want[i][j], relative * scale);
}

}  // namespace

TEST(FamilyRandom, SequencesAndRandomMatrices) {
    Matrix s;
    long err = -1;
    // The step is given as a positive size and the end points decide the direction. An end that is
    // not hit exactly is not passed: from 1 by 2 the sequence stops at 5, since 7 exceeds 6.
    EXPECT_EQ(peripheryValues(s.matrix_seq(5, 1, 2, &err)), (std::vector<double>{5, 3, 1}));
    EXPECT_EQ(peripheryValues(s.matrix_seq(1, 6, 2, &err)), (std::vector<double>{1, 3, 5}));
    EXPECT_FALSE(s.matrix_seq(1, 6, 0, &err));
    EXPECT_EQ(err, 2);

    // A fixed seed makes the draws, and so the bound on the mean below, repeatable.
    platform::random::seed(7);
    const auto empty = Matrix::random_matrix_new(0, 3, Matrix::kNormal);
    EXPECT_EQ(empty->getRowDimension(), 0);
    EXPECT_EQ(empty->getColumnDimension(), 3);
    // An unknown distribution gives a null pointer here, but return code 1 from
    // matrix_random_fill.
    EXPECT_FALSE(Matrix::random_matrix_new(2, 2, 3));
    const auto normal = Matrix::random_matrix_new(200, 5, Matrix::kNormal);
    double sum = 0.0;
    for (double v : peripheryValues(normal)) sum += v;
    // The mean of 1000 standard normal values has a standard deviation of about 0.032, so 0.2
    // leaves a margin of six of them.
    EXPECT_LT(std::fabs(sum / 1000.0), 0.2);
    auto filled = std::make_shared<Matrix>(2, 3);
    EXPECT_EQ(Matrix::matrix_random_fill(filled, Matrix::kUniform), 0);
    for (double v : peripheryValues(filled)) EXPECT_TRUE(v >= 0.0 && v <= 5.0);
    EXPECT_EQ(Matrix::matrix_random_fill(filled, 3), 1);
}

TEST(FamilyRandom, ResamplingDrawsRowsWithReplacement) {
    Matrix s;
    long err = 0;
    platform::random::seed(11);
    // The first column is the row's own index and the second is that plus 10, so a drawn row shows
    // where it came from and whether its elements stayed together.
    const auto M = ptr({{0, 10}, {1, 11}, {2, 12}, {3, 13}, {4, 14}});
    const auto R = s.matrix_resample(M, &err);
    ASSERT_TRUE(R);
    for (long i = 0; i < 5; ++i) EXPECT_EQ(R->get(i, 1), R->get(i, 0) + 10);  // whole rows
    // Blocks of 2 consecutive rows: 3 starts fill the 5 rows.
    const auto B = s.matrix_block_resample(M, 2, &err);
    ASSERT_TRUE(B);
    // The starts fill rows 0-1, 2-3 and 4; the third block is cut to one row. Only the two
    // complete pairs are compared, hence the bound i + 1 < 5.
    for (long i = 0; i + 1 < 5; i += 2) EXPECT_EQ(B->get(i + 1, 0), B->get(i, 0) + 1);
    // A block of 6 does not fit into 5 rows.
    EXPECT_FALSE(s.matrix_block_resample(M, 6, &err));
    EXPECT_EQ(err, 2);
    EXPECT_FALSE(s.matrix_resample(s.null_matrix_new(), &err));
}

TEST(FamilyRandom, ExponentialMatchesScipy) {
    Matrix s;
    // Both values agree with the error bound of the diagonal Padé approximation, 2^(3-2q) (q!)^2 /
    // ((2q)! (2q+1)!): 2 / 12 for q = 1 and (1/2) * 4 / (24 * 120) for q = 2.
    EXPECT_NEAR(Matrix::mexp_error_eps(1), 1.0 / 6, 1e-16);
    EXPECT_NEAR(Matrix::mexp_error_eps(2), 1.0 / 1440, 1e-18);
    long err = -1;
    EXPECT_EQ(peripheryValues(s.matrix_exp(ptr({{0, 0}, {0, 0}}), &err)), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(s.matrix_exp(ptr({{1}}), &err)->get(0, 0), std::exp(1.0), 1e-12);
    for (const auto& c : norvatek::testing::kExpm) {
        SCOPED_TRACE(c.scale);
        // The scaling below works in place, so each case gets a new matrix and the table keeps its
        // input.
        auto A = ptr(c.input);
        s.matrix_multiply_by_scalar(A, c.scale);
        expectNearAll(*s.matrix_exp(A, &err), c.output, 1e-12);
    }
    EXPECT_FALSE(s.matrix_exp(ptr({{1, 2, 3}, {4, 5, 6}}), &err));
    EXPECT_EQ(err, 2);
}

TEST(FamilyRandom, PolynomialRoots) {
    Matrix s;
    long err = -1;
    // Coefficients start with the constant term: 2 - 3x + x^2 = (x - 1)(x - 2). Read the other way
    // round, the roots would be 1 and 1/2.
    const auto real = s.matrix_polroots(ptr({{2}, {-3}, {1}}), &err);
    ASSERT_TRUE(real);
    EXPECT_EQ(real->getColumnDimension(), 1);
    auto roots = peripheryValues(real);
    // The order of the roots is not part of the contract, so they are sorted before comparing.
    std::sort(roots.begin(), roots.end());
    EXPECT_NEAR(roots[0], 1, 1e-12);
    EXPECT_NEAR(roots[1], 2, 1e-12);
    const auto complex = s.matrix_polroots(ptr({{1, 0, 1}}), &err);
    // Complex roots add a second column with the imaginary parts; 1 + x^2 gives i and -i. Which
    // comes first is left open, so the test takes the absolute value and then checks that the pair
    // cancels.
    ASSERT_EQ(complex->getColumnDimension(), 2);
    EXPECT_NEAR(complex->get(0, 0), 0, 1e-12);
    EXPECT_NEAR(std::fabs(complex->get(0, 1)), 1, 1e-12);
    EXPECT_NEAR(complex->get(0, 1) + complex->get(1, 1), 0, 1e-12);
    EXPECT_FALSE(s.matrix_polroots(ptr({{1, 2}, {3, 4}}), &err));
    EXPECT_EQ(err, 2);
}

TEST(FamilyElementWise, BroadcastingCodes) {
    Matrix s;
    long r = 0, c = 0;
    struct Case {
        long ra, ca, rb, cb, code, r, c;
    };
    // Codes 2 to 9 say which operand is stretched: 2 and 3 repeat a column, 4 and 5 a row, 6 and 7
    // a single element, and 8 and 9 combine a column with a row. Even codes stretch the first
    // operand, or have it as the column. Code 1 means equal shapes, 0 that they do not fit.
    for (const Case& k : std::vector<Case>{{2, 3, 2, 3, 1, 2, 3},
                                           {2, 1, 2, 3, 2, 2, 3},
                                           {2, 3, 2, 1, 3, 2, 3},
                                           {1, 3, 2, 3, 4, 2, 3},
                                           {2, 3, 1, 3, 5, 2, 3},
                                           {1, 1, 2, 3, 6, 2, 3},
                                           {2, 3, 1, 1, 7, 2, 3},
                                           {3, 1, 1, 4, 8, 3, 4},
                                           {1, 4, 3, 1, 9, 3, 4},
                                           {2, 3, 3, 2, 0, 0, 0}}) {
        // Cleared for each case, so that sizes left by the one before cannot satisfy the checks.
        r = c = 0;
        EXPECT_EQ(Matrix::dot_op_conf(k.ra, k.ca, k.rb, k.cb, &r, &c), k.code);
        EXPECT_EQ(r, k.r);
        EXPECT_EQ(c, k.c);
    }
    long err = 0;
    // A 3 x 1 column times a 1 x 4 row: the outer product.
    const auto outer = s.matrix_dot_op(ptr({{1}, {2}, {3}}), ptr({{1, 10, 100, 1000}}), '*', &err);
    EXPECT_EQ(outer->get(2, 3), 3000);
    EXPECT_EQ(outer->get(1, 1), 20);
    const double nan = std::nan("");
    // A NaN is not equal to itself, so the first comparison gives 0.
    EXPECT_EQ(peripheryValues(s.matrix_dot_op(ptr({{nan, 1}}), ptr({{nan, 1}}), '=', &err)), (std::vector<double>{0, 1}));
    // The sign '[' stands for less than or equal: the single 2 is set against both elements, and 2
    // against 2 still gives 1.
    EXPECT_EQ(peripheryValues(s.matrix_dot_op(ptr({{1, 2}}), ptr({{2}}), '[', &err)), (std::vector<double>{1, 1}));
    // (-8)^(1/3) is a domain error of pow: the whole operation fails.
    EXPECT_FALSE(s.matrix_dot_op(ptr({{-8}}), ptr({{1.0 / 3}}), '^', &err));
    EXPECT_EQ(err, 2);
    EXPECT_NE(s.outputResults().find(" Matrix dot multiplicaton error"), std::string::npos);
    EXPECT_FALSE(s.matrix_dot_op(ptr({{1, 2, 3}, {4, 5, 6}}), ptr({{1, 2}, {3, 4}, {5, 6}}), '+', &err));
    EXPECT_EQ(err, 37);
}

TEST(FamilyElementWise, KroneckerAndDirectProducts) {
    Matrix s;
    long err = 0;
    EXPECT_EQ(peripheryValues(s.matrix_kronecker_product_new(ptr({{1, 2}}), ptr({{0}, {1}}), &err)),
              (std::vector<double>{0, 0, 1, 2}));
    // numpy.kron([[1, 2], [3, 4]], [[0, 5], [6, 7]])
    EXPECT_EQ(peripheryValues(s.matrix_kronecker_product_new(ptr({{1, 2}, {3, 4}}), ptr({{0, 5}, {6, 7}}), &err)),
              (std::vector<double>{0, 5, 0, 10, 6, 7, 12, 14, 0, 15, 0, 20, 18, 21, 24, 28}));
    // numpy.kron(numpy.eye(2), [[1, 2]]) and numpy.kron([[1, 2]], numpy.eye(2))
    EXPECT_EQ(peripheryValues(s.matrix_I_kronecker_new(2, ptr({{1, 2}}), &err)), (std::vector<double>{1, 2, 0, 0, 0, 0, 1, 2}));
    EXPECT_EQ(peripheryValues(s.matrix_kronecker_I_new(ptr({{1, 2}}), 2, &err)), (std::vector<double>{1, 0, 2, 0, 0, 1, 0, 2}));
    // The product would be 1 x 2; the target is not resized to it but refused.
    EXPECT_EQ(s.matrix_kronecker_product(ptr({{1, 2}}), ptr({{1}}), std::make_shared<Matrix>(2, 2)), 37);

    // Horizontal direct product: row i of C is A(i, .) (x) B(i, .); a zero A(i, j) leaves its block alone.
    auto C = std::make_shared<Matrix>(2, 4, -1.0);
    EXPECT_EQ(s.matrix_hdproduct(ptr({{1, 0}, {2, 3}}), ptr({{1, 2}, {3, 4}}), C), 0);
    EXPECT_EQ(peripheryValues(C), (std::vector<double>{1, 2, -1, -1, 6, 8, 9, 12}));
    EXPECT_FALSE(s.matrix_hdproduct_new(ptr({{1}}), ptr({{1}, {2}}), &err));
    EXPECT_EQ(err, 37);
}

TEST(FamilyElementWise, PowersMatchNumpy) {
    Matrix s;
    long t = 0, pow = 0;
    // Digits come lowest first: 6 = 2 + 4 gives 0, 1, 1. t is the index of the highest digit, and
    // pow is 1 only when the number is a power of two, as with 8.
    EXPECT_EQ(Matrix::binary_expansion(6, &t, &pow), (std::vector<long>{0, 1, 1}));
    EXPECT_EQ(t, 2);
    EXPECT_EQ(pow, 0);
    EXPECT_EQ(Matrix::binary_expansion(8, &t, &pow), (std::vector<long>{0, 0, 0, 1}));
    EXPECT_EQ(pow, 1);

    long err = 0;
    const auto A = ptr(norvatek::testing::kPowerInput);
    EXPECT_EQ(peripheryValues(s.matrix_pow(A, 0, &err)), peripheryValues(s.identity_matrix_new(4)));
    EXPECT_EQ(peripheryValues(s.matrix_pow(A, 1, &err)), peripheryValues(A));
    // The table starts at the second power, hence the index p - 2. The range holds pure powers of
    // two (2, 4) as well as exponents with several binary digits (3, 5, 6, 7).
    for (long p = 2; p <= 7; ++p) {
        SCOPED_TRACE(p);
        expectNearAll(*s.matrix_pow(A, p, &err), norvatek::testing::kPowers[p - 2], 1e-14);
    }
    EXPECT_FALSE(s.matrix_pow(ptr({{1, 2}}), 2, &err));
    EXPECT_EQ(err, 37);
}

TEST(FamilyElementWise, ComplexProductsAndQuotients) {
    Matrix s;
    long err = 0;
    // (1 + 2i)(3 - i) = 5 + 5i; (1 + 2i) / (3 - i) = 0.1 + 0.7i.
    EXPECT_EQ(peripheryValues(s.matrix_complex_multiply(ptr({{1, 2}}), ptr({{3, -1}}), &err)), (std::vector<double>{5, 5}));
    const auto q = peripheryValues(s.matrix_complex_divide(ptr({{1, 2}}), ptr({{3, -1}}), &err));
    EXPECT_NEAR(q[0], 0.1, 1e-15);
    EXPECT_NEAR(q[1], 0.7, 1e-15);
    // Real columns give a real column; so does a complex result whose imaginary parts all vanish.
    EXPECT_EQ(s.matrix_complex_multiply(ptr({{2}, {3}}), ptr({{4}, {5}}), &err)->getColumnDimension(), 1);
    // (1 + i)(1 - i) = 2, so the column of imaginary parts is dropped and one value remains.
    EXPECT_EQ(peripheryValues(s.matrix_complex_multiply(ptr({{1, 1}}), ptr({{1, -1}}), &err)), (std::vector<double>{2}));
    // An operand has one column (real) or two (real and imaginary parts); three are refused.
    EXPECT_FALSE(s.matrix_complex_multiply(ptr({{1, 2, 3}}), ptr({{1}}), &err));
    EXPECT_EQ(err, 37);
}
