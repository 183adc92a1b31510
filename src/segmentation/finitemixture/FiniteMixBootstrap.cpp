// Resampling: the parametric bootstrap of the likelihood-ratio statistic of g against g + 1 components, the
// bootstrap standard errors by resampling, weighted likelihood or parametric samples, the standard-error
// report, and the samplers (resampling weights, random likelihood weights, parametric samples from the
// fitted normal mixture with the normal deviates of Marsaglia and Bray, 1964).

#include <algorithm>
#include <cmath>
#include <iomanip>

#include "platform/Alert.h"
#include "platform/StatusLine.h"
#include "segmentation/finitemixture/FiniteMixEngine.h"
#include "segmentation/finitemixture/FiniteMixErrors.h"

namespace norvatek {

// Draws bootstrap samples from a fitted mixture, refits them, and condenses the refits into a
// p-value and standard errors. bootstrapTest sizes a ReplicateRecords and passes it to
// runReplications, which calls errorReplicate, testReplicate or both for each replicate. Both draw
// through drawBootstrapSample and write their results into the slots of replicate b, from which
// the p-value, the sorted report and the standard errors are then computed. The options array
// steers all this and is changed on the way: options[2] is set before refits, and the sign of
// options[20] is flipped around some of them.
struct ReplicateRecords {
    ReplicateRecords(long B, long g, long p)
        : stage(B, 0),
          stageError(B, 0),
          L0(B, 0.0),
          L1(B, 0.0),
          d(B, 0.0),
          dets(B * (g + 1), 0.0),
          pro(B * g, 0.0),
          mean(B * g * p, 0.0),
          cov(B * g * p * p, 0.0) {}
    // stage stays 0 for a test replicate that ran through; testReplicate sets 4 for a failed draw,
    // 5 for the null refit, 6 for the start of the larger model and 7 for its refit. stageError
    // holds the code, and errorReplicate sets that one alone.
    std::vector<long> stage, stageError;
    std::vector<double> L0, L1, d;  // a failed replicate keeps 0 for its statistic and determinants
    std::vector<double> dets;       // B x (g + 1)
    std::vector<double> pro, mean, cov;
    // Also set by bootstrapTest when a statistic is not positive, and it decides whether the
    // closing alert appears.
    bool anyFailed = false;

    // The refit must have the g for which the records were sized; a larger one would run into the
    // slots of replicate b + 1.
    void storeEstimates(long b, const fm::EmWorkspace& refit) {
        const long g = refit.g, p = refit.p;
        std::copy_n(refit.pi.begin(), g, pro.begin() + b * g);
        std::copy_n(refit.mu.begin(), g * p, mean.begin() + b * g * p);
        std::copy_n(refit.sigma.begin(), g * p * p, cov.begin() + b * g * p * p);
    }
    // The determinants of the replicate's last successful refit (g or g + 1 of them).
    void storeDeterminants(long b, const fm::EmWorkspace& refit) {
        // Recovers g + 1 from the sizes: 100 replicates of g = 2 give 300 / 100 = 3. A refit with
        // g components fills the first g places and leaves the last as it was. There must be at
        // least one replicate, which bootstrapTest ensures by returning early when B is below 1.
        const long stride = static_cast<long>(dets.size() / stage.size());
        std::copy_n(refit.det.begin(), refit.g, dets.begin() + b * stride);
    }
};

// One instance is reused for all replicates of a run. weights has one entry per row, while labels
// is filled by parametric sampling alone.
struct ReplicateSample {
    std::vector<double> x, weights;
    std::vector<long> labels;
};

namespace {

void showOutcomeOf(long code) {
    showSegmentationOutcome(finiteMixErrorIndex(static_cast<std::int32_t>(code)));
}

// Whole vectors are replaced, sizes included, so both workspaces need the same g and p. Data,
// weights, labels and posteriors are not carried over.
void copyParameters(const fm::EmWorkspace& from, fm::EmWorkspace& to) {
    to.mu = from.mu;
    to.sigma = from.sigma;
    to.winv = from.winv;
    to.det = from.det;
    to.logdet = from.logdet;
    to.pi = from.pi;
    to.nu = from.nu;
}

}  // namespace

// g = 2 gives boot2vs3.out, and g = 9 gives boot09vs10.out.
std::string bootstrapTestFileName(long g) {
    const long h = g + 1;
    // When g + 1 has two digits, g takes two as well.
    const auto digits = [h](long v) { return (h >= 10 && v < 10 ? "0" : "") + std::to_string(v); };
    return "boot" + digits(g) + "vs" + digits(h) + ".out";
}

// Counts the observed value as one more statistic, so the result cannot be 0: if 4 of 99
// replicates reach it, the p-value is 5 / 100 = 0.05. An empty list gives 1. Failed replicates
// stay in the total with their statistic of 0. The division is in single precision.
double bootstrapPValue(const std::vector<double>& statistics, double observed) {
    long reached = 0;
    for (double d : statistics)
        if (d >= observed) ++reached;
    const float count = static_cast<float>(reached + 1), total = static_cast<float>(statistics.size() + 1);
    return static_cast<double>(count / total);
}

// Returns replicate numbers rather than values, so that the caller can look up the other records
// of each. Equal statistics keep their replicate order: 1.5, 4.0, 1.5 gives 1, 0, 2.
std::vector<long> sortIndicesDescending(const std::vector<double>& statistic) {
    std::vector<long> order(statistic.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<long>(i);
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) { return statistic[a] > statistic[b]; });
    return order;
}

