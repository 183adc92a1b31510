#include "numerics/BlasThreads.h"

#include <gtest/gtest.h>

#include <cblas.h>

#include <vector>

namespace norvatek::numerics {
namespace {

// Starting the BLAS library at launch must leave what work sets alone: the thread count a scope restores,
// and the results of the products after it.
TEST(BlasThreads, StartingTheLibraryKeepsItsThreadCountAndItsResults) {
    const int original = blasThreads();
    setBlasThreads(3);
    const int before = blasThreads();
    startBlas();
    startBlas();
    EXPECT_EQ(blasThreads(), before);
    {
        const BlasThreadsScope scope(2, 2);
        EXPECT_EQ(blasThreads(), 1);
    }
    EXPECT_EQ(blasThreads(), before);

    // [1 2; 3 4] [5 6; 7 8] = [19 22; 43 50], column-major.
    const std::vector<double> a{1, 3, 2, 4};
    const std::vector<double> b{5, 7, 6, 8};
    std::vector<double> c(4, -1.0);
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, 2, 2, 2, 1.0, a.data(), 2, b.data(), 2, 0.0, c.data(), 2);
    EXPECT_EQ(c, (std::vector<double>{19, 43, 22, 50}));
    setBlasThreads(original);
}

}  // namespace
}  // namespace norvatek::numerics
