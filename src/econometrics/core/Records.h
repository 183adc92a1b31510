#pragma once
// Plain records of the econometrics engine: per-series information, string tables, the named packed
// matrix, the library settings and the robust-covariance choices. They have no behaviour of their own;
// the dataset, model and utility operations fill and read them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "econometrics/core/EngineTypes.h"

namespace norvatek {

class Matrix;

// String values of a string-valued series; nothing in the engine fills it.
struct series_table {
    std::int64_t n_strs = 0;
    std::vector<std::string> strs;
    std::map<std::string, double> ht;
};

struct dizo_string_table {
    std::vector<std::int64_t> cols_list;
    std::unique_ptr<series_table> cols;
    std::string extra;
};

// Information kept for one series of the econometric dataset. A record made here has line_width 0;
// the dataset's set-up (dizo_varinfo_init) gives it 1.
struct VARINFO {
    static constexpr std::size_t kLabelBytes = 127;
    static constexpr std::size_t kNameBytes = 31;

    std::string label;         // at most 127 bytes
    std::string display_name;  // at most 31 bytes
    std::string parent;        // name of the series this one was derived from
    std::int64_t flags = 0;    // 0x1 discrete, 0x8 list argument
    std::int64_t transform = 0;
    std::int64_t lag = 0;
    char compact_method = 0;
    char stack_level = 0;
    char line_width = 0;
    std::unique_ptr<series_table> st;

    VARINFO() = default;
    // Copies every field but the string table.
    VARINFO(const VARINFO& other);
    VARINFO& operator=(const VARINFO& other);
};

inline constexpr std::int64_t VAR_DISCRETE = 0x1;
inline constexpr std::int64_t VAR_LISTARG = 0x8;

void dizo_varinfo_init(VARINFO& info);
void copy_varinfo(VARINFO& target, const VARINFO& source);

// A packed symmetric matrix with names: a coefficient covariance or a correlation matrix.
struct VMatrix {
    std::int64_t ci = 0;
    std::int64_t dim = 0;
    std::int64_t t1 = 0;
    std::int64_t t2 = 0;
    std::int64_t n = 0;
    std::vector<std::string> names;
    std::vector<double> vec;
    RozivList list;
    std::int64_t missing = 0;
};

std::unique_ptr<VMatrix> vmatrix_new();

// Robust-covariance choices of the settings record.
struct robust_opts {
    std::int64_t auto_lag = 0;
    std::int64_t user_lag = 0;
    std::int64_t hc_version = 0;
    std::int64_t hkern = 0;
    double qsband = 0.0;
};

// The settings record; every field zero until state_vars_init writes the defaults.
struct set_vars {
    std::int64_t flags = 0;
    std::int64_t seed = 0;
    double conv_huge = 0.0;
    std::int64_t horizon = 0;
    std::int64_t bootrep = 0;
    double nls_toler = 0.0;
    std::int64_t loop_maxiter = 0;
    std::int64_t vecm_norm = 0;
    std::int64_t optim = 0;
    std::int64_t bfgs_maxiter = 0;
    double bfgs_toler = 0.0;
    double bfgs_maxgrad = 0.0;
    std::int64_t bfgs_verbskip = 0;
    std::int64_t bhhh_maxiter = 0;
    double bhhh_toler = 0.0;
    std::int64_t lbfgs_mem = 0;
    std::int64_t garch_vcv = 0;
    std::int64_t garch_robust_vcv = 0;
    std::int64_t arma_vcv = 0;
    std::int64_t rq_maxiter = 0;
    std::int64_t gmm_maxiter = 0;
    std::shared_ptr<Matrix> initvals;
    std::shared_ptr<Matrix> matmask;
    robust_opts ropts;
    std::string shelldir;  // at most 511 bytes
    std::string csv_na;    // at most 7 bytes
    double nadarwat_trim = 0.0;
};

// One stored option parameter (a value given as --name=value).
struct optparm_ {
    std::int64_t ci = 0;
    std::int32_t opt = 0;
    std::string val;
};

}  // namespace norvatek
