/*
 * Estimates the parameters of a Gaussian mixture from weighted data and turns them into densities
 * and posteriors. An M step runs in a fixed order: proportions, means, scatter matrices about
 * those means, then the family's computeCovariances, whose result is cached as inverses and
 * 1/sqrt(det) for the density methods. Starting values come from a user parameter, a partition or
 * random centres, and cross-validation derives a fit from the full one by subtracting the held-out
 * block. Centred samples mostly go through one scratch vector owned by the data, so a pointer into
 * it holds good just until the next centring. When a covariance update fails, the posteriors are
 * searched for a component that shrank onto one point, to name the cause.
 */
#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <string>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "platform/Index.h"
#include "segmentation/Messages.h"
#include "segmentation/mixlib/MXLGaussianModels.h"
#include "segmentation/mixlib/MXLKernels.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"

namespace norvatek {

namespace {

// Deep copy, so that a copied parameter can update its matrices without touching the source. Null
// entries stay null, which lets a parameter be copied before createMatrices has filled its tables.
std::vector<std::unique_ptr<MXLMatrix>> cloneAll(const std::vector<std::unique_ptr<MXLMatrix>>& matrices) {
    std::vector<std::unique_ptr<MXLMatrix>> copies;
    copies.reserve(matrices.size());
    for (const auto& matrix : matrices) copies.push_back(matrix ? matrix->clone() : nullptr);
    return copies;
}

// A component holds all of its weight on one point (or on one value of a variable) but this share of it:
// it has collapsed there. A component on its way there loses the other points' posteriors exponentially
// fast, so when its covariance is found singular the share left is far below this; one that merely has a
// heavy row among others keeps their share.
constexpr double kCollapsedShare = 1e-6;

// A weight to six significant digits, written out in full below 1e15 ("1000000", "118.718").
std::string sixDigits(double value) {
    // The first pass rounds and the second gets rid of the exponent: 1234567 becomes
    // "1.23457e+06", is read back as 1234570 and prints as "1234570".
    return fmt::format("{:.15g}", std::stod(fmt::format("{:.6g}", value)));
}

// "row 7", "rows 1 and 18", "rows 1, 18 and 35", "rows 1, 2, 3, 4, 5 and 6 more".
std::string rowsText(const std::vector<std::int64_t>& rows) {
    // Row indices count from 0 in the code and from 1 in the text. The list must not be empty,
    // because size() - 1 below is unsigned and would wrap.
    if (rows.size() == 1) return fmt::format("row {}", rows[0] + 1);
    constexpr std::size_t kNamed = 5;
    std::string text = "rows ";
    // Six rows are still written out in full, since "and 1 more" would take the place of the sixth
    // number. Seven rows give named = 5 and end in "and 2 more"; three rows give named = 2 and
    // leave the last one to the final "and".
    const std::size_t named = rows.size() > kNamed + 1 ? kNamed : rows.size() - 1;
    for (std::size_t r = 0; r < named; ++r) text += fmt::format("{}{}", r ? ", " : "", rows[r] + 1);
    if (named < rows.size() - 1) return text + fmt::format(" and {} more", rows.size() - named);
    return text + fmt::format(" and {}", rows.back() + 1);
}

}  // namespace

// ---- Gaussian base ----------------------------------------------------------------------------------------

MXLGaussianParameter::MXLGaussianParameter(MXLModel* owner, const MXLModelType& type)
    : MXLParameter(owner, type),
      tabScatter(at(nbCluster)),
      tabMean(at(nbCluster), std::vector<double>(at(pbDimension), 0.0)) {}

// Built from the sizes instead of a model. Methods that go through data() need a model, so they
// cannot be used on a parameter that has none.
MXLGaussianParameter::MXLGaussianParameter(std::int32_t clusters, std::int32_t dimension,
                                           const MXLModelType& type)
    : MXLParameter(clusters, dimension, type),
      tabScatter(at(nbCluster)),
      tabMean(at(nbCluster), std::vector<double>(at(pbDimension), 0.0)) {}

// The matrices sit behind unique_ptr and have to be cloned one by one; the means are plain vectors
// and copy themselves.
MXLGaussianParameter::MXLGaussianParameter(const MXLGaussianParameter& other)
    : MXLParameter(other),
      tabScatter(cloneAll(other.tabScatter)),
      totalScatter(other.totalScatter ? other.totalScatter->clone() : nullptr),
      tabMean(other.tabMean) {}

// Dereferences the scatter matrices and their total, so createMatrices must have run before.
void MXLGaussianParameter::resetToDefaults() {
    for (auto& scatter : tabScatter) scatter->setToScaledIdentity(1.0);
    totalScatter->setToScaledIdentity(1.0);
    for (auto& mean : tabMean) std::fill(mean.begin(), mean.end(), 0.0);
    resetProportions();
}

// Both vectors are indexed by cluster, and samples holds data rows. With samples {4, 9} and flags
// {false, true}, cluster 1 moves to row 9 while cluster 0 keeps its mean and the 4 is ignored.
// This fits the flags that computeMeansFromPartition sets for clusters it could not cover.
void MXLGaussianParameter::setRandomCentres(const std::vector<std::int64_t>& samples,
                                            const std::vector<bool>& flags) {
    const MXLGaussianData& x = data();
    for (std::int32_t k = 0; k < nbCluster; ++k)
        if (flags[at(k)]) {
            const double* values = x.tabSampleValues[at(samples[at(k)])];
            std::copy(values, values + pbDimension, tabMean[at(k)].begin());
        }
}

// The order matters: the scatter matrices are taken about the means just computed, so swapping the
// last two calls would centre them on the means of the previous iteration.
void MXLGaussianParameter::maximizationStep() {
    computeProportions();
    computeMeans();
    computeScatterMatrices();
}

// The sums run sample by sample with every cluster inside, one pass over the data: each mean and each
// scatter element still adds its samples in sample order, so the values are those of a pass per cluster.
void MXLGaussianParameter::computeMeans() {
    const MXLGaussianData& x = data();
    std::vector<double*> sums(at(nbCluster));
    // The pointers lead straight into tabMean, so the weighted sums are built in the place where
    // the means end up.
    for (std::int32_t k = 0; k < nbCluster; ++k) sums[at(k)] = tabMean[at(k)].data();
    mixkernels::weightedSums(x.contiguousValues.data(), x.weight.data(), model->cik[0], model->nbSample,
                             pbDimension, nbCluster, sums.data());
    // Turns the sums into means through the cluster sizes in model->nk, which must therefore
    // belong to the current posteriors and be non-zero.
    for (std::int32_t k = 0; k < nbCluster; ++k)
        for (double& value : tabMean[at(k)]) value /= model->nk[at(k)];
}

// Wk is the sum over the samples of cik * weight * (x - mean_k)(x - mean_k)', and W is the sum of
// the Wk. Neither is divided by a size here; that is left to the covariance update.
void MXLGaussianParameter::computeScatterMatrices() {
    const MXLGaussianData& x = data();
    const std::int32_t d = pbDimension;
    double* centred = x.tmpVector.data();
    totalScatter->setToScaledIdentity(0.0);
    // Full (packed symmetric) scatter matrices are summed in place; other shapes through their own update.
    std::vector<double*> packed(at(nbCluster), nullptr);
    // One matrix of another shape is enough to send all clusters through the general loop, because
    // the kernel handles the whole set in a single pass.
    bool allPacked = true;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabScatter[at(k)]->setToScaledIdentity(0.0);
        // The kernel adds into the matrix's own storage, which symmetricStore hands out as const,
        // hence the cast. The matrix was set to zero just above, so the sums start clean.
        if (auto* symmetric = dynamic_cast<MXLSymmetricMatrix*>(tabScatter[at(k)].get()))
            packed[at(k)] = const_cast<double*>(symmetric->symmetricStore());
        else
            allPacked = false;
    }
    if (allPacked) {
        std::vector<const double*> means(at(nbCluster));
        for (std::int32_t k = 0; k < nbCluster; ++k) means[at(k)] = tabMean[at(k)].data();
        mixkernels::packedScatters(x.contiguousValues.data(), x.weight.data(), model->cik[0], model->nbSample,
                                   d, nbCluster, means.data(), packed.data());
    } else {
        for (std::int64_t i = 0; i < model->nbSample; ++i) {
            const double w = x.weight[at(i)];
            const double* values = x.tabSampleValues[at(i)];
            const double* ci = model->cik[i];
            for (std::int32_t k = 0; k < nbCluster; ++k) {
                const double c = ci[k] * w;
                // With hard assignments most products are zero in a sample's row, and a zero
                // weight adds nothing, so the centring and the update are skipped.
                if (c == 0.0) continue;
                const double* mean = tabMean[at(k)].data();
                for (std::int32_t j = 0; j < d; ++j) centred[j] = values[j] - mean[j];
                tabScatter[at(k)]->addWeightedOuterProduct(centred, c);
            }
        }
    }
    // W comes from the finished Wk rather than from the samples, which keeps it equal to their sum
    // whichever branch filled them.
    for (std::int32_t k = 0; k < nbCluster; ++k) totalScatter->add(*tabScatter[at(k)]);
}

