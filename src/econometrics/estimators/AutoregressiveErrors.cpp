// Least squares with autoregressive errors: rho of AR(1) errors by Cochrane-Orcutt (Prais-Winsten on
// request) or a Hildreth-Lu grid, and AR(p) errors at any set of lags by generalized Cochrane-Orcutt.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_ascii.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"

namespace norvatek {

using estimator_pieces::at;

namespace {
// AR_H chooses the grid search, AR_B with it returns the grid's minimum as it stands, AR_G writes
// the points as a plot script instead of a table, and AR_Q silences the printing. AR_P is read by
// autores and handed on to ar1_lsq.
constexpr std::int32_t AR_B = 0x2, AR_G = 0x40, AR_H = 0x80, AR_P = 0x8000, AR_Q = 0x10000;

// The sample bounds of the dataset, put back however the estimate ends.
struct KeepSample {
    VozazovStat_DIZO_dataset& d;
    std::int64_t t1, t2;
    explicit KeepSample(VozazovStat_DIZO_dataset& dset) : d(dset), t1(dset.t1), t2(dset.t2) {}
    ~KeepSample() {
        d.t1 = t1;
        d.t2 = t2;
    }
};
}  // namespace

// Works on the untransformed series: u_t = y_t - x_t'b goes into model.uhat, and rho is the sum of
// u_t u_(t-1) over the sum of squared u_(t-1). Residuals 1, 0.5, 0.25 give 0.625 / 1.25 = 0.5.
// model.uhat is indexed by dataset observation, so it must reach t2.
double VozazovStat_DIZO_estimate::autores(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                          std::int32_t opt) const {
    // The observation before the sample enters unless Prais-Winsten kept it; never before the first one.
    const std::int64_t s = std::max<std::int64_t>(0, model.t1 - ((opt & AR_P) ? 0 : 1));
    const auto y = dset.series(model.list[0]);
    for (std::int64_t t = s; t <= model.t2; ++t) {
        double u = y[at(t)];
        for (std::int64_t j = 0; j < model.ncoeff; ++j) u -= model.coeff[at(j)] * dset.value(model.list[at(j + 1)], t);
        model.uhat[at(t)] = u;
    }
    double num = 0, den = 0;
    for (std::int64_t t = s + 1; t <= model.t2; ++t) {
        num += model.uhat[at(t)] * model.uhat[at(t - 1)];
        den += model.uhat[at(t - 1)] * model.uhat[at(t - 1)];
    }
    return num / den;
}

// Appends a gnuplot script with its data inline, closed by the 'e' that gnuplot expects after data
// read from '-'. rho sets the number of points, so ess must be at least as long.
int VozazovStat_DIZO_estimate::hilu_plot(const std::vector<double>& ess, const std::vector<double>& rho) {
    std::string& out = *outputResults;
    out += "# hildreth-lu\n";
    out += "set xlabel 'rho'\n";
    out += fmt::sprintf("set ylabel '%s'\n", "ESS");
    out += "set nokey\n";
    out += "set xrange [-1.0:1.0]\n";
    out += "plot '-' using 1:2 w impulses\n";
    for (std::size_t i = 0; i < rho.size(); ++i) out += fmt::sprintf("%g %g\n", rho[i], ess[i]);
    out += "e\n";
    return 0;
}

// Returns NA with *err set on failure. The starting rho comes from the grid or from an OLS fit; it
// is then refined by alternating a fit at the current rho with a new rho from that fit's
// residuals.
double VozazovStat_DIZO_estimate::estimate_rho(const RozivList& list, VozazovStat_DIZO_dataset& dset, std::int32_t opt,
                                               int* err) {
    // Declared before the bounds are narrowed, so the early returns below also put them back.
    KeepSample keep(dset);
    std::string& out = *outputResults;
    *err = static_cast<int>(list_adjust_sample(list, dset.t1, dset.t2, dset).code());
    if (*err) return NA;
    const bool quiet = opt & AR_Q;
    const std::int32_t iopt = LSQ_A | (opt & AR_P);
    double rho = NA;
    VozazovStat_DIZO_model model;
    auto fit = [&](double r, std::int32_t o) {
        model = ar1_lsq(list, dset, CI_OLS, o, r);
        return model.errcode;
    };
    if (opt & AR_H) {
        std::vector<double> essv, rhov;
        double best = NA;
        bool header = false;
        std::int64_t printed = 0;
        // False means the fit failed and its code is in model. The grid passes LSQ_A alone, so
        // AR_P takes effect from the iterations on.
        auto point = [&](double r, bool coarse) -> bool {
            if (fit(r, LSQ_A)) return false;
            const double ess = model.ess;
            if (coarse && !quiet) {
                // The whole part of the printed percentage (rounded to six decimals first).
                const int c = static_cast<int>(
                    platform::readNumber(fmt::sprintf("%f", 100 * std::fabs(r))).value_or(0.0));
                if (opt & AR_G) {
                    essv.push_back(ess);
                    rhov.push_back(r);
                } else if (c == 99 || c % 10 == 0) {
                    // The table takes 0.99 and the multiples of 0.1 on both sides of zero, in rows
                    // of four. A step that has drifted to -0.2999999999 still counts, as the
                    // rounding above makes it 30 and not 29.
                    if (!header) {
                        out += fmt::sprintf("\n RHO       %s      RHO       %s      RHO       %s      RHO       %s     \n",
                                            "ESS", "ESS", "ESS", "ESS");
                        header = true;
                    }
                    essv.push_back(ess);
                    rhov.push_back(r);
                    out += fmt::sprintf("%5.2f %10.4g", r, ess);
                    if (++printed % 4 == 0)
                        out += "\n";
                    else
                        VozazovStat_DIZO_ascii::bufspace(3, out);
                }
            }
            if (na(best) || ess < best) {
                best = ess;
                rho = r;
            }
            return true;
        };
        for (double r = -0.99; r < 1.0; r += 0.01)
            if (!point(r, true)) {
                *err = static_cast<int>(model.errcode);
                return NA;
            }
        // The coarse grid ends near 0.99, so a best value there may mean that the minimum lies
        // closer to 1. The search goes on in steps of 0.001 and, if the best is again at the end,
        // of 0.0001.
        if (rho > 0.989)
            for (double r = 0.99; r <= 0.999; r += 0.001)
                if (!point(r, false)) {
                    *err = static_cast<int>(model.errcode);
                    return NA;
                }
        if (rho > 0.9989)
            for (double r = 0.9991; r <= 0.9999; r += 0.0001)
                if (!point(r, false)) {
                    *err = static_cast<int>(model.errcode);
                    return NA;
                }
        if (!quiet) {
            out += fmt::sprintf("\n\nESS is minimum for rho = %g\n\n", rho);
            if (opt & AR_G) {
                hilu_plot(essv, rhov);
            } else {
                VozazovStat_DIZO_ascii plot(m_context);
                plot.outputResults = outputResults;
                plot.graphyx(essv, rhov, static_cast<std::int64_t>(essv.size()), "ESS", "RHO");
                out += "\n";
            }
        }
    } else {
        model = lsq(list, dset, CI_OLS, LSQ_A);
        if (model.errcode) {
            *err = static_cast<int>(model.errcode);
            return NA;
        }
        if (model.dfd == 0) {
            *err = E_DEGREES_OF_FREEDOM;
            return NA;
        }
        rho = model.rho;
    }
    if (na(rho)) {
        *err = E_NO_CONVERGENCE;
        return NA;
    }
    if ((opt & AR_B) && (opt & AR_H)) return rho;
    if (!quiet) {
        out += (opt & AR_H) ? "\nFine-tune rho using the CORC procedure...\n\n"
                            : "\nPerforming iterative calculation of rho...\n\n";
        out += "                 ITER       RHO        ESS";
        out += "\n";
    }
    std::int64_t i = 0;
    double rho0 = rho, d = 0;
    // Stops when rho moves by at most 0.001: 0.500 to 0.520 goes on, 0.5200 to 0.5204 ends the
    // loop. After 30 passes the value reached is returned without an error.
    do {
        if (fit(rho, iopt)) {
            *err = static_cast<int>(model.errcode);
            return NA;
        }
        ++i;
        if (!quiet) out += fmt::sprintf("          %10ld %12.5f", i, rho) + fmt::sprintf("   %g\n", model.ess);
        rho = autores(model, dset, opt);
        // Put as a negation so that a NaN, which fails both comparisons, is refused together with
        // values beyond the limits.
        if (!(rho <= 0.99999 && rho >= -0.99999)) {
            *err = E_NO_CONVERGENCE;
            return NA;
        }
        if (i == 30) break;
        d = std::fabs(rho - rho0);
        rho0 = rho;
    } while (d > 0.001);
    if (!quiet) out += fmt::sprintf("          %10ld %12.5f", i + 1, rho) + fmt::sprintf("   %g\n", model.ess);
    return rho;
}

VozazovStat_DIZO_model VozazovStat_DIZO_estimate::ar1_model(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                            std::int32_t opt) {
    // The estimate of rho reads the series before the least-squares run could check them.
    int err = static_cast<int>(check_series_list(list, dset).code());
    const double rho = err ? NA : estimate_rho(list, dset, opt, &err);
    if (err) {
        // No model is estimated: a record that carries the code.
        VozazovStat_DIZO_model failed;
        roziv_model_init(failed, &dset);
        failed.errcode = err;
        return failed;
    }
    // By now estimate_rho has put the sample bounds back, so the final fit starts from the bounds
    // the caller set.
    return ar1_lsq(list, dset, CI_AR1, opt, rho);
}

std::int64_t VozazovStat_DIZO_estimate::ar_list_max(const RozivList& list) {
    std::int64_t m = 0;
    for (std::int64_t v : list) m = std::max(m, v);
    return m;
}

// The list holds the lags, a separator and the regression, dependent variable first. After an OLS
// start, each pass regresses the residuals on their own lags to get the rhos, quasi-differences
// the variables with them and refits. The working series are appended to dset and dropped again
// before the return.
VozazovStat_DIZO_model VozazovStat_DIZO_estimate::ar_model(const RozivList& list, VozazovStat_DIZO_dataset& dset,
                                                           std::int32_t opt) {
    VozazovStat_DIZO_model model, rhomod;
    roziv_model_init(model, &dset);
    RozivList arlist, reglist;
    if (const auto e = dizo_list_split_on_separator(list, arlist, reglist)) {
        model.errcode = e.code();
        return model;
    }
    if (arlist.size() == 1 && arlist[0] == 1) return ar1_model(reglist, dset, opt);
    const std::int64_t maxlag = ar_list_max(arlist), nlags = static_cast<std::int64_t>(arlist.size());
    RozivList checked = reglist;
    // The test gets a copy, so nothing it does to the list can reach reglist, whose order the
    // coefficients follow.
    const bool cons = reglist_check_for_const(checked, dset);
    model = lsq(reglist, dset, CI_OLS, LSQ_A | LSQ_M);
    if (model.errcode) return model;
    const std::int64_t t1 = model.t1, t2 = model.t2, v0 = dset.v;
    const auto nreg = static_cast<std::int64_t>(reglist.size());
    if (dataset_add_series(dset, nlags + nreg + 1) != 0) {
        model.errcode = E_ALLOC;
        return model;
    }
    // The new series lie behind the old ones: the residual, its lags, then the transformed
    // variables. With v0 = 10, two lags and three variables, the residual is 10, the lags are 11
    // and 12, and the transformed series are 13 to 15.
    const std::int64_t useries = v0, lag0 = v0 + 1, trans0 = v0 + 1 + nlags;
    RozivList rholist{useries}, translist;
    for (std::int64_t l = 0; l < nlags; ++l) rholist.push_back(lag0 + l);
    for (std::int64_t j = 0; j < nreg; ++j) translist.push_back(trans0 + j);
    std::string& out = *outputResults;
    out += "Generalized Cochrane-Orcutt estimation\n\n";
    VozazovStat_DIZO_ascii::bufspace(17, out);
    out += fmt::sprintf("ITER             ESS           %% CHANGE");
    out += "\n\n";
    std::vector<double> coeff = model.coeff;
    // The first pass has no earlier ESS to compare with, so change keeps this large value and a
    // second pass follows.
    double change = 1e6, ess0 = 0;
    for (std::int64_t iter = 1; iter <= 20 && change > 0.005; ++iter) {
        auto u = dset.series(useries);
        std::fill(u.begin(), u.end(), NA);
        for (std::int64_t t = t1; t <= t2; ++t) {
            double v = dset.value(reglist[0], t);
            for (std::int64_t j = 1; j < nreg; ++j) v -= coeff[at(j - 1)] * dset.value(reglist[at(j)], t);
            u[at(t)] = v;
        }
        for (std::int64_t l = 0; l < nlags; ++l) {
            auto lagged = dset.series(lag0 + l);
            std::fill(lagged.begin(), lagged.end(), NA);
            // Starting at t1 plus the lag keeps the reads inside the sample; the rows before it
            // stay NA and count as missing.
            for (std::int64_t t = t1 + arlist[at(l)]; t <= t2; ++t) lagged[at(t)] = u[at(t - arlist[at(l)])];
        }
        rhomod = lsq(rholist, dset, CI_OLS, LSQ_A);
        // Leaving by break and not by return lets the working series be dropped below.
        if (rhomod.errcode) {
            model.errcode = rhomod.errcode;
            break;
        }
        for (std::int64_t j = 0; j < nreg; ++j) {
            auto z = dset.series(trans0 + j);
            std::fill(z.begin(), z.end(), NA);
            const auto x = dset.series(reglist[at(j)]);
            // Starts at the first row for which the longest lag exists. With lags 1 and 4, rhos
            // 0.5 and 0.2, and values 10, 8 and 5 at t, t-1 and t-4, the result is 10 - 4 - 1 = 5.
            for (std::int64_t t = t1 + maxlag; t <= t2; ++t) {
                double v = x[at(t)];
                for (std::int64_t l = 0; l < nlags; ++l) v -= rhomod.coeff[at(l)] * x[at(t - arlist[at(l)])];
                z[at(t)] = v;
            }
        }
        model = lsq(translist, dset, CI_OLS, LSQ_A);
        if (model.errcode) break;
        coeff = model.coeff;
        if (iter > 1) change = std::fabs(100 * (model.ess - ess0) / ess0);
        ess0 = model.ess;
        out += fmt::sprintf("%16c%3ld %20f ", ' ', iter, model.ess);
        out += iter == 1 ? std::string("\n") : fmt::sprintf("%13.3f\n", change);
        if (platform::pollStopRequest()) {
            model.errcode = E_CANCELED;
            break;
        }
    }
    if (model.errcode == 0) {
        // The fit ran on temporary series that are about to be dropped, so the record is turned
        // back to the given variables. The constant was transformed like the other columns, hence
        // the separate setting of ifc and dfn.
        model.list = reglist;
        model.ifc = cons ? 1 : 0;
        if (model.ifc && !roziv_model_get_item(&model, "effconst")) model.dfn -= 1;
        model.ci = CI_AR;
        const auto y = dset.series(reglist[0]);
        for (std::int64_t t = t1; t <= t2; ++t) {
            double x = 0;
            for (std::int64_t j = 1; j < nreg; ++j) x += model.coeff[at(j - 1)] * dset.value(reglist[at(j)], t);
            // For now uhat holds the regression residual u_t, because later rows add rho_l u_(t-l)
            // to x_t'b; rows must therefore run forward. With x_t'b = 10, one rho of 0.5 and an
            // earlier residual of 2, the fitted value is 11. Near t1 the lags that would leave the
            // sample are skipped.
            model.uhat[at(t)] = y[at(t)] - x;
            for (std::int64_t l = 0; l < nlags; ++l)
                if (t - t1 >= arlist[at(l)]) x += rhomod.coeff[at(l)] * model.uhat[at(t - arlist[at(l)])];
            model.yhat[at(t)] = x;
        }
        // This needs its own loop: final residuals written in the loop above would replace the u
        // values that later rows still read.
        for (std::int64_t t = t1; t <= t2; ++t) model.uhat[at(t)] = y[at(t)] - model.yhat[at(t)];
        VozazovStat_DIZO_describe describe(m_context);
        model.rsq = describe.dizo_corr_rsq(t1, t2, y, model.yhat);
        model.adjrsq = 1 - static_cast<double>(model.nobs - 1) * (1 - model.rsq) / static_cast<double>(model.dfd);
        // model.ess is measured on the transformed dependent variable, so the total sum of squares
        // in F must come from the same series, without its NA rows at the start.
        const auto ty = dset.series(trans0);
        const double mean = describe.dizo_mean(t1, t2, ty);
        double tss = 0;
        for (std::int64_t t = t1; t <= t2; ++t)
            if (!na(ty[at(t)])) tss += (ty[at(t)] - mean) * (ty[at(t)] - mean);
        model.fstt = (tss - model.ess) * static_cast<double>(model.dfd) / (static_cast<double>(model.dfn) * model.ess);
        model.lnL = NA;
        mle_criteria(model, 0);
        model.dw = dwstat(maxlag, model, dset);
        model.rho = rhohat(maxlag, t1, t2, model.uhat);
    }
    // Reached after success and after a break alike; it brings the number of series back to v0.
    dataset_drop_last_variables(dset, dset.v - v0);
    if (model.errcode == 0) {
        roziv_model_add_arinfo(model, maxlag);
        // The count comes first: lags 1 and 4 are stored as {2, 1, 4}. Entry l of rho and sderr
        // goes with the listed lag at position l, not with lag l.
        model.arinfo->arlist = {nlags};
        model.arinfo->arlist.insert(model.arinfo->arlist.end(), arlist.begin(), arlist.end());
        for (std::int64_t l = 0; l < nlags; ++l) {
            model.arinfo->rho[at(l)] = rhomod.coeff[at(l)];
            model.arinfo->sderr[at(l)] = rhomod.sderr[at(l)];
        }
        VozazovStat_DIZO_modelling modelling(m_context);
        modelling.set_model_id(model);
    }
    return model;
}

}  // namespace norvatek
