/*
 * Covers how a matrix holds its elements and how they get in and out: sizing, packed arrays,
 * nested lists, row pointers, copies and the keyed archive. Elements sit in one row-ordered block,
 * whereas packed input and nested lists arrive column by column, so many checks are about that
 * change of order. Labels, result text and the error code are separate state that copies and
 * archives do not carry along with the elements.
 */
#include "matrix/Matrix.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include <gtest/gtest.h>

#include "matrix/MatrixTestSupport.h"

#include "matrix/MatrixClasses.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"

using namespace norvatek;
using norvatek::testing::rowMajor;
using norvatek::testing::rows;

TEST(MatrixStorage, NewMatrixIsEmptyAndSizingZeroFills) {
    Matrix m;
    EXPECT_EQ(m.getRowDimension(), 0);
    EXPECT_EQ(m.getColumnDimension(), 0);
    EXPECT_EQ(m.A(), nullptr);
    EXPECT_TRUE(m.getRowPackedCopy().empty());

    // The 7.0 fill comes first so that the zeros checked below must come from the second sizing
    // call and not from fresh memory.
    m.matrix(2, 2, 7.0);
    m.matrix(2, 3);
    EXPECT_EQ(rowMajor(m), std::vector<double>(6, 0.0));
    // Row pointers address the one block the element reads use.
    m.A()[1][2] = 4.0;
    EXPECT_EQ(m.get(1, 2), 4.0);
    EXPECT_EQ(m.getRowPackedCopy()[5], 4.0);
}

