#pragma once
// Missing observations in a model's sample: narrowing a sample past missing values at its ends, the
// model's mask of skipped observations, the reference mask one estimator hands to the next least-squares
// run (kept in the engine context), the repacking of dated daily data around a fit, and marking values
// missing. A mask holds one character per observation of the dataset, "1" for a skipped one.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;
struct VozazovStat_DIZO_model;

// Whether any of the values is NA: one scan of the series, a few values compared at once.
bool has_missing_value(std::span<const double> values);
// NA at t, except that an observation of weight 0 (weight series dwt > 0) is never missing.
bool really_missing(std::int64_t v, std::int64_t t, const VozazovStat_DIZO_dataset& dset, std::int64_t dwt);
std::string model_missmask(const RozivList& list, std::int64_t t1, std::int64_t t2, const VozazovStat_DIZO_dataset& dset,
                           std::int64_t dwt, std::int64_t* misscount);
bool model_has_missing_obs(const VozazovStat_DIZO_model& model);
EngineError list_adjust_sample(const RozivList& list, std::int64_t& t1, std::int64_t& t2,
                               const VozazovStat_DIZO_dataset& dset);
std::string build_refmask_from_model(const VozazovStat_DIZO_model& model);
double missing_obs_fraction(const VozazovStat_DIZO_dataset& dset);
bool any_missing_user_values(const VozazovStat_DIZO_dataset& dset);
std::int64_t real_setmiss(double value, std::int64_t varno, VozazovStat_DIZO_dataset& dset);

class VozazovStat_DIZO_ddset {
public:
    explicit VozazovStat_DIZO_ddset(EngineContext& context = EngineContext::current());

    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();

    // Narrows the model's sample; without `misst` gives it a mask of inner gaps (35 when all are missing).
    std::int64_t model_adjust_sample(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                     std::int64_t* misst);
    void set_reference_missmask_from_model(const VozazovStat_DIZO_model* model);
    int copy_to_reference_missmask(std::string_view mask);
    int apply_reference_missmask(VozazovStat_DIZO_model& model);
    bool reference_missmask_present() const { return m_context.referenceMissmask.has_value(); }
    int repack_missing_daily_obs(VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset);
    EngineError undo_daily_repack(VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset);
    bool set_miss(const RozivList* list, std::string_view value, VozazovStat_DIZO_dataset& dset);

private:
    EngineContext& m_context;
};

}  // namespace norvatek
