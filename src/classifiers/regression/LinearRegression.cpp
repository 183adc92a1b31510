/*
 * Fits a weighted ridge-stabilised linear model of a numeric class and predicts from it. Training
 * codes and fills the rows, measures means and spreads, drops attributes that cannot be fitted,
 * and then refits over shrinking sets of attributes until the chosen search stops. The flags of
 * selected attributes and the coefficient vector form one model: coefficients are stored by
 * position among the set flags, with the constant last, so both must change together. Prediction
 * sends a row through the filters kept from training, unless they would leave it unchanged, and
 * sums its terms.
 */
#include "classifiers/regression/LinearRegression.h"

#include "classifiers/regression/LinearRidgeRegression.h"
#include "classifiers/regression/RegressionAnalysis.h"
#include "classifiers/regression/RegressionMessages.h"
#include "data/core/InstancesDataset.h"
#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "matrix/LimitedPivotQR.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace norvatek {

namespace {

// Weighted mean of the present values of a numeric or nominal attribute (nominal values as their label
// index, so a binary indicator gives the share of ones); 0 for other kinds or no weight.
double weightedMean(const InstancesDataset& data, long a) {
    const auto& attribute = *data.attributeIndex(a);
    if (!attribute.isNumeric() && !attribute.isNominal()) return 0.0;
    double sum = 0.0;
    double weight = 0.0;
    for (const auto& row : data.enumerateInstances()) {
        const double v = row->valueIndex(a);
        // A missing value is left out of both the sum and the weight. With values 2 (weight 1),
        // missing (weight 4) and 5 (weight 2), the mean is 12 / 3 = 4.
        if (Instance::isMissingValue(v)) continue;
        sum += row->weight() * v;
        weight += row->weight();
    }
    return weight > 0.0 ? sum / weight : 0.0;
}

// Looks at the class column only and stops at the first gap, so training copies the data only when
// some row really has to go. The class index must be valid, which the class check in
// buildClassifier comes first to establish.
bool anyMissingClass(const InstancesDataset& data) {
    const long c = data.classIndex();
    for (const auto& row : data.enumerateInstances())
        if (Instance::isMissingValue(row->valueIndex(c))) return true;
    return false;
}

// The class is left out of the test because only predictors decide whether the coding pass has
// work to do.
bool hasNominalPredictor(const InstancesDataset& data) {
    for (long a = 0; a < data.numAttributes(); ++a)
        if (a != data.classIndex() && data.attributeIndex(a)->isNominal()) return true;
    return false;
}

// No string or relational attribute (their values would be re-indexed into the filter's header) and no
// value missing outside the class: the missing-value filter gives back every row as it is.
bool nothingToFill(const InstancesDataset& data) {
    for (long a = 0; a < data.numAttributes(); ++a) {
        const auto& attribute = *data.attributeIndex(a);
        if (attribute.isString() || attribute.isRelationValued()) return false;
    }
    const long classIndex = data.classIndex();
    for (const auto& row : data.enumerateInstances()) {
        const auto& values = row->toDoubleArray();
        for (std::size_t a = 0; a < values.size(); ++a)
            if (Instance::isMissingValue(values[a]) && static_cast<long>(a) != classIndex) return false;
    }
    return true;
}

// True when the binary coding and the missing-value filter would give back the row's own values: the
// coding has nothing but numeric (or date) attributes besides the class, the missing-value filter knows its
// values and the row misses none outside the class, and both filters have settled their first batch and
// hold no rows. Every other row goes through the filters.
bool filtersKeepRow(NominalToBinary& coding, ReplaceMissingValues& missing, const Instance& row) {
    const auto codingFormat = coding.inputFormatPeek();
    const auto missingFormat = missing.inputFormatPeek();
    // A filter without an input or output format has not been set up for rows yet, so nothing can
    // be concluded about what it would do.
    if (!codingFormat || !missingFormat || !coding.outputFormatPeek() || !missing.outputFormatPeek()) return false;
    if (!coding.isFirstBatchDone() || coding.numPendingOutput() != 0 || missing.numPendingOutput() != 0 ||
        !missing.m_ModesAndMeansField())
        return false;
    const long width = row.numValues();
    // The loops below index both formats and the row's values with the same a, so all three widths
    // must agree before any of them is read.
    if (width != codingFormat->numAttributes() || width != missingFormat->numAttributes()) return false;
    for (long a = 0; a < width; ++a) {
        const auto& coded = *codingFormat->attributeIndex(a);
        const auto& filled = *missingFormat->attributeIndex(a);
        if (coded.isString() || coded.isRelationValued() || filled.isString() || filled.isRelationValued())
            return false;
        if (a != codingFormat->classIndex() && coded.isNominal()) return false;
    }
    // Checked last, since it depends on the row and not on the formats. A missing class value is
    // accepted because regressionPrediction never reads the class.
    const auto& values = row.toDoubleArray();
    for (long a = 0; a < width; ++a)
        if (Instance::isMissingValue(values[static_cast<std::size_t>(a)]) && a != missingFormat->classIndex())
            return false;
    return true;
}

// A power of two near the magnitude (1 for 0 or a number that is none).
double powerOfTwoNear(double magnitude) {
    // ilogb gives the binary exponent: 10 has exponent 3 and gives 8, 0.3 has exponent -2 and
    // gives 0.25. Dividing by a power of two changes only the exponent, so barring overflow and
    // underflow it adds no rounding error.
    return magnitude > 0.0 && std::isfinite(magnitude) ? std::ldexp(1.0, std::ilogb(magnitude)) : 1.0;
}

// Called before the fits of the model search, so a long search ends at the next fit. The exception
// leaves buildClassifier before its last line, and m_ModelBuilt therefore stays false.
void stopIfRequested() {
    if (platform::pollStopRequest()) throw platform::StopRequestedError();
}

}  // namespace

