/*
 * Does the arithmetic of square matrices kept in four shapes: one number for the whole diagonal, a
 * diagonal, a packed lower triangle and a full square stored row by row. The base class answers
 * with an error, and a shape overrides what it supports. Values cross between shapes through copy
 * and add methods called on the source, which write into the target's store, so the source decides
 * how it is reduced or widened. In the two larger shapes a newmat matrix owns the memory and a raw
 * pointer gives access to it. Determinants pass through one shared check for near-singular values.
 */
#include "segmentation/mixlib/MXLMatrix.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <utility>

#include "newmat.h"
#include "newmatap.h"
#include "newmatio.h"
#include "platform/Alert.h"
#include "platform/ApplicationLoop.h"
#include "segmentation/Messages.h"
#include "segmentation/mixlib/MixtureErrors.h"

namespace norvatek {

namespace {

// The limit is compared with the determinant itself, so scale and dimension both count: ten
// independent variables of variance 1e-11 give 1e-110 and are refused, while a single one passes.
constexpr double kNearSingular = 1e-100;

// Head of a chain of nested causes linked through m_previous. It is kept per thread, so a cause
// named on one thread does not explain a failure on another.
thread_local NearSingularCause* innermostCause = nullptr;

// A value below the limit (a negative one included) is shown to the analyst, then ends the computation with
// the caller's code. "Exit" also asks the application to leave its event loop once the run has returned.
// A cause named by the caller ends it with that reason instead, without the alert.
double checkedDeterminant(double value, std::int32_t code) {
    // Written as a negated comparison, which also returns a NaN to the caller, because NaN
    // compares false with any number.
    if (!(value < kNearSingular)) return value;
    // The explanation is asked for at the moment of failure, so it can describe the state reached
    // by then. Raising leaves the function, hence the alert below appears only without a cause.
    if (const auto cause = NearSingularCause::current()) raiseMixtureError(code, *cause);
    const int answer = platform::alert(segmentationmsg::kMixSegmentationError, segmentationmsg::kNearSingularText,
                                       {"Ok", "Exit"});
    if (answer == 1) platform::stopApplication();
    raiseMixtureError(code);
}

// Failures of the matrix library (overflow of a determinant, a singular inverse) become a numeric error.
template <typename F>
auto guarded(F&& work) {
    // Only newmat's exceptions are translated. A mixture error raised inside the work, such as the
    // 102 of a result with the wrong shape, keeps its own code.
    try {
        return work();
    } catch (const RBD_COMMON::BaseException&) {
        raiseMixtureError(67);
    }
}

// Position of row i, column j in a lower triangle stored row by row, valid for j <= i. Row i
// follows 1 + 2 + ... + i entries, so (2, 1) lies at 3 + 1 = 4. packed(n, 0) is the length of a
// whole n x n triangle.
std::size_t packed(std::int32_t i, std::int32_t j) {
    return static_cast<std::size_t>(i * (i + 1) / 2 + j);
}

std::vector<std::vector<double>> zeroRows(std::int32_t n) {
    return std::vector<std::vector<double>>(static_cast<std::size_t>(n),
                                            std::vector<double>(static_cast<std::size_t>(n), 0.0));
}

}  // namespace

// Saves the previous head and takes its place. The destructor puts the saved one back, so causes
// must end in the reverse order of their creation, as nested local objects do.
NearSingularCause::NearSingularCause(Explanation explain)
    : m_explain(std::move(explain)), m_previous(innermostCause) {
    innermostCause = this;
}

NearSingularCause::~NearSingularCause() {
    innermostCause = m_previous;
}

// Asks the innermost cause only. If that one holds an empty function the result is none, even
// where an outer cause could explain, and checkedDeterminant then shows its alert.
std::optional<std::string> NearSingularCause::current() {
    if (!innermostCause || !innermostCause->m_explain) return std::nullopt;
    return innermostCause->m_explain();
}

// ---- the base: what a shape does not provide --------------------------------------------------------------

void MXLMatrix::inverse(std::unique_ptr<MXLMatrix>&) const {
    // In this section, arithmetic that a shape does not support raises 99, while exchanging values
    // with a store or reading one directly raises 102.
    raiseMixtureError(99);
}
void MXLMatrix::addDividedBy(const MXLMatrix&, double) {
    raiseMixtureError(99);
}
double MXLMatrix::quadraticForm(const double*) const {
    raiseMixtureError(99);
}
double MXLMatrix::determinant(std::int32_t) const {
    raiseMixtureError(99);
}
double MXLMatrix::trace() const {
    raiseMixtureError(99);
}
void MXLMatrix::assignDividedBy(const MXLMatrix&, double) {
    raiseMixtureError(99);
}
void MXLMatrix::assignMultipliedBy(const MXLMatrix&, double) {
    raiseMixtureError(99);
}
void MXLMatrix::addWeightedOuterProduct(const double*, double) {
    raiseMixtureError(99);
}
void MXLMatrix::divideBy(double) {
    raiseMixtureError(99);
}
void MXLMatrix::multiplyBy(double) {
    raiseMixtureError(99);
}
void MXLMatrix::add(const MXLMatrix&) {
    raiseMixtureError(99);
}
void MXLMatrix::assign(const MXLMatrix&) {
    raiseMixtureError(99);
}
// The methods that copy or add to a store let a target take values from a source of another shape
// without knowing its type. A shape that can be converted overrides them; otherwise the assignment
// fails here.
void MXLMatrix::copyToSphericalValue(double&) const {
    raiseMixtureError(102);
}
void MXLMatrix::addToSphericalValue(double&) const {
    raiseMixtureError(102);
}
double MXLMatrix::sphericalValue() const {
    raiseMixtureError(102);
}
void MXLMatrix::copyDiagonalTo(double*) const {
    raiseMixtureError(102);
}
void MXLMatrix::addDiagonalTo(double*) const {
    raiseMixtureError(102);
}
double* MXLMatrix::diagonalStore() {
    raiseMixtureError(102);
}
void MXLMatrix::copyToSymmetricStore(double*) const {
    raiseMixtureError(102);
}
void MXLMatrix::addToSymmetricStore(double*) const {
    raiseMixtureError(102);
}
const double* MXLMatrix::symmetricStore() const {
    raiseMixtureError(102);
}
void MXLMatrix::copyToGeneralStore(double*) const {
    raiseMixtureError(102);
}
void MXLMatrix::addToGeneralStore(double*) const {
    raiseMixtureError(102);
}
const double* MXLMatrix::storeArray() const {
    raiseMixtureError(102);
}
double MXLMatrix::diagonalProduct(std::int32_t) const {
    raiseMixtureError(99);
}
void MXLMatrix::eigenDecomposition(MXLDiagMatrix&, MXLGeneralMatrix&) const {
    raiseMixtureError(99);
}
void MXLMatrix::composeFromDecomposition(double, const MXLGeneralMatrix&, const MXLDiagMatrix&) {
    raiseMixtureError(99);
}
double MXLMatrix::traceWithInverseComposition(const MXLGeneralMatrix&, const MXLDiagMatrix&) const {
    raiseMixtureError(99);
}
double MXLMatrix::traceOfProduct(const MXLMatrix&) const {
    raiseMixtureError(99);
}
void MXLMatrix::diagonalOfRotated(MXLDiagMatrix&, const MXLGeneralMatrix&, double) const {
    raiseMixtureError(99);
}
void MXLMatrix::setSymmetricStore(const double*) {
    raiseMixtureError(102);
}
void MXLMatrix::setGeneralStore(const double*) {
    raiseMixtureError(102);
}
void MXLMatrix::setDiagonalStore(const double*) {
    raiseMixtureError(102);
}
void MXLMatrix::setSphericalValue(double) {
    raiseMixtureError(102);
}

// Goes through toFullArray, so compact shapes are written as complete squares, with their zeros
// and mirrored entries.
void MXLMatrix::writeRows(std::ostream& stream) const {
    for (const auto& row : toFullArray()) {
        stream << "\t\t\t\t";
        for (double value : row) stream << value << " ";
        stream << "\n";
    }
}

// ---- diagonal ---------------------------------------------------------------------------------------------

MXLDiagMatrix::MXLDiagMatrix(std::int32_t dimension, double d)
    : MXLMatrix(dimension), store(static_cast<std::size_t>(dimension), d) {}

// A missing result is created in this shape; a given one is reused and must accept a diagonal of
// the same dimension. A zero entry becomes an infinity here, since determinant is the method that
// reports singularity.
void MXLDiagMatrix::inverse(std::unique_ptr<MXLMatrix>& result) const {
    if (!result) result = std::make_unique<MXLDiagMatrix>(dimension, 1.0);
    std::vector<double> inverted(store.size());
    for (std::size_t i = 0; i < store.size(); ++i) inverted[i] = 1.0 / store[i];
    result->setDiagonalStore(inverted.data());
}

double MXLDiagMatrix::quadraticForm(const double* x) const {
    double sum = 0.0;
    for (std::size_t i = 0; i < store.size(); ++i) sum += store[i] * x[i] * x[i];
    return sum;
}

// Starting from at(0) makes a matrix without entries throw instead of passing with an empty
// product of 1.
double MXLDiagMatrix::determinant(std::int32_t code) const {
    double product = store.at(0);
    for (std::size_t i = 1; i < store.size(); ++i) product *= store[i];
    return checkedDeterminant(product, code);
}

double MXLDiagMatrix::trace() const {
    double sum = 0.0;
    for (double value : store) sum += value;
    return sum;
}

// The source writes its diagonal straight into this store, so a symmetric source loses its
// off-diagonal terms. The division comes afterwards and leaves the source unchanged.
void MXLDiagMatrix::assignDividedBy(const MXLMatrix& a, double d) {
    a.copyDiagonalTo(store.data());
    for (double& value : store) value /= d;
}

void MXLDiagMatrix::assignMultipliedBy(const MXLMatrix& a, double d) {
    a.copyDiagonalTo(store.data());
    for (double& value : store) value *= d;
}

// Keeps only the diagonal of w x x': x = (1, 3) with w = 2 adds 2 and 18.
void MXLDiagMatrix::addWeightedOuterProduct(const double* x, double w) {
    for (std::size_t i = 0; i < store.size(); ++i) store[i] += w * x[i] * x[i];
}

void MXLDiagMatrix::setToScaledIdentity(double d) {
    std::fill(store.begin(), store.end(), d);
}
void MXLDiagMatrix::divideBy(double d) {
    for (double& value : store) value /= d;
}
void MXLDiagMatrix::multiplyBy(double d) {
    for (double& value : store) value *= d;
}
void MXLDiagMatrix::add(const MXLMatrix& a) {
    a.addDiagonalTo(store.data());
}
void MXLDiagMatrix::assign(const MXLMatrix& a) {
    a.copyDiagonalTo(store.data());
}

// The stream holds the full square, so the off-diagonal numbers must be consumed too; otherwise
// whatever follows would be read from the wrong position.
void MXLDiagMatrix::readFull(std::istream& stream) {
    for (std::int32_t i = 0; i < dimension; ++i)
        for (std::int32_t j = 0; j < dimension; ++j) {
            double value = 0.0;
            stream >> value;
            if (i == j) store[static_cast<std::size_t>(i)] = value;
        }
}

// Reduces the diagonal to its mean, which preserves the trace: (1, 3) becomes 2, and 2 on both
// places sums to 4 again.
void MXLDiagMatrix::copyToSphericalValue(double& out) const {
    out = trace() / dimension;
}
void MXLDiagMatrix::addToSphericalValue(double& out) const {
    out += trace() / dimension;
}
void MXLDiagMatrix::copyDiagonalTo(double* out) const {
    std::copy(store.begin(), store.end(), out);
}
void MXLDiagMatrix::addDiagonalTo(double* out) const {
    for (std::size_t i = 0; i < store.size(); ++i) out[i] += store[i];
}

// The caller's buffer may hold old values, so the whole triangle is cleared before the diagonal is
// set. addToSymmetricStore needs no such step and touches the diagonal places only.
void MXLDiagMatrix::copyToSymmetricStore(double* out) const {
    std::fill(out, out + packed(dimension, 0), 0.0);
    for (std::int32_t i = 0; i < dimension; ++i) out[packed(i, i)] = store[static_cast<std::size_t>(i)];
}

void MXLDiagMatrix::addToSymmetricStore(double* out) const {
    for (std::int32_t i = 0; i < dimension; ++i) out[packed(i, i)] += store[static_cast<std::size_t>(i)];
}

std::vector<std::vector<double>> MXLDiagMatrix::toFullArray() const {
    auto rows = zeroRows(dimension);
    for (std::size_t i = 0; i < store.size(); ++i) rows[i][i] = store[i];
    return rows;
}

void MXLDiagMatrix::setDiagonalStore(const double* values) {
    std::copy_n(values, store.size(), store.begin());
}

// A selection sort in place. Only the values move, so anything matched to them by index, such as
// eigenvectors, has to be reordered separately.
void MXLDiagMatrix::sortDescending() {
    for (std::size_t i = 0; i < store.size(); ++i) {
        std::size_t largest = i;
        for (std::size_t k = i + 1; k < store.size(); ++k)
            if (store[k] > store[largest]) largest = k;
        if (largest != i) std::swap(store[i], store[largest]);
    }
}

// ---- spherical --------------------------------------------------------------------------------------------

void MXLSphericalMatrix::inverse(std::unique_ptr<MXLMatrix>& result) const {
    if (!result) result = std::make_unique<MXLSphericalMatrix>(dimension, 1.0);
    result->setSphericalValue(1.0 / value);
}

double MXLSphericalMatrix::quadraticForm(const double* x) const {
    double sum = 0.0;
    for (std::int32_t i = 0; i < dimension; ++i) sum += x[i] * x[i];
    return value * sum;
}

// The same value stands on each diagonal place, so the determinant is a power of it. A value of
// 0.1 gives 1e-3 in dimension 3 but 1e-101, below the limit, in dimension 101.
double MXLSphericalMatrix::determinant(std::int32_t code) const {
    return checkedDeterminant(std::pow(value, dimension), code);
}

// Needs a source that provides sphericalValue; the base version raises 102. assignMultipliedBy
// instead uses copyToSphericalValue, through which a diagonal source is averaged.
void MXLSphericalMatrix::assignDividedBy(const MXLMatrix& a, double d) {
    value = a.sphericalValue() / d;
}

void MXLSphericalMatrix::assignMultipliedBy(const MXLMatrix& a, double d) {
    a.copyToSphericalValue(value);
    value *= d;
}

// Adds the mean of the diagonal of w x x'. For x = (1, 3) and w = 2 in dimension 2 that is 2 * 10
// / 2 = 10.
void MXLSphericalMatrix::addWeightedOuterProduct(const double* x, double w) {
    double sum = 0.0;
    for (std::int32_t i = 0; i < dimension; ++i) sum += x[i] * x[i];
    value += w * sum / dimension;
}

// Consumes the full square and overwrites the value at each diagonal entry, so the last one stays.
void MXLSphericalMatrix::readFull(std::istream& stream) {
    for (std::int32_t i = 0; i < dimension; ++i)
        for (std::int32_t j = 0; j < dimension; ++j) {
            double number = 0.0;
            stream >> number;
            if (i == j) value = number;
        }
}

std::vector<std::vector<double>> MXLSphericalMatrix::toFullArray() const {
    auto rows = zeroRows(dimension);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i][i] = value;
    return rows;
}

