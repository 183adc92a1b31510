// Conversions between matrices and arrays, distinct values, sorting, selection and cross tabulation of
// the econometric family.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"
#include "platform/Log.h"

using namespace norvatek;
using norvatek::testing::ptr;
using norvatek::testing::rowMajor;

namespace {

// NaN compares unequal to itself, so expected NaNs are checked with std::isnan.
const double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> values(const MatrixPtr& m) {
    return rowMajor(*m);
}

// Collects the log lines while alive.
class LogCapture {
public:
    // The sink holds this object's address, so the capture must stay in one place until it is
    // destroyed. Lines are joined without a separator.
    LogCapture() {
        previous_ = platform::setLogSink([this](platform::LogLevel, std::string_view line) { text += line; });
    }
    // Puts the earlier sink back before text is destroyed; otherwise the next log line would
    // append to a dead string.
    ~LogCapture() { platform::setLogSink(previous_); }
    std::string text;

private:
    platform::LogSink previous_;
};

}  // namespace

TEST(FamilyConversions, VectorsFromArraysAndPlotFits) {
    Matrix s;
    long err = 0;
    const std::vector<double> x = {1, NADBL, 3};
    // The count refers to values that are not missing: asking for 2 skips NADBL and reaches 3. A
    // last argument of 2 squares them, 0 keeps them as they are.
    EXPECT_EQ(values(s.vector_from_array(x, 2, 2, &err)), (std::vector<double>{1, 9}));
    EXPECT_EQ(values(s.vector_from_array(x, 2, 0, &err)), (std::vector<double>{1, 3}));
    // Fewer values than asked for: refused, never read past the array.
    EXPECT_FALSE(s.vector_from_array(x, 3, 0, &err));
    EXPECT_EQ(err, 2);

    MatrixPtr y, X;
    const std::vector<double> yv = {2, 4, NADBL, 8}, xv = {0, 1, 2, 4};
    // Inverse fit: x = 0 has no 1/x, so that observation goes like the missing one.
    ASSERT_EQ(s.roziv_plotfit_matrices(yv, xv, 4, 0, 3, &y, &X), 0);
    EXPECT_EQ(values(y), (std::vector<double>{4, 8}));
    EXPECT_EQ(values(X), (std::vector<double>{1, 1, 1, 0.25}));
    // Cubic without x: x = t - t1.
    ASSERT_EQ(s.roziv_plotfit_matrices(yv, {}, 3, 1, 3, &y, &X), 0);
    // Each row is 1, x, x^2, x^3. The observation t = 2 is missing, but x goes on counting from
    // t1, so t = 3 has x = 2 and gives 1, 2, 4, 8.
    EXPECT_EQ(values(X), (std::vector<double>{1, 0, 0, 0, 1, 2, 4, 8}));
    ASSERT_EQ(s.roziv_plotfit_matrices(yv, xv, 6, 0, 1, &y, &X), 0);
    // Fit 6 takes the logarithm of y and leaves x as it is.
    EXPECT_NEAR(y->get(1, 0), std::log(4.0), 1e-15);
    EXPECT_EQ(values(X), (std::vector<double>{1, 0, 1, 1}));

    LogCapture log;
    MatrixPtr untouched;
    // The second y is 0 and has no logarithm, so the whole fit is refused and the output pointer
    // stays null.
    EXPECT_EQ(s.roziv_plotfit_matrices(std::vector<double>{1, 0}, {}, 6, 0, 1, &untouched, &X), 2);
    EXPECT_NE(log.text.find("Non-positive values encountered"), std::string::npos);
    EXPECT_FALSE(untouched);
    // 35 means that the range holds no usable observation. 2 means that the range itself is bad: a
    // start after its end, or an end of 4 where the last index is 3.
    EXPECT_EQ(s.roziv_plotfit_matrices(std::vector<double>{NADBL, NADBL}, {}, 6, 0, 1, &y, &X), 35);
    EXPECT_EQ(s.roziv_plotfit_matrices(yv, xv, 1, 2, 1, &y, &X), 2);
    EXPECT_EQ(s.roziv_plotfit_matrices(yv, xv, 1, 0, 4, &y, &X), 2);
}