// Mean of the whole data set without regard to clusters: the divisor is the total weight, not a
// cluster size. Values 3 and 6 with weights 2 and 1 give 12 / 3 = 4.
void MXLGaussianParameter::computeWeightedMean(std::vector<double>& mean) const {
    const MXLGaussianData& x = data();
    mean.assign(at(pbDimension), 0.0);
    for (std::int64_t i = 0; i < x.nbSample; ++i)
        for (std::int32_t j = 0; j < pbDimension; ++j)
            mean[at(j)] += x.weight[at(i)] * x.tabSampleValues[at(i)][j];
    for (double& value : mean) value /= x.weightTotal;
}

// Adding outer products to a diagonal matrix keeps just the squares, so the result is the weighted
// variance of each variable about the global mean. The divisor is the total weight, with no
// correction for the estimated mean.
void MXLGaussianParameter::computeGlobalDiagonalVariance(MXLDiagMatrix& variance) const {
    const MXLGaussianData& x = data();
    std::vector<double> mean;
    computeWeightedMean(mean);
    double* centred = x.tmpVector.data();
    variance.setToScaledIdentity(0.0);
    for (std::int64_t i = 0; i < x.nbSample; ++i) {
        for (std::int32_t j = 0; j < pbDimension; ++j) centred[j] = x.tabSampleValues[at(i)][j] - mean[at(j)];
        variance.addWeightedOuterProduct(centred, x.weight[at(i)]);
    }
    variance.divideBy(x.weightTotal);
}

