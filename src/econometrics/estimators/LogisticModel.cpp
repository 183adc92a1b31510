// The logistic growth curve y = lmax / (1 + exp(-x'b)), fitted by least squares on log(y / (lmax - y)) and
// reported on the original scale; and Fisher's exact test of a 2 x 2 cross table.

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/printf.h>

#include "distributions/FisherExactTest.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VariableLists.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"

namespace norvatek {

using estimator_pieces::at;

// Finds the largest non-missing value in the sample t1..t2 and derives a default limit from it: 1
// for a maximum below 1, 100 for one below 100, otherwise 1.1 times the maximum. So 0.8 gives 1,
// 35 gives 100 and 250 gives 275. A non-positive value returns 1 at once, with *lmax not yet
// written, because its logarithm would not be finite.
int VozazovStat_DIZO_discrete::logistic_ymax_lmax(std::span<const double> y, const VozazovStat_DIZO_dataset& dset,
                                                  double* ymax, double* lmax) {
    *ymax = 0;
    bool any = false;
    for (std::int64_t t = dset.t1; t <= dset.t2; ++t) {
        const double x = y[at(t)];
        if (na(x)) continue;
        if (x <= 0) {
            *outputResults += "Illegal non-positive value of the dependent variable \n";
            return 1;
        }
        *ymax = any ? std::max(*ymax, x) : x;
        any = true;
    }
    *lmax = *ymax < 1 ? 1.0 : *ymax < 100 ? 100.0 : 1.1 * *ymax;
    if (!any) *lmax = 1.0;
    return 0;
}

// Settles the limit the fit uses. NA asks for the default from logistic_ymax_lmax; a given limit
// must lie strictly above the sample maximum, since log(y / (lmax - y)) divides by zero at y =
// lmax. NA as the result means failure, with the message already written.
double VozazovStat_DIZO_discrete::get_real_lmax(std::span<const double> y, const VozazovStat_DIZO_dataset& dset,
                                                double lmax) {
    double ymax = 0, deflmax = 0;
    if (logistic_ymax_lmax(y, dset, &ymax, &deflmax) != 0) return NA;
    if (na(lmax)) return deflmax;
    if (lmax > ymax) return lmax;
    *outputResults += "Invalid value for the maximum of the dependent variable\n";
    return NA;
}

// Appends the transformed dependent as the last series, so it is number dset.v - 1 after the add
// and the caller has to drop it again. With lmax = 100, y = 25 becomes log(25 / 75), about
// -1.0986.
EngineError VozazovStat_DIZO_discrete::make_logistic_depvar(VozazovStat_DIZO_dataset& dset, std::int64_t dv,
                                                            double lmax) {
    if (const auto err = dataset_add_series(dset, 1)) return err;
    const auto y = dset.series(dv);
    auto z = dset.series(dset.v - 1);
    for (std::int64_t t = 0; t < dset.n; ++t) z[at(t)] = na(y[at(t)]) ? NA : std::log(y[at(t)] / (lmax - y[at(t)]));
    return E_OK;
}

// Turns the fit on the transformed series into one reported for y. The covariance matrix is built
// with the sigma of the transformed fit, while the sum of squares and standard error on the
// original scale go under names of their own, ess_orig and sigma_orig.
int VozazovStat_DIZO_discrete::rewrite_logistic_stats(const VozazovStat_DIZO_dataset& dset,
                                                      VozazovStat_DIZO_model& pmod, std::int64_t dv, double lmax) {
    const auto y = dset.series(dv);
    VozazovStat_DIZO_describe describe(m_context);
    pmod.ybar = describe.dizo_mean(pmod.t1, pmod.t2, y);
    pmod.sdy = describe.dizo_stddev(pmod.t1, pmod.t2, y);
    VozazovStat_DIZO_estimate est(m_context);
    est.makevcv(pmod, pmod.sigma);
    double ess = 0;
    for (std::int64_t t = 0; t < static_cast<std::int64_t>(pmod.yhat.size()); ++t) {
        if (na(pmod.yhat[at(t)])) continue;
        // Inverts the transform: a fitted value of -1.0986 with lmax = 100 gives 100 / (3 + 1) =
        // 25.
        pmod.yhat[at(t)] = lmax / (std::exp(-pmod.yhat[at(t)]) + 1);
        pmod.uhat[at(t)] = y[at(t)] - pmod.yhat[at(t)];
        ess += pmod.uhat[at(t)] * pmod.uhat[at(t)];
    }
    // The list has to name the caller's series again, because the temporary one it was fitted on
    // is dropped at the end of logistic_model.
    pmod.list[0] = dv;
    roziv_model_set_double(pmod, "lmax", lmax);
    roziv_model_set_double(pmod, "ess_orig", ess);
    roziv_model_set_double(pmod, "sigma_orig", std::sqrt(ess / static_cast<double>(pmod.dfd)));
    pmod.ci = CI_LOGISTIC;
    ls_criteria(pmod);
    return 0;
}

VozazovStat_DIZO_model VozazovStat_DIZO_discrete::logistic_model(const RozivList& list, double lmax,
                                                                 VozazovStat_DIZO_dataset& dset) {
    // No limit given (NA): the curve takes its default from the data.
    *outputResults += na(lmax) ? std::string("logistic model: lmax = NA\n")
                               : fmt::sprintf("logistic model: lmax = %g\n", lmax);
    VozazovStat_DIZO_model model;
    roziv_model_init(model, &dset);
    if (list.empty()) {
        model.errcode = E_DATA;
        return model;
    }
    // Checked before the dependent is read and before its transform is added as the next series, which
    // would give a member one past the dataset a meaning.
    if (const auto err = check_series_list(list, dset)) {
        model.errcode = err.code();
        return model;
    }
    // The caller's list stays as it is; only the copy has its dependent replaced by the temporary
    // series.
    RozivList copy = list;
    const std::int64_t dv = list[0];
    const double real = get_real_lmax(dset.series(dv), dset, lmax);
    if (na(real)) {
        model.errcode = E_DATA;
        return model;
    }
    if (const auto err = make_logistic_depvar(dset, dv, real)) {
        model.errcode = err.code();
        return model;
    }
    copy[0] = dset.v - 1;
    VozazovStat_DIZO_estimate ols(m_context);
    ols.outputResults = outputResults;
    model = ols.lsq(copy, dset, CI_OLS, LSQ_A);
    if (model.errcode == 0 && !ols.constant_dependent(model, dv, dset, dset.name(dv))) {
        rewrite_logistic_stats(dset, model, dv, real);
        VozazovStat_DIZO_modelling modelling(m_context);
        modelling.set_model_id(model);
    }
    // Reached after a failed fit as well as a good one, so the temporary series does not stay in
    // the dataset. It removes the last series, so nothing may be appended after the transform
    // before this point.
    dataset_drop_last_variables(dset, 1);
    return model;
}

// ---- Fisher's exact test -------------------------------------------------------------------------------------

double VozazovStat_DIZO_discrete::choose(double n, double k) {
    // The product form avoids factorials: choose(5, 2) is 5/2 * 4/1 = 10, and k = 0 leaves the
    // empty product 1.
    double c = 1;
    for (double d = 0; d < k; d += 1) c *= (n - d) / (k - d);
    return c;
}

// Probability of one table given its margins. For the counts 3, 1, 1, 3 it is 4 * 4 / 70, about
// 0.229.
double VozazovStat_DIZO_discrete::table_prob(double a, double b, double c, double d, double n) {
    return choose(a + b, a) * choose(c + d, c) / choose(n, a + c);
}

// Sums the probabilities of the tables with the same margins, indexed by their top-left count. For
// 3, 1, 1, 3 the expected count is 2 and the tables 0..4 weigh 1, 16, 36, 16, 1 out of 70, which
// gives left 69/70, right 17/70 and two-tailed 34/70.
std::array<double, 3> VozazovStat_DIZO_discrete::fisher_tails(const cross_table& tab) {
    const std::int64_t a = tab.counts[0][0], b = tab.counts[0][1], c = tab.counts[1][0], d = tab.counts[1][1];
    // E0 is the expected top-left count: a real division, never an integer one.
    const double E0 = static_cast<double>(tab.rowtotals[0]) * static_cast<double>(tab.coltotals[0]) /
                      static_cast<double>(tab.n);
    // Table probabilities in log space: the products of binomial coefficients overflow for large tables.
    const NoncentralHypergeometric H(a + c, b + d, a + b);
    const std::vector<double> P = H.density(1.0);
    auto prob = [&](std::int64_t x) { return P[at(x - H.lo())]; };
    // Ties with the observed table within a relative 1e-7 count as no more likely.
    const double P0 = prob(a), tie = P0 * (1 + 1e-7);
    const double ad = static_cast<double>(a);
    double PL = P0, PR = P0, P2 = P0;
    // Lowering the top-left count by one also lowers the bottom-right one, so min(a, d) steps are
    // possible before a cell would go negative; going up, b and c set the bound.
    for (std::int64_t x = a - 1; x >= a - std::min(a, d); --x) {
        const double Pi = prob(x);
        if (Pi <= tie) {
            PL += Pi;
            P2 += Pi;
        } else if (ad > E0) {
            PL += Pi;
        }
    }
    for (std::int64_t x = a + 1; x <= a + std::min(b, c); ++x) {
        const double Pi = prob(x);
        if (Pi <= tie) {
            PR += Pi;
            P2 += Pi;
        } else if (ad < E0) {
            PR += Pi;
        }
    }
    // Rounding in the sums can carry a tail slightly above 1, hence the cap.
    return {std::min(PL, 1.0), std::min(PR, 1.0), std::min(P2, 1.0)};
}

EngineError VozazovStat_DIZO_discrete::fishers_exact_test(const cross_table& tab, PRN*) {
    if (tab.rows != 2 || tab.cols != 2) return E_DATA;
    const auto [PL, PR, P2] = fisher_tails(tab);
    *outputResults += fmt::sprintf("\n%s:\n", "Fisher's Exact Test");
    *outputResults += fmt::sprintf("  Left:   P-value = %g\n", PL);
    *outputResults += fmt::sprintf("  Right:  P-value = %g\n", PR);
    *outputResults += fmt::sprintf("  2-Tail: P-value = %g\n", P2);
    *outputResults += "\n";
    return E_OK;
}

}  // namespace norvatek
