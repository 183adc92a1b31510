// The texts of an additive-model fit: the fit summary with a test of each smooth term, and the two
// plotting tables.

#include <fmt/printf.h>

#include <cmath>
#include <map>

#include "mixed/AdditiveModel.h"
#include "mixed/BSplines.h"
#include "mixed/CoxScoring.h"
#include "mixed/FamiliesAndLinks.h"
#include "mixed/Messages.h"
#include "numerics/PValueCalculator.h"
#include "platform/Alert.h"

namespace norvatek::additive {

namespace {

// sqrt(scale v) as sqrt(scale) sqrt(v): the product of a scale in the squared units of the response and a
// variance factor in the inverse squared units of a predictor leaves the range of doubles long before the
// standard error does (a response near 1e-100 on a predictor near 1e100). 0 where v is not positive.
double standardError(double scale, double v) {
    // A NaN in either argument fails its comparison and gives 0 as well, so the square roots never
    // see a negative or NaN value. Callers take a result of 0 as "no standard error" and print a z
    // score of 0 instead of dividing by it.
    return v > 0.0 && scale > 0.0 ? std::sqrt(scale) * std::sqrt(v) : 0.0;
}

// 1.96 in single precision: the half-width of the pointwise bands in standard errors.
constexpr double kBand = 1.9600000381469727;

// k counts from 1, as column numbers do throughout the state. A number outside the list yields the
// static empty string, which outlives the call, so returning a reference is sound and the printed
// field is just padded with blanks.
const std::string& label(const std::vector<std::string>& labels, Int k) {
    static const std::string none;
    return k >= 1 && k <= static_cast<Int>(labels.size()) ? labels[static_cast<std::size_t>(k - 1)] : none;
}

// Model columns reported: all but the intercept column, which is the last one when fitted.
Int reported(const AdditiveFitContext& ctx, const AdditiveState& s) { return ctx.intercept ? s.p - 1 : s.p; }

// The proportional hazards model has no intercept in its partial likelihood, so even with
// ctx.intercept set it gets no intercept row, no degree of freedom for one and no covariance with
// one.
bool interceptRow(const AdditiveFitContext& ctx) { return ctx.intercept && ctx.family != "cox"; }

// The smooth term (0-based) whose variable is model column k, or -1 for a linear column.
Int smoothTermOf(const AdditiveState& s, Int k) {
    // termvar holds model column numbers from 1, so k must be 1-based, while the returned t is
    // 0-based and can be used directly as t * n + i into S, var and match.
    for (Int t = 0; t < s.q; ++t)
        if (s.termvar[t] == k) return t;
    return -1;
}

// The deviance of the fit without smooth term l.
double devianceWithout(const AdditiveFitContext& ctx, const AdditiveState& s, Int l) {
    // Nothing is refitted: the smooth part of term l is taken out of the fitted predictor and the
    // deviance is evaluated again. The linear part, beta times the column, stays in eta, so the
    // caller's test concerns the curvature of the term and not its whole effect. Working on copies
    // of eta and mu leaves the state intact for the rows and tables still to be printed.
    const Int n = s.n;
    std::vector<double> eta(s.eta, s.eta + n), mu(s.mu, s.mu + n);
    for (Int i = 0; i < n; ++i) eta[static_cast<std::size_t>(i)] -= s.S[l * n + i];
    if (ctx.family == "cox") {
        std::vector<Int> start(static_cast<std::size_t>(n)), deaths(static_cast<std::size_t>(n));
        std::vector<double> dtime(static_cast<std::size_t>(n)), etasum(static_cast<std::size_t>(n)),
            expeta(static_cast<std::size_t>(n)), S0(static_cast<std::size_t>(n)), e0(static_cast<std::size_t>(n)),
            m0(static_cast<std::size_t>(n));
        Int k = 0;
        // The risk-set bookkeeping is rebuilt in local arrays. S0, e0, m0 and dtime are needed
        // just for this call; k, start and deaths go on to the deviance.
        cox_setup(n, 1, s.y, S0.data(), e0.data(), m0.data(), k, s.censor_codes, start.data(), deaths.data(),
                  dtime.data());
        return cox_deviance(n, k, eta.data(), start.data(), s.censor_codes, deaths.data(), etasum.data(), expeta.data());
    }
    // The means must be recomputed from the reduced eta before the deviance is taken, since the
    // copied mu still belongs to the full fit.
    inverse_link(n, eta.data(), mu.data(), ctx.link);
    return family_deviance(n, mu.data(), s.y, s.w, s.den, ctx.family);
}

}  // namespace

double chi_square_cdf(double x, double df) {
    // Written as negated comparisons so that a NaN also returns 0. A deviance change that is zero
    // or negative therefore gives a p-value of 1 in the summary.
    if (!(x > 0.0) || !(df > 0.0)) return 0.0;
    // The calculator takes the degrees of freedom first, the reverse of this function's own
    // argument order.
    return PValueCalculator().chisq_cdf(df, x);
}

// Must run before the two plotting tables: it stores the scale, the intercept coefficient and the
// degrees of freedom of the smooth columns in s, and those functions read them from there. On an
// unknown family or link it returns -1 after an alert, with the lines written so far left in out.
Int print_fit_summary(const AdditiveFitContext& ctx, AdditiveState& s, const AdditiveLabels& labels,
                      std::string& out) {
    // The notes of the set-up stay above the summary.
    out += "\tFITTED RESULTS FOR GENERALIZED LINEAR MODEL\n";
    out += "\t\t----------------------------\n";
    out += "   ***********FIT SUMMARY***********          \n";
    // The degrees of freedom of a smooth term replace the entry of its model column; linear
    // columns keep what they had. With termvar[0] = 3, df[0] goes to term_df[2]. This has to
    // precede the sum below.
    for (Int l = 0; l < s.q; ++l) s.term_df[s.termvar[l] - 1] = s.df[l];
    const Int pr = reported(ctx, s);
    double T = 0.0;
    for (Int k = 0; k < pr; ++k) T += s.term_df[k];
    if (interceptRow(ctx)) T += 1.0;
    // Residual degrees of freedom are n less the model total, less one per observation of zero
    // weight, which adds no information. With n = 100, a linear column of 1, a smooth of 4 and an
    // intercept, T = 6 and R = 94; two zero weights bring R to 92.
    double R = static_cast<double>(s.n) - T;
    for (Int i = 0; i < s.n; ++i)
        if (s.w[i] == 0.0) R -= 1.0;
    const std::string& family = ctx.family;
    const double dev = s.fit.dev;
    // Gaussian and gamma fits estimate the dispersion from the residual deviance, so a deviance of
    // 12 on 24 degrees of freedom gives 0.5. The other families have it fixed at 1.
    s.fit.scale = family == "gaussian" || family == "gamma" ? dev / R : 1.0;
    const double scale = s.fit.scale;
    out += "*********************************************************\n";
    out += fmt::sprintf("  Final deviance=  %10.5f \n  Residual degrees of freedom=  %10.5f\n", dev, R);
    static const std::map<std::string, const char*> families = {{"binomial", " Binomial additive model \n"},
                                                                 {"gaussian", "  Gaussian additive model \n"},
                                                                 {"cox", "  Additive proportional hazards model "},
                                                                 {"gamma", "  Gamma additive model \n"},
                                                                 {"poisson", "  Poisson additive model \n"}};
    // The proportional hazards model has an entry with empty text so that it passes the lookup
    // below without printing a link line.
    static const std::map<std::string, const char*> links = {{"identity", "  Identity link \n"},
                                                             {"logit", " Logit link \n"},
                                                             {"logarithmic", "  Logarithmic link \n"},
                                                             {"inverse", "  Inverse link \n"},
                                                             {"cox", ""}};
    const auto f = families.find(family);
    if (f == families.end()) {
        platform::alert(mixedmsg::kModelSpecificationTitle, mixedmsg::kFamilyErrorDeviance);
        return -1;
    }
    out += f->second;
    const auto l = links.find(ctx.link);
    if (l == links.end()) {
        platform::alert(mixedmsg::kModelSpecificationTitle, "  Error in link specification ");
        return -1;
    }
    out += l->second;
    out += fmt::sprintf("  Response variable ....: %20s\n", label(labels.columns, s.responseColumn));
    if (family == "binomial")
        out += s.denominatorColumn != 0
                   ? fmt::sprintf("  Binomial denominator...: %20s\n", label(labels.columns, s.denominatorColumn))
                   : std::string("  Bernoulli response  \n");
    out += fmt::sprintf("  Number of observations:  %9ld\n", static_cast<long>(s.n));
    out += fmt::sprintf("  Deviance =  %10.5f \n  #iterations= %3ld  \n  #smooths/variable= %4ld\n", dev,
                        static_cast<long>(s.fit.iter), static_cast<long>(s.fit.bfiter));
    if (!s.fit.converged) out += fmt::sprintf(mixedmsg::kAdditiveNotConverged, static_cast<long>(s.fit.iter));
    if (s.fit.meansAtZero > 0)
        out += fmt::sprintf(mixedmsg::kMeansAtZero, static_cast<long>(s.fit.meansAtZero));
    out += fmt::sprintf("  Average deviance =  %10.5f\n", dev / static_cast<double>(s.n));
    out += fmt::sprintf("  df of deviance=   %10.5f\n   scale estimate=   %10.5f\n", R, scale);
    // The share of the null deviance that the model removes, in percent: a null deviance of 200
    // and a final one of 50 print 75.
    out += fmt::sprintf("  R squared =  %10.5f, is the percent of a null deviance of: %10.5f\n",
                        (s.fit.dev0 - dev) * 100.0 / s.fit.dev0, s.fit.dev0);
    out += "**********************************************************\n";
    out += " variable   df    coef    st err    z score   pval   name\n";
    out += " -------   ----   -----    -----     ------   ----   -----\n";
    const Int p = s.p;
    // Entry of the p x p covariance, column by column, with 1-based indices. The values are free
    // of the scale, so each use has to bring it in.
    const auto cv = [&](Int a, Int b) { return s.cov[(a - 1) + (b - 1) * p]; };
    if (ctx.intercept) {
        // The intercept is the last model column, hence index p - 1 here and cv(p, p) for its
        // variance.
        s.interceptCoefficient = s.beta[p - 1];
        if (family != "cox") {
            const double se = standardError(scale, cv(p, p));
            out += fmt::sprintf("0              1     %10.3f %10.3f %10.3f      --         intercept \n",
                                s.interceptCoefficient, se, se > 0.0 ? s.interceptCoefficient / se : 0.0);
        }
    }
    for (Int k = 1; k <= pr; ++k) {
        const double se = standardError(scale, cv(k, k));
        const double z = se > 0.0 ? s.beta[k - 1] / se : 0.0;
        // Two numberings meet here: k is the model column and indexes the term labels, c is the
        // data column and indexes the column labels. Indicator columns of one factor have
        // different k but the same c.
        const Int c = s.term_column[k - 1];
        const Int term = smoothTermOf(s, k);
        if (term < 0) {
            out += fmt::sprintf("%2ld %20s \t%7.2f %10.3f %10.3f %10.3f    --      %20s\n", static_cast<long>(c),
                                label(labels.terms, k), s.term_df[k - 1], s.beta[k - 1], se, z,
                                label(labels.columns, c));
            continue;
        }
        // The rise in deviance when the smooth part is dropped, in units of the scale, is referred
        // to a chi-square with the term's degrees of freedom. A rise from 40 to 46 with scale 2
        // gives x = 3.
        const double x = (devianceWithout(ctx, s, term) - dev) / scale;
        const double pval = 1.0 - chi_square_cdf(x, s.df[term]);
        out += fmt::sprintf("%2ld %20s \t%7.2f  %10.4f %10.4f %10.4f %10.4f %20s\n", static_cast<long>(c),
                            label(labels.terms, k), s.term_df[k - 1], s.beta[k - 1], se, z, pval,
                            label(labels.columns, c));
    }
    out += fmt::sprintf("            ---Total df:--       %10.3f\n", T);
    if (!s.omitted.empty()) {
        out += mixedmsg::kOmittedCollinear;
        for (const auto& name : s.omitted) out += " " + name;
        out += " \n";
    }
    return 0;
}

void print_plotting_info(const AdditiveFitContext& ctx, const AdditiveState& s, const AdditiveLabels& labels,
                         std::string& out) {
    const Int n = s.n, p = s.p;
    const double scale = s.fit.scale;
    out += "************************************\n";
    out += " ***PLOTTING INFORMATION*** \n";
    out += "************************************\n";
    out += "  Partial res for jth smooth term is res+smooth(match(.,j),j)\n";
    out += "  y  \tmuhat \tres      \tstand res  \tmatch matrix for smooth terms \n";
    out += " *** \t***** \t***      \t*********  \t **************************** \n";
    for (Int i = 0; i < n; ++i) {
        // For the proportional hazards model the weights are taken from ww as the fit left them;
        // for the other families they are recomputed at the final means.
        const double u = ctx.family == "cox" ? s.ww[i] : working_weight(s.w[i], s.mu[i], s.den[i], ctx.family, ctx.link);
        // The working residual: z and eta are both on the scale of the linear predictor, so it can
        // be added to a fitted term to form a partial residual.
        const double r = s.z[i] - s.eta[i];
        out += fmt::sprintf("%f\t%f\t%f\t%f", s.y[i] * s.den[i], s.mu[i] * s.den[i], r, u > 0.0 ? std::sqrt(u) * r : 0.0);
        for (Int j = 0; j < s.q; ++j) out += fmt::sprintf("\t%ld", static_cast<long>(s.match[j * n + i]));
        out += "\n";
    }
    const auto cv = [&](Int a, Int b) { return s.cov[(a - 1) + (b - 1) * p]; };
    if (interceptRow(ctx))
        out += fmt::sprintf("   intercept:   %10.4f   standard error:  %10.4f\n", s.interceptCoefficient,
                            standardError(scale, cv(p, p)));
    else
        out += fmt::sprintf("  intercept:  %10.4f   standard error:  %10.4f\n", 0.0, 0.0);
    for (Int k = 1; k <= reported(ctx, s); ++k) {
        const Int c = s.term_column[k - 1];
        const double* x = s.X + (k - 1) * n;
        // Role 1 marks a plain numeric column. Otherwise the role is 100 plus the number of
        // levels, so 103 is a factor with three levels, whose indicators stand for levels 2 and 3.
        if (s.column_role[c - 1] == 1) {
            out += fmt::sprintf("%20s  dof:  %9.2f \n", label(labels.columns, c), s.term_df[k - 1]);
        } else {
            // The level the indicator stands for, whatever columns were left out before it and whatever
            // factors came before.
            const Int L = s.column_role[c - 1] - 100;
            const Int level = s.level[static_cast<std::size_t>(k - 1)];
            out += fmt::sprintf(" %20s  %6ld  %6ld   dof:   %9.2f\n", label(labels.columns, c), static_cast<long>(level),
                                static_cast<long>(L), s.term_df[k - 1]);
        }
        // Each term is shown centred at the weighted mean of its column, so the linear part is
        // zero there. The coordinates table centres the same way, which keeps the two tables in
        // agreement.
        const double xbar = weighted_mean(n, x, s.w);
        const Int term = smoothTermOf(s, k);
        if (term >= 0) {
            const Int nu = s.term_count[term];
            // One output row of four values per distinct abscissa of the term. Observations
            // sharing a match number write the same row and the last one stands.
            std::vector<double> rows(static_cast<std::size_t>(4 * nu), 0.0);
            for (Int i = 0; i < n; ++i) {
                const Int g = s.match[term * n + i];
                if (g < 1 || g > nu) continue;
                const double smooth = (x[i] - xbar) * s.beta[k - 1] + s.S[term * n + i];
                // With scale 4 and variance factor 0.25 the standard error is 2 * 0.5 = 1, and the
                // band reaches 1.96 to either side of the curve.
                const double half = kBand * standardError(scale, s.var[term * n + i]);
                double* row = rows.data() + 4 * (g - 1);
                row[0] = x[i];
                row[1] = smooth;
                row[2] = smooth - half;
                row[3] = smooth + half;
            }
            out += "  abscissa \t smooth \t lower \t upper \n";
            out += "  ******** \t ****** \t ***** \t ******\n";
            for (Int g = 0; g < nu; ++g) {
                const double* row = rows.data() + 4 * g;
                out += fmt::sprintf("%f\t%f\t%f\t%f\n", row[0], row[1], row[2], row[3]);
            }
        } else {
            double lo = 1e10, hi = -1e10;
            for (Int i = 0; i < n; ++i) {
                lo = std::min(lo, x[i]);
                hi = std::max(hi, x[i]);
            }
            out += "variable number  slope   standard-error  cov with intcp  min      max \n";
            // A linear term needs no curve: slope, its error, covariance with the intercept and
            // the range are enough to draw the line and its band.
            out += fmt::sprintf("%3ld         %10.4f  %10.4f   %10.4f   %10.4f   %10.4f\n", static_cast<long>(c),
                                s.beta[k - 1], standardError(scale, cv(k, k)), interceptRow(ctx) ? scale * cv(k, p) : 0.0,
                                lo, hi);
        }
    }
}

void print_plot_coordinates(const AdditiveFitContext& ctx, const AdditiveState& s, const AdditiveLabels& labels,
                            std::string& out) {
    const Int n = s.n, p = s.p;
    const double scale = s.fit.scale;
    out += "\n Plotting coordinates for Predictors -  \nLower and upper bound are: yhat(x)-1.96se   yhat(x)+1.96se\n "
           "partial residual= residual + smooth param";
    out += "========================================\n";
    out += "abscissa \tpredicted(yhat)  \tlower bound \tupper bound  \tpartial residual\n";
    out += "===== \t========= \t========= \t=========  \t=========\n";
    for (Int k = 1; k <= reported(ctx, s); ++k) {
        const Int c = s.term_column[k - 1];
        const double* x = s.X + (k - 1) * n;
        out += fmt::sprintf("%s:\n", label(labels.columns, c));
        const double xbar = weighted_mean(n, x, s.w);
        const Int term = smoothTermOf(s, k);
        // One row per observation in data order, ties included, unlike the plotting information,
        // which lists each distinct abscissa once; partial residuals differ between observations
        // with equal x.
        for (Int i = 0; i < n; ++i) {
            double yhat = (x[i] - xbar) * s.beta[k - 1], se = 0.0;
            if (term >= 0) {
                yhat += s.S[term * n + i];
                se = standardError(scale, s.var[term * n + i]);
            } else {
                // A straight line through the centre has an error proportional to the distance
                // from it: zero at the mean, and at x - xbar = -2 with a slope error of 0.5 it is
                // 1. The absolute value keeps the lower bound below the upper one left of the
                // mean.
                se = std::abs(x[i] - xbar) * standardError(scale, s.cov[(k - 1) + (k - 1) * p]);
            }
            out += fmt::sprintf("%f\t%f\t%f\t%f\t%f\n", x[i], yhat, yhat - kBand * se, yhat + kBand * se,
                                yhat + s.z[i] - s.eta[i]);
        }
    }
}

}  // namespace norvatek::additive