std::int32_t MXLGaussianParameter::computeMeansFromPartition(std::vector<bool>& notCovered) {
    const MXLGaussianData& x = data();
    const MXLPartition* partition = model->initPartition.get();
    // Means cannot be taken without labels, so a missing or unlabelled partition ends the start
    // with error 18 before any mean is changed.
    if (!partition || !partition->hasLabels()) raiseMixtureError(18);
    std::int32_t covered = 0;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        auto& mean = tabMean[at(k)];
        std::fill(mean.begin(), mean.end(), 0.0);
        double size = 0.0;
        for (std::int64_t i = 0; i < x.nbSample; ++i) {
            if (partition->row(i)[at(k)] != 1) continue;
            const double w = x.weight[at(i)];
            size += w;
            for (std::int32_t j = 0; j < pbDimension; ++j) mean[at(j)] += w * x.tabSampleValues[at(i)][j];
        }
        // A cluster counts as uncovered when it has no labelled row or when its labelled rows
        // weigh nothing. Its mean stays at zero and must be set by other means before use;
        // dividing by size here would give NaN.
        notCovered[at(k)] = size == 0.0;
        if (size == 0.0) continue;
        for (double& value : mean) value /= size;
        ++covered;
    }
    return covered;
}

// Works from the current posteriors and data weights, not from the covariances, so it can still
// answer after a covariance update has failed halfway. It first rules out data that are flat in
// some variable, then takes the components in order and returns the text for the first collapsed
// one.
std::optional<std::string> MXLGaussianParameter::collapsedComponent() const {
    if (!model || model->nbSample <= 0) return std::nullopt;
    const MXLGaussianData& x = data();
    const std::int64_t n = model->nbSample;
    const std::int32_t d = pbDimension;
    // Finds a reference row that carries weight. Rows of weight zero do not take part in the fit,
    // so they must not make a variable look spread out. The negated test also passes over a weight
    // that is NaN.
    std::int64_t first = 0;
    while (first < n && !(x.weight[at(first)] > 0.0)) ++first;
    if (first == n) return std::nullopt;
    // One weighted row that differs from the reference is enough for a variable to count as
    // spread.
    for (std::int32_t j = 0; j < d; ++j) {
        bool spread = false;
        for (std::int64_t i = first + 1; i < n && !spread; ++i)
            spread = x.weight[at(i)] > 0.0 && x.tabSampleValues[at(i)][j] != x.tabSampleValues[at(first)][j];
        if (!spread) return std::nullopt;
    }
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        std::int64_t heaviest = -1;
        double most = 0.0;
        for (std::int64_t i = 0; i < n; ++i) {
            const double c = model->cik[i][k] * x.weight[at(i)];
            // The strict comparison keeps the first of equally heavy rows and leaves heaviest at
            // -1 for a component without any weight, which is then skipped.
            if (c > most) {
                most = c;
                heaviest = i;
            }
        }
        if (heaviest < 0) continue;
        // The component's weight off the heaviest row's point, and off its value of each variable.
        const double* point = x.tabSampleValues[at(heaviest)];
        // offPoint sums the weight of rows that differ in at least one variable, offValue[j] of
        // those that differ in variable j, so offValue[j] cannot exceed offPoint. For a heaviest
        // row (1, 5), a row (1, 7) of weight 0.2 adds 0.2 to offPoint and to offValue[1] but
        // nothing to offValue[0].
        double total = 0.0, offPoint = 0.0;
        std::vector<double> offValue(at(d), 0.0);
        std::vector<std::int64_t> rows;
        for (std::int64_t i = 0; i < n; ++i) {
            const double c = model->cik[i][k] * x.weight[at(i)];
            if (!(c > 0.0)) continue;
            total += c;
            bool same = true;
            for (std::int32_t j = 0; j < d; ++j)
                if (x.tabSampleValues[at(i)][j] != point[j]) {
                    offValue[at(j)] += c;
                    same = false;
                }
            if (same)
                rows.push_back(i);
            else
                offPoint += c;
        }
        // The limit is relative to the component's own weight: a component of weight 200 may keep
        // up to 0.0002 elsewhere and still count as collapsed.
        const double limit = kCollapsedShare * total;
        double rowsWeight = 0.0;
        // Sums the weights the rows have in the data, whereas total holds the component's share of
        // them. A row of weight 10 that belongs half to the component counts 10 here and 5 in
        // total.
        for (const std::int64_t i : rows) rowsWeight += x.weight[at(i)];
        const std::string weight = fmt::format("{:.15g}", rowsWeight);
        std::string place;
        double elsewhere = offPoint;
        // The single point is tested first because it is the stronger finding: a component on one
        // point is also flat in each variable.
        if (offPoint <= limit) {
            place = fmt::format("{} of the data ({}weight {})", rowsText(rows),
                                rows.size() > 1 ? "the same values, " : "", weight);
        } else {
            // A component on the rows that share one value of a variable (a measurement's steps) is as
            // degenerate: its variance in that variable vanishes.
            std::vector<std::int32_t> flat;
            // Several variables can be flat at once. The text has room for one leftover weight, so
            // the largest among them is kept, which holds as a bound for the others.
            elsewhere = 0.0;
            for (std::int32_t j = 0; j < d; ++j)
                if (offValue[at(j)] <= limit) {
                    flat.push_back(j);
                    elsewhere = std::max(elsewhere, offValue[at(j)]);
                }
            if (flat.empty()) continue;
            std::string variables, values;
            for (std::size_t f = 0; f < flat.size(); ++f) {
                // Gives lists such as "1, 2 and 3", with the same separators for the variable
                // numbers and for their values, so that the two lists line up.
                const char* separator = f == 0 ? "" : (f + 1 == flat.size() ? " and " : ", ");
                variables += fmt::format("{}{}", separator, flat[f] + 1);
                values += fmt::format("{}{:.15g}", separator, point[flat[f]]);
            }
            place = fmt::format("the rows of the data whose variable{} {} {} {} ({}, weight {}, among them)",
                                flat.size() > 1 ? "s" : "", variables, flat.size() > 1 ? "are" : "is", values,
                                rowsText(rows), weight);
        }
        // The leftover weight is mentioned just when it is above zero; a component entirely on the
        // place gets no "but" clause.
        return fmt::sprintf(segmentationmsg::kComponentCollapsed, k + 1, nbCluster,
                            modelKindText(modelType->name), place, sixDigits(total),
                            elsewhere > 0.0 ? fmt::format(" but {:.3g}", elsewhere) : std::string());
    }
    return std::nullopt;
}

