// The product layer of the econometric family: every modifier path against numpy on 200 x 150 fixtures,
// and the special paths, codes and messages.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/reference/FamilyReference.h"

using namespace norvatek;
using norvatek::testing::fixture;
using norvatek::testing::kProductReference;
using norvatek::testing::ProductReference;
using norvatek::testing::ptr;
using norvatek::testing::rowMajor;

namespace {

const ProductReference& reference(const std::string& name) {
    for (const auto& ref : kProductReference)
        if (ref.name == name) return ref;
    throw std::runtime_error("no reference " + name);
}

// Compares C with the peer's summary: the weighted sum of all entries and three single entries.
void expectMatches(const Matrix& C, const std::string& name) {
    const auto& ref = reference(name);
    ASSERT_EQ(C.getRowDimension(), ref.rows) << name;
    ASSERT_EQ(C.getColumnDimension(), ref.cols) << name;
    double weighted = 0.0, scale = 0.0;
    for (long i = 0; i < ref.rows; ++i)
        for (long j = 0; j < ref.cols; ++j) {
            const double w = std::cos(0.3 * i + 0.7 * j);
            weighted += C.get(i, j) * w;
            scale += std::fabs(C.get(i, j) * w);
        }
    const double tol = 1e-13 * ref.maxAbs;
    EXPECT_NEAR(weighted, ref.weightedSum, 1e-13 * scale) << name;
    EXPECT_NEAR(C.get(0, 0), ref.first, tol) << name;
    EXPECT_NEAR(C.get(ref.rows - 1, ref.cols - 1), ref.last, tol) << name;
    EXPECT_NEAR(C.get(ref.rows / 2, ref.cols / 3), ref.inner, tol) << name;
}

}  // namespace

TEST(Products, EveryModifierPathMatchesPeer) {
    const auto A = fixture(200, 150, 0.1), At = fixture(150, 200, 0.1);
    const auto B = fixture(150, 200, 0.7), Bt = fixture(200, 150, 0.7);
    for (long amod : {0, 1})
        for (long bmod : {0, 1})
            for (long cmod : {0, 3, 4}) {
                Matrix s;
                auto C = fixture(200, 200, 1.3);
                ASSERT_EQ(s.matrix_multiply_mod(amod ? At : A, amod, bmod ? Bt : B, bmod, C, cmod), 0);
                expectMatches(*C, fmt::format("product {} {} {}", amod, bmod, cmod));
            }
}

TEST(Products, SelfTransposeQuadraticFormsAndSandwichMatchPeer) {
    Matrix s;
    const auto A = fixture(200, 150, 0.1);
    auto C = std::make_shared<Matrix>(150, 150);
    ASSERT_EQ(s.matrix_multiply_mod(A, 1, A, 0, C, 0), 0);
    expectMatches(*C, "self A'A 0");
    C = fixture(150, 150, 1.3);
    ASSERT_EQ(s.matrix_multiply_mod(A, 1, A, 0, C, 4), 0);
    expectMatches(*C, "self A'A 4");
    C = fixture(200, 200, 1.3);
    ASSERT_EQ(s.matrix_multiply_mod(A, 0, A, 1, C, 3), 0);
    expectMatches(*C, "self AA' 3");
    expectMatches(*s.matrix_XTX_new(A), "self A'A 0");

    const auto X = fixture(200, 200, 2.1);
    C = std::make_shared<Matrix>(150, 150);
    ASSERT_EQ(s.matrix_qform(fixture(150, 200, 0.1), 0, X, C, 0), 0);
    expectMatches(*C, "qform 0");
    ASSERT_EQ(s.matrix_qform(A, 1, X, C, 0), 0);
    expectMatches(*C, "qform 1");

    auto D = std::make_shared<Matrix>(200, 200);
    ASSERT_EQ(s.matrix_diagonal_sandwich(fixture(200, 1, 0.4), X, D), 0);
    expectMatches(*D, "sandwich");
    EXPECT_EQ(s.outputResults(), "");
}