// ---- symmetric --------------------------------------------------------------------------------------------

MXLSymmetricMatrix::MXLSymmetricMatrix(std::int32_t dimension, double d)
    : MXLMatrix(dimension),
      symmetric(std::make_unique<NEWMAT::SymmetricMatrix>(dimension)),
      store(symmetric->Store()),
      storeSize(dimension * (dimension + 1) / 2) {
    setToScaledIdentity(d);
}

// Builds a newmat matrix of its own and copies the numbers. Copying the members one by one could
// not work, because store must point into memory this object owns.
MXLSymmetricMatrix::MXLSymmetricMatrix(const MXLSymmetricMatrix& other)
    : MXLSymmetricMatrix(other.dimension, 0.0) {
    std::copy_n(other.store, storeSize, store);
}

MXLSymmetricMatrix& MXLSymmetricMatrix::operator=(const MXLSymmetricMatrix& other) {
    if (this != &other) {
        MXLSymmetricMatrix copy(other);
        dimension = copy.dimension;
        storeSize = copy.storeSize;
        symmetric = std::move(copy.symmetric);
        store = copy.store;
        copy.store = nullptr;
    }
    return *this;
}

MXLSymmetricMatrix::~MXLSymmetricMatrix() = default;

// The inverse is computed in a temporary before result is written. A singular matrix therefore
// raises 67 with the numbers of a given result untouched, while a result created here still holds
// the identity.
void MXLSymmetricMatrix::inverse(std::unique_ptr<MXLMatrix>& result) const {
    if (!result) result = std::make_unique<MXLSymmetricMatrix>(dimension, 1.0);
    guarded([&] {
        NEWMAT::SymmetricMatrix inverted(dimension);
        inverted << symmetric->i();
        result->setSymmetricStore(inverted.Store());
        return 0;
    });
}

