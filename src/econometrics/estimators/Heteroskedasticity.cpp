// Heteroskedasticity: least squares weighted by a fitted variance function, White's test, the Breusch-Pagan
// test with Koenker's variant and the Pesaran-Taylor test.

#include <cmath>

#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"

namespace norvatek {

using estimator_pieces::at;

namespace {
// HET_B picks Breusch-Pagan over White's test, HET_R switches it to Koenker's variance, and HET_X
// limits White's test to squares. HET_Q prints a short summary instead of the full auxiliary
// model, and HET_S attaches the result to the tested model.
constexpr std::int32_t HET_B = 0x2, HET_Q = 0x10000, HET_R = 0x20000, HET_S = 0x40000, HET_X = 0x800000;

// The terms an auxiliary regression adds to the regressors.
constexpr int kNoAuxiliaryTerms = 0, kAuxiliarySquares = 1, kAuxiliaryLogs = 2,
              kAuxiliarySquaresAndProducts = 7;

// The dataset's sample and series count as they were, however a test ends.
struct KeepDataset {
    // Held by reference, so the guard must not outlive the dataset it was built from.
    VozazovStat_DIZO_dataset& d;
    std::int64_t t1, t2, v;
    explicit KeepDataset(VozazovStat_DIZO_dataset& dset) : d(dset), t1(dset.t1), t2(dset.t2), v(dset.v) {}
    ~KeepDataset() {
        // Series are removed from the end, which works because the tests only append theirs. The
        // guard must therefore be built before the first series is added or the sample range is
        // changed.
        if (d.v > v) dataset_drop_last_variables(d, d.v - v);
        d.t1 = t1;
        d.t2 = t2;
    }
};

void attach_test(EngineContext& context, VozazovStat_DIZO_model& model, std::int64_t type, std::uint8_t stat,
                 std::int64_t df, double value, double pval, std::int32_t opt) {
    ModelTest_ test = model_test_new(type);
    test.teststat = stat;
    test.dfn = df;
    test.value = value;
    test.pvalue = pval;
    test.opt = opt;
    (void)context;
    maybe_add_test_to_model(model, test);
}
}  // namespace

// Returns a copy of the list with generated terms appended; position 0 is left for the caller to
// overwrite with its own dependent variable. The terms become series of dset, which the caller has
// to drop. With squares and products, {y, 0, 3, 4} becomes {y, 0, 3, 4, 3*3, 3*4, 4*4}, and the
// product is named X1_X2 after the list positions less one.
RozivList VozazovStat_DIZO_estimate::augment_regression_list(const RozivList& list, int aux,
                                                             VozazovStat_DIZO_dataset& dset) {
    RozivList out = list;
    std::int64_t c = 0;
    if (aux == kAuxiliarySquaresAndProducts) {
        const std::int64_t pos = dizo_list_const_pos(list, 2, dset);
        // A product with the constant would only repeat the other factor. Without a match c stays
        // 0, which still keeps series 0 out of the products.
        if (pos > 0) c = list[at(pos)];
    }
    // The loops run over the original list, not over the growing copy, so generated terms are
    // never squared or multiplied again.
    const auto n = static_cast<std::int64_t>(list.size());
    for (std::int64_t i = 1; i < n; ++i) {
        const std::int64_t vi = list[at(i)];
        if (vi == 0) continue;
        if (aux == kAuxiliarySquares || aux == kAuxiliarySquaresAndProducts) {
            const std::int64_t sq = utils->xpxgenr(vi, vi, dset);
            if (sq > 0) out.push_back(sq);
            if (aux == kAuxiliarySquaresAndProducts)
                for (std::int64_t j = i + 1; j < n; ++j) {
                    const std::int64_t vj = list[at(j)];
                    if (vj == c) continue;
                    const std::int64_t cross = utils->xpxgenr(vi, vj, dset);
                    if (cross > 0) {
                        out.push_back(cross);
                        series_set_name(dset, cross, fmt::sprintf("X%ld_X%ld", i - 1, j - 1));
                    }
                }
        } else if (aux == kAuxiliaryLogs && dizo_ispositive(dset.t1, dset.t2, dset.series(vi), 1)) {
            // Reached only if the regressor is positive over the current sample, as the log is
            // undefined elsewhere; other regressors simply get no log term.
            const std::int64_t lv = utils->loggenr(vi, dset);
            if (lv > 0) out.push_back(lv);
        }
    }
    return out;
}

// Looks for a regressor that is non-zero at s and zero at every other observation of the model's
// sample. Such a dummy lets least squares fit observation s exactly, which explains a zero
// residual there. The first one found, searching from the end, is erased from the caller's list;
// the dependent variable and series 0 are not considered.
bool VozazovStat_DIZO_estimate::observation_is_dummied(const VozazovStat_DIZO_model& model, RozivList& list,
                                                       const VozazovStat_DIZO_dataset& dset, std::int64_t s) {
    for (auto i = static_cast<std::int64_t>(list.size()) - 1; i >= 1; --i) {
        const std::int64_t v = list[at(i)];
        if (v == 0) continue;
        bool dummied = dset.value(v, s) != 0;
        for (std::int64_t t = model.t1; t <= model.t2 && dummied; ++t)
            if (t != s && dset.value(v, t) != 0) dummied = false;
        if (model.t1 > model.t2) dummied = true;
        if (dummied) {
            list.erase(list.begin() + i);
            return true;
        }
    }
    return false;
}

// Regresses log(u^2) on the regressors and their squares and turns the fitted values into weights
// 1 / exp(fit), which estimate the inverse of each error variance and cannot be negative. On
// success exactly one new series remains, the last in the dataset, and hsk_model relies on finding
// the weights there. If the auxiliary regression fails, every added series is dropped.
EngineError VozazovStat_DIZO_estimate::get_hsk_weights(VozazovStat_DIZO_model& model,
                                                       VozazovStat_DIZO_dataset& dset) {
    RozivList list = model.list;
    const std::int64_t v0 = dset.v;
    if (dataset_add_series(dset, 1) != 0) return E_ALLOC;
    const std::int64_t w = v0;
    auto weights = dset.series(w);
    for (std::int64_t t = 0; t < dset.n; ++t) {
        const double u = model.uhat[at(t)];
        if (na(u)) {
            weights[at(t)] = NA;
        } else if (u != 0) {
            weights[at(t)] = std::log(u * u);
        } else if (observation_is_dummied(model, list, dset, t)) {
            // The observation has no usable log variance and its dummy has just left the list;
            // without this observation that column would be all zeros.
            weights[at(t)] = NA;
        } else {
            *outputResults += "hsk: got a zero residual, could be a problem!\n";
            weights[at(t)] = -1e16;
        }
    }
    // Squares are generated only after the loop above, so a dummy it erased gets no squared term
    // either.
    list = augment_regression_list(list, kAuxiliarySquares, dset);
    list[0] = w;
    const std::int64_t t1 = dset.t1, t2 = dset.t2;
    // The auxiliary fit covers the model's own sample; the caller's range is put back straight
    // after it, before the error code is looked at.
    dset.t1 = model.t1;
    dset.t2 = model.t2;
    VozazovStat_DIZO_model aux = lsq(list, dset, CI_OLS, LSQ_A);
    dset.t1 = t1;
    dset.t2 = t2;
    if (aux.errcode == 0) {
        // The series is looked up again because others may have been added since the first lookup.
        // Its logs are now overwritten by the weights.
        auto ws = dset.series(w);
        for (std::int64_t t = aux.t1; t <= aux.t2; ++t)
            ws[at(t)] = na(aux.yhat[at(t)]) ? NA : 1 / std::exp(aux.yhat[at(t)]);
        // Drops the squares but keeps the weights: with w = 10 and squares 11 and 12, dset.v is
        // 13, so two series go and series 10 stays last.
        if (dset.v > w + 1) dataset_drop_last_variables(dset, dset.v - w - 1);
    } else {
        dataset_drop_last_variables(dset, dset.v - w);
    }
    return EngineError::fromStored(aux.errcode);
}

// Three steps: ordinary least squares for the residuals, get_hsk_weights for the variance
// function, then weighted least squares on the original list. A failure in either of the first two
// comes back as the ordinary model with its errcode set.
VozazovStat_DIZO_model VozazovStat_DIZO_estimate::hsk_model(const RozivList& list, VozazovStat_DIZO_dataset& dset) {
    if (dset.Z.empty() || dset.n == 0) {
        VozazovStat_DIZO_model empty;
        empty.errcode = E_DATA;
        return empty;
    }
    const std::int64_t v0 = dset.v;
    VozazovStat_DIZO_model ols = lsq(list, dset, CI_OLS, LSQ_A);
    if (ols.errcode) return ols;
    if (const auto err = get_hsk_weights(ols, dset)) {
        ols.errcode = err.code();
        return ols;
    }
    // A weighted list starts with the weight series, then the dependent variable, then the
    // regressors; the weights are the dataset's last series at this point.
    RozivList wlist{dset.v - 1, list[0]};
    wlist.insert(wlist.end(), list.begin() + 1, list.end());
    VozazovStat_DIZO_model model = lsq(wlist, dset, CI_WLS, 0);
    model.ci = CI_HETERO_CORRECTED;
    // The weights are needed only during the fit, so the dataset returns to its original series
    // count.
    if (dset.v > v0) dataset_drop_last_variables(dset, dset.v - v0);
    return model;
}

// Chooses the richest set of White terms that the residual degrees of freedom can carry. With
// three non-constant, non-dummy regressors there are 3 squares and 2 + 1 + 0 = 3 products: dfd =
// 16 allows both, dfd = 5 leaves only 2 for the products and so gives squares alone, and dfd = 3
// gives nothing.
int VozazovStat_DIZO_estimate::get_whites_aux(const VozazovStat_DIZO_model& model,
                                              const VozazovStat_DIZO_dataset& dset) const {
    std::int64_t nsq = 0, ncross = 0, counter = model.ncoeff - model.ifc - 1;
    for (std::size_t i = 1; i < model.list.size(); ++i) {
        const std::int64_t v = model.list[i];
        if (v <= 0) continue;
        // A 0/1 dummy equals its own square, so it adds no new term, though its products still
        // count.
        if (!dizo_isdummy(model.t1, model.t2, dset.series(v))) ++nsq;
        ncross += counter--;
    }
    const std::int64_t d = model.dfd;
    if (nsq >= d) return kNoAuxiliaryTerms;
    if (ncross >= d - nsq) return kAuxiliarySquares;
    return kAuxiliarySquaresAndProducts;
}

// Expects list[0] to be a scratch series, which it overwrites with the scaled squared residuals
// before regressing them on the rest of the list. The plain statistic is half the explained sum of
// squares; Koenker's divides that sum by V, the mean squared deviation of u^2 from s2, and so does
// not lean on normal errors. An explained sum of 12 gives LM = 6, or 4 with V = 3.
double VozazovStat_DIZO_estimate::get_BP_LM(const VozazovStat_DIZO_model& model, const RozivList& list,
                                            VozazovStat_DIZO_model& aux, VozazovStat_DIZO_dataset& dset,
                                            std::int32_t opt, int* err) {
    const std::int64_t v = list[0];
    // Divides by the number of observations, not by the degrees of freedom.
    const double s2 = model.ess / static_cast<double>(model.nobs);
    double V = 0;
    if (opt & HET_R) {
        for (std::int64_t t = model.t1; t <= model.t2; ++t)
            if (!na(model.uhat[at(t)])) {
                const double d = model.uhat[at(t)] * model.uhat[at(t)] - s2;
                V += d * d;
            }
        V /= static_cast<double>(model.nobs);
    }
    auto z = dset.series(v);
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        const double u = model.uhat[at(t)];
        z[at(t)] = na(u) ? NA : (opt & HET_R) ? u * u - s2 : u * u / s2;
    }
    aux = lsq(list, dset, CI_OLS, LSQ_A);
    if ((*err = static_cast<int>(aux.errcode))) return NA;
    // Here ess is the residual sum of squares, so the difference is the explained part. A negative
    // value could not be a chi-square statistic and is reported as E_DATA.
    const double rss = aux.tss - aux.ess;
    if (rss < 0) {
        *err = E_DATA;
        return NA;
    }
    double LM = rss / 2;
    if (opt & HET_R) {
        LM = rss / V;
        aux.opt |= HET_R;
    }
    roziv_model_set_double(aux, "BPLM", LM);
    aux.aux = 20;
    return LM;
}

