#include "classifiers/regression/PaceRegression.h"

#include "classifiers/regression/MixtureDistribution.h"
#include "classifiers/regression/OptionNumberText.h"
#include "classifiers/regression/PaceMatrix.h"
#include "classifiers/regression/RegressionMessages.h"
#include "matrix/LimitedPivotQR.h"
#include "matrix/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace norvatek {

namespace {

// The largest threshold a whole number of the learner holds: the largest double below 2^63.
constexpr double kLargestThreshold = 9223372036854774784.0;

// The option word of each estimator code.
constexpr std::array<const char*, 11> kEstimatorWords = {"ols",   "eb",    "nested", "subset", "pace2", "pace4",
                                                         "pace6", "olsc", "aic",    "bic",    "ric"};

const char* const kEstimatorLines[] = {
    "eb -- Empirical Bayes estimator for noraml mixture (default)",
    "nested -- Optimal nested model selector for normal mixture",
    "subset -- Optimal subset selector for normal mixture",
    "pace2 -- PACE2 for Chi-square mixture",
    "pace4 -- PACE4 for Chi-square mixture",
    "pace6 -- PACE6 for Chi-square mixture",
    "",
    "ols -- Ordinary least squares estimator",
    "aic -- AIC estimator",
    "bic -- BIC estimator",
    "ric -- RIC estimator",
    "olsc -- Ordinary least squares subset selector with a threshold",
};

bool isBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

}  // namespace

const std::shared_ptr<const TagSet>& PaceRegression::TAGS_ESTIMATOR() {
    static const std::shared_ptr<const TagSet> tags = [] {
        static const char* const readable[] = {
            "Ordinary Least Squares", "Empirical Bayes", "Nested Model Selector", "Subset Selector",
            "PACE2", "PACE4", "PACE6", "Ordinary Least Squares ", "AIC", "BIC", "RIC"};
        auto set = std::make_shared<TagSet>();
        for (long k = 1; k <= 11; ++k) (*set)[k] = std::make_shared<Tag>(k - 1, readable[k - 1]);
        return std::shared_ptr<const TagSet>(std::move(set));
    }();
    return tags;
}

namespace {

// A power of two near the largest finite magnitude among the values (1 when there is none).
double powerOfTwoUnit(const std::vector<double>& values) {
    double largest = 0.0;
    for (const double v : values)
        if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
    return largest > 0.0 ? std::ldexp(1.0, std::ilogb(largest)) : 1.0;
}

}  // namespace

PaceRegression::PaceRegression() = default;
PaceRegression::~PaceRegression() = default;

// ---- Training ----------------------------------------------------------------------------------------------

