#pragma once
// The descriptive-statistics module of the econometrics engine: statistics of one or two series over an
// inclusive observation range (NA values skipped; a NaN is a value and spreads), and Wald tests that a set
// of a model's coefficients is jointly zero.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"

namespace norvatek {

struct VozazovStat_DIZO_model;
class VozazovStat_DIZO_utils;

// Operator codes of restricted statistics: "<", "=", ">" by their character codes, and three more.
inline constexpr std::int32_t OP_NEQ = 21;
inline constexpr std::int32_t OP_GTE = 22;
inline constexpr std::int32_t OP_LTE = 23;
inline constexpr std::int32_t OP_LT = 60;
inline constexpr std::int32_t OP_EQ = 61;
inline constexpr std::int32_t OP_GT = 62;

class VozazovStat_DIZO_describe {
public:
    explicit VozazovStat_DIZO_describe(EngineContext& context = EngineContext::current());

    std::shared_ptr<VozazovStat_DIZO_utils> utils;
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();

    using Series = std::span<const double>;

    // ---- One series ----
    std::int64_t good_obs(Series x, std::int64_t n, double* first) const;
    std::int64_t dizo_minmax(std::int64_t t1, std::int64_t t2, Series x, double* min, double* max) const;
    double dizo_min(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_max(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_sum(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_mean(std::int64_t t1, std::int64_t t2, Series x) const;
    static int eval_ytest(double y, std::int32_t op, double test);
    double dizo_restricted_mean(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int32_t yop,
                                double yval) const;
    double dizo_sst(std::int64_t t1, std::int64_t t2, Series x) const;
    double real_dizo_variance(std::int64_t t1, std::int64_t t2, Series x, std::int64_t asy) const;
    double dizo_variance(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_restricted_variance(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int32_t yop,
                                    double yval) const;
    double dizo_stddev(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_restricted_stddev(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int32_t yop,
                                  double yval) const;
    // Bartlett weights; m < 0 picks the cube root of the (trimmed) length.
    double dizo_long_run_variance(std::int64_t t1, std::int64_t t2, Series x, std::int64_t m) const;
    double dizo_skewness(std::int64_t t1, std::int64_t t2, Series x) const;
    double dizo_kurtosis(std::int64_t t1, std::int64_t t2, Series x) const;

    // ---- Two series (complete pairs); `missing` gets the number of observations left out ----
    double dizo_covar(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int64_t* missing) const;
    double dizo_corr(std::int64_t t1, std::int64_t t2, Series x, Series y, std::int64_t* missing) const;
    double dizo_corr_rsq(std::int64_t t1, std::int64_t t2, Series x, Series y) const;

    // ---- Wald tests (a null test list tests every coefficient but the constant) ----
    // One byte per coefficient, 1 = tested; empty with *err set (13 or 2) on failure.
    std::vector<char> mask_from_test_list(const RozivList* list, const VozazovStat_DIZO_model& pmod,
                                          std::int64_t* err) const;
    int wald_test(const RozivList* list, VozazovStat_DIZO_model& pmod, double* chisq, double* F) const;
    double wald_omit_F(const RozivList* list, VozazovStat_DIZO_model& pmod) const;
    double wald_omit_chisq(const RozivList* list, VozazovStat_DIZO_model& pmod) const;
};

}  // namespace norvatek
