/*
 * Turns the scatter matrices of the clusters into covariances for the spherical, diagonal and
 * general Gaussian models. Each class picks its formula in computeCovariances from the numeric
 * model value, and splits a covariance, where the model asks for it, into a volume, a shape of
 * determinant 1 and an orientation. Models with a closed form are solved directly; the others
 * alternate between these parts for a few rounds, starting from the values the object already
 * holds. Scatter matrices, cluster weights and the total weight must be current before the call,
 * and the inverse covariances are refreshed at its end. freeParameterCount follows the same
 * numbering.
 */
#include "segmentation/mixlib/MXLGaussianModels.h"
#include "segmentation/InputFiles.h"

#include <cmath>
#include <fstream>

#include "segmentation/mixlib/MixtureErrors.h"
#include "segmentation/mixlib/MixtureNames.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// Lower limit for a volume, which later serves as a divisor in the alternating updates.
constexpr double kSmallest = 1e-100;

// The classes branch on this number: 0 to 3 are spherical, 4 to 11 diagonal and 12 to 27 general.
// Reordering the enumeration would silently select other formulas.
int modelValue(const MXLModelType* type) {
    return static_cast<int>(type->name);
}

// A volume too small to invert stops the estimation.
double checkedVolume(double volume) {
    if (volume < kSmallest) raiseMixtureError(68);
    return volume;
}

// The d-th root of a determinant is the geometric mean of the eigenvalues; dividing a matrix by it
// leaves determinant 1. For diag(2, 8) the determinant is 16, the root 4 and the shape diag(0.5,
// 2).
double root(double determinant, std::int32_t d) {
    return guardedPow(61, determinant, 1.0 / d);
}

// r' S q for a symmetric S, with r and q columns j and l of a row-major general matrix.
double bilinear(const MXLSymmetricMatrix& s, const MXLGeneralMatrix& o, std::int32_t j, std::int32_t l) {
    const std::int32_t n = s.dimension;
    double sum = 0.0;
    for (std::int32_t a = 0; a < n; ++a) {
        // row is entry a of S q, so the product needs no scratch vector.
        double row = 0.0;
        for (std::int32_t b = 0; b < n; ++b) row += s.at(a, b) * o.at(b, l);
        sum += o.at(a, j) * row;
    }
    return sum;
}

}  // namespace

// ---- spherical --------------------------------------------------------------------------------------------

MXLGaussianSphericalParameter::MXLGaussianSphericalParameter(MXLModel* owner, const MXLModelType& type)
    : MXLGaussianEDDAParameter(owner, type) {
    // Called from this constructor because virtual calls such as makeMatrix reach the override of
    // this class only once the base part is complete.
    createMatrices(1.0);
}

MXLGaussianSphericalParameter::MXLGaussianSphericalParameter(const MXLGaussianSphericalParameter& other) =
    default;

std::unique_ptr<MXLParameter> MXLGaussianSphericalParameter::clone() const {
    return std::make_unique<MXLGaussianSphericalParameter>(*this);
}

std::unique_ptr<MXLMatrix> MXLGaussianSphericalParameter::makeMatrix(double value) const {
    return std::make_unique<MXLSphericalMatrix>(pbDimension, value);
}

// The variance is the mean squared deviation over all d variables, pooled for models 0 and 2 and
// per cluster for 1 and 3. A total trace of 40 with d = 2 and weight 10 gives 40 / 20 = 2. Within
// each pair the formula is the same; the models differ in whether the proportions are free.
void MXLGaussianSphericalParameter::computeCovariances() {
    const int value = modelValue(modelType);
    const std::int32_t d = pbDimension;
    if (value == 0 || value == 2) {
        const double s = checkedVolume(totalScatter->trace() / (d * data().weightTotal));
        for (auto& covariance : tabCovariance) covariance->setSphericalValue(s);
    } else if (value == 1 || value == 3) {
        for (std::int32_t k = 0; k < nbCluster; ++k)
            tabCovariance[at(k)]->setSphericalValue(
                checkedVolume(tabScatter[at(k)]->trace() / (d * model->nk[at(k)])));
    } else {
        raiseMixtureError(78);
    }
    // The inverses are derived from the covariances just set and would be stale without this call.
    updateInverseCovariances();
}