TEST(MatrixStorage, ColumnPackedInputAndPackedCopies) {
    const double packed[] = {1, 2, 3, 4, 5, 6};
    Matrix m;
    // The column count follows from the length, 6 / 2 = 3. Element (i, j) comes from packed[i + 2
    // j], so (0, 1) is packed[2] = 3.
    ASSERT_TRUE(m.matrixSizevalRow(packed, 6, 2));
    EXPECT_EQ(m.getRowDimension(), 2);
    EXPECT_EQ(m.getColumnDimension(), 3);
    EXPECT_EQ(m.get(0, 1), 3.0);
    EXPECT_EQ(m.getRowPackedCopy(), (std::vector<double>{1, 3, 5, 2, 4, 6}));
    EXPECT_EQ(m.getColumnPackedCopy(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(MatrixStorage, PackedInputWithBadLengthAlertsAndStoresNothing) {
    platform::RecordingAlerts alerts;
    const double packed[] = {1, 2, 3, 4, 5, 6, 7};
    Matrix m(1, 1, 9.0);
    // Seven values cannot fill whole columns of two. The length is checked before anything is
    // stored, so the old 1 by 1 matrix survives.
    EXPECT_FALSE(m.matrixSizevalRow(packed, 7, 2));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Matrix Error");
    EXPECT_EQ(alerts.last().informativeText, "Array length must be a multiple of m.");
    EXPECT_EQ(m.getRowDimension(), 1);
    EXPECT_EQ(m.get(0, 0), 9.0);
}

TEST(MatrixStorage, ResizeKeepsOverlapAndFillsNaN) {
    Matrix m(2, 2);
    m.set(0, 0, 1);
    m.set(0, 1, 2);
    m.set(1, 0, 3);
    m.set(1, 1, 4);
    m.resize(3, 3);
    EXPECT_EQ(m.get(1, 1), 4.0);
    EXPECT_EQ(m.get(0, 1), 2.0);
    int nans = 0;
    for (double v : m.getRowPackedCopy()) nans += std::isnan(v);
    // Growing from 2 by 2 to 3 by 3 adds 9 - 4 = 5 positions. They hold NaN, unlike the zeros of a
    // fresh sizing.
    EXPECT_EQ(nans, 5);
    m.resize(1, 1);
    EXPECT_EQ(rowMajor(m), std::vector<double>{1.0});
    // A size with no rows leaves no storage behind, and A() returns null again as in a new matrix.
    m.resize(0, 4);
    EXPECT_EQ(m.A(), nullptr);
    EXPECT_TRUE(m.getRowPackedCopy().empty());
}

TEST(MatrixStorage, ListConversions) {
    Matrix m;
    // The inner lists are columns: two lists of three values make 3 rows and 2 columns.
    m.matrixFrom2DArray({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(m.getRowDimension(), 3);
    EXPECT_EQ(m.getColumnDimension(), 2);
    EXPECT_EQ(m.get(0, 1), 4.0);
    EXPECT_EQ(m.matrixTo2DArray(), (std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}}));

    // A short column leaves NaN instead of reading past it.
    m.matrixFrom2DArray({{1, 2}, {3}});
    EXPECT_TRUE(std::isnan(m.get(1, 1)));

    m.matrixArray({7, 8, 9});
    EXPECT_EQ(m.getRowDimension(), 3);
    EXPECT_EQ(m.getColumnDimension(), 1);
    EXPECT_EQ(m.get(2, 0), 9.0);

    Matrix other;
    other.getArray(m);
    EXPECT_EQ(rowMajor(other), rowMajor(m));
    // The target starts larger than the source to show that getArrayCopy replaces its size too,
    // not just the overlapping elements.
    Matrix target(5, 5);
    m.getArrayCopy(target);
    EXPECT_EQ(target.getRowDimension(), 3);
    EXPECT_EQ(rowMajor(target), rowMajor(m));

    const double r0[] = {1, 2}, r1[] = {3, 4};
    const double* rows[] = {r0, r1};
    Matrix fromRows;
    fromRows.matrixRowCol(rows, 2, 2);
    EXPECT_EQ(rowMajor(fromRows), (std::vector<double>{1, 2, 3, 4}));
    // This overload is given no sizes and relies on the 2 by 2 shape set by the call before, so
    // the pointers passed must cover the current rows and columns.
    fromRows.matrix(rows);
    EXPECT_EQ(rowMajor(fromRows), (std::vector<double>{1, 2, 3, 4}));
}

TEST(MatrixStorage, CopiesCarryOnlySizeAndElements) {
    Matrix m(2, 3, 1.5);
    m.columnNames() = {"a", "b", "c"};
    m.outputResults() = "log";
    m.set_matrix_err(4);
    const Matrix c = m.copy();
    EXPECT_EQ(rowMajor(c), rowMajor(m));
    EXPECT_TRUE(c.columnNames().empty());
    EXPECT_TRUE(c.outputResults().empty());
    Matrix d(c);
    d.set(0, 0, 9);
    EXPECT_EQ(c.get(0, 0), 1.5);  // independent storage

    // Asking for 3 by 2 from a 2 by 3 source copies the shared 2 by 2 corner; the extra third row
    // is NaN.
    const Matrix part = m.constructWithCopy(3, 2);
    EXPECT_EQ(part.get(1, 1), 1.5);
    EXPECT_TRUE(std::isnan(part.get(2, 0)));

    Matrix moved(std::move(d));
    EXPECT_EQ(moved.get(0, 0), 9.0);
    EXPECT_EQ(d.getRowDimension(), 0);  // NOLINT: the moved-from matrix is a valid empty one
}

TEST(MatrixStorage, ArchiveRoundTrip) {
    registerMatrixClasses();
    Matrix m(2, 3);
    // Each value is a whole number plus 0.25, which a double holds exactly, so the round trip can
    // be compared for equality.
    for (long i = 0; i < 2; ++i)
        for (long j = 0; j < 3; ++j) m.set(i, j, i * 10 + j + 0.25);
    m.rowNames() = {"r1", "r2"};
    m.outputResults() = "something";

    const auto tree = platform::KeyedArchiver::archivedTree(m);
    const auto& stored = tree["$objects"][0];
    EXPECT_EQ(stored["m"], 2);
    EXPECT_EQ(stored["n"], 3);
    EXPECT_EQ(stored["ArrayA"].size(), 6u);

    const auto back =
        platform::KeyedUnarchiver::unarchiveWithData<Matrix>(platform::KeyedArchiver::archivedData(m));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getRowDimension(), 2);
    EXPECT_EQ(back->getColumnDimension(), 3);
    EXPECT_EQ(rowMajor(*back), rowMajor(m));
    EXPECT_TRUE(back->rowNames().empty());
    EXPECT_TRUE(back->outputResults().empty());

    const auto empty =
        platform::KeyedUnarchiver::unarchiveWithData<Matrix>(platform::KeyedArchiver::archivedData(Matrix()));
    EXPECT_EQ(empty->getRowDimension(), 0);
}

TEST(MatrixStorage, ArchiveWithWrongElementCountIsRefused) {
    registerMatrixClasses();
    auto tree = platform::KeyedArchiver::archivedTree(Matrix(2, 2));
    // The record still declares 2 by 2 but now holds two elements instead of four. Decoding must
    // throw instead of building a matrix with a partly filled block.
    tree["$objects"][0]["ArrayA"] = platform::Json::array({1.0, 2.0});
    EXPECT_THROW(platform::KeyedUnarchiver(tree).decodeTopObject(), platform::ArchiveError);
}

TEST(MatrixStorage, ErrorLatchKeepsFirstCode) {
    Matrix m;
    // The first code wins, so the original cause is not hidden by later errors. Reading it also
    // resets it: the second read gives 0.
    m.set_matrix_err(37);
    m.set_matrix_err(2);
    EXPECT_EQ(m.get_matrix_err(), 37);
    EXPECT_EQ(m.get_matrix_err(), 0);
    m.set_matrix_err(5);
    m.clear_matrix_err();
    EXPECT_EQ(m.get_matrix_err(), 0);
}

TEST(MatrixStorage, RandomAndIdentity) {
    platform::random::seed(7);
    const Matrix r = Matrix::random(2, 3);
    ASSERT_EQ(r.getRowDimension(), 2);
    ASSERT_EQ(r.getColumnDimension(), 3);
    for (double v : r.getRowPackedCopy()) {
        // Random elements are whole numbers from 0 to 2^31 - 1 stored as doubles, not fractions
        // between 0 and 1.
        EXPECT_EQ(v, std::floor(v));
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 2147483647.0);
    }
    // A non-square identity has ones where row and column index agree and zeros elsewhere, so the
    // third column stays empty of ones.
    EXPECT_EQ(rowMajor(Matrix::identity(2, 3)), (std::vector<double>{1, 0, 0, 0, 1, 0}));
}
