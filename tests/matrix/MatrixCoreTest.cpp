/*
 * Checks a wrapper that derives from Matrix but keeps its elements in a separate, wrapped matrix.
 * That matrix exists only after a sizing call or a text scan; until then reads answer zero or
 * empty and writes do nothing. Element calls are forwarded to it, while the algebra returns new
 * wrappers that share no elements with their source.
 */
#include "matrix/MatrixCore.h"

#include <gtest/gtest.h>

#include "matrix/MatrixClasses.h"
#include "platform/KeyedArchive.h"

using namespace norvatek;

TEST(MatrixCore, ForwardsElementAccessToTheWrappedMatrix) {
    MatrixCore w;
    w.matrix(2, 3);
    w.setElement(1, 2, 5);
    w.addElement(1, 2, 2);
    EXPECT_EQ(w.getElement(1, 2), 7.0);
    EXPECT_EQ(w.numRows(), 2);
    EXPECT_EQ(w.numColumns(), 3);
    EXPECT_EQ(w.getRow(1), (std::vector<double>{0, 0, 7}));
    EXPECT_EQ(w.getColumn(2), (std::vector<double>{0, 7}));
    // The inherited storage stays unused.
    EXPECT_EQ(static_cast<const Matrix&>(w).getRowDimension(), 0);

    // A list shorter than the row changes only the leading entries, so the third keeps its 0.
    w.setRow(0, {1, 2});
    EXPECT_EQ(w.getRow(0), (std::vector<double>{1, 2, 0}));
    w.setRow(0, {4, 5, 6, 99});  // extra entries are not written past the row
    EXPECT_EQ(w.getRow(0), (std::vector<double>{4, 5, 6}));
    // The neighbouring row is read as well, because a write past the end of row 0 could show up
    // there.
    EXPECT_EQ(w.getRow(1), (std::vector<double>{0, 0, 7}));
    w.setColumn(0, {8, 9});
    EXPECT_EQ(w.getColumn(0), (std::vector<double>{8, 9}));
    // getMatrix hands out the wrapped matrix itself.
    w.getMatrix()->set(0, 0, -1);
    EXPECT_EQ(w.getElement(0, 0), -1.0);
}

TEST(MatrixCore, EmptyWrapperAnswersZeroAndChangesNothing) {
    MatrixCore w;
    EXPECT_EQ(w.getMatrix(), nullptr);
    EXPECT_EQ(w.numRows(), 0);
    EXPECT_EQ(w.getElement(3, 3), 0.0);
    w.setElement(0, 0, 1);
    w.addElement(0, 0, 1);
    EXPECT_TRUE(w.getRow(0).empty());
    EXPECT_EQ(w.toString(), "");
    // Algebra on an empty wrapper gives another empty wrapper, so calls can be chained without a
    // null check first.
    EXPECT_EQ(w.transpose().getMatrix(), nullptr);
    EXPECT_EQ(w.add(w).getMatrix(), nullptr);
}

TEST(MatrixCore, AlgebraGivesNewIndependentWrappers) {
    MatrixCore w;
    w.matrix(2, 3);
    for (long i = 0; i < 2; ++i)
        for (long j = 0; j < 3; ++j) w.setElement(i, j, i * 3 + j);
    const MatrixCore t = w.transpose();
    EXPECT_EQ(t.numRows(), 3);
    EXPECT_EQ(t.numColumns(), 2);
    EXPECT_EQ(t.getElement(2, 1), 5.0);

    MatrixCore c = w.clone();
    c.setElement(0, 0, 100);
    EXPECT_EQ(w.getElement(0, 0), 0.0);

    const MatrixCore sum = w.add(w);
    EXPECT_EQ(sum.getElement(1, 2), 10.0);
    const MatrixCore product = w.multiply(t);
    EXPECT_EQ(product.numRows(), 2);
    EXPECT_EQ(product.getElement(0, 0), 0 * 0 + 1 * 1 + 2 * 2);
    // Squaring 3e200 would overflow a double, so this holds only if the operands are scaled before
    // they are squared.
    EXPECT_DOUBLE_EQ(MatrixCore::hypot(3e200, 4e200), 5e200);
}

TEST(MatrixCore, TextFormatAndArchiveCarryTheWrappedMatrix) {
    MatrixCore w;
    w.matrixScan("2 2\n1 2\n3 4\n");
    EXPECT_EQ(w.getRow(1), (std::vector<double>{3, 4}));
    RichTextView view;
    w.write(view);
    // The wrapper must write the wrapped matrix's text; its own inherited storage is empty.
    EXPECT_EQ(view.string(), w.getMatrix()->writtenForm());

    registerMatrixClasses();
    const auto back =
        platform::KeyedUnarchiver::unarchiveWithData<MatrixCore>(platform::KeyedArchiver::archivedData(w));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->numRows(), 2);
    EXPECT_EQ(back->getRow(0), (std::vector<double>{1, 2}));
}
