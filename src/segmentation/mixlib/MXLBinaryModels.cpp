/*
 * Models categorical data as a mixture in which each cluster has, for each variable, a centre (its
 * most typical modality) and a scatter, the probability of departing from that centre. The sharing
 * kind decides how many scatter values exist and how the flat scatter vector is laid out;
 * epsilonSlot and modalityIndex translate positions into it. Estimation sets the proportions, then
 * the centres, then the scatter, because the scatter measures agreement with the centres. The
 * density methods combine both, working with sums of logarithms. Modalities are numbered from 1,
 * and a centre of 0 means that none has been chosen.
 */
#include "segmentation/mixlib/MXLBinaryModels.h"
#include "segmentation/InputFiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <numeric>
#include <ostream>

#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureRandom.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// The binary kinds start at 44 and repeat the same five sharings in order: 44 gives E, 48 gives
// Ekjh and 49 gives E again. The kind must already be known to be binary, since a smaller number
// could produce a negative index. The array has to follow the order of the enumeration.
MXLBinaryParameter::Sharing sharingOf(MXLModelKind kind) {
    using S = MXLBinaryParameter::Sharing;
    constexpr S order[] = {S::E, S::Ek, S::Ej, S::Ekj, S::Ekjh};
    return order[(static_cast<int>(kind) - 44) % 5];
}

}  // namespace

std::unique_ptr<MXLParameter> createBinaryParameter(MXLModel* model, const MXLModelType& type) {
    if (!isBinaryModel(type.name)) raiseMixtureError(78);
    return std::make_unique<MXLBinaryParameter>(model, type, model->binaryData().nbModality,
                                                sharingOf(type.name));
}

MXLBinaryParameter::MXLBinaryParameter(MXLModel* owner, const MXLModelType& type,
                                       std::vector<std::int32_t> modalities, Sharing kind)
    : MXLParameter(owner, type),
      sharing(kind),
      centers(at(nbCluster * pbDimension), 0),
      nbModality(std::move(modalities)) {
    // Called from the body because the layout depends on the modality counts, the sharing and the
    // dimensions together.
    allocateScatter();
}

MXLBinaryParameter::MXLBinaryParameter(std::int32_t clusters, std::int32_t dimension,
                                       const MXLModelType& type, std::vector<std::int32_t> modalities,
                                       Sharing kind)
    : MXLParameter(clusters, dimension, type),
      sharing(kind),
      centers(at(nbCluster * pbDimension), 0),
      nbModality(std::move(modalities)) {
    allocateScatter();
}

MXLBinaryEkjhParameter::MXLBinaryEkjhParameter(std::int32_t clusters, std::int32_t dimension,
                                               const MXLModelType& type, std::vector<std::int32_t> modalities,
                                               const std::string& fileName)
    : MXLBinaryParameter(clusters, dimension, type, std::move(modalities), Sharing::Ekjh) {
    // Without a file name the parameter keeps its zero centres and zero scatter.
    if (fileName.empty()) return;
    std::ifstream file = openMixtureInput(fileName, 27);
    readParameters(file);
}

// Lays the modalities of all variables end to end. With 3, 2 and 4 modalities the offsets are 0, 3
// and 5 and the total is 9, so two clusters need 18 slots under Ekjh but only 6 under Ekj.
void MXLBinaryParameter::allocateScatter() {
    totalNbModality = std::accumulate(nbModality.begin(), nbModality.end(), 0);
    m_offsets.assign(nbModality.size(), 0);
    for (std::size_t j = 1; j < nbModality.size(); ++j)
        m_offsets[j] = m_offsets[j - 1] + at(nbModality[j - 1]);
    std::size_t size = 1;
    switch (sharing) {
        case Sharing::E:
            size = 1;
            break;
        case Sharing::Ek:
            size = at(nbCluster);
            break;
        case Sharing::Ej:
            size = at(pbDimension);
            break;
        case Sharing::Ekj:
            size = at(nbCluster * pbDimension);
            break;
        case Sharing::Ekjh:
            size = at(nbCluster * totalNbModality);
            break;
    }
    scatter.assign(size, 0.0);
}