// Outside mode 1 the text goes to the file that bootstrapTest opens for the current g, so that
// must have happened before anything is written here.
std::ostream& FiniteMixEngine::testOutput() {
    return options[7] == 1 ? static_cast<std::ostream&>(files[10]) : m_testFile;
}

// Opened at first use and then kept open, so the listings of successive replicates and tests
// follow one another.
std::ostream& FiniteMixEngine::replicateListing() {
    if (!files[8].is_open()) openHomeFile(files[8], "zoridFMbootStrap.out");
    return files[8];
}

// The first uniform chooses one of four component distributions, whose mixture is the normal one.
// The two cheap sums of uniforms cover about 97 percent of the calls; the tail and the rejection
// step take the rest. The number of uniforms used therefore varies, and changing the order or
// number of draws changes every later value from the same seeds.
double FiniteMixEngine::standardNormal() {
    const auto u = [this] { return static_cast<float>(randomUniform()); };
    const float u0 = u();
    // Three uniforms give a value between -3 and 3; a sum of 1.5 gives 0.
    if (u0 <= 0.8638f) return 2.0f * (u() + u() + u()) - 3.0f;
    // Two uniforms give a triangular shape between -1.5 and 1.5.
    if (u0 <= 0.9745f) return 1.5f * (u() + u() - 1.0f);
    // The tail beyond 3 in absolute value, which the other branches cannot deliver.
    if (u0 > 0.9973002039f) {
        for (;;) {
            float v1, v2, w;
            do {
                v1 = 2.0f * u() - 1.0f;
                v2 = 2.0f * u() - 1.0f;
                // Points outside the unit circle are drawn again; w is the squared radius of an
                // accepted one.
                w = v1 * v1 + v2 * v2;
            } while (w > 1.0f);
            // After this scaling x * x + y * y equals 9 - 2 log w, which is at least 9 because w
            // is at most 1. One coordinate may still be 3 or less, hence the two tests and the
            // outer loop.
            const float t = std::sqrt((9.0f - 2.0f * std::log(w)) / w);
            const float x = v1 * t, y = v2 * t;
            if (std::abs(x) > 3.0f) return x;
            if (std::abs(y) > 3.0f) return y;
        }
    }
    for (;;) {
        // Rejection under a box: x is spread over -3 to 3 and y over 0 to 0.358, and x is accepted
        // when y lies below the curve.
        const float x = 6.0f * u() - 3.0f, y = 0.358f * u();
        const float a = std::abs(x);
        // The curve is the scaled normal density less what the two sums of uniforms already
        // contribute. The triangular part ends at 1.5, and the part from three uniforms changes
        // its formula at 1, which gives the cases below.
        const float e = 17.49731196f * std::exp(-x * x / 2.0f);
        float bound;
        if (a < 1.0f)
            bound = e - 4.73570326f * (3.0f - x * x) - 2.15787544f * (1.5f - a);
        else if (a < 1.5f)
            bound = e - 2.36785163f * (3.0f - a) * (3.0f - a) - 2.15787544f * (1.5f - a);
        else if (a < 3.0f)
            bound = e - 2.36785163f * (3.0f - a) * (3.0f - a);
        else
            bound = 0.0f;
        if (y < bound) return x;
    }
}

