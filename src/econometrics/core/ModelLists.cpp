// Model lists by command, the dependent variable, ARMA lags and names, and test admissibility.

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "platform/Index.h"

namespace norvatek {
namespace {

// Decodes a model's flat variable list, whose layout depends on the estimation command in `ci`,
// and derives names, lag counts and formulas from it. Lists are indexed from 0 with no leading
// count, and LISTSEP divides their sections. The dependent-variable and regressor getters switch
// on the command; the formula writer builds on the regressor list, and the ARMA counts build on
// the order getters and lag masks. Differencing polynomials are expanded by repeated
// multiplication in one coefficient vector. The admissibility check first consults a table of
// command codes, then the model's own data. No state is kept between calls.
std::int64_t listCount(const RozivList& list) { return static_cast<std::int64_t>(list.size()); }

std::int64_t item(const VozazovStat_DIZO_model& model, const char* key) { return roziv_model_get_int(&model, key); }

// Members from `from` up to the next separator (or the end).
RozivList section(const RozivList& list, std::int64_t from) {
    // A start at or past the end gives an empty list, so callers may pass a position computed from
    // a separator without checking it first.
    RozivList out;
    for (std::int64_t i = from; i < listCount(list) && list[at(i)] != LISTSEP; ++i) out.push_back(list[at(i)]);
    return out;
}

}  // namespace

// Holds for a list such as {5, 0, 7}: dependent variable, constant (series 0) and one regressor.
// The size test comes before list[1] is read, so short lists are rejected without an out-of-range
// access.
int roziv_is_simple_OLS(const VozazovStat_DIZO_model& model) {
    return model.ci == CI_OLS && model.list.size() == 3 && model.list[1] == 0 ? 1 : 0;
}

int roziv_is_arima_model(const VozazovStat_DIZO_model& model) {
    return item(model, "arima_d") > 0 || item(model, "arima_D") > 0 ? 1 : 0;
}

// For commands other than probit and logit the result is 0 whatever the item holds, so callers can
// use it directly as a condition.
std::int64_t ordered_model(const VozazovStat_DIZO_model& model) {
    return model.ci == CI_PROBIT || model.ci == CI_LOGIT ? item(model, "ordered") : 0;
}

std::int64_t arma_depvar_pos(const VozazovStat_DIZO_model& model) {
    const bool seasonal = item(model, "arma_P") || item(model, "arima_D") || item(model, "arma_Q");
    // A seasonal difference sets both flags, so arima_D alone already selects the combined
    // seasonal and differenced layout.
    const bool differenced = item(model, "arima_d") || item(model, "arima_D");
    constexpr std::int64_t plainPos = 4, differencedPos = 5, seasonalPos = 7, seasonalDifferencedPos = 9;
    // The combined case has to be tested first, because either of the single-flag tests below
    // would also accept it.
    if (seasonal && differenced) return seasonalDifferencedPos;
    if (differenced) return differencedPos;
    if (seasonal) return seasonalPos;
    return plainPos;
}

std::int64_t roziv_model_get_depvar(const VozazovStat_DIZO_model& model) {
    const auto yno = item(model, "yno");
    // A stored yno of 1 or more takes precedence over the list. With an empty list the item is
    // returned as it is, which keeps the default branch from reading list[0] of nothing.
    if (yno >= 1 || model.list.empty()) return yno;
    const auto& list = model.list;
    switch (model.ci) {
    case CI_ARELLANO_BOND:
    case CI_DYNAMIC_PANEL: {
        const auto sep = dizo_list_separator_position(list);
        // The dependent variable opens the section after the first separator: in {1, LISTSEP, 5,
        // 0, 7} the separator is at 1 and the result is 5. A separator that ends the list gives 0.
        return sep > 0 && sep + 1 < listCount(list) ? list[at(sep + 1)] : 0;
    }
    case CI_ARMA: {
        const auto pos = arma_depvar_pos(model);
        return pos < listCount(list) ? list[at(pos)] : 0;
    }
    case CI_GARCH:
        return listCount(list) > 3 ? list[3] : 0;
    default:
        return list[0];
    }
}

std::string roziv_model_get_depvar_name(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) {
    if (model.depvar) return *model.depvar;
    return dset.name(model.list.empty() ? 0 : roziv_model_get_depvar(model));
}

// Yields either a list with at least one member or nullopt, never an empty list. Callers such as
// the formula writer rely on this when they read the first element unchecked.
std::optional<RozivList> roziv_model_get_x_list(const VozazovStat_DIZO_model& model) {
    const auto& list = model.list;
    if (list.empty()) return std::nullopt;
    auto nonEmpty = [](RozivList l) -> std::optional<RozivList> {
        if (l.empty()) return std::nullopt;
        return l;
    };
    switch (model.ci) {
    case CI_ARELLANO_BOND:
    case CI_DYNAMIC_PANEL: {
        const auto sep = dizo_list_separator_position(list);
        // Starts two past the separator to skip both it and the dependent variable, and stops at
        // the next separator: {1, LISTSEP, 5, 0, 7, LISTSEP, 9} gives {0, 7}.
        return sep > 0 ? nonEmpty(section(list, sep + 2)) : std::nullopt;
    }
    case CI_GARCH:
        return listCount(list) > 4 ? nonEmpty(RozivList(list.begin() + 4, list.end())) : std::nullopt;
    case CI_GMM:
    case CI_MLE:
    case CI_NLS:
        return std::nullopt;
    case CI_ARMA: {
        const auto pos = arma_depvar_pos(model);
        return pos + 1 < listCount(list) ? nonEmpty(RozivList(list.begin() + pos + 1, list.end())) : std::nullopt;
    }
    default:
        break;
    }
    // Ordered models take everything after the dependent variable; the coefficient count is not
    // consulted for them.
    if (ordered_model(model)) return nonEmpty(RozivList(list.begin() + 1, list.end()));
    // By default the number of regressors is the coefficient count. The commands below replace it,
    // either with the length of the list less the dependent variable or, for Heckit, with the
    // stored base_coeffs item.
    std::int64_t n = model.ncoeff;
    if (model.ci == CI_DURATION || model.ci == CI_LOGIT || model.ci == CI_NEGBIN || model.ci == CI_PANEL)
        n = listCount(list) - 1;
    if (model.ci == CI_HECKIT) n = item(model, "base_coeffs");
    if (n < 1) return std::nullopt;
    // Keeps the copy inside the list when there are more coefficients than listed variables: with
    // ncoeff 4 and the list {5, 0, 7}, n becomes 2 and the result is {0, 7}.
    n = std::min(n, listCount(list) - 1);
    return nonEmpty(RozivList(list.begin() + 1, list.begin() + 1 + n));
}

std::optional<RozivList> roziv_model_get_y_list(const VozazovStat_DIZO_model& model) {
    if (model.list.empty()) return std::nullopt;
    // A bivariate probit has two dependent variables at the head of its list; with a single
    // element it falls through to the one-variable result.
    if (model.ci == CI_BIPROBIT && model.list.size() > 1) return RozivList{model.list[0], model.list[1]};
    return RozivList{model.list[0]};
}

std::optional<RozivList> roziv_model_get_secondary_list(const VozazovStat_DIZO_model& model) {
    const auto sep = dizo_list_separator_position(model.list);
    // Refuses a separator at position 0 as well as a missing one, so a secondary list needs
    // something in front of it.
    if (sep < 1) return std::nullopt;
    return roziv_list_copy_from_pos(model.list, sep + 1);
}

std::int64_t arma_model_nonseasonal_AR_order(const VozazovStat_DIZO_model& model) {
    return model.ci == CI_ARMA && !model.list.empty() ? model.list[0] : 0;
}

std::int64_t arma_model_nonseasonal_MA_order(const VozazovStat_DIZO_model& model) {
    if (model.ci != CI_ARMA) return 0;
    // In a differenced model the element after the AR order is not the MA order, which moves one
    // place on: {2, 3, ...} gives 3 without differencing, {2, 1, 3, ...} gives 3 with it.
    const std::size_t pos = roziv_is_arima_model(model) ? 2 : 1;
    return pos < model.list.size() ? model.list[pos] : 0;
}

namespace {
// The fixed ARMA layout: element 0 the AR order.
std::int64_t armaAROrder(const VozazovStat_DIZO_model& model) { return model.list.empty() ? 0 : model.list[0]; }
}  // namespace

std::int64_t arma_model_max_AR_lag(const VozazovStat_DIZO_model& model) {
    if (model.ci != CI_ARMA) return 0;
    // Differencing lengthens the autoregressive polynomial like extra AR terms, and seasonal terms
    // count arma_pd lags each. With p = 2, d = 1, P = 1, D = 1 and period 12 the longest lag is 2
    // + 1 + 12 * 2 = 27.
    return armaAROrder(model) + item(model, "arima_d") + item(model, "arma_pd") * (item(model, "arma_P") + item(model, "arima_D"));
}

std::int64_t arma_model_max_MA_lag(const VozazovStat_DIZO_model& model) {
    if (model.ci != CI_ARMA) return 0;
    const auto Q = item(model, "arma_Q");
    return arma_model_nonseasonal_MA_order(model) + (Q != 0 ? Q * item(model, "arma_pd") : 0);
}

// Counts the lags actually estimated. Without a mask all k are; with one, only positions holding
// '1' count, and lags beyond a mask shorter than k are treated as left out. For k = 4, "1011"
// gives 3 and "10" gives 1.
std::int64_t arma_included_lags(std::int64_t k, const char* mask) {
    if (!mask) return k;
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < k && mask[i] != '\0'; ++i)
        if (mask[i] == '1') ++n;
    return n;
}

