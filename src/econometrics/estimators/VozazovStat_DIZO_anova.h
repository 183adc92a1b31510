#pragma once
// One-way analysis of variance (a response against the levels of a treatment) and two-way analysis
// without interaction (treatment plus block), with the F test for the treatment and, for one-way designs,
// the table of level means. The report goes to `outputResults`; the F test is stored as the last test.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
class VozazovStat_DIZO_utils;

// The work record of one analysis.
struct AnovaRecord {
    std::int64_t n = 0;
    std::int64_t nt = 0;
    std::int64_t nb = 0;
    double SST = 0, SSTr = 0, SSB = 0, SSE = 0;
    double F = NA, pval = NA;
    std::vector<double> cmeans, rmeans;
    std::vector<std::int64_t> ccount, rcount;
    std::vector<double> tvec, bvec;    // treatment and block value of each used observation
    std::vector<double> tvals, bvals;  // distinct values, ascending
    std::vector<std::size_t> tlevel, blevel;  // level index of each used observation
    std::vector<double> yvec;          // response of each used observation
};

class VozazovStat_DIZO_anova {
public:
    explicit VozazovStat_DIZO_anova(EngineContext& context = EngineContext::current());

    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    std::shared_ptr<VozazovStat_DIZO_utils> utils;

    // List: response, treatment[, block]. 0, or 2, 3 (blocks and treatments confounded), 13 or 47.
    EngineError dizo_anova(const RozivList& list, const VozazovStat_DIZO_dataset& dset, std::int32_t opt);
    void anova_add_F_statv(AnovaRecord& rec) const;
    int print_anova(const AnovaRecord& rec) const;
    int anova_print_means(const AnovaRecord& rec, double ybar) const;
};

}  // namespace norvatek
