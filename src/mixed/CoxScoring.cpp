/*
 * Groups sorted survival data by event time and derives the Cox partial likelihood deviance and
 * the working response and weights from it. cox_setup comes first, since the other functions read
 * its groups and death counts; after that cox_deviance and cox_working can be called for each new
 * eta. Both keep a running risk sum that starts with the first group and loses the observations
 * passed on the way to the next.
 */
#include "mixed/CoxScoring.h"

#include <cmath>

namespace norvatek::additive {

namespace {

// Last observation (1-based) of group j.
Int groupEnd(Int n, Int k, const Int* start, Int j) {
    return j < k ? start[j] - 1 : n;
}

}  // namespace

// A group's range also holds the observations censored before the next event time, hence the test
// on delta.
void cox_death_counts(Int n, Int* deaths, Int k, const Int* start, const Int* delta) {
    for (Int j = 1; j <= k; ++j) {
        Int count = 0;
        for (Int l = start[j - 1]; l <= groupEnd(n, k, start, j); ++l) count += delta[l - 1] == 1;
        deaths[j - 1] = count;
    }
}

void cox_setup(Int n, Int q, const double* time, double* S, double* eta, double* mu, Int& k, const Int* delta,
               Int* start, Int* deaths, double* dtime) {
    for (Int i = 0; i < n; ++i) eta[i] = mu[i] = 0.0;
    for (Int i = 0; i < n * q; ++i) S[i] = 0.0;
    k = 0;
    for (Int i = 1; i <= n; ++i) {
        if (delta[i - 1] != 1) continue;
        // Compares with the observation just before, which works only if events precede censored
        // observations at a tied time. Times 1, 2, 2, 3 with delta 0, 1, 1, 1 give starts 2 and 4
        // and deaths 2 and 1. The test on k also keeps the first observation from reading before
        // the array.
        if (k > 0 && time[i - 1] == time[i - 2]) continue;  // a tied event joins the group before it
        dtime[k] = time[i - 1];
        start[k] = i;
        ++k;
    }
    cox_death_counts(n, deaths, k, start, delta);
}

void cox_eta_sums(Int n, Int k, const double* eta, const Int* start, const Int* delta, double* etasum) {
    for (Int j = 1; j <= k; ++j) {
        double sum = 0.0;
        for (Int l = start[j - 1]; l <= groupEnd(n, k, start, j); ++l)
            if (delta[l - 1] == 1) sum += eta[l - 1];
        etasum[j - 1] = sum;
    }
}

double cox_partial_deviance(Int n, const double* etasum, const Int* start, Int k, const Int* deaths,
                            const Int*, const double* eta, double* expeta) {
    if (k <= 0) return 0.0;
    double risk = 0.0;
    for (Int l = 1; l <= n; ++l) {
        expeta[l - 1] = std::exp(eta[l - 1]);
        if (l >= start[0]) risk += expeta[l - 1];
    }
    double loglik = 0.0;
    for (Int j = 1; j <= k; ++j) {
        if (j > 1)
            for (Int l = start[j - 2]; l < start[j - 1]; ++l) risk -= expeta[l - 1];
        // Tied events share one risk sum. Two events at different times with eta = 0 have risks 2
        // and 1, so the deviance is 2 log 2, about 1.386.
        loglik += etasum[j - 1] - static_cast<double>(deaths[j - 1]) * std::log(risk);
    }
    return -2.0 * loglik;
}

double cox_deviance(Int n, Int k, const double* eta, const Int* start, const Int* delta, const Int* deaths,
                    double* etasum, double* expeta) {
    cox_eta_sums(n, k, eta, start, delta, etasum);
    return cox_partial_deviance(n, etasum, start, k, deaths, delta, eta, expeta);
}

void cox_working(double* z, double* ww, Int n, Int k, const Int* deaths, const double* eta, Int* mark,
                 const Int* start, const Int* delta, double* risk, double* C, double* D, double* score,
                 double* info) {
    for (Int l = 0; l < n; ++l) mark[l] = 0;
    for (Int j = 1; j <= k; ++j) mark[start[j - 1] - 1] = j;

    // Risk sums, removing the observations that leave between consecutive groups.
    if (k > 0) {
        double r = 0.0;
        for (Int l = start[0]; l <= n; ++l) r += std::exp(eta[l - 1]);
        for (Int j = 1; j <= k; ++j) {
            if (j > 1)
                for (Int l = start[j - 2]; l < start[j - 1]; ++l) r -= std::exp(eta[l - 1]);
            risk[j - 1] = r;
        }
    }

    // Cumulative hazard C and its sum of squares D of the groups that start at or before each observation.
    double c = 0.0, d = 0.0;
    for (Int j = 1; j <= k; ++j) {
        c += deaths[j - 1] / risk[j - 1];
        d += deaths[j - 1] / (risk[j - 1] * risk[j - 1]);
    }
    C[n - 1] = c;
    D[n - 1] = d;
    for (Int l = n - 1; l >= 1; --l) {
        C[l - 1] = C[l];
        D[l - 1] = D[l];
        // mark[l] belongs to observation l + 1, so stepping back to observation l takes off the
        // group that starts just after it.
        const Int j = mark[l];
        if (j > 0) {
            C[l - 1] -= deaths[j - 1] / risk[j - 1];
            D[l - 1] -= deaths[j - 1] / (risk[j - 1] * risk[j - 1]);
        }
    }

    for (Int l = 0; l < n; ++l) {
        const double e = std::exp(eta[l]);
        score[l] = delta[l] - e * C[l];
        // Diagonal second derivative of the log partial likelihood. It is at most 0 in exact
        // arithmetic, because e is part of every risk sum counted in C and D, so the weight -info
        // is not negative.
        info[l] = e * e * D[l] - e * C[l];
        if (info[l] == 0.0) {
            z[l] = eta[l];
            ww[l] = 0.0;
        } else {
            // One Newton step per observation. For two events at different times with eta = 0, the
            // first has C = 0.5 and D = 0.25, so score 0.5, info -0.25, z = 2 and weight 0.25; the
            // second gets z = -2 with the same weight.
            z[l] = eta[l] - score[l] / info[l];
            ww[l] = -info[l];
        }
    }
}

}  // namespace norvatek::additive
