// One result of a model by accessor code: a statistic, a full-length series, a matrix, or one element
// named by text. Failures leave an error code (31 not available, 35 missing values, 18 bad argument,
// 13 memory) and give NA or nothing.

#include <algorithm>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"
#include "platform/Log.h"
#include "platform/Index.h"

namespace norvatek {

namespace {


// Overwrites any earlier code and never clears one, so a caller that tests err after an accessor
// has to zero it beforehand. A null err is accepted and simply drops the code.
void fail(std::int64_t* err, std::int64_t code) {
    if (err) *err = code;
}

// Null covers two cases: no item under the key, and an item whose value has another type. The
// vector still belongs to the model, so the pointer is good only while that item stays in place.
const std::vector<double>* modelDoubles(const VozazovStat_DIZO_model& model, std::string_view key) {
    const auto* item = roziv_model_get_item(&model, key);
    return item ? std::get_if<std::vector<double>>(&item->value) : nullptr;
}

// The series an accessor code stands for, null when the model has none.
const std::vector<double>* series_source(const VozazovStat_DIZO_model& model, std::int64_t idx) {
    // Empty uhat and yhat are turned into null so that they look the same to callers as an absent
    // data item. A stored item that is present but empty is still returned, and the callers' size
    // checks reject it.
    switch (idx) {
    case 47: return model.uhat.empty() ? nullptr : &model.uhat;
    case 48: return model.yhat.empty() ? nullptr : &model.yhat;
    case 49: return modelDoubles(model, "llt");
    case 50: return modelDoubles(model, "ahat");
    case 51: return modelDoubles(model, "garch_h");
    default: return nullptr;
    }
}

// Values t1..t2 of a source as a column; 35 when one is missing.
std::shared_ptr<Matrix> sample_column(const VozazovStat_DIZO_model& model, const std::vector<double>& x,
                                      bool refuseMissing, std::int64_t* err) {
    // Both ends of the sample are included: t1 = 4 and t2 = 9 give 6 rows. The source is indexed
    // by observation number, not from the start of the sample, so here it needs at least 10
    // values; with 9 the result is code 31.
    const std::int64_t n = model.t2 - model.t1 + 1;
    if (n <= 0 || model.t2 >= static_cast<std::int64_t>(x.size())) {
        fail(err, 31);
        return nullptr;
    }
    auto m = std::make_shared<Matrix>(static_cast<long>(n), 1, 0.0);
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        // One missing value discards the whole column when refuseMissing is set. Otherwise the
        // missing value is copied into its row like any other.
        if (refuseMissing && na(x[at(t)])) {
            fail(err, 35);
            return nullptr;
        }
        // Shifts observation numbers to rows counted from zero, so with t1 = 4 the value x[4]
        // lands in row 0.
        m->set(static_cast<long>(t - model.t1), 0, x[at(t)]);
    }
    return m;
}

// Gives the caller a matrix of its own, so the one stored in the model is not handed out. A null
// input means the model has no such item and becomes code 31.
std::shared_ptr<Matrix> copy_of(const std::shared_ptr<Matrix>& m, std::int64_t* err) {
    if (!m) {
        fail(err, 31);
        return nullptr;
    }
    return std::make_shared<Matrix>(m->copy());
}

}  // namespace

double VozazovStat_DIZO_modelling::roziv_model_get_scalar(const VozazovStat_DIZO_model* model, std::int64_t idx,
                                                          const VozazovStat_DIZO_dataset*, std::int64_t* err) {
    // Starting from NA lets one test at the end catch a null model, a code without a case and a
    // statistic that the model itself holds as missing; all three give code 31.
    double x = NA;
    if (model) {
        switch (idx) {
        case 29: x = model->ess; break;
        case 30: x = static_cast<double>(model->nobs); break;
        case 31: x = model->rsq; break;
        case 32: x = model->sigma; break;
        case 33: x = static_cast<double>(model->dfd); break;
        case 34: x = static_cast<double>(model->ncoeff); break;
        case 35: x = model->lnL; break;
        case 36: x = model->ci == CI_GMM ? model->ess : NA; break;
        // Codes 37, 38 and 39 read criterion[0], [1] and [2], so the order of that array is part
        // of the meaning of the codes.
        case 37: case 38: case 39: x = model->criterion[at(idx - 37)]; break;
        // Observations times R-squared: 0.25 with 80 observations gives 20. A missing R-squared is
        // tested first so that the NA value never enters the product.
        case 40: x = na(model->rsq) ? NA : model->rsq * static_cast<double>(model->nobs); break;
        case 42: x = model->fstt; break;
        case 43: x = model->chisq; break;
        default: break;
        }
    }
    if (na(x)) fail(err, 31);
    return x;
}