// K * d means, one or K variances and, for models 2 and 3, K - 1 free proportions. With K = 3 and
// d = 2 the four models count 7, 9, 9 and 11.
std::int32_t MXLGaussianSphericalParameter::freeParameterCount() const {
    const std::int32_t K = nbCluster, d = pbDimension;
    switch (modelValue(modelType)) {
        case 0:
            return K * d + 1;
        case 1:
            return K * d + K;
        case 2:
            return K * d + K;
        case 3:
            return K * d + 2 * K - 1;
        default:
            raiseMixtureError(78);
    }
}

// ---- diagonal ---------------------------------------------------------------------------------------------

MXLGaussianDiagParameter::MXLGaussianDiagParameter(MXLModel* owner, const MXLModelType& type)
    : MXLGaussianEDDAParameter(owner, type),
      tabVolume(at(nbCluster), 1.0),
      tabShape(at(nbCluster), MXLDiagMatrix(pbDimension, 1.0)) {
    createMatrices(1.0);
}

MXLGaussianDiagParameter::MXLGaussianDiagParameter(const MXLGaussianDiagParameter& other) = default;

std::unique_ptr<MXLParameter> MXLGaussianDiagParameter::clone() const {
    return std::make_unique<MXLGaussianDiagParameter>(*this);
}

std::unique_ptr<MXLMatrix> MXLGaussianDiagParameter::makeMatrix(double value) const {
    return std::make_unique<MXLDiagMatrix>(pbDimension, value);
}

// Volumes are reset as well because updateLk_B starts from the stored ones; leftovers would change
// the first round of a new run.
void MXLGaussianDiagParameter::resetToDefaults() {
    std::fill(tabVolume.begin(), tabVolume.end(), 1.0);
    for (auto& shape : tabShape) shape.setToScaledIdentity(1.0);
    MXLGaussianEDDAParameter::resetToDefaults();
}

void MXLGaussianDiagParameter::copyValuesFrom(const MXLParameter& other) {
    MXLGaussianEDDAParameter::copyValuesFrom(other);
    const auto& source = dynamic_cast<const MXLGaussianDiagParameter&>(other);
    tabVolume = source.tabVolume;
    tabShape = source.tabShape;
}

void MXLGaussianDiagParameter::computeCovariances() {
    const int value = modelValue(modelType);
    if (value < 4 || value > 11) raiseMixtureError(78);
    const std::int32_t d = pbDimension;
    const double n = data().weightTotal;
    // A variable without spread stops every diagonal model here.
    root(totalScatter->determinant(72), d);
    // Models 8 to 11 repeat 4 to 7 with free proportions, which do not affect the covariances, so
    // each pair shares a branch.
    switch (value) {
        case 4:
        case 8:
            for (auto& covariance : tabCovariance) covariance->assignDividedBy(*totalScatter, n);
            break;
        case 5:
        case 9:
            updateLk_B();
            break;
        case 6:
        case 10: {
            // One volume, own shapes: each scatter is scaled to determinant 1 and the roots are
            // pooled into the volume. Scatters diag(2, 8) and diag(9, 1) have roots 4 and 3; with
            // n = 7 the volume is 1 and the first covariance diag(0.5, 2).
            std::vector<double> a(at(nbCluster));
            double sum = 0.0;
            for (std::int32_t k = 0; k < nbCluster; ++k) {
                a[at(k)] = root(tabScatter[at(k)]->determinant(71), d);
                tabShape[at(k)].assignDividedBy(*tabScatter[at(k)], a[at(k)]);
                sum += a[at(k)];
            }
            const double lambda = sum / n;
            for (std::int32_t k = 0; k < nbCluster; ++k) {
                tabVolume[at(k)] = checkedVolume(lambda);
                tabCovariance[at(k)]->assignMultipliedBy(tabShape[at(k)], lambda);
            }
            break;
        }
        default:
            // Own volume and own shape multiply back to scatter / nk: diag(2, 8) with nk = 2 gives
            // a = 4, volume 2, shape diag(0.5, 2) and covariance diag(1, 4).
            for (std::int32_t k = 0; k < nbCluster; ++k) {
                const double a = root(tabScatter[at(k)]->determinant(71), d);
                tabVolume[at(k)] = checkedVolume(a / model->nk[at(k)]);
                tabShape[at(k)].assignDividedBy(*tabScatter[at(k)], a);
                tabCovariance[at(k)]->assignMultipliedBy(tabShape[at(k)], tabVolume[at(k)]);
            }
    }
    updateInverseCovariances();
}

