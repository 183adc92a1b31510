#include "numerics/Eispack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "NumericsTestSupport.h"

namespace norvatek {
namespace {

using eispack::Int;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Column-major n x n from rows.
std::vector<double> columnMajor(const std::vector<std::vector<double>>& rows) {
    const auto n = rows.size();
    std::vector<double> a(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) a[i + j * n] = rows[i][j];
    return a;
}

struct Eigen {
    std::vector<double> w, z, a;
    Int ierr = -1;
};

Eigen runRs(std::vector<double> a, Int n, Int matz) {
    Eigen out;
    out.w.assign(n, 0.0);
    out.z.assign(n * n, 0.0);
    std::vector<double> fv1(n), fv2(n);
    eispack::rs(n, n, a.data(), out.w.data(), matz, out.z.data(), fv1.data(), fv2.data(), out.ierr);
    out.a = std::move(a);
    return out;
}

TEST(Eispack, ScalarHelpers) {
    struct Case {
        double a, b, pythag;
    };
    for (const auto& c :
         {Case{3, 4, 5}, Case{0, 0, 0}, Case{-5, 12, 13}, Case{1e300, 1e300, std::sqrt(2.0) * 1e300},
          Case{1e-300, 0, 1e-300}, Case{kInf, kInf, kInf}, Case{1, -kInf, kInf}}) {
        SCOPED_TRACE(c.a);
        if (std::isinf(c.pythag)) {
            EXPECT_EQ(eispack::pythag(c.a, c.b), c.pythag);
        } else {
            EXPECT_NEAR(eispack::pythag(c.a, c.b), c.pythag, 4e-16 * c.pythag);
        }
    }
    EXPECT_TRUE(std::isnan(eispack::pythag(kNaN, 1.0)));  // answered, not iterated for ever
    EXPECT_TRUE(std::isnan(eispack::pythag(2.0, kNaN)));
    EXPECT_EQ(eispack::epslon(0.0), 0.0);
    EXPECT_EQ(eispack::epslon(-3.0), 3.0 * 0x1p-52);
    EXPECT_EQ(eispack::d_sign(-2, 0), 2);
    EXPECT_EQ(eispack::d_sign(2, -0.5), -2);
}

TEST(Eispack, RsMatchesNumpyOnAFixture) {
    // S = M + M^T, M = lcg(12, 12, 707); numpy.linalg.eigh / eigvalsh (fitter_kernels.py).
    const auto ref = test::readNamedRows("numerics/fitter_kernels.txt");
    const auto m = test::lcgRows(12, 12, 707);
    std::vector<std::vector<double>> s(12, std::vector<double>(12));
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) s[i][j] = m[i][j] + m[j][i];
    const double tolerance = 1e-12 * ref.at("rs_norm")[0];
    const auto& w = ref.at("rs_w");
    const auto& z = ref.at("rs_z");

    const auto values = runRs(columnMajor(s), 12, 0);
    ASSERT_EQ(values.ierr, 0);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(values.w[i], w[i], tolerance);

