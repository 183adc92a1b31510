/*
 * Copies listed series of a dataset into a matrix, and matrix columns back into a new dataset. The
 * subset functions work in two passes: the rows to keep are counted first, so the matrix is
 * allocated once, and a second loop fills it with the same keep-or-skip test. Both passes must
 * agree on that test, or rows would be left at zero or lost. Error codes go through setError, so a
 * caller may pass a null err. Each result holds copies and does not depend on its source.
 */
#include "econometrics/core/DataMatrices.h"

#include <cmath>
#include <limits>
#include <optional>

#include <fmt/printf.h>

#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "platform/Log.h"

namespace norvatek {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void setError(std::int64_t* err, std::int64_t code) {
    if (err) *err = code;
}

// Stops at the first series that is NA at observation t; an empty list therefore has nothing
// missing.
bool anyMissing(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int64_t t) {
    for (const std::int64_t v : list)
        if (na(dset.value(v, t))) return true;
    return false;
}

// The number of rows the subset will have, or nothing with the error set.
std::optional<std::int64_t> subsetRows(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int64_t& t1,
                                       std::int64_t& t2, const char* mask, int op, std::int64_t* err) {
    // Both ends belong to the range: t1 = 5 and t2 = 9 give 5 observations.
    const std::int64_t all = t2 - t1 + 1;
    // A mask takes precedence over op here: missing values under it are not counted but looked for
    // after the matrix is filled.
    if (mask) return all - Matrix::get_mask_count(mask, static_cast<long>(all));
    if (op == kSubsetSampleAdjusted) {
        // t1 and t2 are references, so the adjusted range also reaches the caller's fill loop; the
        // count must be taken after this call.
        if (const auto code = list_adjust_sample(list, t1, t2, dset)) {
            setError(err, code.code());
            return std::nullopt;
        }
        return t2 - t1 + 1;
    }
    if (op == kSubsetMissingRefused || op == kSubsetMissingSkipped) {
        std::int64_t dropped = 0;
        for (std::int64_t t = t1; t <= t2; ++t) {
            if (!anyMissing(list, dset, t)) continue;
            // Refusal ends the scan at the first incomplete observation, before any matrix is
            // allocated.
            if (op == kSubsetMissingRefused) {
                setError(err, 35);
                return std::nullopt;
            }
            ++dropped;
        }
        return all - dropped;
    }
    return all;
}

}  // namespace

MatrixPtr real_roziv_matrix_data_subset(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int64_t t1,
                                        std::int64_t t2, const char* mask, int op, std::int64_t* err) {
    const auto k = static_cast<std::int64_t>(list.size());
    if (t2 - t1 + 1 < 1 || k < 1) {
        setError(err, 2);
        return nullptr;
    }
    // Cleared before subsetRows, which stores a code only when it fails.
    setError(err, 0);
    // Mask bytes are counted from the start of the requested range, so that start is kept apart
    // from t1, which subsetRows can change.
    const std::int64_t first = t1;
    const auto T = subsetRows(list, dset, t1, t2, mask, op, err);
    if (!T) return nullptr;
    if (*T < 1) {
        setError(err, 2);
        return nullptr;
    }
    auto M = std::make_shared<Matrix>(static_cast<long>(*T), static_cast<long>(k), 0.0);
    std::int64_t s = 0;
    // The test of s keeps the writes inside the T rows allocated. With t1 = 5, t2 = 9 and mask
    // 0,1,0,0,1, T is 3, rows 0 to 2 come from observations 5, 7 and 8, and the recorded range is
    // 5 to 8.
    for (std::int64_t t = t1; t <= t2 && s < *T; ++t) {
        if (mask ? mask[t - first] != 0 : op == kSubsetMissingSkipped && anyMissing(list, dset, t)) continue;
        for (std::int64_t i = 0; i < k; ++i)
            M->set(static_cast<long>(s), static_cast<long>(i), dset.value(list[static_cast<std::size_t>(i)], t));
        // With a single row both conditions hold, and first and last observation are the same.
        if (s == 0) M->matrix_set_t1(M, static_cast<long>(t));
        if (s == *T - 1) M->matrix_set_t2(M, static_cast<long>(t));
        ++s;
    }
    // Without a mask, the refusing and skipping policies have dealt with missing values by now, so
    // only masked subsets and the NaN policy are scanned. NA is replaced by a real NaN because it
    // is an ordinary marker value to matrix arithmetic.
    if (mask || op == kSubsetMissingAsNaN)
        for (long j = 0; j < M->getColumnDimension(); ++j)
            for (long i = 0; i < M->getRowDimension(); ++i) {
                if (!na(M->get(i, j))) continue;
                if (op != kSubsetMissingAsNaN) {
                    setError(err, 35);
                    return nullptr;
                }
                M->set(i, j, kNaN);
            }
    return M;
}

MatrixPtr matrix_data_subset(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int64_t t1,
                             std::int64_t t2, int op, std::int64_t* err) {
    return real_roziv_matrix_data_subset(list, dset, t1, t2, nullptr, op, err);
}