// One shape, own volumes: neither has a closed form without the other, so five rounds alternate
// between them. The first round uses the volumes left by the previous call, which lets successive
// calls continue from each other.
void MXLGaussianDiagParameter::updateLk_B() {
    const std::int32_t d = pbDimension;
    MXLDiagMatrix common(d, 0.0);
    for (int iteration = 0; iteration < 5; ++iteration) {
        // The volumes are divisors in the sum below, so they are tested before it, including those
        // stored before this call.
        for (double volume : tabVolume) checkedVolume(volume);
        common.setToScaledIdentity(0.0);
        for (std::int32_t k = 0; k < nbCluster; ++k) {
            const double* scatter = tabScatter[at(k)]->diagonalStore();
            for (std::int32_t j = 0; j < d; ++j) common.store[at(j)] += scatter[j] / tabVolume[at(k)];
        }
        // Scaling the weighted sum to determinant 1 puts the size into the volumes alone;
        // otherwise a factor could move freely between shape and volume.
        const double s = root(common.determinant(73), d);
        for (std::int32_t k = 0; k < nbCluster; ++k) {
            tabShape[at(k)].assignDividedBy(common, s);
            const double* scatter = tabScatter[at(k)]->diagonalStore();
            double sum = 0.0;
            for (std::int32_t j = 0; j < d; ++j) sum += scatter[j] / tabShape[at(k)].store[at(j)];
            // With scatter diag(2, 8), shape diag(0.5, 2) and nk = 4 the sum is 4 + 4 = 8, and the
            // volume 8 / (2 * 4) = 1.
            tabVolume[at(k)] = checkedVolume(sum / (d * model->nk[at(k)]));
        }
    }
    // Composed after the last round, so that covariance, shape and volume agree.
    for (std::int32_t k = 0; k < nbCluster; ++k)
        tabCovariance[at(k)]->assignMultipliedBy(tabShape[at(k)], tabVolume[at(k)]);
}

// K * d means plus the free parts of the covariances; a shape of determinant 1 has d - 1 of them.
// Model 6 with K = 3 and d = 2 has 6 means, 3 shape values and 1 volume, 10 in all, as 2 * K * d -
// K + 1 gives. Models 8 to 11 add K - 1 proportions.
std::int32_t MXLGaussianDiagParameter::freeParameterCount() const {
    const std::int32_t K = nbCluster, d = pbDimension;
    switch (modelValue(modelType)) {
        case 4:
            return K * d + d;
        case 5:
            return K * d + d + K - 1;
        case 6:
            return 2 * K * d - K + 1;
        case 7:
            return 2 * K * d;
        case 8:
            return K * d + d + K - 1;
        case 9:
            return K * d + d + 2 * K - 2;
        case 10:
            return 2 * K * d;
        case 11:
            return 2 * K * d + K - 1;
        default:
            raiseMixtureError(78);
    }
}

// ---- general ----------------------------------------------------------------------------------------------

MXLGaussianGeneralParameter::MXLGaussianGeneralParameter(MXLModel* owner, const MXLModelType& type)
    : MXLGaussianEDDAParameter(owner, type),
      tabVolume(at(nbCluster), 1.0),
      tabShape(at(nbCluster), MXLDiagMatrix(pbDimension, 1.0)),
      tabOrientation(at(nbCluster), MXLGeneralMatrix(pbDimension)),
      nbCovarianceValue(pbDimension * (pbDimension + 1) / 2) {
    // nbCovarianceValue, set above, is the number of distinct entries of a symmetric matrix: 6 for
    // 3 variables.
    createMatrices(1.0);
}

