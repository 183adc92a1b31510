#pragma once
// The utility object of the econometrics engine and the free operations it stands for. The object
// carries what has state: the current settings record (with the saved-settings stack of the engine
// context), the kind of its last recorded test, and the message text its operations append to. The
// stateless operations (series tests, arrays, lists, texts and numbers) are free functions.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/Records.h"

namespace norvatek {

class Matrix;
class ZoridStatDistributions;
struct PRN;
struct VozazovStat_DIZO_dataset;

// Kinds of the last recorded test.
inline constexpr std::int32_t LAST_TEST_NONE = 0;
inline constexpr std::int32_t LAST_TEST_SCALAR = 5;
inline constexpr std::int32_t LAST_TEST_MATRIX = 11;

// A frequency distribution: K bins with midpoints, K + 1 end points and counts, and the variable's
// moments and normality (or gamma) test statistic.
struct FreqDist_ {
    std::string varname;
    std::int64_t discrete = 0;
    std::int64_t dist = 0;
    std::int64_t numbins = 0;
    double xbar = NA;
    double sdx = NA;
    std::vector<double> midpt;
    std::vector<double> endpt;
    std::vector<std::int64_t> f;
    double test = NA;
    std::int64_t n = 0;
    std::int64_t t1 = 0;
    std::int64_t t2 = 0;
};

// Densities drawn over a frequency plot.
inline constexpr int D_NONE = 0;
inline constexpr int D_NORMAL = 2;
inline constexpr int D_GAMMA = 3;

class VozazovStat_DIZO_utils {
public:
    explicit VozazovStat_DIZO_utils(EngineContext& context = EngineContext::current());

    std::int32_t last_test_type = LAST_TEST_NONE;
    // The object's message and output text; the run points it at its report text.
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::int64_t n_mnames = 0;
    // The current settings record: all zero until createParameters writes the defaults.
    std::shared_ptr<set_vars> state = std::make_shared<set_vars>();

    EngineContext& context() const { return m_context; }
    // The distribution object for p-values and critical values, made on first use.
    const ZoridStatDistributions& zoridStat() const;

    // ---- Library settings --------------------------------------------------------------------------------
    // Empties the saved-settings stack and pushes one record with the defaults; run before estimating.
    void createParameters();
    int libset_init();
    int push_program_state();
    void state_vars_init(set_vars& record) const;
    void state_vars_copy(set_vars& target) const;
    static void robust_opts_init(robust_opts& record);
    void robust_opts_copy(robust_opts& target) const;
    static void free_state(set_vars& record);
    void libset_cleanup();
    int check_for_state();
    std::shared_ptr<Matrix> get_init_vals();
    std::int64_t n_init_vals();
    void free_init_vals();
    std::int64_t libset_get_int(std::string_view key);
    double libset_get_user_tolerance(std::string_view key) const;
    double libset_get_double(std::string_view key);
    // Machine epsilon to the power 0.75 (2^-39).
    static double get_default_nls_toler();

    // ---- Last test ---------------------------------------------------------------------------------------
    // Code 0 records (the description from `text`, at most 127 bytes); codes 1, 2, 3 read the statistic,
    // p-value and log-likelihood and, when `text` is given, write its description into it.
    double record_or_get_test_result(double test, double pval, double lnl, std::string* text, int code);
    void record_test_result(double test, double pval, std::string_view blurb);
    void record_LR_test_result(double test, double pval, double lnl, std::string_view blurb);
    double get_last_test_statistic(std::string* text);
    double get_last_pvalue(std::string* text);
    double get_last_lnl(std::string* text);
    std::shared_ptr<Matrix> record_or_get_test_matrix(std::shared_ptr<Matrix> stats, std::shared_ptr<Matrix> pvals,
                                                      int code, std::int64_t* err);
    void record_matrix_test_result(std::shared_ptr<Matrix> stats, std::shared_ptr<Matrix> pvals);
    std::shared_ptr<Matrix> get_last_test_matrix(std::int64_t* err);
    std::shared_ptr<Matrix> get_last_pvals_matrix(std::int64_t* err);
    void dizo_tests_cleanup();
    std::int32_t get_last_test_type() const { return last_test_type; }

    // ---- Messages ----------------------------------------------------------------------------------------
    // "list: " (or "<msg>:\n"), the count and the members ("; " for a separator), or "list is nil".
    void printlist(const RozivList* list, const char* msg);
    // The line end of the sink's format.
    void roziv_prn_newline(const PRN* prn);

