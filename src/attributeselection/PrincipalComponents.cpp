/*
 * Turns data into uncorrelated components, ranked by the variance they explain, and converts rows
 * to them or back to the prepared attributes. The build runs the data through a chain of filters,
 * forms a correlation or covariance matrix, decomposes it and makes the output headers. The fitted
 * filters, eigenvectors and sort order are kept, because convertInstance must repeat the same
 * steps on later rows. Conversion, merits and the report need a finished build; a refused one
 * leaves m_eigenvalues empty. Archiving stores this fitted state without the training rows, and
 * restoring checks that its parts fit together.
 */
#include "attributeselection/PrincipalComponents.h"

#include "attributeselection/Messages.h"
#include "attributeselection/OptionValues.h"
#include "data/core/Utilities.h"
#include "matrix/EigenvalueDecomposition.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <fmt/printf.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

namespace norvatek {

namespace {

// Sends one row through a filter that was already fitted in the build or restored from an archive.
// The batch is closed after the single row so that a filter which holds rows back until the end of
// a batch releases it before output is read.
std::shared_ptr<Instance> passThrough(Filter& filter, const Instance& row) {
    filter.input(row);
    filter.batchFinished();
    return filter.output();
}

// Fits the filter to the data and returns the filtered rows. The format has to be set before
// useFilter runs. The caller keeps the filter object, since passThrough needs it again for later
// rows.
template <typename F>
std::shared_ptr<InstancesDataset> runFilter(F& filter, const InstancesDataset& data) {
    filter.setInputFormat(data);
    return Filter::useFilter(data, filter);
}

}  // namespace

void PrincipalComponents::resetOptions() {
    m_coverVariance = DEFAULT_VARIANCE_COVERED;
    m_sumOfEigenValues = 0;
    m_transBackToOriginal = false;
}

// Fits the whole transformer. Results of an earlier build are cleared first, and m_eigenvalues is
// filled only after the refusals below, so an early return leaves the transformer unbuilt instead
// of mixing old components with new filters.
void PrincipalComponents::buildAttributeConstructor(const InstancesDataset& data) {
    setBuildFailed(false);
    m_eigenvalues.reset();
    m_outputNumAtts = -1;
    m_attributeFilter.reset();
    m_nominalToBinFilter.reset();
    m_centerFilter.reset();
    m_standardizeFilter.reset();
    m_sumOfEigenValues = 0;
    // Whether there is a class is decided afresh by every build.
    m_hasClass = false;
    m_classIndex = -1;
    m_trainInstances.reset();
    if (!takesAttributeKinds(data)) return;

    m_trainInstances = data.copy();
    // The header as given, before any filter: convertInstance compares incoming rows with it, and
    // the output headers copy the class attribute from it, because the class is removed from
    // m_trainInstances further down.
    m_trainHeader = InstancesDataset::createFrom(data, 0);
    // The order of the filters is part of the fitted model: missing values, then binary columns,
    // then removal, then centring or standardizing. convertInstance repeats it, so a step moved
    // here has to move there as well.
    m_replaceMissingFilter = std::make_shared<ReplaceMissingValues>();
    m_trainInstances = runFilter(*m_replaceMissingFilter, *m_trainInstances);
    m_nominalToBinFilter = std::make_shared<NominalToBinary>();
    m_trainInstances = runFilter(*m_nominalToBinFilter, *m_trainInstances);

    // Constant columns are looked for after the nominal attributes were made binary, so a single
    // indicator column that does not vary is dropped too. A column without variance would add
    // nothing to a component and has no correlation.
    std::vector<long> setAside;
    for (long a = 0; a < m_trainInstances->numAttributes(); ++a)
        if (m_trainInstances->numDistinctValuesIndex(a) <= 1) setAside.push_back(a);
    if (m_trainInstances->classIndex() >= 0) {
        m_hasClass = true;
        // The class's place in the binary-coded data, which can differ from its place in
        // m_trainHeader when a nominal attribute before it became several columns. Raw rows are
        // therefore read with the header's class index instead.
        m_classIndex = m_trainInstances->classIndex();
        setAside.push_back(m_classIndex);
    }
    // The filter exists only when there is something to remove; a null m_attributeFilter tells
    // convertInstance to skip this step.
    if (!setAside.empty()) {
        m_attributeFilter = std::make_shared<Remove>();
        m_attributeFilter->setAttributeIndicesArray(setAside);
        m_attributeFilter->setInvertSelection(false);
        m_trainInstances = runFilter(*m_attributeFilter, *m_trainInstances);
    }
    // Both counts are taken after the removal: m_numAttribs is the side of the matrix, the length
    // of an eigenvector and the number of eigenvalues.
    m_numInstances = m_trainInstances->numInstances();
    m_numAttribs = m_trainInstances->numAttributes();
    // No rows, one row, or data whose every attribute is constant (or missing throughout) leave no attribute:
    // there is no matrix to decompose and no component to rank.
    if (m_numAttribs == 0) {
        platform::alert(asmsg::kPcaTitle, fmt::sprintf(asmsg::kPcaNothingVaries, data.numInstances()));
        setBuildFailed(true);
        return;
    }
    // Also replaces m_trainInstances by its centred or standardized form, so the raw column values
    // are gone after this call; m_means and, without centring, m_stdDevs keep what is needed to
    // undo it.
    fillCovariance();
    // Variances of values near 1e300 (or 1e-300) lie beyond (or below) the range of numbers: the covariance
    // matrix cannot hold them, and its components would be no numbers. Standardized data have no such limit.
    if (m_center) {
        if (const auto refusal = covarianceOutOfRange()) {
            platform::alert(asmsg::kPcaTitle, *refusal);
            setBuildFailed(true);
            return;
        }
    }

    EigenvalueDecomposition decomposition;
    // Works on a copy, so that m_correlation stays as computed for the summary and the archive.
    decomposition.eigenvalueDecomposition(m_correlation.copy());
    m_eigenvectors = decomposition.getV();
    m_eigenvalues = decomposition.getRealEigenvalues();
    // Holds indices in ascending order of eigenvalue, so the strongest component is at the end and
    // loops count down from m_numAttribs - 1. Eigenvalues 0.5, 2.1 and 0.4 give the order 2, 0, 1,
    // and the strongest is index 1.
    m_sortedEigens = Utilities::sort(*m_eigenvalues);
    // The total variance, by which shares are computed. For a correlation matrix it equals the
    // number of attributes, up to rounding: 0.5 + 2.1 + 0.4 = 3 for three of them.
    m_sumOfEigenValues = Utilities::sum(*m_eigenvalues);

    // Has to come after the eigenvalues, their order and their sum, which decide how many
    // components are kept. The number kept is read back from this header just below.
    m_transformedFormat = buildOutputFormat();
    if (m_transBackToOriginal) {
        m_originalSpaceFormat = buildOutputFormatOriginal();
        const long kept = m_transformedFormat->numAttributes() - (m_hasClass ? 1 : 0);
        // Column 0 is left unfilled, so component c sits in column c, counted from 1. With 3
        // attributes and 2 kept components the matrix is 3 by 3: column 1 takes the eigenvector at
        // sorted position 2, column 2 the one at position 1.
        Matrix kept1(m_numAttribs, kept + 1);
        for (long c = 1; c <= kept; ++c) {
            const long e = m_sortedEigens[static_cast<std::size_t>(m_numAttribs - c)];
            for (long r = 0; r < m_numAttribs; ++r) kept1.set(r, c, m_eigenvectors.get(r, e));
        }
        // The transpose has a row for each kept component, again with row 0 unused.
        // convertInstanceToOriginal starts at row 1 and initWithCoder requires kept + 1 rows, so
        // the three places must change together.
        m_eTranspose = Matrix(kept + 1, m_numAttribs);
        for (long r = 0; r < m_numAttribs; ++r)
            for (long c = 0; c <= kept; ++c) m_eTranspose.set(c, r, kept1.get(r, c));
    }
}

namespace {

// The attributes of `data` as the columns of a rows x attributes matrix, column a less shift[a] and divided
// by unit[a], and the sums of their products, X'X, by one blocked product.
Matrix crossProducts(const InstancesDataset& data, long attributes, const std::vector<double>& shift,
                     const std::vector<double>& unit) {
    const long rows = data.numInstances();
    // The product has one row and column per attribute. A column 1, 2, 3 with shift 2 and unit 1
    // becomes -1, 0, 1 and puts 2 on the diagonal, its sum of squared deviations.
    auto X = std::make_shared<Matrix>(rows, attributes);
    double** x = X->A();
    for (long a = 0; a < attributes; ++a) {
        const std::vector<double> column = data.attributeToDoubleArray(a);
        const auto k = static_cast<std::size_t>(a);
        for (long r = 0; r < rows; ++r) x[r][a] = (column[static_cast<std::size_t>(r)] - shift[k]) / unit[k];
    }
    return *X->matrix_XTX_new(X);
}

// A power of two near the largest finite magnitude of the values (1 when there is none): values divided by
// it change by no rounding, and their squares stay within the range of numbers.
double powerOfTwoUnit(const std::vector<double>& values) {
    double largest = 0;
    // Infinities and NaN are passed over, so they cannot become the unit. A largest magnitude of
    // 1000 has the binary exponent 9 and gives the unit 512; divided by it, finite values stay
    // below 2 in magnitude.
    for (double v : values)
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    return largest > 0 ? std::ldexp(1.0, std::ilogb(largest)) : 1.0;
}

}  // namespace

// Fills m_correlation with covariances when centring is on and hands over to fillCorrelation
// otherwise. The means are read first, while the columns still have their own location;
// convertInstanceToOriginal adds them back.
void PrincipalComponents::fillCovariance() {
    m_means.assign(static_cast<std::size_t>(m_numAttribs), 0.0);
    for (long i = 0; i < m_numAttribs; ++i)
        m_means[static_cast<std::size_t>(i)] = m_trainInstances->meanOrModeIndex(i);
    // Stays empty with centring, where no column is divided by its spread. initWithCoder asks for
    // a full set only without centring.
    m_stdDevs.clear();
    if (!m_center) {
        fillCorrelation();
        return;
    }
    m_centerFilter = std::make_shared<Center>();
    m_trainInstances = runFilter(*m_centerFilter, *m_trainInstances);
    // The columns are centred already.
    m_correlation = crossProducts(*m_trainInstances, m_numAttribs, std::vector<double>(m_numAttribs, 0.0),
                                  std::vector<double>(m_numAttribs, 1.0));
    // Turns sums of products into sample covariances. The divisor is at least 1 here, because an
    // attribute that takes two values needs two rows and the build has already refused data
    // without such an attribute.
    const double divisor = static_cast<double>(m_numInstances - 1);
    for (long i = 0; i < m_numAttribs; ++i)
        for (long j = 0; j < m_numAttribs; ++j) m_correlation.set(i, j, m_correlation.get(i, j) / divisor);
}

// Returns the alert text for the first attribute whose variance cannot be used, or nothing when
// the matrix is usable. The diagonal is enough to look at, since a covariance is no larger in
// magnitude than the geometric mean of its two variances.
std::optional<std::string> PrincipalComponents::covarianceOutOfRange() const {
    // Every attribute left varies (the constant ones were set aside): a variance that is not a number was
    // beyond the range of numbers, one below the smallest number with all its digits lost them.
    constexpr double kSmallest = std::numeric_limits<double>::min() / std::numeric_limits<double>::epsilon();
    for (long i = 0; i < m_numAttribs; ++i) {
        const double variance = m_correlation.get(i, i);
        const std::string& name = m_trainInstances->attributeIndex(i)->name();
        // This test comes first because a NaN compares false with kSmallest and would slip past
        // the next one. kSmallest is about 1e-292, the smallest normal double divided by the
        // relative precision of a double.
        if (!std::isfinite(variance)) return fmt::sprintf(asmsg::kPcaCovarianceTooLarge, name);
        if (variance < kSmallest) return fmt::sprintf(asmsg::kPcaCovarianceTooSmall, name);
    }
    return std::nullopt;
}

void PrincipalComponents::fillCorrelation() {
    // Pearson's r of every pair of columns from the cross products of the columns less their means (1 where
    // either column does not vary, or with fewer than two rows).
    // Each column in units of a power of two near its magnitude: the coefficients are the same to the last
    // bit, and the squares of values near 1e300 or 1e-300 stay within the range of numbers.
    std::vector<double> means(static_cast<std::size_t>(m_numAttribs)), units(means.size());
    // These spreads are kept past this method: convertInstanceToOriginal multiplies by them to
    // undo the standardizing.
    m_stdDevs.assign(static_cast<std::size_t>(m_numAttribs), 0.0);
    for (long i = 0; i < m_numAttribs; ++i) {
        std::vector<double> x = m_trainInstances->attributeToDoubleArray(i);
        const auto k = static_cast<std::size_t>(i);
        units[k] = powerOfTwoUnit(x);
        // Mean and variance are computed on the scaled values and brought back with one factor of
        // the unit, the variance after its square root, so the squares of the unscaled values are
        // never formed.
        for (double& v : x) v /= units[k];
        means[k] = Utilities::mean(x) * units[k];
        m_stdDevs[k] = std::sqrt(Utilities::variance(x)) * units[k];
    }
    // Must run before the Standardize filter below: means and units describe the columns as they
    // are now.
    m_correlation = crossProducts(*m_trainInstances, m_numAttribs, means, units);
    // The diagonal is saved first, because the loop overwrites it with 1 while later pairs still
    // need the sums of squares.
    std::vector<double> squares(static_cast<std::size_t>(m_numAttribs));
    for (long i = 0; i < m_numAttribs; ++i) squares[static_cast<std::size_t>(i)] = m_correlation.get(i, i);
    for (long i = 0; i < m_numAttribs; ++i) {
        const double yii = squares[static_cast<std::size_t>(i)];
        for (long j = 0; j < m_numAttribs; ++j) {
            const double product = yii * squares[static_cast<std::size_t>(j)];
            // The units cancel, as they divide numerator and denominator alike. Columns 1, 2, 3
            // and 1, 3, 2 have the mean 2, the sums of squares 2 and 2 and the cross product 1, so
            // r is 1 / sqrt(4) = 0.5.
            const double r = i == j || m_numInstances < 2 || product == 0.0
                                 ? 1.0
                                 : m_correlation.get(i, j) / std::sqrt(std::fabs(product));
            m_correlation.set(i, j, r);
        }
    }
    // The eigenvectors of a correlation matrix apply to standardized values, so the filter is
    // fitted here and used again on the rows that convertInstance receives.
    m_standardizeFilter = std::make_shared<Standardize>();
    m_trainInstances = runFilter(*m_standardizeFilter, *m_trainInstances);
}

// Counts components from the strongest down until their share of the variance reaches
// m_coverVariance. With 2.1, 0.5 and 0.4 the shares grow 0.7, 0.867, 1: a target of 0.8 keeps two,
// 0.95 keeps three. The component that crosses the target is included, so a target of 0 still
// keeps one; if rounding holds the share under a target of 1, the loop ends with all of them.
long PrincipalComponents::keptComponents() const {
    double cumulative = 0;
    long kept = 0;
    for (long i = m_numAttribs - 1; i >= 0; --i) {
        cumulative += (*m_eigenvalues)[static_cast<std::size_t>(m_sortedEigens[static_cast<std::size_t>(i)])];
        ++kept;
        if (cumulative / m_sumOfEigenValues >= m_coverVariance) break;
    }
    return kept;
}

// Makes the header of the component space, strongest component first and the class last. It also
// rewrites m_AttributesRankedPC and m_outputNumAtts, so a call made just for the header, as in
// principalComponentsSummary, touches those members too.
std::shared_ptr<InstancesDataset> PrincipalComponents::buildOutputFormat() {
    if (!built()) return nullptr;
    m_AttributesRankedPC.emplace();
    AttributeList attributes;
    const long kept = keptComponents();
    for (long k = 0; k < kept; ++k) {
        // The position in the ascending order, which also numbers the key in m_AttributesRankedPC:
        // among three attributes the strongest component is stored as PCA_2, not PCA_0.
        const long i = m_numAttribs - 1 - k;
        const long e = m_sortedEigens[static_cast<std::size_t>(i)];
        std::vector<double> strength;
        // Magnitudes are negated because the sort is ascending: the attribute with the largest
        // weight, whatever its sign, then comes first in the name.
        for (long j = 0; j < m_numAttribs; ++j) strength.push_back(-std::fabs(m_eigenvectors.get(j, e)));
        const auto order = Utilities::sort(strength);
        // A limit of 0 or less names every attribute. With 8 attributes and a limit of 5, the name
        // has five terms and ends in dots.
        const long named = m_maxAttrsInName > 0 ? std::min(m_numAttribs, m_maxAttrsInName) : m_numAttribs;
        std::string name;
        std::vector<std::string> names;
        for (long t = 0; t < named; ++t) {
            const long a = order[static_cast<std::size_t>(t)];
            const double w = m_eigenvectors.get(a, e);
            // A plus sign is written between terms only before weights that are not negative,
            // since a negative number brings its own minus sign.
            if (t > 0 && w >= 0) name += "+";
            const std::string attributeName = m_trainInstances->attributeIndex(a)->name();
            name += Utilities::doubleToString(w, 5, 3) + attributeName;
            names.push_back(attributeName);
        }
        if (named < m_numAttribs) name += "...";
        (*m_AttributesRankedPC)[fmt::sprintf("PCA_%ld", i)] = names;
        attributes.push_back(AttributeProperties::numeric(name));
    }
    if (m_hasClass) attributes.push_back(m_trainHeader->classAttribute()->copy());
    auto header = InstancesDataset::create(m_trainInstances->relationName() + "_principal components",
                                           std::move(attributes));
    if (m_hasClass) header->setClassIndex(header->numAttributes() - 1);
    // Includes the class when there is one. convertInstance sizes its rows by this number and
    // subtracts the class again to get the component count.
    m_outputNumAtts = header->numAttributes();
    return header;
}

// Describes rows transformed back. The attributes are the prepared ones, so nominal attributes
// appear as numeric binary columns and those set aside as constant are absent; the class is
// appended last, whatever its place in the data given.
std::shared_ptr<InstancesDataset> PrincipalComponents::buildOutputFormatOriginal() const {
    AttributeList attributes;
    for (long i = 0; i < m_numAttribs; ++i)
        attributes.push_back(AttributeProperties::numeric(m_trainInstances->attributeIndex(i)->name()));
    if (m_hasClass) attributes.push_back(m_trainHeader->classAttribute()->copy());
    auto header = InstancesDataset::create(m_trainHeader->relationName() + "->PC->original space",
                                           std::move(attributes));
    if (m_hasClass) header->setClassIndex(header->numAttributes() - 1);
    return header;
}

std::shared_ptr<InstancesDataset> PrincipalComponents::transformedHeader() {
    if (!built()) {
        platform::alert(asmsg::kPcaTitle, asmsg::kPcaNotBuilt);
        return nullptr;
    }
    // The choice has to agree with the end of convertInstance, which returns rows of the space
    // named by this header.
    return m_transBackToOriginal ? m_originalSpaceFormat : m_transformedFormat;
}

std::shared_ptr<InstancesDataset> PrincipalComponents::transformedData(const InstancesDataset& data) {
    auto header = transformedHeader();
    if (!header) return nullptr;
    auto result = InstancesDataset::createFrom(*header, data.numInstances());
    // A row that convertInstance refuses is left out, so the result can hold fewer rows than the
    // data and row numbers need not match.
    for (const auto& row : data.enumerateInstances())
        if (auto converted = convertInstance(*row)) result->add(*converted);
    return result;
}

// Projects one raw row onto the kept components and, if asked, on to the original space. Returns
// null after an alert when there is no build or when the row's header differs from the training
// header.
std::shared_ptr<Instance> PrincipalComponents::convertInstance(const Instance& instance) {
    if (!built()) {
        platform::alert(asmsg::kPcaConvertTitle, asmsg::kPcaNotBuilt);
        return nullptr;
    }
    const InstancesDataset* header = instance.dataset();
    const auto difference =
        header ? header->equalHeadersMsg(*m_trainHeader) : std::optional<std::string>("no header");
    if (difference) {
        platform::alert(asmsg::kPcaTitle, fmt::sprintf(asmsg::kPcaHeaders, *difference));
        return nullptr;
    }
    // Starts from a copy of the row and repeats the build's filters in the build's order. The
    // eigenvectors are indexed by the columns that come out of this chain, so a skipped or swapped
    // step would pair weights with the wrong values.
    auto prepared = passThrough(*m_replaceMissingFilter, *instance.copy());
    prepared = passThrough(*m_nominalToBinFilter, *prepared);
    if (m_attributeFilter) prepared = passThrough(*m_attributeFilter, *prepared);
    prepared =
        m_center ? passThrough(*m_centerFilter, *prepared) : passThrough(*m_standardizeFilter, *prepared);

    std::vector<double> values(static_cast<std::size_t>(m_outputNumAtts), 0.0);
    // The class value comes from the raw row, untouched by the filters, and goes into the last
    // place, where buildOutputFormat put the class attribute.
    if (m_hasClass) values.back() = instance.valueIndex(m_trainHeader->classIndex());
    const long kept = m_outputNumAtts - (m_hasClass ? 1 : 0);
    for (long k = 0; k < kept; ++k) {
        const long e = m_sortedEigens[static_cast<std::size_t>(m_numAttribs - 1 - k)];
        double score = 0;
        // The score is the sum of weight times prepared value: weights 0.6 and 0.8 with values 1
        // and -2 give 0.6 - 1.6 = -1.
        for (long j = 0; j < m_numAttribs; ++j) score += m_eigenvectors.get(j, e) * prepared->valueIndex(j);
        values[static_cast<std::size_t>(k)] = score;
    }
    auto converted = Instance::make(instance.weight(), std::move(values));
    return m_transBackToOriginal ? convertInstanceToOriginal(*converted) : converted;
}

// Undoes the projection with the transposed eigenvectors. As these are orthonormal, keeping every
// component gives back the prepared values up to rounding; with fewer kept, the part along the
// dropped components is lost, which is the noise reduction this option offers.
std::shared_ptr<Instance> PrincipalComponents::convertInstanceToOriginal(const Instance& component) const {
    std::vector<double> values(static_cast<std::size_t>(m_numAttribs + (m_hasClass ? 1 : 0)), 0.0);
    if (m_hasClass) values.back() = component.valueIndex(component.numAttributes() - 1);
    for (long i = 0; i < m_numAttribs; ++i) {
        double v = 0;
        // Row r belongs to the component at place r - 1, because row 0 of m_eTranspose is unused.
        for (long r = 1; r < m_eTranspose.getRowDimension(); ++r)
            v += m_eTranspose.get(r, i) * component.valueIndex(r - 1);
        // Standardizing is undone in reverse order, spread first and then mean: 1.5 with spread 2
        // and mean 10 becomes 13. Centred data were not divided, so they need just the mean.
        if (!m_center) v *= m_stdDevs[static_cast<std::size_t>(i)];
        values[static_cast<std::size_t>(i)] = v + m_means[static_cast<std::size_t>(i)];
    }
    return Instance::make(component.weight(), std::move(values));
}

// The merit is the share of variance still unexplained after this component and the stronger ones.
// Eigenvalues 2.1, 0.5 and 0.4 give 0.3, 0.133 and 0, so sorting by falling merit keeps the
// components in their order.
double PrincipalComponents::evaluateAttribute(long component) {
    if (!built()) {
        platform::alert(asmsg::kPcaTitle, asmsg::kPcaNotBuilt);
        return 0.0;
    }
    // Attributes transformed back to the original space are no longer components, so they share
    // one merit and none ranks above another.
    if (m_transBackToOriginal || component < 0) return 1.0;
    double cumulative = 0;
    // An index past the last eigenvalue is cut to it, which keeps the look-up in range and gives a
    // merit of about 0.
    for (long k = 0; k <= std::min(component, m_numAttribs - 1); ++k)
        cumulative += (*m_eigenvalues)[static_cast<std::size_t>(
            m_sortedEigens[static_cast<std::size_t>(m_numAttribs - 1 - k)])];
    return 1.0 - cumulative / m_sumOfEigenValues;
}

// The header of the prepared training data without its rows, or null while no prepared data are
// held. It names the columns that the matrix and the eigenvectors refer to.
std::shared_ptr<InstancesDataset> PrincipalComponents::getFilteredInputFormat() const {
    return m_trainInstances ? InstancesDataset::createFrom(*m_trainInstances, 0) : nullptr;
}

// For square matrices: the column count bounds the rows as well.
std::string PrincipalComponents::matrixToString(const Matrix& matrix) {
    std::string text;
    const long n = matrix.getColumnDimension();
    for (long i = 0; i < n; ++i) {
        for (long j = 0; j < n; ++j) text += " " + Utilities::doubleToString(matrix.get(i, j), 6, 2) + " ";
        text += "\n";
    }
    return text;
}

// Must run on a built transformer, as buildOutputFormat returns null otherwise and the header is
// used unchecked; toString tests this first. The columns pair with the header because both walk
// the sorted eigenvalues from the end.
std::string PrincipalComponents::principalComponentsSummary() {
    const auto header = buildOutputFormat();
    const long kept = header->numAttributes() - (m_hasClass ? 1 : 0);
    std::string text = fmt::sprintf("%s  matrix \n %s\n\n", m_center ? "Covariance " : "Correlation ",
                                    matrixToString(m_correlation));
    text += "eigenvalue\tproportion\tcumulative\tprincipal component\n";
    double cumulative = 0;
    for (long k = 0; k < kept; ++k) {
        const double value = (*m_eigenvalues)[static_cast<std::size_t>(
            m_sortedEigens[static_cast<std::size_t>(m_numAttribs - 1 - k)])];
        cumulative += value;
        text += " " + Utilities::doubleToString(value, 9, 5) + "\t" +
                Utilities::doubleToString(value / m_sumOfEigenValues, 9, 5) + "\t" +
                Utilities::doubleToString(cumulative / m_sumOfEigenValues, 9, 5) + "\t" +
                header->attributeIndex(k)->name() + "\n";
    }
    text += "\nEigenvectors\n";
    // V 1 is the strongest component and matches the first attribute of the transformed data; this
    // count runs the other way from the PCA_ keys.
    for (long k = 1; k <= kept; ++k) text += fmt::sprintf(" V %ld\t", k);
    text += "\n";
    for (long a = 0; a < m_numAttribs; ++a) {
        for (long k = 0; k < kept; ++k) {
            const long e = m_sortedEigens[static_cast<std::size_t>(m_numAttribs - 1 - k)];
            text += Utilities::doubleToString(m_eigenvectors.get(a, e), 7, 4) + "\t";
        }
        text += m_trainInstances->attributeIndex(a)->name() + "\n";
    }
    if (m_transBackToOriginal)
        text +=
            "\nPC space transformed back to original space.\n(Note: can't evaluate attributes in the "
            "original "
            "space)\n";
    return text;
}

// The summary rebuilds the output header and with it two members, so it is not const and is
// reached through a cast. Calling this from several threads on one object would therefore write
// shared state.
std::string PrincipalComponents::toString() const {
    if (!built()) return "Principal components hasn't been built yet!";
    return "\tPrincipal Components Attribute Transformer\n\n, " +
           const_cast<PrincipalComponents*>(this)->principalComponentsSummary();
}

std::string PrincipalComponents::globalInfo() const {
    return "Performs a principal components analysis and transformation of the data. Use in conjunction with "
           "a "
           "Ranker search. Dimensionality reduction is accomplished by choosing enough eigenvectors to "
           "account for "
           "some percentage of the variance in the original data---default 0.95 (95%). Attribute noise can "
           "be "
           "filtered by transforming to the PC space, eliminating some of the worst eigenvectors, and then "
           "transforming back to the original space.";
}

std::string PrincipalComponents::transformBackToOriginalTipText() const {
    return "Transform through the PC space and back to the original space. If only the best n PCs are "
           "retained (by "
           "setting varianceCovered < 1) then this option will give a dataset in the original space but with "
           "less "
           "attribute noise.";
}

std::vector<Option> PrincipalComponents::listOptions() const {
    return {
        Option(
            "\tCenter (rather than standardize) the\n\tdata and compute PCA using the covariance (rather\n\t "
            "than the correlation) matrix.",
            "C", 0, "-C"),
        Option("\tRetain enough PC attributes to account \n\tfor this proportion of variance in the original "
               "data.\n\t(default = 0.95)",
               "R", 1, "-R <number>"),
        Option("\tTransform through the PC space and \n\tback to the original space.", "O", 0, "-O"),
        Option("\t\tMaximum number of attributes to include in \n\ttransformed attribute names. (-1 = "
               "include all)",
               "A", 1, "-A <maxnum>"),
    };
}

void PrincipalComponents::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused value leaves the evaluator as it was.
    const auto r = Utilities::getOption("R", options);
    // A missing or empty -R gives the default, not the value set before; -A is treated the same
    // way. Proportions outside 0 to 1 are refused.
    const double varianceCovered =
        r && !r->empty() ? asopt::toDouble("R", *r, 0.0, 1.0) : DEFAULT_VARIANCE_COVERED;
    const auto a = Utilities::getOption("A", options);
    const long maximumNames = a && !a->empty() ? asopt::toLong("A", *a, -1, 1000000) : MAX_ATTRIB_NAMES;
    setVarianceCovered(varianceCovered);
    setMaximumAttributeNames(maximumNames);
    // The two flags take no value: leaving one out switches its setting off, even if it was on
    // before.
    setTransformBackToOriginal(Utilities::getFlag("O", options));
    setCenterData(Utilities::getFlag("C", options));
}