MXLGaussianGeneralParameter::MXLGaussianGeneralParameter(std::int32_t clusters, std::int32_t dimension,
                                                         const MXLModelType& type,
                                                         const std::string& fileName)
    : MXLGaussianEDDAParameter(clusters, dimension, type),
      tabVolume(at(nbCluster), 1.0),
      tabShape(at(nbCluster), MXLDiagMatrix(pbDimension, 1.0)),
      tabOrientation(at(nbCluster), MXLGeneralMatrix(pbDimension)),
      nbCovarianceValue(pbDimension * (pbDimension + 1) / 2) {
    // The matrices must exist before the file is read into them. The inverses follow the reading,
    // and are also made for an empty file name, from the starting matrices.
    createMatrices(1.0);
    if (!fileName.empty()) {
        std::ifstream file = openMixtureInput(fileName, 27);
        readParameters(file);
    }
    updateInverseCovariances();
}

MXLGaussianGeneralParameter::MXLGaussianGeneralParameter(const MXLGaussianGeneralParameter& other) = default;

std::unique_ptr<MXLParameter> MXLGaussianGeneralParameter::clone() const {
    return std::make_unique<MXLGaussianGeneralParameter>(*this);
}

std::unique_ptr<MXLMatrix> MXLGaussianGeneralParameter::makeMatrix(double value) const {
    return std::make_unique<MXLSymmetricMatrix>(pbDimension, value);
}

// Clearing the flag makes the next common-orientation update start from the axes of the first
// cluster again instead of continuing from the old ones.
void MXLGaussianGeneralParameter::resetToDefaults() {
    m_orientationFitted = false;
    for (auto& shape : tabShape) shape.setToScaledIdentity(1.0);
    for (auto& orientation : tabOrientation) orientation.setToScaledIdentity(1.0);
    std::fill(tabVolume.begin(), tabVolume.end(), 1.0);
    MXLGaussianEDDAParameter::resetToDefaults();
}

void MXLGaussianGeneralParameter::initFromUserParameter(const MXLParameter& user) {
    MXLGaussianEDDAParameter::initFromUserParameter(user);
    const auto& source = dynamic_cast<const MXLGaussianGeneralParameter&>(user);
    tabShape = source.tabShape;
    tabOrientation = source.tabOrientation;
    tabVolume = source.tabVolume;
}

// The flag travels with the orientations, so a copy of a fitted state continues from the copied
// axes. The casts on references throw std::bad_cast for a parameter of another class.
void MXLGaussianGeneralParameter::copyValuesFrom(const MXLParameter& other) {
    MXLGaussianEDDAParameter::copyValuesFrom(other);
    const auto& source = dynamic_cast<const MXLGaussianGeneralParameter&>(other);
    tabVolume = source.tabVolume;
    tabShape = source.tabShape;
    tabOrientation = source.tabOrientation;
    m_orientationFitted = source.m_orientationFitted;
}

// Models 20 to 27 repeat 12 to 19 with free proportions, hence the remainder: 22 gives (22 - 12) %
// 8 = 2, updateL_D_Ak_D, the same as 14.
void MXLGaussianGeneralParameter::computeCovariances() {
    const int value = modelValue(modelType);
    if (value < 12 || value > 27) raiseMixtureError(78);
    const double n = data().weightTotal;
    switch ((value - 12) % 8) {
        case 0:
            for (auto& covariance : tabCovariance) covariance->assignDividedBy(*totalScatter, n);
            break;
        case 1:
            updateLk_C();
            break;
        case 2:
            updateL_D_Ak_D();
            break;
        case 3:
            updateLk_D_Ak_D();
            break;
        case 4:
            updateL_Dk_A_Dk();
            break;
        case 5:
            updateLk_Dk_A_Dk();
            break;
        case 6:
            updateL_Ck();
            break;
        default:
            for (std::int32_t k = 0; k < nbCluster; ++k)
                tabCovariance[at(k)]->assignDividedBy(*tabScatter[at(k)], model->nk[at(k)]);
    }
    updateInverseCovariances();
}

