// Model lifecycle: reset, storage, AR terms, numbering, samples and criteria.

#include <algorithm>
#include <cmath>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "platform/Log.h"

namespace norvatek {

// Statistics start as NA and not as zero, so that later code can tell "not computed" from a real
// value; mle_criteria, for example, tests lnL this way.
void model_stats_init(VozazovStat_DIZO_model& model) {
    model.tss = model.ess = model.sigma = model.adjrsq = model.rsq = NA;
    model.chisq = model.fstt = model.lnL = model.sdy = model.ybar = model.rho = model.dw = NA;
    model.criterion.fill(NA);
}

// Empties the containers and optional parts but leaves scalars alone. Resetting arinfo drops just
// this model's reference to the shared block, and clearing data_items also removes values stored
// by key, such as ymedian.
void roziv_model_init_pointers(VozazovStat_DIZO_model& model) {
    model.list.clear();
    model.submask.reset();
    model.missmask.reset();
    model.coeff.clear();
    model.sderr.clear();
    model.yhat.clear();
    model.uhat.clear();
    model.xpx.clear();
    model.vcv.clear();
    model.arinfo.reset();
    model.name.reset();
    model.depvar.reset();
    model.params.clear();
    model.tests.clear();
    model.dataset = nullptr;
    model.data_items.clear();
}

// Brings a model back to its blank state, including ID, error code and options. The sample range
// is taken from the dataset, or left at its default when the pointer is null, as clear_model does.
void roziv_model_init(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset* dset) {
    model.ID = model.refcount = model.ci = 0;
    model.opt = 0;
    model.full_n = model.t2 = model.t1 = model.nobs = 0;
    model.smpl = dset ? SAMPLE_{dset->t1, dset->t2} : SAMPLE_{};
    model.ncoeff = model.errcode = model.ifc = model.nwt = model.aux = 0;
    model_stats_init(model);
    roziv_model_init_pointers(model);
}

void roziv_model_smpl_init(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) {
    model.smpl = {dset.t1, dset.t2};
}

// ncoeff and full_n must be set first, because they give the sizes. Residuals and fitted values
// span the full data length, so they can be indexed directly by observation number. A size of zero
// leaves the existing vectors as they are.
int roziv_model_allocate_storage(VozazovStat_DIZO_model& model) {
    if (model.ncoeff > 0) {
        model.coeff.assign(static_cast<std::size_t>(model.ncoeff), NA);
        model.sderr.assign(static_cast<std::size_t>(model.ncoeff), NA);
    }
    if (model.full_n > 0) {
        model.uhat.assign(static_cast<std::size_t>(model.full_n), NA);
        model.yhat.assign(static_cast<std::size_t>(model.full_n), NA);
    }
    return 0;
}

void clear_model(VozazovStat_DIZO_model& model) { roziv_model_init(model, nullptr); }

void clear_model_xpx(VozazovStat_DIZO_model& model) { model.xpx.clear(); }

int roziv_model_add_arinfo(VozazovStat_DIZO_model& model, std::int64_t nterms) {
    // Builds a new block and swaps it in, so an earlier one is replaced and not extended. The
    // arlist only gets capacity and stays empty, while rho and sderr are filled with NA. With
    // nterms of 0 an empty block is still attached.
    auto info = std::make_shared<ARINFO>();
    if (nterms > 0) {
        info->arlist.reserve(static_cast<std::size_t>(nterms + 1));
        info->rho.assign(static_cast<std::size_t>(nterms), NA);
        info->sderr.assign(static_cast<std::size_t>(nterms), NA);
    }
    model.arinfo = std::move(info);
    return 0;
}

void clear_ar_info(VozazovStat_DIZO_model& model) { model.arinfo.reset(); }

// Overwrites the current range of the dataset. A caller that needs the old range afterwards has to
// save it first.
void impose_model_smpl(const VozazovStat_DIZO_model& model, VozazovStat_DIZO_dataset& dset) {
    dset.t1 = model.smpl.t1;
    dset.t2 = model.smpl.t2;
}

std::int64_t full_data_length(const VozazovStat_DIZO_dataset* dset) { return dset ? dset->n : 0; }

std::int64_t get_submask_length(const SubsampleMask& mask) {
    // A marker mask carries no row data, so its length is 0. Otherwise the 0x7f end byte is
    // counted as well: three row bytes followed by it give 4, and three without it give 3.
    if (mask.marker) return 0;
    const auto end = mask.bytes.find('\x7f');
    return end == std::string::npos ? static_cast<std::int64_t>(mask.bytes.size())
                                    : static_cast<std::int64_t>(end) + 1;
}

int submask_match(const SubsampleMask* s1, const SubsampleMask* s2, std::int64_t n) {
    // A marker matches only another marker. After that a missing mask on either side means no
    // match, even if both are missing, so callers must treat the case of two full samples
    // themselves.
    if ((s1 && s1->marker) || (s2 && s2->marker)) return s1 && s2 && s1->marker && s2->marker ? 1 : 0;
    if (!s1 || !s2) return 0;
    const auto len = static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
    return s1->bytes.substr(0, len) == s2->bytes.substr(0, len) ? 1 : 0;
}

int mle_criteria(VozazovStat_DIZO_model& model, std::int64_t addk) {
    // Without a likelihood the criteria are wiped, so that no values from an earlier fit remain,
    // and 1 signals the failure.
    if (na(model.lnL)) {
        model.criterion.fill(NA);
        return 1;
    }
    const double k = static_cast<double>(model.ncoeff + addk);
    const double n = static_cast<double>(model.nobs);
    // The slots hold AIC, BIC and Hannan-Quinn in this order. With lnL = -100, three coefficients,
    // addk = 1 and 100 observations, k is 4 and the results are 208, about 218.42 and about
    // 212.22.
    model.criterion[0] = -2.0 * model.lnL + 2.0 * k;
    model.criterion[1] = -2.0 * model.lnL + k * std::log(n);
    model.criterion[2] = -2.0 * model.lnL + 2.0 * k * std::log(std::log(n));
    return 0;
}

int ls_criteria(VozazovStat_DIZO_model& model) {
    return dizo_calculate_criteria(model.ess, model.nobs, model.ncoeff, &model.lnL, &model.criterion[0],
                                   &model.criterion[1], &model.criterion[2]);
}

EngineError roziv_model_add_y_median(VozazovStat_DIZO_model& model, std::span<const double> y) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(std::max<std::int64_t>(model.t2 - model.t1 + 1, 0)));
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        const auto i = static_cast<std::size_t>(t);
        // Residuals decide first: a row counts if it has one that is not NA. Only a model without
        // residuals falls back to the mask of missing rows, where '1' excludes a row and rows
        // beyond the mask count as usable.
        const bool usable = !model.uhat.empty()
                                ? i < model.uhat.size() && !na(model.uhat[i])
                                : !model.missmask || i >= model.missmask->size() || (*model.missmask)[i] != '1';
        if (usable) values.push_back(y[i]);
    }
    if (values.empty()) return E_DATA;
    std::sort(values.begin(), values.end());
    const std::size_t m = values.size();
    // An even count averages the two middle values: 1, 2, 3, 10 gives 0.5 * (2 + 3) = 2.5. An odd
    // count takes the middle one.
    const double median = m % 2 ? values[m / 2] : 0.5 * (values[m / 2 - 1] + values[m / 2]);
    return EngineError::fromStored(roziv_model_set_double(model, "ymedian", median));
}