TEST(FamilyConversions, RowsColumnsAndSampleRanges) {
    Matrix s;
    auto M = ptr({{1, 2}, {3, 4}});
    std::vector<double> row(2);
    EXPECT_EQ(s.matrix_row_to_array(M, 1, row), 0);
    EXPECT_EQ(row, (std::vector<double>{3, 4}));
    EXPECT_EQ(s.matrix_row_to_array(M, 2, row), 2);
    EXPECT_EQ(s.matrix_row_to_array(M, -1, row), 2);

    long err = 0;
    const auto columns = s.matrix_get_columns(M, &err);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(values(columns[1]), (std::vector<double>{2, 4}));
    EXPECT_TRUE(s.matrix_get_columns(s.null_matrix_new(), &err).empty());
    EXPECT_EQ(err, 2);

    auto src = ptr({{1}, {2}});
    s.matrix_set_t1(src, 5);
    s.matrix_set_t2(src, 6);
    auto same = ptr({{0}, {0}}), shorter = ptr({{0}});
    // The sample range is carried over when the row counts agree. The one-row target keeps its t1
    // of 0.
    s.matrix_transcribe_obs_info(same, src);
    s.matrix_transcribe_obs_info(shorter, src);
    EXPECT_EQ(same->t1(), 5);
    EXPECT_EQ(same->t2(), 6);
    EXPECT_EQ(shorter->t1(), 0);

    const char sel[] = {1, 0, 2, 0};
    // Counts nonzero entries, so the entry 2 counts once: the result is 2, not the sum 3.
    EXPECT_EQ(Matrix::count_selection(sel, 4), 2);
    EXPECT_EQ(Matrix::get_mask_count(sel, 1), 1);
}

TEST(FamilyValues, DistinctValues) {
    Matrix s;
    long err = 0;
    const auto x = ptr({{3}, {NADBL}, {1}, {3}});
    EXPECT_EQ(values(s.matrix_values(x, 4, Matrix::kValuesSorted, &err)), (std::vector<double>{1, 3}));
    EXPECT_EQ(values(s.matrix_values(x, 4, 0, &err)), (std::vector<double>{3, 1}));
    EXPECT_EQ(err, 0);

    // Each NaN is a value of its own, sorted last.
    const auto nan = s.matrix_values(ptr({{NaN}, {2}, {NaN}, {2}}), 4, Matrix::kValuesSorted, &err);
    ASSERT_EQ(nan->getRowDimension(), 3);
    EXPECT_EQ(nan->get(0, 0), 2);
    EXPECT_TRUE(std::isnan(nan->get(1, 0)) && std::isnan(nan->get(2, 0)));
    const auto appearance = s.matrix_values(ptr({{NaN}, {2}, {NaN}, {2}}), 4, 0, &err);
    EXPECT_EQ(appearance->getRowDimension(), 3);
    EXPECT_EQ(appearance->get(1, 0), 2);

    const std::vector<std::pair<MatrixPtr, long>> refused = {{ptr({{NADBL}, {NADBL}}), 2}, {x, 0}, {x, 5}};
    for (const auto& [vector, n] : refused) {
        // Cleared for each case, or the 2 left by the previous one would hide a call that sets
        // nothing.
        err = 0;
        EXPECT_FALSE(s.matrix_values(vector, n, 0, &err));
        EXPECT_EQ(err, 2);
    }
}

TEST(FamilyValues, SortTrimExtremesAndShape) {
    Matrix s;
    long err = 0;
    auto A = ptr({{2, 10}, {1, 11}, {2, 12}, {NaN, 13}, {0, 14}});
    A->setRowNames({"a", "b", "c", "d", "e"});
    const auto sorted = s.matrix_sort_by_column(A, 0, &err);
    EXPECT_EQ(rowMajor(*sorted).back(), 13);  // NaN keys last
    EXPECT_EQ(sorted->get(0, 1), 14);
    EXPECT_EQ(sorted->get(1, 1), 11);
    EXPECT_EQ(sorted->get(2, 1), 10);  // equal keys keep their order
    EXPECT_EQ(sorted->get(3, 1), 12);
    EXPECT_EQ(sorted->getRowNames(), (std::vector<std::string>{"e", "b", "a", "c", "d"}));
    EXPECT_FALSE(s.matrix_sort_by_column(A, 2, &err));
    EXPECT_EQ(err, 2);

    EXPECT_EQ(values(s.matrix_trim_rows(A, 1, 3, &err)), (std::vector<double>{1, 11}));
    // Trimming 2 and 3 of the 5 rows would leave none, which is refused rather than returned as an
    // empty matrix.
    EXPECT_FALSE(s.matrix_trim_rows(A, 2, 3, &err));
    EXPECT_EQ(err, 2);

    // mm 0 asks for minima and 1 or -1 for maxima; rc 0 works per row, 1 per column; idx 1 returns
    // positions counted from 1, the first one on ties. The results are those of a running extreme
    // begun with the first element: a leading NaN stays, as in the second row, while a later one
    // is passed over, so the first column's maximum is 3.
    struct Case {
        long mm, rc, idx;
        std::vector<double> want;
    };
    const auto row = ptr({{3, 1, 1}, {NaN, 5, 0}});
    for (const Case& c : std::vector<Case>{{0, 0, 1, {2, 1}},
                                           {1, 0, 1, {1, 1}},
                                           {0, 0, 0, {1, NaN}},
                                           {-1, 0, 0, {3, NaN}},
                                           {1, 1, 0, {3, 5, 1}}}) {
        const auto got = values(s.matrix_minmax(row, c.mm, c.rc, c.idx, &err));
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (std::isnan(c.want[i]))
                EXPECT_TRUE(std::isnan(got[i]));
            else
                EXPECT_EQ(got[i], c.want[i]) << c.mm << " " << c.rc << " " << c.idx << " " << i;
        }
    }

    // The source values are repeated row by row until the new shape is full, so its size need not
    // match.
    EXPECT_EQ(values(s.matrix_shape(ptr({{1, 2}}), 2, 3)), (std::vector<double>{1, 2, 1, 2, 1, 2}));
    EXPECT_FALSE(s.matrix_shape(ptr({{1, 2}}), 0, 3));
}