std::vector<std::string> PrincipalComponents::getOptions() const {
    std::vector<std::string> options;
    if (m_center) options.emplace_back("-C");
    // Flag and value share one string, and the proportion is written with six decimals: the
    // default gives "-R 0.950000".
    options.push_back(fmt::sprintf("-R %lf", m_coverVariance));
    options.push_back(fmt::sprintf("-A %ld", m_maxAttrsInName));
    if (m_transBackToOriginal) options.emplace_back("-O");
    return options;
}

// Writes the base state and, for a built transformer, the fitted model. An unbuilt one stops after
// the base part; initWithCoder recognizes this by the absent Eigenvalues key, so that key must be
// written for built transformers alone.
void PrincipalComponents::encodeWithCoder(platform::KeyedArchiver& coder) const {
    ASEvaluation::encodeWithCoder(coder);
    if (!built()) return;
    coder.encodeObject(m_trainHeader.get(), "TrainHeader");
    // The prepared training data's header: its attributes name the components.
    const auto prepared = InstancesDataset::createFrom(*m_trainInstances, 0);
    coder.encodeObject(prepared.get(), "TrainInstances");
    coder.encodeObject(m_transformedFormat.get(), "TransformedFormat");
    coder.encodeObject(m_originalSpaceFormat.get(), "OriginalSpaceFormat");
    coder.encodeBool(m_hasClass, "HasClass");
    coder.encodeInt(m_classIndex, "ClassIndex");
    coder.encodeInt(m_numAttribs, "NumAttribs");
    coder.encodeInt(m_numInstances, "NumInstances");
    coder.encodeObject(&m_correlation, "Correlation");
    coder.encodeDoubles(m_means, "Means");
    coder.encodeDoubles(m_stdDevs, "StdDevs");
    coder.encodeObject(&m_eigenvectors, "Eigenvectors");
    coder.encodeDoubles(*m_eigenvalues, "Eigenvalues");
    // Narrowed from long to int for the archive; the entries are attribute positions below
    // m_numAttribs.
    const std::vector<int> sorted(m_sortedEigens.begin(), m_sortedEigens.end());
    coder.encodeInts(sorted, "SortedEigens");
    coder.encodeDouble(m_sumOfEigenValues, "SumOfEigenValues");
    // The fitted filters belong to the model: without their training means, modes and spreads a
    // restored transformer could not prepare new rows as the build did.
    coder.encodeObject(m_replaceMissingFilter.get(), "ReplaceMissingFilter");
    coder.encodeObject(m_nominalToBinFilter.get(), "NominalToBinaryFilter");
    coder.encodeObject(m_attributeFilter.get(), "AttributeFilter");
    coder.encodeObject(m_centerFilter.get(), "CenterFilter");
    coder.encodeObject(m_standardizeFilter.get(), "StandardizeFilter");
    coder.encodeInt(m_outputNumAtts, "OutputNumAtts");
    coder.encodeObject(&m_eTranspose, "ETranspose");
    platform::Json ranked = platform::Json::object();
    if (m_AttributesRankedPC)
        for (const auto& [component, names] : *m_AttributesRankedPC) ranked[component] = names;
    coder.encodeJson(ranked, "AttributesRankedPC");
}