void FiniteMixEngine::drawComponentCounts(long n, long g, const std::vector<double>& proportions,
                                          std::vector<long>& counts, long& error) {
    counts.assign(g, 0);
    std::vector<double> cumulative(g);
    double sum = 0.0;
    for (long k = 0; k < g; ++k) cumulative[k] = sum += proportions[k];
    for (long i = 0; i < n; ++i) {
        const float u = static_cast<float>(randomUniform());
        for (long k = 0; k < g; ++k)
            if (u <= cumulative[k]) {
                ++counts[k];
                break;
            }
    }
    error = 0;
    // A component with fewer than two points makes the sample unusable: counts of 1 and 4 give
    // error 23.
    for (long k = 0; k < g; ++k)
        if (counts[k] < 2) error = 23;
}

// Builds the lower factor row by row from the lower triangle of s, with L times its transpose
// equal to s. For the rows 4 2 and 2 5 it gives 2 0 and 1 2. The result is false when a pivot is
// not positive or an entry is not finite; L is filled in either case.
bool FiniteMixEngine::lowerCholesky(const double* s, long p, std::vector<double>& L) {
    L.assign(p * p, 0.0);
    bool positive = s[0] > 0.0;
    // The first column needs no subtraction, so the loops below can start at row and column 1.
    for (long j = 0; j < p; ++j) L[j * p] = s[j * p] / std::sqrt(s[0]);
    for (long i = 1; i < p; ++i) {
        for (long j = 1; j < i; ++j) {
            double sum = s[i * p + j];
            for (long m = 0; m < j; ++m) sum -= L[i * p + m] * L[j * p + m];
            L[i * p + j] = sum / L[j * p + j];
        }
        double diagonal = s[i * p + i];
        for (long m = 0; m < i; ++m) diagonal -= L[i * p + m] * L[i * p + m];
        positive = positive && diagonal > 0.0;
        L[i * p + i] = std::sqrt(diagonal);
    }
    for (double entry : L) positive = positive && std::isfinite(entry);
    return positive;
}

// Appends count rows to points, each the mean of component k plus L times a vector of independent
// standard normal deviates, which gives them that component's covariance.
void FiniteMixEngine::drawNormalPoints(long count, long p, long k, const std::vector<double>& means,
                                       const std::vector<double>& covariances, std::vector<double>& points) {
    std::vector<double> L;
    lowerCholesky(covariances.data() + k * p * p, p, L);
    std::vector<double> z(p);
    for (long c = 0; c < count; ++c) {
        for (long j = 0; j < p; ++j) z[j] = standardNormal();
        for (long i = 0; i < p; ++i) {
            double value = means[k * p + i];
            // L is zero above its diagonal, so the sum stops at m = i.
            for (long m = 0; m <= i; ++m) value += L[i * p + m] * z[m];
            points.push_back(value);
        }
    }
}