TEST(FamilyValues, BooleanSelection) {
    Matrix s;
    int err = -1;
    const auto A = ptr({{1, 2, 3}, {4, 5, 6}});
    // The third argument picks the direction: 1 selects rows, 0 columns. NaN is not zero and
    // therefore selects, which keeps the second row.
    EXPECT_EQ(values(s.matrix_bool_sel(A, ptr({{0}, {NaN}}), 1, &err)), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(values(s.matrix_bool_sel(A, ptr({{1, 0, 1}}), 0, &err)), (std::vector<double>{1, 3, 4, 6}));
    EXPECT_EQ(values(s.matrix_bool_sel(A, ptr({{1}, {1}}), 1, &err)), values(A));
    // Selecting nothing is a success with zero rows, not a null result, so callers must check the
    // dimension.
    const auto none = s.matrix_bool_sel(A, ptr({{0}, {0}}), 1, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(none->getRowDimension(), 0);
    EXPECT_FALSE(s.matrix_bool_sel(A, ptr({{1}, {0}, {1}}), 1, &err));
    EXPECT_EQ(err, 37);
}

TEST(FamilyValues, CrossTabulationIsRTable) {
    Matrix s;
    long err = -1;
    // R: x <- c(1,1,2,3,2,1,3,3); y <- c(0,1,1,2,0,0,2,-1); table(x, y)
    //      y  -1 0 1 2
    //    x 1   0 2 1 0
    //      2   0 1 1 0
    //      3   1 0 0 2
    const std::vector<double> x = {1, 1, 2, 3, 2, 1, 3, 3, NADBL}, y = {0, 1, 1, 2, 0, 0, 2, -1, 4};
    // Rows are the distinct x in ascending order, columns the distinct y. The last pair has a
    // missing x and is dropped whole, so its y = 4 adds no column and the table stays 3 by 4.
    const std::vector<double> table = {0, 2, 1, 0, 0, 1, 1, 0, 1, 0, 0, 2};
    const auto tab = s.matrix_xtab(0, 8, x, y, &err);
    ASSERT_TRUE(tab);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(tab->getRowDimension(), 3);
    EXPECT_EQ(values(tab), table);

    auto X = std::make_shared<Matrix>(), Y = std::make_shared<Matrix>();
    X->matrixArray({1, 1, 2});
    Y->matrixArray({0, 1, 1});
    EXPECT_EQ(values(s.matrix_matrix_xtab(X, Y, &err)), (std::vector<double>{1, 1, 0, 1}));

    // The missing y leaves a single complete pair, too few for a table, hence 35.
    EXPECT_FALSE(s.matrix_xtab(0, 1, x, std::vector<double>{0, NADBL}, &err));
    EXPECT_EQ(err, 35);
    EXPECT_FALSE(s.matrix_matrix_xtab(X, ptr({{1}, {2}}), &err));
    EXPECT_EQ(err, 37);
}

TEST(FamilyValues, GGInverseAndMatrixArrays) {
    Matrix s;
    long err = -1;
    const auto inv = s.matrix_GG_inverse(ptr({{1, 0}, {1, 1}, {0, 1}}), &err);
    EXPECT_EQ(err, 0);
    // G'G = [[2, 1], [1, 2]].
    const std::vector<double> want = {2.0 / 3, -1.0 / 3, -1.0 / 3, 2.0 / 3};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(values(inv)[i], want[i], 1e-15);
    // Two equal columns: the symmetric inverse gives the pseudo-inverse of the singular G'G.
    const auto pinv = s.matrix_GG_inverse(ptr({{1, 1}, {1, 1}}), &err);
    EXPECT_EQ(err, 0);
    // G'G is [[2, 2], [2, 2]] with eigenvalues 4 and 0. Inverting just the 4 gives 1/4 times 1/2 =
    // 0.125 in each entry, and singularity is not reported as an error.
    for (double v : values(pinv)) EXPECT_NEAR(v, 0.125, 1e-15);

    const auto arrays = Matrix::matrix_array_new_with_size(2, 2, 3);
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(arrays[1]->getRowDimension(), 2);
    EXPECT_EQ(arrays[1]->getColumnDimension(), 3);
    EXPECT_TRUE(Matrix::matrix_array_new(0).empty());
}
