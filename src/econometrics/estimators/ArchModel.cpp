// Autoregressive conditional heteroskedasticity: the T R^2 test of the squared residuals on their own lags,
// and regression with ARCH errors by feasible weighted least squares.

#include <cmath>

#include <fmt/printf.h>

#include "distributions/ZoridStatDistributions.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"

namespace norvatek {

using estimator_pieces::at;

namespace {
// ARCH_M leaves out the heading, ARCH_Q replaces the coefficient table with the short report, and
// ARCH_S stores the test on the model.
constexpr std::int32_t ARCH_M = 0x1000, ARCH_Q = 0x10000, ARCH_S = 0x40000;
}  // namespace

EngineError VozazovStat_DIZO_estimate::arch_test(VozazovStat_DIZO_model& model, std::int64_t order,
                                                 const VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    // Lags are taken by position in the residual array, so a gap inside the sample would pair the
    // wrong periods.
    if (model.missmask) return E_MISSING;
    if (order == 0) order = dset.pd;
    // uhat is indexed from the start of the dataset, so the span is cut to begin at t1;
    // real_arch_test then counts from 0.
    return real_arch_test(std::span<const double>(model.uhat).subspan(at(model.t1)), model.nobs, order, &model, opt);
}

EngineError VozazovStat_DIZO_estimate::array_arch_test(std::span<const double> u, std::int64_t order,
                                                       std::int32_t opt) {
    return real_arch_test(u, static_cast<std::int64_t>(u.size()), order, nullptr, opt);
}

EngineError VozazovStat_DIZO_estimate::real_arch_test(std::span<const double> u, std::int64_t T,
                                                      std::int64_t order, VozazovStat_DIZO_model* model,
                                                      std::int32_t opt) {
    // The auxiliary regression has T - order rows and order + 1 coefficients: it needs a row more than
    // coefficients (at an order of T / 2 or more it was fitted from a singular or exact cross-product).
    if (order < 1 || T - order <= order + 1) {
        *outputResults += fmt::sprintf("Invalid lag order for arch (%ld)\n", order);
        return E_DATA;
    }
    // T = 100 and order 4 leave 96 rows and 5 coefficients. At order 2, T = 6 is the shortest
    // series accepted, with 4 rows for 3 coefficients.
    const std::int64_t Tp = T - order, k = order + 1;
    std::vector<double> X(at(Tp * k)), y(at(Tp));
    for (std::int64_t t = 0; t < Tp; ++t) {
        // Starting at s = order keeps the longest lag inside the array: at t = 0 it reads u[0].
        const std::int64_t s = t + order;
        y[at(t)] = u[at(s)] * u[at(s)];
        X[at(t * k)] = 1;
        for (std::int64_t i = 1; i <= order; ++i) X[at(t * k + i)] = u[at(s - i)] * u[at(s - i)];
    }
    std::vector<double> XX(at(k * k), 0.0), Xy(at(k), 0.0);
    for (std::int64_t t = 0; t < Tp; ++t)
        for (std::int64_t i = 0; i < k; ++i) {
            Xy[at(i)] += X[at(t * k + i)] * y[at(t)];
            for (std::int64_t j = 0; j < k; ++j) XX[at(i * k + j)] += X[at(t * k + i)] * X[at(t * k + j)];
        }
    // XX holds the inverse from here on. It gives the coefficients below and, scaled by the
    // residual variance, their covariance matrix.
    if (const auto err = invert_spd(XX, k)) return err;
    std::vector<double> b(at(k), 0.0);
    for (std::int64_t i = 0; i < k; ++i)
        for (std::int64_t j = 0; j < k; ++j) b[at(i)] += XX[at(i * k + j)] * Xy[at(j)];
    double ybar = 0;
    for (double v : y) ybar += v;
    ybar /= static_cast<double>(Tp);
    double ssr = 0, tss = 0;
    for (std::int64_t t = 0; t < Tp; ++t) {
        double fit = 0;
        for (std::int64_t i = 0; i < k; ++i) fit += X[at(t * k + i)] * b[at(i)];
        ssr += (y[at(t)] - fit) * (y[at(t)] - fit);
        tss += (y[at(t)] - ybar) * (y[at(t)] - ybar);
    }
    const double rsq = 1 - ssr / tss;
    std::vector<double> V;
    if (!(opt & ARCH_Q)) {
        V = XX;
        const double s2 = ssr / static_cast<double>(Tp - k);
        for (double& v : V) v *= s2;
    }
    // The number of rows used, Tp, is passed on and not T, because both the statistic and the
    // degrees of freedom rest on it. A null V tells the callee that there is no coefficient table
    // to print.
    arch_test_save_or_print(b, (opt & ARCH_Q) ? nullptr : &V, Tp, order, rsq, model, opt);
    return E_OK;
}

void VozazovStat_DIZO_estimate::arch_test_save_or_print(const std::vector<double>& b, const std::vector<double>* V,
                                                        std::int64_t T, std::int64_t order, double rsq,
                                                        VozazovStat_DIZO_model* model, std::int32_t opt) {
    // With 96 rows and an R^2 of 0.1 the statistic is 9.6, compared with chi-square on `order`
    // degrees of freedom, one for each lag.
    const double LM = static_cast<double>(T) * rsq;
    const double pval = utils->zoridStat().chisq_cdf_comp(static_cast<double>(order), LM);
    utils->record_test_result(LM, pval, "ARCH");
    if (V) print_arch_regression(b, *V, T, order, opt);
    if (opt & ARCH_Q) {
        arch_test_print_simple(order, LM, pval, opt);
        // The short report is already out, so the test record is built only if it is to be stored.
        if (!(opt & ARCH_S)) return;
    }
    ModelTest_ test = model_test_new(1);
    test.teststat = 2;
    test.order = order;
    test.dfn = order;
    test.value = LM;
    test.pvalue = pval;
    if (!(opt & ARCH_Q)) {
        VozazovStat_DIZO_modelling modelling(m_context);
        modelling.outputResults = outputResults;
        PRN prn;
        prn.format = PRN_FORMAT_TXT;
        modelling.roziv_model_test_print_direct(test, V ? 0 : 1, &prn);
    }
    // model is null when the call came through array_arch_test, which has nothing to attach the
    // test to.
    if (model && (opt & ARCH_S)) maybe_add_test_to_model(*model, test);
}

void VozazovStat_DIZO_estimate::print_arch_regression(const std::vector<double>& b, const std::vector<double>& V,
                                                      std::int64_t T, std::int64_t order, std::int32_t opt) {
    if (!(opt & ARCH_M)) *outputResults += "\n" + fmt::sprintf("Test for ARCH of order %ld", order) + "\n\n";
    const std::int64_t k = order + 1;
    std::vector<std::string> names;
    std::vector<double> se;
    for (std::int64_t i = 0; i < k; ++i) {
        names.push_back(fmt::sprintf("alpha(%ld)", i));
        // The diagonal of a k x k matrix stored row by row lies k + 1 entries apart; its roots are
        // the standard errors.
        se.push_back(std::sqrt(V[at(i * k + i)]));
    }
    VozazovStat_DIZO_model sink;
    sink.outputResults = outputResults;
    PRN prn;
    prn.format = PRN_FORMAT_TXT;
    print_coeffs(sink, b, se, names, k, T - k, 8, &prn);
}

void VozazovStat_DIZO_estimate::arch_test_print_simple(std::int64_t order, double LM, double pval, std::int32_t opt) {
    std::string& out = *outputResults;
    if (opt & ARCH_M) {
        out += fmt::sprintf("%s: TR^2 = %f,\n", "Test statistic", LM);
    } else {
        out += fmt::sprintf("\n%s %ld\n", "Test for ARCH of order", order);
        out += fmt::sprintf("\n%s: TR^2 = %f,\n", "Test statistic", LM);
    }
    out += fmt::sprintf("%s = P(%s(%ld) > %f) = %f\n\n", "with p-value", "Chi-square", order, LM, pval);
}

// Fits the mean equation by OLS, regresses its squared residuals on their own lags, and refits the
// mean equation with the inverse fitted variances as weights. The working series are added to the
// caller's dataset, so dset changes during the call. Failure is reported through errcode of the
// returned model.
VozazovStat_DIZO_model VozazovStat_DIZO_estimate::arch_model(const RozivList& list, std::int64_t order,
                                                             VozazovStat_DIZO_dataset& dset, std::int32_t) {
    VozazovStat_DIZO_model model;
    roziv_model_init(model, &dset);
    const std::int64_t T = dset.t2 - dset.t1 + 1;
    if (order == 0) order = dset.pd;
    if (order < 1 || T - static_cast<std::int64_t>(list.size()) < order) {
        model.errcode = E_UNSPECIFIED;
        *outputResults += fmt::sprintf("Invalid lag order for arch (%ld)\n", order);
        return model;
    }
    const std::int64_t v0 = dset.v;
    // Removes the working series on each way out, early returns included. v0 has to be read before
    // the series are added, as it is the count to go back to.
    struct DropAdded {
        VozazovStat_DIZO_dataset& d;
        std::int64_t v;
        ~DropAdded() {
            if (d.v > v) dataset_drop_last_variables(d, d.v - v);
        }
    } drop{dset, v0};
    // One slot is for the squared residuals and one for each lag: with v0 = 10 and order 4, utsq
    // is series 10 and the lags are 11 to 14.
    if (dataset_add_series(dset, order + 1) != 0) {
        model.errcode = E_ALLOC;
        return model;
    }
    const std::int64_t utsq = v0;
    RozivList auxlist{utsq, 0};
    model = lsq(list, dset, CI_OLS, LSQ_A | LSQ_M);
    if (model.errcode) return model;
    series_set_name(dset, utsq, "utsq");
    auto u2 = dset.series(utsq);
    std::fill(u2.begin(), u2.end(), NA);
    for (std::int64_t t = model.t1; t <= model.t2; ++t)
        if (!na(model.uhat[at(t)])) u2[at(t)] = model.uhat[at(t)] * model.uhat[at(t)];
    for (std::int64_t i = 1; i <= order; ++i) {
        const std::int64_t lag = utsq + i;
        series_set_name(dset, lag, fmt::sprintf("utsq_%ld", i));
        auto l = dset.series(lag);
        std::fill(l.begin(), l.end(), NA);
        // The first i rows of the sample stay NA, since no residual exists before t1 to lag from.
        for (std::int64_t t = model.t1 + i; t <= model.t2; ++t) l[at(t)] = u2[at(t - i)];
        auxlist.push_back(lag);
    }
    VozazovStat_DIZO_model aux = lsq(auxlist, dset, CI_OLS, LSQ_A);
    if (aux.errcode) return aux;
    // The variance equation has a constant and `order` lags, hence order + 1 values. They are
    // copied out here and attached once the weighted fit has succeeded.
    const std::vector<double> acoeff(aux.coeff.begin(), aux.coeff.begin() + order + 1);
    const std::vector<double> asderr(aux.sderr.begin(), aux.sderr.begin() + order + 1);
    // The weight series reuses the last lag's slot: 1 / fitted variance, or 1 / the squared residual where the
    // fitted variance is not positive; no weight at all (NA) where neither is.
    const std::int64_t wv = utsq + order;
    series_set_name(dset, wv, "1/sigma");
    // The weight series goes first, ahead of the caller's dependent variable and regressors.
    RozivList wlist{wv};
    wlist.insert(wlist.end(), list.begin(), list.end());
    auto w = dset.series(wv);
    std::fill(w.begin(), w.end(), NA);
    for (std::int64_t t = aux.t1; t <= aux.t2; ++t) {
        double h = aux.yhat[at(t)];
        if (na(h)) continue;
        // A linear variance equation can predict a negative value. A fitted 0.25 gives weight 4; a
        // fitted -0.1 with a squared residual of 0.5 gives weight 2.
        if (h <= 0) h = u2[at(t)];
        w[at(t)] = (na(h) || h <= 0) ? NA : 1 / h;
    }
    model = lsq(wlist, dset, CI_WLS, 0);
    // Set after the fit, which ran as weighted least squares, so that the result is labelled as an
    // ARCH model even when errcode is set.
    model.ci = CI_ARCH;
    if (model.errcode == 0) {
        roziv_model_set_int(model, "arch_order", order);
        roziv_model_set_data(model, "arch_coeff", acoeff, ITEM_TYPE_DOUBLE_ARRAY);
        roziv_model_set_data(model, "arch_sderr", asderr, ITEM_TYPE_DOUBLE_ARRAY);
    }
    return model;
}

}  // namespace norvatek