// Skips whole clusters, then the earlier variables, then the earlier modalities. With 3, 2 and 4
// modalities, k = 1, j = 2, h = 3 gives 9 + 5 + 2 = 16. Clusters and variables count from 0,
// modalities from 1.
std::size_t MXLBinaryParameter::modalityIndex(std::int32_t k, std::int32_t j, std::int32_t h) const {
    return at(k) * at(totalNbModality) + m_offsets[at(j)] + at(h - 1);
}

double& MXLBinaryParameter::epsilonSlot(std::int32_t k, std::int32_t j) {
    switch (sharing) {
        case Sharing::E:
            return scatter[0];
        case Sharing::Ek:
            return scatter[at(k)];
        case Sharing::Ej:
            return scatter[at(j)];
        // The default layout is that of Ekj. Ekjh has no single value per cluster and variable, so
        // callers must branch to modalityIndex before coming here.
        default:
            return scatter[at(k * pbDimension + j)];
    }
}

double MXLBinaryParameter::epsilon(std::int32_t k, std::int32_t j) const {
    // The cast lets reading and writing share one layout switch; nothing is modified through it.
    return const_cast<MXLBinaryParameter*>(this)->epsilonSlot(k, j);
}

// Shows any sharing as the full Ekjh table. At the centre the entry is the probability of leaving
// it, elsewhere that of the modality itself: with a scatter of 0.3 and 3 modalities, the centre
// shows 0.3 and the other two 0.15 each.
double MXLBinaryParameter::tableValue(std::int32_t k, std::int32_t j, std::int32_t h) const {
    if (sharing == Sharing::Ekjh) return scatter[modalityIndex(k, j, h)];
    const double e = epsilon(k, j);
    return h == center(k, j) ? e : e / (nbModality[at(j)] - 1);
}

std::vector<double> MXLBinaryParameter::scatterAsEkjh() const {
    std::vector<double> table(at(nbCluster * totalNbModality));
    for (std::int32_t k = 0; k < nbCluster; ++k)
        for (std::int32_t j = 0; j < pbDimension; ++j)
            for (std::int32_t h = 1; h <= nbModality[at(j)]; ++h)
                table[modalityIndex(k, j, h)] = tableValue(k, j, h);
    return table;
}

const std::int32_t* MXLBinaryParameter::valuesOf(std::int64_t i) const {
    return model->binaryData().tabSample[at(i)]->values.data();
}

// Treats the variables as independent within a cluster and adds logarithms, since a product over
// many variables could underflow. With a scatter of 0.3 and 3 modalities, the centre has
// probability 0.7 and each other modality 0.15, which add up to 1. A probability of 0 gives minus
// infinity, which densityOfSample turns back into a density of 0.
double MXLBinaryParameter::logTerm(const std::int32_t* x, std::int32_t k) const {
    double sum = 0.0;
    for (std::int32_t j = 0; j < pbDimension; ++j) {
        const bool atCentre = x[j] == center(k, j);
        double p;
        if (sharing == Sharing::Ekjh) {
            const double t = scatter[modalityIndex(k, j, x[j])];
            p = atCentre ? 1.0 - t : t;
        } else {
            const double e = epsilon(k, j);
            p = atCentre ? 1.0 - e : e / (nbModality[at(j)] - 1);
        }
        sum += std::log(p);
    }
    return sum;
}

double MXLBinaryParameter::densityOfSample(std::int64_t i, std::int32_t k) const {
    return std::exp(logTerm(valuesOf(i), k));
}

double MXLBinaryParameter::densityOfPoint(const MXLSample& x, std::int32_t k) const {
    // The cast is to a reference, so a sample of another kind throws std::bad_cast instead of
    // being misread.
    return std::exp(logTerm(dynamic_cast<const MXLBinarySample&>(x).values.data(), k));
}

void MXLBinaryParameter::fillWeightedDensities(MXLTable<double>& fik) const {
    for (std::int64_t i = 0; i < model->nbSample; ++i)
        for (std::int32_t k = 0; k < nbCluster; ++k) fik[i][k] = densityOfSample(i, k) * proportions[at(k)];
}