TEST(Products, ScalarAndSelfTransposeSmallPaths) {
    Matrix s;
    const auto B = ptr({{1, 2, 3}, {4, 5, 6}});
    auto C = std::make_shared<Matrix>(2, 3);
    EXPECT_EQ(s.matrix_multiply_mod(ptr({{2}}), 1, B, 0, C, 0), 0);
    EXPECT_EQ(rowMajor(*C), (std::vector<double>{2, 4, 6, 8, 10, 12}));
    auto Ct = std::make_shared<Matrix>(3, 2);
    EXPECT_EQ(s.matrix_multiply_mod(ptr({{2}}), 0, B, 1, Ct, 0), 0);
    EXPECT_EQ(rowMajor(*Ct), (std::vector<double>{2, 8, 4, 10, 6, 12}));
    EXPECT_EQ(s.matrix_multiply_mod(ptr({{2}}), 0, B, 1, C, 0), 37);

    auto S = std::make_shared<Matrix>(3, 3, 100.0);
    EXPECT_EQ(s.matrix_multiply_mod(B, 1, B, 0, S, 4), 0);
    EXPECT_EQ(rowMajor(*S), (std::vector<double>{83, 78, 73, 78, 71, 64, 73, 64, 55}));
    auto T = std::make_shared<Matrix>(2, 2);
    EXPECT_EQ(s.matrix_multiply_mod(B, 0, B, 1, T, 0), 0);
    EXPECT_EQ(rowMajor(*T), (std::vector<double>{14, 32, 32, 77}));

    // A 1 x 1 factor of the plain product scales the other operand.
    auto P = std::make_shared<Matrix>(2, 3);
    EXPECT_EQ(s.matrix_multiply(B, ptr({{0.5}}), P), 0);
    EXPECT_EQ(rowMajor(*P), (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3}));
}

