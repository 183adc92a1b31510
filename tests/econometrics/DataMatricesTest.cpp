// Matrices of listed series under the missing-value policies and masks, datasets made from matrix
// columns, and the bivariate probit's rows taken through the masked subset.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "econometrics/core/DataMatrices.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/VozazovStat_DIZO_negbin.h"
#include "matrix/Matrix.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Series 1 = a, 2 = b over observations 0..5; b is missing at 1 and 4 (NaN in the columns becomes NA).
std::unique_ptr<VozazovStat_DIZO_dataset> ab() {
    static const std::vector<double> a{1, 2, 3, 4, 5, 6}, b{10, kNaN, 30, 40, kNaN, 60};
    return dataset_from_columns({{"a", a}, {"b", b}});
}

std::vector<double> elements(const MatrixPtr& M) { return M ? M->elements() : std::vector<double>{}; }

TEST(DataSubset, MissingValuePolicies) {
    const auto d = ab();
    const RozivList list{1, 2};
    std::int64_t err = -1;

    // 0: kept as NaN.
    auto M = matrix_data_subset(list, *d, 0, 2, kSubsetMissingAsNaN, &err);
    ASSERT_TRUE(M);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(M->getRowDimension(), 3);
    EXPECT_EQ(M->get(0, 1), 10.0);
    EXPECT_TRUE(std::isnan(M->get(1, 1)));
    EXPECT_EQ(M->matrix_get_t1(M), 0);
    EXPECT_EQ(M->matrix_get_t2(M), 2);
    // 1: refused at the first missing value.
    EXPECT_FALSE(matrix_data_subset(list, *d, 0, 2, kSubsetMissingRefused, &err));
    EXPECT_EQ(err, 35);
    // 2: observations 1 and 4 left out; the range is that of the first and last kept ones.
    M = matrix_data_subset(list, *d, 1, 5, kSubsetMissingSkipped, &err);
    EXPECT_EQ(elements(M), (std::vector<double>{3, 30, 4, 40, 6, 60}));
    EXPECT_EQ(M->matrix_get_t1(M), 2);
    EXPECT_EQ(M->matrix_get_t2(M), 5);
    // 3: the range shrinks to the usable sample; a gap inside it is refused.
    M = matrix_data_subset(list, *d, 1, 3, kSubsetSampleAdjusted, &err);
    EXPECT_EQ(elements(M), (std::vector<double>{3, 30, 4, 40}));
    EXPECT_EQ(M->matrix_get_t1(M), 2);
    EXPECT_FALSE(matrix_data_subset(list, *d, 0, 5, kSubsetSampleAdjusted, &err));
    EXPECT_EQ(err, 35);

    // An empty range or list.
    for (const auto& [t1, t2, l] : {std::tuple{3L, 2L, list}, std::tuple{0L, 5L, RozivList{}}}) {
        err = -1;
        EXPECT_FALSE(matrix_data_subset(l, *d, t1, t2, kSubsetMissingAsNaN, &err));
        EXPECT_EQ(err, 2);
    }
}

TEST(DataSubset, Masks) {
    const auto d = ab();
    const RozivList list{2, 1};
    std::int64_t err = -1;
    // Masked observations are left out; the others are in list order.
    const char keepTwoAndThree[] = {1, 0, 0, 1};
    auto M = matrix_data_subset_masked(list, *d, 1, 4, keepTwoAndThree, &err);
    EXPECT_EQ(elements(M), (std::vector<double>{30, 3, 40, 4}));
    EXPECT_EQ(err, 0);
    // A missing value among the kept observations; a mask that keeps nothing.
    const char keepOne[] = {0, 1, 1, 1};
    EXPECT_FALSE(matrix_data_subset_masked(list, *d, 1, 4, keepOne, &err));
    EXPECT_EQ(err, 35);
    const char none[] = {1, 1, 1, 1};
    EXPECT_FALSE(matrix_data_subset_masked(list, *d, 1, 4, none, &err));
    EXPECT_EQ(err, 2);

    // A mask matrix: one row per observation, nonzero (NaN included) keeps it; missing values as NaN.
    Matrix mmask(6, 1, 0.0);
    mmask.set(1, 0, kNaN);
    mmask.set(5, 0, 2.0);
    EXPECT_EQ(mmask_row_count(mmask, *d), 2);
    M = matrix_data_subset_special(&list, *d, mmask, &err);
    ASSERT_TRUE(M);
    EXPECT_TRUE(std::isnan(M->get(0, 0)));
    EXPECT_EQ(M->get(1, 1), 6.0);
    EXPECT_EQ(M->matrix_get_t1(M), 1);
    EXPECT_EQ(M->matrix_get_t2(M), 5);
    err = -1;
    M = matrix_data_subset_special(&list, *d, Matrix(6, 1, 0.0), &err);
    ASSERT_TRUE(M);
    EXPECT_EQ(M->getRowDimension(), 0);
    EXPECT_EQ(err, -1);
    EXPECT_FALSE(matrix_data_subset_special(&list, *d, Matrix(5, 1, 1.0), &err));
    EXPECT_EQ(err, 2);
    EXPECT_FALSE(matrix_data_subset_special(nullptr, *d, mmask, &err));
}

