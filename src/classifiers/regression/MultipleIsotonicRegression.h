#pragma once
// Multiple isotonic regression: the least-squares fit of one response on one or more predictors under the
// sole constraint that the fitted value is monotone (increasing, or decreasing on request) in the
// predictors' componentwise order, with predictions at given points and a simulated test of a constant
// against a monotone regression function.
//
// The fit projects the responses onto the cone of monotone vectors by an active-set (hinge) algorithm over
// the irreducible order relations between the observations. Every constraint says that one fitted value is
// not above another, so a set of active constraints is a graph on the observations: the projection onto
// its face pools each connected component to its mean, and the constraint coefficients follow from the
// component trees. A constraint joining two observations of one component adds nothing (its row depends
// on the active ones) and is never taken, so the active set stays a forest and the face is always well
// defined; the tolerances scale with the size of the responses and the iterations are capped.

#include "classifiers/framework/AbstractClassifier.h"
#include "matrix/Matrix.h"

#include <memory>
#include <utility>
#include <vector>

namespace norvatek {

// Rows in a topological order of the predictors' partial order.
struct IsotonicSort {
    Matrix ymat;              // the sorted rows (predictors, then the response)
    std::vector<long> rank;   // row q of ymat is row rank[q] of the input
};

// The irreducible order relations of the sorted rows.
struct IsotonicBasis {
    Matrix amat;              // sparsebasis: m x 2 pairs (a, b); basisn: m x n rows with -1 at a, +1 at b
    Matrix y;                 // n x 1 sorted responses
    Matrix xmat;              // n x p sorted predictors
    std::vector<long> rank;
};

struct ConeProjection {
    std::vector<double> theta;
    long df = 0;              // n minus the number of active constraints
    std::vector<double> cf;   // per constraint: its coefficient when active, else 0 (at least n entries)
};

struct MonotonicityTest {
    double pval = 0.0;        // NaN when the responses do not vary
    std::vector<double> y;    // the data fit, in sorted order
};

// The result of a fit; every entry but thetap refers to the observations in sorted order.
struct IsotonicAnswer {
    std::vector<double> theta;
    std::vector<double> thetap;
    long df = 0;
    Matrix y;
    Matrix xmat;
    std::vector<double> cf;
    double pval = 0.0;
    std::vector<double> ytest;
};

class MultipleIsotonicRegression : public AbstractClassifier {
public:
    // One constraint: fitted value `first` is not above fitted value `second`.
    using Relation = std::pair<long, long>;

    // Fits Y (n x 1) on X (n x p), predicts at the rows of X0, runs the test with 100 runs. A cell of X, Y
    // or X0 that is missing or infinite is refused with an alert before any fit: false, and no answer.
    bool multiso(const Matrix& X, const Matrix& Y, const Matrix& X0, bool decreasing);
    const IsotonicAnswer& getIsotonicAnswer() const { return m_multisoAns; }

    // Z holds the p predictor columns followed by the response.
    IsotonicSort psort(const Matrix& Z, long p);
    IsotonicBasis sparsebasis(const Matrix& Z, long p);
    IsotonicBasis basisn(const Matrix& Z, long p);
    // Projects y (n x 1) onto {theta : A theta >= 0}; every row of A holds one -1 and one +1 (an order
    // relation), any other row is refused with std::invalid_argument.
    ConeProjection coneproj(const Matrix& y, const Matrix& A);
    // The same projection on relations given directly.
    static ConeProjection project(const std::vector<double>& y, const std::vector<Relation>& relations);

    // Predictions of the increasing and of the decreasing fit at the rows of X0 from the sorted
    // predictors and fitted values; a point comparable with no observation gets +infinity (increasing)
    // or -infinity (decreasing).
    static std::vector<double> getpred(const Matrix& X0, const Matrix& xmat, const std::vector<double>& theta);
    static std::vector<double> getpredd(const Matrix& X0, const Matrix& xmat, const std::vector<double>& theta);

    // The p-value of a constant against a monotone regression function from `runs` projections of noise.
    MonotonicityTest monotest(const Matrix& X, const Matrix& Y, bool decreasing, long runs);

    std::shared_ptr<MultipleIsotonicRegression> clone() const {
        return std::make_shared<MultipleIsotonicRegression>(*this);
    }
    std::string className() const override { return "MultipleIsotonicRegression"; }

    const IsotonicSort& pSortAns() const { return m_pSortAns; }
    const IsotonicBasis& sparseBasisAns() const { return m_sparseBasisAns; }
    const IsotonicBasis& basisnAns() const { return m_basisnAns; }
    const ConeProjection& coneProjAns() const { return m_coneProjAns; }
    const MonotonicityTest& monoTestAns() const { return m_monoTestAns; }

private:
    // The pairs of the sort's order relations with the implied ones removed.
    std::vector<Relation> orderRelations(const Matrix& Z, long p);
    static std::vector<Relation> constraintsOf(const std::vector<Relation>& pairs, bool decreasing);

    IsotonicAnswer m_multisoAns;
    IsotonicSort m_pSortAns;
    IsotonicBasis m_sparseBasisAns;
    IsotonicBasis m_basisnAns;
    ConeProjection m_coneProjAns;
    MonotonicityTest m_monoTestAns;
};

}  // namespace norvatek