void MXLSymmetricMatrix::addDividedBy(const MXLMatrix& a, double d) {
    const double* other = a.symmetricStore();
    for (std::int32_t k = 0; k < storeSize; ++k) store[k] += other[k] / d;
}

// Walks the triangle once and counts the off-diagonal sum twice. With the store 2, 1, 3 and x =
// (1, 2), the diagonal part is 2 + 12 = 14 and the other part 2, giving 18. fullWeightedDensities
// repeats this order of additions to match it to the last bit, so a change here has to be made
// there as well.
double MXLSymmetricMatrix::quadraticForm(const double* x) const {
    double diagonal = 0.0, offDiagonal = 0.0;
    std::size_t k = 0;
    for (std::int32_t i = 0; i < dimension; ++i) {
        for (std::int32_t j = 0; j < i; ++j) offDiagonal += x[i] * x[j] * store[k++];
        diagonal += x[i] * x[i] * store[k++];
    }
    return diagonal + 2.0 * offDiagonal;
}

// newmat supplies the logarithm and sign, and Value turns them into the plain determinant, so the
// limit is compared with the same quantity as in the other shapes. An overflow in that step
// becomes 67.
double MXLSymmetricMatrix::determinant(std::int32_t code) const {
    const double value = guarded([&] { return symmetric->LogDeterminant().Value(); });
    return checkedDeterminant(value, code);
}

