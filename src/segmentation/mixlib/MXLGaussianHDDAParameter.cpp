/*
 * Estimates, applies, reads and writes Gaussian clusters that each have a few axes with variances
 * of their own and one noise variance for the remaining directions. In maximizationStep the base
 * step runs first, decompose then turns each cluster's scatter or Gram matrix into eigenvalues and
 * axes, and the rule from ruleOf turns the eigenvalues into tabAkj and tabBk. The density methods
 * go through cost, which reads those variances, the axes, the means and the proportions. The
 * length of tabAkj and the columns of tabOrientation in use both follow tabSubDimension, so the
 * three must change together.
 */
#include "segmentation/mixlib/MXLGaussianHDDAParameter.h"
#include "segmentation/InputFiles.h"

#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>

#include "segmentation/mixlib/MixtureErrors.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

constexpr double kLog2Pi = 1.8378770664093453;

// Akj gives each axis of each cluster its own variance, Ak averages them within a cluster and Aj
// takes them from the total scatter; Bk estimates the noise from the cluster alone, B from the
// pooled scatter.
enum class Rule { AkjBk, AkBk, AjBk, AkjB, AkB, AjB };

// The sixteen accepted values form two runs of eight with the same rules, so the remainder picks
// the entry: 37 gives (37 - 28) % 8 = 1, AkBk, just as 29 does. The table order is tied to the
// numbering of the enumeration.
Rule ruleOf(MXLModelKind kind) {
    const int v = static_cast<int>(kind);
    if (v < 28 || v > 43) raiseMixtureError(78);
    constexpr Rule rules[] = {Rule::AkjBk, Rule::AkBk, Rule::AkjBk, Rule::AjBk,
                              Rule::AkjB,  Rule::AjB,  Rule::AkBk,  Rule::AkB};
    return rules[(v - 28) % 8];
}

}  // namespace

MXLGaussianHDDAParameter::MXLGaussianHDDAParameter(MXLModel* owner, const MXLModelType& type)
    : MXLGaussianParameter(owner, type) {
    createMatrices();
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        std::int32_t d = 0;
        // With free sub-dimensions, a missing or too short list leaves d at 0, which passes the
        // check below and gives the cluster a noise variance but no axes.
        if (hasFreeSubDimensions(type.name) && type.subDimensionFree && at(k) < type.subDimensionFree->size())
            d = (*type.subDimensionFree)[at(k)];
        else if (!hasFreeSubDimensions(type.name))
            d = type.subDimensionEqual;
        // The noise variance needs at least one axis outside the subspace.
        if (d < 0 || d >= pbDimension) raiseMixtureError(121);
        tabSubDimension[at(k)] = d;
        tabAkj[at(k)].assign(at(d), 1.0);
        tabBk[at(k)] = 1.0;
    }
}

MXLGaussianHDDAParameter::MXLGaussianHDDAParameter(std::int32_t clusters, std::int32_t dimension,
                                                   const MXLModelType& type, const std::string& fileName)
    : MXLGaussianParameter(clusters, dimension, type) {
    createMatrices();
    // Without a file name the members keep what createMatrices gave them: sub-dimension 0, no a
    // values and noise variance 1.
    if (fileName.empty()) return;
    std::ifstream file = openMixtureInput(fileName, 27);
    readParameters(file);
}

// The Gram matrices and their rows are not carried over: the copy starts with empty slots, and
// decompose takes the full scatter matrix until computeScatterMatrices has run on the copy.
MXLGaussianHDDAParameter::MXLGaussianHDDAParameter(const MXLGaussianHDDAParameter& other)
    : MXLGaussianParameter(other),
      tabEigenvalues(other.tabEigenvalues),
      tabOrientation(other.tabOrientation),
      tabAkj(other.tabAkj),
      tabBk(other.tabBk),
      tabSubDimension(other.tabSubDimension),
      tabGram(at(nbCluster)),
      tabCentredRows(at(nbCluster)),
      tabGramRows(at(nbCluster), 0) {}