TEST(Products, DestinationSharedWithOperandAndNonConformable) {
    Matrix s;
    const auto A = ptr({{1, 2}, {3, 4}});
    EXPECT_EQ(s.matrix_multiply_mod(A, 0, ptr({{1, 0}, {0, 1}}), 0, A, 0), 1);
    EXPECT_EQ(rowMajor(*A), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(s.outputResults().rfind(
                  "matrix multiplication:\n product matrix must be distinct from both input matrices\na = ", 0),
              0u);

    Matrix t;
    const auto X = ptr({{1, 2, 3}, {4, 5, 6}});
    auto C = std::make_shared<Matrix>(2, 2, 7.0);
    EXPECT_EQ(t.matrix_multiply_mod(X, 0, ptr({{1, 2, 3}, {4, 5, 6}}), 0, C, 0), 37);
    EXPECT_EQ(t.outputResults(),
              " matrix multiply mod: matrices not conformable\n Requested (2 x 3) * (2 x 3) = (2 x 2)\n");
    EXPECT_EQ(rowMajor(*C), std::vector<double>(4, 7.0));
    EXPECT_EQ(t.matrix_multiply_mod(nullptr, 0, X, 0, C, 0), 2);

    Matrix u;
    long err = 0;
    EXPECT_FALSE(u.matrix_multiply_new(ptr({{1, 2}, {3, 4}, {5, 6}}), ptr({{1, 2}, {3, 4}, {5, 6}}), &err));
    EXPECT_EQ(err, 37);
    EXPECT_EQ(u.outputResults(), "matrix_multiply_new: requested (3 x 2) * (3 x 2)\n");
    EXPECT_EQ(rowMajor(*u.matrix_multiply_new(X, ptr({{1}, {1}, {1}}), &err)), (std::vector<double>{6, 15}));
    EXPECT_EQ(err, 0);
}

TEST(Products, QuadraticFormsInAnyUnits) {
    // b'Xb of a Wald statistic, b = (3, 0.5) and X = [[2, 0.3], [0.3, 4]] (3 b0^2 ... = 18 + 0.9 + 1 = 19.9),
    // read in other units: all of b in units 10^k and X in 10^-k gives the form in 10^k; the first
    // coefficient alone in 10^k (a regressor in other units) and X's first row and column in 10^-k leave it
    // as it was. A coefficient at most 1e-20 was dropped, and the form was 1.
    Matrix s;
    long err = 0;
    const double base = 2 * 9 + 2 * 3 * 0.5 * 0.3 + 4 * 0.25;
    for (int k : {-300, -200, -150, -100, -21, 0, 21, 100, 150, 200, 300}) {
        SCOPED_TRACE(k);
        const double f = std::pow(10.0, k);
        const double whole = s.scalar_qform(ptr({{3 * f}, {0.5 * f}}), ptr({{2 / f, 0.3 / f}, {0.3 / f, 4 / f}}), &err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(whole / f, base, 1e-13 * base);
        if (std::abs(k) > 150) continue;  // X's corner in 10^-2k would leave the range of doubles
        const double column = s.scalar_qform(ptr({{3 * f}, {0.5}}), ptr({{2 / f / f, 0.3 / f}, {0.3 / f, 4}}), &err);
        EXPECT_NEAR(column, base, 1e-13 * base);
        auto C = std::make_shared<Matrix>(2, 2);
        ASSERT_EQ(s.matrix_qform(ptr({{3 * f, 0.5}, {0.0, 1.0}}), 0, ptr({{2 / f / f, 0.3 / f}, {0.3 / f, 4}}), C, 0), 0);
        EXPECT_NEAR(C->get(0, 0), base, 1e-13 * base);
        EXPECT_NEAR(C->get(0, 1), 3 * 0.3 + 0.5 * 4, 1e-13);
    }
}

TEST(Products, QuadraticFormsKeepEachRowsOwnEntries) {
    // An entry is dropped only when its part in its own row's form is negligible: A = [[1, 1e-20], [0, 1e40]]
    // with X = I gives C(0, 0) = 1 (it gave 1e-40: the entry 1 was judged beside the other row's 1e40).
    Matrix s;
    auto C = std::make_shared<Matrix>(2, 2);
    ASSERT_EQ(s.matrix_qform(ptr({{1, 1e-20}, {0, 1e40}}), 0, ptr({{1, 0}, {0, 1}}), C, 0), 0);
    EXPECT_DOUBLE_EQ(C->get(0, 0), 1);
    EXPECT_DOUBLE_EQ(C->get(1, 1), 1e80);
    // 200 random forms whose rows lie 10^-100 to 10^100 apart, some entries a further 1e-20 to 1e-30 below
    // their row: every entry of C within 1e-13 of the sum of its terms' sizes (off the diagonal, the
    // geometric mean of the two rows' diagonal sums). 45 of 200 such forms lost a whole diagonal entry.
    std::mt19937_64 draw(181);
    const auto uniform = [&] { return static_cast<double>(draw() >> 11) * 0x1.0p-53; };
    for (int form = 0; form < 200; ++form) {
        SCOPED_TRACE(form);
        const long r = 2 + static_cast<long>(uniform() * 3), q = 2 + static_cast<long>(uniform() * 4);
        std::vector<std::vector<double>> a(static_cast<std::size_t>(r), std::vector<double>(static_cast<std::size_t>(q)));
        for (auto& row : a) {
            const double unit = std::pow(10.0, std::round(200 * uniform() - 100));
            for (double& v : row) v = (2 * uniform() - 1) * unit * (uniform() < 0.3 ? std::pow(10.0, -20 - 10 * uniform()) : 1);
        }
        std::vector<std::vector<double>> b(static_cast<std::size_t>(q), std::vector<double>(static_cast<std::size_t>(q)));
        for (auto& row : b)
            for (double& v : row) v = 2 * uniform() - 1;
        std::vector<std::vector<double>> x(static_cast<std::size_t>(q), std::vector<double>(static_cast<std::size_t>(q)));
        for (long k = 0; k < q; ++k)
            for (long l = 0; l < q; ++l) {
                double v = k == l ? 1.0 : 0.0;
                for (long m = 0; m < q; ++m) v += b[static_cast<std::size_t>(k)][static_cast<std::size_t>(m)] * b[static_cast<std::size_t>(l)][static_cast<std::size_t>(m)];
                x[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)] = v;
            }
        auto W = std::make_shared<Matrix>(r, r);
        ASSERT_EQ(s.matrix_qform(ptr(a), 0, ptr(x), W, 0), 0);
        const auto sumOfTerms = [&](long i, long j, bool sizes) {
            double sum = 0;
            for (long k = 0; k < q; ++k)
                for (long l = 0; l < q; ++l) {
                    const double t = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] *
                                     x[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)] *
                                     a[static_cast<std::size_t>(j)][static_cast<std::size_t>(l)];
                    sum += sizes ? std::fabs(t) : t;
                }
            return sum;
        };
        for (long i = 0; i < r; ++i)
            for (long j = 0; j < r; ++j) {
                const double size = std::sqrt(sumOfTerms(i, i, true)) * std::sqrt(sumOfTerms(j, j, true));
                EXPECT_NEAR(W->get(i, j), sumOfTerms(i, j, false), 1e-13 * size) << i << " " << j;
            }
    }
}

