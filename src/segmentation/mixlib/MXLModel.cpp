/*
 * Runs the estimation steps of a mixture model and the starting strategies that feed them. The E
 * step turns the parameter's weighted densities (fik, row sums in sumF) into posteriors (tik) and
 * classification weights (cik); the C and S steps harden cik to 0 or 1, and the M step hands over
 * to the parameter object. Cluster sizes nk follow from cik, so they have to be current before
 * proportions are computed from them. Samples with a known label keep their cik row throughout
 * these steps. The starts score repeated tries by likelihood, keep the best parameter values in a
 * clone and finally install that clone as the model's parameter.
 */
#include "segmentation/mixlib/MXLModel.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

#include "platform/StatusLine.h"
#include "segmentation/mixlib/MXLBinaryModels.h"
#include "segmentation/mixlib/MXLGaussianHDDAParameter.h"
#include "segmentation/mixlib/MXLGaussianModels.h"
#include "segmentation/mixlib/MXLKernels.h"
#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"
#include "segmentation/mixlib/MixtureRandom.h"

namespace norvatek {

// ---- parameter base ---------------------------------------------------------------------------------------

MXLParameter::MXLParameter(std::int32_t nbCluster, std::int32_t pbDimension, const MXLModelType& type)
    : nbCluster(nbCluster),
      pbDimension(pbDimension),
      proportions(static_cast<std::size_t>(nbCluster), 1.0 / nbCluster),
      freeProportion(hasFreeProportions(type.name)),
      modelType(&type) {}

// The owner's data and cluster count must already be set, because both are read here before the
// body runs.
MXLParameter::MXLParameter(MXLModel* owner, const MXLModelType& type)
    : MXLParameter(owner->nbCluster, owner->data->pbDimension, type) {
    model = owner;
}

void MXLParameter::resetProportions() {
    std::fill(proportions.begin(), proportions.end(), 1.0 / nbCluster);
}

// A free proportion is the cluster's share of the total weight: a size of 30 out of 120 gives
// 0.25. It reads the owning model's nk, so the cluster sizes must be computed first. Without free
// proportions the equal values are written again.
void MXLParameter::computeProportions() {
    if (!freeProportion) {
        resetProportions();
        return;
    }
    for (std::int32_t k = 0; k < nbCluster; ++k)
        proportions[static_cast<std::size_t>(k)] =
            model->nk[static_cast<std::size_t>(k)] / model->data->weightTotal;
}

// ---- model ------------------------------------------------------------------------------------------------

namespace {

// The starts call this outside their try blocks, so a stop request ends the whole start instead of
// being counted as one failed try.
void pollModelStop() {
    if (platform::pollStopRequest()) throw platform::StopRequestedError();
}

// The first index of the largest value (a later value wins only when strictly greater).
std::int32_t firstLargest(const double* row, std::int32_t count) {
    std::int32_t best = 0;
    for (std::int32_t k = 1; k < count; ++k)
        if (row[k] > row[best]) best = k;
    return best;
}

}  // namespace

// Members are initialised in declaration order, so nbSample has to be declared before data: it is
// read through samples, which is then moved from.
MXLModel::MXLModel(const MXLModelType& type, std::int32_t clusters, std::shared_ptr<MXLData> samples,
                   std::shared_ptr<const MXLPartition> startPartition, const MXLPartition* knownPartition,
                   const MXLParameter* userParameter)
    : modelType(type),
      nbCluster(clusters),
      nbSample(samples->nbSample),
      data(std::move(samples)),
      initPartition(std::move(startPartition)),
      initParameter(userParameter),
      fik(nbSample, clusters),
      sumF(static_cast<std::size_t>(nbSample), 0.0),
      tik(nbSample, clusters),
      zikKnown(nbSample, clusters),
      cik(nbSample, clusters),
      ziKnown(static_cast<std::size_t>(nbSample), false),
      nk(static_cast<std::size_t>(clusters), 0.0) {
    if (knownPartition && knownPartition->hasLabels()) {
        // A row whose entries sum to 0 carries no label and leaves the sample free. With three
        // clusters, the row (0, 1, 0) marks the sample as known and puts that row into both
        // zikKnown and cik, where the later steps leave it alone.
        for (std::int64_t i = 0; i < nbSample; ++i) {
            const auto& row = knownPartition->row(i);
            std::int64_t sum = 0;
            for (std::int32_t k = 0; k < nbCluster; ++k) sum += row[static_cast<std::size_t>(k)];
            if (sum == 0) continue;
            ziKnown[static_cast<std::size_t>(i)] = true;
            for (std::int32_t k = 0; k < nbCluster; ++k) {
                zikKnown[i][k] = row[static_cast<std::size_t>(k)];
                cik[i][k] = row[static_cast<std::size_t>(k)];
            }
        }
        computeClusterSizes();
    }
    // The typed data pointers come first because the parameter is built with this model as its
    // owner and may ask for the typed data at once.
    typeData();
    parameter = createParameter();
}

// The copy gets its own data, start partition and parameter, so changing its sample weights for
// cross-validation does not touch the source model.
MXLModel::MXLModel(const MXLModel& other)
    : modelType(other.modelType),
      nbCluster(other.nbCluster),
      nbSample(other.nbSample),
      data(other.data->clone()),
      initPartition(other.initPartition ? std::make_shared<MXLPartition>(*other.initPartition) : nullptr),
      fik(other.fik),
      sumF(other.sumF),
      tik(other.tik),
      zikKnown(other.zikKnown),
      cik(other.cik),
      ziKnown(other.ziKnown),
      nk(other.nk),
      labelsFromClassification(other.labelsFromClassification) {
    // The typed pointers are derived again from the cloned data; the source's pointers would refer
    // to the source's data.
    typeData();
    parameter = other.parameter->clone();
    // The cloned parameter must refer to this model and its type, otherwise it would go on reading
    // nk and data from the source model and depend on that model's lifetime.
    parameter->model = this;
    parameter->modelType = &modelType;
}

MXLModel::~MXLModel() = default;

// The kind's family picks the parameter class, and a kind that none of the four tests accepts is
// handed to the binary factory. The new parameter receives this model as its owner.
std::unique_ptr<MXLParameter> MXLModel::createParameter() {
    const MXLModelKind name = modelType.name;
    if (isSphericalModel(name)) return std::make_unique<MXLGaussianSphericalParameter>(this, modelType);
    if (isDiagonalModel(name)) return std::make_unique<MXLGaussianDiagParameter>(this, modelType);
    if (isGeneralModel(name)) return std::make_unique<MXLGaussianGeneralParameter>(this, modelType);
    if (isHighDimensionalModel(name)) return std::make_unique<MXLGaussianHDDAParameter>(this, modelType);
    return createBinaryParameter(this, modelType);
}

// Raises 78 when the data is not Gaussian, so callers need no null check of their own.
const MXLGaussianData& MXLModel::gaussianData() const {
    if (!m_gaussian) raiseMixtureError(78);
    return *m_gaussian;
}

const MXLBinaryData& MXLModel::binaryData() const {
    if (!m_binary) raiseMixtureError(78);
    return *m_binary;
}

void MXLModel::typeData() {
    m_gaussian = dynamic_cast<const MXLGaussianData*>(data.get());
    m_binary = dynamic_cast<const MXLBinaryData*>(data.get());
}

// Refreshes fik and sumF from the current parameter but leaves tik, cik and nk alone, so a
// likelihood can be evaluated without disturbing the classification.
void MXLModel::computeWeightedDensities() {
    parameter->fillWeightedDensities(fik);
    for (std::int64_t i = 0; i < nbSample; ++i) {
        double sum = 0.0;
        for (std::int32_t k = 0; k < nbCluster; ++k) sum += fik[i][k];
        sumF[static_cast<std::size_t>(i)] = sum;
    }
}

// Rebuilds nk from the sample weights and cik. A size of exactly 0 raises 66, which the repeated
// starts catch as a failed try.
void MXLModel::computeClusterSizes() {
    mixkernels::clusterSizes(data->weight.data(), cik[0], nbSample, nbCluster, nk.data());
    for (double size : nk)
        if (size == 0.0) raiseMixtureError(66);
}

void MXLModel::eStep() {
    parameter->fillWeightedDensities(fik);
    // Each row's sum and posteriors; a row of sum 0 from its log-densities; the classification weights
    // follow the posteriors unless the sample is labelled.
    mixkernels::posteriors(fik[0], nbSample, nbCluster, sumF.data(), tik[0]);
    for (std::int64_t i = 0; i < nbSample; ++i) {
        // A row sum of 0 leaves nothing to divide by, so the posteriors of that sample are
        // computed again in the log domain. This has to happen before tik is copied into cik
        // below.
        if (sumF[static_cast<std::size_t>(i)] == 0.0) parameter->computeLogDomainPosteriors(i, tik);
        if (ziKnown[static_cast<std::size_t>(i)]) continue;
        const double* t = tik[i];
        double* c = cik[i];
        for (std::int32_t k = 0; k < nbCluster; ++k) c[k] = t[k];
    }
    computeClusterSizes();
}

void MXLModel::mStep() {
    parameter->maximizationStep();
}

// Gives each unlabelled sample wholly to its most probable cluster: posteriors (0.4, 0.4, 0.2)
// become (1, 0, 0), since the first of equal maxima wins. It needs tik from a preceding E step.
void MXLModel::cStep() {
    for (std::int64_t i = 0; i < nbSample; ++i) {
        if (ziKnown[static_cast<std::size_t>(i)]) continue;
        const std::int32_t best = firstLargest(tik[i], nbCluster);
        for (std::int32_t k = 0; k < nbCluster; ++k) cik[i][k] = k == best ? 1.0 : 0.0;
    }
    // With the flag set, nk stays as the E step summed it from the posteriors and no longer
    // matches the hardened cik.
    if (!cStepKeepsNk) computeClusterSizes();
}

// Draws one cluster per unlabelled sample with the posteriors as probabilities. With posteriors
// (0.2, 0.5, 0.3) and a draw of 0.6, the running sum reaches 0.2 and then 0.7, so the second
// cluster is chosen.
void MXLModel::sStep() {
    // Every sample's draw first, in sample order, so the sequence of draws does not depend on the labels.
    std::vector<double> u(static_cast<std::size_t>(nbSample));
    // Labelled samples use up a draw too, although it is ignored.
    for (double& draw : u) draw = mixtureRandom();
    for (std::int64_t i = 0; i < nbSample; ++i) {
        if (ziKnown[static_cast<std::size_t>(i)]) continue;
        double cumulated = 0.0;
        std::int32_t chosen = -1, lastPositive = -1;
        for (std::int32_t k = 0; k < nbCluster; ++k) {
            cumulated += tik[i][k];
            if (tik[i][k] > 0.0) lastPositive = k;
            if (chosen < 0 && u[static_cast<std::size_t>(i)] <= cumulated) chosen = k;
        }
        // A draw above the rounded cumulative sum takes the last cluster the sample can belong to.
        if (chosen < 0) chosen = lastPositive;
        // No cluster is left only when no posterior of the row is positive.
        if (chosen < 0) raiseMixtureError(78);
        for (std::int32_t k = 0; k < nbCluster; ++k) cik[i][k] = k == chosen ? 1.0 : 0.0;
    }
    computeClusterSizes();
}

// The flag is set before cStep so that nk keeps the posterior sums from eStep. This method does
// not clear it afterwards.
void MXLModel::mapStep() {
    cStepKeepsNk = true;
    eStep();
    cStep();
}

// Without recompute, fik and sumF are used as they stand, so after an M step they still belong to
// the parameter before that step. Labelled samples count with the density of their own cluster,
// the others with the sum over the clusters; an unlabelled row of sum 0 adds nothing.
double MXLModel::logLikelihood(bool recompute) {
    if (recompute) computeWeightedDensities();
    double sum = 0.0;
    for (std::int64_t i = 0; i < nbSample; ++i) {
        const double w = data->weight[static_cast<std::size_t>(i)];
        if (ziKnown[static_cast<std::size_t>(i)]) {
            // fik already includes the proportion, so no further factor is applied.
            const double density = fik[i][knownLabelOf(i)];
            // A labelled sample that its own cluster cannot have produced makes the likelihood null.
            if (!(density > 0.0)) raiseMixtureError(63);
            sum += w * std::log(density);
        } else if (sumF[static_cast<std::size_t>(i)] > 0.0) {
            sum += w * std::log(sumF[static_cast<std::size_t>(i)]);
        }
    }
    return sum;
}

// Counts each sample with the weighted density of its assigned cluster alone, using fik as last
// filled. Densities of 0 are passed over because their logarithm is not finite.
double MXLModel::completedLogLikelihood() const {
    double sum = 0.0;
    for (std::int64_t i = 0; i < nbSample; ++i) {
        const double density = fik[i][getLabelByMAPOrKnownPartition(i)];
        if (density > 0.0) sum += data->weight[static_cast<std::size_t>(i)] * std::log(density);
    }
    return sum;
}

// Labelled samples are certain and add nothing. Posteriors of 0 are skipped to avoid log(0), and
// those of 1 because their term is 0. A sample of weight 1 with posteriors (0.5, 0.5) contributes
// about 0.693.
double MXLModel::entropy() const {
    double sum = 0.0;
    for (std::int64_t i = 0; i < nbSample; ++i) {
        if (ziKnown[static_cast<std::size_t>(i)]) continue;
        for (std::int32_t k = 0; k < nbCluster; ++k) {
            const double t = tik[i][k];
            if (t > 0.0 && t != 1.0) sum += data->weight[static_cast<std::size_t>(i)] * t * std::log(t);
        }
    }
    return -sum;
}

std::int32_t MXLModel::knownLabelOf(std::int64_t i) const {
    if (!ziKnown[static_cast<std::size_t>(i)]) raiseMixtureError(78);
    std::int32_t label = -1;
    for (std::int32_t k = 0; k < nbCluster; ++k)
        if (zikKnown[i][k] == 1) label = k;
    return label;
}

// The label is counted from 0, unlike the labels labelsAndPartition writes, which start at 1. In
// classification mode only an entry of exactly 1 counts, so cik must have been hardened by a C or
// S step.
std::int32_t MXLModel::getLabelByMAPOrKnownPartition(std::int64_t i) const {
    std::int32_t label = -1;
    if (labelsFromClassification) {
        for (std::int32_t k = 0; k < nbCluster; ++k)
            if (cik[i][k] == 1.0) label = k;
    } else if (ziKnown[static_cast<std::size_t>(i)]) {
        for (std::int32_t k = 0; k < nbCluster; ++k)
            if (zikKnown[i][k] == 1) label = k;
    } else {
        label = firstLargest(tik[i], nbCluster);
    }
    if (label < 0) {
        mixtureConsole() << "internalMixlibError ds MXLModel::getLabelByMAPOrKnownPartition, i=" << i << "\n";
        raiseMixtureError(78);
    }
    return label;
}

void MXLModel::labelsAndPartition(std::vector<std::int64_t>& labels,
                                  MXLTable<std::int32_t>& partition) const {
    labels.resize(static_cast<std::size_t>(nbSample), 0);
    partition = MXLTable<std::int32_t>(nbSample, nbCluster);
    for (std::int64_t i = 0; i < nbSample; ++i) {
        auto& label = labels[static_cast<std::size_t>(i)];
        if (labelsFromClassification) {
            for (std::int32_t k = 0; k < nbCluster; ++k) {
                partition[i][k] = static_cast<std::int32_t>(cik[i][k]);
                if (partition[i][k] == 1) label = k + 1;
            }
        } else if (ziKnown[static_cast<std::size_t>(i)]) {
            for (std::int32_t k = 0; k < nbCluster; ++k) {
                partition[i][k] = zikKnown[i][k];
                if (partition[i][k] == 1) label = k + 1;
            }
        } else {
            const std::int32_t best = firstLargest(tik[i], nbCluster);
            partition[i][best] = 1;
            label = best + 1;
        }
    }
}

// Returns an index counted from 0, and the first cluster wins a tie. If the densities sum to 0,
// the quotients are NaN, no comparison succeeds and cluster 0 is returned.
std::int32_t MXLModel::classifyPoint(const MXLSample& x) const {
    std::vector<double> g(static_cast<std::size_t>(nbCluster));
    double sum = 0.0;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        g[static_cast<std::size_t>(k)] =
            parameter->densityOfPoint(x, k) * parameter->proportions[static_cast<std::size_t>(k)];
        sum += g[static_cast<std::size_t>(k)];
    }
    std::int32_t best = 0;
    double largest = 0.0;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        const double t = g[static_cast<std::size_t>(k)] / sum;
        if (t > largest) {
            largest = t;
            best = k;
        }
    }
    return best;
}