const std::shared_ptr<const TagSet>& LinearRegression::TAGS_SELECTION() {
    // Built on the first call and shared from then on; the language runs this initialisation once
    // even when several threads arrive together. The map keys start at 1 while the tag values
    // start at 0, so the two must not be mixed up.
    static const std::shared_ptr<const TagSet> tags = [] {
        auto set = std::make_shared<TagSet>();
        (*set)[1] = std::make_shared<Tag>(SELECTION_M5, "M5 method");
        (*set)[2] = std::make_shared<Tag>(SELECTION_NONE, "No attribute selection");
        (*set)[3] = std::make_shared<Tag>(SELECTION_GREEDY, "Greedy method");
        return std::shared_ptr<const TagSet>(std::move(set));
    }();
    return tags;
}

LinearRegression::LinearRegression()
    : m_TransformedData(std::make_shared<InstancesDataset>()), tags(platform::Json::object()) {}
LinearRegression::~LinearRegression() = default;

void LinearRegression::setM_TransformFilter(const NominalToBinary& filter) {
    // The copy keeps later changes to the caller's filter out of this learner. If the cast gave
    // null, the next training with checks on would create a default filter.
    m_TransformFilter = std::dynamic_pointer_cast<NominalToBinary>(Filter::makeCopy(filter));
}

std::optional<std::vector<double>> LinearRegression::getCoefficients() const {
    // A fitted model has at least its constant, so an empty vector can only mean that there is no
    // model.
    if (m_Coefficients.empty()) return std::nullopt;
    return m_Coefficients;
}

std::optional<std::vector<long>> LinearRegression::selectedAttributes() const {
    if (m_SelectedAttributes.empty()) return std::nullopt;
    std::vector<long> flags;
    flags.reserve(m_SelectedAttributes.size());
    for (bool selected : m_SelectedAttributes) flags.push_back(selected ? 1 : 0);
    return flags;
}