TEST(Products, DotProductsAndQuadraticForms) {
    Matrix s;
    long err = 0;
    EXPECT_EQ(s.vector_dot_product(ptr({{1, 2, 3}}), ptr({{4}, {5}, {6}}), &err), 32);
    EXPECT_EQ(s.vector_dot_product(ptr({{1, 2, 3}}), ptr({{1, 2, 3, 4}}), &err), NADBL);
    EXPECT_EQ(err, 37);
    EXPECT_EQ(s.matrix_dot_product(ptr({{1, 2}, {3, 4}}), 1, ptr({{1}, {1}}), 0, &err), NADBL);
    EXPECT_EQ(s.matrix_dot_product(ptr({{1, 2}}), 0, ptr({{1, 2}, {3, 4}}), 0, &err), NADBL);

    EXPECT_EQ(s.scalar_qform(ptr({{3}}), ptr({{2}}), &err), 18);
    EXPECT_EQ(s.scalar_qform(ptr({{1}, {2}}), ptr({{2, 1}, {1, 3}}), &err), 2 + 4 + 12);
    err = 0;
    EXPECT_EQ(s.scalar_qform(ptr({{1, 2, 3}}), ptr({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), &err), NADBL);
    EXPECT_EQ(err, 37);

    // An entry whose part in the form is negligible beside the other parts takes none; a NaN entry neither.
    // The share is relative: the same 1e-21 beside a weight of 1e42 is a part of the form, as much as 2
    // beside 1 (it took none: an absolute cut at 1e-20).
    auto C = std::make_shared<Matrix>(1, 1);
    const double NaN = std::nan("");
    EXPECT_EQ(s.matrix_qform(ptr({{1e-21, 2}}), 0, ptr({{1, 0}, {0, 1}}), C, 0), 0);
    EXPECT_EQ(C->get(0, 0), 4);
    EXPECT_EQ(s.matrix_qform(ptr({{1e-21, 2}}), 0, ptr({{1e42, 0}, {0, 1}}), C, 0), 0);
    EXPECT_DOUBLE_EQ(C->get(0, 0), 5);
    EXPECT_EQ(s.matrix_qform(ptr({{NaN, 2}}), 0, ptr({{1, 0}, {0, 1}}), C, 0), 0);
    EXPECT_EQ(C->get(0, 0), 4);

    // Cumulating into a non-symmetric C keeps its upper triangle, mirrored.
    auto D = ptr({{1, 2}, {5, 1}});
    EXPECT_EQ(s.matrix_qform(ptr({{1, 0}, {0, 1}}), 0, ptr({{1, 1}, {1, 1}}), D, 3), 0);
    EXPECT_EQ(rowMajor(*D), (std::vector<double>{2, 3, 3, 2}));

    Matrix t;
    EXPECT_EQ(t.matrix_qform(ptr({{1, 2, 3}}), 0, ptr({{1, 0}, {0, 1}}), C, 0), 37);
    EXPECT_EQ(t.outputResults(), "matrix_qform: A is (1 x 3) but X is (2 x 2)\n");
    Matrix u;
    EXPECT_EQ(u.matrix_qform(ptr({{1, 2}}), 0, ptr({{1, 0}, {0, 1}}), D, 0), 37);
    EXPECT_EQ(u.outputResults(), "matrix_qform: destination matrix not conformable\n");

    auto P = std::make_shared<Matrix>(2, 4);
    EXPECT_EQ(s.matrix_columnwise_product(ptr({{1, 2}, {3, 4}}), ptr({{1, 10}, {2, 20}}), P), 0);
    EXPECT_EQ(rowMajor(*P), (std::vector<double>{1, 10, 2, 20, 6, 60, 8, 80}));
}
