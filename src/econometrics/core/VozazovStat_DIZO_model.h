#pragma once
// The econometric model record: what an estimator estimated, on which sample, with which results, plus
// named data items, attached tests and the small records that hang off it. Estimators fill it, the
// printers turn it into a report; it lives for one run. Its operations (Parts of the modelling object)
// are free functions where they need no state and members of VozazovStat_DIZO_modelling where they write
// its message text or use the engine context.

#include <array>
#include <complex>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"

namespace norvatek {

class Matrix;
class VozazovStat_DIZO_utils;
struct VozazovStat_DIZO_dataset;
struct PRN;

// Autoregressive terms: arlist[0] = n, arlist[1..n] the lags; rho and sderr of n values (NA until set).
struct ARINFO {
    RozivList arlist;
    std::vector<double> rho;
    std::vector<double> sderr;
};

// One test attached to a model.
struct ModelTest_ {
    std::int64_t type = 0;
    std::int64_t order = 0;
    std::optional<std::string> param;
    std::uint8_t teststat = 0;
    std::int64_t dfn = 0;
    std::int64_t dfd = 0;
    double value = NA;
    double pvalue = NA;
    double crit = NA;
    double alpha = NA;
    std::int32_t opt = 0;
};

struct SAMPLE_ {
    std::int64_t t1 = 0;
    std::int64_t t2 = 0;
};

// The covariance-estimator kind ("vcv_info").
struct VCVInfo_ {
    std::int64_t vmaj = 0;
    std::int64_t vmin = 0;
    std::int64_t order = 0;
    std::int64_t flags = 0;
    double bw = NA;
};

// The coefficient separator ("coeffsep"): a text of at most 63 bytes and the coefficient it precedes.
struct CoeffSep {
    std::string str;
    std::int64_t pos = 0;
};

// The record of a daily repack ("missobs"): the number of observations moved and the mask.
struct MissObs {
    std::int64_t misscount = 0;
    std::string missvec;
};

struct CoeffIntervals_ {
    std::int64_t asy = 0;
    std::int64_t ncoeff = 0;
    double alpha = 0.05;
    double t = NA;
    std::vector<std::string> names;
    std::vector<double> coeff;
    std::vector<double> maxerr;
    std::int64_t df = 0;
    std::int64_t ifc = 0;
};

struct model_coeff_ {
    std::array<double, 7> values{};
    std::array<std::int64_t, 3> ints{};
    std::string name;
};
void model_coeff_init(model_coeff_& coeff);

// A subsample mask: absent, bytes ended by 127, or the marker of a subsampled dataset without contents.
struct SubsampleMask {
    bool marker = false;
    std::string bytes;  // includes the closing 127
    static SubsampleMask refMarker() { return SubsampleMask{true, {}}; }
};

// Type codes of data items.
inline constexpr std::int64_t ITEM_TYPE_NONE = 0;
inline constexpr std::int64_t ITEM_TYPE_INT = 2;
inline constexpr std::int64_t ITEM_TYPE_LIST = 4;
inline constexpr std::int64_t ITEM_TYPE_DOUBLE = 5;
inline constexpr std::int64_t ITEM_TYPE_INT_ARRAY = 6;
inline constexpr std::int64_t ITEM_TYPE_DOUBLE_ARRAY = 7;
inline constexpr std::int64_t ITEM_TYPE_STRING = 8;
inline constexpr std::int64_t ITEM_TYPE_CMPLX_ARRAY = 9;
inline constexpr std::int64_t ITEM_TYPE_MATRIX = 11;
inline constexpr std::int64_t ITEM_TYPE_STRUCT = 12;

// One named result. Lists and matrices are shared with whoever stored them; everything else is owned.
struct model_data_item {
    using Value = std::variant<std::monostate, std::int64_t, double, std::shared_ptr<RozivList>,
                               std::vector<std::int64_t>, std::vector<double>, std::string,
                               std::vector<std::complex<double>>, VCVInfo_, CoeffSep, MissObs,
                               std::shared_ptr<Matrix>>;
    std::string key;
    std::int64_t type = ITEM_TYPE_NONE;
    Value value;
    // Bytes of a block item, the count of a list, length + 1 of a text, 0 for a matrix.
    std::uint64_t size() const;
};

struct VozazovStat_DIZO_model {
    VozazovStat_DIZO_model();

    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::int64_t ID = 0;
    std::int64_t refcount = 0;
    std::int64_t ci = 0;
    std::int32_t opt = 0;
    std::int64_t t1 = 0;
    std::int64_t t2 = 0;
    std::int64_t nobs = 0;
    std::optional<SubsampleMask> submask;
    std::optional<std::string> missmask;
    SAMPLE_ smpl;
    std::int64_t full_n = 0;
    std::int64_t ncoeff = 0;
    std::int64_t dfn = 0;
    std::int64_t dfd = 0;
    RozivList list;
    std::int64_t ifc = 0;
    std::int64_t nwt = 0;
    std::int64_t aux = 0;
    std::vector<double> coeff;
    std::vector<double> sderr;
    std::vector<double> uhat;
    std::vector<double> yhat;
    std::vector<double> xpx;
    std::vector<double> vcv;
    double ess = 0.0;
    double tss = 0.0;
    double sigma = 0.0;
    double rsq = 0.0;
    double adjrsq = 0.0;
    double fstt = 0.0;
    double chisq = 0.0;
    double lnL = 0.0;
    double ybar = 0.0;
    double sdy = 0.0;
    std::array<double, 3> criterion{};  // AIC, BIC, HQC
    double dw = 0.0;
    double rho = 0.0;
    std::shared_ptr<ARINFO> arinfo;
    std::int64_t errcode = E_OK;
    std::optional<std::string> name;
    std::optional<std::string> depvar;
    std::vector<std::string> params;
    std::vector<ModelTest_> tests;
    // The dataset the model belongs to; not owned.
    VozazovStat_DIZO_dataset* dataset = nullptr;
    std::vector<model_data_item> data_items;
    std::shared_ptr<VozazovStat_DIZO_utils> utils;

