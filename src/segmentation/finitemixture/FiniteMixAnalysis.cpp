// The analysis modes: a simulated sample, the stand-alone bootstrap and standard errors, one g, a range of
// g with likelihood-ratio statistics and an optional stepwise bootstrap, discriminant analysis, densities
// of new data and data allocation.

#include <algorithm>

#include <fmt/printf.h>

#include "platform/Alert.h"
#include "platform/StatusLine.h"
#include "segmentation/Messages.h"
#include "segmentation/finitemixture/FiniteMixEngine.h"
#include "segmentation/finitemixture/FiniteMixNumerics.h"

namespace norvatek {

// Runs one analysis chosen by options[7] and turns its outcome into run results, report text and
// kept or discarded files. runAnalysis calls analyseByMode, which seeds the generator, resets the
// entity weights and hands over to one mode. Modes work in an fm::EmWorkspace; the copy functions
// here move parameters between it and the shared run record, and storeRangeFit files a finished
// fit under its slot. options[2] is switched before fits and bootstraps, so its value depends on
// the order of calls. Failures travel in fit.error and run.code.
void FiniteMixEngine::copyRunParameters(fm::EmWorkspace& fit) const {
    const long g = fit.g, p = fit.p;
    std::copy_n(run.proportions.begin(), g, fit.pi.begin());
    std::copy_n(run.nu.begin(), g, fit.nu.begin());
    std::copy_n(run.means.begin(), g * p, fit.mu.begin());
    std::copy_n(run.covariances.begin(), g * p * p, fit.sigma.begin());
}

// Copies proportions, means and covariances back but not nu, so run.nu keeps its values from one
// fit to the next.
void FiniteMixEngine::copyFitParameters(const fm::EmWorkspace& fit) {
    const long g = fit.g, p = fit.p;
    std::copy_n(fit.pi.begin(), g, run.proportions.begin());
    std::copy_n(fit.mu.begin(), g * p, run.means.begin());
    std::copy_n(fit.sigma.begin(), g * p * p, run.covariances.begin());
}

// Slot k has room for gmax components whatever g is, so with gmax = 5 and k = 2 the proportions
// start at index 10. run.groups and run.posteriors have no slot and hold the latest fit stored.
void FiniteMixEngine::storeRangeFit(long k, const fm::EmWorkspace& fit) {
    const long g = fit.g, p = fit.p, gmax = run.gmax, slots = gmax + 1;
    std::copy_n(fit.pi.begin(), g, run.rangeProportions.begin() + k * gmax);
    std::copy_n(fit.mu.begin(), g * p, run.rangeMeans.begin() + k * gmax * p);
    std::copy_n(fit.sigma.begin(), g * p * p, run.rangeCovariances.begin() + k * gmax * p * p);
    run.rangeLogLikelihood[k] = fit.error > 0 ? 0.0 : fit.finalLogLikelihood;
    informationCriteria(g, run.rangeLogLikelihood[k], fit.n, p, run.covarianceType, run.rangeAIC[k],
                        run.rangeBIC[k]);
    for (long j = 0; j < fit.n; ++j) {
        run.rangeGroups[j * slots + k] = fit.labels[j];
        run.groups[j] = fit.labels[j];
    }
    // The two arrays have different row widths: with g = 2 and gmax = 5, row 3 moves from
    // fit.tau[6..7] to run.posteriors[15..16]. Columns from g upwards keep their earlier contents.
    for (long j = 0; j < fit.n; ++j)
        for (long i = 0; i < g; ++i) run.posteriors[j * gmax + i] = fit.tau[j * g + i];
}

// If the inversion fails, the method returns with the code in fit.error, and no standard errors
// are computed or written.
void FiniteMixEngine::informationStandardErrorsOf(fm::EmWorkspace& fit, long covarianceType) {
    run.code = 0;
    fit.error = 0;
    fm::invertForStructure(fit, static_cast<int>(covarianceType));
    if (fit.error > 0) return;
    informationStandardErrors(fit, run.seProportions, run.seMeans, run.seCovariances);
    writeStandardErrors(fit.p, fit.g, run.seMeans, run.seCovariances, run.seProportions);
}

void FiniteMixEngine::analysisModeOne(fm::EmWorkspace& fit) {
    options[2] = 2;
    if (options[9] > 0 || options[17] != 4) {
        run.rangePValue[0] = bootstrapTest(fit, run.covarianceType, run.rangeLambda[0]);
        options[2] = 1;
        // For the other methods bootstrapTest has already dealt with the standard errors;
        // options[17] == 4 goes on to those from the information matrix.
        if (options[17] != 4) return;
    }
    run.code = 0;
    fit.error = 0;
    fm::invertForStructure(fit, static_cast<int>(run.covarianceType));
    if (fit.error > 0) return;  // the standard errors are skipped
    std::fill(fit.w.begin(), fit.w.end(), 1.0);
    // The workspace arrives with parameters but no fit behind it, so one E-step with unit weights
    // supplies the posteriors first.
    fm::eStep(fit, emControl(1, run.covarianceType), 0);
    informationStandardErrors(fit, run.seProportions, run.seMeans, run.seCovariances);
    writeStandardErrors(fit.p, fit.g, run.seMeans, run.seCovariances, run.seProportions);
}

// Fits a single g from the initial grouping and stored posteriors, files it in slot 0, then gets
// standard errors by one of two routes: the information matrix, or replicates through
// bootstrapTest.
void FiniteMixEngine::analysisModeTwo() {
    const long g = run.components;
    options[2] = 1;
    run.groups = run.initialGroups;
    fm::EmWorkspace fit = makeFit(g);
    copyRunParameters(fit);
    for (long j = 0; j < run.n; ++j) {
        fit.labels[j] = static_cast<int>(run.groups[j]);
        for (long i = 0; i < g; ++i) fit.Tau(j, i) = run.posteriors[j * run.gmax + i];
    }
    if (options[3] == 2) prepareUserParameters(fit, run.covarianceType);
    run.code = 0;
    long type = run.covarianceType;
    platform::setMessage("Fitting " + std::to_string(g) + " components");
    fitComponents(fit, type);
    run.code = fit.error;
    storeRangeFit(0, fit);
    run.lastComponents = g;
    if (options[17] == 4) {
        informationStandardErrorsOf(fit, run.covarianceType);
    } else if (options[16] >= 1) {
        // The bootstrap runs with options[2] at 2, and the caller's value is put back afterwards.
        const long phase = options[2];
        options[2] = 2;
        run.rangePValue[0] = bootstrapTest(fit, run.covarianceType, run.rangeLambda[0]);
        options[2] = phase;
    }
}

// Fits g = components up to maxComponents, k counting the slots from 0. Each pass keeps its fit in
// previous, because the bootstrap of the next pass samples from the smaller model.
void FiniteMixEngine::analysisModeThree() {
    std::unique_ptr<fm::EmWorkspace> previous;
    for (long g = run.components, k = 0; g <= run.maxComponents; ++g, ++k) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        platform::setMessage("Fitting " + std::to_string(g) + " components");
        options[2] = 1;
        // storeRangeFit left the last fit's labels in run.groups, so from the second pass on each
        // fit starts from the grouping found for g - 1.
        run.initialGroups = run.groups;
        for (long j = 0; j < g; ++j) run.workNu[j] = run.nu[j];
        // This fills g - 1 components; the entry for the added one stays what run already held
        // when copyRunParameters reads g of them.
        if (previous) copyFitParameters(*previous);
        fm::EmWorkspace fit = makeFit(g);
        copyRunParameters(fit);
        for (long j = 0; j < run.n; ++j) fit.labels[j] = static_cast<int>(run.initialGroups[j]);
        run.code = 0;
        long type = run.covarianceType;
        fitComponents(fit, type);
        run.code = fit.error;
        storeRangeFit(k, fit);
        run.lastComponents = g;
        if (k >= 1) {
            // Twice the gain in log-likelihood over g - 1: from -520 to -515 the statistic is 10.
            run.rangeLambda[k] = -2.0 * (run.rangeLogLikelihood[k - 1] - run.rangeLogLikelihood[k]);
            if (options[9] > 0 || options[16] > 0) {
                options[2] = 2;
                // The null model is the previous fit with g - 1 components, yet the p-value goes
                // into slot k, beside the statistic that it judges.
                run.rangePValue[k] = bootstrapTest(*previous, run.covarianceType, run.rangeLambda[k]);
                options[2] = 1;
            }
        }
        if ((options[16] > 0 && k >= 1) || options[17] == 4)
            writeStandardErrors(run.p, g - 1, run.seMeans, run.seCovariances, run.seProportions);
        if (options[16] > 0 && g == run.maxComponents) {
            run.initialGroups = run.groups;
            copyFitParameters(fit);
            options[2] = 2;
            // With options[9] at 0, bootstrapTest opens no test file and fits no g + 1 model, so
            // the replicates serve just the standard errors of the largest g. The saved value must
            // be restored afterwards.
            const long saved = options[9];
            options[9] = 0;
            run.rangePValue[k] = bootstrapTest(fit, run.covarianceType, run.rangeLambda[k]);
            options[2] = 1;
            options[9] = saved;
            numericLog() << "\n";
            writeStandardErrors(run.p, g, run.seMeans, run.seCovariances, run.seProportions);
        }
        // One component has no smaller model to be compared with.
        if (g == 1) run.rangePValue[0] = run.rangeLambda[0] = 0.0;
        previous = std::make_unique<fm::EmWorkspace>(std::move(fit));
        // significance is a percentage, and zero or less turns this stop off. At 5, a p-value of
        // 0.12 exceeds 0.05 and ends the range; the fit of this g is already stored and counts as
        // the last.
        if (run.significance > 0.0 && run.rangePValue[k] > run.significance / 100.0) break;
    }
}