void VozazovStat_DIZO_estimate::print_whites_test(double LM, std::int64_t df, double pval, std::int32_t opt) {
    std::string& out = *outputResults;
    if (opt & HET_B) {
        out += fmt::sprintf("\n%s\n", "Breusch-Pagan test for heteroskedasticity");
        if (opt & HET_R) out += fmt::sprintf("%s\n", "with Koenker robust variance estimator");
        out += fmt::sprintf("\n%s: LM = %f,\n", "Test statistic", LM);
    } else {
        out += fmt::sprintf("\n%s", "White's test for heteroskedasticity");
        if (opt & HET_X)
            out += fmt::sprintf(" (%s)\n", "squares only");
        else
            out += "\n";
        out += fmt::sprintf("\n%s: TR^2 = %f,\n", "Test statistic", LM);
    }
    out += fmt::sprintf("%s = P(%s(%ld) > %f) = %f\n\n", "with p-value", "Chi-square", df, LM, pval);
}

void VozazovStat_DIZO_estimate::print_HET_1(double z, double pval) {
    std::string& out = *outputResults;
    out += fmt::sprintf("\n%s\n", "Pesaran-Taylor test for heteroskedasticity");
    out += fmt::sprintf("\n%s: HET_1 = %f,\n", "Test statistic", z);
    out += fmt::sprintf("%s = 2 * P(z > %f) = %.3g\n\n", "with p-value", z, pval);
}