std::int64_t arma_AR_lags(const VozazovStat_DIZO_model& model) {
    if (model.ci != CI_ARMA) return 0;
    const auto* pmask = roziv_model_get_string(&model, "pmask");
    return arma_included_lags(armaAROrder(model), pmask ? pmask->c_str() : nullptr);
}

std::int64_t arma_MA_lags(const VozazovStat_DIZO_model& model) {
    if (model.ci != CI_ARMA) return 0;
    const auto* qmask = roziv_model_get_string(&model, "qmask");
    return arma_included_lags(arma_model_nonseasonal_MA_order(model), qmask ? qmask->c_str() : nullptr);
}

// Seasonal orders are added whole because only the nonseasonal lags can be masked. The constant
// and regressors are not included, unlike in count_coeffs.
std::int64_t arma_model_get_n_arma_coeffs(const VozazovStat_DIZO_model& model) {
    if (model.ci != CI_ARMA) return 0;
    return arma_AR_lags(model) + arma_MA_lags(model) + item(model, "arma_P") + item(model, "arma_Q");
}

std::int64_t count_coeffs(std::int64_t p, const char* pmask, std::int64_t q, const char* qmask, std::int64_t P,
                          std::int64_t Q, std::int64_t r, std::int64_t ifc) {
    return arma_included_lags(p, pmask) + arma_included_lags(q, qmask) + P + Q + r + ifc;
}

