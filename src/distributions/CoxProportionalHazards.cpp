/*
 * Fits the proportional-hazards model from the caller's starting beta by trying a Newton step and
 * judging each trial by its log partial likelihood. cox_fit_newton centres the covariates and
 * wraps the caller's arrays in one CoxData; evaluate reads that and rewrites score and information
 * at every trial. An accepted trial becomes beta and yields the next step through solveStep, which
 * factors a copy of the information. invertInformation overwrites the information itself, so it
 * runs only when no further step is to be solved.
 */
#include "distributions/CoxProportionalHazards.h"

#include <algorithm>
#include <cmath>

#include "distributions/GeneralizedCholesky.h"

namespace norvatek {
namespace {

// Views of the caller's arrays, not copies: they must outlive this object, and empty offset or
// weights stand for 0 and 1.
struct CoxData {
    std::span<const double> time;
    std::span<const long> status;
    const zoridMatrix<double>& covar;
    std::span<const double> offset, weights;
    std::span<const long> endMark;

    long n() const { return static_cast<long>(time.size()); }
    double weight(long i) const { return weights.empty() ? 1.0 : weights[i]; }
    double eta(long i, const std::vector<double>& beta) const {
        double value = offset.empty() ? 0.0 : offset[i];
        for (std::size_t k = 0; k < beta.size(); ++k) value += beta[k] * covar[i][static_cast<long>(k)];
        return value;
    }
};

// Tied times share one risk set; a NaN time is tied with itself, so that the walk moves on.
bool tied(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Log partial likelihood, score and information at beta. Each stratum is walked backward so that the
// risk-set sums grow by the observations of each distinct time; the events of a time share its sums.
double evaluate(const CoxData& data, const std::vector<double>& beta, std::vector<double>& score,
                zoridMatrix<double>& imat) {
    const long nvar = static_cast<long>(beta.size());
    std::fill(score.begin(), score.end(), 0.0);
    for (long i = 0; i < nvar; ++i)
        for (long j = 0; j < nvar; ++j) imat[i][j] = 0.0;
    std::vector<double> a(static_cast<std::size_t>(nvar)), cmat(static_cast<std::size_t>(nvar * nvar));
    double loglik = 0.0;
    for (long last = data.n() - 1; last >= 0;) {
        // A stratum is found from the mark of the observation before it, so endMark 0, 1, 0, 1
        // gives the ranges 2 to 3 and then 0 to 1. The mark of the very last observation is not
        // read.
        long first = last;
        while (first > 0 && data.endMark[first - 1] == 0) --first;
        double denom = 0.0;
        std::fill(a.begin(), a.end(), 0.0);
        std::fill(cmat.begin(), cmat.end(), 0.0);
        for (long i = last; i >= first;) {
            long j = i;
            double deaths = 0.0;
            // The whole tied group enters the sums before any of its events is charged. With times
            // 1, 2, 2, 3 both events at 2 see a denom over three observations.
            for (; j >= first && tied(data.time[j], data.time[i]); --j) {
                const double eta = data.eta(j, beta);
                const double risk = std::exp(eta) * data.weight(j);
                denom += risk;
                for (long k = 0; k < nvar; ++k) {
                    a[k] += risk * data.covar[j][k];
                    for (long l = 0; l <= k; ++l)
                        cmat[k * nvar + l] += risk * data.covar[j][k] * data.covar[j][l];
                }
                if (data.status[j] != 0) {
                    deaths += data.weight(j);
                    loglik += data.weight(j) * eta;
                    for (long k = 0; k < nvar; ++k) score[k] += data.weight(j) * data.covar[j][k];
                }
            }
            // A time with censored observations only enlarges the risk set for earlier times.
            if (deaths > 0.0) {
                loglik -= deaths * std::log(denom);
                for (long k = 0; k < nvar; ++k) {
                    const double mean = a[k] / denom;
                    score[k] -= deaths * mean;
                    // Weighted covariance of covariates k and l over the risk set, once per unit
                    // of deaths. Two subjects of risk 1 with covariate 0 and 1 give denom 2, a 1,
                    // cmat 1, mean 0.5 and so (1 - 0.5) / 2 = 0.25. Only the lower triangle is
                    // summed; it is mirrored at the end.
                    for (long l = 0; l <= k; ++l)
                        imat[k][l] += deaths * (cmat[k * nvar + l] - mean * a[l]) / denom;
                }
            }
            i = j;
        }
        last = first - 1;
    }
    for (long k = 0; k < nvar; ++k)
        for (long l = 0; l < k; ++l) imat[l][k] = imat[k][l];
    return loglik;
}

// The Newton step imat^-1 score through a generalised Cholesky factor of a copy of imat.
long solveStep(const zoridMatrix<double>& imat, const std::vector<double>& score, double toler,
               std::vector<double>& step) {
    zoridMatrix<double> factor = imat;
    const long nvar = static_cast<long>(score.size());
    const long rank = gchol_decompose(factor, nvar, toler);
    step = score;
    gchol_solve(factor, nvar, step.data());
    return rank;
}

// Replaces the information matrix by its (generalised) inverse; returns the signed rank.
long invertInformation(zoridMatrix<double>& imat, double toler) {
    const long rank = gchol_decompose(imat, imat.nrows(), toler);
    gchol_inverse(imat, imat.nrows());
    return rank;
}

}  // namespace

CoxFitResult cox_fit_newton(long maxiter, std::span<const double> time, std::span<const long> status,
                            zoridMatrix<double>& covar, std::span<const double> offset,
                            std::span<const double> weights, std::span<const long> endMark, double eps,
                            double tolerChol, std::vector<double>& beta) {
    const long n = static_cast<long>(time.size());
    const long nvar = static_cast<long>(beta.size());
    CoxFitResult result;
    result.means.assign(static_cast<std::size_t>(nvar), 0.0);
    // Centring shifts every eta by the same constant, which cancels between the event terms and
    // log(denom). It leaves beta unchanged and keeps the exponentials moderate.
    for (long k = 0; k < nvar; ++k) {
        for (long i = 0; i < n; ++i) result.means[k] += covar[i][k];
        if (n > 0) result.means[k] /= static_cast<double>(n);
        for (long i = 0; i < n; ++i) covar[i][k] -= result.means[k];
    }
    const CoxData data{time, status, covar, offset, weights, endMark};
    result.score.assign(static_cast<std::size_t>(nvar), 0.0);
    result.imat.resize(nvar, nvar);

    result.loglikStart = result.loglikEnd = evaluate(data, beta, result.score, result.imat);
    std::vector<double> step;
    result.flag = solveStep(result.imat, result.score, tolerChol, step);
    // Score test: score' imat^-1 score, which needs both still at the starting beta.
    for (long k = 0; k < nvar; ++k) result.sctest += result.score[k] * step[k];

    std::vector<double> newBeta(beta.size());
    for (long k = 0; k < nvar; ++k) newBeta[k] = beta[k] + step[k];
    for (long iter = 1; iter <= maxiter; ++iter) {
        result.iterations = iter;
        const double loglik = evaluate(data, newBeta, result.score, result.imat);
        // A rejected trial uses up an iteration but leaves beta and loglikEnd alone. From beta 0 a
        // trial of 2 is followed by 1, then 0.5.
        if (loglik < result.loglikEnd) {
            // Overshot: go half way back towards the last accepted beta.
            for (long k = 0; k < nvar; ++k) newBeta[k] = (newBeta[k] + beta[k]) / 2.0;
            continue;
        }
        // Must be computed before loglikEnd is overwritten. Going from -100 to -99.99 is a
        // relative change of about 0.0001.
        const bool converged = std::fabs(1.0 - result.loglikEnd / loglik) <= eps;
        beta = newBeta;
        result.loglikEnd = loglik;
        if (converged) {
            result.flag = invertInformation(result.imat, tolerChol);
            return result;
        }
        result.flag = solveStep(result.imat, result.score, tolerChol, step);
        for (long k = 0; k < nvar; ++k) newBeta[k] = beta[k] + step[k];
    }
    // No step asked for, or the iteration limit reached: the information at the last evaluation is
    // inverted all the same.
    const long rank = invertInformation(result.imat, tolerChol);
    // With maxiter 0 the loop is skipped, so imat is the inverse at the starting beta and the flag
    // is its rank.
    result.flag = maxiter > 0 ? 1000 : rank;
    return result;
}

}  // namespace norvatek
