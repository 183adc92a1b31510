#pragma once
// Series and observation operations of the econometric dataset record beyond adding series: naming and
// replacing series, dropping the last ones, the log-label test, adding, inserting and dropping
// observations (trends and periodic dummies extended), observation labels, and the record a run builds
// from named columns.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineTypes.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
struct VozazovStat_DIZO_model;

// One series of a run's data: a name and its values, NaN for a missing value.
struct NamedColumn {
    std::string name;
    std::span<const double> values;
};
// A record of the columns (series 1..) in one pass, NaN mapped to NA; every column as long as the first.
std::unique_ptr<VozazovStat_DIZO_dataset> dataset_from_columns(const std::vector<NamedColumn>& columns);

// Rows of the model's list at its sample: with missv 0 views into the dataset's own series from t1 on
// (row 0 the constant, row 1 the dependent variable, row i >= 2 list member i); otherwise copies holding
// the values at the observations where the model's residual is present.
std::vector<std::span<const double>> data_array_from_model(const VozazovStat_DIZO_model& model,
                                                            const VozazovStat_DIZO_dataset& dset);
std::vector<std::vector<double>> data_array_from_model_copy(const VozazovStat_DIZO_model& model,
                                                            const VozazovStat_DIZO_dataset& dset);

EngineError dataset_add_allocated_series(VozazovStat_DIZO_dataset& dset, std::vector<double> x);
// E_FAILED (with "Please open a data file first") for a record without series information.
EngineError dataset_add_series_as(VozazovStat_DIZO_dataset& dset, std::span<const double> x,
                                  std::string_view name, std::string* messages);
EngineError dataset_copy_series_as(VozazovStat_DIZO_dataset& dset, std::int64_t v, std::string_view name);
EngineError dataset_replace_series(VozazovStat_DIZO_dataset& dset, std::int64_t v, std::vector<double> x,
                                   std::string_view descrip, int flag);
EngineError dataset_rename_series(VozazovStat_DIZO_dataset& dset, std::int64_t v, const char* name);
EngineError dataset_drop_last_variables(VozazovStat_DIZO_dataset& dset, std::int64_t delvar);
EngineError shrink_dataset_to_size(VozazovStat_DIZO_dataset& dset, std::int64_t nv, int drop);
EngineError overwrite_err(std::string_view name, std::string& messages);
bool series_is_log(const VozazovStat_DIZO_dataset& dset, std::int64_t i, std::string* parent);
std::int64_t roziv_namechar_spn(std::string_view text);
bool found_log_parent(std::string_view text, std::string* parent);

// Observation operations; opt 0x1 extends trends and periodic dummies, 0x8 drops observation markers.
EngineError dataset_add_observations(VozazovStat_DIZO_dataset& dset, std::int64_t m, std::int32_t opt);
EngineError real_insert_observation(std::int64_t t, VozazovStat_DIZO_dataset& dset);
EngineError dataset_drop_observations(VozazovStat_DIZO_dataset& dset, std::int64_t m);
bool is_linear_trend(std::span<const double> x);
bool is_quadratic_trend(std::span<const double> x);
bool is_trend_variable(std::span<const double> x);
bool get_xon_xoff(std::span<const double> x, std::int64_t pd, double* xon, double* xoff);
bool real_periodic_dummy(std::span<const double> x, std::int64_t* pd, std::int64_t* offset, double* pxon, double* pxoff);
bool is_periodic_dummy(std::span<const double> x, const VozazovStat_DIZO_dataset& dset);
void maybe_extend_trends(VozazovStat_DIZO_dataset& dset, std::int64_t oldn);
void maybe_extend_dummies(VozazovStat_DIZO_dataset& dset, std::int64_t oldn);

std::string get_obs_string(std::int64_t t, const VozazovStat_DIZO_dataset& dset);
std::int64_t max_obs_marker_length(const VozazovStat_DIZO_dataset& dset);
std::optional<std::string> dataset_get_matrix_name(const VozazovStat_DIZO_dataset& dset);
std::int64_t dataset_op_from_string(std::string_view text);
int compare_vals_up(std::span<const double> a, std::span<const double> b);
int compare_vals_down(std::span<const double> a, std::span<const double> b);

}  // namespace norvatek