double MXLSymmetricMatrix::trace() const {
    double sum = 0.0;
    for (std::int32_t i = 0; i < dimension; ++i) sum += store[packed(i, i)];
    return sum;
}

void MXLSymmetricMatrix::assignDividedBy(const MXLMatrix& a, double d) {
    a.copyToSymmetricStore(store);
    for (std::int32_t k = 0; k < storeSize; ++k) store[k] /= d;
}

// Multiplies w by x[i] first and by x[j] second, the order packedScatters also uses; grouping the
// factors differently could change the last bits.
void MXLSymmetricMatrix::addWeightedOuterProduct(const double* x, double w) {
    std::size_t k = 0;
    for (std::int32_t i = 0; i < dimension; ++i) {
        const double wx = w * x[i];
        for (std::int32_t j = 0; j <= i; ++j) store[k++] += wx * x[j];
    }
}

void MXLSymmetricMatrix::setToScaledIdentity(double d) {
    std::fill(store, store + storeSize, 0.0);
    for (std::int32_t i = 0; i < dimension; ++i) store[packed(i, i)] = d;
}

void MXLSymmetricMatrix::divideBy(double d) {
    for (std::int32_t k = 0; k < storeSize; ++k) store[k] /= d;
}

void MXLSymmetricMatrix::multiplyBy(double d) {
    for (std::int32_t k = 0; k < storeSize; ++k) store[k] *= d;
}