// Computes the posteriors of one sample when its plain densities may be too small to represent.
// Subtracting the largest logarithm makes the largest term 1: -1000 and -1001 become 1 and about
// 0.368, hence posteriors of about 0.731 and 0.269, where direct exponentials would both be 0.
void MXLBinaryParameter::computeLogDomainPosteriors(std::int64_t i, MXLTable<double>& tik) const {
    std::vector<double> s(at(nbCluster));
    double largest = -HUGE_VAL;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        s[at(k)] = std::log(proportions[at(k)]) + logTerm(valuesOf(i), k);
        largest = std::max(largest, s[at(k)]);
    }
    // If no cluster gives the sample a positive probability, there is nothing to normalise by.
    if (!std::isfinite(largest)) raiseMixtureError(63);
    double sum = 0.0;
    // Each logarithm is overwritten by its scaled exponential while the sum is built; the next
    // loop relies on that.
    for (double& value : s) sum += (value = std::exp(value - largest));
    for (std::int32_t k = 0; k < nbCluster; ++k) tik[i][k] = s[at(k)] / sum;
}

std::int32_t MXLBinaryParameter::freeParameterCount() const {
    std::int32_t count = 0;
    switch (sharing) {
        case Sharing::E:
            count = 1;
            break;
        case Sharing::Ek:
            count = nbCluster;
            break;
        case Sharing::Ej:
            count = pbDimension;
            break;
        case Sharing::Ekj:
            count = nbCluster * pbDimension;
            break;
        case Sharing::Ekjh:
            // The probabilities of a variable add up to 1, so each variable loses one free value
            // per cluster. Two clusters with 3, 2 and 4 modalities give 2 * (9 - 3) = 12.
            count = nbCluster * (totalNbModality - pbDimension);
            break;
    }
    // Free proportions also add up to 1, so they contribute one less than the number of clusters.
    // The centres are not counted.
    return count + (freeProportion ? nbCluster - 1 : 0);
}

void MXLBinaryParameter::resetToDefaults() {
    std::fill(scatter.begin(), scatter.end(), 0.0);
    std::fill(centers.begin(), centers.end(), 0);
    resetProportions();
}

std::unique_ptr<MXLParameter> MXLBinaryParameter::clone() const {
    return std::make_unique<MXLBinaryParameter>(*this);
}

// Returns the modality with the largest positive weight; a tie goes to the lowest number, so
// weights 2, 5, 5 give 2. The result is 0 when no weight is positive, and callers have to allow
// for that.
std::int32_t MXLBinaryParameter::bestModality(std::int32_t j,
                                              const std::vector<double>& weightOfModality) const {
    std::int32_t best = 0;
    double largest = 0.0;
    for (std::int32_t h = 1; h <= nbModality[at(j)]; ++h)
        if (weightOfModality[at(h - 1)] > largest) {
            largest = weightOfModality[at(h - 1)];
            best = h;
        }
    return best;
}

void MXLBinaryParameter::computeCenters() {
    for (std::int32_t k = 0; k < nbCluster; ++k)
        for (std::int32_t j = 0; j < pbDimension; ++j) {
            std::vector<double> counts(at(nbModality[at(j)]), 0.0);
            for (std::int64_t i = 0; i < model->nbSample; ++i)
                counts[at(valuesOf(i)[j] - 1)] += model->cik[i][k] * model->data->weight[at(i)];
            // For a cluster whose counts and nk are both 0 this yields values that are not
            // numbers. They fail the comparison in bestModality, which then returns 0, and the
            // cluster keeps its previous centre.
            for (double& c : counts) c /= model->nk[at(k)];
            const std::int32_t best = bestModality(j, counts);
            if (best > 0) center(k, j) = best;  // no positive count keeps the previous centre
        }
}