void PaceRegression::buildClassifier(const InstancesDataset& given) {
    m_Model.reset();
    m_Coefficients.reset();
    m_Aliased.clear();
    // The design takes every attribute's values as numbers (the learner applies no filter): a string or
    // relational attribute, whose values are positions in a list, is refused.
    if (!takesClassOf(given, kNumericClass, regressionmsg::kPaceError) ||
        !takesAttributeKindsOf(given, regressionmsg::kPaceError))
        return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // The learner keeps its own training data: the rows with a class value.
    auto model = data.copy();
    model->deleteWithMissingClass();
    if (model->classIndex() < 0) return;
    const long classIndex = model->classIndex();
    // A fit the data cannot give leaves no model: a missing value (the learner applies no filter), no more
    // rows than parameters (no residual row to estimate the noise level from, every coefficient 0/0).
    for (const auto& row : model->enumerateInstances())
        if (missingOutsideClass(*row, classIndex)) {
            failTraining(regressionmsg::kPaceError, regressionmsg::kPaceMissingValues);
            return;
        }
    const long rows = model->numInstances();
    const long parameters = model->numAttributes();
    if (rows <= parameters) {
        failTraining(regressionmsg::kPaceError,
                     platform::stringWithFormat(regressionmsg::kPaceTooFewRows, rows, parameters));
        return;
    }
    platform::setMessage("Pace regression: fitting");
    Matrix X = getTransformedDataMatrix(*model, classIndex);
    const long n = X.getRowDimension();
    const long p = X.getColumnDimension();
    // Each column and the class in units of a power of two near their largest magnitude: the fit is the same
    // (every rotation and every column's share of the response are unchanged by such a scaling, and the
    // coefficients go back to the data's units below), and the squares of values near 1e300 or 1e-300 stay
    // numbers, as do the thresholds under which a column counts as having nothing left.
    std::vector<double> y = model->attributeToDoubleArray(classIndex);
    const double yUnit = powerOfTwoUnit(y);
    for (double& v : y) v /= yUnit;
    // Each column but the constant one is first taken about its mean: the constant column takes up the
    // means, so the rotated response and the fit are those of the columns as they are. A column counted
    // from a far origin (a time in seconds, a value plus 1e7) kept its spread only in its last digits,
    // which the rotation by the constant column lost: the column passed for a copy of it and was left out,
    // or the fit kept the constant alone.
    std::vector<double> units(static_cast<std::size_t>(p), 1.0), means(static_cast<std::size_t>(p), 0.0);
    for (long j = 0; j < p; ++j) {
        std::vector<double> column(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) column[static_cast<std::size_t>(i)] = X.get(i, j);
        if (j > 0 && n > 0) {
            const double unit = powerOfTwoUnit(column);
            double sum = 0.0;
            for (const double v : column) sum += v / unit;
            const double mean = sum / static_cast<double>(n) * unit;
            means[static_cast<std::size_t>(j)] = mean;
            for (double& v : column) v -= mean;
        }
        units[static_cast<std::size_t>(j)] = powerOfTwoUnit(column);
        for (long i = 0; i < n; ++i) X.set(i, j, column[static_cast<std::size_t>(i)] / units[static_cast<std::size_t>(j)]);
    }
    // A column that copies columns before it is left out of the fit (its coefficient 0), as a least-squares
    // fit leaves it: the estimates are those of the design without it.
    const std::vector<long> aliased = aliasedColumnsOf(X);
    std::vector<double> coefficients;
    if (aliased.empty()) {
        coefficients = pace(X, y);
    } else {
        std::vector<long> kept;
        for (long j = 0; j < p; ++j)
            if (std::find(aliased.begin(), aliased.end(), j) == aliased.end()) kept.push_back(j);
        const std::vector<double> fitted = pace(X.getMatrix(0, n - 1, kept), y);
        coefficients.assign(static_cast<std::size_t>(p), 0.0);
        for (std::size_t k = 0; k < kept.size() && k < fitted.size(); ++k)
            coefficients[static_cast<std::size_t>(kept[k])] = fitted[k];
    }
    for (std::size_t j = 0; j < coefficients.size() && j < units.size(); ++j)
        coefficients[j] = coefficients[j] * yUnit / units[j];
    // The constant of the columns as they are: the one of the centred columns less what their means add.
    for (std::size_t j = 1; j < coefficients.size() && j < means.size(); ++j)
        if (coefficients[j] != 0.0) coefficients[0] -= coefficients[j] * means[j];
    if (!std::ranges::all_of(coefficients, [](double c) { return std::isfinite(c); })) {
        failTraining(regressionmsg::kPaceError, regressionmsg::kPaceNotFinite);
        return;
    }
    m_Model = model;
    m_ClassIndex = classIndex;
    m_Aliased = aliased;
    m_Coefficients = std::move(coefficients);
}

std::optional<std::vector<double>> PaceRegression::getCoefficients() const {
    if (!m_Coefficients || m_Aliased.empty()) return m_Coefficients;
    std::vector<double> fitted;
    for (std::size_t j = 0; j < m_Coefficients->size(); ++j)
        if (std::find(m_Aliased.begin(), m_Aliased.end(), static_cast<long>(j)) == m_Aliased.end())
            fitted.push_back((*m_Coefficients)[j]);
    return fitted;
}