std::vector<double> VozazovStat_DIZO_modelling::roziv_model_get_series(const VozazovStat_DIZO_model& model,
                                                                       const VozazovStat_DIZO_dataset& dset,
                                                                       std::int64_t idx, std::int64_t* err) {
    // The series is laid out on the data set's observations, so the sample has to fit the data set
    // as it is now. This comes before the vector is filled because the loops below write at t1..t2
    // without further checks.
    if (model.t2 - model.t1 >= dset.n || model.t2 >= dset.n || model_sample_problem(model, dset)) {
        const char* what = idx == 47 ? "uhat" : idx == 48 ? "yhat" : idx == 51 ? "ht" : "series";
        *outputResults += fmt::format("Can't retrieve {}: data set has changed", what);
        fail(err, 31);
        return {};
    }
    // The bivariate probit's residuals and fitted values are kept as the matrix items bp_uhat and
    // bp_yhat, which roziv_model_get_matrix returns; they are refused here as a single series.
    if ((idx == 47 || idx == 48) && model.ci == CI_BIPROBIT) {
        fail(err, 31);
        return {};
    }
    // The result has one value per observation of the data set, and the observations outside
    // t1..t2 keep this NA.
    std::vector<double> x(at(dset.n), NA);
    if (idx == 52) {
        // Code 52 marks the observations used, so those outside the sample are 0 instead of NA.
        // With 8 observations, t1 = 2, t2 = 5 and the mask 00010000, the result is 0 0 1 0 1 1 0
        // 0.
        std::fill(x.begin(), x.end(), 0.0);
        for (std::int64_t t = model.t1; t <= model.t2; ++t) {
            // The mask is indexed by observation number, not from t1. An observation beyond the
            // end of the mask counts as used.
            const bool skipped = model.missmask && at(t) < model.missmask->size() && (*model.missmask)[at(t)] == '1';
            x[at(t)] = skipped ? 0.0 : 1.0;
        }
        return x;
    }
    const auto* source = series_source(model, idx);
    // The source must reach observation t2, since the copy reads it at the same positions it
    // writes.
    if (!source || static_cast<std::int64_t>(source->size()) <= model.t2) {
        fail(err, 31);
        return {};
    }
    for (std::int64_t t = model.t1; t <= model.t2; ++t) x[at(t)] = (*source)[at(t)];
    return x;
}

std::shared_ptr<Matrix> VozazovStat_DIZO_modelling::model_get_estvec(const VozazovStat_DIZO_model& model,
                                                                     std::int64_t idx, std::int64_t* err) {
    const auto& values = idx == 55 ? model.coeff : model.sderr;
    // A model holding rq_tauvec is refused even when it has coefficients. Any idx other than 55
    // selects the standard errors, so the caller must have limited idx to 55 and 56.
    if (roziv_model_get_item(&model, "rq_tauvec") || values.empty()) {
        fail(err, 31);
        return nullptr;
    }
    // The smaller of the two counts bounds the loop, so a ncoeff larger than the stored vector
    // cannot read past its end.
    const auto k = std::min<std::int64_t>(model.ncoeff, static_cast<std::int64_t>(values.size()));
    auto m = std::make_shared<Matrix>(static_cast<long>(k), 1, 0.0);
    for (std::int64_t i = 0; i < k; ++i) m->set(static_cast<long>(i), 0, values[at(i)]);
    return m;
}

std::shared_ptr<Matrix> VozazovStat_DIZO_modelling::model_get_hatvec(const VozazovStat_DIZO_model& model,
                                                                     std::int64_t idx, std::int64_t* err) {
    const auto* source = idx == 47 || idx == 48 || idx == 49 ? series_source(model, idx) : nullptr;
    if (!source) {
        fail(err, 31);
        return nullptr;
    }
    // Missing values are refused, so a gap inside the sample gives code 35 and no matrix, whereas
    // roziv_model_get_series passes the same gap on as NA.
    return sample_column(model, *source, true, err);
}

std::shared_ptr<Matrix> VozazovStat_DIZO_modelling::model_get_special_vec(const VozazovStat_DIZO_model& model,
                                                                          std::int64_t idx, std::int64_t* err) {
    const auto* source = idx == 50 || idx == 51 ? series_source(model, idx) : nullptr;
    if (!source) {
        platform::logDebug("model_get_special_vec: mdata is nil\n");
        fail(err, 31);
        return nullptr;
    }
    // Missing values are let through here. The sample limits are then recorded on the matrix,
    // because row 0 stands for observation t1 and the rows alone do not show that.
    auto m = sample_column(model, *source, false, err);
    if (m) {
        m->matrix_set_t1(m, static_cast<long>(model.t1));
        m->matrix_set_t2(m, static_cast<long>(model.t2));
    }
    return m;
}