// Estimates the scatter from weighted counts, each smoothed by 1/m for a variable with m
// modalities, with 1 added to the cluster's weight. This keeps a modality that was not observed
// from getting probability 0. Under Ekj, with a cluster weight of 10, 8 agreeing and 4 modalities,
// the result is 1 - 8.25 / 11 = 0.25.
void MXLBinaryParameter::computeScatter() {
    const double W = model->data->weightTotal;
    // B[k][j][h]: weighted count of modality h of variable j in cluster k.
    std::vector<double> counts(at(nbCluster * totalNbModality), 0.0);
    for (std::int64_t i = 0; i < model->nbSample; ++i) {
        const std::int32_t* x = valuesOf(i);
        for (std::int32_t k = 0; k < nbCluster; ++k) {
            const double c = model->cik[i][k] * model->data->weight[at(i)];
            // Samples outside the cluster add nothing, which saves the inner loop for most pairs
            // when labels are hard and clusters many.
            if (c == 0.0) continue;
            for (std::int32_t j = 0; j < pbDimension; ++j) counts[modalityIndex(k, j, x[j])] += c;
        }
    }
    const auto agreement = [&](std::int32_t k, std::int32_t j) {
        const std::int32_t c = center(k, j);
        // A centre of 0 has no count of its own; without the range test the index would fall
        // before the variable's block.
        return c >= 1 && c <= nbModality[at(j)] ? counts[modalityIndex(k, j, c)] : 0.0;
    };
    const double K = nbCluster, J = pbDimension;
    switch (sharing) {
        case Sharing::E: {
            double sum = 0.0;
            for (std::int32_t k = 0; k < nbCluster; ++k)
                for (std::int32_t j = 0; j < pbDimension; ++j)
                    sum += agreement(k, j) + 1.0 / nbModality[at(j)];
            // The sum covers all clusters and variables, so the divisor holds the total weight
            // plus one unit per cluster, once for each variable. With W = 10, K = 2, one variable
            // of 2 modalities and 9 agreeing, the scatter is 1 - 10 / 12, about 0.167.
            scatter[0] = 1.0 - sum / (J * (W + K));
            break;
        }
        case Sharing::Ek:
            for (std::int32_t k = 0; k < nbCluster; ++k) {
                double sum = 0.0;
                for (std::int32_t j = 0; j < pbDimension; ++j)
                    sum += agreement(k, j) + 1.0 / nbModality[at(j)];
                scatter[at(k)] = 1.0 - sum / (J * (model->nk[at(k)] + 1.0));
            }
            break;
        case Sharing::Ej:
            for (std::int32_t j = 0; j < pbDimension; ++j) {
                // Starts with the smoothing terms of all clusters at once: K times 1/m.
                double sum = K / nbModality[at(j)];
                for (std::int32_t k = 0; k < nbCluster; ++k) sum += agreement(k, j);
                scatter[at(j)] = 1.0 - sum / (W + K);
            }
            break;
        case Sharing::Ekj:
            for (std::int32_t k = 0; k < nbCluster; ++k)
                for (std::int32_t j = 0; j < pbDimension; ++j)
                    scatter[at(k * pbDimension + j)] =
                        1.0 - (agreement(k, j) + 1.0 / nbModality[at(j)]) / (model->nk[at(k)] + 1.0);
            break;
        case Sharing::Ekjh:
            for (std::int32_t k = 0; k < nbCluster; ++k)
                for (std::int32_t j = 0; j < pbDimension; ++j)
                    for (std::int32_t h = 1; h <= nbModality[at(j)]; ++h) {
                        const std::size_t index = modalityIndex(k, j, h);
                        const double f = (counts[index] + 1.0 / nbModality[at(j)]) / (model->nk[at(k)] + 1.0);
                        // The centre's entry stores the complement, so it reads as a scatter like
                        // the other sharings, and logTerm turns it back. Counts 6, 2, 1 in a
                        // cluster of weight 9 give frequencies of about 0.633, 0.233 and 0.133;
                        // the centre stores 0.367, the sum of the other two.
                        scatter[index] = h == center(k, j) ? 1.0 - f : f;
                    }
            break;
    }
}

void MXLBinaryParameter::initRandomScatter() {
    // Requires at least one variable, since the smallest element of an empty list cannot be read.
    // A scatter shared across variables is scaled by this smallest count, the others by their own
    // variable's count.
    const double smallest = *std::min_element(nbModality.begin(), nbModality.end());
    switch (sharing) {
        case Sharing::E:
            scatter[0] = mixtureRandom() / smallest;
            break;
        case Sharing::Ek:
            for (double& e : scatter) e = mixtureRandom() / smallest;
            break;
        case Sharing::Ej:
            for (std::int32_t j = 0; j < pbDimension; ++j)
                scatter[at(j)] = mixtureRandom() / nbModality[at(j)];
            break;
        case Sharing::Ekj:
            for (std::int32_t k = 0; k < nbCluster; ++k)
                for (std::int32_t j = 0; j < pbDimension; ++j)
                    scatter[at(k * pbDimension + j)] = mixtureRandom() / nbModality[at(j)];
            break;
        case Sharing::Ekjh:
            for (std::int32_t k = 0; k < nbCluster; ++k)
                for (std::int32_t j = 0; j < pbDimension; ++j) {
                    const double v = mixtureRandom() / nbModality[at(j)];
                    // One draw serves the whole variable: the centre holds v and the other
                    // modalities split it evenly, so 0.3 over 4 modalities gives three entries of
                    // 0.1. The centres must be set before this runs.
                    for (std::int32_t h = 1; h <= nbModality[at(j)]; ++h)
                        scatter[modalityIndex(k, j, h)] = h == center(k, j) ? v : v / (nbModality[at(j)] - 1);
                }
            break;
    }
}