// Entries above the diagonal are read and dropped without being compared with their mirror images,
// so the lower triangle of the input decides.
void MXLSymmetricMatrix::readFull(std::istream& stream) {
    for (std::int32_t i = 0; i < dimension; ++i)
        for (std::int32_t j = 0; j < dimension; ++j) {
            double value = 0.0;
            stream >> value;
            if (j <= i) store[packed(i, j)] = value;
        }
}

void MXLSymmetricMatrix::copyDiagonalTo(double* out) const {
    for (std::int32_t i = 0; i < dimension; ++i) out[i] = store[packed(i, i)];
}

void MXLSymmetricMatrix::addDiagonalTo(double* out) const {
    for (std::int32_t i = 0; i < dimension; ++i) out[i] += store[packed(i, i)];
}

void MXLSymmetricMatrix::copyToSymmetricStore(double* out) const {
    std::copy_n(store, storeSize, out);
}

void MXLSymmetricMatrix::addToSymmetricStore(double* out) const {
    for (std::int32_t k = 0; k < storeSize; ++k) out[k] += store[k];
}

std::vector<std::vector<double>> MXLSymmetricMatrix::toFullArray() const {
    auto rows = zeroRows(dimension);
    for (std::int32_t i = 0; i < dimension; ++i)
        for (std::int32_t j = 0; j <= i; ++j)
            rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = store[packed(i, j)];
    return rows;
}