// The order matters: coding comes before filling, the spreads before the tests that deselect
// attributes, and all of these before findBestModel, which reads the fields set here. The old
// coefficients are cleared first, so an early return leaves a learner that predicts missing and
// does not keep answering with its previous model.
void LinearRegression::buildClassifier(const InstancesDataset& given) {
    m_ModelBuilt = false;
    m_Coefficients.clear();
    if (!takesClassOf(given, kNumericClass, regressionmsg::kLinearRegressionError)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // A string or relational attribute has no spread below and gets no coefficient: left out, with a word.
    if (m_NamesLeftOutAttributes) usableAttributes(data, regressionmsg::kLinearRegressionError);
    std::shared_ptr<InstancesDataset> train;
    // With checks off the rows are used as they stand. Coding, filling and the removal of rows
    // without a class belong to the other branch, so the caller must supply data that needs none
    // of them. Old filters are dropped because classifyInstance will not use them either.
    if (m_checksTurnedOff) {
        m_TransformFilter.reset();
        m_MissingFilter.reset();
        train = data.copy();
    } else {
        if (m_outputAdditionalStats) {
            // calculateSE, which feeds the statistics, ignores weights. Training therefore ends
            // without a model as soon as one row has a weight other than 1.
            for (const auto& row : data.enumerateInstances())
                if (!(row->weight() == 1.0)) {
                    platform::alert(regressionmsg::kLinearRegressionError, regressionmsg::kUnweightedOnly);
                    return;
                }
        }
        // The filters learn from the rows with a class value only; a copy is made when some lack one.
        const InstancesDataset* source = &data;
        std::shared_ptr<InstancesDataset> withClass;
        if (anyMissingClass(data)) {
            withClass = data.copy();
            withClass->deleteWithMissingClass();
            source = withClass.get();
        }
        if (!m_TransformFilter) m_TransformFilter = std::make_shared<NominalToBinary>();
        // The indicators become nominal attributes with two labels, which is why the means and
        // spreads below accept nominal attributes and read them as label indices.
        m_TransformFilter->setBinaryAttributesNominal(true);
        // Set even when the coding pass below is skipped, since filtered() may still send rows to
        // be predicted through this filter.
        m_TransformFilter->setInputFormat(*source);
        // Without a nominal predictor the coding leaves every row as it is: the copy is skipped.
        std::shared_ptr<InstancesDataset> coded;
        if (hasNominalPredictor(*source)) {
            coded = Filter::useFilter(*source, *m_TransformFilter);
            if (!coded) return;
            source = coded.get();
        }
        if (!m_MissingFilter) m_MissingFilter = std::make_shared<ReplaceMissingValues>();
        // The format is taken from the coded rows, not from the given ones, because this filter
        // comes second here and in filtered().
        m_MissingFilter->setInputFormat(*source);
        if (nothingToFill(*source)) {
            // The filter would hand back every row as it is: it learns its values from the rows, and the
            // rows are copied into its output format in one piece instead of one by one through its queue.
            m_MissingFilter->learnFirstBatch(source->enumerateInstances());
            train = m_MissingFilter->getOutputFormat();
            if (!train) return;
            source->copyInstances(0, *train, source->numInstances());
        } else {
            train = Filter::useFilter(*source, *m_MissingFilter);
            if (!train) return;
        }
        train->deleteWithMissingClass();
    }
    m_ModelBuilt = false;
    m_ClassIndex = train->classIndex();
    m_TransformedData = train;

    const long numAttributes = train->numAttributes();
    m_SelectedAttributes.assign(static_cast<std::size_t>(numAttributes), true);
    // The class must never count as a predictor: doRegression turns every set flag into a column
    // of X and would otherwise fit the class on itself.
    if (m_ClassIndex >= 0 && m_ClassIndex < numAttributes)
        m_SelectedAttributes[static_cast<std::size_t>(m_ClassIndex)] = false;
    m_Coefficients.clear();
    m_Means.assign(static_cast<std::size_t>(numAttributes), 0.0);
    m_StdDevs.assign(static_cast<std::size_t>(numAttributes), 0.0);
    for (long i = 0; i < numAttributes; ++i) {
        if (i == m_ClassIndex) continue;
        const auto slot = static_cast<std::size_t>(i);
        const auto& attribute = *train->attributeIndex(i);
        m_Means[slot] = weightedMean(*train, i);
        m_StdDevs[slot] = attribute.isNumeric() || attribute.isNominal() ? train->stdDevIndex(i) : 0.0;
        // doRegression divides by this deviation when checks are on, so a column with no spread
        // has to go before the first fit. Kinds that are neither numeric nor nominal were given 0
        // above and leave by the same test.
        if (m_StdDevs[slot] == 0.0) m_SelectedAttributes[slot] = false;
    }
    // The unit is derived from the spread, and both must be in place before findBestModel:
    // doRegression and searchError divide by the unit, and the standardised coefficients are
    // relative to the spread.
    m_ClassStdDev = train->stdDevIndex(m_ClassIndex);
    m_ClassUnit = powerOfTwoNear(m_ClassStdDev);
    m_ClassMean = train->meanOrModeIndex(m_ClassIndex);
    deselectAliasedAttributes(*train);

    findBestModel();
    // Has to run before the rows are let go below, because it goes through the training rows
    // again.
    if (m_outputAdditionalStats) computeAdditionalStats();

    // Prediction needs only the flags, the coefficients, the class index and the filters, so the
    // training rows are released in both cases. A minimal model also gives up the means and
    // deviations; otherwise a dataset without rows keeps the layout of the coded attributes.
    if (m_Minimal) {
        m_TransformedData.reset();
        m_Means.clear();
        m_StdDevs.clear();
    } else {
        m_TransformedData = InstancesDataset::createFrom(*train, 0);
    }
    // Set last, so that it is true only when every step above has finished.
    m_ModelBuilt = true;
}

void LinearRegression::deselectAliasedAttributes(const InstancesDataset& data) {
    m_AliasedAttributes.clear();
    std::vector<long> selected;
    for (std::size_t i = 0; i < m_SelectedAttributes.size(); ++i)
        if (m_SelectedAttributes[i]) selected.push_back(static_cast<long>(i));
    // A single column has no earlier column it could repeat.
    if (selected.size() < 2) return;
    const long n = data.numInstances();
    Matrix X(n, static_cast<long>(selected.size()));
    std::vector<double> weights(static_cast<std::size_t>(n));
    // Each column in units of a power of two near its spread: the test is the same, and squares of values
    // near 1e300 stay numbers.
    for (long r = 0; r < n; ++r) {
        const auto& row = *data.instance(r);
        weights[static_cast<std::size_t>(r)] = row.weight();
        // Centring makes columns that differ by a constant identical: b = a + 3 has the same
        // centred values as a, and with an intercept the fit cannot tell them apart. Without an
        // intercept they are different columns and stay raw here.
        for (std::size_t k = 0; k < selected.size(); ++k) {
            const auto slot = static_cast<std::size_t>(selected[k]);
            X.set(r, static_cast<long>(k),
                  (row.valueIndex(selected[k]) - (m_Intercept ? m_Means[slot] : 0.0)) / powerOfTwoNear(m_StdDevs[slot]));
        }
    }
    for (const long k : aliasedColumnsOf(X, weights.data())) {
        // k is a position among the selected columns, not an attribute index. With selected = {0,
        // 2, 5}, k = 1 stands for attribute 2.
        const long attribute = selected[static_cast<std::size_t>(k)];
        m_SelectedAttributes[static_cast<std::size_t>(attribute)] = false;
        m_AliasedAttributes.push_back(attribute);
    }
}

// Uses calculateSE and not searchError because the statistics need errors in the class's own
// units. The calls build on each other: R squared goes into the adjusted value and the F
// statistic, and the standard errors into the t statistics.
void LinearRegression::computeAdditionalStats() {
    const auto& data = *m_TransformedData;
    const long n = data.numInstances();
    // Starts at 1 for the constant's place in the coefficient vector. With 100 rows and 4 selected
    // attributes, k is 5 and m_df is 95.
    long k = 1;
    for (bool selected : m_SelectedAttributes) k += selected ? 1 : 0;
    m_df = n - k;
    const double sse = calculateSE(m_SelectedAttributes, m_Coefficients);
    m_RSquared = RegressionAnalysis::calculateRSquared(data, sse);
    m_RSquaredAdj = RegressionAnalysis::calculateAdjRSquared(m_RSquared, n, k);
    m_FStat = RegressionAnalysis::calculateFStat(m_RSquared, n, k);
    m_StdErrorOfCoef = RegressionAnalysis::calculateStdErrorOfCoefSelected(data, m_SelectedAttributes, sse, n, k);
    m_TStats = RegressionAnalysis::calculateTStats(m_Coefficients, m_StdErrorOfCoef, k);
}

// Fits the given set on m_TransformedData and returns one coefficient per set flag in attribute
// order, then the constant. It changes no model field, so the search can try a set and discard the
// result.
std::vector<double> LinearRegression::doRegression(const std::vector<bool>& selected) {
    const auto& data = *m_TransformedData;
    std::vector<long> columns;
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (selected[i]) columns.push_back(static_cast<long>(i));
    const long k = static_cast<long>(columns.size());
    if (b_Debug) {
        std::string flags = "(doRegression";
        for (bool s : selected) flags += s ? " YES" : " NO";
        platform::logMessage(platform::LogLevel::Info, flags + " )");
    }

    // The zeros are also the answer when nothing is solved. With no column selected, or no
    // solution returned, the model is the constant alone: the class mean with an intercept, 0
    // without.
    std::vector<double> coefficients(static_cast<std::size_t>(k + 1), 0.0);
    if (k >= 1) {
        const long n = data.numInstances();
        Matrix X(n, k);
        Matrix Y(n, 1);
        std::vector<double> weights(static_cast<std::size_t>(n));
        for (long r = 0; r < n; ++r) {
            const auto& row = *data.instance(r);
            const double* values = row.toDoubleArray().data();
            // The class in its unit, the coefficients back in the class's units below: the same solution.
            Y.set(r, 0, values[m_ClassIndex] / m_ClassUnit);
            // Columns are centred and brought to unit spread so that the ridge bears on all of
            // them alike, whatever their scale. With checks off they keep their scale, and the
            // division below is skipped to match.
            for (long j = 0; j < k; ++j) {
                const auto l = static_cast<std::size_t>(columns[static_cast<std::size_t>(j)]);
                double x = values[l];
                if (m_Intercept) x -= m_Means[l];
                if (!m_checksTurnedOff) x /= m_StdDevs[l];
                X.set(r, j, x);
            }
            weights[static_cast<std::size_t>(r)] = row.weight();
        }
        // The class is not centred although the columns may be. Centred columns have a weighted
        // sum of zero, so apart from rounding the class mean adds nothing to their products with
        // the class.
        const auto solution = regression(X, Y, weights, m_Ridge)->getCoefficients();
        if (solution)
            for (long j = 0; j < k; ++j)
                coefficients[static_cast<std::size_t>(j)] = (*solution)[static_cast<std::size_t>(j)] * m_ClassUnit;
    }

    // Turns the solution back into terms of the coded values. A solved coefficient of 4 with
    // deviation 2 becomes 2; with attribute mean 3 and class mean 10 the constant is 10 - 2 * 3 =
    // 4. The division must come before the subtraction, which needs the final coefficient.
    double constant = m_Intercept ? m_ClassMean : 0.0;
    for (long j = 0; j < k; ++j) {
        const auto l = static_cast<std::size_t>(columns[static_cast<std::size_t>(j)]);
        auto& c = coefficients[static_cast<std::size_t>(j)];
        if (!m_checksTurnedOff) c /= m_StdDevs[l];
        if (m_Intercept) constant -= c * m_Means[l];
    }
    coefficients[static_cast<std::size_t>(k)] = constant;
    return coefficients;
}

// The coefficients must come from a fit of exactly this selection. After a return of true they no
// longer match the flags, so the caller has to fit again before using them.
bool LinearRegression::deselectColinearAttributes(std::vector<bool>& selected,
                                                  const std::vector<double>& coefficients) {
    double maxStandardised = 0.0;
    long maxIndex = -1;
    // j counts selected attributes only and so follows the coefficient vector, while i follows the
    // flags and deviations.
    long j = 0;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        if (!selected[i]) continue;
        // This is the change of the class, in its own deviations, when the attribute moves by one
        // deviation. With coefficient 2 and class deviation 4, an attribute deviation of 3 gives
        // 1.5 and stays, while one of 4 gives 2 and is a candidate.
        const double standardised =
            std::fabs(coefficients[static_cast<std::size_t>(j)] * m_StdDevs[i] / m_ClassStdDev);
        if (standardised > 1.5 && standardised > maxStandardised) {
            maxStandardised = standardised;
            maxIndex = static_cast<long>(i);
        }
        ++j;
    }
    if (maxIndex < 0) return false;
    selected[static_cast<std::size_t>(maxIndex)] = false;
    if (b_Debug)
        platform::alert(regressionmsg::kLinearRegressionTitle,
                        platform::stringWithFormat(regressionmsg::kDeselectedColinear, maxIndex + 1, maxStandardised));
    return true;
}