// Reduces a full table to this object's sharing by averaging the centre entries only. If cluster 0
// has 0.1 and 0.2 there and cluster 1 has 0.3 and 0.4, E gets 0.25, Ek gets 0.15 and 0.35, and Ej
// gets 0.2 and 0.3. The centres index the table, so they must be valid beforehand.
void MXLBinaryParameter::setScatterFromEkjh(const std::vector<double>& table) {
    const auto atCentre = [&](std::int32_t k, std::int32_t j) {
        return table[modalityIndex(k, j, center(k, j))];
    };
    const double K = nbCluster, J = pbDimension;
    switch (sharing) {
        case Sharing::E: {
            double sum = 0.0;
            for (std::int32_t k = 0; k < nbCluster; ++k)
                for (std::int32_t j = 0; j < pbDimension; ++j) sum += atCentre(k, j);
            scatter[0] = sum / (K * J);
            break;
        }
        case Sharing::Ek:
            for (std::int32_t k = 0; k < nbCluster; ++k) {
                double sum = 0.0;
                for (std::int32_t j = 0; j < pbDimension; ++j) sum += atCentre(k, j);
                scatter[at(k)] = sum / J;
            }
            break;
        case Sharing::Ej:
            for (std::int32_t j = 0; j < pbDimension; ++j) {
                double sum = 0.0;
                for (std::int32_t k = 0; k < nbCluster; ++k) sum += atCentre(k, j);
                scatter[at(j)] = sum / K;
            }
            break;
        case Sharing::Ekj:
            for (std::int32_t k = 0; k < nbCluster; ++k)
                for (std::int32_t j = 0; j < pbDimension; ++j)
                    scatter[at(k * pbDimension + j)] = atCentre(k, j);
            break;
        case Sharing::Ekjh:
            scatter = table;
            break;
    }
}

void MXLBinaryParameter::initFromUserParameter(const MXLParameter& user) {
    const auto* source = dynamic_cast<const MXLBinaryParameter*>(&user);
    // Only an Ekjh source holds the full table that the conversion at the end reads.
    if (!source || source->sharing != Sharing::Ekjh) raiseMixtureError(90);
    nbModality = source->nbModality;
    totalNbModality = source->totalNbModality;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        // A model with fixed proportions ignores the user's values and gives every cluster the
        // same share.
        proportions[at(k)] = freeProportion ? source->proportions[at(k)] : 1.0 / nbCluster;
        for (std::int32_t j = 0; j < pbDimension; ++j) {
            const std::int32_t c = source->center(k, j);
            // A centre must be one of the variable's modalities.
            if (c < 1 || c > nbModality[at(j)]) raiseMixtureError(18);
            center(k, j) = c;
        }
    }
    setScatterFromEkjh(source->scatter);
}

// Only flagged clusters take the values of their sample as centres; the rest keep theirs. The
// scatter is redrawn for all clusters, and last, because the Ekjh draw looks at the centres.
void MXLBinaryParameter::setRandomCentres(const std::vector<std::int64_t>& samples,
                                          const std::vector<bool>& flags) {
    for (std::int32_t k = 0; k < nbCluster; ++k)
        if (flags[at(k)]) {
            const std::int32_t* x = valuesOf(samples[at(k)]);
            for (std::int32_t j = 0; j < pbDimension; ++j) center(k, j) = x[j];
        }
    initRandomScatter();
}