void MXLGaussianParameter::explainingCollapse(const std::function<void()>& update) const {
    // Must stay in scope while update runs. The lambda delays the search over the data until a
    // cause is asked for, so a successful update does not pay for it.
    const NearSingularCause cause([this] { return collapsedComponent(); });
    try {
        update();
    } catch (const MixtureError& error) {
        // A volume below its limit or a root that vanished raises its code without the alert; a failure
        // that already names its cause keeps it.
        const std::int32_t code = error.code();
        const bool vanished = code == 61 || code == 67 || (code >= 68 && code <= 77);
        // An error text equal to the standard text of its code means that no cause has been added
        // yet. The code itself is kept, so callers that react to the number see no difference.
        if (vanished && error.what() == mixtureErrorText(code))
            if (const auto collapsed = collapsedComponent()) raiseMixtureError(code, *collapsed);
        // Reached for other codes, for errors that already carry a cause and when no collapsed
        // component is found; the original exception goes on unchanged.
        throw;
    }
}

// Removes the block's samples from the full fit instead of summing over the remaining data, so the
// cost follows the block's size. The posteriors are those of the full model. This model's nk must
// already exclude the block, since the new means are divided by it. Example with unit weights:
// points 0, 2, 4 have size 3, mean 2 and scatter 8; without the 4 the mean is (6 - 4) / 2 = 1.
void MXLGaussianParameter::updateForCrossValidation(const MXLModel& full, const MXLCVBlock& block) {
    const auto& fitted = dynamic_cast<const MXLGaussianParameter&>(*full.parameter);
    const MXLGaussianData& x = data();
    double* centred = x.tmpVector.data();
    computeProportions();
    totalScatter->setToScaledIdentity(0.0);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        const double fullSize = full.nk[at(k)];
        auto& mean = tabMean[at(k)];
        const auto& fullMean = fitted.tabMean[at(k)];
        // Size times mean gives back the weighted sum of the full fit, from which the block's
        // samples can be subtracted.
        for (std::int32_t j = 0; j < pbDimension; ++j) mean[at(j)] = fullSize * fullMean[at(j)];
        for (const MXLWeightedSample& entry : block.samples) {
            const double c = full.cik[entry.sampleIndex][k] * entry.weight;
            for (std::int32_t j = 0; j < pbDimension; ++j)
                mean[at(j)] -= c * x.tabSampleValues[at(entry.sampleIndex)][j];
        }
        for (double& value : mean) value /= model->nk[at(k)];

        // The corrections below need the new mean, so it has to be complete at this point.
        // Held-out samples are removed as seen from the new mean, and the shift term then moves
        // the full scatter to that mean. In the example above, 8 - (4 - 1)^2 + 3 * (1 - 2)^2 = 2,
        // the scatter of 0 and 2 about 1. The value may be negative in between (here -1), so it
        // should not be checked before the last step.
        MXLMatrix& scatter = *tabScatter[at(k)];
        scatter.assign(*fitted.tabScatter[at(k)]);
        for (const MXLWeightedSample& entry : block.samples) {
            const double c = full.cik[entry.sampleIndex][k] * entry.weight;
            for (std::int32_t j = 0; j < pbDimension; ++j)
                centred[j] = x.tabSampleValues[at(entry.sampleIndex)][j] - mean[at(j)];
            scatter.addWeightedOuterProduct(centred, -c);
        }
        // The shift is weighted with the full size, not the reduced one, because the scatter that
        // is moved still covers the full sample.
        for (std::int32_t j = 0; j < pbDimension; ++j) centred[j] = mean[at(j)] - fullMean[at(j)];
        scatter.addWeightedOuterProduct(centred, fullSize);
        totalScatter->add(scatter);
    }
}

