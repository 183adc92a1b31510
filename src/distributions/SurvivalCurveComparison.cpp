/*
 * Compares survival curves by setting the events a group had against the share it would have had
 * if the groups were alike. survival_curve_test chooses the path by the number of offsets. The
 * group path packs times and statuses into a matrix for survival_diff_fit, which checks the data
 * and marks the stratum ends, survival_diff_kernel then fills the counts and the variance, and
 * groupStatistic reduces them to one number. The other path is oneSampleTest. Both report trouble
 * through the shared message text, and a non-empty message ends the run before a p-value is
 * formed.
 */
#include "distributions/SurvivalCurveComparison.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "distributions/GeneralizedCholesky.h"
#include "distributions/Messages.h"
#include "numerics/DistributionObjects.h"

namespace norvatek {
namespace {

constexpr double kCholeskyTolerance = 2.220446049250313e-16;  // 2^-52

void addMessage(std::string& message, const char* text) {
    message += text;
    message += '\n';
}

// Tied times form one step of the walks; a NaN time is tied with itself, so that every walk moves on.
bool tiedTimes(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

void fill(zoridMatrix<double>& m, double value) {
    for (long i = 0; i < m.nrows(); ++i)
        for (long j = 0; j < m.ncols(); ++j) m[i][j] = value;
}

// Left-continuous Kaplan-Meier estimate of the stratum [first, last]: the survival just before each time.
void kaplanMeier(long first, long last, std::span<const double> time, std::span<const long> status,
                 std::span<double> kaplan) {
    double km = 1.0;
    // Each pass handles one distinct time. Times 1, 2, 2, 3 with statuses 1, 1, 0, 1 store 1,
    // 0.75, 0.75, 0.5: one death among 4 gives 0.75, then one among the 3 left gives 0.75 * 2/3 =
    // 0.5.
    for (long i = first; i <= last;) {
        long deaths = 0;
        long j = i;
        for (; j <= last && tiedTimes(time[j], time[i]); ++j) {
            kaplan[j] = km;
            deaths += status[j];
        }
        const double nrisk = static_cast<double>(last - i + 1);
        km *= (nrisk - static_cast<double>(deaths)) / nrisk;
        i = j;
    }
}

// Walks the stratum [first, last] backward over its distinct times, adding each time's risk set to the
// counts of stratum row `s` and to the variance.
void accumulateStratum(long first, long last, long s, long ngroup, double rho, std::span<const double> time,
                       std::span<const long> status, std::span<const long> group,
                       std::span<const double> kaplan, zoridMatrix<double>& obs, zoridMatrix<double>& exp,
                       zoridMatrix<double>& var, std::vector<double>& risk) {
    std::fill(risk.begin(), risk.end(), 0.0);
    // Going backward lets the risk set grow by addition: whoever was counted at a later time is
    // still under observation at an earlier one, so risk is never rebuilt within a stratum.
    for (long i = last; i >= first;) {
        // Tied times share one Kaplan-Meier value, so the entry at i serves the whole step. With
        // rho 0 the estimate was not computed and must not be read.
        const double w = rho == 0.0 ? 1.0 : std::pow(kaplan[i], rho);
        double deaths = 0.0;
        long j = i;
        for (; j >= first && tiedTimes(time[j], time[i]); --j) {
            const long g = group[j];
            risk[g] += 1.0;
            obs[s][g] += static_cast<double>(status[j]) * w;
            deaths += static_cast<double>(status[j]);
        }
        // j now stands just before the tied block, so this counts the observations from the block
        // to the end of the stratum. With last = 3 and j = 0, three are at risk.
        const double nrisk = static_cast<double>(last - j);
        if (deaths > 0.0) {
            for (long g = 0; g < ngroup; ++g) exp[s][g] += w * deaths * risk[g] / nrisk;
            // With one observation at risk the factor nrisk - 1 is zero, and the division below
            // would give NaN. Such a step adds nothing to the variance.
            if (nrisk > 1.0)
                for (long l = 0; l < ngroup; ++l) {
                    // Hypergeometric variance of the deaths in a group. With 1 and 2 at risk in
                    // two groups and one death at weight 1, a is 1/3 for the first group; its
                    // diagonal gains 1/3 - 1/9 = 2/9 and the entry beside it loses 2/9. Rows thus
                    // sum to zero, which makes the full matrix singular.
                    const double a = w * w * deaths * risk[l] * (nrisk - deaths) / ((nrisk - 1.0) * nrisk);
                    var[l][l] += a;
                    for (long m = 0; m < ngroup; ++m) var[l][m] -= risk[m] * a / nrisk;
                }
        }
        i = j;
    }
}

// The group comparison from the fitted counts: observed minus expected over the groups with a positive
// expected count, the first of them left out, against the matching block of the variance.
void groupStatistic(long ngroup, long nstrat, const zoridMatrix<double>& obs, const zoridMatrix<double>& exp,
                    const zoridMatrix<double>& var, double& chisq, long& df) {
    std::vector<long> kept;
    std::vector<double> diff;
    for (long g = 0; g < ngroup; ++g) {
        double o = 0.0, e = 0.0;
        for (long s = 0; s < nstrat; ++s) {
            o += obs[s][g];
            e += exp[s][g];
        }
        // A group without expected events was never at risk when an event happened, so its
        // variance row is zero and would spoil the solve.
        if (e > 0.0) {
            kept.push_back(g);
            diff.push_back(o - e);
        }
    }
    chisq = 0.0;
    df = static_cast<long>(kept.size()) - 1;
    if (df < 1) return;
    // The differences of the kept groups sum to zero, so the first follows from the rest and
    // leaving it out loses nothing. Expected counts 4.2, 0 and 3.8 keep groups 0 and 2, give df =
    // 1 and leave group 2 to be tested.
    kept.erase(kept.begin());
    diff.erase(diff.begin());
    if (df == 1) {
        const double v = var[kept[0]][kept[0]];
        chisq = v > 0.0 ? diff[0] * diff[0] / v : 0.0;
        return;
    }
    zoridMatrix<double> v(df, df);
    for (long i = 0; i < df; ++i)
        for (long j = 0; j < df; ++j) v[i][j] = var[kept[i]][kept[j]];
    // The statistic is the quadratic form of diff with the inverse of v. The solve overwrites its
    // right-hand side, so it gets a copy and diff stays intact for the final product.
    std::vector<double> solved = diff;
    gchol_decompose(v, df, kCholeskyTolerance);
    gchol_solve(v, df, solved.data());
    for (long i = 0; i < df; ++i) chisq += diff[i] * solved[i];
}

// One sample against its expected survival probabilities: observed events against -sum(log p).
void oneSampleTest(long ngroup, const NumVector<long>& status, double rho, const NumVector<double>& offset,
                   zoridMatrix<double>& obs, zoridMatrix<double>& exp, zoridMatrix<double>& var,
                   double& chisq, std::string& message) {
    obs.resize(1, 1);
    exp.resize(1, 1);
    var.resize(1, 1);
    if (ngroup > 1) {
        addMessage(message, distmsg::kSurvivalOffsetAndGroups);
        return;
    }
    double o = 0.0, e = 0.0, v = 0.0;
    for (long i = 0; i < offset.count(); ++i) {
        const double p = offset[i];
        // Written as a negated range test so that a NaN probability is refused too.
        if (!(p >= 0.0 && p <= 1.0)) {
            addMessage(message, distmsg::kSurvivalOffsetRange);
            return;
        }
        // Probabilities 0.5 and 0.8 add 0.693 and 0.223, so 0.916 events are expected. Two
        // observed events then give (2 - 0.916)^2 / 0.916, about 1.28.
        e -= std::log(p);
        if (i < status.count()) o += static_cast<double>(status[i]);
        if (rho != 0.0) v += (1.0 - std::pow(p, 2.0 * rho)) / (2.0 * rho);
    }
    obs[0][0] = o;
    exp[0][0] = e;
    if (rho != 0.0) {
        // Only the weighted variance is defined here; no statistic is formed from it.
        var[0][0] = v;
        addMessage(message, distmsg::kSurvivalOneSampleRho);
        return;
    }
    var[0][0] = e;
    chisq = e > 0.0 ? (o - e) * (o - e) / e : 0.0;
}

}  // namespace

void survival_diff_kernel(long n, long ngroup, long nstrat, double rho, std::span<const double> time,
                          std::span<const long> status, std::span<const long> group,
                          std::span<const long> endMark, zoridMatrix<double>& obs, zoridMatrix<double>& exp,
                          zoridMatrix<double>& var, std::span<double> kaplan) {
    // The variance is summed over the strata: the stratified test compares the groups within each
    // stratum and adds up the evidence.
    for (long l = 0; l < ngroup; ++l)
        for (long m = 0; m < ngroup; ++m) var[l][m] = 0.0;
    std::vector<double> risk(static_cast<std::size_t>(ngroup), 0.0);
    long first = 0;
    for (long s = 0; s < nstrat && first < n; ++s) {
        // The bound n - 1 closes the final stratum even where its end mark is not set.
        long last = first;
        while (last < n - 1 && endMark[last] == 0) ++last;
        // Rows are cleared just for strata that have observations; rows beyond the last run keep
        // what the caller put there, which is why survival_diff_fit zeroes both matrices first.
        for (long g = 0; g < ngroup; ++g) obs[s][g] = exp[s][g] = 0.0;
        if (rho != 0.0) kaplanMeier(first, last, time, status, kaplan);
        accumulateStratum(first, last, s, ngroup, rho, time, status, group, kaplan, obs, exp, var, risk);
        first = last + 1;
    }
}

void survival_diff_fit(long ngroup, long nstrat, const zoridMatrix<double>& observations,
                       const NumVector<long>& strata, const NumVector<long>& group, zoridMatrix<double>& obs,
                       double rho, zoridMatrix<double>& exp, zoridMatrix<double>& var,
                       NumVector<double>& kaplan, std::string& message) {
    message.clear();
    const long n = observations.nrows();
    if (strata.count() != n || group.count() != n) {
        addMessage(message, distmsg::kSurvivalLengthMismatch);
        return;
    }
    if (ngroup < 2) {
        addMessage(message, distmsg::kSurvivalOneGroup);
        return;
    }
    // The kernel uses the group as an index into risk, obs and exp without checking it again.
    for (long i = 0; i < n; ++i)
        if (group[i] < 0 || group[i] >= ngroup) {
            addMessage(message, distmsg::kSurvivalGroupIndex);
            return;
        }

    std::vector<double> time(static_cast<std::size_t>(n));
    std::vector<long> status(static_cast<std::size_t>(n)), mark(static_cast<std::size_t>(n), 0);
    long runs = n > 0 ? 1 : 0;
    for (long i = 0; i < n; ++i) {
        time[i] = observations[i][0];
        status[i] = static_cast<long>(observations[i][1]);
        // Labels 1, 1, 2, 2, 2 set the marks 0, 1, 0, 0, 1 and count two runs. Refusing a
        // descending label also ensures that no label comes back in a second run.
        if (i > 0 && strata[i - 1] != strata[i]) {
            if (strata[i - 1] > strata[i]) {
                addMessage(message, distmsg::kSurvivalStrataOrder);
                return;
            }
            mark[i - 1] = 1;
            ++runs;
        }
    }
    if (n > 0) mark[n - 1] = 1;
    // The kernel stops after nstrat strata, so surplus runs would silently drop out of the counts.
    if (runs > nstrat) {
        addMessage(message, distmsg::kSurvivalStrataOrder);
        return;
    }

    obs.resize(nstrat, ngroup);
    exp.resize(nstrat, ngroup);
    var.resize(ngroup, ngroup);
    fill(obs, 0.0);
    fill(exp, 0.0);
    kaplan.resize(n);
    survival_diff_kernel(n, ngroup, nstrat, rho, time, status, group.span(), mark, obs, exp, var,
                         kaplan.span());
}

void survival_curve_test(long ngroup, long nstrat, const NumVector<double>& time,
                         const NumVector<long>& status, const NumVector<long>& strata,
                         const NumVector<long>& group, double rho, const NumVector<double>& offset,
                         zoridMatrix<double>& obs, zoridMatrix<double>& exp, double& chisq,
                         zoridMatrix<double>& var, NumVector<double>& kaplan, double& pvalue,
                         std::string& message) {
    message.clear();
    const long n = std::max(time.count(), 0L);
    if (status.count() != n) {
        addMessage(message, distmsg::kSurvivalLengthMismatch);
        return;
    }

    // The one-sample test has one degree of freedom; groupStatistic replaces the value for groups.
    long df = 1;
    if (offset.count() < 2) {
        zoridMatrix<double> observations(n, 3, 0.0);
        for (long i = 0; i < n; ++i) {
            observations[i][0] = time[i];
            observations[i][1] = static_cast<double>(status[i]);
        }
        survival_diff_fit(ngroup, nstrat, observations, strata, group, obs, rho, exp, var, kaplan, message);
        // On this return, and on the others that follow a message, pvalue keeps the value the
        // caller passed in.
        if (!message.empty()) return;
        groupStatistic(ngroup, nstrat, obs, exp, var, chisq, df);
        if (df < 1) {
            chisq = 0.0;
            pvalue = 1.0;
            return;
        }
    } else {
        if (offset.count() != n) {
            addMessage(message, distmsg::kSurvivalLengthMismatch);
            return;
        }
        oneSampleTest(ngroup, status, rho, offset, obs, exp, var, chisq, message);
        if (!message.empty()) return;
    }
    // The upper tail directly, so that small p-values keep their digits.
    Chisqdist chi(static_cast<double>(df));
    // A statistic of 3.84 on one degree of freedom becomes gammq(0.5, 1.92), about 0.05.
    pvalue = chi.gammq(chi.nu / 2.0, chisq / 2.0);
}

}  // namespace norvatek
