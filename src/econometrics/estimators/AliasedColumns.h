#pragma once
// Which regressors of a linear fit are aliased (exactly collinear with the regressors before them), and the
// centring that keeps a regressor counted from a far origin (a year, a timestamp) as precise as the same
// regressor counted from its mean.
//
// A regressor is aliased when the part of it that the regressors kept before it leave unexplained is
// negligible against its spread about its mean. Measured against its own length, a timestamp's length is
// its origin: end = start + dur after start leaves dur, 1e-8 of the length of end, and end passed for
// collinear; a column after it was then tested against a column already flagged, and a genuine one went
// with it. Each column is tested against the columns kept before it, so dropping a column leaves the fit
// that the other columns give.

#include <cstdint>
#include <span>
#include <vector>

namespace norvatek {
struct VozazovStat_DIZO_model;
struct VozazovStat_DIZO_dataset;
}  // namespace norvatek

namespace norvatek::estimator_pieces {

// Whether a column is aliased: `rest` is what the kept columns before it leave of it, `spread` its length
// about its mean (a column that does not vary is measured by its own length), `length` its own length. The
// second bound is the rounding that values of that length carry: an identity among columns computed in
// double precision leaves a rest of that size, however small the spread.
bool aliased_rest(double rest, double spread, double length);

// The positions (from 0) of the aliased columns of a fit whose columns have the triangular factor S (k x k,
// row by row, S'S = X'X of the columns as the fit takes them, centred on the constant where it has one),
// in order: each column is tested against the columns kept before it, never against one found aliased.
// `spread` and `length` hold each column's lengths for the test (aliased_rest).
std::vector<std::int64_t> aliased_columns(std::span<const double> S, std::int64_t k, std::span<const double> spread,
                                          std::span<const double> length);

// Whether the column x is aliased with the columns `kept` together (and with the constant first, when
// `withConstant`), all over the same rows: the test of aliased_columns with x last.
bool aliased_with(const std::vector<std::span<const double>>& kept, std::span<const double> x, bool withConstant);

// The mean of the values, in two passes (the second takes back what the first one's rounding left).
double centre_of(std::span<const double> values);

// A fit's columns shifted to their means where the fit has a constant column: columns after the constant
// hold x - origin, so that the columns are as well conditioned as the data allow whatever origin x is
// counted from. The coefficients of the shifted columns are those of the original ones; the constant's is
// the constant's plus the sum of origin times coefficient, and the triangular factor of the original
// columns is that of the shifted ones with the constant's rows raised by origin times their constant entry.
struct ColumnOrigins {
    std::int64_t constant = -1;  // position of the constant column, -1 when the fit has none
    std::vector<double> origin;  // per column; 0 where a column keeps its values
    std::vector<double> centre;  // per column, its mean over the rows of the fit (1 for the constant)

    bool shifted() const;
    // The factor S (k x k row by row, the columns after the first k are the right-hand sides, `cols` wide in
    // all) of the shifted columns into that of the original ones: row i <= constant gains S(i, constant)
    // times the origin of each later column.
    void unshift_factor(std::vector<double>& S, std::int64_t cols) const;
};

// The origins of the regressors of a least-squares model (list, sample, mask and weight as the run set
// them): the constant's position among them, and each regressor's mean over the rows of the fit (the rows
// the mask keeps, of positive weight), which a column after the constant is shifted by.
ColumnOrigins regressor_origins(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset);

}  // namespace norvatek::estimator_pieces