// Multiplies the polynomial in c by (1 - L^s) D times and by (1 - L) d times, in place. On entry c
// holds the coefficients for lags 0 to pmax, constant term first.
int ar_coeff_integrate(std::vector<double>& c, std::int64_t d, std::int64_t D, std::int64_t s, std::int64_t pmax) {
    const std::int64_t total = pmax + d + D * s + 1;
    // Sizes the vector for the final degree at once and zero-fills the new places, so the
    // multiplications below can write past the current degree without further resizing.
    c.resize(at(total), 0.0);
    std::int64_t degree = pmax;
    auto multiply = [&](std::int64_t lag) {
        // c(L) (1 - L^lag)
        for (std::int64_t i = degree + lag; i >= lag; --i) c[at(i)] -= c[at(i - lag)];
        degree += lag;
    };
    for (std::int64_t j = 0; j < D; ++j) multiply(s);
    for (std::int64_t j = 0; j < d; ++j) multiply(1);
    return 0;
}

// Gives the weights on past levels that differencing subtracts from the current one, hence the
// change of sign and the dropped lag 0 term. For d = 1, D = 1, s = 4 the polynomial is {1, -1, 0,
// 0, -1, 1} and the result {1, 0, 0, 1, -1}; for d = 2 it is {2, -1}. Without differencing the
// result is empty.
std::vector<std::int64_t> arima_delta_coeffs(std::int64_t d, std::int64_t D, std::int64_t s) {
    const std::int64_t k = d + D * s;
    std::vector<double> c(at(k + 1), 0.0);
    c[0] = 1.0;
    ar_coeff_integrate(c, d, D, s, 0);
    std::vector<std::int64_t> out(at(k));
    for (std::int64_t i = 1; i <= k; ++i) out[at(i - 1)] = -static_cast<std::int64_t>(std::lround(c[at(i)]));
    return out;
}

// Replaces the dependent variable's name and all parameter names. The order is constant, AR,
// seasonal AR, MA, seasonal MA, then regressors. A mask, when given, must hold at least p (or q)
// characters, since it is indexed by lag without a length check.
int roziv_model_add_arma_varnames(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                  std::int64_t yno, std::int64_t p, std::int64_t q, const char* pmask,
                                  const char* qmask, std::int64_t P, std::int64_t Q, std::int64_t r) {
    model.depvar = dset.name(yno);
    std::vector<std::string> names;
    if (model.ifc) names.push_back(dset.name(0));
    // Names keep the lag number rather than the running count: p = 3 with mask "101" gives phi_1
    // and phi_3.
    for (std::int64_t j = 1; j <= p; ++j)
        if (!pmask || pmask[j - 1] == '1') names.push_back(fmt::format("phi_{}", j));
    for (std::int64_t j = 1; j <= P; ++j) names.push_back(fmt::format("Phi_{}", j));
    for (std::int64_t j = 1; j <= q; ++j)
        if (!qmask || qmask[j - 1] == '1') names.push_back(fmt::format("theta_{}", j));
    for (std::int64_t j = 1; j <= Q; ++j) names.push_back(fmt::format("Theta_{}", j));
    const auto pos = std::find(model.list.begin(), model.list.end(), yno);
    // The iterator is advanced only if the search succeeded, since stepping past end() is
    // undefined. The loop then stops after r names or at the end of the list.
    for (auto it = pos == model.list.end() ? pos : pos + 1; it != model.list.end() && r > 0; ++it, --r)
        names.push_back(dset.name(*it));
    model.params = std::move(names);
    return 0;
}