// Draws how many points each component gets and then the points themselves, one component after
// another. The rows are thus grouped by component: counts of 3 and 2 give labels 0 0 0 1 1. On an
// error from the counts, sample and labels are left untouched.
void FiniteMixEngine::generateParametricSample(long n, long p, long g, const std::vector<double>& means,
                                               const std::vector<double>& covariances,
                                               const std::vector<double>& proportions,
                                               std::vector<double>& sample, std::vector<long>& labels,
                                               long& error) {
    std::vector<long> counts;
    drawComponentCounts(n, g, proportions, counts, error);
    if (error != 0) return;
    std::vector<double> points;
    points.reserve(n * p);
    // Rows that no component fills keep -1, which drawBootstrapSample turns into weight 0.
    labels.assign(n, -1);
    long filled = 0;
    for (long k = 0; k < g; ++k) {
        drawNormalPoints(counts[k], p, k, means, covariances, points);
        for (long c = 0; c < counts[k]; ++c) labels[filled++] = k;
    }
    // The buffer may grow but does not shrink, and values beyond the drawn points stay as they
    // were.
    sample.resize(std::max<std::size_t>(sample.size(), static_cast<std::size_t>(n * p)));
    std::copy(points.begin(), points.end(), sample.begin());
    std::ostream& log = numericLog();
    const auto writePoints = [&](bool blankFirst) {
        for (long i = 0; i < filled; ++i) {
            log << (blankFirst ? "\n" : "  \n");
            for (long a = 0; a < p; ++a) log << sample[i * p + a] << " ";
            log << "\n";
        }
    };
    // In mode 0 the sample is the result and is written whatever options[10] says; in other modes
    // a value of 2 suppresses it.
    if (options[7] == 0) {
        writePoints(false);
        log << "\n";
        for (long i = 0; i < filled; ++i) log << labels[i] << " ";
        log << "\n";
    } else if (options[10] != 2) {
        log << "   Bootstrap sample from last replicate\n     using parametric sampling\n       DATA-\n";
        writePoints(true);
        log << "                  True Partition of Sample\n\n";
        for (long i = 0; i < filled; ++i) log << labels[i] << " ";
        log << "\n";
    }
}

// Expresses the resample as weights, adding 1 to a row for each time it is drawn, so the data need
// not be copied. The weights must come in as zeros; they then sum to n.
void FiniteMixEngine::resampleWithReplacement(long n, std::vector<double>& weights) {
    for (long i = 0; i < n; ++i) {
        const double u = static_cast<double>(static_cast<float>(randomUniform()));
        // Truncation gives rows 0 to n - 1: with n = 10, u = 0.37 picks row 3. Rounding to single
        // precision can turn a draw just below 1 into 1, which the limit brings back to row 9.
        const long index = std::min(static_cast<long>(static_cast<double>(n) * u), n - 1);
        weights[index] += 1.0;
    }
    if (options[10] == 2) return;
    std::ostream& log = numericLog();
    log << "   Bootstrap sample from last replicate\n     using sampling with replacement\n    Index   "
           "Weight\n";
    for (long i = 0; i < n; ++i) log << i << " " << weights[i] << "\n";
}

// Gives each row a continuous random weight in place of a count. The logarithms and their sum are
// both negative, so the weights are positive, and the scaling makes them sum to n: logarithms of
// -1 and -3 give 0.5 and 1.5.
void FiniteMixEngine::randomLikelihoodWeights(long n, std::vector<double>& weights) {
    double sum = 0.0;
    for (long i = 0; i < n; ++i) sum += weights[i] = std::log(randomUniform());
    for (long i = 0; i < n; ++i) weights[i] = static_cast<double>(n) * weights[i] / sum;
    if (options[10] == 2) return;
    std::ostream& log = numericLog();
    log << "   Bootstrap sample from last replicate\n     using weighted likelihood approach\n    Index   "
           "Weight\n";
    for (long i = 0; i < n; ++i) log << i << " " << weights[i] << "\n";
}

// Methods 1 and 2 change the weights alone and leave sample and labels as they are; the other
// methods draw new points from the fitted mixture.
void FiniteMixEngine::drawBootstrapSample(const fm::EmWorkspace& fit, std::vector<double>& sample,
                                          std::vector<long>& labels, std::vector<double>& weights,
                                          long& error) {
    error = 0;
    weights.assign(fit.n, 0.0);
    const long method = options[17];
    if (method == 2) {
        randomLikelihoodWeights(fit.n, weights);
    } else if (method == 1) {
        resampleWithReplacement(fit.n, weights);
    } else {
        generateParametricSample(fit.n, fit.p, fit.g, fit.mu, fit.sigma, fit.pi, sample, labels, error);
        // Rows the sample did not fill (proportions summing below 1) carry no weight.
        for (long i = 0; i < fit.n; ++i)
            weights[i] = i < static_cast<long>(labels.size()) && labels[i] >= 0 ? 1.0 : 0.0;
    }
    if (options[10] == 2)
        numericLog() << "*************************************\n* The Bootstrap Sample has NOT been *\n"
                     << "* written since the space efficient *\n* option has been chosen           *\n"
                     << "*************************************\n";
}

