#pragma once
// The estimation core of the finite-mixture engine: EM for mixtures of g multivariate normal or t
// components on n entities and p variables, under four covariance structures (1 equal, 2 unrestricted,
// 3 equal diagonal, 4 unrestricted diagonal). Every array lives in one per-run workspace sized to n, p
// and g; the steps set the run's error code (positive: error, negative: warning) and failure flag.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace norvatek::fm {

struct EmControl {
    int covariance = 2;       // 1..4
    int dfOption = 0;         // 0 normal; 1 t, fixed nu; 2 t, unequal nu; 3 t, common nu; 4 t, unequal
                              // nu started from moment estimates
    bool stochastic = false;  // replace the posteriors by a random 0/1 allocation after every E-step
    int fitStage = 1;         // 1 the final fit of a g, 2 a fit from one candidate start
    bool partial = false;     // entities with userLabels >= 0 are classified
    bool accelerate = false;  // Aitken acceleration of the stopping rule
    bool spaceSaving = false;
    int runPhase = 1;      // 1 a fit of the analysis itself, 2 or 3 a refit inside a replicate
    int analysisMode = 2;  // the run's analysis mode (mode 2 adds the warning lines to the trace)
    double tolerance = 1e-6;
    int cap = 500;  // iterations; the histories are sized to it
    // The degrees of freedom carry on from the fit of a start (option 4 then takes no moment estimates).
    bool nuFromStart = false;
};

struct EmWorkspace {
    EmWorkspace(long n, long p, long g);

    long n, p, g;
    std::vector<double> x;        // n x p
    std::vector<double> w;        // n entity weights
    std::vector<double> mu;       // g x p
    std::vector<double> sigma;    // g x p x p
    std::vector<double> winv;     // g x p x p inverses
    std::vector<double> det;      // g
    std::vector<double> logdet;   // g, their logarithms (-inf until a matrix is inverted)
    std::vector<double> pi;       // g
    std::vector<double> nu;       // g
    std::vector<double> tau;      // n x g, posteriors times the entity weight
    std::vector<double> u;        // n x g t weights
    std::vector<double> delta;    // n x g squared Mahalanobis distances
    std::vector<double> density;  // n x (g + 1): component densities, mixture density in column g
    std::vector<int> labels;      // n, -1 for none
    std::vector<int> userLabels;  // n, the classified entities' components (-1 unclassified)
    std::vector<double> L, A;     // log-likelihood and accelerated estimate per iteration (runEM sizes
                                  // them to its cap)
    long error = 0;
    bool failed = false;
    double finalLogLikelihood = 0.0;
    int iterations = 0;               // E-steps run by the last runEM
    bool capReached = false;          // the last runEM stopped at its cap, its tests not met
    std::ostream* log = nullptr;      // the numeric log (trace lines); none when null
    std::function<double()> uniform;  // draws of the stochastic allocation, in (0, 1)

    double& X(long j, long a) { return x[j * p + a]; }
    double& Mu(long i, long a) { return mu[i * p + a]; }
    double& S(long i, long a, long b) { return sigma[(i * p + a) * p + b]; }
    double& W(long i, long a, long b) { return winv[(i * p + a) * p + b]; }
    double& Tau(long j, long i) { return tau[j * g + i]; }
    double& U(long j, long i) { return u[j * g + i]; }
    double& Delta(long j, long i) { return delta[j * g + i]; }
};

// Parameters from the hard grouping `labels` (label -1: no component). Error 21 for an empty component;
// error 4 when a covariance matrix is singular.
void estimatesFromGrouping(EmWorkspace& ws, const EmControl& c, const std::vector<int>& labels);
// Inverts the first `count` covariance matrices into winv and det; returns the largest nullity. A
// singular matrix gets its pseudo-inverse (det unchanged); a failed inversion sets error 1.
long invertCovariances(EmWorkspace& ws, long count);
// Inverts the covariances as the structure shares them: the common matrix once (structures 1 and 3),
// its inverse and determinant copied to every component, or each component's own.
void invertForStructure(EmWorkspace& ws, int covariance);
void eStep(EmWorkspace& ws, const EmControl& c, long k);
void mStep(EmWorkspace& ws, const EmControl& c);
void updateMeansAndCovariances(EmWorkspace& ws, const std::vector<double>& sumTauU,
                               const std::vector<double>& sumTau);
void estimateNu(EmWorkspace& ws, const EmControl& c);
void momentEstimatesOfNu(EmWorkspace& ws);
void stochasticAllocation(EmWorkspace& ws);
// Labels of largest posterior (lowest index on ties; -1 when the row sums below 1e-4); sums receive the
// per-component sums of the largest posteriors.
void impliedGrouping(EmWorkspace& ws, std::vector<double>& sums);
// The iteration loop, up to the allocation of the entities; returns the final log-likelihood and leaves
// the fit in the workspace. The reports that close a final fit are the engine's. Polls the stop request
// (raising StopRequestedError).
double runEM(EmWorkspace& ws, const EmControl& c);

// A log-likelihood (or a statistic of two) as the logs and the test tables print it: three decimals in a
// field of 15, so that values which differ only after their third significant digit print apart (at three
// significant digits every fit of a data set of some hundred entities printed alike, "-1.11e+03").
std::string logLikelihoodField(double value);

}  // namespace norvatek::fm