void LinearRegression::findBestModel() {
    const auto& data = *m_TransformedData;
    const long n = data.numInstances();
    if (b_Debug) {
        auto header = InstancesDataset::createFrom(data, 0);
        platform::alert(regressionmsg::kLinearRegressionDebugTitle, header->toString());
    }
    // Only one attribute goes per round because its removal can shift every other coefficient, so
    // the rest are judged on a new fit. The loop ends at the latest when no attribute is left, and
    // its last fit always matches the flags.
    while (true) {
        stopIfRequested();
        m_Coefficients = doRegression(m_SelectedAttributes);
        if (!(m_EliminateColinearAttributes && deselectColinearAttributes(m_SelectedAttributes, m_Coefficients)))
            break;
    }
    long numSelected = 0;
    for (bool s : m_SelectedAttributes) numSelected += s ? 1 : 0;
    const long p = 1 + numSelected;
    const double fullSSE = searchError(m_SelectedAttributes, m_Coefficients);
    // The full model's error ratio is 1, which leaves n - p plus 2 for each parameter. With n =
    // 100 and p = 5 this is 95 + 10 = 105, the value a smaller model has to beat.
    double akaike = static_cast<double>(n - p) + 2.0 * static_cast<double>(p);
    if (b_Debug) platform::logMessage(platform::LogLevel::Info, platform::stringWithFormat("akaike= %lf", akaike));
    auto logCandidate = [&](double candidate) {
        if (b_Debug) platform::logMessage(platform::LogLevel::Info, platform::stringWithFormat("akaike: %lf", candidate));
    };
    auto logRemoval = [&](long position, double value) {
        if (b_Debug)
            platform::logMessage(platform::LogLevel::Info,
                                 platform::stringWithFormat("Removing attribute  %ld  improved Akaike: %f",
                                                            position + 1, value));
    };

    long q = p;
    // Backward elimination with one candidate per round: the attribute with the smallest
    // standardised coefficient is taken out, and the first removal that does not lower the
    // criterion ends the search.
    if (m_AttributeSelection == SELECTION_M5) {
        while (true) {
            stopIfRequested();
            // q is the parameter count of the candidate about to be fitted, constant included.
            --q;
            long minIndex = -1;
            double minStandardised = 0.0;
            long j = 0;
            for (std::size_t i = 0; i < m_SelectedAttributes.size(); ++i) {
                if (!m_SelectedAttributes[i]) continue;
                const double standardised =
                    std::fabs(m_Coefficients[static_cast<std::size_t>(j)] * m_StdDevs[i]) / m_ClassStdDev;
                if (minIndex < 0 || standardised < minStandardised) {
                    minStandardised = standardised;
                    minIndex = static_cast<long>(i);
                }
                ++j;
            }
            // Nothing is left to remove, and the model is already down to its constant.
            if (minIndex < 0) break;
            m_SelectedAttributes[static_cast<std::size_t>(minIndex)] = false;
            const auto reduced = doRegression(m_SelectedAttributes);
            const double sse = searchError(m_SelectedAttributes, reduced);
            // The error is measured against the full model and keeps that model's n - p in every
            // round; only the penalty follows q. With n = 100, p = 5 and q = 4, an error 1% above
            // the full one gives 95.95 + 8 = 103.95, which beats 105, while 3% above gives 105.85
            // and does not.
            const double candidate = sse / fullSSE * static_cast<double>(n - p) + 2.0 * static_cast<double>(q);
            logCandidate(candidate);
            if (akaike > candidate) {
                m_Coefficients = reduced;
                akaike = m_AIC = candidate;
                logRemoval(minIndex, candidate);
            } else {
                // m_Coefficients still belongs to the larger set, so the flag is put back to keep
                // the two in step.
                m_SelectedAttributes[static_cast<std::size_t>(minIndex)] = true;
                m_AIC = akaike;
                break;
            }
        }
    } else if (m_AttributeSelection == SELECTION_GREEDY) {
        // Each round tries the removal of every selected attribute and keeps the best one. This
        // takes one fit per remaining attribute where the M5 search needs one per round. The
        // search stops after a round without improvement.
        bool improved = true;
        while (improved) {
            --q;
            improved = false;
            // The trials work on a copy taken at the start of the round. An improvement overwrites
            // m_SelectedAttributes at once, yet later trials must still differ from the starting
            // set by one attribute only.
            std::vector<bool> current = m_SelectedAttributes;
            long removed = -1;
            for (std::size_t i = 0; i < current.size(); ++i) {
                if (!current[i]) continue;
                stopIfRequested();
                current[i] = false;
                const auto reduced = doRegression(current);
                const double sse = searchError(current, reduced);
                const double candidate = sse / fullSSE * static_cast<double>(n - p) + 2.0 * static_cast<double>(q);
                logCandidate(candidate);
                // akaike drops with each improvement, so a later trial must beat the best one so
                // far and not just the start of the round. On a tie the earlier attribute is the
                // one removed.
                if (akaike > candidate) {
                    m_SelectedAttributes = current;
                    m_Coefficients = reduced;
                    akaike = candidate;
                    improved = true;
                    removed = static_cast<long>(i);
                }
                // Put back whether or not the trial won, so that the next trial removes its own
                // attribute alone.
                current[i] = true;
                m_AIC = akaike;
            }
            if (improved) logRemoval(removed, akaike);
        }
    }
}

