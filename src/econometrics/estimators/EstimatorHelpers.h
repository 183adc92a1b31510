#pragma once
// Small helpers shared by the estimators' sources.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "platform/Index.h"

namespace norvatek::estimator_pieces {

inline constexpr double kEpsilon = 2.220446049250313e-16;

using norvatek::at;


// Whether observation t is left out by the model's mask.
inline bool masked(const VozazovStat_DIZO_model& model, std::int64_t t) {
    return model.missmask && at(t) < model.missmask->size() && (*model.missmask)[at(t)] == '1';
}

// An estimator's own copy of its list loses the regressors (from position `first` on) that its
// preliminary least squares left out, as collinear or as zero over the sample, so that the fit works on the
// same regressors as that model.
inline void omit_dropped(RozivList& list, const VozazovStat_DIZO_model& model, std::size_t first = 1) {
    for (std::size_t i = first; i < list.size();) {
        bool kept = false;
        for (std::size_t j = 1; j < model.list.size() && !kept; ++j) kept = model.list[j] == list[i];
        if (kept)
            ++i;
        else
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The smallest ratio, over all directions, of the curvature of a log-likelihood at its maximiser's point
// (H, the negative Hessian, n x n row by row) to its curvature at a point where no outcome is predicted
// (H0, at the start values): each observation weighs in the curvature by the chance of the outcomes it did
// not have, so a ratio near 0 means that along some direction every observation is already predicted with
// certainty, and the likelihood rises along it towards its bound without end: the regressors separate the
// outcomes. NA when H0 is not positive definite.
double least_curvature_ratio(const std::vector<double>& H, const std::vector<double>& H0, std::int64_t n);

// 1 over the root mean square of each column of the T x k matrix X (row by row); 1 for a column of zeros:
// the size of a change of a slope that moves the index by about 1.
std::vector<double> slope_units(const std::vector<double>& X, std::int64_t T, std::int64_t k);

// The ratio below which a fit has no finite maximum.
inline constexpr double kSeparatedCurvature = 1e-8;

}  // namespace norvatek::estimator_pieces