    const auto vectors = runRs(columnMajor(s), 12, 1);
    ASSERT_EQ(vectors.ierr, 0);
    EXPECT_EQ(vectors.a, columnMajor(s));  // with vectors, a is not changed
    for (int j = 0; j < 12; ++j) {
        EXPECT_NEAR(vectors.w[j], w[j], tolerance);
        // Columns agree up to sign.
        const double sign = vectors.z[j * 12] * z[j] < 0 ? -1.0 : 1.0;
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(sign * vectors.z[i + j * 12], z[i * 12 + j], 1e-12);
    }
}

// A symmetric matrix times 10^k, |k| <= 300, values alone and with vectors: the eigenvalues are 10^k times
// those of the matrix, the vectors the same. R: S <- matrix(c(4, 1, 2, 0.5, 1, 3, 0.5, 1, 2, 0.5, 5, 1, 0.5,
// 1, 1, 2), 4, 4); sort(eigen(S, symmetric = TRUE)$values). At 1e-160 and 1e+-300 the squares of the
// reductions left the range of doubles and the values were wrong.
TEST(Eispack, RsAtEveryScale) {
    const double values[] = {1.1955368067350356, 2.4407946687693247, 3.1930657380301009, 7.1706027864655368};
    const std::vector<double> s = {4, 1, 2, 0.5, 1, 3, 0.5, 1, 2, 0.5, 5, 1, 0.5, 1, 1, 2};
    const Eigen unit = runRs(s, 4, 1);
    for (const int k : {-300, -250, -200, -160, -100, 0, 100, 160, 200, 250, 300})
        for (const Int matz : {0, 1}) {
            SCOPED_TRACE(std::to_string(k) + (matz ? " with vectors" : " values"));
            const double scale = std::pow(10.0, k);
            std::vector<double> a = s;
            for (double& x : a) x *= scale;
            const Eigen e = runRs(a, 4, matz);
            EXPECT_EQ(e.ierr, 0);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(e.w[i] / scale, values[i], 1e-13 * values[i]);
            if (matz) {
                for (int i = 0; i < 16; ++i) EXPECT_NEAR(std::abs(e.z[i]), std::abs(unit.z[i]), 1e-13);
            }
            // The diagonal is kept, and with vectors the whole matrix.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(e.a[i * 5], s[i * 5] * scale);
            if (matz) {
                EXPECT_EQ(e.a, a);
            }
        }
}

TEST(Eispack, RsEdgeCases) {
    // n > nm: ierr = 10 n and nothing touched.
    {
        std::vector<double> a(4, 7.0), w(3, 7.0), z(4, 7.0), fv1(3), fv2(3);
        Int ierr = 0;
        eispack::rs(2, 3, a.data(), w.data(), 1, z.data(), fv1.data(), fv2.data(), ierr);
        EXPECT_EQ(ierr, 30);
        EXPECT_EQ(a, std::vector<double>(4, 7.0));
        EXPECT_EQ(w, std::vector<double>(3, 7.0));
        EXPECT_EQ(z, std::vector<double>(4, 7.0));
    }
    // A diagonal matrix: sorted values, a permutation for the vectors.
    {
        const auto r = runRs(columnMajor({{3, 0, 0}, {0, -1, 0}, {0, 0, 2}}), 3, 1);
        EXPECT_EQ(r.ierr, 0);
        EXPECT_EQ(r.w, (std::vector<double>{-1, 2, 3}));
        const std::vector<double> permutation = {0, 1, 0, 0, 0, 1, 1, 0, 0};  // columns e2, e3, e1
        for (int k = 0; k < 9; ++k) EXPECT_EQ(std::fabs(r.z[k]), permutation[k]);
    }
    // 1 x 1, both paths.
    for (Int matz : {0, 1}) {
        const auto r = runRs({-4.5}, 1, matz);
        EXPECT_EQ(r.ierr, 0);
        EXPECT_EQ(r.w[0], -4.5);
    }
    // Values only: the strict lower triangle is overwritten, the diagonal and upper triangle kept.
    {
        const std::vector<std::vector<double>> s = {
            {4, 1, 2, 0.5}, {1, 3, 0, 1}, {2, 0, 2, 1}, {0.5, 1, 1, 1}};
        const auto before = columnMajor(s);
        const auto r = runRs(before, 4, 0);
        EXPECT_EQ(r.ierr, 0);
        bool lowerChanged = false;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                if (i <= j) {
                    EXPECT_EQ(r.a[i + 4 * j], before[i + 4 * j]) << i << "," << j;
                } else {
                    lowerChanged |= r.a[i + 4 * j] != before[i + 4 * j];
                }
            }
        EXPECT_TRUE(lowerChanged);
    }
}

TEST(Eispack, RsOnNaNReturnsInsteadOfLooping) {
    const std::vector<std::vector<double>> s = {{1, kNaN, 0}, {kNaN, 2, 1}, {0, 1, 3}};
    for (Int matz : {0, 1}) {
        const auto r = runRs(columnMajor(s), 3, matz);
        EXPECT_TRUE(r.ierr != 0 || std::isnan(r.w[0])) << matz;
    }
}

}  // namespace
}  // namespace norvatek