// The full-matrix counterpart of updateLk_B: one common matrix of determinant 1 and a volume per
// cluster, alternated for five rounds from the stored volumes.
void MXLGaussianGeneralParameter::updateLk_C() {
    const std::int32_t d = pbDimension;
    MXLSymmetricMatrix sum(d, 1.0), common(d, 1.0);
    std::unique_ptr<MXLMatrix> inverse = std::make_unique<MXLSymmetricMatrix>(d, 1.0);
    for (int iteration = 0; iteration < 5; ++iteration) {
        // The sum is weighted by the volumes of the previous round, so it has to be rebuilt from
        // zero each time.
        sum.setToScaledIdentity(0.0);
        for (std::int32_t k = 0; k < nbCluster; ++k) sum.addDividedBy(*tabScatter[at(k)], tabVolume[at(k)]);
        const double s = root(sum.determinant(74), d);
        common.assignDividedBy(sum, s);
        // The inverse must belong to the common matrix of this round, since the new volumes are
        // traces against it.
        common.inverse(inverse);
        for (std::int32_t k = 0; k < nbCluster; ++k)
            tabVolume[at(k)] =
                checkedVolume(tabScatter[at(k)]->traceOfProduct(*inverse) / (d * model->nk[at(k)]));
    }
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabCovariance[at(k)]->assign(common);
        tabCovariance[at(k)]->multiplyBy(tabVolume[at(k)]);
    }
}

// The quantity the common orientation is meant to make small: for each cluster, the trace of its
// scatter against the inverse of its shape turned by the orientation.
double MXLGaussianGeneralParameter::sumOfRotatedTraces(const MXLGeneralMatrix& orientation) const {
    double sum = 0.0;
    for (std::int32_t k = 0; k < nbCluster; ++k)
        sum += tabScatter[at(k)]->traceWithInverseComposition(orientation, tabShape[at(k)]);
    return sum;
}

// Improves the common orientation in tabOrientation[0] in place by turning two columns at a time,
// with the shapes held fixed. x is the criterion to compare the first sweep with. At most seven
// sweeps run, and they end early once the criterion moves by 0.001 or less; the result belongs to
// the orientation as left here.
double MXLGaussianGeneralParameter::refineCommonOrientation(double x) {
    const std::int32_t d = pbDimension;
    MXLGeneralMatrix& orientation = tabOrientation[0];
    double total = x;
    for (int sweep = 0; sweep < 7; ++sweep) {
        for (std::int32_t j = 0; j < d; ++j)
            for (std::int32_t l = j + 1; l < d; ++l) {
                // a, b and c form the symmetric 2 by 2 matrix [a b; b c]. Replacing column j by a
                // unit vector v in the plane of both columns changes the criterion by v' [a b; b
                // c] v, up to a constant, so the best v is the eigenvector of the smaller
                // eigenvalue.
                double a = 0.0, b = 0.0, c = 0.0;
                for (std::int32_t m = 0; m < nbCluster; ++m) {
                    const auto& scatter = dynamic_cast<const MXLSymmetricMatrix&>(*tabScatter[at(m)]);
                    const double e = 1.0 / tabShape[at(m)].store[at(j)] - 1.0 / tabShape[at(m)].store[at(l)];
                    a += e * bilinear(scatter, orientation, j, j);
                    b += e * bilinear(scatter, orientation, j, l);
                    c += e * bilinear(scatter, orientation, l, l);
                }
                // mu is that smaller eigenvalue and (b, -delta) its eigenvector before scaling.
                // For a = c = 2 and b = 1, mu is 1, delta 1 and rho the square root of 2, so the
                // new column j is (r - q) / sqrt(2).
                const double mu = (a + c - std::sqrt((a - c) * (a - c) + 4.0 * b * b)) / 2.0;
                const double delta = a - mu;
                const double rho = std::sqrt(delta * delta + b * b);
                // Equal shape values leave the rotation undetermined: keep the pair as it is.
                if (!(rho > 0.0)) continue;
                const double cosine = b / rho, sine = -delta / rho;
                for (std::int32_t i = 0; i < d; ++i) {
                    // Both old entries are read before either is written, because each new column
                    // mixes the two. The new pair stays orthonormal, though its sign pattern makes
                    // the step a reflection.
                    const double r = orientation.store[i * d + j], q = orientation.store[i * d + l];
                    orientation.store[i * d + j] = cosine * r + sine * q;
                    orientation.store[i * d + l] = sine * r - cosine * q;
                }
            }
        total = sumOfRotatedTraces(orientation);
        if (std::abs(total - x) <= 0.001) break;
        x = total;
    }
    return total;
}

