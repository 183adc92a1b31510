// A dataset whose constant and regressors stay in the rows of a matrix: every least-squares fit of it, and
// its printed report, equal those of a dataset holding copies of the same values, whatever the fit reads
// of them (missing values, a column of zeros, collinear and nearly collinear columns, robust standard
// errors, values too large to square), and its residuals and fitted values are those of the estimator's
// steps taken apart; operations that reshape the record keep the values.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

// Rows of a constant column and four regressors over more observations than one stretch of the fit's
// reads (512), and not a multiple of it.
constexpr long kRows = 1300;
constexpr long kColumns = 5;

Matrix requestRows() {
    Matrix X(kRows, kColumns, 1.0);
    for (long i = 0; i < kRows; ++i)
        for (long j = 1; j < kColumns; ++j)
            X.set(i, j, std::sin(0.37 * static_cast<double>(i) * static_cast<double>(j) + static_cast<double>(j)) *
                            static_cast<double>(j));
    return X;
}

std::vector<double> dependent(const Matrix& X) {
    std::vector<double> y(kRows);
    for (long i = 0; i < kRows; ++i) {
        double value = std::cos(3.0 * static_cast<double>(i));
        for (long j = 1; j < kColumns; ++j) {
            const double x = X.get(i, j);
            value += static_cast<double>(j) * (std::isfinite(x) ? x : 0.0) / 4.0;
        }
        y[static_cast<std::size_t>(i)] = value;
    }
    return y;
}

double readable(double x) { return std::isfinite(x) ? x : NA; }

struct Fit {
    VozazovStat_DIZO_model model;
    std::string report;
};

// Series 1 the dependent, 2.. the regressors (matrix columns `first`..4); the constant in the list when
// `intercept`.
Fit fit(VozazovStat_DIZO_dataset& dset, const std::vector<double>& y, bool intercept, std::int32_t opt) {
    series_set_name(dset, 1, "y");
    for (std::int64_t i = 2; i < dset.v; ++i) series_set_name(dset, i, "x" + std::to_string(i - 1));
    std::copy(y.begin(), y.end(), dset.Z[1].begin());
    RozivList list{1};
    if (intercept) list.push_back(0);
    for (std::int64_t i = 2; i < dset.v; ++i) list.push_back(i);
    EngineContext context;
    VozazovStat_DIZO_estimate estimator(context);
    Fit result{estimator.lsq(list, dset, 84, opt), {}};
    result.report = *estimator.outputResults;
    if (result.model.errcode == 0) {
        result.model.outputResults = estimator.outputResults;
        PRN prn;
        prn.format = PRN_FORMAT_TXT;
        printmodel(result.model, dset, OPT_PRINT_VCV, &prn);
        result.report = *estimator.outputResults;
    }
    return result;
}