// Replaces the scatter matrices by full symmetric ones, since the axes come from their
// off-diagonal terms, and sizes the per-cluster lists. It needs nbCluster and pbDimension, so it
// runs after the base constructor.
void MXLGaussianHDDAParameter::createMatrices() {
    tabEigenvalues.assign(at(nbCluster), MXLDiagMatrix(pbDimension, 1.0));
    tabOrientation.assign(at(nbCluster), MXLGeneralMatrix(pbDimension));
    for (auto& scatter : tabScatter) scatter = std::make_unique<MXLSymmetricMatrix>(pbDimension, 1.0);
    totalScatter = std::make_unique<MXLSymmetricMatrix>(pbDimension, 1.0);
    tabAkj.assign(at(nbCluster), {});
    tabBk.assign(at(nbCluster), 1.0);
    tabSubDimension.assign(at(nbCluster), 0);
    tabGram.resize(at(nbCluster));
    tabCentredRows.assign(at(nbCluster), {});
    tabGramRows.assign(at(nbCluster), 0);
}

std::unique_ptr<MXLParameter> MXLGaussianHDDAParameter::clone() const {
    return std::make_unique<MXLGaussianHDDAParameter>(*this);
}

// These models have no default or random start; both requests end in error 78.
void MXLGaussianHDDAParameter::resetToDefaults() {
    raiseMixtureError(78);
}
void MXLGaussianHDDAParameter::prepareRandomInit() {
    raiseMixtureError(78);
}
void MXLGaussianHDDAParameter::computeLogDomainPosteriors(std::int64_t, MXLTable<double>&) const {
    raiseMixtureError(99);
}
double MXLGaussianHDDAParameter::getLogLikelihoodOne() const {
    raiseMixtureError(99);
}

// Minus twice the log of the weighted density, so a smaller cost means a likelier cluster. With p
// = 3, d = 1, x - mean = (3, 4, 0), first axis (1, 0, 0), a = 9 and b = 4, squared is 25 and
// projected 9, so inside is 1 and the residual term 16 / 4 = 4. The logarithms and divisions need
// positive a, b and proportion.
double MXLGaussianHDDAParameter::cost(const double* x, std::int32_t k) const {
    const auto& mean = tabMean[at(k)];
    const MXLGeneralMatrix& q = tabOrientation[at(k)];
    const std::int32_t d = tabSubDimension[at(k)];
    double squared = 0.0;
    for (std::int32_t i = 0; i < pbDimension; ++i) squared += (x[i] - mean[at(i)]) * (x[i] - mean[at(i)]);
    // Coordinates of y on the leading axes give both the subspace term and, by Pythagoras, the residual.
    double inside = 0.0, projected = 0.0, logA = 0.0;
    for (std::int32_t j = 0; j < d; ++j) {
        double c = 0.0;
        for (std::int32_t i = 0; i < pbDimension; ++i) c += q.at(i, j) * (x[i] - mean[at(i)]);
        inside += c * c / tabAkj[at(k)][at(j)];
        projected += c * c;
        logA += std::log(tabAkj[at(k)][at(j)]);
    }
    // Rounding can push the projected length slightly above the full one when x lies in the
    // subspace; the bound keeps the squared distance from going negative.
    const double residual = std::max(squared - projected, 0.0);
    const double b = tabBk[at(k)];
    return inside + residual / b + logA + (pbDimension - d) * std::log(b) -
           2.0 * std::log(proportions[at(k)]) + pbDimension * kLog2Pi;
}

// The proportion is already inside cost as -2 ln pi, so the exponential yields pi times the
// density and must not be weighted again.
void MXLGaussianHDDAParameter::fillWeightedDensities(MXLTable<double>& fik) const {
    const MXLGaussianData& x = data();
    for (std::int32_t k = 0; k < nbCluster; ++k)
        for (std::int64_t i = 0; i < x.nbSample; ++i)
            fik[i][k] = std::exp(-0.5 * cost(x.tabSampleValues[at(i)], k));
}

// Adding 2 ln pi back cancels the proportion term of cost and leaves the plain density of the
// cluster.
double MXLGaussianHDDAParameter::densityOfSample(std::int64_t i, std::int32_t k) const {
    return std::exp(-0.5 * (cost(data().tabSampleValues[at(i)], k) + 2.0 * std::log(proportions[at(k)])));
}

// The cast throws std::bad_cast when the sample is not a Gaussian one.
double MXLGaussianHDDAParameter::densityOfPoint(const MXLSample& x, std::int32_t k) const {
    const double* values = dynamic_cast<const MXLGaussianSample&>(x).values.data();
    return std::exp(-0.5 * (cost(values, k) + 2.0 * std::log(proportions[at(k)])));
}

