/*
 * Pins down the storage rules of the numeric vector and the multi-level arrays: what a count of
 * zero or less leaves behind, that copies own separate elements, when a resize keeps values, and
 * that the row pointers step through one contiguous block. Values written through the index
 * operators are read back from the raw block, so the expected offsets spell out the row-major
 * layout. Each test builds its own containers and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <limits>
#include <new>

#include "numerics/NumMatrix3D.h"
#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {
namespace {

TEST(NumVectorTest, NonPositiveCountsKeepTheCountAndHaveNoBlock) {
    NumVector<double> empty(0);
    NumVector<double> negative(-3, 1.0);
    EXPECT_EQ(empty.count(), 0);
    EXPECT_EQ(empty.data(), nullptr);
    // A negative count is stored as given, not clamped to 0: a loop up to count() runs zero times,
    // but a comparison with 0 would miss this case.
    EXPECT_EQ(negative.count(), -3);
    EXPECT_EQ(negative.data(), nullptr);
    NumVector<double> copy(negative);
    EXPECT_EQ(copy.count(), -3);
    EXPECT_EQ(copy.data(), nullptr);
}

TEST(NumVectorTest, CopyIsDeepAndResizeKeepsValuesOnlyForTheSameCount) {
    NumVector<long> filled(4, 7L);
    EXPECT_EQ(filled[3], 7);
    NumVector<double> a(3, 2.5);
    NumVector<double> b(a);
    b[0] = 9.0;
    EXPECT_EQ(a[0], 2.5);
    // For an unchanged count the block itself must stay, so pointers taken earlier remain valid.
    // After resize(5) only the count is checked; the old values are not promised.
    const double* before = a.data();
    a.resize(3);
    EXPECT_EQ(a.data(), before);
    EXPECT_EQ(a[2], 2.5);
    a.resize(5);
    EXPECT_EQ(a.count(), 5);
    a.resize(0);
    EXPECT_EQ(a.data(), nullptr);
}

TEST(NumVectorTest, OverflowingByteSizeFailsWithTheOutOfMemoryException) {
    EXPECT_THROW(NumVector<double> tooLong(std::numeric_limits<long>::max()), std::bad_alloc);
    // Here the element count already overflows before the element size comes in: max / 2 * 4 is
    // about twice the largest long.
    EXPECT_THROW(zoridMatrix<double>(std::numeric_limits<long>::max() / 2, 4), std::bad_alloc);
}

TEST(ZoridMatrixTest, EmptyShapesAndContiguousRows) {
    zoridMatrix<double> noRows(0, 5);
    EXPECT_EQ(noRows.rows(), nullptr);
    // Three rows without columns still need the table of row pointers; only the pointers in it are
    // null.
    zoridMatrix<double> noColumns(3, 0);
    ASSERT_NE(noColumns.rows(), nullptr);
    for (long i = 0; i < 3; ++i) EXPECT_EQ(noColumns[i], nullptr);

    zoridMatrix<long> m(3, 4, 1L);
    for (long i = 0; i < 3; ++i) EXPECT_EQ(m[i], m.block() + i * 4);
    // With four columns, row 2, column 3 lies at 2 * 4 + 3 = 11, the last of twelve elements.
    m[2][3] = 5;
    EXPECT_EQ(m.block()[11], 5);
}

TEST(ZoridMatrixTest, AssignmentTakesTheSourceShapeAndResizeKeepsSameShapeValues) {
    zoridMatrix<double> target(4, 4, 0.0);
    const zoridMatrix<double> source{{1, 2, 3}, {4, 5, 6}};
    target = source;
    EXPECT_EQ(target.nrows(), 2);
    EXPECT_EQ(target.ncols(), 3);
    EXPECT_EQ(target[1][2], 6.0);
    const zoridMatrix<double>& self = target;  // assignment to itself keeps the values
    target = self;
    EXPECT_EQ(target[0][1], 2.0);

    zoridMatrix<double> copy(source);
    copy[0][0] = -1;
    EXPECT_EQ(source[0][0], 1.0);
    copy.resize(2, 3);
    EXPECT_EQ(copy[1][1], 5.0);
    // 3 x 2 holds six elements just as 2 x 3 did, yet the row pointers must be laid out anew: row
    // 2 now starts at 2 * 2 = 4.
    copy.resize(3, 2);
    EXPECT_EQ(copy.nrows(), 3);
    EXPECT_EQ(copy[2], copy.block() + 4);
}

TEST(NumMatrix3DTest, LevelsPointIntoOneBlock) {
    NumMatrix3D<double> a(2, 3, 4);
    a[1][2][3] = 42.0;
    EXPECT_EQ(a.block()[(1 * 3 + 2) * 4 + 3], 42.0);
    NumMatrix3D<double> copy(a);
    a[1][2][3] = 0.0;
    EXPECT_EQ(copy[1][2][3], 42.0);

    NumMatrix4D<double> b(10, 10, 4, 4);
    b[9][8][3][2] = 7.0;
    // The offset is ((98) * 4 + 3) * 4 + 2 = 1582, within the 1600 elements.
    EXPECT_EQ(b.block()[((9 * 10 + 8) * 4 + 3) * 4 + 2], 7.0);
    EXPECT_EQ(b.elementCount(), 1600);

    NumMatrix3D<double> degenerate(0, 3, 3);
    EXPECT_EQ(degenerate.block(), nullptr);
}

}  // namespace
}  // namespace norvatek