// Regresses the squared residuals on the model's regressors, with extra terms for White's test,
// and compares LM with a chi-square distribution. Instrumental-variables models go to
// tsls_hetero_test, where HET_B, HET_R and HET_X have no effect.
EngineError VozazovStat_DIZO_estimate::whites_test(VozazovStat_DIZO_model& model,
                                                   VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    if (model.ci == CI_IV) return tsls_hetero_test(model, dset, opt);
    if (model.list.empty() || dizo_list_has_separator(model.list) || model.ci == CI_ARMA ||
        model.ci == CI_GMM || model.ci == CI_LOGISTIC || model.ci == CI_MLE || model.ci == CI_NLS)
        return E_NOT_FOR_ESTIMATOR;
    if (const auto err =
            list_members_replaced(model.list, dset, model.ID, m_context.modelCount, *outputResults))
        return err;
    // Must precede the change of sample and the added series, so that each later return, early or
    // not, restores the dataset.
    KeepDataset keep(dset);
    impose_model_smpl(model, dset);
    const bool bp = opt & HET_B;
    int aux_kind = kNoAuxiliaryTerms;
    if (!bp) {
        // HET_X asks for squares outright and bypasses the degrees-of-freedom count in
        // get_whites_aux.
        aux_kind = (opt & HET_X) ? kAuxiliarySquares : get_whites_aux(model, dset);
        if (aux_kind == kNoAuxiliaryTerms) return E_DEGREES_OF_FREEDOM;
    }
    if (dataset_add_series(dset, 1) != 0) return E_ALLOC;
    const std::int64_t u2 = dset.v - 1;
    series_set_name(dset, u2, "uhatsq");
    auto z = dset.series(u2);
    for (std::int64_t t = 0; t < dset.n; ++t) {
        const double u = model.uhat[at(t)];
        z[at(t)] = na(u) ? NA : u * u;
    }
    RozivList list = bp ? model.list : augment_regression_list(model.list, aux_kind, dset);
    // Only this copy gets the squared residuals as its dependent variable; the model's own list is
    // untouched.
    list[0] = u2;
    VozazovStat_DIZO_model aux;
    double LM = NA;
    if (!bp) {
        aux = lsq(list, dset, CI_OLS, LSQ_A | LSQ_Q);
        if (aux.errcode) return EngineError::fromStored(aux.errcode);
        // White's statistic is the number of observations times R^2: 100 observations with R^2 =
        // 0.08 give 8.
        LM = static_cast<double>(aux.nobs) * aux.rsq;
        aux.aux = 7;
    } else {
        int err = 0;
        LM = get_BP_LM(model, list, aux, dset, opt, &err);
        if (err) return EngineError::fromStored(err);
    }
    // Counted from the fitted coefficients less the constant, not from the list. Two regressors
    // with their squares and product give 6 coefficients and 5 degrees of freedom.
    const std::int64_t df = aux.ncoeff - 1;
    const double pval = utils->zoridStat().chisq_cdf_comp(static_cast<double>(df), LM);
    const std::int32_t testopt = bp ? (opt & HET_R) : (opt & HET_X);
    if (opt & HET_Q) {
        print_whites_test(LM, df, pval, opt);
    } else {
        aux.opt |= testopt;
        aux.outputResults = outputResults;
        PRN prn;
        prn.format = PRN_FORMAT_TXT;
        printmodel(aux, dset, 0, &prn);
    }
    if (opt & HET_S) attach_test(m_context, model, bp ? 20 : 12, 2, df, LM, pval, testopt);
    utils->record_test_result(LM, pval, bp ? "Breusch-Pagan" : "White's");
    return E_OK;
}