// After the base class has done its part, prepares the smaller Gram problem for clusters whose
// weight is below the number of variables. Old Gram data is dropped first, because decompose
// chooses its path by whether tabGram[k] is set.
void MXLGaussianHDDAParameter::computeScatterMatrices() {
    MXLGaussianParameter::computeScatterMatrices();
    const MXLGaussianData& x = data();
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabGram[at(k)].reset();
        tabCentredRows[at(k)].clear();
        tabGramRows[at(k)] = 0;
        if (!(model->nk[at(k)] < pbDimension)) continue;
        // A cluster smaller than its subspace cannot be estimated.
        if (model->nk[at(k)] < tabSubDimension[at(k)]) raiseMixtureError(100);
        auto& rows = tabCentredRows[at(k)];
        std::int32_t count = 0;
        for (std::int64_t i = 0; i < x.nbSample; ++i) {
            // Rows are taken on a membership of exactly 1, so the Gram path relies on hard labels.
            if (model->cik[i][k] != 1.0) continue;
            // The root of the weight goes into each row, so a product of two entries of the same
            // row carries the full weight: weight 4 gives factor 2, and 2 * 2 = 4.
            const double root = std::sqrt(x.weight[at(i)]);
            for (std::int32_t j = 0; j < pbDimension; ++j)
                rows.push_back(root * (x.tabSampleValues[at(i)][j] - tabMean[at(k)][at(j)]));
            ++count;
        }
        // nk sums weights while count counts samples, so they can disagree: with p = 10, twenty
        // samples of weight 0.4 give nk = 8 but 20 rows. The Gram matrix would then be larger than
        // the scatter matrix, and the latter is used.
        if (count >= pbDimension) {
            rows.clear();
            continue;
        }
        tabGramRows[at(k)] = count;
        tabGram[at(k)] = std::make_unique<MXLSymmetricMatrix>(count, 0.0);
        // The size passed is the number of values, count * pbDimension, not the number of rows.
        tabGram[at(k)]->addGramOfRows(rows.data(), static_cast<std::int64_t>(rows.size()));
    }
}

// Fills the eigenvalues, axes and trace of cluster k. The Gram matrix R R' and the scatter R'R
// share their non-zero eigenvalues and their trace, so an m by m problem replaces a p by p one
// when m < p.
void MXLGaussianHDDAParameter::decompose(std::int32_t k, std::vector<double>& traces) {
    MXLDiagMatrix& values = tabEigenvalues[at(k)];
    if (tabGram[at(k)]) {
        const std::int32_t m = tabGramRows[at(k)];
        MXLDiagMatrix small(m, 0.0);
        MXLGeneralMatrix u(m);
        tabGram[at(k)]->eigenDecomposition(small, u);
        // Just m values come from the small problem; the other p - m are zero and must be cleared
        // of those from an earlier call.
        values.setToScaledIdentity(0.0);
        std::copy(small.store.begin(), small.store.end(), values.store.begin());
        tabOrientation[at(k)].combineWithSmallVectors(tabCentredRows[at(k)].data(), m, u);
        traces[at(k)] = tabGram[at(k)]->trace();
    } else {
        tabScatter[at(k)]->eigenDecomposition(values, tabOrientation[at(k)]);
        traces[at(k)] = tabScatter[at(k)]->trace();
    }
}

