// The engine's result files and report texts: the input summary, the estimates report, the analysis
// summary over a range of g, the class-label file, the final summary of a fit and the listing of densities
// and implied groupings. Numbers go out in the streams' general format: a precision stays in force on a
// file until changed, a width applies to the next item only. Log-likelihoods and means go out in fixed
// notation with the precision as decimals, so that values which differ in their decimals print apart (in
// general format at six digits the means 999999.905541 and 1000003.140426 both printed "1e+06"); means
// below 0.1 in magnitude keep the general format, whose digits fixed notation would lose.

#include <cmath>
#include <iomanip>
#include <iostream>

#include <fmt/format.h>

#include "segmentation/finitemixture/FiniteMixEngine.h"

namespace norvatek {

namespace {

const char* const kDash = "      --------------------------------------------";
const char* const kLongDash = "      ------------------------------------------------";

// x in fixed notation with the stream's precision as its decimals, filled on the left to `width`; a value
// below 0.1 in magnitude, of which fixed notation would show fewer digits (in small units "-0.000000"), in
// the general format with the precision as its significant digits.
std::string fixedField(const std::ostream& out, double x, int width = 0) {
    // Zero stays in fixed notation, so at precision 6 it prints as 0.000000 while 1.234e-7 prints
    // as 1.234e-07. The padding is already in the returned string, so callers set no stream width
    // for it.
    if (x != 0.0 && std::abs(x) < 0.1) return fmt::format("{:{}.{}g}", x, width, out.precision());
    return fmt::format("{:{}.{}f}", x, width, out.precision());
}

// Rows j = 0..p-1 of the upper triangle read by columns: elements (k, j), k <= j.
void writeTriangle(std::ostream& out, long p, const double* s) {
    // For p = 2 this prints s[0] on the first line and s[1], s[3] on the second. The precision is
    // the one the caller left on the stream.
    for (long j = 0; j < p; ++j) {
        for (long k = 0; k <= j; ++k) out << std::setw(14) << s[k * p + j] << " ";
        out << "\n";
    }
}

}  // namespace

// Echoes the run's settings before the analysis. The title follows options[7]; the later blocks
// depend on their own options, and an unlisted value in a switch prints no line of its own.
void FiniteMixEngine::writeInputSummary(std::ostream& out, long g, long gLast, bool needsRandomFlag) {
    const long mode = options[7];
    out << "      Input Summary:\n" << kDash << "\n";
    switch (mode) {
        case 0:
            out << "        Norvatek - Generated sample from Mixture\n";
            break;
        case 1:
            // Here options[9] is the number of replications. With options[16] positive, one
            // replication is enough for the bootstrap title; without it at least two are needed,
            // so options[9] = 1 and options[16] = 0 falls through to the plain standard error
            // title.
            if (options[9] > 0 && options[16] > 0)
                out << "        Norvatek - Stand Alone Bootstrap-Standard Error Analysis\n";
            else if (options[9] >= 2 && options[16] <= 0)
                out << "        Norvatek - Stand Alone Bootstrap Analysis\n";
            else
                out << "        Norvatek - Stand Alone Standard Error Analysis\n";
            break;
        case 2:
            out << "Norvatek - Mixture Analysis(Clustering) of Sample in File for a specified range of g\n";
            break;
        case 3:
            out << "Norvatek - Mixture Analysis(Clustering) of (Range of G) Sample in File \n";
            break;
        case 4:
            out << "Norvatek- Discriminant Analysis of Sample in File \n";
            break;
        default:
            break;
    }
    // Modes 0 and 2 print g alone and ignore gLast; the other modes print both ends of the range.
    if (mode == 0 || mode == 2)
        out << "             number of components:" << g << "\n";
    else
        out << "        Range of number of components is:" << g << " to " << gLast << " components\n";
    if (prefs.variableSubset == 1 || prefs.variableSubset == -1) {
        out << "        Subset of variables used in analysis\n";
        // The indices are printed as stored, with no shift to another base.
        for (long v : run.variableIndex) out << v << " ";
        out << kDash << "\n";
    }
    // Mode 0 generates a sample, so the covariance model and the way EM is started are left out of
    // its summary.
    if (mode != 0) {
        switch (run.covarianceType) {
            case 1:
                out << "                Equal covariance matrices\n";
                break;
            case 2:
                out << "            Unrestricted covariance matrices\n";
                break;
            case 3:
                out << "            Equal diagonal covariance matrices\n";
                break;
            case 4:
                out << "        Unrestricted diagonal covariance matrices\n";
                break;
            default:
                break;
        }
        out << kDash << "\n";
        switch (options[3]) {
            case 1:
                out << "  user-defined grouping of sample used to start the EM algorithm\n";
                break;
            case 2:
                out << "   user-defined parameters used to start the EM algorithm\n";
                break;
            case 3:
                // The two counts come from different options: options[25] holds the random starts
                // and options[4] the k-means starts.
                out << "  automatic methods used for initial groupings with: \n"
                    << options[25] << " random start(s)\n"
                    << options[4] << " k-mean(s) starts \n"
                    << " and\n";
                break;
            case 4:
                out << "  user-defined posterior probabilities used to start the EM algorithm\n";
                break;
            default:
                break;
        }
        out << kDash << "\n";
    }
    if (needsRandomFlag)
        out << "       random seeds= " << seeds[0] << " " << seeds[1] << " " << seeds[2] << "\n"
            << kDash << "\n";
    if (options[9] > 0)
        out << "      Stepwise bootstrap analysis to be done  \n"
            << "      with " << options[9] << " replications\n"
            << kDash << "\n";
    if (options[1] == 1) out << "      Stochastic EM algorithm used\n" << kDash << "\n";
    if (options[10] == 2) out << "      Extreme space saving operating\n" << kDash << "\n";
    if (options[10] == 1) out << "      Partial space saving operating\n" << kDash << "\n";
    if (options[11] == 1) out << "      Partial user grouping utilized\n" << kLongDash << "\n";
    // Values 1 to 4 select t components: 1 takes the user's degrees of freedom, 2 and 3 iterate
    // from the user's values (separate or equal across groups), and 4 iterates from a moment
    // estimate. Any other value, 0 included, adds no line.
    switch (options[6]) {
        case 1:
            out << "      Mixture of : Ts user defined NUs\n" << kLongDash << "\n";
            break;
        case 2:
            out << "     Mixture of : Ts Iterative NU started at          \n"
                << "     user estimate with unequal NUs for all groups    \n"
                << kLongDash << "\n";
            break;
        case 3:
            out << "     Mixture of : Ts Iterative NU started at          \n"
                << "     user estimate with equal NUs for all groups      \n"
                << kLongDash << "\n";
            break;
        case 4:
            out << "     Mixture of : Ts Iterative NU started at         \n"
                << "     moment estimate with unequal NUs for all groups  \n"
                << kLongDash << "\n";
            break;
        default:
            break;
    }
    if (options[15] == 1)
        out << "      Plotting information of bootstrap analys is sent to file -" << prefs.outputFile << "\n"
            << "      ---------------------------------------------------------\n";
    if (options[17] > 0) out << "      Standard Errors to be estimated and reported\n" << kDash << "\n";
}

// Cuts the means and covariances down to the selected variables, in the order of selected, and
// sets p to their number. The indices are zero-based and must be below the old p. The vectors are
// not resized: they must hold at least g*m and g*m*m elements, and whatever lies beyond those is
// left over from the old layout.
void FiniteMixEngine::restrictToVariableSubset(long& p, long g, long covarianceType,
                                               std::vector<double>& means, std::vector<double>& covariances,
                                               const std::vector<long>& selected) {
    const long m = static_cast<long>(selected.size());
    // The results are built in separate arrays because the old and new layouts overlap in the same
    // storage, and writing in place could overwrite elements still to be read.
    std::vector<double> newMeans(g * m), newCovariances(g * m * m);
    const bool common = covarianceType == 1 || covarianceType == 3;
    for (long i = 0; i < g; ++i) {
        // The common types have one stored matrix, at block 0. It is copied into all g output
        // blocks, so afterwards block i can be read for component i whatever the type.
        const long c = common ? 0 : i;
        for (long j = 0; j < m; ++j) {
            // With p = 3 and selected = {0, 2}, component 1 takes old elements 3 and 5 into new
            // positions 2 and 3.
            newMeans[i * m + j] = means[i * p + selected[j]];
            for (long k = 0; k < m; ++k)
                newCovariances[(i * m + j) * m + k] = covariances[(c * p + selected[j]) * p + selected[k]];
        }
    }
    std::copy(newMeans.begin(), newMeans.end(), means.begin());
    std::copy(newCovariances.begin(), newCovariances.end(), covariances.begin());
    // Changed last, since the indexing above needs the old row length.
    p = m;
}

// Writes a parameter set to the standard output stream: means, covariances, proportions and, when
// options[6] is positive, nu. Means are read as g rows of p, covariances as p x p blocks; for
// types 1 and 3 only the first block is read.
void FiniteMixEngine::writeEstimates(long p, long g, long covarianceType, const std::vector<double>& means,
                                     const std::vector<double>& covariances,
                                     const std::vector<double>& proportions, const std::vector<double>& nu) {
    std::ostream& out = standardOutput();
    for (long i = 0; i < g; ++i) {
        out << "  Estimated mean (as a row vector) for component: " << std::setw(2) << i << "\n";
        out << std::setprecision(6);
        // fixedField reads the precision from the stream, so it has to be set before this loop;
        // the value 6 gives six decimals, or six significant digits for small means.
        for (long a = 0; a < p; ++a) out << fixedField(out, means[i * p + a], 15) << " ";
        out << "\n";
    }
    out << "\n";
    if (covarianceType == 1 || covarianceType == 3) {
        out << (covarianceType == 1 ? "  Estimated common component covariance matrix: "
                                    : "  Estimated diagonal component covariance matrix: ")
            << std::setw(4) << g << "\n";
        out << std::setprecision(3) << "\n" << std::setprecision(8);
        writeTriangle(out, p, covariances.data());
    } else {
        for (long i = 0; i < g; ++i) {
            out << (covarianceType == 2 ? "  Estimated covariance matrix for component: "
                                        : "  Estimated diagonal covariance matrix for component: ")
                << std::setw(4) << i << "\n";
            out << std::setprecision(6);
            writeTriangle(out, p, covariances.data() + i * p * p);
            out << "\n";
        }
    }
    // Precision 3 stays in force for the nu values below as well.
    out << "\n\n  Mixing proportion from each component: \n" << std::setprecision(3) << "   ";
    for (long i = 0; i < g; ++i) out << std::setw(7) << proportions[i] << " ";
    out << "\n";
    if (options[6] > 0) {
        out << "Initial estimates of Nu:\n";
        for (long i = 0; i < g; ++i) out << nu[i] << " ";
        out << "\n";
    }
}

// Prints one row for each number of components from gFirst to gLast. The range arrays in run must
// already be filled, with position 0 belonging to gFirst. No precision is set here, so the numbers
// use whatever the last writer left on the stream.
void FiniteMixEngine::writeAnalysisSummary(long gFirst, long gLast) {
    std::ostream& out = standardOutput();
    const bool boot = options[9] > 0;
    // The rule is wider with bootstrapping, to make room for the P-VAL column.
    const std::string frame(boot ? 74 : 61, '-');
    out << " \n ANALYSIS SUMMARY\n ~~~~~~~~~~~~~~~~\n  \n" << frame << "\n";
    out << (boot ? "| NG | Log Like | -2logLAM |    AIC   |    BIC   |  P-VAL  |"
                 : "| NG | Log Like | -2logLAM |    AIC   |    BIC   |")
        << "\n"
        << frame << "\n";
    const char* const noValue = "| NO VAL   | NO VAL   | NO VAL   | NO VAL   | NO VAL  |";
    // g is the label and k the array position: in a range starting at 2, the row for 4 components
    // reads element 2.
    for (long g = gFirst, k = 0; g <= gLast; ++g, ++k) {
        // A log-likelihood of exactly 0 marks a g without a result; its row gets the NO VAL
        // columns.
        const double L = run.rangeLogLikelihood[k];
        // The ratio statistic compares a row with the fit before it. The first row has none, so
        // rangeLambda[0] is not read and 0 is used.
        const double T = k == 0 ? 0.0 : run.rangeLambda[k];
        if (!boot) {
            out << std::setw(4) << "| " << g << std::setw(4);
            if (L == 0.0)
                out << std::string(" ") + noValue;
            else
                out << " | " << L << " | " << T << "  | " << run.rangeAIC[k] << " | " << run.rangeBIC[k];
            out << "\n" << std::string(73, '-') << "\n";
        } else {
            // In the bootstrap table the first row leaves out both the statistic and the P-value.
            // Later rows print the P-value's magnitude, so a sign stored with it does not show.
            out << " | " << g;
            if (L == 0.0)
                out << std::setw(4) << noValue;
            else if (k == 0)
                out << " |" << L << " | " << run.rangeAIC[k] << " | " << run.rangeBIC[k] << "  | ";
            else
                out << " |" << L << " | " << T << " | " << run.rangeAIC[k] << "  | " << run.rangeBIC[k]
                    << "  |" << std::abs(run.rangePValue[k]);
            out << "\n" << std::string(74, '-') << "\n";
        }
    }
}

// Lists the observations with their groups, taken from run rather than from a fit, so run.data and
// run.groups must be set beforehand. The data are read as n rows of run.p values, and entities are
// numbered from 0.
void FiniteMixEngine::writeClassLabels(long g, long /*gLast*/) {
    std::ofstream& out = files[6];
    if (!openHomeFile(out, "zoridFMClassLabel.out")) {
        // The code is stored in run as well as carried by the exception, so both ways of reading
        // the outcome agree.
        run.code = 60;
        throw FiniteMixRunEnded(60);
    }
    // This test comes after the opening, so a file that cannot be opened ends the run in any mode,
    // while the listing itself is written in mode 2 alone.
    if (options[7] != 2) return;
    (void)g;
    out << "------------ALLOCATION:X-------------------------------\n"
        << "Entity | Observations    | Group\n";
    for (long i = 0; i < run.n; ++i) {
        out << i << " | ";
        for (long a = 0; a < run.p; ++a) out << run.data[i * run.p + a] << " ";
        out << " | " << run.groups[i] << "\n";
    }
    out << "\n";
    out.flush();
}

// Reports a finished fit and, on the way, collects one record per component for the segment
// windows. Allocation counts and rates come from the final posteriors and labels, so those must be
// up to date in fit.
void FiniteMixEngine::writeFinalSummary(const fm::EmWorkspace& fit, long covarianceType) {
    const long n = fit.n, p = fit.p, g = fit.g;
    // Each record holds the p means, then the proportion, then the component index, so its length
    // is p + 2 and a reader must know p to find the last two.
    auto averages = std::make_shared<ZoridStatDistributions::SegmentAverages>();
    if (!openHomeFile(files[9], "zoridFMFinlogfile.out")) {
        const std::string path = homeFolderText + "/zoridFMFinlogfile.out";
        std::cerr << "Error: Unable to open file " << path << "\n";
        std::cout << "Cannot locate file " << path << "\n";
        run.code = 60;
        throw FiniteMixRunEnded(60);
    }
    std::ostream& out = standardOutput();
    if (options[6] > 0) {
        out << "  Estimated Nu for each component\n" << std::setprecision(3);
        for (long i = 0; i < g; ++i) out << std::setw(15) << fit.nu[i] << " ";
    }
    // Counts and the sums of the largest posteriors, both from this fit's final posteriors.
    std::vector<long> counts(g, 0);
    // Sums each entity's largest posterior under the component where it occurs; divided by the
    // expected component size this becomes the allocation rate.
    std::vector<double> largest(g, 0.0);
    for (long j = 0; j < n; ++j) {
        long best = 0;
        double rowSum = 0.0;
        for (long i = 0; i < g; ++i) {
            rowSum += fit.tau[j * g + i];
            // The strict comparison gives a tie to the lower component index.
            if (fit.tau[j * g + i] > fit.tau[j * g + best]) best = i;
        }
        // A negative label means no assignment, so the counts can add up to less than n.
        if (fit.labels[j] >= 0) ++counts[fit.labels[j]];
        // Entities whose posteriors sum to practically nothing, such as an all-zero row, add
        // nothing here, yet they still count in n when the rates are formed.
        if (rowSum >= 9.999999747378752e-05) largest[best] += fit.tau[j * g + best];
    }
    if (g >= 2) {
        out << "Number assigned to each component:\n";
        for (long i = 0; i < g; ++i) out << "  " << std::setw(6) << counts[i] << " ";
        out << "\nEstimate of mixing proportion for each component:\n" << std::setprecision(3);
        for (long i = 0; i < g; ++i) out << std::setw(7) << fit.pi[i] << " ";
        out << "\nEstimates of correct allocation rates for each component:";
        double overall = 0.0;
        for (long i = 0; i < g; ++i) {
            // With n = 100, a proportion of 0.4 and posteriors summing to 36 the rate is 36 / 40 =
            // 0.9. An empty component gets 0 instead of a division by zero.
            const double rate = fit.pi[i] > 0.0 ? largest[i] / (static_cast<double>(n) * fit.pi[i]) : 0.0;
            // Weighting by the proportion cancels it again, leaving the sum of the largest
            // posteriors over n. If a second component has proportion 0.6 and sum 57, its rate is
            // 0.95 and the overall rate 0.36 + 0.57 = 0.93.
            overall += fit.pi[i] * rate;
            out << std::setw(7) << rate << " ";
        }
        out << "\n  Estimate of overall correct allocation rate" << std::setw(7) << overall << "\n";
    }
    for (long i = 0; i < g; ++i) {
        out << "  Estimated mean (as a row vector) for component:" << std::setw(2) << i << "\n";
        std::vector<double> entry;
        for (long a = 0; a < p; ++a) {
            // No precision is set for the means: it is 3 when the nu or the allocation block above
            // has run, and otherwise the one already on the stream.
            out << fixedField(out, fit.mu[i * p + a]) << " ";
            entry.push_back(fit.mu[i * p + a]);
        }
        out << "\n";
        // A single component is recorded with proportion 0 rather than its fitted value, so
        // readers of the records must not expect the proportions to sum to 1 in that case.
        entry.push_back(g == 1 ? 0.0 : fit.pi[i]);
        entry.push_back(static_cast<double>(i));
        averages->push_back(std::move(entry));
    }
    if (covarianceType == 1 || covarianceType == 3) {
        out << (covarianceType == 1 ? "Estimated common covariance matrix"
                                    : "Estimated common diagonal covariance matrix")
            << std::setprecision(8) << "\n\n";
        // The common types store one matrix, so only the first block is printed, at precision 8;
        // the other branch keeps the precision already in force.
        writeTriangle(out, p, fit.sigma.data());
    } else {
        for (long i = 0; i < g; ++i) {
            out << (covarianceType == 2 ? "Estimated covariance matrix for component "
                                        : "Estimated diagonal covariance matrix for component")
                << std::setw(2) << i << "\n";
            writeTriangle(out, p, fit.sigma.data() + i * p * p);
            out << "\n";
        }
    }
    out.flush();
    // The windows show the segments of the analysis itself, never those of a refit inside a replicate.
    if (options[2] == 1) ZoridStatDistributions::setAverageSegments(std::move(averages));
}

// Lists the densities and posteriors per entity, then the labels. fit.density has g + 1 columns
// per entity: the component densities, then the mixture log density in column g. step selects an
// entry of fit.L and must lie within it.
void FiniteMixEngine::listDensitiesAndGrouping(fm::EmWorkspace& fit, long step) {
    const long n = fit.n, g = fit.g;
    std::ostream& out = standardOutput();
    // Mode 4 skips this line and does not read fit.L at all.
    if (options[7] != 4)
        out << "\n\t\t\t" << std::setw(3) << step << " Log likelihood is " << std::setprecision(3)
            << fm::logLikelihoodField(fit.L[static_cast<std::size_t>(step)]) << "\n";
    std::vector<double> sums;
    // Run ahead of the listing, which reads the posteriors and labels from fit; the sums it is
    // given are not used here.
    fm::impliedGrouping(fit, sums);
    if (options[5] == 1) {
        out << "\n  Density values of user defined model\nObservation| component densities |  mixture log "
               "density \n";
        for (long i = 0; i < n; ++i) {
            out << "\n  " << std::setw(6) << i << " ";
            // The bound j <= g is deliberate in this layout: with g = 3 the columns 0 to 2 are
            // component densities and column 3 is the mixture log density.
            for (long j = 0; j <= g; ++j)
                out << "  " << std::setw(13) << std::setprecision(5) << fit.density[i * (g + 1) + j] << "   ";
            out << "\n";
        }
    }
    const bool partial = options[11] == 1;
    if (partial)
        out << "Observation | mixture log density | component1 Component2..etc..| (specified component "
               "membership)\n";
    else if (options[6] == 0)
        out << "Observation | mixture log density| Grp1 Grp2 ..etc...|\n";
    else
        out << "Observation | mixture log density| Us Grp1 Grp2 ..etc...|\n";
    for (long i = 0; i < n; ++i) {
        out << " " << std::setw(6) << i << std::setprecision(5) << std::setw(13)
            << fit.density[i * (g + 1) + g] << " ";
        // userLabels is read only for partially classified data; a value of 0 or more is a group
        // the user fixed, a negative one leaves the entity unclassified.
        const bool classified = partial && fit.userLabels[i] >= 0;
        // For t mixtures the U values come before the posteriors, matching the Us column of the
        // heading. A classified entity has no U values and ends with its given group instead, so
        // row lengths differ within one listing.
        if (!classified && options[6] > 0)
            for (long j = 0; j < g; ++j) out << std::setw(13) << fit.U(i, j) << " ";
        for (long j = 0; j < g; ++j) out << fit.Tau(i, j) << " ";
        if (classified) out << fit.userLabels[i];
        out << "\n";
    }
    if (!partial)
        out << "  Implied grouping of the entities into " << std::setw(3) << g << " groups\n";
    else
        out << "\n  Implied grouping for all entities\n   (including classified entities)\n";
    out << "\n";
    // The labels are copied to the engine's classification under the same option that guards the
    // segment windows in writeFinalSummary; classification must already have room for n entries.
    if (options[2] == 1)
        for (long i = 0; i < n; ++i) classification[static_cast<std::size_t>(i)] = fit.labels[i];
    for (long i = 0; i < n; ++i) out << fit.labels[i] << " ";
    out << "\n";
    out.flush();
}

}  // namespace norvatek