std::int32_t MXLBinaryParameter::initFromPartition(std::vector<bool>& notCovered) {
    const MXLPartition* partition = model->initPartition.get();
    if (!partition || !partition->hasLabels()) raiseMixtureError(18);
    for (std::int32_t k = 0; k < nbCluster; ++k)
        for (std::int32_t j = 0; j < pbDimension; ++j) {
            std::vector<double> counts(at(nbModality[at(j)]), 0.0);
            for (std::int64_t i = 0; i < model->nbSample; ++i) {
                const double w = model->data->weight[at(i)];
                // A sample that the partition assigns to the cluster counts with its full weight,
                // any other in proportion to its posterior: weight 2 with posterior 0.25 adds 0.5.
                const double v = partition->row(i)[at(k)] == 1 ? w : w * model->tik[i][k];
                counts[at(valuesOf(i)[j] - 1)] += v;
            }
            center(k, j) = bestModality(j, counts);
        }
    // Every cluster counts as initialised: this family gives each one a random scatter.
    std::fill(notCovered.begin(), notCovered.end(), true);
    initRandomScatter();
    return nbCluster;
}

// The order matters: computeScatter counts agreement with the centres, so running it before
// computeCenters would measure against those of the previous pass.
void MXLBinaryParameter::maximizationStep() {
    computeProportions();
    computeCenters();
    computeScatter();
}

void MXLBinaryParameter::updateForCrossValidation(const MXLModel&, const MXLCVBlock&) {
    // Neither argument is used: the parameters are estimated afresh from the model's current
    // memberships and weights, not adjusted for the block.
    maximizationStep();
}

void MXLBinaryParameter::copyValuesFrom(const MXLParameter& other) {
    const auto* source = dynamic_cast<const MXLBinaryParameter*>(&other);
    // Scatter vectors of different sharings differ in layout, so copying between them would give
    // the numbers another meaning.
    if (!source || source->sharing != sharing) raiseMixtureError(90);
    nbModality = source->nbModality;
    totalNbModality = source->totalNbModality;
    centers = source->centers;
    scatter = source->scatter;
}

// Finds each variable's most frequent modality over the whole sample, ignoring clusters. The
// optional table uses the layout of a single cluster's row, so m_offsets alone locates an entry.
void MXLBinaryParameter::computeGlobalModes(std::vector<std::int32_t>& modes,
                                            std::vector<double>& modeWeights,
                                            std::vector<double>* modalityWeights) const {
    const MXLBinaryData& x = model->binaryData();
    modes.assign(at(pbDimension), 0);
    modeWeights.assign(at(pbDimension), 0.0);
    if (modalityWeights) modalityWeights->assign(at(totalNbModality), 0.0);
    for (std::int32_t j = 0; j < pbDimension; ++j) {
        std::vector<double> counts(at(nbModality[at(j)]), 0.0);
        for (std::int64_t i = 0; i < x.nbSample; ++i)
            counts[at(x.tabSample[at(i)]->values[at(j)] - 1)] += x.weight[at(i)];
        modes[at(j)] = bestModality(j, counts);
        modeWeights[at(j)] = modes[at(j)] > 0 ? counts[at(modes[at(j)] - 1)] : 0.0;
        if (modalityWeights)
            std::copy(counts.begin(), counts.end(),
                      modalityWeights->begin() + static_cast<std::ptrdiff_t>(m_offsets[at(j)]));
    }
}

// Log-likelihood of the model with a single cluster, computed directly: every sample belongs to
// that cluster, so no iteration is needed. The formulas are those of computeScatter with K = 1,
// where E coincides with Ek and Ej with Ekj.
double MXLBinaryParameter::getLogLikelihoodOne() const {
    const MXLBinaryData& x = model->binaryData();
    const double W = x.weightTotal, J = pbDimension;
    std::vector<std::int32_t> modes;
    std::vector<double> modeWeights, modalityWeights;
    computeGlobalModes(modes, modeWeights, sharing == Sharing::Ekjh ? &modalityWeights : nullptr);
    std::vector<double> e(at(pbDimension));
    if (sharing == Sharing::E || sharing == Sharing::Ek) {
        double sum = 0.0;
        for (std::int32_t j = 0; j < pbDimension; ++j) sum += modeWeights[at(j)] + 1.0 / nbModality[at(j)];
        // With two variables of 2 modalities, W = 9 and mode weights 6 and 8, the sum is 6.5 + 8.5
        // = 15 and the scatter is 1 - 15 / 20 = 0.25.
        std::fill(e.begin(), e.end(), 1.0 - sum / (J * (W + 1.0)));
    } else {
        for (std::int32_t j = 0; j < pbDimension; ++j)
            e[at(j)] = 1.0 - (modeWeights[at(j)] + 1.0 / nbModality[at(j)]) / (W + 1.0);
    }
    double total = 0.0;
    for (std::int64_t i = 0; i < x.nbSample; ++i) {
        const auto& values = x.tabSample[at(i)]->values;
        double logP = 0.0;
        for (std::int32_t j = 0; j < pbDimension; ++j) {
            const std::int32_t v = values[at(j)];
            if (sharing == Sharing::Ekjh) {
                // f_j[h] at every modality: the centre's entry holds 1 - f, whose complement is f again.
                logP += std::log((modalityWeights[m_offsets[at(j)] + at(v - 1)] + 1.0 / nbModality[at(j)]) /
                                 (W + 1.0));
            } else {
                logP += std::log(v == modes[at(j)] ? 1.0 - e[at(j)] : e[at(j)] / (nbModality[at(j)] - 1));
            }
        }
        total += x.weight[at(i)] * logP;
    }
    return total;
}