TEST(DatasetOverRows, FitsAndReportsEqualThoseOfCopiedSeries) {
    const struct {
        const char* name;
        std::function<void(Matrix&)> change;
        bool intercept;
        std::int32_t opt;
        bool normalEquations = false;  // fitted by the cross-products, not by the decomposition of the rows
    } cases[] = {
        {"plain", [](Matrix&) {}, true, 0, true},
        {"no constant", [](Matrix&) {}, false, 0, true},
        {"robust", [](Matrix&) {}, true, LSQ_R},
        {"missing values",
         [](Matrix& X) {
             X.set(0, 2, std::numeric_limits<double>::quiet_NaN());
             X.set(700, 1, std::numeric_limits<double>::infinity());
             X.set(kRows - 1, 4, -std::numeric_limits<double>::infinity());
         },
         true, 0, true},
        {"a column of zeros",
         [](Matrix& X) {
             for (long i = 0; i < kRows; ++i) X.set(i, 3, 0.0);
         },
         true, 0, true},
        {"collinear columns",
         [](Matrix& X) {
             for (long i = 0; i < kRows; ++i) X.set(i, 4, 2.0 * X.get(i, 1) - X.get(i, 2));
         },
         true, 0},
        {"nearly collinear columns",
         [](Matrix& X) {
             for (long i = 0; i < kRows; ++i)
                 X.set(i, 4, X.get(i, 1) + 1e-7 * std::cos(static_cast<double>(i)));
         },
         true, 0},
        {"values too large to square",
         [](Matrix& X) { X.set(1000, 2, 1e300); }, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix X = requestRows();
        c.change(X);
        const auto y = dependent(X);
        const std::int64_t v = kColumns + 1;

        std::vector<std::int64_t> rowColumn(v, VozazovStat_DIZO_dataset::kOwnedColumn);
        rowColumn[0] = VozazovStat_DIZO_dataset::kUnitColumn;
        for (std::int64_t j = 1; j < kColumns; ++j) rowColumn[static_cast<std::size_t>(j + 1)] = j;
        auto overRows = create_dataset_over_rows(v, kRows, X.A(), rowColumn);
        ASSERT_TRUE(overRows);

        auto copied = create_new_dataset(v, kRows, 0);
        ASSERT_TRUE(copied);
        for (std::int64_t j = 1; j < kColumns; ++j)
            for (long i = 0; i < kRows; ++i) copied->Z[static_cast<std::size_t>(j + 1)][i] = readable(X.get(i, j));

        const Fit a = fit(*overRows, y, c.intercept, c.opt);
        const Fit b = fit(*copied, y, c.intercept, c.opt);
        EXPECT_EQ(a.model.errcode, b.model.errcode);
        EXPECT_EQ(a.model.list, b.model.list);
        EXPECT_EQ(a.model.coeff, b.model.coeff);
        EXPECT_EQ(a.model.sderr, b.model.sderr);
        EXPECT_EQ(a.model.uhat, b.model.uhat);
        EXPECT_EQ(a.model.yhat, b.model.yhat);
        EXPECT_EQ(a.model.ess, b.model.ess);
        EXPECT_EQ(a.model.rsq, b.model.rsq);
        EXPECT_EQ(a.report, b.report);
        EXPECT_FALSE(a.report.empty());

        // The fit's residuals, fitted values and their sum of squares are those of the estimator's own
        // steps taken one at a time.
        if (c.normalEquations) {
            ASSERT_EQ(a.model.errcode, 0);
            EngineContext context;
            VozazovStat_DIZO_estimate estimator(context);
            VozazovStat_DIZO_model apart = a.model;
            std::fill(apart.uhat.begin(), apart.uhat.end(), NA);
            std::fill(apart.yhat.begin(), apart.yhat.end(), NA);
            estimator.make_ess(apart, *copied);
            estimator.hatvar(apart, apart.full_n, *copied);
            EXPECT_EQ(apart.uhat, a.model.uhat);
            EXPECT_EQ(apart.yhat, a.model.yhat);
            if (std::fabs(a.model.ess) >= 1e-22) {
                EXPECT_EQ(apart.ess, a.model.ess);
            }
        }
    }
}

TEST(DatasetOverRows, SeriesAskedForWholeOrReshapedKeepTheirValues) {
    Matrix X = requestRows();
    X.set(3, 1, std::numeric_limits<double>::quiet_NaN());
    auto dset = create_dataset_over_rows(3, kRows, X.A(),
                                         {VozazovStat_DIZO_dataset::kUnitColumn, VozazovStat_DIZO_dataset::kOwnedColumn, 1});
    ASSERT_TRUE(dset);
    // Nothing taken for the series in the rows; the owned one starts as NA.
    EXPECT_TRUE(dset->Z[0].empty());
    EXPECT_TRUE(dset->Z[2].empty());
    EXPECT_TRUE(na(dset->Z[1][0]));

    double room[8];
    const auto stretch = dset->values(2, 1, 4, room);
    const std::vector<double> expected{X.get(1, 1), X.get(2, 1), NA, X.get(4, 1)};
    EXPECT_EQ(std::vector<double>(stretch.begin(), stretch.end()), expected);
    const auto units = dset->values(0, 10, 3, room);
    EXPECT_EQ(std::vector<double>(units.begin(), units.end()), std::vector<double>(3, 1.0));

    // Asked for whole, the series holds what the rows gave, a value that is not finite as NA.
    const auto whole = dset->series(2);
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(kRows));
    for (long i = 0; i < kRows; ++i) {
        if (whole[static_cast<std::size_t>(i)] != readable(X.get(i, 1))) {
            ADD_FAILURE() << "observation " << i;
            break;
        }
    }

    // Dropping observations makes every series a vector of its own first.
    ASSERT_EQ(dataset_drop_observations(*dset, 2), E_OK);
    EXPECT_TRUE(dset->rowColumn.empty());
    ASSERT_EQ(dset->series(0).size(), static_cast<std::size_t>(kRows - 2));
    EXPECT_EQ(dset->series(0)[kRows - 3], 1.0);
    EXPECT_EQ(dset->series(2)[kRows - 3], X.get(kRows - 3, 1));
}

}  // namespace
}  // namespace norvatek
