/*
 * Checks the symmetric, general, diagonal and spherical matrices of the mixture library against
 * hand-worked numbers, stored numpy results and identities of linear algebra. Refusals are
 * observed through codeOf, which gives the raised error's number, or 0 when the call passes. A
 * near-singular refusal also goes through an alert, so those tests put a RecordingAlerts in place
 * first and then read what it was told or script its answer. The decomposition tests take
 * eigenvalues and eigenvectors from one call and pass them on to the calls that rebuild, rotate or
 * compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "platform/Alert.h"
#include "platform/ApplicationLoop.h"
#include "segmentation/mixlib/MXLMatrix.h"
#include "segmentation/mixlib/MixlibTestSupport.h"
#include "segmentation/mixlib/MixtureErrors.h"

namespace norvatek {
namespace {

using testing::codeOf;

// The matrix of mixlib_reference.py.
MXLSymmetricMatrix referenceMatrix(int n) {
    MXLSymmetricMatrix s(n, 0.0);
    // The store is the lower triangle packed row by row, entry (i, j) with j <= i at i(i+1)/2 + j.
    // Entries lie in [-0.5, 0.5), plus n on the diagonal, which makes each row diagonally dominant
    // and the matrix positive definite, so it can be inverted and its determinant has a logarithm.
    // Entry (1, 0) is 120567 % 1000 / 1000 - 0.5 = 0.067.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            s.store[i * (i + 1) / 2 + j] =
                (((i + 1) * (j + 1) * 7919 + (i + j) * 104729) % 1000) / 1000.0 - 0.5 + (i == j ? n : 0);
    return s;
}

TEST(MXLMatrix, NearSingularDeterminantRaisesTheCallersCode) {
    platform::RecordingAlerts alerts;
    MXLDiagMatrix tiny(2, 1.0);
    // The pairs stand on either side of the limit: 1e-60 * 1e-50 = 1e-110 is refused, 1e-60 *
    // 1e-39 = 1e-99 passes. The spherical cases reach the same two products as powers, 1e-11 to
    // the 10th and to the 9th.
    tiny.store = {1e-60, 1e-50};
    EXPECT_EQ(codeOf([&] { tiny.determinant(71); }), 71);
    tiny.store = {1e-60, 1e-39};
    EXPECT_NEAR(tiny.determinant(71), 1e-99, 1e-110);
    EXPECT_EQ(codeOf([] { MXLSphericalMatrix(10, 1e-11).determinant(69); }), 69);
    EXPECT_NEAR(MXLSphericalMatrix(9, 1e-11).determinant(69), 1e-99, 1e-110);

    MXLSymmetricMatrix indefinite(2, 1.0);
    indefinite.store[1] = 2.0;  // [[1, 2], [2, 1]]: determinant -3
    EXPECT_EQ(codeOf([&] { indefinite.determinant(77); }), 77);
    // The product of the diagonal alone is 1 * 1 = 1, so the matrix whose determinant was just
    // refused passes here.
    EXPECT_EQ(codeOf([&] { indefinite.diagonalProduct(77); }), 0);
    EXPECT_EQ(codeOf([] { MXLSymmetricMatrix(3, 1e-40).diagonalProduct(70); }), 70);
    // Each refusal told the analyst first; the values that passed said nothing.
    ASSERT_EQ(alerts.count(), 4u);
    // The whole request is compared, buttons included; their order matters because an answer is
    // given as an index, 0 for Ok and 1 for Exit.
    EXPECT_EQ(alerts.last(), (platform::AlertRequest{"Norvatek Error in mix Segmentation:",
                                                     "Please Select Ok to stop and select other variables, and Exit to "
                                                     "stop.  Covariance matrix (information or inverse) pivot zero "
                                                     "(ie close to singular). Make sure to exclude the classification "
                                                     "or dependent variable from the segmentation variables",
                                                     {"Ok", "Exit"}}));
}

TEST(MXLMatrix, ExitAtTheNearSingularAlertAlsoEndsTheProgram) {
    int stops = 0;
    const auto previous = platform::setApplicationStopHandler([&] { ++stops; });
    platform::RecordingAlerts alerts;
    alerts.scriptAnswer(0);  // Ok: the estimation ends, the program goes on
    EXPECT_EQ(codeOf([] { MXLSphericalMatrix(10, 1e-11).determinant(69); }), 69);
    EXPECT_EQ(stops, 0);
    alerts.scriptAnswer(1);  // Exit: the same code, and the program is asked to leave its event loop
    EXPECT_EQ(codeOf([] { MXLSphericalMatrix(10, 1e-11).determinant(69); }), 69);
    EXPECT_EQ(stops, 1);
    // The handler captures the local stops by reference, so it must not stay installed after this
    // test returns.
    platform::setApplicationStopHandler(previous);
}

TEST(MXLMatrix, MatrixLibraryFailureBecomesANumericError) {
    // A singular matrix has no inverse: the library's own exception comes out as 67.
    std::unique_ptr<MXLMatrix> result;
    // Unlike determinant, inverse takes no code from its caller; 67 is its own.
    EXPECT_EQ(codeOf([&] { MXLSymmetricMatrix(3, 0.0).inverse(result); }), 67);
}

TEST(MXLMatrix, RefusalsAndCrossShapeDispatch) {
    MXLSymmetricMatrix symmetric(2, 1.0);
    symmetric.store[1] = 0.5;
    symmetric.store[2] = 3.0;
    MXLGeneralMatrix general(2);
    MXLDiagMatrix diagonal(2, 1.0);
    diagonal.store = {2.0, 4.0};
    MXLSphericalMatrix spherical(2, 1.0);

    EXPECT_EQ(codeOf([&] { symmetric.assign(general); }), 102);
    EXPECT_EQ(codeOf([&] { general.assign(symmetric); }), 102);
    // A shape mismatch gives 102 in the assignments around this one, but this operation, like the
    // trace of a general matrix, gives 99.
    EXPECT_EQ(codeOf([&] { symmetric.assignMultipliedBy(diagonal, 2.0); }), 99);
    EXPECT_EQ(codeOf([&] { general.trace(); }), 99);
    EXPECT_EQ(codeOf([&] { spherical.assignDividedBy(diagonal, 1.0); }), 102);
    // A result that already holds a matrix of another shape is refused, while the null pointer
    // further down gets a new matrix of the right shape.
    std::unique_ptr<MXLMatrix> wrongResult = std::make_unique<MXLSphericalMatrix>(2, 1.0);
    EXPECT_EQ(codeOf([&] { diagonal.inverse(wrongResult); }), 102);

    // (1 + 3) / 2 = 2, which also shows that the refused calls above left the symmetric matrix as
    // it was.
    spherical.assign(symmetric);  // the mean of the diagonal
    EXPECT_DOUBLE_EQ(spherical.value, 2.0);
    double value = 1.0;
    // Adds the mean of the diagonal to the value passed in: 1 + (2 + 4) / 2 = 4.
    diagonal.addToSphericalValue(value);
    EXPECT_DOUBLE_EQ(value, 4.0);
    symmetric.add(diagonal);  // only the diagonal changes
    EXPECT_EQ(std::vector<double>(symmetric.store, symmetric.store + 3),
              (std::vector<double>{3.0, 0.5, 7.0}));

    std::unique_ptr<MXLMatrix> created;
    diagonal.inverse(created);
    // Fatal on failure, because the reference cast on the next line would throw for another type.
    ASSERT_NE(dynamic_cast<MXLDiagMatrix*>(created.get()), nullptr);
    EXPECT_EQ(dynamic_cast<MXLDiagMatrix&>(*created).store, (std::vector<double>{0.5, 0.25}));
}

TEST(MXLMatrix, ReadFullWriteRowsAndSort) {
    MXLSymmetricMatrix symmetric(2, 0.0);
    std::istringstream numbers("1 2 3 4");
    // The input is the full matrix row by row, [[1, 2], [3, 4]]. The packed store keeps the lower
    // triangle, so the 2 above the diagonal is read and dropped.
    symmetric.readFull(numbers);
    EXPECT_EQ(std::vector<double>(symmetric.store, symmetric.store + 3),
              (std::vector<double>{1.0, 3.0, 4.0}));
    MXLSphericalMatrix spherical(2, 0.0);
    std::istringstream again("1 2 3 4");
    spherical.readFull(again);
    // The last diagonal entry read is kept, not the mean 2.5.
    EXPECT_EQ(spherical.value, 4.0);

    std::ostringstream rows;
    MXLSphericalMatrix(2, 1.5).writeRows(rows);
    EXPECT_EQ(rows.str(), "\t\t\t\t1.5 0 \n\t\t\t\t0 1.5 \n");

    MXLDiagMatrix values(4, 0.0);
    values.store = {3, 5, 5, 1};
    values.sortDescending();
    EXPECT_EQ(values.store, (std::vector<double>{5, 5, 3, 1}));
}

TEST(MXLMatrix, InverseLogDeterminantAndEigenvectorsMatchNumpy) {
    // mixlib_reference.py: numpy.linalg.inv, slogdet and eigh of the same matrices.
    const auto reference = testing::loadReference("mixlib_reference.txt");
    for (int n : {2, 5, 50}) {
        const std::string suffix = "_" + std::to_string(n);
        const MXLSymmetricMatrix s = referenceMatrix(n);
        std::unique_ptr<MXLMatrix> inverse;
        s.inverse(inverse);
        const auto full = inverse->toFullArray();
        const auto& expectedInverse = reference.at("inverse" + suffix);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_NEAR(full[i][j], expectedInverse[i * n + j], 1e-12) << n;
        // slogdet yields the sign and then the logarithm of the absolute determinant, hence index
        // 1.
        EXPECT_NEAR(std::log(s.determinant(69)), reference.at("slogdet" + suffix)[1], 1e-12) << n;

        MXLDiagMatrix values(n, 0.0);
        MXLGeneralMatrix vectors(n);
        s.eigenDecomposition(values, vectors);
        // Only the values are sorted. The columns of vectors stay where they were, so from here on
        // a value's index no longer tells its column.
        values.sortDescending();
        const auto& expectedValues = reference.at("eigenvalues" + suffix);  // ascending
        const auto& expectedVectors = reference.at("eigenvectors" + suffix);
        for (int k = 0; k < n; ++k) {
            const int mine = n - 1 - k;
            EXPECT_NEAR(values.store[mine], expectedValues[k], 1e-12 * n) << n;
            // Find our vector of this value (the values are distinct) and compare up to sign.
            int column = 0;
            // Below any absolute dot product, so column 0 is taken first. For unit vectors the
            // matching column gives about 1 and the others about 0.
            double best = -1.0;
            for (int c = 0; c < n; ++c) {
                double dot = 0.0;
                for (int i = 0; i < n; ++i) dot += vectors.at(i, c) * expectedVectors[i * n + k];
                if (std::abs(dot) > best) best = std::abs(dot), column = c;
            }
            // An eigenvector is determined only up to its sign, and best kept just the absolute
            // value, so the dot product is formed again for its sign.
            double sign = 0.0;
            for (int i = 0; i < n; ++i) sign += vectors.at(i, column) * expectedVectors[i * n + k];
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(vectors.at(i, column) * (sign < 0 ? -1 : 1), expectedVectors[i * n + k], 1e-10)
                    << n;
        }
    }
}

TEST(MXLMatrix, ProductsAgreeWithTheFullMatrix) {
    const MXLSymmetricMatrix s = referenceMatrix(5);
    const auto full = s.toFullArray();
    const double x[5] = {0.3, -1.2, 2.0, 0.7, -0.4};
    double expected = 0.0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) expected += x[i] * full[i][j] * x[j];
    EXPECT_NEAR(s.quadraticForm(x), expected, 1e-12);
    EXPECT_NEAR(
        s.traceOfProduct(s),
        [&] {
            double t = 0.0;
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) t += full[i][j] * full[j][i];
            return t;
        }(),
        1e-10);

    // S = O diag(D) O' rebuilt from its own decomposition, and trace(S O diag(D)^-1 O') = n.
    MXLDiagMatrix values(5, 0.0);
    MXLGeneralMatrix vectors(5);
    s.eigenDecomposition(values, vectors);
    MXLSymmetricMatrix rebuilt(5, 0.0);
    rebuilt.composeFromDecomposition(1.0, vectors, values);
    for (int k = 0; k < 15; ++k) EXPECT_NEAR(rebuilt.store[k], s.store[k], 1e-12);
    // With S = O D O', the product S O D^-1 O' is the identity, whose trace is the dimension, 5.
    EXPECT_NEAR(s.traceWithInverseComposition(vectors, values), 5.0, 1e-12);
    MXLDiagMatrix rotated(5, 0.0);
    // O'SO is diag(D), and the last argument divides it. The values must still be in the order of
    // their columns, so they are not sorted in this test.
    s.diagonalOfRotated(rotated, vectors, 2.0);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(rotated.store[k], values.store[k] / 2.0, 1e-12);
}

TEST(MXLMatrix, SmallSampleOrientationSpansTheSamples) {
    // Two samples in three dimensions: the two columns are orthonormal eigenvectors of X'X.
    const double data[6] = {1.0, 2.0, 0.0, 0.0, 1.0, 1.0};
    MXLSymmetricMatrix gram(2, 0.0);
    // The 2 by 2 matrix of dot products between samples (1, 2, 0) and (0, 1, 1): 1 + 4 = 5, 2 and
    // 1 + 1 = 2. Its eigenvalues 6 and 1 are the nonzero ones of the 3 by 3 X'X.
    gram.addGramOfRows(data, 6);
    EXPECT_EQ(std::vector<double>(gram.store, gram.store + 3), (std::vector<double>{5.0, 2.0, 2.0}));
    MXLDiagMatrix values(2, 0.0);
    MXLGeneralMatrix u(2);
    gram.eigenDecomposition(values, u);
    MXLGeneralMatrix orientation(3);
    orientation.combineWithSmallVectors(data, 2, u);
    MXLSymmetricMatrix projector(3, 0.0);
    // Multiplies the first two columns by their own transpose. This is a projector only if they
    // are orthonormal; columns left at lengths sqrt(6) and 1 would give X'X and change the
    // samples.
    projector.setToLeadingProduct(orientation, 2);
    // The projector onto the samples' span keeps both samples.
    for (int r = 0; r < 2; ++r)
        for (int i = 0; i < 3; ++i) {
            double image = 0.0;
            for (int j = 0; j < 3; ++j) image += projector.at(i, j) * data[r * 3 + j];
            EXPECT_NEAR(image, data[r * 3 + i], 1e-12);
        }
}

}  // namespace
}  // namespace norvatek