// Takes the estimates directly from the given grouping and allocates the entities with one E-step,
// without iterating. After an error the estimates are still written, but classification and
// run.groups are left alone.
void FiniteMixEngine::analysisModeSix() {
    const long g = run.components;
    fm::EmWorkspace fit = makeFit(g);
    std::vector<int> labels(run.n);
    for (long j = 0; j < run.n; ++j) labels[j] = static_cast<int>(run.initialGroups[j]);
    const fm::EmControl c = emControl(1, run.covarianceType);
    fm::estimatesFromGrouping(fit, c, labels);
    if (fit.error <= 0) fm::eStep(fit, c, 0);
    writeEstimates(fit.p, g, run.covarianceType, fit.mu, fit.sigma, fit.pi, fit.nu);
    run.code = fit.error;
    if (run.code > 0) return;
    // The allocation of the data is this E-step's implied grouping.
    std::vector<double> sums;
    fm::impliedGrouping(fit, sums);
    for (long j = 0; j < run.n; ++j) {
        classification[static_cast<std::size_t>(j)] = fit.labels[j];
        run.groups[j] = fit.labels[j];
    }
}

// FiniteMixRunEnded, as thrown by bootstrapTest, becomes a run code here, so the files are flushed
// or discarded on that path too.
void FiniteMixEngine::runAnalysis() {
    if (run.n == 0) return;  // no setup made the run ready
    run.capReached.clear();
    try {
        analyseByMode();
    } catch (const FiniteMixRunEnded& ended) {
        run.code = ended.code;
    }
    if (flushWrittenFiles()) return;
    // A file that could not be written whole: the run has no result, and none of its files stay (the
    // earlier run's stay as they were).
    if (run.code <= 0) run.code = 60;
    // m_writeFailure must hold a value once flushing has failed, since it is dereferenced for the
    // alert below.
    filesNotWritten = m_writeFailure;
    discardFiles();
    platform::alert(segmentationmsg::kIOError,
                    fmt::sprintf(segmentationmsg::kRunFilesNotWritten, *m_writeFailure));
}

