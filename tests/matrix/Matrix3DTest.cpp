// The three-dimensional matrix: element order, packed input, binding along each dimension, arithmetic,
// archive and text round trips.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/Matrix3D.h"
#include "matrix/MatrixClasses.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

using namespace norvatek;

namespace {

// Element (i, j, k) = 100 i + 10 j + k.
Matrix3D numbered(long rows, long cols, long slices) {
    Matrix3D a(rows, cols, slices);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j)
            for (long k = 0; k < slices; ++k) a.set(i, j, k, 100.0 * i + 10.0 * j + k);
    return a;
}

}  // namespace

TEST(Matrix3D, ElementOrderAndPackedInput) {
    EXPECT_EQ(numbered(2, 2, 2).getRowPackedCopy(), (std::vector<double>{0, 1, 10, 11, 100, 101, 110, 111}));
    EXPECT_EQ(numbered(2, 2, 2).getColumnPackedCopy(), (std::vector<double>{0, 100, 10, 110, 1, 101, 11, 111}));

    platform::RecordingAlerts alerts;
    Matrix3D a;
    std::vector<double> packed(12);
    for (int p = 0; p < 12; ++p) packed[p] = p;
    EXPECT_TRUE(a.matrixSizeval(packed.data(), 12, 2, 3));
    EXPECT_EQ(a.getSliceDimension(), 2);
    EXPECT_EQ(a.get(1, 2, 1), 1 + 2 * (2 + 3 * 1));  // packed[i + m (j + n k)]
    EXPECT_FALSE(a.matrixSizeval(packed.data(), 10, 2, 3));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.alerts()[0].informativeText, "Array length must be a multiple of m and n.");
    EXPECT_EQ(a.getSliceDimension(), 2);
}

TEST(Matrix3D, BindingAlongEachDimension) {
    platform::RecordingAlerts alerts;
    const Matrix3D a = numbered(2, 3, 1);
    const Matrix3D k = a.kbind(numbered(2, 3, 2));
    EXPECT_EQ(k.getSliceDimension(), 3);
    EXPECT_EQ(k.get(1, 2, 2), 121);
    EXPECT_TRUE(alerts.alerts().empty());

    // A taller other array: the alert, then its first two rows in the new slice.
    const Matrix3D taller = a.kbind(numbered(3, 3, 1).times(2.0));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.alerts()[0].informativeText, "unequal numbers of rows or columns");
    EXPECT_EQ(taller.getRowDimension(), 2);
    EXPECT_EQ(taller.get(1, 2, 1), 2 * 120.0);

    // A smaller other array: positions it does not have are NaN, never read past it.
    const Matrix3D rows = a.rbind(numbered(1, 2, 1));
    EXPECT_EQ(alerts.alerts().back().title, "3D Matrix Row Binding Error");
    EXPECT_EQ(rows.getRowDimension(), 3);
    EXPECT_EQ(rows.get(2, 1, 0), 10);
    EXPECT_TRUE(std::isnan(rows.get(2, 2, 0)));
    const Matrix3D cols = a.cbind(numbered(2, 2, 1));
    EXPECT_EQ(cols.getColumnDimension(), 5);
    EXPECT_EQ(cols.get(1, 4, 0), 110);

    const Matrix3D sum = a.plus(numbered(1, 3, 1));
    EXPECT_EQ(alerts.alerts().back().informativeText, "Matrix dimensions must agree.");
    EXPECT_EQ(sum.get(0, 2, 0), 40);
    EXPECT_TRUE(std::isnan(sum.get(1, 0, 0)));
}

TEST(Matrix3D, ArithmeticAndMeasures) {
    const Matrix3D a = numbered(2, 3, 4);
    EXPECT_EQ(a.trace(), 0 + 111);
    EXPECT_EQ(a.arrayTimes(a).get(1, 1, 1), 111.0 * 111.0);
    EXPECT_EQ(a.arrayLeftDivide(a.times(3.0)).get(1, 2, 3), 3);
    Matrix3D b = a;
    b.minusEquals(a);
    EXPECT_EQ(b.get(1, 2, 3), 0);
    EXPECT_EQ(Matrix3D::identity(2, 2, 2).get(1, 1, 1), 1);
    EXPECT_EQ(Matrix3D::identity(2, 2, 2).get(1, 1, 0), 0);
    Matrix3D symmetric(2, 2, 2, 1.0);
    symmetric.set(0, 0, 1, 5.0);
    EXPECT_FALSE(symmetric.isSymmetric());
    symmetric.set(0, 1, 0, 5.0);
    EXPECT_TRUE(symmetric.isSymmetric());
    EXPECT_EQ(a.getMatrix(1, 1, {0, 2}, {3}).get(0, 1, 0), 123);
    EXPECT_EQ(a.getMatrix(std::vector<long>{1}, 1, 2, std::vector<long>{}).getSliceDimension(), 4);
}

TEST(Matrix3D, ArchiveAndTextRoundTrips) {
    registerMatrixClasses();
    const Matrix3D a = numbered(2, 3, 2).times(0.5);
    const auto back = platform::KeyedUnarchiver::unarchiveWithData<Matrix3D>(platform::KeyedArchiver::archivedData(a));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getSliceDimension(), 2);
    EXPECT_EQ(back->arrayA(), a.arrayA());

    // The written form carries all three counts, so that it reads back.
    const std::string text = a.writtenForm();
    EXPECT_EQ(text.substr(0, text.find("% Matrix")), "% Rows\tColumns\tSlices\n2\t3\t2\n");
    Matrix3D read;
    read.matrixScan(text);
    EXPECT_EQ(read.arrayA(), a.arrayA());

    platform::RecordingAlerts alerts;
    Matrix3D partial;
    partial.matrixScan("2 3\n1 2 3\n");
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.alerts()[0].informativeText,
              "Expect number of rows, columns and slices at the first row of the input data");

    // As in a matrix's text: a header of no rows is ignored, a negative count refused.
    alerts.clear();
    Matrix3D counted;
    counted.matrixScan("0 2000000000 2000000000\n1 1 2\n3 4\n");
    EXPECT_EQ(counted.arrayA(), (std::vector<double>{3, 4}));
    EXPECT_TRUE(alerts.empty());
    Matrix3D negative;
    negative.matrixScan("2 3 -2\n");
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.alerts()[0].informativeText, "The header declares -2 slices: a count cannot be negative");
    EXPECT_EQ(negative.getRowDimension(), 0);

    // A token that is not a number is refused with its line and field, not read as 0.
    alerts.clear();
    Matrix3D refused;
    refused.matrixScan("1 1 2\n1 x\n");
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.alerts()[0].informativeText, "Line 2, field 2: \"x\" is not a number");
    EXPECT_EQ(refused.arrayA(), (std::vector<double>{1, 0}));
}
