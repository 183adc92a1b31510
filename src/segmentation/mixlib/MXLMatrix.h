#pragma once
// Covariance matrices of the Gaussian mixture parameters: one abstract class and four shapes that store
// only what they need (one value for spherical, the diagonal for diagonal, the packed lower triangle for
// symmetric, every entry for general matrices). An operation a shape does not provide raises 99; an
// operation that needs another shape's storage raises 102. Cross-shape `assign` and `add` dispatch on the
// receiver's storage. The symmetric and general shapes keep their values in the newmat library.
//
// Packed symmetric storage: entry (i, j), j <= i, at i(i+1)/2 + j. General storage is row-major.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace NEWMAT {
class SymmetricMatrix;
class Matrix;
}  // namespace NEWMAT

namespace norvatek {

class MXLDiagMatrix;
class MXLGeneralMatrix;

// While one is in force on this thread, a determinant found below the near-singular limit is first offered
// to it: when it names the cause (a component that collapsed onto one point of the data, say), the
// computation ends with the caller's code and that reason, without the near-singular alert, whose advice
// (exclude a classification variable) names another cause. Scopes nest; the innermost one answers.
class NearSingularCause {
public:
    using Explanation = std::function<std::optional<std::string>()>;
    explicit NearSingularCause(Explanation explain);
    ~NearSingularCause();
    NearSingularCause(const NearSingularCause&) = delete;
    NearSingularCause& operator=(const NearSingularCause&) = delete;

    // The cause the innermost scope names, none without a scope or when it names none.
    static std::optional<std::string> current();

private:
    Explanation m_explain;
    NearSingularCause* m_previous;
};

class MXLMatrix {
public:
    MXLMatrix() = default;
    explicit MXLMatrix(std::int32_t dimension) : dimension(dimension) {}
    MXLMatrix(const MXLMatrix&) = default;
    MXLMatrix& operator=(const MXLMatrix&) = default;
    virtual ~MXLMatrix() = default;
    // A deep copy of the same shape.
    virtual std::unique_ptr<MXLMatrix> clone() const = 0;

    // Writes the inverse through the result's own setter; a null result becomes a new matrix of this shape.
    virtual void inverse(std::unique_ptr<MXLMatrix>& result) const;
    virtual void addDividedBy(const MXLMatrix& a, double d);
    virtual double quadraticForm(const double* x) const;
    // The determinant; a value below 1e-100 (negative values included) raises `code`.
    virtual double determinant(std::int32_t code) const;
    virtual double trace() const;
    virtual void assignDividedBy(const MXLMatrix& a, double d);
    virtual void assignMultipliedBy(const MXLMatrix& a, double d);
    virtual void addWeightedOuterProduct(const double* x, double w);
    virtual void setToScaledIdentity(double d) = 0;
    virtual void divideBy(double d);
    virtual void multiplyBy(double d);
    virtual void add(const MXLMatrix& a);
    virtual void assign(const MXLMatrix& a);
    // Reads n rows of n numbers and keeps what the shape stores.
    virtual void readFull(std::istream& stream) = 0;

    virtual void copyToSphericalValue(double& out) const;
    virtual void addToSphericalValue(double& out) const;
    virtual double sphericalValue() const;
    virtual void copyDiagonalTo(double* out) const;
    virtual void addDiagonalTo(double* out) const;
    virtual double* diagonalStore();
    virtual void copyToSymmetricStore(double* out) const;
    virtual void addToSymmetricStore(double* out) const;
    virtual const double* symmetricStore() const;
    virtual void copyToGeneralStore(double* out) const;
    virtual void addToGeneralStore(double* out) const;
    virtual const double* storeArray() const;
    virtual std::vector<std::vector<double>> toFullArray() const = 0;
    virtual double diagonalProduct(std::int32_t code) const;

    virtual void eigenDecomposition(MXLDiagMatrix& values, MXLGeneralMatrix& vectors) const;
    virtual void composeFromDecomposition(double x, const MXLGeneralMatrix& o, const MXLDiagMatrix& d);
    virtual double traceWithInverseComposition(const MXLGeneralMatrix& o, const MXLDiagMatrix& d) const;
    virtual double traceOfProduct(const MXLMatrix& a) const;
    virtual void diagonalOfRotated(MXLDiagMatrix& d, const MXLGeneralMatrix& o, double x) const;