// Derives the model without one block from the full one by subtraction instead of a new pass over
// the samples. This model must own its data, because the weights are overwritten here; the copy
// constructor provides that.
void MXLModel::updateForCrossValidation(const MXLModel& full, const MXLCVBlock& block) {
    data->weightTotal = full.data->weightTotal - block.weight;
    data->weight = full.data->weight;
    for (const MXLWeightedSample& entry : block.samples)
        data->weight[static_cast<std::size_t>(entry.sampleIndex)] -= entry.weight;
    fik = full.fik;
    sumF = full.sumF;
    tik = full.tik;
    cik = full.cik;
    nk = full.nk;
    // Uses the cik just copied from the full model: a sample of weight 2 with cik 0.75 for a
    // cluster takes 1.5 off that cluster's size.
    for (const MXLWeightedSample& entry : block.samples)
        for (std::int32_t k = 0; k < nbCluster; ++k)
            nk[static_cast<std::size_t>(k)] -= entry.weight * cik[entry.sampleIndex][k];
    // A block holding the whole weight of a cluster leaves nothing to estimate it from.
    for (double size : nk)
        if (!(size > 0.0)) raiseMixtureError(66);
    // Comes last because the parameter update may rely on the reduced weights and sizes set above.
    parameter->updateForCrossValidation(full, block);
}

