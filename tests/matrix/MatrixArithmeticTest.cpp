/*
 * Exercises the products, element-wise operations, binding, sub-matrices, norms, sorting and
 * printing of the matrix class on small literals. rows() builds the operands and rowMajor() reads
 * results back through get(), so the expected lists run row by row. Operands whose sizes disagree
 * do not throw: they raise an alert, and a RecordingAlerts object that exists before the call
 * captures it. Tests that provoke several alerts clear the recorder in between, so that last()
 * speaks for the newest operation.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/MatrixTestSupport.h"

#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/Random.h"

using namespace norvatek;
using norvatek::testing::rowMajor;
using norvatek::testing::rows;

// The first element of the product is 1*1 + 2*0 + 3*1 = 4. Multiplying a by itself sets 3 columns
// against 2 rows; the answer is then an empty matrix, not the NaN-padded overlap that plus gives.
TEST(MatrixArithmetic, ProductAndInnerDimensionMismatch) {
    const Matrix a = rows({{1, 2, 3}, {4, 5, 6}});
    const Matrix b = rows({{1, 0}, {0, 1}, {1, 1}});
    EXPECT_EQ(rowMajor(a.timesMatrix(b)), (std::vector<double>{4, 5, 10, 11}));

    platform::RecordingAlerts alerts;
    const Matrix bad = a.timesMatrix(a);
    EXPECT_EQ(bad.getRowDimension(), 0);
    EXPECT_EQ(bad.getColumnDimension(), 0);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{"Matrix Error", "Matrix inner dimensions must agree.", {"Ok"}}));
}

TEST(MatrixArithmetic, LargeProductThroughBlasMatchesPlainSum) {
    // A fixed seed gives the same operands on each run, so a failure can be repeated.
    platform::random::seed(11);
    const long m = 40, k = 50, n = 30;
    Matrix a(m, k), b(k, n);
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < k; ++j) a.set(i, j, platform::random::nextGaussian());
    for (long i = 0; i < k; ++i)
        for (long j = 0; j < n; ++j) b.set(i, j, platform::random::nextGaussian());
    const Matrix c = a.timesMatrix(b);
    ASSERT_EQ(c.getRowDimension(), m);
    ASSERT_EQ(c.getColumnDimension(), n);
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < n; ++j) {
            double sum = 0.0;
            for (long t = 0; t < k; ++t) sum += a.get(i, t) * b.get(t, j);
            // BLAS may add the terms in another order than this plain loop, so the last bits can
            // differ. The 1 + |sum| factor makes the tolerance relative for large sums and keeps
            // it from shrinking to nothing when a sum is near zero.
            EXPECT_NEAR(c.get(i, j), sum, 1e-12 * (1 + std::fabs(sum)));
        }
}

TEST(MatrixArithmetic, ElementWiseOperations) {
    const Matrix a = rows({{1, 2}, {4, 8}});
    const Matrix b = rows({{2, 2}, {2, 4}});
    EXPECT_EQ(rowMajor(a.plus(b)), (std::vector<double>{3, 4, 6, 12}));
    EXPECT_EQ(rowMajor(a.minus(b)), (std::vector<double>{-1, 0, 2, 4}));
    EXPECT_EQ(rowMajor(a.arrayTimes(b)), (std::vector<double>{2, 4, 8, 32}));
    EXPECT_EQ(rowMajor(a.arrayRightDivide(b)), (std::vector<double>{0.5, 1, 2, 2}));
    // Left division puts the argument on top: the first element is b/a = 2/1 = 2, where right
    // division gives 1/2.
    EXPECT_EQ(rowMajor(a.arrayLeftDivide(b)), (std::vector<double>{2, 1, 0.5, 0.5}));
    EXPECT_EQ(rowMajor(a.uminus()), (std::vector<double>{-1, -2, -4, -8}));
    EXPECT_EQ(rowMajor(a.times(0.5)), (std::vector<double>{0.5, 1, 2, 4}));
    EXPECT_EQ(rowMajor(a.transpose()), (std::vector<double>{1, 4, 2, 8}));

    // The misleadingly named right division leaves the receiver alone; the left one changes it.
    Matrix c = a;
    c.columnNames() = {"x", "y"};
    const Matrix q = c.arrayRightDivideEquals(b);
    EXPECT_EQ(rowMajor(c), rowMajor(a));
    EXPECT_EQ(rowMajor(q), (std::vector<double>{0.5, 1, 2, 2}));
    // The in-place calls chain on c itself. Its first element goes 2/1 = 2, then 2 + 2 = 4, then 4
    // * 2 = 8.
    c.arrayLeftDivideEquals(b).plusEquals(b).timesEquals(2);
    EXPECT_EQ(rowMajor(c), (std::vector<double>{8, 6, 5, 9}));
    // Continues from the values just checked: the first element becomes (8 - 2) * 2 = 12.
    c.minusEquals(b).arrayTimesEquals(b);
    EXPECT_EQ(rowMajor(c), (std::vector<double>{12, 8, 6, 20}));
    EXPECT_EQ(c.columnNames(), (std::vector<std::string>{"x", "y"}));  // in-place work keeps the labels
}

TEST(MatrixArithmetic, MismatchedOperandsAlertAndUseOnlyTheOverlap) {
    platform::RecordingAlerts alerts;
    const Matrix a = rows({{1, 2, 3}, {4, 5, 6}});
    const Matrix small = rows({{10}});
    // The result keeps the receiver's 2 by 3 shape. Only (0, 0) exists in both operands and gets 1
    // + 10; the other five positions are NaN, so a caller can tell them from real sums.
    const Matrix sum = a.plus(small);
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().informativeText, "Matrix dimensions must agree.");
    EXPECT_EQ(sum.getRowDimension(), 2);
    EXPECT_EQ(sum.getColumnDimension(), 3);
    EXPECT_EQ(sum.get(0, 0), 11.0);
    for (long k = 1; k < 6; ++k) EXPECT_TRUE(std::isnan(sum.getRowPackedCopy()[k])) << k;

    alerts.clear();
    // The receiver's column count decides the width: the 5 has no column to go to and is dropped,
    // while the shorter row below is filled up with NaN.
    const Matrix r = rows({{1, 2}}).rbind(rows({{3, 4, 5}}));
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{"Matrix Row Binding Error", "unequal numbers of columns", {"Ok"}}));
    EXPECT_EQ(rowMajor(r), (std::vector<double>{1, 2, 3, 4}));
    const Matrix shortRow = rows({{1, 2}}).rbind(rows({{3}}));
    EXPECT_EQ(shortRow.get(1, 0), 3.0);
    EXPECT_TRUE(std::isnan(shortRow.get(1, 1)));

    alerts.clear();
    // The same rule turned sideways: the receiver's two rows stay, and the second has nothing to
    // take from the one-row argument.
    const Matrix c = rows({{1}, {2}}).cbind(rows({{3}}));
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{"Matrix Column Binding Error", "unequal numbers of rows", {"Ok"}}));
    EXPECT_EQ(c.get(0, 1), 3.0);
    EXPECT_TRUE(std::isnan(c.get(1, 1)));
}

TEST(MatrixArithmetic, BindingAndSubMatrices) {
    const Matrix a = rows({{1, 2}});
    const Matrix b = rows({{3, 4}});
    EXPECT_EQ(rowMajor(a.rbind(b)), (std::vector<double>{1, 2, 3, 4}));
    const Matrix c = a.cbind(b);
    EXPECT_EQ(c.getRowDimension(), 1);
    EXPECT_EQ(rowMajor(c), (std::vector<double>{1, 2, 3, 4}));

    const Matrix m = rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // The index ranges include both ends, so 1, 2, 0, 1 selects rows 1 to 2 and columns 0 to 1.
    EXPECT_EQ(rowMajor(m.getMatrix(1, 2, 0, 1)), (std::vector<double>{4, 5, 7, 8}));
    // An empty index list selects the whole dimension, not nothing.
    EXPECT_EQ(rowMajor(m.getMatrix(std::vector<long>{}, std::vector<long>{})), rowMajor(m));
    // Index lists are followed in the order given: row 2 comes first, so the result is 8 and then
    // 2.
    EXPECT_EQ(rowMajor(m.getMatrix(std::vector<long>{2, 0}, std::vector<long>{1})),
              (std::vector<double>{8, 2}));
    EXPECT_EQ(rowMajor(m.getMatrix(0, 1, std::vector<long>{2})), (std::vector<double>{3, 6}));
    EXPECT_EQ(rowMajor(m.getMatrix(std::vector<long>{1}, 1, 2)), (std::vector<double>{5, 6}));
    // Positions outside the matrix read as NaN.
    EXPECT_TRUE(std::isnan(m.getMatrix(2, 3, 0, 0).get(1, 0)));

    Matrix t(3, 3);
    // These writes build on one another, and together they use the four combinations of ranges and
    // lists. The last one overwrites the 6 at (2, 2) with 9, which is its only position inside the
    // 3 by 3 target.
    t.setMatrix(0, 1, 1, 2, rows({{1, 2}, {3, 4}}));
    t.setMatrix(std::vector<long>{2}, std::vector<long>{0, 2}, rows({{5, 6}}));
    t.setMatrix(std::vector<long>{1}, 0, 0, rows({{7}}));
    t.setMatrix(2, 2, std::vector<long>{1}, rows({{8}}));
    t.setMatrix(2, 5, 2, 5, rows({{9}}));  // writes outside the matrix are skipped
    EXPECT_EQ(rowMajor(t), (std::vector<double>{0, 1, 2, 7, 3, 4, 5, 8, 9}));
}

TEST(MatrixArithmetic, MeasuresAndSort) {
    const Matrix m = rows({{1, -2}, {3, 4}});
    // norm1 is the largest column sum of absolute values, 2 + 4 = 6, and normInf the largest row
    // sum, 3 + 4 = 7.
    EXPECT_EQ(m.norm1(), 6.0);
    EXPECT_EQ(m.normInf(), 7.0);
    EXPECT_DOUBLE_EQ(m.normF(), std::sqrt(30.0));
    EXPECT_EQ(m.trace(), 5.0);
    EXPECT_FALSE(m.isSymmetric());
    EXPECT_TRUE(rows({{1, 2}, {2, 1}}).isSymmetric());
    // NaN does not equal itself, so a NaN pair across the diagonal counts as a difference.
    EXPECT_FALSE(rows({{1, NAN}, {NAN, 1}}).isSymmetric());
    EXPECT_FALSE(rows({{1, 2}}).isSymmetric());
    EXPECT_TRUE(Matrix().isSymmetric());
    EXPECT_EQ(Matrix().norm1(), 0.0);
    EXPECT_EQ(Matrix().normF(), 0.0);
    EXPECT_EQ(rows({{1e300, 1e300}}).normF(), std::hypot(1e300, 1e300));  // no overflow of the squares

    Matrix s = rows({{5, 3, 1}, {1, 2, 2}, {4, 3, 3}, {0, 1, 4}});
    // Only the first two columns are rearranged. The third keeps its order 1, 2, 3, 4, so it no
    // longer belongs to the rows it started in.
    s.sortTwoColumns();
    EXPECT_EQ(rowMajor(s), (std::vector<double>{0, 1, 1, 1, 2, 2, 4, 3, 3, 5, 3, 4}));
}

TEST(MatrixArithmetic, PrintableForms) {
    EXPECT_EQ(rows({{1, 2}}).toString(), " 1 2\n");
    // Fractional: width 4 (so three characters) and two decimals.
    EXPECT_EQ(rows({{0.5, 1}}).toString(), " 0.50 1.00\n");
    // A negative value counts as eleven times its size: width 2, one character padded.
    EXPECT_EQ(rows({{-1, 3}}).toString(), " -1 3\n");
    EXPECT_EQ(rows({{0, 0}}).toString(), " 0 0\n");

    RichTextView view;
    rows({{1.5, -2}}).print(view, 6, 2);
    EXPECT_TRUE(view.isRichText());
    const std::string expected = "Matrix: \n" + std::string(49, '=') + "\n" + "1.50    -2.00   \n\n\n";
    EXPECT_EQ(view.string(), expected);
    EXPECT_EQ(view.runs().front().style, RichTextStyle::TitleBoldBlue12);
    // The numbers are left-aligned in a field two characters wider than the width argument: 6 gave
    // eight characters above, and 0 gives "3 " here. Since the view already holds text, three line
    // breaks come before the new block.
    rows({{3}}).print(view, 0, 0);
    EXPECT_EQ(view.string(), expected + "\n\n\nMatrix: \n" + std::string(49, '=') + "\n" + "3 \n\n\n");
}