Matrix PaceRegression::getTransformedDataMatrix(const InstancesDataset& data, long classIndex) {
    const long n = data.numInstances();
    const long p = data.numAttributes();
    Matrix X(n, p);
    for (long i = 0; i < n; ++i) {
        const auto& row = *data.instance(i);
        X.set(i, 0, 1.0);
        long column = 1;
        for (long a = 0; a < p; ++a)
            if (a != classIndex) X.set(i, column++, row.valueIndex(a));
    }
    return X;
}

std::vector<double> PaceRegression::pace(const Matrix& matrixX, const std::vector<double>& y) {
    PaceMatrix X(matrixX);
    PaceMatrix Y = PaceMatrix::column(y);
    const long n = X.getRowDimension();
    const long p = X.getColumnDimension();
    PaceMatrix::ColumnList pvt(static_cast<std::size_t>(p));
    for (long j = 0; j < p; ++j) pvt[static_cast<std::size_t>(j)] = j;

    X.lsqrSelection(Y, pvt, 1);
    X.positiveDiagonal(Y, pvt);
    const long k = static_cast<long>(pvt.size());

    // The residual part of the rotated response lies in the rows hidden below the rank.
    double residual = 0.0;
    for (long i = k; i < n; ++i) residual += Y.get(i, 0) * Y.get(i, 0);
    const double sigma = std::sqrt(residual / static_cast<double>(n - k));
    std::vector<double> d(static_cast<std::size_t>(k));
    for (long i = 0; i < k; ++i) d[static_cast<std::size_t>(i)] = Y.get(i, 0) / sigma;

    std::vector<double> r;
    // Without noise (an exact fit) there is nothing to re-estimate: the coordinates stand as they are.
    // Without residual rows the noise level is not a number and so are the coefficients; the mixtures
    // are not fitted to such values.
    const bool exact = sigma == 0.0;
    const long estimator = exact || sigma != sigma ? OLS : paceEstimator;
    switch (estimator) {
    case EB:
    case NESTED:
    case SUBSET: {
        NormalMixture mixture;
        mixture.fit(d, 1);
        r = estimator == EB       ? mixture.empiricalBayesEstimate(d)
            : estimator == NESTED ? mixture.nestedEstimate(d)
                                  : mixture.subsetEstimate(d);
        break;
    }
    case PACE2:
    case PACE4:
    case PACE6: {
        std::vector<double> squares;
        for (double v : d) squares.push_back(v * v);
        ChiSquareMixture mixture;
        mixture.fit(squares, 1);
        const auto e = estimator == PACE2   ? mixture.pace2(squares)
                       : estimator == PACE4 ? mixture.pace4(squares)
                                            : mixture.pace6(squares);
        for (std::size_t i = 0; i < d.size(); ++i) {
            const double sign = d[i] > 0.0 ? 1.0 : d[i] < 0.0 ? -1.0 : 0.0;
            r.push_back(std::sqrt(e[i]) * sign);
        }
        break;
    }
    case OLSC:
    case AIC:
    case BIC:
    case RIC: {
        if (estimator == AIC) olscThreshold = 2;
        else if (estimator == BIC) olscThreshold = static_cast<long>(std::trunc(std::log(static_cast<double>(n))));
        else if (estimator == RIC)
            olscThreshold = static_cast<long>(std::trunc(2.0 * std::log(static_cast<double>(p))));
        r = d;
        const double root = std::sqrt(static_cast<double>(olscThreshold));
        for (double& v : r)
            if (root > std::fabs(v)) v = 0.0;
        break;
    }
    default:
        r = d;
        break;
    }

    PaceMatrix c(k, 1);
    for (long i = 0; i < k; ++i) c.set(i, 0, exact ? Y.get(i, 0) : sigma * r[static_cast<std::size_t>(i)]);
    X.rsolve(c, pvt, k);
    std::vector<double> coefficients(static_cast<std::size_t>(p), 0.0);
    for (long i = 0; i < k; ++i) coefficients[static_cast<std::size_t>(pvt[static_cast<std::size_t>(i)])] = c.get(i, 0);
    return coefficients;
}

// ---- Prediction and model text -----------------------------------------------------------------------------