MatrixPtr matrix_data_subset_masked(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int64_t t1,
                                    std::int64_t t2, const char* mask, std::int64_t* err) {
    return real_roziv_matrix_data_subset(list, dset, t1, t2, mask, kSubsetMissingRefused, err);
}

// The row limit guards a direct call with a mask shorter than the sample.
std::int64_t mmask_row_count(const Matrix& mmask, const VozazovStat_DIZO_dataset& dset) {
    std::int64_t n = 0;
    for (std::int64_t t = dset.t1; t <= dset.t2 && t < mmask.getRowDimension(); ++t)
        if (mmask.get(static_cast<long>(t), 0) != 0.0) ++n;  // NaN counts as kept
    return n;
}

MatrixPtr matrix_data_subset_special(const RozivList* list, const VozazovStat_DIZO_dataset& dset, const Matrix& mmask,
                                     std::int64_t* err) {
    // The row count must equal the whole dataset, not the sample, since the mask is indexed by the
    // dataset's own observation number.
    if (!list || mmask.getRowDimension() != dset.n || mmask.getColumnDimension() < 1) {
        setError(err, 2);
        return nullptr;
    }
    const std::int64_t T = mmask_row_count(mmask, dset);
    const auto k = static_cast<std::int64_t>(list->size());
    if (k == 0 || T == 0) return Matrix().null_matrix_new();
    auto M = std::make_shared<Matrix>(static_cast<long>(T), static_cast<long>(k), 0.0);
    std::int64_t s = 0;
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
        // Exactly the opposite of the test in mmask_row_count, for NaN too, so s stays below T.
        if (mmask.get(static_cast<long>(t), 0) == 0.0) continue;
        for (std::int64_t i = 0; i < k; ++i) {
            const double x = dset.value((*list)[static_cast<std::size_t>(i)], t);
            M->set(static_cast<long>(s), static_cast<long>(i), na(x) ? kNaN : x);
        }
        if (s == 0) M->matrix_set_t1(M, static_cast<long>(t));
        // Written for each kept row; the last one written stands.
        M->matrix_set_t2(M, static_cast<long>(t));
        ++s;
    }
    return M;
}

std::unique_ptr<VozazovStat_DIZO_dataset> dataset_from_matrix(const Matrix& m, const RozivList* list,
                                                              std::int32_t opt, std::int64_t* err) {
    const long rows = m.getRowDimension(), cols = m.getColumnDimension();
    if (rows < 1 || cols < 1) {
        setError(err, 2);
        return nullptr;
    }
    // The whole list is checked before anything is created, so the later c - 1 index cannot leave
    // the matrix.
    if (list)
        for (const std::int64_t c : *list)
            if (c < 1 || c > cols) {
                platform::logWarning("{}", fmt::sprintf("Variable number %ld is out of bounds", static_cast<long>(c)));
                setError(err, 2);
                return nullptr;
            }
    const std::int64_t k = list ? static_cast<std::int64_t>(list->size()) : cols;
    // Maps series number i, from 1, to a column number, from 1. With list {3, 1}, series 1 reads
    // matrix column index 2 and series 2 reads index 0.
    auto column = [&](std::int64_t i) { return list ? (*list)[static_cast<std::size_t>(i - 1)] : i; };

    // A request to share the matrix's storage is withdrawn (with every other option) when a value that would
    // be shared is not finite; the storage is never shared, since a column is not one run of doubles.
    auto usable = [](double x) { return std::isfinite(x) && !na(x); };
    if (opt & DSET_BORROWED)
        for (std::int64_t i = 1; i <= k && opt != 0; ++i)
            for (long t = 0; t < rows && opt != 0; ++t)
                if (!usable(m.get(t, static_cast<long>(column(i) - 1)))) opt = 0;
    // One more series than columns, for the constant at 0. The borrowed flag is taken off so that
    // the record is made with storage of its own for each series and marked as kind 1.
    auto dset = create_auxiliary_dataset(k + 1, rows, opt & ~DSET_BORROWED);
    if (!dset) {
        setError(err, 13);
        return nullptr;
    }
    const auto& names = m.getColumnNames();
    for (std::int64_t i = 1; i <= k; ++i) {
        const std::int64_t c = column(i);
        auto series = dset->series(i);
        for (long t = 0; t < rows; ++t) {
            const double x = m.get(t, static_cast<long>(c - 1));
            series[static_cast<std::size_t>(t)] = std::isfinite(x) ? x : NA;
        }
        const auto position = static_cast<std::size_t>(c - 1);
        // Names follow the matrix column, not the series position: list {3, 1} without column
        // names gives col3 and col1. Names may cover only the first columns; the others get a
        // number.
        const std::string name = position < names.size()             ? names[position]
                                 : (opt & kDatasetPlainColumnNumbers) ? fmt::sprintf("%ld", static_cast<long>(c))
                                                                      : fmt::sprintf("col%ld", static_cast<long>(c));
        series_set_name(*dset, i, name);
    }
    return dset;
}

}  // namespace norvatek