double LinearRegression::calculateSE(const std::vector<bool>& selected,
                                     const std::vector<double>& coefficients) const {
    double sse = 0.0;
    for (const auto& row : m_TransformedData->enumerateInstances()) {
        const double error = regressionPrediction(*row, selected, coefficients) - row->valueIndex(m_ClassIndex);
        sse += error * error;
    }
    return sse;
}

double LinearRegression::searchError(const std::vector<bool>& selected,
                                     const std::vector<double>& coefficients) const {
    double sse = 0.0;
    for (const auto& row : m_TransformedData->enumerateInstances()) {
        // The division comes before the squaring: an error near 1e200 would square to 1e400,
        // beyond a double, but is moderate in units of a similar spread. The factor is the same
        // for every set, so it cancels in sse / fullSSE.
        const double error = (regressionPrediction(*row, selected, coefficients) - row->valueIndex(m_ClassIndex)) / m_ClassUnit;
        sse += error * error;
    }
    return sse;
}

// Coefficients are matched to the set flags in order. For flags yes, no, yes, coefficients 2, 3, 1
// and values 4, 9, 5 the result is 2 * 4 + 3 * 5 + 1 = 24. If there are too few coefficients for
// the flags, or none is left for the constant, the result is missing.
double LinearRegression::regressionPrediction(const Instance& row, const std::vector<bool>& selected,
                                              const std::vector<double>& coefficients) const {
    const auto& values = row.toDoubleArray();
    double sum = 0.0;
    std::size_t j = 0;
    const std::size_t n = std::min(values.size(), selected.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<long>(i) == m_ClassIndex || !selected[i]) continue;
        if (j >= coefficients.size()) return Instance::missingValue();
        sum += coefficients[j] * values[i];
        ++j;
    }
    return j < coefficients.size() ? sum + coefficients[j] : Instance::missingValue();
}

