// Wald tests that a chosen set of a model's coefficients is jointly zero: W = b' V^-1 b over the selected
// coefficients, F = W / k.

#include <algorithm>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "matrix/Matrix.h"
#include "platform/Log.h"

namespace norvatek {

// Marks with 1 each coefficient under test, so that wald_test can cut the same rows out of the
// covariance matrix and the coefficient vector. A null list selects the regressors of the model's
// list other than series 0. On failure the result is empty and *err is set; on success *err is
// left alone, so the caller must start it at 0.
std::vector<char> VozazovStat_DIZO_describe::mask_from_test_list(const RozivList* list,
                                                                 const VozazovStat_DIZO_model& pmod,
                                                                 std::int64_t* err) const {
    const std::int64_t k = pmod.ncoeff;
    std::vector<char> mask(static_cast<std::size_t>(std::max<std::int64_t>(k, 0)), 0);
    const auto& mlist = pmod.list;
    const auto size = static_cast<std::int64_t>(mlist.size());
    std::int64_t p = 1, o = 0;
    // Regressors normally start at position 1, after the dependent variable. In the two panel
    // cases they start two places past the last separator, and the first mlist[0] coefficients are
    // skipped: {2, LISTSEP, 5, 7, 8} gives p = 3 and o = 2, so series 7 is coefficient 2.
    if (pmod.ci == CI_ARELLANO_BOND || pmod.ci == CI_DYNAMIC_PANEL) {
        for (std::int64_t i = 1; i < size; ++i)
            if (mlist[static_cast<std::size_t>(i)] == LISTSEP) p = i + 2;
        o = size > 0 ? mlist[0] : 0;
    }
    std::int64_t matches = 0;
    for (std::int64_t i = 0; i + o < k && p + i < size; ++i) {
        if (i + o < 0) continue;
        const auto s = mlist[static_cast<std::size_t>(p + i)];
        auto& byte = mask[static_cast<std::size_t>(i + o)];
        if (list) {
            for (auto e : *list)
                if (e == s) {
                    byte = 1;
                    ++matches;
                }
        } else if (s != 0) {
            byte = 1;
        }
    }
    // A listed series that the model lacks must fail, not shrink the test: {3, 9} against a model
    // without 9 gives one match for two entries.
    if (list && matches != static_cast<std::int64_t>(list->size())) {
        platform::logWarning("mask from list: list[0] = {} but nmask = {}\n", list->size(), matches);
        if (err) *err = E_DATA;
        return {};
    }
    return mask;
}

EngineError VozazovStat_DIZO_describe::wald_test(const RozivList* list, VozazovStat_DIZO_model& pmod,
                                                 double* chisq, double* F) const {
    std::int64_t err = 0;
    const auto mask = mask_from_test_list(list, pmod, &err);
    if (err != 0) return EngineError::fromStored(err);
    if (std::find(mask.begin(), mask.end(), 1) == mask.end()) return E_DATA;
    auto V = vcv_matrix_from_model(pmod, mask.data(), &err);
    if (!V) return err != 0 ? EngineError::fromStored(err) : E_ALLOC;
    auto b = coeff_vector_from_model(pmod, mask.data(), &err);
    if (!b) return err != 0 ? EngineError::fromStored(err) : E_ALLOC;
    if (V->getRowDimension() != V->getColumnDimension()) return E_NONCONFORMABLE;
    // From here on V holds the inverse. One coefficient of 2 with variance 0.25 turns V into 4, so
    // W = 2 * 4 * 2 = 16 and F = 16 / 1.
    if (V->getRowDimension() == 1) {
        V->set(0, 0, 1.0 / V->get(0, 0));
    } else if (const long code = V->invert_symmetric_matrix(V); code != 0) {
        return EngineError::fromStored(code);
    }
    long qerr = 0;
    const double W = V->scalar_qform(b, V, &qerr);
    if (qerr != 0) return EngineError::fromStored(qerr);
    // Results are stored only once every step has succeeded, and either pointer may be null.
    if (chisq) *chisq = W;
    if (F) *F = W / static_cast<double>(b->getRowDimension());
    return E_OK;
}

// The error code is dropped here; F is still NA after a failure because wald_test writes its
// outputs last.
double VozazovStat_DIZO_describe::wald_omit_F(const RozivList* list, VozazovStat_DIZO_model& pmod) const {
    double F = NA;
    wald_test(list, pmod, nullptr, &F);
    return F;
}

double VozazovStat_DIZO_describe::wald_omit_chisq(const RozivList* list, VozazovStat_DIZO_model& pmod) const {
    double W = NA;
    wald_test(list, pmod, &W, nullptr);
    return W;
}

}  // namespace norvatek