std::shared_ptr<Matrix> VozazovStat_DIZO_modelling::model_get_rhovec(const VozazovStat_DIZO_model& model,
                                                                     std::int64_t* err) {
    if (model.ci == CI_AR) {
        const auto& ar = model.arinfo;
        // arlist[0] holds the number of lags and the lags follow it, so the list needs one entry
        // more than that count. A count of zero, a short list or no rho values gives code 18.
        if (!ar || ar->arlist.empty() || ar->rho.empty() || ar->arlist[0] < 1 ||
            static_cast<std::int64_t>(ar->arlist.size()) < ar->arlist[0] + 1) {
            fail(err, 18);
            return nullptr;
        }
        const std::int64_t n = ar->arlist[0];
        // The last listed lag sets the height, which relies on the lags being in ascending order;
        // a larger lag earlier in the list would be left out by the test in the loop.
        const std::int64_t maxlag = ar->arlist[at(n)];
        auto m = std::make_shared<Matrix>(static_cast<long>(std::max<std::int64_t>(maxlag, 0)), 1, 0.0);
        for (std::int64_t i = 1; i <= n && at(i - 1) < ar->rho.size(); ++i) {
            const auto lag = ar->arlist[at(i)];
            // Each rho goes to the row of its lag and the lags between stay 0: arlist {2, 1, 4}
            // with rho {0.5, 0.2} gives the column 0.5, 0, 0, 0.2.
            if (lag >= 1 && lag <= maxlag) m->set(static_cast<long>(lag - 1), 0, ar->rho[at(i - 1)]);
        }
        return m;
    }
    const double rho = model.ci == CI_AR1 ? roziv_model_get_double(&model, "rho_in") : model.rho;
    return std::make_shared<Matrix>(1, 1, rho);
}

std::shared_ptr<Matrix> VozazovStat_DIZO_modelling::model_get_intervals_matrix(const VozazovStat_DIZO_model& model,
                                                                               std::int64_t* err) {
    // The namespace is spelled out to reach the free function that looks an item up by key. Inside
    // the class the plain name finds the member that takes an accessor code.
    return copy_of(norvatek::roziv_model_get_matrix(&model, "coeff_intervals"), err);
}

std::shared_ptr<Matrix> VozazovStat_DIZO_modelling::model_get_special_test(const VozazovStat_DIZO_model& model,
                                                                           std::int64_t type, std::int64_t* err) {
    // The first test of the wanted type wins if the model holds several. Its rows are the
    // statistic, its dfn and the p-value; dfd is not included.
    for (const auto& test : model.tests) {
        if (test.type != type) continue;
        auto m = std::make_shared<Matrix>(3, 1, 0.0);
        m->set(0, 0, test.value);
        m->set(1, 0, static_cast<double>(test.dfn));
        m->set(2, 0, test.pvalue);
        return m;
    }
    fail(err, 31);
    return nullptr;
}

std::shared_ptr<Matrix> VozazovStat_DIZO_modelling::roziv_model_get_matrix(VozazovStat_DIZO_model& model,
                                                                           std::int64_t idx, std::int64_t* err) {
    std::int64_t local = 0;
    if (!err) err = &local;
    if (*err != 0) return nullptr;
    std::shared_ptr<Matrix> m;
    // This has to come before the general branch for 47 and 48, which would look for uhat and yhat
    // instead of the two-equation matrices.
    if ((idx == 47 || idx == 48) && model.ci == CI_BIPROBIT) {
        m = copy_of(norvatek::roziv_model_get_matrix(&model, idx == 47 ? "bp_uhat" : "bp_yhat"), err);
    } else if (idx == 32 || idx == 51) {
        // Codes 32 and 51 both give the garch_h series here, although roziv_model_get_scalar
        // answers 32 with sigma.
        if (modelDoubles(model, "garch_h"))
            m = model_get_special_vec(model, 51, err);
        else
            *err = E_STAT_NOT_AVAILABLE;
    } else if (idx == 50) {
        m = model_get_special_vec(model, 50, err);
    } else if (idx == 47 || idx == 48 || idx == 49) {
        m = model_get_hatvec(model, idx, err);
    } else if (idx == 55 || idx == 56) {
        m = model_get_estvec(model, idx, err);
    } else if (idx == 57) {
        // The covariance may be computed on this request and stored in the model, which is why the
        // model is not const.
        m = vcv_matrix_from_model(model, nullptr, err);
    } else if (idx == 58) {
        m = model_get_rhovec(model, err);
    } else if (idx == 76) {
        m = model_get_intervals_matrix(model, err);
    } else if (idx == 79) {
        m = copy_of(norvatek::roziv_model_get_matrix(&model, "ehat"), err);
    } else if (idx == 69) {
        if (model.ci == CI_PANEL || model.ci == CI_IV)
            m = model_get_special_test(model, 14, err);
        else
            *err = E_STAT_NOT_AVAILABLE;
    } else if (idx == 70) {
        m = model_get_special_test(model, 13, err);
    } else {
        *err = E_STAT_NOT_AVAILABLE;
    }
    // Guarantees that a null result comes with an error code: a branch that returned nothing
    // without naming a reason is reported as a memory failure.
    if (!m && *err == 0) *err = E_ALLOC;
    return m;
}

