#pragma once
// The econometric dataset record: v series of n observations (series 0 the constant), names and
// per-series information, the active sample t1..t2 (inclusive), observation markers and the
// description of the observations' periodicity. Series are owned vectors; an auxiliary record of kind 2
// owns only the constant and views series that belong to another record; a record made over rows reads
// the constant and the series the rows hold from there until one is asked for whole.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/Records.h"
#include "matrix/ObservationLabels.h"

namespace norvatek {

// `structure` codes.
inline constexpr std::int64_t CROSS_SECTION = 0;
inline constexpr std::int64_t TIME_SERIES = 1;
inline constexpr std::int64_t STACKED_TIME_SERIES = 2;
inline constexpr std::int64_t STACKED_CROSS_SECTION = 3;
inline constexpr std::int64_t SPECIAL_TIME_SERIES = 5;
inline constexpr std::int64_t STRUCTURE_UNKNOWN = 6;

// Labels of observations hold at most this many bytes.
inline constexpr std::size_t OBSLEN = 15;

struct VozazovStat_DIZO_dataset : public ObservationLabels {
    std::int64_t dataset_changed = 0;
    std::int64_t resample_seed = 0;
    std::int64_t v = 0;
    std::int64_t n = 0;
    std::int64_t pd = 1;
    std::int64_t structure = 0;
    double sd0 = 1.0;
    std::int64_t t1 = 0;
    std::int64_t t2 = 0;
    std::string stobs;
    std::string endobs;
    // Owned series; for an auxiliary record of kind 2 only Z[0] holds values.
    std::vector<std::vector<double>> Z;
    // Series 1..v-1 of an auxiliary record of kind 2, borrowed from another record.
    std::vector<std::span<double>> borrowed;
    std::optional<std::vector<std::string>> varname;
    std::optional<std::vector<VARINFO>> varinfo;
    char markers = 0;
    std::optional<std::vector<std::string>> S;
    std::optional<std::string> descrip;
    std::optional<std::string> submask;
    std::optional<std::string> restriction;
    std::optional<std::string> padmask;
    std::optional<std::vector<double>> pantime;
    std::int64_t auxiliary = 0;
    // Series still read from rows held elsewhere (the rows of a caller's matrix, one per observation, which
    // outlive the record): series i is column rowColumn[i] of every row, or 1.0 everywhere (kUnitColumn);
    // kOwnedColumn and indices past the end are series of Z. Such a series becomes a vector of Z the first
    // time something asks for it whole (series, value); values() reads it a block at a time without that. A
    // fit of a million observations then writes no copy of its regressors, which in a fresh process costs a
    // page fault per page written. A value of the rows that is not finite reads as missing (NA).
    static constexpr std::int64_t kOwnedColumn = -1;
    static constexpr std::int64_t kUnitColumn = -2;
    const double* const* rows = nullptr;
    std::vector<std::int64_t> rowColumn;

    // The values of series i (owned or borrowed).
    std::span<double> series(std::int64_t i) {
        if (auxiliary == 2 && i > 0) return borrowed[static_cast<std::size_t>(i)];
        if (!rowColumn.empty()) [[unlikely]] own_series(i);
        return Z[static_cast<std::size_t>(i)];
    }
    std::span<const double> series(std::int64_t i) const {
        if (auxiliary == 2 && i > 0) return borrowed[static_cast<std::size_t>(i)];
        if (!rowColumn.empty()) [[unlikely]] const_cast<VozazovStat_DIZO_dataset*>(this)->own_series(i);
        return Z[static_cast<std::size_t>(i)];
    }
    // Values first..first+count-1 of series i: a view of the series, or for one still in the rows the
    // values copied into room (count values), which the view then shows.
    std::span<const double> values(std::int64_t i, std::int64_t first, std::int64_t count, double* room) const;
    // The same for each series of `members` at once (each row read once): views[m] shows the values of
    // members[m], in the series or in room + m * count.
    void values(std::span<const std::int64_t> members, std::int64_t first, std::int64_t count, double* room,
                const double** views) const;
    // Series i (every series with own_all_series) as a vector of Z, filled from the rows if it is still
    // there. For operations that move or resize the vectors of Z themselves.
    void own_series(std::int64_t i);
    void own_all_series();
    // What one pass over the rows finds of every series still there over observations first..last: whether
    // a value is missing, and the largest magnitude of the others (0 when there is none). Found once for
    // all of them and kept for that range, so that the checks of a fit read the rows once. None for a
    // series that is not read from rows.
    struct RowFacts {
        bool missing = false;
        double largest = 0;
    };
    const RowFacts* row_facts(std::int64_t i, std::int64_t first, std::int64_t last) const;
    mutable std::int64_t rowFactsFirst = 0, rowFactsLast = -1;
    mutable std::vector<RowFacts> rowFacts;
    double value(std::int64_t i, std::int64_t t) const { return series(i)[static_cast<std::size_t>(t)]; }
    // The name of series i, empty when there is none.
    const std::string& name(std::int64_t i) const;