// Opens the file and closes it again without writing. A failed open goes to showOutcomeOf with
// code 60 instead of being stored in run.code.
void FiniteMixEngine::touchHomeFile(const char* name) {
    std::ofstream empty;
    if (!openHomeFile(empty, name)) showOutcomeOf(60);
    closeHomeFile(empty);
}

// Sets data and weights only. The caller still has to supply starting parameters or a starting
// grouping.
fm::EmWorkspace FiniteMixEngine::refitOn(const ReplicateSample& sample, long components) {
    fm::EmWorkspace refit = makeFit(components);
    refit.x = sample.x;
    refit.w = sample.weights;
    return refit;
}

// Refits one sample with the same g and records the estimates for the standard errors. It leaves
// stage and the test statistic alone, so it can precede testReplicate for the same b.
void FiniteMixEngine::errorReplicate(fm::EmWorkspace& fit, long covarianceType, long b,
                                     const std::vector<double>& saved, ReplicateSample& sample,
                                     ReplicateRecords& records) {
    const long method = options[17];
    touchHomeFile("zoridFMrespSe.out");
    touchHomeFile("zoridFMSEsamp.out");
    long error = 0;
    drawBootstrapSample(fit, sample.x, sample.labels, sample.weights, error);
    records.stageError[b] = error;
    fm::EmWorkspace refit = refitOn(sample, fit.g);
    // Copied before the error check, so that a failed draw still leaves usable numbers: the fit's
    // own estimates are then what gets recorded for this replicate.
    copyParameters(fit, refit);
    if (error == 0) {
        refit.labels = fit.labels;
        long type = covarianceType;
        if (method == 1 || method == 2) {
            // Weighted refits of the data itself, from the fit's own posteriors.
            refit.x = fit.x;
            // saved holds the posteriors that runReplications computed once for the unweighted
            // data, so each weighted refit starts from the same point.
            refit.tau = saved;
            options[2] = 2;
        } else {
            options[2] = 3;
        }
        fitComponents(refit, type);
        records.L0[b] = refit.finalLogLikelihood;
        records.stageError[b] = refit.error;
    }
    records.storeEstimates(b, refit);
    records.storeDeterminants(b, refit);
}