// ---- initialisations --------------------------------------------------------------------------------------

void MXLModel::replaceParameter(std::unique_ptr<MXLParameter> best) {
    best->model = this;
    parameter = std::move(best);
}

void MXLModel::drawRandomCentres(std::vector<unsigned char>& available, const std::vector<bool>& clusters) {
    // Distinct centres need as many drawable samples as clusters; fewer would leave a cluster empty.
    std::int64_t drawable = 0, wanted = 0;
    // Samples of weight 0 are not counted: five available samples of which two weigh 0 can serve
    // three clusters, and a fourth raises 66.
    for (std::size_t i = 0; i < available.size(); ++i) drawable += available[i] && data->weight[i] > 0.0;
    for (bool flagged : clusters) wanted += flagged;
    if (drawable < wanted) raiseMixtureError(66);
    std::vector<std::int64_t> chosen(static_cast<std::size_t>(nbCluster), -1);
    for (std::int32_t k = 0; k < nbCluster; ++k)
        if (clusters[static_cast<std::size_t>(k)])
            chosen[static_cast<std::size_t>(k)] =
                drawWeightedIndex(available, data->weight, data->weightTotal);
    parameter->setRandomCentres(chosen, clusters);
    // The drawn samples go back into the pool, so the next draw starts from the same candidates.
    // Clusters that were not flagged still hold -1 and are skipped.
    for (std::int64_t index : chosen)
        if (index >= 0) available[static_cast<std::size_t>(index)] = 1;
}