double PaceRegression::classifyInstance(const Instance& instance) {
    if (!m_Coefficients) {
        platform::alert(regressionmsg::kPaceError, regressionmsg::kPaceNoModel);
        return 0.0;
    }
    if (missingOutsideClass(instance, m_ClassIndex)) {
        platform::alert(regressionmsg::kPaceError, regressionmsg::kPaceMissingValues);
        return 0.0;
    }
    return regressionPrediction(instance, *m_Coefficients);
}

double PaceRegression::regressionPrediction(const Instance& instance, const std::vector<double>& coefficients) const {
    double result = coefficients.empty() ? 0.0 : coefficients[0];
    std::size_t column = 1;
    for (long a = 0; a < instance.numAttributes() && column < coefficients.size(); ++a)
        if (a != m_ClassIndex) result += coefficients[column++] * instance.valueIndex(a);
    return result;
}

bool PaceRegression::checkForMissing(const Instance& instance, const InstancesDataset& data) const {
    return missingOutsideClass(instance, data.classIndex());
}

bool PaceRegression::missingOutsideClass(const Instance& instance, long classIndex) {
    for (long a = 0; a < instance.numAttributes(); ++a)
        if (a != classIndex && instance.isMissing(a)) return true;
    return false;
}

std::optional<std::string> PaceRegression::toString() const {
    if (!m_Coefficients || !m_Model) return std::string(regressionmsg::kPaceNoModelText);
    const auto& coefficients = *m_Coefficients;
    std::string text = "\nPace Regression Model\n\n";
    text += platform::stringWithFormat("%@ =\n\n", m_Model->attributeIndex(m_ClassIndex)->name());
    text += " \n";
    std::size_t column = 1;
    for (long a = 0; a < m_Model->numAttributes() && column < coefficients.size(); ++a) {
        if (a == m_ClassIndex) continue;
        const double coefficient = coefficients[column++];
        if (coefficient == 0.0) continue;
        text += Utilities::doubleToString(coefficient, 12, 4) + " * ";
        text += platform::stringWithFormat("%@ +\n", m_Model->attributeIndex(a)->name());
    }
    text += Utilities::doubleToString(coefficients.empty() ? 0.0 : coefficients[0], 12, 4);
    if (!m_Aliased.empty()) {
        // Design column j >= 1 is the j-th attribute other than the class.
        text += std::string("\n") + matrixmsg::kOmittedCollinear;
        for (const long j : m_Aliased) {
            long column = 0;
            for (long a = 0; a < m_Model->numAttributes(); ++a)
                if (a != m_ClassIndex && ++column == j) text += " " + m_Model->attributeIndex(a)->name();
        }
    }
    return text;
}

// ---- Options -----------------------------------------------------------------------------------------------

std::vector<Option> PaceRegression::listOptions() const {
    std::string estimators = "\tThe estimator can be one of the following:\n";
    for (const char* line : kEstimatorLines) estimators += std::string("\t") + line + "\n";
    return {Option("\tProduce debugging output.\n\t(default no debugging output)", "D", 0, "-D"),
            Option(estimators, "E", 1, "-E <estimator>"),
            Option("\tThreshold value for the OLSC estimator", "S", 1, "-S <threshold value>")};
}

std::string PaceRegression::estimatorTipText() const {
    std::string text = "The estimator to use.\n\n";
    for (const char* line : kEstimatorLines) {
        const std::string entry(line);
        if (entry.empty()) text += "\n";
        else text += (entry.rfind("olsc", 0) == 0 ? "" : " ") + entry + "\n";
    }
    return text;
}