// ---- eigenvalue-decomposition base ------------------------------------------------------------------------

MXLGaussianEDDAParameter::MXLGaussianEDDAParameter(MXLModel* owner, const MXLModelType& type)
    : MXLGaussianParameter(owner, type),
      tabInverseCovariance(at(nbCluster)),
      tabCovariance(at(nbCluster)),
      tabInvSqrtDet(at(nbCluster), 1.0) {}

// With 1/sqrt(det) at zero the densities come out as zero until updateInverseCovariances has run.
MXLGaussianEDDAParameter::MXLGaussianEDDAParameter(std::int32_t clusters, std::int32_t dimension,
                                                   const MXLModelType& type)
    : MXLGaussianParameter(clusters, dimension, type),
      tabInverseCovariance(at(nbCluster)),
      tabCovariance(at(nbCluster)),
      tabInvSqrtDet(at(nbCluster), 0.0) {}

MXLGaussianEDDAParameter::MXLGaussianEDDAParameter(const MXLGaussianEDDAParameter& other)
    : MXLGaussianParameter(other),
      tabInverseCovariance(cloneAll(other.tabInverseCovariance)),
      tabCovariance(cloneAll(other.tabCovariance)),
      tabInvSqrtDet(other.tabInvSqrtDet) {}

// makeMatrix is pure virtual in this class, so this cannot be called from its constructors; a
// derived class has to do it once its own part exists. Until then the matrix tables hold null
// pointers.
void MXLGaussianEDDAParameter::createMatrices(double value) {
    totalScatter = makeMatrix(value);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabScatter[at(k)] = makeMatrix(value);
        tabCovariance[at(k)] = makeMatrix(value);
        tabInverseCovariance[at(k)] = makeMatrix(value);
    }
}