// On return the parameter holds the best draw, while fik and sumF still belong to the fifth. An E
// step or a recomputed likelihood has to follow before they are used.
void MXLModel::keepBestOfFiveDraws(std::vector<unsigned char>& available, const std::vector<bool>& clusters) {
    std::unique_ptr<MXLParameter> best = parameter->clone();
    drawRandomCentres(available, clusters);
    double bestLikelihood = logLikelihood(true);
    best->copyValuesFrom(*parameter);
    for (int draw = 1; draw < 5; ++draw) {
        drawRandomCentres(available, clusters);
        const double likelihood = logLikelihood(true);
        if (likelihood > bestLikelihood) {
            bestLikelihood = likelihood;
            best->copyValuesFrom(*parameter);
        }
    }
    replaceParameter(std::move(best));
}

void MXLModel::initRandom() {
    std::vector<unsigned char> available(static_cast<std::size_t>(nbSample), 1);
    const std::vector<bool> every(static_cast<std::size_t>(nbCluster), true);
    parameter->prepareRandomInit();
    keepBestOfFiveDraws(available, every);
}

void MXLModel::initUser() {
    if (!initParameter) raiseMixtureError(18);
    parameter->initFromUserParameter(*initParameter);
}

// Clusters the start partition covers are initialised from it; the remaining ones get random
// centres taken from unlabelled samples only. If the partition covers all clusters, nothing is
// drawn.
void MXLModel::initUserPartition() {
    std::vector<bool> notCovered(static_cast<std::size_t>(nbCluster), false);
    const std::int32_t covered = parameter->initFromPartition(notCovered);
    if (covered == nbCluster) return;
    std::vector<unsigned char> available(static_cast<std::size_t>(nbSample), 0);
    std::int64_t candidates = 0;
    for (std::int64_t i = 0; i < nbSample; ++i) {
        bool labelled = false;
        if (initPartition && initPartition->hasLabels())
            for (std::int32_t entry : initPartition->row(i)) labelled = labelled || entry == 1;
        if (!labelled) {
            available[static_cast<std::size_t>(i)] = 1;
            ++candidates;
        }
    }
    // With five clusters of which three are covered, at least two unlabelled samples are needed.
    if (candidates < nbCluster - covered) raiseMixtureError(113);
    keepBestOfFiveDraws(available, notCovered);
}