// Draws a sample under g components, fits it with g and then with g + 1, and records the
// likelihood-ratio statistic. A failure at any step ends the replicate with its stage and code and
// a statistic of 0, and the loop over the replicates goes on.
bool FiniteMixEngine::testReplicate(fm::EmWorkspace& fit, long covarianceType, long b,
                                    ReplicateSample& sample, ReplicateRecords& records) {
    const long g = fit.g;
    const long method = options[17];
    const auto failAt = [&](long stage, long code) {
        records.stage[b] = stage;
        records.stageError[b] = code;
        records.d[b] = 0.0;
        records.anyFailed = true;
        return false;
    };
    touchHomeFile("zoridFMrespH0.out");
    touchHomeFile("zoridFMbootsamp.out");
    long error = 0;
    drawBootstrapSample(fit, sample.x, sample.labels, sample.weights, error);
    if (error != 0) return failAt(4, error);

    fm::EmWorkspace null = refitOn(sample, g);
    copyParameters(fit, null);
    null.labels = fit.labels;
    options[2] = 3;
    // The null refit is accelerated as the bootstrap refits are, unless it also serves standard errors.
    const bool servesErrors = options[16] > 0 && method != 4;
    // The sign of options[20] is flipped for the refit and flipped back right after it, before any
    // return. An unpaired flip would reverse the setting for later fits.
    if (!servesErrors) options[20] = -options[20];
    long type = covarianceType;
    fitComponents(null, type);
    if (!servesErrors) options[20] = -options[20];
    records.L0[b] = null.finalLogLikelihood;
    // With method 0, runReplications skips errorReplicate when a test is run, so the null refit
    // supplies the estimates for the standard errors.
    if (method == 0 && servesErrors) {
        records.stageError[b] = null.error;
        records.storeEstimates(b, null);
    }
    if (null.error > 0) {
        records.L0[b] = 0.0;
        return failAt(5, null.error);
    }
    // Fills g of the g + 1 places. If the larger model fails later, these are the determinants
    // that remain.
    records.storeDeterminants(b, null);

    touchHomeFile("zoridFMrespH1.out");
    // Stays flipped through the search for a start and the refit, so the early return between them
    // has to undo it as well.
    options[20] = -options[20];
    fm::EmWorkspace alternative = refitOn(sample, g + 1);
    // The added component takes the last available nu when run.nu has no entry for it.
    for (long i = 0; i <= g; ++i) alternative.nu[i] = run.nu[std::min<std::size_t>(i, run.nu.size() - 1)];
    searchInitialGrouping(alternative, covarianceType);
    if (alternative.error != 0) {
        options[20] = -options[20];
        return failAt(6, alternative.error);
    }
    if (options[10] != 2) {
        std::vector<double> sums;
        fm::impliedGrouping(alternative, sums);
        numericLog() << "  Start found\n\n";
        for (long j = 0; j < fit.n; ++j) numericLog() << alternative.labels[j] << " ";
        numericLog() << "\n";
    }
    options[2] = 2;
    type = covarianceType;
    fitComponents(alternative, type);
    options[20] = -options[20];
    if (alternative.error > 0) return failAt(7, alternative.error);
    records.L1[b] = alternative.finalLogLikelihood;
    // Replaces the determinants of the null refit with the g + 1 of the larger model.
    records.storeDeterminants(b, alternative);
    // L0 = -520 and L1 = -515 give 10. The larger model should not fit worse, so a value of 0 or
    // less is marked in the output.
    records.d[b] = -2.0 * (records.L0[b] - records.L1[b]);
    if (options[10] != 2) {
        std::ostream& out = testOutput();
        out << std::setw(4) << b << std::setprecision(3) << fm::logLikelihoodField(records.L0[b])
            << fm::logLikelihoodField(records.L1[b]) << fm::logLikelihoodField(records.d[b])
            << (records.d[b] > 0.0 ? "\n" : "  <Problem\n");
    }
    return true;
}

void FiniteMixEngine::writeReplicateListing(long b, long p, long g, const ReplicateRecords& records) {
    std::ostream& listing = replicateListing();
    listing << "              SIMULATION " << b;
    if (records.stageError[b] != 0) listing << " Problem code:" << records.stageError[b];
    listing << "\n";
    for (long j = 0; j < g; ++j) {
        listing << "U grp" << j << " ";
        for (long a = 0; a < p; ++a) listing << records.mean[(b * g + j) * p + a] << " ";
        listing << "\nCovariance" << j << "\n";
        // The matrix is symmetric, so its lower triangle is enough.
        for (long r = 0; r < p; ++r)
            for (long c = 0; c <= r; ++c) listing << records.cov[((b * g + j) * p + r) * p + c] << " ";
        listing << "\n";
    }
    if (g > 2) {
        listing << "Mix proportions= \n";
        for (long j = 0; j + 1 < g; ++j) listing << records.pro[b * g + j] << " ";
        listing << "\n";
    }
}

