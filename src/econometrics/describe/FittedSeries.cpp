// Series a model carries (residuals, squares, fitted values, per-unit constants, fitted variances) as new
// series of the dataset, and the frequency distribution of a model's residuals with its normality test.

#include <fmt/printf.h>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "platform/Index.h"

namespace norvatek {

namespace {
// Turns vectors held by an estimated model into dataset series and reports the distribution of its
// residuals. get_fit_or_resid picks and copies the vector, genr_fit_resid appends the copy to the
// dataset under a generated name, and model_error_dist uses that path to add the residuals
// temporarily, count their frequencies and remove them again. The last step relies on new series
// being appended at the end of the dataset.
constexpr std::int32_t FIT_QUIET = 0x10000;
}  // namespace

// Returns a series of full dataset length, with NA outside the model's sample, and fills in its
// name and label. An unknown idx, an absent item or an empty vector gives E_STAT_NOT_AVAILABLE and
// an empty result. err is not cleared on success.
std::vector<double> VozazovStat_DIZO_describe::get_fit_or_resid(const VozazovStat_DIZO_model& pmod,
                                                                const VozazovStat_DIZO_dataset& dset, std::int32_t idx,
                                                                std::string& vname, std::string& vlabel,
                                                                std::int64_t* err) {
    const std::vector<double>* src = nullptr;
    const char* name = nullptr;
    const char* label = nullptr;
    // Changes the wording of the label alone; the numbers are taken from uhat as they are stored.
    const bool stdresid = pmod.ci == CI_GARCH && (pmod.opt & 0x1000000);
    switch (idx) {
        case 47:
            src = &pmod.uhat;
            name = "uhat%ld";
            label = stdresid ? "standardized residual from model %ld" : "residual from model %ld";
            break;
        case 53:
            src = &pmod.uhat;
            name = "usq%ld";
            label = stdresid ? "squared standardized residual from model %ld" : "squared residual from model %ld";
            break;
        case 48:
            src = &pmod.yhat;
            name = "yhat%ld";
            label = "fitted value from model %ld";
            break;
        case 50:
        case 51: {
            const auto* item = roziv_model_get_item(&pmod, idx == 50 ? "ahat" : "garch_h");
            // These two are looked up as named items of the model. An item of another type leaves
            // src null and ends in the error below.
            if (item && std::holds_alternative<std::vector<double>>(item->value))
                src = &std::get<std::vector<double>>(item->value);
            name = idx == 50 ? "ahat%ld" : "h%ld";
            label = idx == 50 ? "per-unit constants from model %ld" : "fitted variance from model %ld";
            break;
        }
        default: break;
    }
    if (!src || src->empty()) {
        *err = E_STAT_NOT_AVAILABLE;
        return {};
    }
    std::vector<double> x(at(dset.n), NA);
    // The source is indexed by dataset position, not from the start of the model's sample. The
    // extra bounds stop the copy if the model's vector or the dataset is shorter than pmod.t2
    // implies.
    for (std::int64_t t = pmod.t1; t <= pmod.t2 && at(t) < src->size() && t < dset.n; ++t) {
        const double v = (*src)[at(t)];
        x[at(t)] = (idx == 53 && !na(v)) ? v * v : v;
    }
    // The templates take the model's ID: residuals of model 3 become uhat3.
    vname = fmt::sprintf(name, pmod.ID);
    vlabel = fmt::sprintf(label, pmod.ID);
    return x;
}

// Naming comes last because it addresses the new series as dset.v - 1, which is valid only once
// the series has been added.
EngineError VozazovStat_DIZO_describe::genr_fit_resid(const VozazovStat_DIZO_model& pmod,
                                                      VozazovStat_DIZO_dataset& dset, std::int32_t idx) {
    std::string name, label;
    std::int64_t err = 0;
    auto x = get_fit_or_resid(pmod, dset, idx, name, label, &err);
    if (err) return EngineError::fromStored(err);
    if (const auto e = dataset_add_allocated_series(dset, std::move(x))) return e;
    series_set_name(dset, dset.v - 1, name);
    series_set_label(dset, dset.v - 1, label);
    return E_OK;
}

// Needs stored residuals. It ends quietly with E_OK when the normality test gives no result or the
// fit is exact, and refuses interval, logit, probit and tobit models. Past those checks it changes
// the dataset for a while.
EngineError VozazovStat_DIZO_describe::model_error_dist(const VozazovStat_DIZO_model& pmod,
                                                        VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    // Read before the residuals are added, so v0 is the series count to return to.
    const std::int64_t t1 = dset.t1, t2 = dset.t2, v0 = dset.v;
    if (pmod.uhat.empty()) return E_DATA;
    VozazovStat_DIZO_modelling modelling(utils->context());
    modelling.utils = utils;
    modelling.outputResults = outputResults;
    PRN prn;
    prn.format = PRN_FORMAT_TXT;
    if (!modelling.roziv_model_get_normality_test(pmod, &prn)) return E_OK;
    if (pmod.ci == CI_INTREG || pmod.ci == CI_LOGIT || pmod.ci == CI_PROBIT || pmod.ci == CI_TOBIT)
        return E_STAT_NOT_AVAILABLE;
    if (modelling.exact_fit_check(pmod)) return E_OK;
    if (genr_fit_resid(pmod, dset, 47)) return E_ALLOC;
    // The sample and the series are put back whatever the distribution gives.
    struct Restore {
        VozazovStat_DIZO_dataset& d;
        std::int64_t t1, t2, v;
        ~Restore() {
            // Removes whatever was added since: from v = 10 and d.v = 11 it drops one series. It
            // runs on leaving the function, after the report has been printed.
            if (d.v > v) dataset_drop_last_variables(d, d.v - v);
            d.t1 = t1;
            d.t2 = t2;
        }
    } restore{dset, t1, t2, v0};
    // Limits the count to the observations the model was estimated on; outside them the residual
    // series is NA.
    dset.t1 = pmod.t1;
    dset.t2 = pmod.t2;
    std::int64_t err = 0;
    auto f = get_freq(dset.v - 1, dset, NA, NA, 0, pmod.ncoeff, 0x1000000, &err);
    if (f) {
        // The quiet option prints the test without the full frequency table.
        if (opt & FIT_QUIET)
            print_freq_test(*f);
        else
            print_freq(f.get(), 0, nullptr);
    }
    return EngineError::fromStored(err);
}

}  // namespace norvatek