// The counter is passed by reference so that iterations done before an exception still count
// against the caller's limit.
double MXLModel::smallEMTry(int& counter) {
    initRandom();
    eStep();
    mStep();
    const double first = logLikelihood(true);
    ++counter;
    double previous = first, current = first;
    // Up to ten EM iterations; from the second on, stop once the last change is small against the total.
    for (int iteration = 1; iteration < 10; ++iteration) {
        eStep();
        mStep();
        current = logLikelihood(true);
        ++counter;
        // In the first pass previous equals first, so the ratio is 1 and says nothing; hence the
        // test from the second pass on. With likelihoods -100, -80 and -79.9 the ratio is 0.1 /
        // 20.1, about 0.005, and the loop stops. If nothing changed at all, 0 / 0 is NaN and the
        // negated test stops as well.
        const double ratio = std::abs(current - previous) / std::abs(current - first);
        if (iteration > 1 && !(ratio > 0.01)) break;
        previous = current;
    }
    return current;
}

namespace {

// The cause a failed try named beyond its code's message (a component that collapsed onto one point),
// kept so that a start whose every try failed can say why.
void keepCause(const MixtureError& error, std::string& cause) {
    if (error.what() != mixtureErrorText(error.code())) cause = error.what();
}

[[noreturn]] void raiseEveryTryFailed(std::int32_t code, const std::string& cause) {
    if (cause.empty()) raiseMixtureError(code);
    raiseMixtureError(code, mixtureErrorText(code) + " (the last try: " + cause + ")");
}

}  // namespace