// Ignores the off-diagonal entries but applies the same limit as determinant. For the store 2, 1,
// 3 it gives 6, where the determinant is 5.
double MXLSymmetricMatrix::diagonalProduct(std::int32_t code) const {
    double product = 1.0;
    for (std::int32_t i = 0; i < dimension; ++i) product *= store[packed(i, i)];
    return checkedDeterminant(product, code);
}

// Uses a singular value decomposition, which for a symmetric matrix without negative eigenvalues
// is also its eigendecomposition; a negative eigenvalue would come back as its absolute value. The
// vectors arrive as the columns of a square stored row by row. Both outputs must have the
// dimension of this matrix.
void MXLSymmetricMatrix::eigenDecomposition(MXLDiagMatrix& values, MXLGeneralMatrix& vectors) const {
    const std::int32_t m = vectors.dimension;
    guarded([&] {
        NEWMAT::DiagonalMatrix singular(m);
        NEWMAT::Matrix left(m, m);
        NEWMAT::Matrix full(m, m);
        full << *symmetric;
        // The right-hand factor is switched off by the last argument, so left merely fills its
        // place in the call.
        NEWMAT::SVD(full, singular, left, left, true, false);
        for (std::int32_t k = 0; k < m; ++k)
            values.store[static_cast<std::size_t>(k)] = singular.element(k, k);
        std::copy_n(left.Store(), m * m, vectors.store);
        return 0;
    });
}

// Sets this matrix to x * O diag(d) O', computing the lower triangle only. With x = 1 and the
// results of eigenDecomposition it rebuilds the decomposed matrix.
void MXLSymmetricMatrix::composeFromDecomposition(double x, const MXLGeneralMatrix& o,
                                                  const MXLDiagMatrix& d) {
    std::size_t k = 0;
    for (std::int32_t i = 0; i < dimension; ++i)
        for (std::int32_t j = 0; j <= i; ++j) {
            double sum = 0.0;
            for (std::int32_t l = 0; l < dimension; ++l)
                sum += o.at(i, l) * o.at(j, l) * d.store[static_cast<std::size_t>(l)];
            store[k++] = x * sum;
        }
}

// For orthogonal O this is the trace of this matrix times the inverse of O diag(d) O'. That
// inverse has the same vectors and the reciprocals of d, so no matrix is inverted, but each entry
// of d must be non-zero.
double MXLSymmetricMatrix::traceWithInverseComposition(const MXLGeneralMatrix& o,
                                                       const MXLDiagMatrix& d) const {
    double diagonal = 0.0, offDiagonal = 0.0;
    std::size_t k = 0;
    for (std::int32_t i = 0; i < dimension; ++i)
        for (std::int32_t j = 0; j <= i; ++j) {
            double t = 0.0;
            for (std::int32_t l = 0; l < dimension; ++l)
                t += o.at(i, l) * o.at(j, l) / d.store[static_cast<std::size_t>(l)];
            (i == j ? diagonal : offDiagonal) += store[k++] * t;
        }
    return diagonal + 2.0 * offDiagonal;
}