void MXLBinaryParameter::readParameters(std::istream& stream) {
    if (sharing != Sharing::Ekjh) {
        stream >> proportions[0];
        for (std::int32_t j = 0; j < pbDimension; ++j) stream >> center(0, j);
        raiseMixtureError(78);
    }
    stream.clear();
    stream.seekg(0);
    std::int64_t count = 0;
    for (double value; stream >> value;) ++count;
    // Each cluster needs one proportion, one centre per variable and one table entry per modality.
    // Two clusters with 3, 2 and 4 modalities need 2 * (1 + 3 + 9) = 26 numbers. Checking the
    // count first means that a short or overlong file is refused before any value is stored.
    if (count != static_cast<std::int64_t>(nbCluster) * (1 + pbDimension + totalNbModality))
        raiseMixtureError(18);
    // Counting ends with a failed read, and the stream refuses to seek or read until that state is
    // cleared.
    stream.clear();
    stream.seekg(0);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        stream >> proportions[at(k)];
        for (std::int32_t j = 0; j < pbDimension; ++j) {
            // Read as a floating-point number so that a centre written as "2.0" is taken whole; an
            // integer read would stop at the point and leave ".0" to be read as the next value.
            double c = 0.0;
            stream >> c;
            center(k, j) = static_cast<std::int32_t>(c);
        }
        for (std::int32_t j = 0; j < pbDimension; ++j)
            for (std::int32_t h = 1; h <= nbModality[at(j)]; ++h) stream >> scatter[modalityIndex(k, j, h)];
    }
}

void MXLBinaryParameter::printToConsole() const {
    std::ostream& out = mixtureConsole();
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        out << "\tcomponent : " << k << "\n\tproportion : " << proportions[at(k)] << "\n\tcenter : ";
        for (std::int32_t j = 0; j < pbDimension; ++j) out << "\t" << center(k, j);
        out << "\n\tscatter : ";
        for (std::int32_t j = 0; j < pbDimension; ++j) {
            // Goes through tableValue, so every sharing prints the same full table.
            for (std::int32_t h = 1; h <= nbModality[at(j)]; ++h) out << "\t" << tableValue(k, j, h);
            out << "\n";
        }
        out << "\n";
    }
}

// Without text, each cluster is written as its proportion, its centres and its full table, the
// order in which readParameters reads an Ekjh file. The labelled form numbers components from 1,
// whereas printToConsole starts at 0.
void MXLBinaryParameter::writeParameters(std::ostream& stream, bool text) const {
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        if (text)
            stream << "\t\t\tComponent " << k + 1
                   << "\n\t\t\t---------\n\t\t\tMixing proportion : " << proportions[at(k)]
                   << "\n\t\t\tCenter : ";
        else
            stream << proportions[at(k)] << "\n";
        for (std::int32_t j = 0; j < pbDimension; ++j) stream << center(k, j) << "  ";
        stream << "\n";
        if (text) stream << "\t\t\tScattering : \n";
        for (std::int32_t j = 0; j < pbDimension; ++j) {
            if (text) stream << "\t\t\t\t\t";
            for (std::int32_t h = 1; h <= nbModality[at(j)]; ++h) stream << tableValue(k, j, h) << "  ";
            stream << "\n";
        }
        stream << "\n\n";
    }
    stream << std::endl;
}

}  // namespace norvatek
