#pragma once
// Small helpers shared by the estimators' sources.

#include <cstddef>
#include <cstdint>

#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "platform/Index.h"

namespace norvatek::estimator_pieces {

inline constexpr double kEpsilon = 2.220446049250313e-16;

using norvatek::at;


// Whether observation t is left out by the model's mask.
inline bool masked(const VozazovStat_DIZO_model& model, std::int64_t t) {
    return model.missmask && at(t) < model.missmask->size() && (*model.missmask)[at(t)] == '1';
}

// An estimator's own copy of its list loses the regressors that its preliminary least squares dropped as
// collinear, so that the fit works on the same regressors as that model.
inline void omit_dropped(RozivList& list, const VozazovStat_DIZO_model& model) {
    const auto dropped = roziv_model_get_list(&model, "droplist");
    if (!dropped) return;
    for (const auto v : *dropped) {
        for (std::size_t i = 1; i < list.size(); ++i)
            if (list[i] == v) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
}

}  // namespace norvatek::estimator_pieces