// Although the covariances become the identity, 1/sqrt(det) is set to 0 and not 1, so a density
// taken before the next updateInverseCovariances is zero.
void MXLGaussianEDDAParameter::resetToDefaults() {
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabInvSqrtDet[at(k)] = 0.0;
        tabCovariance[at(k)]->setToScaledIdentity(1.0);
        tabInverseCovariance[at(k)]->setToScaledIdentity(1.0);
    }
    MXLGaussianParameter::resetToDefaults();
}

// The result lies in the scratch vector shared by all clusters and by the scatter updates. Use it
// before the next call, and do not run two density computations on the same data at once.
const double* MXLGaussianEDDAParameter::centred(const double* x, std::int32_t k) const {
    double* out = data().tmpVector.data();
    const auto& mean = tabMean[at(k)];
    for (std::int32_t j = 0; j < pbDimension; ++j) out[j] = x[j] - mean[at(j)];
    return out;
}

// The normal density (2 pi)^(-d/2) * det^(-1/2) * exp(-q / 2), with both constant factors taken
// from caches. It does not include the mixing proportion, unlike fillWeightedDensities.
double MXLGaussianEDDAParameter::densityOf(const double* x, std::int32_t k) const {
    const double q = tabInverseCovariance[at(k)]->quadraticForm(centred(x, k));
    return std::exp(-0.5 * q) * (data().inv2PiPowHalfDim * tabInvSqrtDet[at(k)]);
}

double MXLGaussianEDDAParameter::densityOfSample(std::int64_t i, std::int32_t k) const {
    return densityOf(data().tabSampleValues[at(i)], k);
}

// The point must be a Gaussian sample; another sample type makes the reference cast throw
// std::bad_cast.
double MXLGaussianEDDAParameter::densityOfPoint(const MXLSample& x, std::int32_t k) const {
    return densityOf(dynamic_cast<const MXLGaussianSample&>(x).values.data(), k);
}

void MXLGaussianEDDAParameter::fillWeightedDensities(MXLTable<double>& fik) const {
    const MXLGaussianData& x = data();
    std::vector<double> constants(at(nbCluster));
    std::vector<const double*> means(at(nbCluster)), inverses(at(nbCluster));
    bool allFull = true;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        // The parts that do not depend on the sample are multiplied once per cluster, so fik[i][k]
        // is the proportion times the density.
        constants[at(k)] = x.inv2PiPowHalfDim * tabInvSqrtDet[at(k)] * proportions[at(k)];
        means[at(k)] = tabMean[at(k)].data();
        const auto* symmetric = dynamic_cast<const MXLSymmetricMatrix*>(tabInverseCovariance[at(k)].get());
        // Stays null for other shapes, which is harmless because a single one of them clears
        // allFull and the table is then not used.
        if (symmetric) inverses[at(k)] = symmetric->symmetricStore();
        allFull = allFull && symmetric;
    }
    // Full inverses: the quadratic forms of four samples at a time, term by term as
    // MXLSymmetricMatrix::quadraticForm sums them.
    if (allFull) {
        mixkernels::fullWeightedDensities(x.contiguousValues.data(), x.nbSample, pbDimension, nbCluster,
                                          means.data(), inverses.data(), constants.data(), fik[0]);
        return;
    }
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        const MXLMatrix& inverse = *tabInverseCovariance[at(k)];
        for (std::int64_t i = 0; i < x.nbSample; ++i)
            fik[i][k] = std::exp(-0.5 * inverse.quadraticForm(centred(x.tabSampleValues[at(i)], k))) *
                        constants[at(k)];
    }
}