void roziv_model_set_name(VozazovStat_DIZO_model& model, std::string_view name) {
    model.name = utf8Truncate(name, 31);
}

std::optional<std::string> roziv_model_get_name(const VozazovStat_DIZO_model* model) {
    return model ? model->name : std::nullopt;
}

std::int64_t highest_numbered_var_in_model(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) {
    // GMM and MLE models return 0 without their list being read, as does an empty list.
    if (model.ci == CI_GMM || model.ci == CI_MLE || model.list.empty()) return 0;
    std::int64_t h = 0;
    bool separator = false;
    for (auto v : model.list) {
        if (v == LISTSEP) {
            separator = true;
            continue;
        }
        if (v >= dset.v) continue;
        // For ARMA and GARCH the entries before the first separator are not variable numbers, so
        // they must not enter the maximum.
        if ((model.ci == CI_ARMA || model.ci == CI_GARCH) && !separator) continue;
        h = std::max(h, v);
        // For NLS the first usable entry is the only one considered.
        if (model.ci == CI_NLS) break;
    }
    // Some variables are kept outside the list and have to be added by estimator. A WLS model
    // whose list peaks at 4 but whose weight is variable 7 returns 7.
    h = std::max(h, roziv_model_get_cluster_var(model));
    if (model.ci == CI_DURATION) h = std::max(h, roziv_model_get_int(&model, "cens_var"));
    if (model.ci == CI_INTREG)
        h = std::max({h, roziv_model_get_int(&model, "lovar"), roziv_model_get_int(&model, "hivar")});
    if (model.ci == CI_NEGBIN || model.ci == CI_POISSON)
        h = std::max(h, roziv_model_get_int(&model, "offset_var"));
    if (model.ci == CI_WLS) h = std::max(h, model.nwt);
    return h;
}

void VozazovStat_DIZO_modelling::set_model_id(VozazovStat_DIZO_model& model) {
    // A failed model does not use up a number, so the printed sequence has no gaps, and it keeps
    // whatever ID it had.
    if (model.errcode == 0) model.ID = ++m_context.modelCount;
}

int VozazovStat_DIZO_modelling::model_sample_problem(const VozazovStat_DIZO_model& model,
                                                     const VozazovStat_DIZO_dataset& dset) {
    const bool modelMask = model.submask.has_value();
    const bool datasetMask = dset.submask.has_value();
    if (modelMask && !datasetMask) {
        platform::logWarning("model is subsampled, dataset is not");
        *outputResults += "model is subsampled, dataset is not\n";
        return 1;
    }
    if (modelMask && datasetMask) {
        // The dataset's mask is wrapped as a non-marker, so a model that holds just a marker is
        // reported as a mismatch.
        const SubsampleMask other{false, *dset.submask};
        if (!submask_match(&*model.submask, &other, dset.n)) {
            *outputResults += "model and dataset subsamples not the same\n";
            return 1;
        }
        return 0;
    }
    if (!modelMask && datasetMask) {
        platform::logWarning("dataset is subsampled, model is not");
        *outputResults += "dataset is subsampled, model is not\n";
        return 1;
    }
    return 0;
}

int VozazovStat_DIZO_modelling::exact_fit_check(const VozazovStat_DIZO_model& model) {
    // The comparison is exact, so 0.999999 does not count as an exact fit.
    if (model.rsq != 1.0) return 0;
    *outputResults += "The model exhibits an exact linear fit";
    *outputResults += "\n";
    return 1;
}

}  // namespace norvatek