// Eigenvalues here belong to weighted sums of squares, so they become variances after division by
// nk or n. The first d entries are taken as the leading ones, which relies on descending order
// from the decomposition.
void MXLGaussianHDDAParameter::maximizationStep() {
    const Rule rule = ruleOf(modelType->name);
    MXLGaussianParameter::maximizationStep();
    const std::int32_t p = pbDimension;
    const double n = data().weightTotal;
    std::vector<double> traces(at(nbCluster));
    for (std::int32_t k = 0; k < nbCluster; ++k) decompose(k, traces);
    std::vector<double> omega;
    // The shared axis variances come from the eigenvalues of the total scatter; the other rules do
    // without this decomposition.
    if (rule == Rule::AjBk || rule == Rule::AjB) {
        MXLDiagMatrix totalValues(p, 0.0);
        MXLGeneralMatrix totalVectors(p);
        totalScatter->eigenDecomposition(totalValues, totalVectors);
        omega = totalValues.store;
    }
    double sharedSum = 0.0;  // sum over clusters of their leading eigenvalues
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        const std::int32_t d = tabSubDimension[at(k)];
        const double nk = model->nk[at(k)];
        const auto& lambda = tabEigenvalues[at(k)].store;
        auto& a = tabAkj[at(k)];
        a.assign(at(d), 0.0);
        double s = 0.0;
        for (std::int32_t j = 0; j < d; ++j) {
            s += lambda[at(j)] / nk;
            sharedSum += lambda[at(j)];
        }
        for (std::int32_t j = 0; j < d; ++j) {
            if (rule == Rule::AkjBk || rule == Rule::AkjB)
                a[at(j)] = lambda[at(j)] / nk;
            else if (rule == Rule::AkBk || rule == Rule::AkB)
                a[at(j)] = s / d;
            else
                a[at(j)] = omega[at(j)] / n;
        }
        // The variance left outside the subspace is spread evenly over the p - d other axes. With
        // p = 4, d = 1, nk = 10, trace 100 and leading eigenvalue 70, s is 7 and b = (10 - 7) / 3
        // = 1.
        tabBk[at(k)] = (traces[at(k)] / nk - s) / (p - d);
    }
    // Pooled noise overwrites the per-cluster values and has to wait until sharedSum covers all
    // clusters. A total trace of 300, n = 100, sharedSum = 240, p = 4 and d = 1 give (3 - 2.4) / 3
    // = 0.2.
    if (rule == Rule::AkjB || rule == Rule::AkB || rule == Rule::AjB) {
        const double total = totalScatter->trace();
        for (std::int32_t k = 0; k < nbCluster; ++k)
            tabBk[at(k)] = (total / n - sharedSum / n) / (p - tabSubDimension[at(k)]);
    }
}

void MXLGaussianHDDAParameter::initFromUserParameter(const MXLParameter& user) {
    const auto& source = dynamic_cast<const MXLGaussianHDDAParameter&>(user);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabBk[at(k)] = source.tabBk[at(k)];
        // The a values and the axes are laid out for one sub-dimension, so a different one is
        // refused. Clusters before the mismatch have already been overwritten by then.
        if (tabSubDimension[at(k)] != source.tabSubDimension[at(k)]) raiseMixtureError(119);
        tabMean[at(k)] = source.tabMean[at(k)];
        tabAkj[at(k)] = source.tabAkj[at(k)];
        tabScatter[at(k)]->assign(*source.tabScatter[at(k)]);
        tabOrientation[at(k)].assign(source.tabOrientation[at(k)]);
        // With fixed proportions the user's values are ignored and each cluster gets 1 / K.
        proportions[at(k)] = freeProportion ? source.proportions[at(k)] : 1.0 / nbCluster;
    }
}

std::int32_t MXLGaussianHDDAParameter::initFromPartition(std::vector<bool>& notCovered) {
    const std::int32_t covered = computeMeansFromPartition(notCovered);
    MXLDiagMatrix variance(pbDimension, 0.0);
    computeGlobalDiagonalVariance(variance);
    variance.sortDescending();
    const auto& v = variance.store;
    double all = 0.0;
    for (double value : v) all += value;
    const std::int32_t d0 = tabSubDimension[0];
    double leading = 0.0;
    for (std::int32_t j = 0; j < d0; ++j) leading += v[at(j)];
    // The variances beyond the first d0 are averaged into one noise value for all clusters: 5, 3,
    // 1, 1 with d0 = 2 gives (10 - 8) / 2 = 1.
    const double b = (all - leading) / (pbDimension - d0);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabOrientation[at(k)].setToScaledIdentity(1.0);
        tabAkj[at(k)].assign(v.begin(), v.begin() + tabSubDimension[at(k)]);
        tabBk[at(k)] = b;
    }
    // Each cluster needs a mean from the partition, so a normal return means that all of them were
    // covered.
    if (covered != nbCluster) raiseMixtureError(78);
    return covered;
}