void MXLModel::initSmallEM() {
    std::unique_ptr<MXLParameter> best = parameter->clone();
    double bestLikelihood = 0.0;
    std::string cause;
    int counter = 0, successes = 0;
    while (counter < 50) {
        pollModelStop();
        // Counting the try itself guarantees progress: a try that fails before its first EM
        // iteration would otherwise leave the counter unchanged and the loop could run forever. A
        // full try spends 11, one here and ten inside.
        ++counter;
        try {
            parameter->resetToDefaults();
            const double likelihood = smallEMTry(counter);
            // The first success is taken whatever its value, because log-likelihoods are often
            // negative and would never beat the initial 0.
            if (successes == 0 || likelihood > bestLikelihood) {
                best->copyValuesFrom(*parameter);
                bestLikelihood = likelihood;
            }
            ++successes;
        } catch (const MixtureError& error) {
            keepCause(error, cause);
        }
    }
    if (successes == 0) raiseEveryTryFailed(116, cause);
    replaceParameter(std::move(best));
}

void MXLModel::initCEM() {
    std::unique_ptr<MXLParameter> best = parameter->clone();
    double bestCompleted = 0.0;
    std::string cause;
    int successes = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        pollModelStop();
        try {
            parameter->resetToDefaults();
            initRandom();
            for (int iteration = 0; iteration < 50; ++iteration) {
                eStep();
                cStep();
                mStep();
            }
            // Scores the densities of the last E step, which precede the final M step, while the
            // values copied below are those after it.
            const double completed = completedLogLikelihood();
            if (successes == 0 || completed > bestCompleted) {
                best->copyValuesFrom(*parameter);
                bestCompleted = completed;
            }
            ++successes;
        } catch (const MixtureError& error) {
            keepCause(error, cause);
        }
    }
    // This runs even when no attempt succeeded, so the clone taken at the start is back in place
    // before 114 is raised.
    replaceParameter(std::move(best));
    if (successes == 0) raiseEveryTryFailed(114, cause);
}

// Makes up to 500 short attempts, each a random start followed by one E, S and M step, and ranks
// them by the likelihood recomputed after the M step.
void MXLModel::initSEMMax() {
    std::unique_ptr<MXLParameter> best = parameter->clone();
    double bestLikelihood = 0.0;
    std::string cause;
    int successes = 0;
    for (int attempt = 0; attempt < 500; ++attempt) {
        pollModelStop();
        try {
            parameter->resetToDefaults();
            initRandom();
            eStep();
            sStep();
            mStep();
            const double likelihood = logLikelihood(true);
            if (successes == 0 || likelihood > bestLikelihood) {
                best->copyValuesFrom(*parameter);
                bestLikelihood = likelihood;
            }
            ++successes;
        } catch (const MixtureError& error) {
            keepCause(error, cause);
        }
    }
    if (successes == 0) raiseEveryTryFailed(115, cause);
    replaceParameter(std::move(best));
}

}  // namespace norvatek