    std::int64_t nparams() const { return static_cast<std::int64_t>(params.size()); }
    std::int64_t ntests() const { return static_cast<std::int64_t>(tests.size()); }
    std::int64_t n_data_items() const { return static_cast<std::int64_t>(data_items.size()); }
};

// ---- Data items (stateless) --------------------------------------------------------------------------------
// Stores or replaces the item of that key (replacing keeps its place). 0.
int roziv_model_set_data(VozazovStat_DIZO_model& model, std::string_view key, model_data_item::Value value,
                         std::int64_t type);
int roziv_model_set_matrix_as_data(VozazovStat_DIZO_model& model, std::string_view key, std::shared_ptr<Matrix> m);
int roziv_model_set_list_as_data(VozazovStat_DIZO_model& model, std::string_view key, std::shared_ptr<RozivList> list);
int roziv_model_set_string_as_data(VozazovStat_DIZO_model& model, std::string_view key, std::string text);
// A key of another type is replaced by an int (double) item: its bytes are never reinterpreted.
int roziv_model_set_int(VozazovStat_DIZO_model& model, std::string_view key, std::int64_t value);
int roziv_model_set_double(VozazovStat_DIZO_model& model, std::string_view key, double value);
const model_data_item* roziv_model_get_item(const VozazovStat_DIZO_model* model, std::string_view key);
model_data_item* roziv_model_get_item(VozazovStat_DIZO_model* model, std::string_view key);
// 0 when there is no int item of that key.
std::int64_t roziv_model_get_int(const VozazovStat_DIZO_model* model, std::string_view key);
// NA when there is no double item of that key.
double roziv_model_get_double(const VozazovStat_DIZO_model* model, std::string_view key);
std::shared_ptr<RozivList> roziv_model_get_list(const VozazovStat_DIZO_model* model, std::string_view key);
std::shared_ptr<Matrix> roziv_model_get_matrix(const VozazovStat_DIZO_model* model, std::string_view key);
const std::string* roziv_model_get_string(const VozazovStat_DIZO_model* model, std::string_view key);
int roziv_model_destroy_data_item(VozazovStat_DIZO_model& model, std::string_view key);
// Removes the item and hands its value to the caller (none when the key is absent).
std::optional<model_data_item> roziv_model_detach_data_item(VozazovStat_DIZO_model& model, std::string_view key);
void destroy_all_data_items(VozazovStat_DIZO_model& model);
int copy_model_data_items(VozazovStat_DIZO_model& target, const VozazovStat_DIZO_model& source);
void display_model_data_items(const VozazovStat_DIZO_model& model);
const char* roziv_type_name(std::int64_t type);
std::int64_t type_from_type_string(std::string_view text);
int roziv_model_set_coeff_separator(VozazovStat_DIZO_model& model, const char* text, std::int64_t pos);
int roziv_model_get_coeff_separator(const VozazovStat_DIZO_model& model, std::string* text, std::int64_t* pos);

}  // namespace norvatek