int roziv_model_add_panel_varnames(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                   const RozivList* ulist) {
    model.depvar = dset.name(model.list.empty() ? 0 : model.list[0]);
    // A negative coefficient count is clamped to zero before it becomes a size; the loop below
    // then does nothing.
    model.params.assign(at(std::max<std::int64_t>(model.ncoeff, 0)), std::string());
    std::int64_t j = 0;
    for (std::int64_t i = 0; i < model.ncoeff; ++i) {
        // Coefficients past the end of the list get dset.v, one more than the last series number,
        // which sends them to the numbered ahat branch. Without ulist, the list {5, 0, 3} with
        // four coefficients gives two series names, then ahat_1 and ahat_2.
        const std::int64_t v = i + 1 < listCount(model.list) ? model.list[at(i + 1)] : dset.v;
        if (v < dset.v) {
            model.params[at(i)] = dset.name(v);
        } else {
            ++j;
            const std::int64_t unit = ulist && j < listCount(*ulist) ? (*ulist)[at(j)] : j;
            model.params[at(i)] = fmt::format("ahat_{}", unit);
        }
    }
    return 0;
}

// Compares by relative difference, so 1 and 1 + 1e-12 count as equal. If one argument is zero the
// other's absolute value is tested instead, which avoids dividing by zero. A NaN makes the final
// comparison false and so returns 0.
int xneq(double x, double y) {
    double reldiff;
    if (x == 0.0)
        reldiff = std::fabs(y);
    else if (y == 0.0)
        reldiff = std::fabs(x);
    else if (x > y)
        reldiff = std::fabs((x - y) / y);
    else
        reldiff = std::fabs((y - x) / x);
    return reldiff > 1.5e-12 ? 1 : 0;
}

int model_is_quadratic(const VozazovStat_DIZO_model& model, const RozivList& xlist,
                       const VozazovStat_DIZO_dataset& dset) {
    // The list must read constant, x, x squared. The bounds test precedes the series lookups
    // because a list may name numbers at or beyond dset.v.
    if (xlist.size() < 3 || xlist[1] >= dset.v || xlist[2] >= dset.v) return 0;
    const auto x = dset.series(xlist[1]);
    const auto x2 = dset.series(xlist[2]);
    for (std::int64_t t = std::max<std::int64_t>(model.t1, 0); t <= model.t2 && t < dset.n; ++t) {
        const double xt = x[at(t)];
        // Missing x values are skipped, so they neither confirm nor refute the square.
        if (na(xt)) continue;
        if (xneq(xt * xt, x2[at(t)])) return 0;
    }
    return 1;
}

void VozazovStat_DIZO_modelling::roziv_model_get_fitted_formula(const VozazovStat_DIZO_model& model,
                                                                 std::int64_t xvar,
                                                                 const VozazovStat_DIZO_dataset& dset) {
    static constexpr std::int64_t kCommands[] = {52, 62, 67, 84, 125, 131};
    // Only models with at most three coefficients can be drawn as a curve in one variable, and
    // series 0, the constant, cannot be that variable.
    if (xvar == 0 || model.ncoeff > 3 || std::find(std::begin(kCommands), std::end(kCommands), model.ci) == std::end(kCommands))
        return;
    const auto xlist = roziv_model_get_x_list(model);
    // Guards the b[0] to b[2] reads below, which depend on ncoeff alone.
    if (!xlist || static_cast<std::int64_t>(model.coeff.size()) < model.ncoeff) return;
    const auto& b = model.coeff;
    auto& out = *outputResults;
    if (model.ci == CI_LOGISTIC) {
        const double lmax = roziv_model_get_double(&model, "lmax");
        // The plus sign is added only for a non-negative slope because %g prints its own minus:
        // lmax 1 with coefficients -2 and 0.5 gives 1/(1.0+exp(-(-2+0.5*x))).
        if (model.ifc && model.ncoeff == 2 && listCount(model.list) > 2 && model.list[2] == xvar && !na(lmax))
            out += fmt::sprintf("yformula: %g/(1.0+exp(-(%g%s%g*x)))", lmax, b[0], b[1] >= 0 ? "+" : "", b[1]);
        return;
    }
    const auto& x = *xlist;
    if (!model.ifc) {
        if (model.ncoeff == 1 && x[0] == xvar) out += fmt::format("yformula: {}*x", b[0]);
    } else if (model.ncoeff == 2 && x.size() > 1 && x[1] == xvar) {
        out += fmt::format("yformula: {}+{}*x", b[0], b[1]);
    } else if (model.ncoeff == 3 && x.size() > 2 && x[1] == xvar && model_is_quadratic(model, x, dset)) {
        out += fmt::format("yformula: {}+{}*x+{}*x**2", b[0], b[1], b[2]);
    }
}

