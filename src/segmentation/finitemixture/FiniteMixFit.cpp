// One fit of g components: the start chosen by the run phase and start method, the EM iterations and the
// reports that close a final fit; the information criteria; and the modes that work from a model the user
// supplies (discriminant analysis, densities of new data).

#include <cmath>
#include <iomanip>

#include <fmt/printf.h>

#include "segmentation/Messages.h"
#include "segmentation/finitemixture/FiniteMixEngine.h"

namespace norvatek {

namespace {

constexpr const char* kTerminalError = "  Terminal error in SYMINV from input data\n";

void writeLabels(std::ostream& out, const std::vector<int>& labels, long n) {
    for (long j = 0; j < n; ++j) out << labels[j] << " ";
    out << "\n";
}

}  // namespace

long FiniteMixEngine::freeParameters(long g, long p, long covarianceType) {
    switch (covarianceType) {
        case 1:
            return p * (p + 1) / 2 + g * p + g - 1;
        case 3:
            return g * p + g + p - 1;
        case 4:
            return 2 * g * p + g - 1;
        default:
            return g * p * (p + 1) / 2 + g * p + g - 1;
    }
}

void FiniteMixEngine::informationCriteria(long g, double L, long n, long p, long covarianceType, double& aic,
                                          double& bic) {
    const double d = static_cast<double>(freeParameters(g, p, covarianceType));
    // ln n in single precision: the criteria of stored reports were computed that way.
    const double logN = static_cast<double>(std::log(static_cast<float>(n)));
    aic = 2.0 * d - 2.0 * L;
    bic = d * logN - 2.0 * L;
}

double FiniteMixEngine::runEM(fm::EmWorkspace& fit, long covarianceType, bool nuFromStart) {
    fm::EmControl c = emControl(static_cast<int>(options[8]), covarianceType);
    c.nuFromStart = nuFromStart;
    const double L = fm::runEM(fit, c);
    if (options[8] != 1) return L;
    const long k = fit.iterations - 1;
    std::ostream& log = numericLog();
    if (fit.capReached && fit.error < 1 && options[2] == 1) {
        // What the fit reached is said where its numbers stand, and the run's end says it again.
        const std::string line = fmt::sprintf(segmentationmsg::kCapReachedLine, fit.g, c.cap);
        log << line;
        standardOutput() << line;
        run.capReached.push_back(fit.g);
    }
    if (c.partial) {
        log << "  \n     *******************************\n"
            << (options[7] == 4 ? "    FIT USING PARTIAL CLASSIFIED DATA\n"
                                : "      FIT USING PARTIAL GROUPING \n")
            << "     *******************************\n \n  Implied grouping for all unclassified entities\n"
            << " (with component membership of classified entities as specified)\n";
        for (long j = 0; j < fit.n; ++j) log << std::setw(4) << fit.labels[j] << " ";
        log << "   \n";
        writeEstimates(fit.p, fit.g, covarianceType, fit.mu, fit.sigma, fit.pi, fit.nu);
        options[11] = 0;
        fm::EmControl all = emControl(1, covarianceType);
        fm::eStep(fit, all, k);
        if (fit.error <= 0) fm::mStep(fit, all);
        options[11] = 1;
        if (fit.error > 0) return L;
        log << "  \n";
        listDensitiesAndGrouping(fit, k);
        return L;
    }
    log << std::setprecision(3) << "  Final Log-likelihood is "
        << fm::logLikelihoodField(fit.L[static_cast<std::size_t>(k)]) << "\n";
    if (!c.spaceSaving && !(fit.g == 1 && options[6] == 0)) {
        listDensitiesAndGrouping(fit, k);
    } else if (options[2] == 1) {
        // Without the listing the segments still come from this fit.
        for (long j = 0; j < fit.n; ++j) classification[static_cast<std::size_t>(j)] = fit.labels[j];
    }
    return L;
}

void FiniteMixEngine::momentEstimatesOfTheAllocation(fm::EmWorkspace& fit, const char* heading) {
    std::fill(fit.tau.begin(), fit.tau.end(), 0.0);
    for (long j = 0; j < fit.n; ++j)
        if (fit.labels[j] >= 0 && fit.labels[j] < fit.g) fit.Tau(j, fit.labels[j]) = 1.0;
    fm::momentEstimatesOfNu(fit);
    numericLog() << heading;
    for (long i = 0; i < fit.g; ++i) numericLog() << fit.nu[i] << " ";
    numericLog() << "\n";
}

void FiniteMixEngine::writeFitMessage(const char* text) {
    numericLog() << text;
}

void FiniteMixEngine::fitComponents(fm::EmWorkspace& fit, long& covarianceType) {
    fit.error = 0;
    fit.failed = false;
    fit.finalLogLikelihood = 0.0;
    const bool spaceSaving = options[10] > 0;
    if (fit.g == 1) {
        std::fill(fit.labels.begin(), fit.labels.end(), 0);
        options[8] = 1;
        const long saved = covarianceType;
        covarianceType = 1;
        fm::estimatesFromGrouping(fit, emControl(1, 1), fit.labels);
        if (fit.error >= 1) {
            writeFitMessage(kTerminalError);
            covarianceType = saved;
            return;
        }
        if (options[6] == 4) momentEstimatesOfTheAllocation(fit, "  Moment estimates of NU are \n   ");
        runEM(fit, covarianceType);
        if (fit.error < 1) writeFinalSummary(fit, covarianceType);
        covarianceType = saved;
        return;
    }
    const long phase = options[2];
    if (phase == 3) {
        if (!spaceSaving) writeEstimates(fit.p, fit.g, covarianceType, fit.mu, fit.sigma, fit.pi, fit.nu);
        options[2] = 2;
        fm::invertForStructure(fit, static_cast<int>(covarianceType));
        if (fit.error > 0) return;
    } else if (phase == 2) {
        fixClassifiedPosteriors(fit);
        fm::mStep(fit, emControl(1, covarianceType));
        if (!spaceSaving) {
            writeEstimates(fit.p, fit.g, covarianceType, fit.mu, fit.sigma, fit.pi, fit.nu);
            if (fit.error >= 1) return;
        }
    } else {
        switch (options[3]) {
            case 4:
                fm::mStep(fit, emControl(1, covarianceType));
                break;
            case 3: {
                searchInitialGrouping(fit, covarianceType);
                if (fit.error == 2) {
                    writeFitMessage(kTerminalError);
                    run.failed = true;
                    return;
                }
                if (fit.error >= 1) return;
                fixClassifiedPosteriors(fit);
                fm::mStep(fit, emControl(1, covarianceType));
                if (!spaceSaving) {
                    writeEstimates(fit.p, fit.g, covarianceType, fit.mu, fit.sigma, fit.pi, fit.nu);
                    std::vector<double> sums;
                    fm::impliedGrouping(fit, sums);
                    numericLog() << " \n  Best Partition\n";
                    writeLabels(numericLog(), fit.labels, fit.n);
                    fm::impliedGrouping(fit, sums);
                    numericLog() << " \n  Starting Partition Found\n";
                    writeLabels(numericLog(), fit.labels, fit.n);
                }
                break;
            }
            case 1:
                fm::estimatesFromGrouping(fit, emControl(1, covarianceType), fit.labels);
                if (!spaceSaving) {
                    writeEstimates(fit.p, fit.g, covarianceType, fit.mu, fit.sigma, fit.pi, fit.nu);
                    if (fit.error >= 1) {
                        writeFitMessage(kTerminalError);
                        run.failed = true;
                        return;
                    }
                }
                break;
            default:  // 2: the user's parameters, prepared by the analysis
                break;
        }
    }
    options[8] = 1;
    options[1] = 0;
    if (fit.error >= 1) return;
    // Degrees of freedom by moments start a fit from a grouping. After the automatic start they started
    // the best start's own fit, whose estimates the final fit goes on from: taken afresh from the starting
    // partition they set the fit back below its start (iris, three components, ended 0.01 below it).
    const bool fromBestStart = phase == 1 && options[3] == 3;
    if (options[6] == 4 && !fromBestStart)
        momentEstimatesOfTheAllocation(fit, "  Moment estimates of NU are: \n   \n");
    runEM(fit, covarianceType, fromBestStart);
    if (fit.error < 1) writeFinalSummary(fit, covarianceType);
}

void FiniteMixEngine::prepareUserParameters(fm::EmWorkspace& fit, long covarianceType) {
    const long pp = fit.p * fit.p;
    if (covarianceType == 1) {
        fm::invertCovariances(fit, 1);
        for (long i = 1; i < fit.g; ++i) {
            std::copy_n(fit.sigma.begin(), pp, fit.sigma.begin() + i * pp);
            std::copy_n(fit.winv.begin(), pp, fit.winv.begin() + i * pp);
            fit.det[i] = fit.det[0];
            fit.logdet[i] = fit.logdet[0];
        }
    } else {
        fm::invertCovariances(fit, fit.g);
    }
    if (fit.error > 0) run.failed = true;
}

void FiniteMixEngine::classifyWithUserParameters(fm::EmWorkspace& fit, long covarianceType) {
    fit.error = 0;
    std::fill(fit.labels.begin(), fit.labels.end(), 0);
    // The estimates come from the classified entities alone: the others carry no weight while they are
    // formed, and each classified entity keeps its own row.
    const std::vector<double> weights = fit.w;
    std::vector<int> known(fit.n, -1);
    for (long j = 0; j < fit.n; ++j) {
        known[j] = fit.userLabels[j];
        if (known[j] < 0) fit.w[j] = 0.0;
    }
    fm::EmControl c = emControl(1, covarianceType);
    c.partial = false;
    fm::estimatesFromGrouping(fit, c, known);
    fit.w = weights;
    writeEstimates(fit.p, fit.g, covarianceType, fit.mu, fit.sigma, fit.pi, fit.nu);
    if (fit.error >= 1) {
        run.failed = true;
        return;
    }
    c.partial = true;
    fm::eStep(fit, c, 0);
    if (fit.error == -111) run.failed = true;
    std::vector<double> sums;
    fm::impliedGrouping(fit, sums);
    for (long j = 0; j < fit.n; ++j) numericLog() << fit.labels[j];
    writeEstimates(fit.p, fit.g, covarianceType, fit.mu, fit.sigma, fit.pi, fit.nu);
    options[11] = 0;
    c.partial = false;
    fm::eStep(fit, c, 0);
    if (fit.error >= 1) return;
    // The posteriors of this E-step are the result; the M-step fails when a component keeps no posterior
    // mass, and its estimates are not used.
    fm::mStep(fit, c);
    if (fit.error >= 1) return;
    options[11] = 1;
    numericLog() << " \n";
    listDensitiesAndGrouping(fit, 0);
}

void FiniteMixEngine::userModelDensities(fm::EmWorkspace& fit, long covarianceType) {
    fit.error = 0;
    fm::eStep(fit, emControl(1, covarianceType), 0);
    if (fit.error == -111) fit.error = 0;
    listDensitiesAndGrouping(fit, 0);
}

}  // namespace norvatek