// One volume and one orientation, own shapes. Each round refits the shapes for the current axes,
// then the axes for those shapes, until the criterion settles or five rounds have passed.
void MXLGaussianGeneralParameter::updateL_D_Ak_D() {
    const std::int32_t d = pbDimension;
    const double n = data().weightTotal;
    MXLGeneralMatrix& orientation = tabOrientation[0];
    if (!m_orientationFitted) {
        // The decomposition is wanted for its axes but also overwrites the shape of the first
        // cluster, so that shape is saved and put back.
        const MXLDiagMatrix kept = tabShape[0];
        tabScatter[0]->eigenDecomposition(tabShape[0], orientation);
        tabShape[0] = kept;
        m_orientationFitted = true;
    }
    for (int iteration = 0; iteration < 5; ++iteration) {
        double g = 0.0;
        for (std::int32_t k = 0; k < nbCluster; ++k) {
            // The criterion is taken with the old shape, before the next line replaces it, so g
            // and h measure the progress of the whole round.
            g += tabScatter[at(k)]->traceWithInverseComposition(orientation, tabShape[at(k)]);
            tabScatter[at(k)]->diagonalOfRotated(tabShape[at(k)], orientation, 1.0);
            // Scaled to determinant 1, so that the size is left to the common volume computed at
            // the end.
            tabShape[at(k)].divideBy(root(tabShape[at(k)].determinant(77), d));
        }
        const double h = refineCommonOrientation(g);
        if (std::abs(h - g) <= 0.001) break;
    }
    // The common volume of the final orientation and shapes.
    const double lambda = checkedVolume(sumOfRotatedTraces(orientation) / (d * n));
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabVolume[at(k)] = lambda;
        dynamic_cast<MXLSymmetricMatrix&>(*tabCovariance[at(k)])
            .composeFromDecomposition(lambda, orientation, tabShape[at(k)]);
    }
}

// One orientation, own volumes and shapes. The volume stays inside tabShape, which is why nk is
// passed along with the rotation and the covariances are composed with volume 1.
void MXLGaussianGeneralParameter::updateLk_D_Ak_D() {
    const std::int32_t d = pbDimension;
    MXLGeneralMatrix& orientation = tabOrientation[0];
    if (!m_orientationFitted) {
        // The shape written here need not be kept apart, since the loop recomputes it before its
        // first use.
        tabScatter[0]->eigenDecomposition(tabShape[0], orientation);
        m_orientationFitted = true;
    }
    double a = 0.0;
    for (int iteration = 1; iteration <= 5; ++iteration) {
        for (std::int32_t k = 0; k < nbCluster; ++k) {
            tabScatter[at(k)]->diagonalOfRotated(tabShape[at(k)], orientation, model->nk[at(k)]);
            // Called for its checks on the determinant; the shape itself is not rescaled here.
            root(tabShape[at(k)].determinant(76), d);
        }
        const double h = refineCommonOrientation(a);
        // a starts at 0, so a first criterion above 0.001 leads to a second round.
        if (!(std::abs(h - a) > 0.001) || iteration == 5) break;
        a = h;
    }
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        // The fit works on the first orientation; the other clusters receive a copy of it before
        // their covariances are composed.
        if (k > 0) tabOrientation[at(k)].assign(orientation);
        dynamic_cast<MXLSymmetricMatrix&>(*tabCovariance[at(k)])
            .composeFromDecomposition(1.0, tabOrientation[at(k)], tabShape[at(k)]);
    }
}

// One volume and one shape, own orientations, solved without iteration by adding the eigenvalues
// position by position. That relies on the same eigenvalue order in each cluster. Eigenvalues (6,
// 1) and (2, 1) add to (8, 2) with root 4; for n = 8 the volume is 0.5 and the shape (2, 0.5).
void MXLGaussianGeneralParameter::updateL_Dk_A_Dk() {
    const std::int32_t d = pbDimension;
    MXLDiagMatrix omega(d, 0.0);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabScatter[at(k)]->eigenDecomposition(tabShape[at(k)], tabOrientation[at(k)]);
        omega.add(tabShape[at(k)]);
    }
    const double s = root(omega.determinant(76), d);
    const double lambda = s / data().weightTotal;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabVolume[at(k)] = checkedVolume(lambda);
        tabShape[at(k)].assignDividedBy(omega, s);
        dynamic_cast<MXLSymmetricMatrix&>(*tabCovariance[at(k)])
            .composeFromDecomposition(lambda, tabOrientation[at(k)], tabShape[at(k)]);
    }
}