std::shared_ptr<Instance> LinearRegression::filtered(const Instance& instance) {
    // Works on a new row, which gets the dataset of the given one so that the filters can look up
    // its attributes.
    auto row = Instance::make(instance.weight(), instance.toDoubleArray());
    row->setDataset(instance.dataset());
    if (m_checksTurnedOff) return row;
    // Filters may be absent when no training with checks on has set them up. They are then created
    // with the format of the row's own dataset, if it has one.
    if (!m_TransformFilter) {
        m_TransformFilter = std::make_shared<NominalToBinary>();
        if (instance.dataset()) m_TransformFilter->setInputFormat(*instance.dataset());
    }
    if (!m_MissingFilter) {
        m_MissingFilter = std::make_shared<ReplaceMissingValues>();
        if (instance.dataset()) m_MissingFilter->setInputFormat(*instance.dataset());
    }
    // Same order as in training, since the second filter expects the coded layout. Each row is
    // closed as a batch of its own, and its result is taken from the queue right away so that it
    // cannot be mistaken for the next row's.
    m_TransformFilter->input(*row);
    m_TransformFilter->batchFinished();
    auto coded = m_TransformFilter->output();
    if (!coded) return nullptr;
    m_MissingFilter->input(*coded);
    m_MissingFilter->batchFinished();
    return m_MissingFilter->output();
}

double LinearRegression::classifyInstance(const Instance& instance) {
    if (m_Coefficients.empty()) return Instance::missingValue();
    // A row the filters would not change is valued as it is (the same numbers, without two filtered copies).
    if (m_checksTurnedOff ||
        (m_TransformFilter && m_MissingFilter && filtersKeepRow(*m_TransformFilter, *m_MissingFilter, instance)))
        return regressionPrediction(instance, m_SelectedAttributes, m_Coefficients);
    // A filter that yields no row leads to a missing prediction, the same answer as without a
    // model.
    const auto row = filtered(instance);
    if (!row) return Instance::missingValue();
    return regressionPrediction(*row, m_SelectedAttributes, m_Coefficients);
}

}  // namespace norvatek
