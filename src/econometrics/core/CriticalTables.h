#pragma once
// Tabulated critical values: Durbin-Watson bounds, small-sample Wilcoxon rank-sum values, Stock-Yogo
// weak-instrument values and Im-Pesaran-Shin panel unit-root t-bar values.

#include <cstdint>
#include <memory>

#include "econometrics/core/EngineCodes.h"

namespace norvatek {

class Matrix;

// 5% (dL, dU) by row (see dw_row) and k = 1..20 regressors besides the constant; 0 where none exists.
extern const double kDurbinWatsonBounds[255][20][2];

// The row of n, with n rounded to the row's sample size.
std::int64_t dw_row(std::int64_t* n);
// The rank-sum row of (na, nb), or -1 outside 4 <= na <= 9, na <= nb <= 12.
std::int64_t rank_table_row(std::int64_t na, std::int64_t nb);
// Lower 1%, 5%, 10% and upper 10%, 5%, 1% values of a row (-1 where the table has none).
const std::int64_t* rank_table_values(std::int64_t row);
// Row 0 the nominal levels, row 1 the critical values; none outside the table or where it has no values.
std::shared_ptr<Matrix> stock_yogo_lookup(std::int64_t n, std::int64_t K2, int which);
// NA where the table has no value.
double IPS_crit(double level, std::int64_t N, std::int64_t T, int trend);
EngineError get_IPS_limits(std::int64_t N, std::int64_t* N1, std::int64_t* N2, std::int64_t T,
                           std::int64_t* T1, std::int64_t* T2);

}  // namespace norvatek