// For samples so far from the centres that exp would underflow to zero in each cluster.
// Subtracting the largest logarithm first keeps the ratios: -1000 and -1001 become 0 and -1, then
// 1 and 0.368, which gives posteriors of 0.731 and 0.269.
void MXLGaussianEDDAParameter::computeLogDomainPosteriors(std::int64_t i, MXLTable<double>& tik) const {
    const MXLGaussianData& x = data();
    std::vector<double> logDensity(at(nbCluster));
    double largest = -HUGE_VAL;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        const double det = tabCovariance[at(k)]->determinant(69);
        const double q = tabInverseCovariance[at(k)]->quadraticForm(centred(x.tabSampleValues[at(i)], k));
        const double s = std::log(proportions[at(k)]) - x.halfDimLog2Pi - 0.5 * std::log(det) - 0.5 * q;
        logDensity[at(k)] = s;
        if (s > largest) largest = s;
    }
    // No cluster can have produced the sample: the likelihood is null.
    if (!std::isfinite(largest)) raiseMixtureError(63);
    // The largest term is exp(0) = 1, so the sum is at least 1 and the division cannot fail for
    // want of density.
    double sum = 0.0;
    for (double& s : logDensity) sum += (s = std::exp(s - largest));
    for (std::int32_t k = 0; k < nbCluster; ++k) tik[i][k] = logDensity[at(k)] / sum;
}

// Has to follow each change of tabCovariance, or the density methods go on with the old inverse.
// The determinant is checked before the inverse is taken, so a near-singular matrix raises 69
// first. A determinant of 4 is cached as 0.5.
void MXLGaussianEDDAParameter::updateInverseCovariances() {
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        const double det = tabCovariance[at(k)]->determinant(69);
        tabCovariance[at(k)]->inverse(tabInverseCovariance[at(k)]);
        tabInvSqrtDet[at(k)] = 1.0 / std::sqrt(det);
    }
}

void MXLGaussianEDDAParameter::maximizationStep() {
    MXLGaussianParameter::maximizationStep();
    // Just the covariance update is wrapped: the means and scatter matrices are complete by then,
    // and the search for a collapsed component needs the posteriors, which the update leaves
    // alone.
    explainingCollapse([this] { computeCovariances(); });
}

// Inverses and determinants are rebuilt from the copied covariances rather than taken from the
// user's parameter. Models with equal proportions ignore the given ones and use 1 / nbCluster, so
// 0.25 for four clusters.
void MXLGaussianEDDAParameter::initFromUserParameter(const MXLParameter& user) {
    const auto& source = dynamic_cast<const MXLGaussianEDDAParameter&>(user);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabMean[at(k)] = source.tabMean[at(k)];
        tabScatter[at(k)]->assign(*source.tabScatter[at(k)]);
        tabCovariance[at(k)]->assign(*source.tabCovariance[at(k)]);
        proportions[at(k)] = freeProportion ? source.proportions[at(k)] : 1.0 / nbCluster;
    }
    updateInverseCovariances();
}

// Gives the clusters one common covariance, the variances of the whole data set, so that at first
// they differ by their centres. The means are not set here.
void MXLGaussianEDDAParameter::prepareRandomInit() {
    MXLDiagMatrix variance(pbDimension, 0.0);
    computeGlobalDiagonalVariance(variance);
    for (auto& covariance : tabCovariance) covariance->assign(variance);
    updateInverseCovariances();
}

// Labels supply the means alone; the covariances start from the global variances, since a cluster
// with few labelled rows could give a singular matrix. The caller has to place the clusters
// flagged in notCovered.
std::int32_t MXLGaussianEDDAParameter::initFromPartition(std::vector<bool>& notCovered) {
    prepareRandomInit();
    return computeMeansFromPartition(notCovered);
}

// Inverses and determinant factors are copied along with the covariances, so they match without
// being computed again. Matrices are assigned into the existing objects, which must have been
// created.
void MXLGaussianEDDAParameter::copyValuesFrom(const MXLParameter& other) {
    const auto& source = dynamic_cast<const MXLGaussianEDDAParameter&>(other);
    tabMean = source.tabMean;
    totalScatter->assign(*source.totalScatter);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabCovariance[at(k)]->assign(*source.tabCovariance[at(k)]);
        tabInverseCovariance[at(k)]->assign(*source.tabInverseCovariance[at(k)]);
        tabScatter[at(k)]->assign(*source.tabScatter[at(k)]);
    }
    tabInvSqrtDet = source.tabInvSqrtDet;
}