// Takes the standard deviation of each estimate over the replicates. B must be at least 2, as the
// divisor is B - 1; runReplications checks this. For seCovariances just the lower triangles are
// filled, which is the part writeStandardErrors prints.
void FiniteMixEngine::bootstrapStandardErrors(long B, long p, long g, const ReplicateRecords& records) {
    // Every replicate counts, also those whose refit failed; B and B - 1 in single precision.
    const double count = static_cast<double>(static_cast<float>(B));
    const double dof = static_cast<double>(static_cast<float>(B - 1));
    // The value of replicate b lies at b * stride + offset. Estimates of 1, 2 and 3 have mean 2
    // and squared deviations summing to 2, and 2 / 2 gives a standard error of 1.
    const auto standardError = [&](const std::vector<double>& values, long stride, long offset) {
        double mean = 0.0;
        for (long b = 0; b < B; ++b) mean += values[b * stride + offset] / count;
        double sum = 0.0;
        for (long b = 0; b < B; ++b)
            sum += (values[b * stride + offset] - mean) * (values[b * stride + offset] - mean);
        return std::sqrt(sum / dof);
    };
    for (long j = 0; j < g; ++j) {
        run.seProportions[j] = standardError(records.pro, g, j);
        for (long a = 0; a < p; ++a) run.seMeans[j * p + a] = standardError(records.mean, g * p, j * p + a);
        for (long r = 0; r < p; ++r)
            for (long c = 0; c <= r; ++c)
                run.seCovariances[(j * p + r) * p + c] =
                    standardError(records.cov, g * p * p, (j * p + r) * p + c);
    }
}

// Runs the B replicates. When both branches apply, errorReplicate and testReplicate each draw a
// sample of their own, so the two sets of results do not come from the same draw.
void FiniteMixEngine::runReplications(fm::EmWorkspace& fit, long covarianceType, long B,
                                      ReplicateRecords& records) {
    const long n = fit.n, p = fit.p, g = fit.g;
    const long method = options[17];
    // A replicate serves the standard errors when the method resamples, or when there is no test.
    const bool errorBranch = (method != 0 && method != 4) || options[9] == 0;
    const bool testBranch = options[9] > 0;
    std::vector<double> saved;
    if (method >= 1 && method <= 3) {
        // The inversion and the E-step work on a copy, so the caller's fit keeps its posteriors
        // and error code.
        fm::EmWorkspace base = fit;
        base.error = 0;
        fm::invertForStructure(base, static_cast<int>(covarianceType));
        if (base.error > 0) {
            numericLog() << " Problem inverting covariance matrix\n from current solution to calculate\n"
                         << " standard errors.\n";
            return;
        }
        std::fill(base.w.begin(), base.w.end(), 1.0);
        fm::eStep(base, emControl(1, covarianceType), 0);
        saved = base.tau;
    }
    ReplicateSample sample{fit.x, std::vector<double>(n, 1.0), {}};
    for (long b = 0; b < B; ++b) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        platform::setMessage("Bootstrap replicate " + std::to_string(b + 1) + " of " + std::to_string(B));
        records.stage[b] = 0;
        // Method 3 overwrites sample.x with drawn points, while methods 1 and 2 need the original
        // rows beside their weights. Each replicate therefore starts from the data again.
        if (method >= 1 && method <= 3) sample.x = fit.x;
        if (errorBranch) errorReplicate(fit, covarianceType, b, saved, sample, records);
        if (testBranch) {
            testReplicate(fit, covarianceType, b, sample, records);
            if (options[10] != 2) {
                std::ostream& out = testOutput();
                for (long i = 0; i <= g; ++i) out << records.dets[b * (g + 1) + i] << " ";
            }
        }
        if (options[16] > 0 && method != 4) writeReplicateListing(b, p, g, records);
    }
    if (options[16] > 0 && method != 4 && B > 1) bootstrapStandardErrors(B, p, g, records);
}