// Regresses the squared residuals on a constant and the squared first-stage fitted values; a slope
// far from zero points to a variance that moves with the fitted level.
EngineError VozazovStat_DIZO_estimate::tsls_hetero_test(VozazovStat_DIZO_model& model,
                                                        VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    KeepDataset keep(dset);
    // Series q will hold the squared residuals and q + 1 the squared fitted values.
    const std::int64_t q = dset.v;
    // First stage: the dependent variable on the instruments (the list after its separator) and the constant;
    // without a separator, on the model's own regressors.
    RozivList first{model.list[0]}, main, instruments;
    // The split returns 0 when it succeeds. The constant is added only if the instruments lack it,
    // since a second copy would be collinear.
    if (!dizo_list_split_on_separator(model.list, main, instruments) && !instruments.empty()) {
        if (std::find(instruments.begin(), instruments.end(), 0) == instruments.end()) first.push_back(0);
        first.insert(first.end(), instruments.begin(), instruments.end());
    } else {
        first.insert(first.end(), model.list.begin() + 1, model.list.end());
    }
    VozazovStat_DIZO_model fs = lsq(first, dset, CI_OLS, LSQ_A);
    if (fs.errcode) return EngineError::fromStored(fs.errcode);
    if (dataset_add_series(dset, 2) != 0) return E_ALLOC;
    series_set_name(dset, q + 1, "yhat^2");
    auto u2 = dset.series(q), y2 = dset.series(q + 1);
    for (std::int64_t t = model.t1; t <= model.t2; ++t) {
        const double u = model.uhat[at(t)], f = fs.yhat[at(t)];
        u2[at(t)] = na(u) ? NA : u * u;
        y2[at(t)] = na(f) ? NA : f * f;
    }
    impose_model_smpl(model, dset);
    VozazovStat_DIZO_model test = lsq({q, 0, q + 1}, dset, CI_OLS, LSQ_A);
    if (test.errcode) return EngineError::fromStored(test.errcode);
    // Coefficient 0 is the constant and 1 the slope on yhat^2. The sign is dropped, so the p-value
    // doubles the upper tail: z = 1.96 gives about 0.05.
    const double z = std::fabs(test.coeff[1]) / test.sderr[1];
    const double pval = 2 * (1 - utils->zoridStat().normal_cdf(z));
    if (opt & HET_Q) {
        print_HET_1(z, pval);
    } else {
        test.aux = 19;
        test.outputResults = outputResults;
        PRN prn;
        prn.format = PRN_FORMAT_TXT;
        printmodel(test, dset, 0, &prn);
    }
    // The statistic is referred to the normal distribution, so 0 is passed for the degrees of
    // freedom.
    if (opt & HET_S) attach_test(m_context, model, 19, 10, 0, z, pval, 0);
    utils->record_test_result(z, pval, "HET_1");
    return E_OK;
}

}  // namespace norvatek
