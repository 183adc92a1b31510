// Constructors, copies, shuffles and element operations of the econometric family.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"

using namespace norvatek;
using norvatek::testing::ptr;
using norvatek::testing::rowMajor;

namespace {
// Kept apart from NADBL, the library's own missing value: matrix_xna_check reports a NaN but not
// NADBL, while vector_mean skips NADBL.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Flattens row by row and dereferences m, so a result that may be null has to be tested as a
// pointer first. The shape is lost: a 2 x 3 and a 3 x 2 matrix can give the same vector, which is
// why dimensions are checked separately.
std::vector<double> values(const MatrixPtr& m) {
    return rowMajor(*m);
}
}  // namespace

TEST(FamilyConstructors, DurbinWatsonIdentityAndFilled) {
    Matrix s;
    // This is the matrix A for which x'Ax is the sum of squared first differences: 2 on the
    // diagonal except for 1 at both ends, and -1 beside it. At order 2, x = (1, 3) gives 1 - 6 + 9
    // = 4 = (3 - 1)^2.
    EXPECT_EQ(values(s.DW_matrix_new(4)), (std::vector<double>{1, -1, 0, 0, -1, 2, -1, 0, 0, -1, 2, -1, 0, 0, -1, 1}));
    EXPECT_EQ(values(s.DW_matrix_new(2)), (std::vector<double>{1, -1, -1, 1}));
    EXPECT_EQ(values(s.DW_matrix_new(1)), (std::vector<double>{1}));
    // Order 0 yields a real object with no rows here, whereas identity_matrix_new(0) below yields
    // a null pointer. Callers cannot treat the two alike.
    const auto empty = s.DW_matrix_new(0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getRowDimension(), 0);
    EXPECT_EQ(values(s.identity_matrix_new(3)), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_FALSE(s.identity_matrix_new(0));
    // Each triple holds rows, columns and the fill value.
    const auto blocks = s.matrix_block_new({{2, 3, 1.5}});
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(values(blocks[0]), std::vector<double>(6, 1.5));
    EXPECT_EQ(blocks[0]->getColumnDimension(), 3);
    const std::vector<double> series{1, 2, 3, 4};
    // Both positions count from 0 and the end is included, so 1 to 2 picks two values. End 4 lies
    // one past the last index 3 and gives null instead of a shortened vector.
    EXPECT_EQ(values(s.vector_from_series(series, 1, 2)), (std::vector<double>{2, 3}));
    EXPECT_FALSE(s.vector_from_series(series, 2, 4));
}

TEST(FamilyConstructors, ReuseKeepsArgumentAndPadsWithNaN) {
    Matrix s;
    const auto M = ptr({{1, 2}, {3, 4}});
    // A count of -1 keeps the present one, here 2 rows. The result is a separate matrix: M must
    // still have 2 columns afterwards.
    const auto R = s.matrix_reuse(M, -1, 3);
    ASSERT_EQ(R->getColumnDimension(), 3);
    EXPECT_EQ(R->get(1, 1), 4);
    EXPECT_TRUE(std::isnan(R->get(0, 2)) && std::isnan(R->get(1, 2)));
    EXPECT_EQ(M->getColumnDimension(), 2);
}

TEST(FamilyConstructors, CopyValuesCodesAndMessages) {
    Matrix s;
    const auto targ = ptr({{0, 0, 0}, {0, 0, 0}});
    EXPECT_EQ(s.matrix_copy_values(targ, ptr({{1, 2}, {3, 4}})), 37);
    EXPECT_EQ(s.outputResults(), "matrix_copy_values: targ is 2 x 3 but src is 2 x 2\n");
    // The shapes are compared before anything is written, so a refused copy leaves the target as
    // it was.
    EXPECT_EQ(values(targ), std::vector<double>(6, 0.0));

    // Messages collect in the object that ran the call. A fresh one lets its log be compared as a
    // whole, without the lines of s.
    Matrix t;
    EXPECT_EQ(t.matrix_copy_values(targ, nullptr), 2);
    EXPECT_EQ(t.outputResults(), "matrix_copy_values: src is NULL\n");
    EXPECT_EQ(t.matrix_copy_values(targ, targ), 0);
    EXPECT_EQ(t.vector_copy_values(targ, ptr({{1}})), 0);

    Matrix u;
    // Here the number of elements has to agree, not the shape: 3 x 2 and 2 x 3 both hold 6, which
    // are taken over in row order while the target keeps its own shape. A 2 x 2 source has 4 and
    // is refused with 37.
    EXPECT_EQ(u.matrix_copy_values_shaped(targ, ptr({{1, 2}, {3, 4}, {5, 6}})), 0);
    EXPECT_EQ(values(targ), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(targ->getRowDimension(), 2);
    EXPECT_EQ(u.matrix_copy_values_shaped(targ, ptr({{1, 2}, {3, 4}})), 37);
    EXPECT_EQ(u.outputResults(), "matrix_copy_values_shaped: targ is 2 x 3 but src is 2 x 2\n");

    EXPECT_EQ(u.matrix_copy_row(targ, 0, nullptr, 0), 2);
    EXPECT_EQ(u.matrix_copy_row(ptr({{1, 2, 3}}), 0, ptr({{1, 2, 3, 4}}), 0), 37);
}

TEST(FamilyConstructors, DiagonalStealAndShuffles) {
    Matrix s;
    long err = -1;
    // The matrix need not be square: 2 x 3 has min(2, 3) = 2 diagonal elements. Starting err at -1
    // shows that success really writes 0.
    EXPECT_EQ(values(s.matrix_get_diagonal(ptr({{1, 2, 3}, {4, 5, 6}}), &err)), (std::vector<double>{1, 5}));
    EXPECT_EQ(err, 0);
    // A null argument gives an empty matrix, not a null pointer, so the result can be
    // dereferenced.
    EXPECT_EQ(s.matrix_get_diagonal(nullptr, &err)->getRowDimension(), 0);

    const auto M = ptr({{1, 2}, {3, 4}});
    // The elements move to the new matrix and the source is left without any; M itself stays a
    // valid pointer.
    const auto stolen = s.matrix_steal_data(M);
    EXPECT_EQ(values(stolen), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(stolen->getRowDimension(), 2);
    EXPECT_EQ(M->getRowDimension() * M->getColumnDimension(), 0);

    EXPECT_EQ(values(s.matrix_reverse_rows(ptr({{1, 2}, {3, 4}, {5, 6}}))), (std::vector<double>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(values(s.matrix_reverse_cols(ptr({{1, 2, 3}}))), (std::vector<double>{3, 2, 1}));
    EXPECT_FALSE(s.matrix_reverse_rows(nullptr));
    // An input without rows loses its columns too: 0 x 3 comes back with 0 columns.
    EXPECT_EQ(s.matrix_reverse_rows(std::make_shared<Matrix>(0, 3))->getColumnDimension(), 0);
}

TEST(FamilyElements, StructureCodes) {
    Matrix s;
    // The most specific code wins: the identity is also diagonal, triangular and symmetric, yet
    // gives 6. Diagonal is 5, symmetric 4, upper triangular 3, lower triangular 2 and any other
    // square matrix 1. A single element gives 7 even when it is NaN; a matrix that is not square,
    // or null, gives 0.
    const struct {
        MatrixPtr M;
        long code;
    } cases[] = {
        {ptr({{1, 0}, {0, 1}}), 6}, {ptr({{2, 0}, {0, 3}}), 5}, {ptr({{1, 0}, {4, 1}}), 2},
        {ptr({{1, 4}, {0, 1}}), 3}, {ptr({{1, 2}, {2, 1}}), 4}, {ptr({{1, 2}, {3, 4}}), 1},
        {ptr({{NaN}}), 7},          {ptr({{1, 2, 3}, {4, 5, 6}}), 0}, {nullptr, 0},
        {ptr({{1, NaN}, {NaN, 1}}), 1},  // a NaN is neither 0 nor equal to its mirror
    };
    for (const auto& c : cases) EXPECT_EQ(s.matrix_get_structure(c.M), c.code);
}

TEST(FamilyElements, InPlaceChanges) {
    Matrix s;
    auto M = ptr({{1, 2}, {3, 4}});
    // Division by 0 is refused before any element changes, as the next check shows.
    EXPECT_EQ(s.matrix_divide_by_scalar(M, 0), 1);
    EXPECT_EQ(values(M), (std::vector<double>{1, 2, 3, 4}));

    auto I = ptr({{0.5, 0}, {0.25, 1}});
    EXPECT_EQ(s.matrix_I_minus(I), 0);
    EXPECT_EQ(values(I), (std::vector<double>{0.5, 0, -0.25, 0}));
    // Negating the element 0 would leave -0.0, which compares equal to 0 and so passes the check
    // above. Only the sign bit tells the two apart.
    EXPECT_FALSE(std::signbit(I->get(0, 1)));

    auto T = ptr({{1, 2}, {3, 4}});
    // Each pair must be summed from its old values: 2 + 3 = 5 goes to both mirrored places, and
    // the diagonal doubles. Reading an already updated partner would give 8 in one of them.
    EXPECT_EQ(s.matrix_add_self_transpose(T), 0);
    EXPECT_EQ(values(T), (std::vector<double>{2, 5, 5, 8}));
    auto Z = ptr({{1, 2}, {3, 4}});
    EXPECT_EQ(s.matrix_zero_upper(Z), 0);
    EXPECT_EQ(values(Z), (std::vector<double>{1, 0, 3, 4}));
    auto W = ptr({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(s.matrix_transpose_in_place(W), 0);
    EXPECT_EQ(values(W), (std::vector<double>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(W->getRowDimension(), 3);

    Matrix t;
    const auto wide = ptr({{1, 2, 3}, {4, 5, 6}});
    // The same shape error has two codes: 1 from square_matrix_transpose, 37 from the other
    // functions. Their messages join in one log in the order of the calls.
    EXPECT_EQ(t.square_matrix_transpose(wide), 1);
    EXPECT_EQ(t.matrix_add_self_transpose(wide), 37);
    EXPECT_EQ(t.outputResults(),
              "square_matrix_transpose: matrix must be square\nmatrix_add_self_transpose: matrix must be square\n");
    EXPECT_EQ(t.matrix_zero_triangle(wide, 'U'), 37);
    EXPECT_EQ(t.matrix_zero_triangle(nullptr, 'U'), 2);
}

TEST(FamilyElements, VectorizeInscribeExtract) {
    Matrix s;
    const auto col = std::make_shared<Matrix>(4, 1);
    // Columns are stacked one below the other, so the result differs from the row order that
    // values() shows: 1, 3, then 2, 4.
    EXPECT_EQ(s.matrix_vectorize(col, ptr({{1, 2}, {3, 4}})), 0);
    EXPECT_EQ(values(col), (std::vector<double>{1, 3, 2, 4}));
    const auto back = std::make_shared<Matrix>(2, 2);
    EXPECT_EQ(s.matrix_unvectorize(back, col), 0);
    EXPECT_EQ(values(back), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(s.matrix_vectorize(std::make_shared<Matrix>(3, 1), back), 37);
    EXPECT_EQ(values(s.matrix_vectorize_new(ptr({{1, 2}, {3, 4}}))), (std::vector<double>{1, 3, 2, 4}));

    // The half form keeps each mirrored pair once, so order 2 needs 2 * 3 / 2 = 3 rows. Unpacking
    // writes the 2 into both triangles.
    const auto h = std::make_shared<Matrix>(3, 1);
    EXPECT_EQ(s.matrix_vectorize_h(h, ptr({{1, 2}, {2, 5}})), 0);
    EXPECT_EQ(values(h), (std::vector<double>{1, 2, 5}));
    EXPECT_EQ(s.matrix_unvectorize_h(back, h), 0);
    EXPECT_EQ(values(back), (std::vector<double>{1, 2, 2, 5}));

    const auto targ = std::make_shared<Matrix>(3, 3);
    EXPECT_EQ(s.matrix_inscribe_matrix(targ, ptr({{1, 2}, {3, 4}}), 1, 1, 0), 0);
    EXPECT_EQ(values(targ), (std::vector<double>{0, 0, 0, 0, 1, 2, 0, 3, 4}));
    // The last argument picks the mode: 0 writes the source as it is, 1 its transpose, and 3 adds
    // it to what is there. The steps build on each other: the 4 at (2, 2) becomes 5 below.
    EXPECT_EQ(s.matrix_inscribe_matrix(targ, ptr({{1, 2}, {3, 4}}), 1, 1, 1), 0);
    EXPECT_EQ(values(targ), (std::vector<double>{0, 0, 0, 0, 1, 3, 0, 2, 4}));
    EXPECT_EQ(s.matrix_inscribe_matrix(targ, ptr({{1, 1}, {1, 1}}), 1, 1, 3), 0);
    EXPECT_EQ(targ->get(2, 2), 5);
    // A 2 x 2 block starting at (2, 2) would need a fourth row and column, so it is refused.
    EXPECT_EQ(s.matrix_inscribe_matrix(targ, ptr({{1, 2}, {3, 4}}), 2, 2, 0), 37);

    const auto part = std::make_shared<Matrix>(2, 1);
    // The target's size sets how much is taken: 2 x 1 from (1, 2) reads 3 + 1 = 4 and 4 + 1 = 5,
    // both left by the additions above.
    EXPECT_EQ(s.matrix_extract_matrix(part, targ, 1, 2, 0), 0);
    EXPECT_EQ(values(part), (std::vector<double>{4, 5}));
    Matrix t;
    EXPECT_EQ(t.matrix_extract_matrix(part, targ, 0, 3, 0), 37);
    EXPECT_EQ(t.outputResults(), "extract_matrix: requested starting col=3, but src has 3 columns \n");
}

TEST(FamilyElements, VectorMeanAndVariance) {
    Matrix s;
    // Missing values leave both the sum and the count: (1 + 3) / 2 = 2. If nothing remains, or the
    // matrix is neither a row nor a column, the answer is NADBL.
    EXPECT_EQ(s.vector_mean(ptr({{1}, {NADBL}, {3}})), 2);
    EXPECT_EQ(s.vector_mean(ptr({{1, 2, 3}})), 2);
    EXPECT_EQ(s.vector_mean(ptr({{1, 2}, {3, 4}})), NADBL);
    EXPECT_EQ(s.vector_mean(ptr({{NADBL}})), NADBL);
    // The divisor is the number of values, not one less: (1 + 0 + 1) / 3.
    EXPECT_DOUBLE_EQ(s.vector_variance(ptr({{1, 2, 3}})), 2.0 / 3.0);
    EXPECT_EQ(s.matrix_trace(ptr({{1, 2}, {3, 4}})), 5);
    EXPECT_EQ(s.matrix_trace(ptr({{1, 2, 3}})), NADBL);
    EXPECT_TRUE(s.matrix_xna_check(ptr({{1, NaN}})));
    EXPECT_FALSE(s.matrix_xna_check(ptr({{1, NADBL}})));
}

TEST(FamilyElements, PrintIntoLog) {
    Matrix s;
    s.matrix_print(ptr({{2}}), "A");
    // Numbers show five significant digits in a field of 12 plus a blank, and 25565 below keeps
    // its decimal point. The heading with the dimensions appears only when a name is given.
    EXPECT_EQ(s.outputResults(), "A (1 x 1)\n\n      2.0000 \n\n\n\n");
    Matrix wide;
    wide.matrix_print(ptr({{25565}}), nullptr);
    EXPECT_EQ(wide.outputResults(), "      25565. \n\n\n\n");
    Matrix t;
    t.matrix_print(nullptr, "A");
    t.matrix_print(nullptr, nullptr);
    EXPECT_EQ(t.outputResults(), "matrix is NULL\n");
}