    virtual void setSymmetricStore(const double* values);
    virtual void setGeneralStore(const double* values);
    virtual void setDiagonalStore(const double* values);
    virtual void setSphericalValue(double v);

    // Four tabs, then every value of the row followed by one blank, one row per line.
    void writeRows(std::ostream& stream) const;

    std::int32_t dimension = 0;
};

class MXLDiagMatrix : public MXLMatrix {
public:
    MXLDiagMatrix(std::int32_t dimension, double d);
    MXLDiagMatrix(const MXLDiagMatrix&) = default;
    MXLDiagMatrix& operator=(const MXLDiagMatrix&) = default;
    std::unique_ptr<MXLMatrix> clone() const override { return std::make_unique<MXLDiagMatrix>(*this); }

    void inverse(std::unique_ptr<MXLMatrix>& result) const override;
    double quadraticForm(const double* x) const override;
    double determinant(std::int32_t code) const override;
    double trace() const override;
    void assignDividedBy(const MXLMatrix& a, double d) override;
    void assignMultipliedBy(const MXLMatrix& a, double d) override;
    void addWeightedOuterProduct(const double* x, double w) override;
    void setToScaledIdentity(double d) override;
    void divideBy(double d) override;
    void multiplyBy(double d) override;
    void add(const MXLMatrix& a) override;
    void assign(const MXLMatrix& a) override;
    void readFull(std::istream& stream) override;
    void copyToSphericalValue(double& out) const override;
    void addToSphericalValue(double& out) const override;
    void copyDiagonalTo(double* out) const override;
    void addDiagonalTo(double* out) const override;
    double* diagonalStore() override { return store.data(); }
    void copyToSymmetricStore(double* out) const override;
    void addToSymmetricStore(double* out) const override;
    std::vector<std::vector<double>> toFullArray() const override;
    double diagonalProduct(std::int32_t code) const override { return determinant(code); }
    void setDiagonalStore(const double* values) override;

    // Largest value first; the first of equal maxima stays ahead.
    void sortDescending();

    std::vector<double> store;
};

class MXLSphericalMatrix : public MXLMatrix {
public:
    MXLSphericalMatrix(std::int32_t dimension, double v) : MXLMatrix(dimension), value(v) {}
    MXLSphericalMatrix(const MXLSphericalMatrix&) = default;
    MXLSphericalMatrix& operator=(const MXLSphericalMatrix&) = default;
    std::unique_ptr<MXLMatrix> clone() const override { return std::make_unique<MXLSphericalMatrix>(*this); }

    void inverse(std::unique_ptr<MXLMatrix>& result) const override;
    double quadraticForm(const double* x) const override;
    double determinant(std::int32_t code) const override;
    double trace() const override { return dimension * value; }
    void assignDividedBy(const MXLMatrix& a, double d) override;
    void assignMultipliedBy(const MXLMatrix& a, double d) override;
    void addWeightedOuterProduct(const double* x, double w) override;
    void setToScaledIdentity(double d) override { value = d; }
    void divideBy(double d) override { value /= d; }
    void multiplyBy(double d) override { value *= d; }
    void add(const MXLMatrix& a) override { a.addToSphericalValue(value); }
    void assign(const MXLMatrix& a) override { a.copyToSphericalValue(value); }
    void readFull(std::istream& stream) override;
    void copyToSphericalValue(double& out) const override { out = value; }
    void addToSphericalValue(double& out) const override { out += value; }
    double sphericalValue() const override { return value; }
    std::vector<std::vector<double>> toFullArray() const override;
    double diagonalProduct(std::int32_t code) const override { return determinant(code); }
    void setSphericalValue(double v) override { value = v; }

    double value = 0.0;
};

class MXLSymmetricMatrix : public MXLMatrix {
public:
    MXLSymmetricMatrix(std::int32_t dimension, double d);
    MXLSymmetricMatrix(const MXLSymmetricMatrix& other);
    std::unique_ptr<MXLMatrix> clone() const override { return std::make_unique<MXLSymmetricMatrix>(*this); }
    MXLSymmetricMatrix& operator=(const MXLSymmetricMatrix& other);
    ~MXLSymmetricMatrix() override;