double VozazovStat_DIZO_modelling::get_vcv_element(VozazovStat_DIZO_model& model, std::string_view s,
                                                   const VozazovStat_DIZO_dataset* dset) {
    // The text is two parameter names joined by a comma, such as x1,x2. The second name ends at
    // its first blank, so a blank directly after the comma leaves it empty and gives NA. Names
    // over 31 characters also give NA.
    if (model.list.empty()) return NA;
    const auto comma = s.find(',');
    if (comma == std::string_view::npos) return NA;
    const auto first = s.substr(0, comma);
    auto second = s.substr(comma + 1);
    if (const auto blank = second.find_first_of(" \t\n"); blank != std::string_view::npos) second = second.substr(0, blank);
    if (first.empty() || second.empty() || first.size() > 31 || second.size() > 31) return NA;
    const auto i = roziv_model_get_param_number(&model, dset, first);
    const auto j = roziv_model_get_param_number(&model, dset, second);
    if (i < 0 || j < 0) return NA;
    // Filled on first use through the makevcv hook; later requests find vcv in the model and skip
    // this. The parameter names are resolved first, so a bad name costs no computation.
    if (model.vcv.empty()) {
        auto& make = makevcv();
        if (!make || make(model, model.sigma) || model.vcv.empty()) return NA;
    }
    return roziv_model_get_vcv_element(model, i, j, model.ncoeff);
}

double VozazovStat_DIZO_modelling::roziv_model_get_data_element(VozazovStat_DIZO_model* model, std::int64_t idx,
                                                                std::string_view s,
                                                                const VozazovStat_DIZO_dataset* dset,
                                                                std::int64_t* err) {
    if (!model) {
        std::int64_t flag = 0;
        model = get_genr_model(&flag);
        if (!model) model = get_last_model(&flag);
        if (!model) {
            fail(err, 18);
            return NA;
        }
    }
    if (idx == 57) {
        // get_vcv_element reports every problem as NA, so a bad name and a covariance that cannot
        // be built both end as code 18.
        const double x = get_vcv_element(*model, s, dset);
        if (na(x)) fail(err, 18);
        return x;
    }
    if (idx == 58) {
        const auto k = leadingInteger(s);
        // Outside CI_AR a model has a single first-order rho, taken from the same places as in
        // model_get_rhovec. Other lags go on to the arinfo search.
        if (k == 1 && model->ci != CI_AR)
            return model->ci == CI_AR1 ? roziv_model_get_double(model, "rho_in") : model->rho;
        const auto& ar = model->arinfo;
        if (ar && !ar->arlist.empty() && !ar->rho.empty()) {
            // Drops the leading count so that a lag's position matches its rho: in arlist {2, 1,
            // 4} lag 4 is at position 1 and gives rho[1]. With the count left in, a request for
            // lag 2 would match it.
            const RozivList lags(ar->arlist.begin() + 1, ar->arlist.end());
            const auto pos = std::find(lags.begin(), lags.end(), k);
            if (pos != lags.end() && at(pos - lags.begin()) < ar->rho.size()) return ar->rho[at(pos - lags.begin())];
        }
        fail(err, 18);
        return NA;
    }
    if (idx == 55 || idx == 56) {
        const auto& values = idx == 55 ? model->coeff : model->sderr;
        const auto i = roziv_model_get_param_number(model, dset, s);
        if (i < 0 || values.empty() || at(i) >= values.size()) {
            fail(err, 18);
            return NA;
        }
        return values[at(i)];
    }
    return NA;
}

VozazovStat_DIZO_model* VozazovStat_DIZO_modelling::get_genr_model(std::int64_t* flag) const {
    if (flag) *flag = 0;
    return nullptr;
}

VozazovStat_DIZO_model* VozazovStat_DIZO_modelling::get_last_model(std::int64_t* flag) const {
    if (flag) *flag = 0;
    return nullptr;
}

}  // namespace norvatek