// For two symmetric matrices the trace of the product is the sum of their entrywise products. The
// stores 2, 1, 3 and 1, 4, 5 give 2 + 15 on the diagonal plus twice 4, which is 25.
double MXLSymmetricMatrix::traceOfProduct(const MXLMatrix& a) const {
    const double* other = a.symmetricStore();
    double diagonal = 0.0, offDiagonal = 0.0;
    std::size_t k = 0;
    for (std::int32_t i = 0; i < dimension; ++i) {
        for (std::int32_t j = 0; j < i; ++j, ++k) offDiagonal += store[k] * other[k];
        diagonal += store[k] * other[k];
        ++k;
    }
    return diagonal + 2.0 * offDiagonal;
}

// Entry col is the quadratic form of column col of o, divided by x. If the columns are
// eigenvectors of this matrix, the entries are its eigenvalues over x. The triangle is walked
// afresh for each column, which is why k restarts at 0.
void MXLSymmetricMatrix::diagonalOfRotated(MXLDiagMatrix& d, const MXLGeneralMatrix& o, double x) const {
    for (std::int32_t col = 0; col < dimension; ++col) {
        double diagonal = 0.0, offDiagonal = 0.0;
        std::size_t k = 0;
        for (std::int32_t i = 0; i < dimension; ++i) {
            for (std::int32_t j = 0; j < i; ++j) offDiagonal += o.at(i, col) * o.at(j, col) * store[k++];
            diagonal += o.at(i, col) * o.at(i, col) * store[k++];
        }
        d.store[static_cast<std::size_t>(col)] = (diagonal + 2.0 * offDiagonal) / x;
    }
}

void MXLSymmetricMatrix::setSymmetricStore(const double* values) {
    std::copy_n(values, storeSize, store);
}

// Here total is the count of numbers in rows, so 12 numbers in dimension 3 make rows of width 4.
// The dot products are added to the store, which must be cleared beforehand if only they are
// wanted.
void MXLSymmetricMatrix::addGramOfRows(const double* rows, std::int64_t total) {
    const std::int64_t width = total / dimension;
    for (std::int32_t r = 0; r < dimension; ++r)
        for (std::int32_t s = 0; s <= r; ++s) {
            double dot = 0.0;
            for (std::int64_t l = 0; l < width; ++l) dot += rows[r * width + l] * rows[s * width + l];
            store[packed(r, s)] += dot;
        }
}

// Like composeFromDecomposition, but with the weights as a plain array of dimension values and no
// common factor.
void MXLSymmetricMatrix::composeFromVectorsAndWeights(const MXLGeneralMatrix& o, const double* w) {
    std::size_t k = 0;
    for (std::int32_t i = 0; i < dimension; ++i)
        for (std::int32_t j = 0; j <= i; ++j) {
            double sum = 0.0;
            for (std::int32_t l = 0; l < dimension; ++l) sum += o.at(i, l) * o.at(j, l) * w[l];
            store[k++] = sum;
        }
}

// With orthonormal columns this is the projection onto the span of the first c of them; c = 0
// gives the zero matrix. c must not exceed the dimension of o.
void MXLSymmetricMatrix::setToLeadingProduct(const MXLGeneralMatrix& o, std::int32_t c) {
    std::size_t k = 0;
    for (std::int32_t i = 0; i < dimension; ++i)
        for (std::int32_t j = 0; j <= i; ++j) {
            double sum = 0.0;
            for (std::int32_t l = 0; l < c; ++l) sum += o.at(i, l) * o.at(j, l);
            store[k++] = sum;
        }
}

// Uses the first dimension places of the packed store as a plain vector, so afterwards they no
// longer follow the triangle layout. m must be another matrix, since its entries are still being
// read while this store is overwritten.
void MXLSymmetricMatrix::storeProductWithVector(const MXLSymmetricMatrix& m, const double* v) {
    for (std::int32_t i = 0; i < dimension; ++i) {
        double sum = 0.0;
        for (std::int32_t j = 0; j < dimension; ++j) sum += m.at(i, j) * v[j];
        store[i] = sum;
    }
}

// ---- general ----------------------------------------------------------------------------------------------

MXLGeneralMatrix::MXLGeneralMatrix(std::int32_t dimension)
    : MXLMatrix(dimension),
      general(std::make_unique<NEWMAT::Matrix>(dimension, dimension)),
      store(general->Store()),
      storeSize(dimension * dimension) {
    setToScaledIdentity(1.0);
}