void PaceRegression::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused option leaves the learner as it was. An unknown
    // estimator is no refusal: it is named in an alert and the estimator stays as it was.
    const bool unchecked = takeCapabilityFlag(options);
    const bool debug = Utilities::getFlag("D", options);
    const auto word = Utilities::getOption("E", options);
    long estimator = paceEstimator;
    if (!word || word->empty()) {
        estimator = EB;
    } else {
        bool known = false;
        for (std::size_t code = 0; code < kEstimatorWords.size(); ++code)
            if (*word == kEstimatorWords[code]) {
                estimator = static_cast<long>(code);
                known = true;
            }
        if (!known)
            platform::alert(regressionmsg::kPaceError, platform::stringWithFormat(regressionmsg::kUnknownEstimator, *word));
    }
    const auto thresholdText = Utilities::getOption("S", options);
    std::optional<double> threshold;
    if (thresholdText && !isBlank(*thresholdText))
        threshold = numberOptionValue("S", *thresholdText, 0.0, kLargestThreshold);
    setDebug(debug);
    paceEstimator = estimator;
    if (threshold) setThreshold(*threshold);
    m_DoNotCheckCapabilities = unchecked;
}

std::vector<std::string> PaceRegression::getOptions() const {
    std::vector<std::string> options;
    if (getDebug()) options.emplace_back("-D");
    const bool known = paceEstimator >= 0 && paceEstimator < static_cast<long>(kEstimatorWords.size());
    options.push_back(std::string("-E ") + (known ? kEstimatorWords[static_cast<std::size_t>(paceEstimator)] : "eb"));
    if (paceEstimator == OLSC) options.push_back(platform::stringWithFormat("-S %ld", olscThreshold));
    appendCapabilityFlag(options);
    return options;
}

SelectedTag PaceRegression::getEstimator() const {
    SelectedTag tag;
    tag.selectedTag(paceEstimator, TAGS_ESTIMATOR());
    return tag;
}

void PaceRegression::setEstimator(const SelectedTag& estimator) {
    if (!estimator.getTags() || !sameTagSets(*estimator.getTags(), *TAGS_ESTIMATOR())) return;
    if (const auto selected = estimator.getSelectedTag()) paceEstimator = selected->getID();
}

void PaceRegression::setThreshold(double threshold) {
    // The threshold is a whole number: a value whose whole part no integer holds changes nothing.
    if (threshold >= -kLargestThreshold && threshold <= kLargestThreshold)
        olscThreshold = static_cast<long>(std::trunc(threshold));
}

// ---- Keyed archive -----------------------------------------------------------------------------------------

void PaceRegression::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_Model, "Model");
    coder.encodeInt(m_ClassIndex, "ClassIndex");
    coder.encodeInt(paceEstimator, "PaceEstimator");
    coder.encodeInt(olscThreshold, "OlscThreshold");
    if (m_Coefficients) coder.encodeDoubles(*m_Coefficients, "Coefficients");
    std::vector<int> aliased(m_Aliased.begin(), m_Aliased.end());
    coder.encodeInts(aliased, "AliasedColumns");
    coder.encodeBool(m_Debug, "Debud");
    coder.encodeObject(m_NominalToBinary, "NominalToBinary");
    coder.encodeObject(m_ReplaceMissingValues, "ReplaceMissingValues");
}

void PaceRegression::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Model = coder.decodeObjectOfClass<InstancesDataset>("Model");
    if (coder.containsValueForKey("ClassIndex")) m_ClassIndex = coder.decodeInt("ClassIndex");
    if (coder.containsValueForKey("PaceEstimator")) paceEstimator = coder.decodeInt("PaceEstimator");
    if (coder.containsValueForKey("OlscThreshold")) olscThreshold = coder.decodeInt("OlscThreshold");
    m_Coefficients.reset();
    if (coder.containsValueForKey("Coefficients")) m_Coefficients = coder.decodeFinites("Coefficients");
    m_Aliased.clear();
    if (coder.containsValueForKey("AliasedColumns"))
        for (int j : coder.decodeInts("AliasedColumns"))
            if (j >= 0 && m_Coefficients && j < static_cast<long>(m_Coefficients->size())) m_Aliased.push_back(j);
    m_Debug = coder.decodeBool("Debud");
    m_NominalToBinary = coder.decodeObjectOfClass<NominalToBinary>("NominalToBinary");
    m_ReplaceMissingValues = coder.decodeObjectOfClass<ReplaceMissingValues>("ReplaceMissingValues");
}

}  // namespace norvatek