// One shape, own volumes and orientations. The axes are the eigenvectors of each scatter and do
// not depend on volume or shape, so they are computed once and five rounds alternate between the
// other two.
void MXLGaussianGeneralParameter::updateLk_Dk_A_Dk() {
    const std::int32_t d = pbDimension;
    MXLDiagMatrix common(d, 1.0), term(d, 0.0);
    std::vector<MXLDiagMatrix> values(at(nbCluster), MXLDiagMatrix(d, 1.0));
    std::vector<MXLGeneralMatrix> vectors(at(nbCluster), MXLGeneralMatrix(d));
    for (std::int32_t k = 0; k < nbCluster; ++k)
        tabScatter[at(k)]->eigenDecomposition(values[at(k)], vectors[at(k)]);
    for (int iteration = 0; iteration < 5; ++iteration) {
        common.setToScaledIdentity(0.0);
        for (std::int32_t k = 0; k < nbCluster; ++k) {
            // The eigenvalues are divided into a scratch matrix, because the originals are needed
            // again in the next round with other volumes.
            term.assignDividedBy(values[at(k)], tabVolume[at(k)]);
            common.add(term);
        }
        const double s = root(common.determinant(76), d);
        for (std::int32_t k = 0; k < nbCluster; ++k) {
            tabShape[at(k)].assignDividedBy(common, s);
            tabVolume[at(k)] = checkedVolume(
                tabScatter[at(k)]->traceWithInverseComposition(vectors[at(k)], tabShape[at(k)]) /
                (d * model->nk[at(k)]));
        }
    }
    // The volumes of the last alternation belong to the new orientations, which the covariances take.
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabOrientation[at(k)].assign(vectors[at(k)]);
        dynamic_cast<MXLSymmetricMatrix&>(*tabCovariance[at(k)])
            .composeFromDecomposition(tabVolume[at(k)], tabOrientation[at(k)], tabShape[at(k)]);
    }
}

// One volume, own matrices of determinant 1. Dividing the scatter by a / lambda equals scaling it
// to determinant 1 and multiplying by lambda. With d = 2, roots 4 and 3 and n = 14, lambda is 0.5;
// the first scatter, of determinant 16, is divided by 8 and ends with determinant 0.25, the square
// of lambda.
void MXLGaussianGeneralParameter::updateL_Ck() {
    const std::int32_t d = pbDimension;
    std::vector<double> a(at(nbCluster));
    double sum = 0.0;
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        a[at(k)] = root(tabScatter[at(k)]->determinant(75), d);
        sum += a[at(k)];
    }
    const double lambda = checkedVolume(sum / data().weightTotal);
    for (std::int32_t k = 0; k < nbCluster; ++k) {
        tabVolume[at(k)] = lambda;
        tabCovariance[at(k)]->assignDividedBy(*tabScatter[at(k)], a[at(k)] / lambda);
    }
}

// g counts the entries of one covariance, or equally d means plus d(d - 1) / 2 orientation angles,
// which is why K * g covers the means too in cases 4 and 5. Model 14 with K = 2 and d = 2 has 4
// means, 1 angle, 2 shape values and 1 volume: 4 + 3 + 1 = 8. Model 22 adds the free proportion
// and has 9.
std::int32_t MXLGaussianGeneralParameter::freeParameterCount() const {
    const std::int32_t K = nbCluster, d = pbDimension, g = nbCovarianceValue;
    const int value = modelValue(modelType);
    if (value < 12 || value > 27) raiseMixtureError(78);
    const std::int32_t proportions = value >= 20 ? K - 1 : 0;
    switch ((value - 12) % 8) {
        case 0:
            return K * d + g + proportions;
        case 1:
            return K * d + g + K - 1 + proportions;
        case 2:
            return K * d + g + (K - 1) * (d - 1) + proportions;
        case 3:
            return K * d + g + (K - 1) * d + proportions;
        case 4:
            return K * g + d + proportions;
        case 5:
            return K * g + K * d - (K - 1) * (d - 1) + proportions;
        case 6:
            return K * g + K * d - K + 1 + proportions;
        default:
            return K * g + K * d + proportions;
    }
}

}  // namespace norvatek