    void inverse(std::unique_ptr<MXLMatrix>& result) const override;
    void addDividedBy(const MXLMatrix& a, double d) override;
    double quadraticForm(const double* x) const override;
    double determinant(std::int32_t code) const override;
    double trace() const override;
    void assignDividedBy(const MXLMatrix& a, double d) override;
    void addWeightedOuterProduct(const double* x, double w) override;
    void setToScaledIdentity(double d) override;
    void divideBy(double d) override;
    void multiplyBy(double d) override;
    void add(const MXLMatrix& a) override { a.addToSymmetricStore(store); }
    void assign(const MXLMatrix& a) override { a.copyToSymmetricStore(store); }
    void readFull(std::istream& stream) override;
    void copyToSphericalValue(double& out) const override { out = trace() / dimension; }
    void addToSphericalValue(double& out) const override { out += trace() / dimension; }
    void copyDiagonalTo(double* out) const override;
    void addDiagonalTo(double* out) const override;
    void copyToSymmetricStore(double* out) const override;
    void addToSymmetricStore(double* out) const override;
    const double* symmetricStore() const override { return store; }
    const double* storeArray() const override { return store; }
    std::vector<std::vector<double>> toFullArray() const override;
    double diagonalProduct(std::int32_t code) const override;
    void eigenDecomposition(MXLDiagMatrix& values, MXLGeneralMatrix& vectors) const override;
    void composeFromDecomposition(double x, const MXLGeneralMatrix& o, const MXLDiagMatrix& d) override;
    double traceWithInverseComposition(const MXLGeneralMatrix& o, const MXLDiagMatrix& d) const override;
    double traceOfProduct(const MXLMatrix& a) const override;
    void diagonalOfRotated(MXLDiagMatrix& d, const MXLGeneralMatrix& o, double x) const override;
    void setSymmetricStore(const double* values) override;

    // Adds <row r, row s> to S(r, s) for s <= r, reading `rows` as n rows of total / n values.
    void addGramOfRows(const double* rows, std::int64_t total);
    // S(i, j) = sum over the n columns l of O(i, l) O(j, l) w[l].
    void composeFromVectorsAndWeights(const MXLGeneralMatrix& o, const double* w);
    // S(i, j) = sum over the first c columns l of O(i, l) O(j, l).
    void setToLeadingProduct(const MXLGeneralMatrix& o, std::int32_t c);
    // Stores the vector M v in the first n entries of this matrix's store.
    void storeProductWithVector(const MXLSymmetricMatrix& m, const double* v);

    double at(std::int32_t i, std::int32_t j) const {
        return i >= j ? store[i * (i + 1) / 2 + j] : store[j * (j + 1) / 2 + i];
    }

    std::unique_ptr<NEWMAT::SymmetricMatrix> symmetric;
    double* store = nullptr;
    std::int32_t storeSize = 0;
};

class MXLGeneralMatrix : public MXLMatrix {
public:
    explicit MXLGeneralMatrix(std::int32_t dimension);
    MXLGeneralMatrix(const MXLGeneralMatrix& other);
    std::unique_ptr<MXLMatrix> clone() const override { return std::make_unique<MXLGeneralMatrix>(*this); }
    MXLGeneralMatrix& operator=(const MXLGeneralMatrix& other);
    ~MXLGeneralMatrix() override;

    void setToScaledIdentity(double d) override;
    void add(const MXLMatrix& a) override { a.addToGeneralStore(store); }
    void assign(const MXLMatrix& a) override { a.copyToGeneralStore(store); }
    void readFull(std::istream& stream) override;
    void copyToGeneralStore(double* out) const override;
    void addToGeneralStore(double* out) const override;
    const double* storeArray() const override { return store; }
    std::vector<std::vector<double>> toFullArray() const override;
    void setGeneralStore(const double* values) override;

    // Reads c numbers into each row's leading entries and sets the rest of the row to 0.
    void readLeadingColumns(std::istream& stream, std::int32_t c);
    // Each row: the prefix, its first c values in fixed notation at the stream's width and precision each
    // followed by a blank, a line end, then the suffix.
    void writeLeadingColumns(std::ostream& stream, const char* prefix, const char* suffix,
                             std::int32_t c) const;
    // The receiver's first c columns become the unit vectors spanned by the c sample rows (n values each)
    // along the c eigenvectors of their Gram matrix (columns of `u`, order c); the other columns are 0.
    void combineWithSmallVectors(const double* data, std::int32_t c, const MXLGeneralMatrix& u);

    double at(std::int32_t i, std::int32_t j) const { return store[i * dimension + j]; }

    std::unique_ptr<NEWMAT::Matrix> general;
    double* store = nullptr;
    std::int32_t storeSize = 0;
};

}  // namespace norvatek