void MXLGaussianEDDAParameter::updateForCrossValidation(const MXLModel& full, const MXLCVBlock& block) {
    MXLGaussianParameter::updateForCrossValidation(full, block);
    // The reduced scatter matrices go through the same covariance update as an M step, so a
    // held-out block that leaves a component degenerate is reported in the same way.
    explainingCollapse([this] { computeCovariances(); });
}

// Log-likelihood of a single Gaussian fitted to the whole data set, in the family's matrix shape,
// so a diagonal family ignores correlations here too. It works on local matrices and leaves the
// fitted parameters as they are.
double MXLGaussianEDDAParameter::getLogLikelihoodOne() const {
    const MXLGaussianData& x = data();
    std::vector<double> mean;
    computeWeightedMean(mean);
    std::vector<double> centredValues(at(pbDimension));
    // Centres into a local vector that is overwritten by the next call, so each result is used up
    // at once in the loops below.
    const auto centre = [&](std::int64_t i) {
        for (std::int32_t j = 0; j < pbDimension; ++j)
            centredValues[at(j)] = x.tabSampleValues[at(i)][j] - mean[at(j)];
        return centredValues.data();
    };
    std::unique_ptr<MXLMatrix> scatter = makeMatrix(0.0);
    for (std::int64_t i = 0; i < x.nbSample; ++i)
        scatter->addWeightedOuterProduct(centre(i), x.weight[at(i)]);
    // The result is dropped on purpose: the call is made for the error it raises when the product
    // of the diagonal is unusable, before the matrix is inverted.
    guardedPow(61, scatter->diagonalProduct(72), 1.0 / pbDimension);
    std::unique_ptr<MXLMatrix> covariance = makeMatrix(1.0);
    covariance->assignDividedBy(*scatter, x.weightTotal);
    std::unique_ptr<MXLMatrix> inverse;
    covariance->inverse(inverse);
    const double det = covariance->determinant(69);
    double q = 0.0;
    for (std::int64_t i = 0; i < x.nbSample; ++i) q += x.weight[at(i)] * inverse->quadraticForm(centre(i));
    // The log-density summed with weights: the constant part counts once per unit of weight, and q
    // already holds the weighted quadratic forms.
    return -0.5 * (x.weightTotal * (std::log(det) + x.dimLog2Pi) + q);
}

// Reads the order that writeParameters uses without text: proportion, mean, then covariance for
// each cluster. Inverses and determinants are not part of the file, so updateInverseCovariances
// must follow before a density is asked for.
void MXLGaussianEDDAParameter::readParameters(std::istream& stream) {
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        stream >> proportions[at(k)];
        for (double& value : tabMean[at(k)]) stream >> value;
        tabCovariance[at(k)]->readFull(stream);
    }
}

// The text flag adds headings around the same numbers. Without it the output is the layout for
// readParameters, so a change in order here has to be made there as well.
void MXLGaussianEDDAParameter::writeParameters(std::ostream& stream, bool text) const {
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        if (text) {
            stream << "\t\t\tComponent " << k + 1 << std::endl
                   << "\t\t\t---------" << std::endl
                   << "\t\t\tMixing proportion : " << proportions[at(k)] << std::endl
                   << "\t\t\tMean : ";
        } else {
            stream << proportions[at(k)] << std::endl;
        }
        for (double value : tabMean[at(k)]) stream << value << " ";
        stream << std::endl;
        if (text) stream << "\t\t\tCovariance matrix : " << std::endl;
        tabCovariance[at(k)]->writeRows(stream);
        stream << std::endl;
    }
    stream << std::endl;
}

// The matrices carry no labels and are told apart by their order: covariance, scatter and inverse
// for each cluster, and the total scatter at the end.
void MXLGaussianEDDAParameter::printToConsole() const {
    std::ostream& out = mixtureConsole();
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        out << "\t\tmean : ";
        for (double value : tabMean[at(k)]) out << value << " ";
        out << "\n";
        tabCovariance[at(k)]->writeRows(out);
        tabScatter[at(k)]->writeRows(out);
        tabInverseCovariance[at(k)]->writeRows(out);
    }
    totalScatter->writeRows(out);
}

}  // namespace norvatek