// Serves two purposes with one set of replicates: the test, when options[9] is positive, and the
// standard errors, when options[16] is. It returns 0 when there is no test or fewer than two
// replicates.
double FiniteMixEngine::bootstrapTest(fm::EmWorkspace& fit, long covarianceType, double observed) {
    const long g = fit.g;
    const long mode = options[7];
    if (mode != 1 && options[9] > 0 && !openHomeFile(m_testFile, bootstrapTestFileName(g))) {
        run.code = 60;
        // Ends the whole run; runAnalysis catches this and takes over the code.
        throw FiniteMixRunEnded(60);
    }
    // The count for the standard errors takes precedence: with options[16] = 50 and options[9] =
    // 99, both purposes share 50 replicates.
    const long B = options[16] > 0 ? options[16] : options[9];
    if (B < 1) return 0.0;
    ReplicateRecords records(B, g, fit.p);
    const long phase = options[2];
    runReplications(fit, covarianceType, B, records);
    // The replicates set options[2] for their own refits, so the caller's value is put back.
    options[2] = phase;
    if (options[16] > 0 && options[17] != 4) {
        // A single replicate has no spread to estimate, so an outcome is shown instead of a table.
        if (B < 2)
            showOutcomeOf(13);
        else
            writeStandardErrors(fit.p, g, run.seMeans, run.seCovariances, run.seProportions);
    }
    double pValue = 0.0;
    if (options[9] > 0 && B > 1) {
        std::ostream& out = testOutput();
        if (mode == 1) out << " \n";
        writeInputSummary(out, g, g + 1, needsRandom);
        const std::vector<long> order = sortIndicesDescending(records.d);
        const float denominator = static_cast<float>(B + 1);
        pValue = bootstrapPValue(records.d, observed);
        long running = 0;
        // In the space-saving setting the rows are left out, except in mode 1.
        const bool rows = !(options[10] == 2 && mode != 1);
        for (long b : order) {
            // A replicate that ran through but gave a statistic of 0 or less is treated as failed
            // for the alert and gets no row. It still counts in the p-value.
            const bool positive = records.stage[b] == 0 && records.d[b] > 0.0;
            if (!positive) records.anyFailed = true;
            // The order is descending, so this count stops growing once the statistics fall below
            // the observed one. The percentage then settles at the p-value: with B = 99 and 4
            // statistics reached, 100 * 5 / 100 = 5.
            if (records.d[b] >= observed) ++running;
            if (rows && positive)
                out << std::setw(4) << b << "    " << std::setprecision(3)
                    << fm::logLikelihoodField(records.L0[b]) << fm::logLikelihoodField(records.L1[b])
                    << fm::logLikelihoodField(records.d[b]) << "\n"
                    << 100.0f * static_cast<float>(running + 1) / denominator << "\n";
        }
        for (long b : order) {
            for (long i = 0; i <= g; ++i) out << records.dets[b * (g + 1) + i] << " ";
            out << "\n";
        }
        out.flush();
    }
    // One alert for the whole test, however many replicates failed.
    if (records.anyFailed) showOutcomeOf(23);
    return pValue;
}

// Prints means, lower covariance triangles and, for more than one component, the mixing
// proportions. The arrays are indexed from 0 although the clusters are numbered from 1.
void FiniteMixEngine::writeStandardErrors(long p, long g, const std::vector<double>& seMeans,
                                          const std::vector<double>& seCovariances,
                                          const std::vector<double>& seProportions) {
    // One replicate yields no standard errors, so the run is marked as failed and nothing is
    // printed. With options[17] == 4 they do not come from replicates, and the count does not
    // matter.
    if (options[16] == 1 && options[17] != 4) {
        run.failed = true;
        return;
    }
    std::ostream& log = numericLog();
    log << "\n             STANDARD ERRORS\n           for " << g << " groups\n";
    for (long i = 1; i <= g; ++i) {
        log << " \n  SE of Mean for Cluster " << i << "\n" << std::setprecision(6) << "  ";
        for (long a = 0; a < p; ++a) log << std::setw(10) << seMeans[(i - 1) * p + a];
        log << "\n  SE of Covariance for Cluster " << i << "\n";
        for (long r = 0; r < p; ++r) {
            log << " \n";
            for (long c = 0; c <= r; ++c) log << seCovariances[((i - 1) * p + r) * p + c] << " ";
            log << "\n";
        }
    }
    if (g > 1) {
        log << " \n  SE of Mixing Proportions\n";
        for (long i = 0; i < g; ++i) log << seProportions[i] << " ";
        log << "\n";
    }
    log << "\n";
    log.flush();
}

}  // namespace norvatek