// Restores what encodeWithCoder wrote. Old results are dropped first, so an archive of an unbuilt
// transformer leaves this one unbuilt. Sizes are checked against the restored headers, because the
// other methods index matrices and vectors without checks of their own.
void PrincipalComponents::initWithCoder(platform::KeyedUnarchiver& coder) {
    using Coder = platform::KeyedUnarchiver;
    ASEvaluation::initWithCoder(coder);
    m_eigenvalues.reset();
    m_AttributesRankedPC.reset();
    if (!coder.containsValueForKey("Eigenvalues")) return;
    m_trainHeader = coder.decodeObjectOfClass<InstancesDataset>("TrainHeader");
    m_trainInstances = coder.decodeObjectOfClass<InstancesDataset>("TrainInstances");
    m_transformedFormat = coder.decodeObjectOfClass<InstancesDataset>("TransformedFormat");
    m_originalSpaceFormat = coder.decodeObjectOfClass<InstancesDataset>("OriginalSpaceFormat");
    Coder::require(m_trainHeader && m_trainInstances && m_transformedFormat, "TransformedFormat",
                   "is missing from a built transformer");
    m_hasClass = coder.decodeBool("HasClass");
    // The class flag and the header must agree: a set flag makes buildOutputFormat read the class
    // attribute and convertInstance the class index from this header.
    Coder::require(m_hasClass == (m_trainHeader->classIndex() >= 0), "HasClass",
                   "does not say whether the training header has a class");
    m_classIndex = coder.decodeIntInRange("ClassIndex", -1, m_trainHeader->numAttributes());
    const long n = m_trainInstances->numAttributes();
    // Equal lower and upper bounds make this a test for equality with the prepared header's
    // attribute count.
    m_numAttribs = coder.decodeIntInRange("NumAttribs", n, n);
    m_numInstances = coder.decodeIntInRange("NumInstances", 0, std::numeric_limits<std::int32_t>::max());
    const auto square = [&coder, n](const char* key) {
        const auto matrix = coder.decodeObjectOfClass<Matrix>(key);
        Coder::require(matrix && matrix->getRowDimension() == n && matrix->getColumnDimension() == n, key,
                       "is not a square matrix of one row and column for each prepared attribute");
        return *matrix;
    };
    m_correlation = square("Correlation");
    m_means = coder.decodeFinites("Means", static_cast<std::size_t>(n));
    m_stdDevs = coder.decodeCounts("StdDevs");
    m_eigenvectors = square("Eigenvectors");
    m_eigenvalues = coder.decodeFinites("Eigenvalues", static_cast<std::size_t>(n));
    const auto sorted = coder.decodeIndices("SortedEigens", n, static_cast<std::size_t>(n));
    m_sortedEigens.assign(sorted.begin(), sorted.end());
    // Checks that the entries are a permutation: sorted, they must read 0, 1, 2 and so on. For
    // three attributes 2, 0, 0 lies in range but would use one eigenvector twice and leave another
    // out.
    std::vector<long> order = m_sortedEigens;
    std::sort(order.begin(), order.end());
    std::vector<long> every(static_cast<std::size_t>(n));
    std::iota(every.begin(), every.end(), 0L);
    Coder::require(order == every, "SortedEigens", "is not an order of the eigenvalues");
    m_sumOfEigenValues = coder.decodeFinite("SumOfEigenValues");
    m_replaceMissingFilter = coder.decodeObjectOfClass<ReplaceMissingValues>("ReplaceMissingFilter");
    m_nominalToBinFilter = coder.decodeObjectOfClass<NominalToBinary>("NominalToBinaryFilter");
    // May be null in a valid archive, which means that the build had nothing to remove; it is
    // therefore not among the required filters below.
    m_attributeFilter = coder.decodeObjectOfClass<Remove>("AttributeFilter");
    m_centerFilter = coder.decodeObjectOfClass<Center>("CenterFilter");
    m_standardizeFilter = coder.decodeObjectOfClass<Standardize>("StandardizeFilter");
    Coder::require(m_replaceMissingFilter && m_nominalToBinFilter, "ReplaceMissingFilter",
                   "is missing from a built transformer");
    // Just the scaling filter that matches m_center is required, as the build fits one of the two.
    // m_center and m_transBackToOriginal are not decoded in this method, so they must already hold
    // the archived settings when these checks run.
    Coder::require(m_center ? m_centerFilter != nullptr : m_standardizeFilter != nullptr,
                   m_center ? "CenterFilter" : "StandardizeFilter", "is missing from a built transformer");
    Coder::require(m_center || m_stdDevs.size() == static_cast<std::size_t>(n), "StdDevs",
                   "is not a spread for each prepared attribute");
    const long kept = m_transformedFormat->numAttributes() - (m_hasClass ? 1 : 0);
    m_outputNumAtts = coder.decodeIntInRange("OutputNumAtts", m_transformedFormat->numAttributes(),
                                             m_transformedFormat->numAttributes());
    // Component k is looked up at sorted position n - 1 - k, so more components than attributes
    // would read before the start of the order.
    Coder::require(kept >= 0 && kept <= n, "TransformedFormat", "has more components than attributes");
    const auto back = coder.decodeObjectOfClass<Matrix>("ETranspose");
    m_eTranspose = back ? *back : Matrix();
    // The way back is checked only when the option is on; without it the build makes neither the
    // header nor the matrix. The extra row is the unused row 0.
    if (m_transBackToOriginal) {
        Coder::require(m_originalSpaceFormat != nullptr, "OriginalSpaceFormat",
                       "is missing from a built transformer");
        Coder::require(m_eTranspose.getRowDimension() == kept + 1 && m_eTranspose.getColumnDimension() == n,
                       "ETranspose", "is not the transposed components of the kept components");
    }
    const platform::Json ranked = coder.decodeJson("AttributesRankedPC");
    Coder::require(ranked.is_object(), "AttributesRankedPC", "is not the attribute names of each component");
    auto& names = m_AttributesRankedPC.emplace();
    // Each entry is checked to be a list of strings before it is converted, so a malformed one is
    // reported under its key.
    for (const auto& [component, list] : ranked.items()) {
        Coder::require(list.is_array() &&
                           std::all_of(list.begin(), list.end(), [](const auto& x) { return x.is_string(); }),
                       "AttributesRankedPC", "is not the attribute names of each component");
        names[component] = list.get<std::vector<std::string>>();
    }
}

}  // namespace norvatek