TEST(DataSubset, DatasetFromMatrixColumns) {
    Matrix m(2, 3, 0.0);
    m.set(0, 0, 1.5);
    m.set(1, 0, kNaN);
    m.set(0, 2, std::numeric_limits<double>::infinity());
    m.set(1, 2, 7.0);
    std::int64_t err = 0;
    auto d = dataset_from_matrix(m, nullptr, 0, &err);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->v, 4);
    EXPECT_EQ(d->n, 2);
    EXPECT_EQ(d->name(1), "col1");
    EXPECT_EQ(d->value(1, 0), 1.5);
    EXPECT_TRUE(na(d->value(1, 1)));
    EXPECT_TRUE(na(d->value(3, 0)));
    const RozivList third{3};
    d = dataset_from_matrix(m, &third, kDatasetPlainColumnNumbers, &err);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->v, 2);
    EXPECT_EQ(d->name(1), "3");
    EXPECT_EQ(d->value(1, 1), 7.0);
    m.columnNames() = {"p", "q", "r"};
    EXPECT_EQ(dataset_from_matrix(m, &third, 0, &err)->name(1), "r");

    std::vector<std::string> logged;
    const auto previous =
        platform::setLogSink([&](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });
    for (const std::int64_t c : {0, 4}) {
        const RozivList bad{1, c};
        err = 0;
        EXPECT_FALSE(dataset_from_matrix(m, &bad, 0, &err));
        EXPECT_EQ(err, 2);
    }
    EXPECT_FALSE(dataset_from_matrix(Matrix(), nullptr, 0, &err));
    platform::setLogSink(previous);
    EXPECT_EQ(logged, (std::vector<std::string>{"Variable number 0 is out of bounds",
                                                 "Variable number 4 is out of bounds"}));
}

// The bivariate probit takes the regressors of the observations both probits kept through the masked
// subset: a missing regressor there is refused instead of entering the likelihood.
TEST(DataSubset, BivariateProbitRowsComeThroughTheMaskedSubset) {
    static const std::vector<double> y1{1, 0, 1, 1}, y2{0, 0, 1, 1}, x{0.5, 1.5, 2.5, kNaN};
    const auto d = dataset_from_columns({{"y1", y1}, {"y2", y2}, {"x", x}});
    bp_container bp;
    bp.list = {1, 2, 0, 3};
    bp.t1 = 0;
    bp.t2 = 3;
    ASSERT_EQ(VozazovStat_DIZO_negbin::bp_base_info(bp), 0);
    bp.mask = {0, 1, 0, 1};
    ASSERT_EQ(VozazovStat_DIZO_negbin::bp_cont_fill_data(bp, *d), 0);
    EXPECT_EQ(bp.nobs, 2);
    EXPECT_EQ(bp.reg1, (std::vector<double>{1, 0.5, 1, 2.5}));
    EXPECT_EQ(bp.reg2, bp.reg1);
    EXPECT_EQ(bp.s1, (std::vector<int>{1, 1}));
    EXPECT_EQ(bp.s2, (std::vector<int>{0, 1}));

    bp_container kept = bp;
    kept.s1.clear();
    kept.s2.clear();
    kept.mask = {0, 1, 0, 0};
    EXPECT_EQ(VozazovStat_DIZO_negbin::bp_cont_fill_data(kept, *d), 35);
}

}  // namespace
}  // namespace norvatek