std::int32_t MXLGaussianHDDAParameter::freeParameterCount() const {
    const std::int32_t K = nbCluster, p = pbDimension, d = tabSubDimension[0];
    const auto e = [&](std::int32_t dim) { return dim * (p - (dim + 1) / 2); };
    std::int32_t S = 0, D = 0;
    for (std::int32_t dk : tabSubDimension) S += e(dk), D += dk;
    const int v = static_cast<int>(modelType->name);
    if (v < 28 || v > 43) raiseMixtureError(78);
    const bool free = v >= 36;
    // The per-cluster sums S and D are counted whole.
    switch ((v - 28) % 8) {
        case 0:
            return p * K + (free ? K - 1 : 0) + S + D + 2 * K;
        case 1:
            return p * K + (free ? K - 1 : 0) + S + 3 * K;
        case 2:
            return p * K + K * (e(d) + d + 1) + (free ? K : 1);
        case 3:
            return p * K + K * (e(d) + 1) + (free ? K : 1);
        case 4:
            return p * K + K * (e(d) + d) + (free ? K + 1 : 3);
        case 5:
            return p * K + K * e(d) + (free ? K + 1 : 2);
        case 6:
            return p * K + K * (e(d) + 2) + (free ? K : 1);
        default:
            return p * K + K * (e(d) + 1) + (free ? K + 1 : 2);
    }
}

// Takes over means and scatter matrices; proportions, variances, axes and sub-dimensions stay as
// they are here.
void MXLGaussianHDDAParameter::copyValuesFrom(const MXLParameter& other) {
    const auto& source = dynamic_cast<const MXLGaussianHDDAParameter&>(other);
    tabMean = source.tabMean;
    totalScatter->assign(*source.totalScatter);
    for (std::int32_t k = 0; k < nbCluster; ++k) tabScatter[at(k)]->assign(*source.tabScatter[at(k)]);
}

// Reads, per cluster, the proportion, the means, d, the d values of a, b and the first d axes.
// This is the order writeParameters uses when text is false, so the two must change together. d is
// checked before it sizes the list and the columns to read.
void MXLGaussianHDDAParameter::readParameters(std::istream& stream) {
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        stream >> proportions[at(k)];
        for (double& value : tabMean[at(k)]) stream >> value;
        std::int32_t d = 0;
        stream >> d;
        if (d < 0 || d >= pbDimension) raiseMixtureError(121);
        tabSubDimension[at(k)] = d;
        tabAkj[at(k)].assign(at(d), 0.0);
        for (double& value : tabAkj[at(k)]) stream >> value;
        stream >> tabBk[at(k)];
        tabOrientation[at(k)].readLeadingColumns(stream, d);
    }
}

void MXLGaussianHDDAParameter::writeParameters(std::ostream& stream, bool text) const {
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        const std::int32_t d = tabSubDimension[at(k)];
        if (text) {
            stream << "\t\t\tComponent " << k + 1
                   << "\n\t\t\t---------\n\t\t\tMixing proportion : " << proportions[at(k)]
                   << "\n\t\t\tMean : ";
            for (double value : tabMean[at(k)]) stream << value << " ";
            stream << "\n\t\t\tSub Dimension  : " << d << "\n\t\t\tParameters Akj : ";
            for (double value : tabAkj[at(k)]) stream << value << " ";
            stream << "\n\t\t\tParameter Bk : " << tabBk[at(k)] << "\n\t\t\tOrientation matrix : \n";
            tabOrientation[at(k)].writeLeadingColumns(stream, "\t\t\t\t\t", " ", d);
        } else {
            stream << proportions[at(k)] << "\n";
            for (double value : tabMean[at(k)]) stream << value << " ";
            stream << "\n" << d << "\n";
            for (double value : tabAkj[at(k)]) stream << value << " ";
            stream << "\n" << tabBk[at(k)] << "\n";
            tabOrientation[at(k)].writeLeadingColumns(stream, "", " ", d);
        }
        stream << "\n";
    }
    stream << std::endl;
}

// Numbers the clusters from 0, unlike the text form of writeParameters, and adds the scatter
// matrices that form leaves out.
void MXLGaussianHDDAParameter::printToConsole() const {
    std::ostream& out = mixtureConsole();
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        out << "\tcomponent : " << k << "\n\t\tproportion : " << proportions[at(k)] << "\n\t\tmean : ";
        for (double value : tabMean[at(k)]) out << value << " ";
        out << "\n\tSub dimension : " << tabSubDimension[at(k)] << "\n\t\t\tParameters Akj : ";
        for (double value : tabAkj[at(k)]) out << value << " ";
        out << "\n\t\t\tParameter Bk : " << tabBk[at(k)] << "\n\t\tOrientation : \n";
        tabOrientation[at(k)].writeLeadingColumns(out, "\t\t\t", " ", tabSubDimension[at(k)]);
        out << "\t\tWk : \n";
        tabScatter[at(k)]->writeRows(out);
    }
    out << "\tW : \n";
    totalScatter->writeRows(out);
}

}  // namespace norvatek