void FiniteMixEngine::analyseByMode() {
    const long mode = options[7];
    const long g = run.components;
    if (needsRandom && generatorKind == 1.0) fm::seedUniform(seeds[0], seeds[1], seeds[2]);
    std::fill(run.entityWeights.begin(), run.entityWeights.end(), 1.0);
    // Modes 0, 1 and 5 work on this workspace, which receives the run's parameters when
    // options[22] is 1. The other modes build their own.
    fm::EmWorkspace prepared = makeFit(g);
    if (options[22] == 1) {
        copyRunParameters(prepared);
        prepareUserParameters(prepared, run.covarianceType);
    }
    switch (mode) {
        case 0: {
            long error = 0;
            generateParametricSample(run.n, run.p, g, prepared.mu, prepared.sigma, prepared.pi, run.data,
                                     run.groups, error);
            if (error != 0) run.code = error;
            break;
        }
        case 1:
            analysisModeOne(prepared);
            break;
        case 2:
            analysisModeTwo();
            // Code 6 leaves before the summary and the class labels are written.
            if (run.code == 6) return;
            break;
        case 4: {
            fm::EmWorkspace fit = makeFit(g);
            options[2] = 1;
            classifyWithUserParameters(fit, run.covarianceType);
            run.code = fit.error;
            run.groups.assign(fit.labels.begin(), fit.labels.end());
            break;
        }
        case 5:
            options[2] = 1;
            userModelDensities(prepared, run.covarianceType);
            run.code = prepared.error;
            break;
        case 6:
            analysisModeSix();
            if (run.code > 0) return;
            break;
        default:
            analysisModeThree();
            if (run.code == 6) return;
            break;
    }
    // This matches the default branch of the switch: 3, negative modes and those above 6.
    const bool range = mode == 3 || mode < 0 || mode > 6;
    if (range) writeAnalysisSummary(run.components, run.lastComponents);
    // A range can stop early, so its labels reach up to the last g fitted rather than
    // maxComponents.
    writeClassLabels(g, range ? run.lastComponents : run.maxComponents);
}

}  // namespace norvatek