MXLGeneralMatrix::MXLGeneralMatrix(const MXLGeneralMatrix& other) : MXLGeneralMatrix(other.dimension) {
    std::copy_n(other.store, storeSize, store);
}

// Works as the assignment of the symmetric shape does: a full copy first, then its memory is taken
// over.
MXLGeneralMatrix& MXLGeneralMatrix::operator=(const MXLGeneralMatrix& other) {
    if (this != &other) {
        MXLGeneralMatrix copy(other);
        dimension = copy.dimension;
        storeSize = copy.storeSize;
        general = std::move(copy.general);
        store = copy.store;
        copy.store = nullptr;
    }
    return *this;
}

MXLGeneralMatrix::~MXLGeneralMatrix() = default;

void MXLGeneralMatrix::setToScaledIdentity(double d) {
    std::fill(store, store + storeSize, 0.0);
    for (std::int32_t i = 0; i < dimension; ++i) store[i * dimension + i] = d;
}

void MXLGeneralMatrix::readFull(std::istream& stream) {
    for (std::int32_t k = 0; k < storeSize; ++k) stream >> store[k];
}

void MXLGeneralMatrix::copyToGeneralStore(double* out) const {
    std::copy_n(store, storeSize, out);
}

void MXLGeneralMatrix::addToGeneralStore(double* out) const {
    for (std::int32_t k = 0; k < storeSize; ++k) out[k] += store[k];
}

std::vector<std::vector<double>> MXLGeneralMatrix::toFullArray() const {
    std::vector<std::vector<double>> rows;
    for (std::int32_t i = 0; i < dimension; ++i)
        rows.emplace_back(store + i * dimension, store + (i + 1) * dimension);
    return rows;
}

void MXLGeneralMatrix::setGeneralStore(const double* values) {
    std::copy_n(values, storeSize, store);
}

// The stream holds just c numbers per row, so nothing is read for the remaining columns, which
// become 0.
void MXLGeneralMatrix::readLeadingColumns(std::istream& stream, std::int32_t c) {
    for (std::int32_t i = 0; i < dimension; ++i)
        for (std::int32_t j = 0; j < dimension; ++j) {
            double& entry = store[i * dimension + j];
            entry = 0.0;
            if (j < c) stream >> entry;
        }
}

void MXLGeneralMatrix::writeLeadingColumns(std::ostream& stream, const char* prefix, const char* suffix,
                                           std::int32_t c) const {
    for (std::int32_t i = 0; i < dimension; ++i) {
        stream << prefix;
        guarded([&] {
            // newmat counts rows and columns from 1 and includes both ends, so i + 1 appears twice
            // to select a single row.
            stream << general->SubMatrix(i + 1, i + 1, 1, c);
            return 0;
        });
        stream << suffix;
    }
}

// Turns eigenvectors of the small c x c matrix of row products into directions of the
// n-dimensional space. With 5 rows of 100 values, a 5 x 5 problem replaces a 100 x 100 one. data
// holds c rows of n values, c must not exceed the dimension, and the columns from c on stay zero.
void MXLGeneralMatrix::combineWithSmallVectors(const double* data, std::int32_t c,
                                               const MXLGeneralMatrix& u) {
    const std::int32_t n = dimension;
    std::fill(store, store + storeSize, 0.0);
    for (std::int32_t l = 0; l < c; ++l) {
        // X' u_l spans the same direction in the n-dimensional space as u_l in the space of the samples.
        double norm = 0.0;
        for (std::int32_t i = 0; i < n; ++i) {
            double sum = 0.0;
            for (std::int32_t r = 0; r < c; ++r) sum += data[r * n + i] * u.at(r, l);
            store[i * n + l] = sum;
            norm += sum * sum;
        }
        // Scales the column to length 1. A combination that vanishes has no direction and remains
        // a zero column, which avoids a division by zero.
        if (norm > 0.0) {
            const double scale = 1.0 / std::sqrt(norm);
            for (std::int32_t i = 0; i < n; ++i) store[i * n + l] *= scale;
        }
    }
}

}  // namespace norvatek