    // Observation labels for the matrix printers: the marker or the label of observation t, and the
    // longest label of the sample.
    std::string ntodate(long t) const override;
    long max_obs_marker_length() const override;
};

// ---- Lookups ---------------------------------------------------------------------------------------------
// Number of the series of that name: 0 for "const", v when absent (or the name is empty or starts with a
// digit), -1 without a dataset; "list.member" names go through try_for_listvar.
std::int64_t series_index(const VozazovStat_DIZO_dataset* dset, std::string_view name);
// As series_index, but -1 for anything not found.
std::int64_t current_series_index(const VozazovStat_DIZO_dataset* dset, std::string_view name);

// ---- Series information -------------------------------------------------------------------------------
std::optional<std::string> series_get_label(const VozazovStat_DIZO_dataset& dset, std::int64_t i);
// Series 1..v-1 only; the label keeps at most 127 bytes, never ending inside a character.
void series_set_label(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::string_view label);
bool series_is_discrete(const VozazovStat_DIZO_dataset& dset, std::int64_t i);
void series_set_discrete(VozazovStat_DIZO_dataset& dset, std::int64_t i, bool on);
bool series_is_listarg(const VozazovStat_DIZO_dataset& dset, std::int64_t i);
bool series_is_parent(const VozazovStat_DIZO_dataset& dset, std::int64_t j);
void series_set_linewidth(VozazovStat_DIZO_dataset& dset, std::int64_t i, int width);
int series_get_linewidth(const VozazovStat_DIZO_dataset& dset, std::int64_t i);
int series_get_stack_level(const VozazovStat_DIZO_dataset& dset, std::int64_t i);
// The derivation of a generated series: lag, parent name, transform code and flags.
std::int64_t series_get_lag(const VozazovStat_DIZO_dataset& dset, std::int64_t i);
std::string series_get_parent_name(const VozazovStat_DIZO_dataset& dset, std::int64_t i);
void series_set_lag(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::int64_t lag);
void series_set_parent(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::string_view parent);
void series_set_transform(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::int64_t transform);
void series_zero_flags(VozazovStat_DIZO_dataset& dset, std::int64_t i);
void series_set_name(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::string_view name);

}  // namespace norvatek

namespace norvatek {

// Creation flags.
inline constexpr std::int32_t DSET_BORROWED = 0x2;   // `b`: series other than the constant borrowed
inline constexpr std::int32_t DSET_MARKERS = 0x1000;  // `m`: observation markers
inline constexpr std::int32_t DSET_NO_NAMES = 0x20000;  // `r`: no names and no series information

// A record of v series (series 0 all 1.0, the others NA) and n observations, sample 0..n-1.
std::unique_ptr<VozazovStat_DIZO_dataset> real_create_new_dataset(std::int64_t v, std::int64_t n, std::int32_t opt);
// As create_new_dataset without markers, but the series that rowColumn (one entry per series) gives a column
// or kUnitColumn are read from rows (see VozazovStat_DIZO_dataset::rows) instead of taking room of their own.
std::unique_ptr<VozazovStat_DIZO_dataset> create_dataset_over_rows(std::int64_t v, std::int64_t n,
                                                                   const double* const* rows,
                                                                   std::vector<std::int64_t> rowColumn);
std::unique_ptr<VozazovStat_DIZO_dataset> create_new_dataset(std::int64_t v, std::int64_t n, int markers);
// As above, marked auxiliary: kind 2 (borrowed series) with DSET_BORROWED, else kind 1.
std::unique_ptr<VozazovStat_DIZO_dataset> create_auxiliary_dataset(std::int64_t v, std::int64_t n, std::int32_t opt);
std::unique_ptr<VozazovStat_DIZO_dataset> datainfo_new();
void datainfo_init(VozazovStat_DIZO_dataset& dset);
int start_new_Z(VozazovStat_DIZO_dataset& dset, std::int32_t opt);
int allocate_Z(VozazovStat_DIZO_dataset& dset, std::int32_t opt);
int dataset_allocate_varnames(VozazovStat_DIZO_dataset& dset);
void dataset_obs_info_default(VozazovStat_DIZO_dataset& dset);
void copy_dataset_obs_info(VozazovStat_DIZO_dataset& dset, const VozazovStat_DIZO_dataset& src);
int dataset_allocate_obs_markers(VozazovStat_DIZO_dataset& dset);
void dataset_destroy_obs_markers(VozazovStat_DIZO_dataset& dset);
int reallocate_markers(VozazovStat_DIZO_dataset& dset, std::int64_t n);
void free_Z(VozazovStat_DIZO_dataset& dset);
void free_varinfo(VozazovStat_DIZO_dataset& dset, std::int64_t v);

// ---- Adding series
// ------------------------------------------------------------------------------------------- k new series
// with an empty name and fresh information; their values are not set. E_OK or E_ALLOC.
EngineError real_add_series(std::int64_t k, std::vector<double>* x, VozazovStat_DIZO_dataset& dset);
EngineError dataset_expand_varinfo(std::int64_t v0, std::int64_t k, VozazovStat_DIZO_dataset& dset);
// k new series of zeros; E_DATA for a record that borrows its series.
EngineError dataset_add_series(VozazovStat_DIZO_dataset& dset, std::int64_t k);
EngineError dataset_add_NA_series(VozazovStat_DIZO_dataset& dset);

}  // namespace norvatek