// ---- Test command admissibility ---------------------------------------------------------------------------------

int command_ok_for_model(std::int64_t t, std::int32_t o, std::int64_t m) {
    // The rules are tried in order and the first match decides, so a narrow exception must stay
    // above the broader rule that would refuse it.
    auto in = [](std::int64_t x, std::initializer_list<std::int64_t> set) {
        return std::find(set.begin(), set.end(), x) != set.end();
    };
    // Has to precede the next group, which also contains 81 and would turn test 38 down.
    if (t == 38 && m == 81) return 1;
    if (in(m, {46, 75, 81})) {
        if (t == 104 || t == 123) return 1;
        return t == 78 && (o & 0x2000) && m != 75 ? 1 : 0;
    }
    if (m == 10) return t == 104 ? 1 : 0;
    if (t == 1) return in(m, {9, 44, 50, 57}) ? 0 : (m == 84 || !(o & 0x800) ? 1 : 0);
    if (in(t, {13, 20, 49, 65, 99, 103})) return m == 84 ? 1 : 0;
    if (t == 35) return in(m, {7, 9, 27, 50, 57}) ? 0 : 1;
    if (t == 78) {
        // Option bits are examined before the model code, so their order matters when several are
        // set: 0x80 together with 0x4 is judged by the 0x80 rule alone.
        if (o & 0x80) return in(m, {44, 8}) ? 0 : 1;
        if (o & 0x4) return m == 6 ? 1 : 0;
        if (o & 0x2000) return in(m, {29, 50, 68}) ? 0 : 1;
        if (m == 84) return 1;
        if (m == 9) return (o & 0x1) ? 1 : 0;
        if (m == 89) return (o & 0x8000) ? 1 : 0;
        if (m == 125) return (o & (0x1 | 0x400000)) ? 1 : 0;
        return 0;
    }
    if (t == 85) return in(m, {9, 44, 57}) ? 0 : 1;
    if (t == 104) return in(m, {98, 62}) ? 0 : 1;
    if (t == 130) return in(m, {7, 9, 27, 44, 89, 125}) ? 0 : 1;
    // Tests without a rule of their own are admitted for the models that get this far.
    return 1;
}

int model_test_ok(std::int64_t t, std::int32_t o, const VozazovStat_DIZO_model& model,
                  const VozazovStat_DIZO_dataset* dset) {
    // After this lookup each check can only refuse, so a test passes when none of them objects.
    if (!command_ok_for_model(t, o, model.ci)) return 0;
    const bool ar78 = t == 78 && (o & (0x1 | 0x80));
    if (model.missmask && (t == 20 || ar78)) return 0;
    if (model.ncoeff == 1) {
        if (t == 15 || t == 85) return 0;
        if (t == 78 && (o & (0x400000 | 0x40000 | 0x800 | 0x2)) && model.ifc) return 0;
    }
    // A null dataset counts as neither time series nor panel, so tests that need either structure
    // are refused.
    const bool timeSeries = dset && (dset->structure == TIME_SERIES || dset->structure == SPECIAL_TIME_SERIES);
    if (!timeSeries && (t == 20 || t == 99 || ar78)) return 0;
    const bool panel = dset && dset->structure == STACKED_TIME_SERIES;
    if (!panel && (t == 49 || (t == 78 && (o & 0x8000)))) return 0;
    // Needs at least two coefficients besides the constant: ncoeff 3 with a constant passes,
    // ncoeff 2 with one does not.
    if (t == 130 && model.ncoeff - model.ifc < 2) return 0;
    if (t == 78 && (o & 0x4) && (model.opt & 0x8000)) return 0;
    return 1;
}

}  // namespace norvatek