    // ---- Sample structure --------------------------------------------------------------------------------
    // "setobs <frequency> <start>": sets pd, structure, sd0, stobs and endobs; 0 or an error code.
    EngineError set_obs(std::string_view line, VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    int catch_setobs_errors(std::string_view stobs, std::int64_t pd, std::int64_t n, std::int64_t min,
                            std::int32_t opt);

    // ---- Critical values -----------------------------------------------------------------------------------
    // (dL, dU, rounded n, capped k) of the 5% Durbin-Watson bounds; 2 with a message when there are none.
    EngineError dw_lookup(std::int64_t n, std::int64_t k, std::shared_ptr<Matrix>* pm);
    void rank_sum_lookup(std::int64_t na, std::int64_t nb);

    // ---- Plot-script text (appended to the message text) ---------------------------------------------------
    // 0; 2 for fewer than two bins; 1 when the scale is not a number.
    EngineError plot_freq(const FreqDist_& freq, int dist);
    void maybe_set_yrange(const FreqDist_& freq, double lambda);
    // Data blocks ended by "e": positions 0..t2 - t0 stand for order[i] (x = i + 1) or t0 + i (x[t0 + i]).
    void print_y_data(std::span<const double> x, std::span<const double> y, const std::int64_t* order,
                      std::int64_t t0, std::int64_t t1, std::int64_t t2);
    void print_confband_data(std::span<const double> x, std::span<const double> y, std::span<const double> e,
                             const std::int64_t* order, std::int64_t t0, std::int64_t t1, std::int64_t t2, int mode);
    void print_x_confband_data(std::span<const double> x, std::span<const double> y, std::span<const double> se,
                               const std::int64_t* order, double tval, std::int64_t t1, std::int64_t t2, int mode);

    // ---- Generated series ----------------------------------------------------------------------------------
    // Number of the series holding the transform (made or found), or -1.
    std::int64_t get_transform(std::int64_t ci, std::int64_t v, std::int64_t aux, double value,
                               VozazovStat_DIZO_dataset& dset, std::int64_t startlen, std::int64_t origv);
    std::int64_t xpxgenr(std::int64_t vi, std::int64_t vj, VozazovStat_DIZO_dataset& dset);
    std::int64_t loggenr(std::int64_t v, VozazovStat_DIZO_dataset& dset);
    std::int64_t invgenr(std::int64_t v, VozazovStat_DIZO_dataset& dset);
    int check_add_transform(std::int64_t ci, std::int64_t lag, std::int64_t vnum, std::span<const double> x,
                            std::string_view vname, std::string_view label, VozazovStat_DIZO_dataset& dset,
                            std::int64_t origv);
    int transform_handle_duplicate(std::int64_t ci, std::int64_t lag, std::int64_t v, std::span<const double> x,
                                   std::string_view label, VozazovStat_DIZO_dataset& dset, std::int64_t origv);
    int push_mangled_name(std::int64_t v, std::string_view name);
    std::optional<std::string> get_mangled_name_by_id(std::int64_t v) const;
    void destroy_mangled_names();
    // The name made different from the names of series 1..v-1 other than `v` ("x" -> "x_1", "x_2", ...).
    std::string make_varname_unique(std::string name, std::int64_t v, const VozazovStat_DIZO_dataset& dset);

private:
    EngineContext& m_context;
    mutable std::shared_ptr<ZoridStatDistributions> m_zoridStat;
};

// ---- Series tests over t1..t2 (NA skipped) ------------------------------------------------------------------
std::int64_t dizo_isdummy(std::int64_t t1, std::int64_t t2, std::span<const double> x);
std::int64_t dizo_iszero(std::int64_t t1, std::int64_t t2, std::span<const double> x);
std::int64_t dizo_isconst(std::int64_t t1, std::int64_t t2, std::span<const double> x);
// 2^-e where 2^e <= the largest finite present magnitude of x at t1..t2 < 2^(e+1); 1 when there is none.
// Values times it are near 1 whatever their units, exactly so (a power of two): sums of squares and of
// fourth powers of them neither overflow nor underflow.
double dizo_unit(std::int64_t t1, std::int64_t t2, std::span<const double> x);
std::int64_t dizo_isunits(std::int64_t t1, std::int64_t t2, std::span<const double> x);
std::int64_t dizo_isint(std::int64_t t1, std::int64_t t2, std::span<const double> x);
std::int64_t dizo_iscount(std::int64_t t1, std::int64_t t2, std::span<const double> x);
// Every present value > 0 (strict) or >= 0; missing values are passed over.
std::int64_t dizo_ispositive(std::int64_t t1, std::int64_t t2, std::span<const double> x, int strict);
std::int64_t dizo_is_oprobit_ok(std::int64_t t1, std::int64_t t2, std::span<const double> x);
// Distinct present values, counting up to 32 (33 means more); ratio = distinct / present scanned.
std::int64_t few_vals(std::int64_t t1, std::int64_t t2, std::span<const double> x, double* ratio);
std::int64_t dizo_isdiscrete(std::int64_t t1, std::int64_t t2, std::span<const double> x);
std::int64_t count_distinct_values(std::span<const double> sorted);
std::int64_t count_distinct_int_values(std::span<const std::int64_t> sorted);
int rearrange_id_array(std::span<double> sorted, std::int64_t m);
int dizo_compare_doubles_utils(double a, double b);
int dizo_inverse_compare_doubles(double a, double b);
// -1, 0 or 1 (never a difference, which overflows for distant values).
int dizo_compare_ints(std::int64_t a, std::int64_t b);
// Log-likelihood and information criteria of a least-squares fit; 1 (all NA) when they cannot be formed.
int dizo_calculate_criteria(double ess, std::int64_t n, std::int64_t k, double* ll, double* aic, double* bic,
                            double* hqc);

// ---- Plot labels ----------------------------------------------------------------------------------------------
std::string print_freq_test_label(int teststat, double v, double pv);
// "N(mean,sd)" or "gamma(alpha,beta)"; a blank separates the numbers where the decimal separator is a comma.
std::string print_freq_dist_label(int dist, double x, double y);
double minskip(const FreqDist_& freq);

// ---- Arrays ---------------------------------------------------------------------------------------------------
std::vector<double> copyvec(std::span<const double> source, std::int64_t n);
std::vector<std::vector<double>> doubles_array_new(std::int64_t m, std::int64_t n);
std::vector<std::vector<double>> doubles_array_new0(std::int64_t m, std::int64_t n);
void doubles_array_adjust_length(std::vector<std::vector<double>>& X, std::int64_t n);
// The present values of source positions t1..t2 of the dataset's sample, to the start of dest.
std::int64_t transcribe_array(std::span<double> dest, std::span<const double> source,
                              const VozazovStat_DIZO_dataset& dset);
// Position of (i, j) of a symmetric n x n matrix in the packed upper triangle stored by rows.
std::int64_t ijton(std::int64_t i, std::int64_t j, std::int64_t n);

// ---- Texts ----------------------------------------------------------------------------------------------------
// Arrays of texts. An entry never made or given is the empty text; an array that was never made (or was
// freed) is nothing.
// n entries; nothing for n <= 0.
std::optional<std::vector<std::string>> strings_array_new(std::int64_t n);
// n empty texts with room for len bytes each; nothing for n <= 0.
std::optional<std::vector<std::string>> strings_array_new_with_length(std::int64_t n, std::int64_t len);
// Equal counts: unchanged. newn >= 1: the texts from newn on are dropped, or new empty texts with room for
// len bytes are added up to newn. newn < 1: the array is freed. Returns the array, or null when freed.
std::vector<std::string>* strings_array_realloc_with_length(std::optional<std::vector<std::string>>& strings,
                                                            std::int64_t oldn, std::int64_t newn, std::int64_t len);
// Appends a copy of the text (the empty text for none) and counts it in n; 0.
int strings_array_add(std::optional<std::vector<std::string>>& strings, std::int64_t& n, const char* text);
// A copy of the first n texts; nothing for n <= 0.
std::optional<std::vector<std::string>> strings_array_dup(const std::vector<std::string>& strings, std::int64_t n);
void strings_array_free(std::optional<std::vector<std::string>>& strings, std::int64_t n);
// Sorts the first n texts by byte order; with flag 0x100000 duplicates are removed and n becomes the
// number of distinct texts. 2 when either pointer is null.
EngineError strings_array_sort(std::vector<std::string>* strings, std::int64_t* n, std::int32_t opt);
int strings_array_cmp(const std::vector<std::string>& a, const std::vector<std::string>& b, std::int64_t n);
double dizo_double_from_string(const char* text, std::int64_t* err);
std::int64_t dizo_int_from_string(const char* text, std::int64_t* err);
std::int64_t positive_int_from_string(const char* text);
std::int64_t varnum_from_string(const char* text, const VozazovStat_DIZO_dataset& dset);
int string_is_blank(const char* text);
void bufspace(std::int64_t n, std::string& text);

// ---- Lists ----------------------------------------------------------------------------------------------------
int dizo_list_delete_at_pos(RozivList& list, std::int64_t pos);
// Position of the first member equal to k; 0 when absent (or only at position 0).
std::int64_t in_roziv_list(const RozivList* list, std::int64_t k);
std::int64_t roziv_list_n_distinct_members(const RozivList& list);
std::int64_t max_namelen_in_list(const RozivList& list, const VozazovStat_DIZO_dataset& dset);
// A "list.member" name (each part at most 31 bytes): the member's series number among the named list's
// series; the series count v for any other text or a list or member not found (always, as the engine
// holds no named lists).
std::int64_t try_for_listvar(const VozazovStat_DIZO_dataset& dset, std::string_view text);

// ---- User variables ---------------------------------------------------------------------------------------------
// A named variable of the user's session. The engine keeps no user variables: every lookup by name finds none.
struct user_var_ {
    std::int32_t type = 0;
    std::int64_t reserved64 = 0;  // carried with the record, never read
    std::int32_t reserved32 = 0;
    std::string name;  // at most 31 bytes
    std::shared_ptr<void> value;
};
const user_var_* get_user_var_by_name(std::string_view name);
const user_var_* get_user_var_of_type_by_name(std::string_view name, std::int32_t type);
std::shared_ptr<void> user_var_get_value_by_name(std::string_view name);
const RozivList* get_list_by_name(std::string_view name);
// The record's value or type; nothing or 0 for no record.
std::shared_ptr<void> user_var_get_value(const user_var_* uvar);
std::int32_t user_var_get_type(const user_var_* uvar);
// Within and between standard deviations of a panel series; 11 when the dataset is not a panel.
EngineError panel_variance_info(std::span<const double> x, const VozazovStat_DIZO_dataset* dset, double xbar,
                                double* psw, double* psb);

}  // namespace norvatek
