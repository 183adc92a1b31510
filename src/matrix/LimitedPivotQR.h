#pragma once
// Householder QR with limited column pivoting, the least-squares decomposition that keeps the earlier of two
// aliased columns: a column whose remaining norm, after the columns before it, falls below a share of its
// own norm is moved behind the columns still in play and left out of the rank. Every least-squares fit that
// drops an aliased column (the additive and mixed fits, the regression window's fits) finds it here, so all
// of them leave out the same columns.
//
// Matrices are column-major with leading dimension ld; row, column and pivot numbers count from 1.

#include <cstdint>
#include <vector>

namespace norvatek {

// A column counts as aliased when what is left of its norm is below this share of its own norm.
inline constexpr double kAliasedColumnShare = 1e-7;

// Moves column l of x (1-based) to position k, shifting l + 1 .. k one place left; nothing when l >= k.
void qr_move_column(double* x, std::int64_t ld, std::int64_t n, std::int64_t l, std::int64_t k);

// Householder QR of the n x p matrix x in place, a column being set aside (moved behind the active ones)
// when its remaining norm is below tolerance times its own norm. rank, qraux, jpvt (1-based column numbers,
// given in and permuted) and work (2p) out.
void qr_limited_pivot(double* x, std::int64_t ld, std::int64_t n, std::int64_t p, double* qraux,
                      std::int64_t* jpvt, double* work, std::int64_t& rank, double tolerance);

// The columns of X (n rows, leading dimension n) that are exactly collinear with columns taken before
// them: the columns are taken in `order` (1-based numbers), only the rows of positive weight w count (every
// row when w is null), each scaled by the square root of its weight, and a column is aliased when what is
// left of its norm after the earlier ones falls below kAliasedColumnShare of its own norm. Columns taken
// after a constant one are measured from their weighted means, so that the answer is the same in any origin
// of a column (a year, a timestamp) as in any of its units. Answers the
// aliased columns' numbers in the order they were met. With no more counted rows than columns, the columns
// past the rows count as aliased.
std::vector<std::int64_t> aliased_columns(const double* X, std::int64_t n, const std::vector<std::int64_t>& order,
                                          const double* w);

class Matrix;

// The columns (0-based) of X that are exactly collinear with columns before them, as aliased_columns finds
// them with every column taken in order; w (one weight per row, or null) as there.
std::vector<long> aliasedColumnsOf(const Matrix& X, const double* w = nullptr);

}  // namespace norvatek
