#pragma once
// Steps the attribute evaluators share: the check for a nominal class and the spreading of the counts of
// missing values over the known values of a contingency table.

#include "data/core/ContingencyTables.h"
#include "data/core/InstancesDataset.h"

#include <string_view>

namespace norvatek {

// True when the data has a nominal class; otherwise alerts "Evaluator Error" naming the evaluator.
bool requireNominalClass(const InstancesDataset& data, std::string_view evaluatorName);

// A table with a last row for rows whose row attribute is missing and a last column for rows whose
// column attribute is missing: unless either attribute is missing in every row, the counts of rows
// missing one attribute are shared out over its known values in proportion to their totals, and those
// missing both in proportion to each known cell. All ratios use the table as it stood before.
void spreadMissingCounts(ContingencyTables::Table& table);

}  // namespace norvatek
