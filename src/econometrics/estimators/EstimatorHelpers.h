#pragma once
// Small helpers shared by the least-squares sources.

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

}  // namespace norvatek::estimator_pieces
