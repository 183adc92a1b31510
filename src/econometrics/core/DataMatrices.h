#pragma once
// Matrices of listed series over a range of observations, and an auxiliary dataset record made from matrix
// columns: how estimators reach rows of the econometric dataset as a matrix.
//
// A subset matrix has one row per kept observation, in order, and one column per listed series, in list
// order; it records the first and last observation it was made from as its sample range. Failures return
// null with the engine's error code stored through `err`: 2 "Data error" (empty range or list, nothing kept,
// a mask matrix of the wrong length), 35 "Missing values encountered", or the code of the sample adjustment.

#include <cstdint>
#include <memory>

#include "econometrics/core/EngineTypes.h"
#include "matrix/Matrix.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;

// What the subset does with a missing value of a listed series.
enum DataSubsetPolicy : int {
    kSubsetMissingAsNaN = 0,   // kept, as NaN
    kSubsetMissingRefused = 1, // error 35
    kSubsetMissingSkipped = 2, // the observation is left out
    kSubsetSampleAdjusted = 3, // the range shrinks to the usable sample (list_adjust_sample)
};

// The matrix of the listed series over t1..t2. mask (may be null): one byte per observation of the range,
// nonzero leaves the observation out; a missing value among the kept ones is then NaN under policy 0 and
// error 35 under any other.
MatrixPtr real_roziv_matrix_data_subset(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int64_t t1,
                                        std::int64_t t2, const char* mask, int op, std::int64_t* err);
// Without a mask.
MatrixPtr matrix_data_subset(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int64_t t1,
                             std::int64_t t2, int op, std::int64_t* err);
// Masked observations left out, a missing value among the others refused (35).
MatrixPtr matrix_data_subset_masked(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int64_t t1,
                                    std::int64_t t2, const char* mask, std::int64_t* err);
// The observations of the dataset's sample whose entry in column 0 of the mask matrix (one row per
// observation of the dataset) is nonzero or NaN; missing values as NaN. A null list or a mask of another
// length: 2. An empty list or nothing kept: a 0 x 0 matrix and no error.
MatrixPtr matrix_data_subset_special(const RozivList* list, const VozazovStat_DIZO_dataset& dset, const Matrix& mmask,
                                     std::int64_t* err);
// The number of observations of the dataset's sample that the mask matrix keeps.
std::int64_t mmask_row_count(const Matrix& mmask, const VozazovStat_DIZO_dataset& dset);

// Option of dataset_from_matrix: series named "1", "2", ... instead of "col1", "col2", ... (when the matrix
// has no column names).
inline constexpr std::int32_t kDatasetPlainColumnNumbers = 0x2000;
// An auxiliary dataset record (kind 1) with one series per listed column (1-based column numbers; all
// columns when list is null) after the constant, one observation per row; NaN and infinities become NA.
// Series names: the matrix's column names, else "col%ld" (or "%ld") with the column number. Columns are
// always copied: the matrix keeps its elements row by row. Error 2 for an empty matrix or a column number
// out of range (logged as "Variable number %ld is out of bounds"), 13 when the record cannot be made.
std::unique_ptr<VozazovStat_DIZO_dataset> dataset_from_matrix(const Matrix& m, const RozivList* list,
                                                              std::int32_t opt, std::int64_t* err);

}  // namespace norvatek
