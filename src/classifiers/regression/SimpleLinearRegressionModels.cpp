/*
 * Fits a weighted least-squares line of the class on each usable attribute in turn and keeps the
 * line with the lowest error. Training from a dataset checks it, copies it into columns and passes
 * them to the fit, which can also be called directly with a list of rows. The outcome is held in
 * the attribute pointer, its index, slope, intercept and the class mean for missing values; a null
 * pointer means a constant model. The optional statistics read that outcome, so they follow the
 * fit. Prediction, merging, the text report and the archive work from the same members.
 */
#include "classifiers/regression/SimpleLinearRegressionModels.h"

#include "classifiers/framework/ClassifierMessages.h"
#include "classifiers/regression/RegressionAnalysis.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "platform/Index.h"

namespace norvatek {

namespace {

constexpr const char* kModelTitle = "Linear Regression";
// Nominal attributes are fitted on their stored numbers in the same way as numeric ones.
bool usableKind(const InstancesDataset& header, long k) {
    const auto& attribute = *header.attributeIndex(k);
    return attribute.isNumeric() || attribute.isNominal();
}

// A power of two near the largest finite magnitude among the listed values (1 when there is none).
double powerOfTwoUnit(const std::vector<double>& values, const std::vector<long>& rows) {
    double largest = 0.0;
    for (long i : rows) {
        const double v = std::fabs(values[at(i)]);
        if (std::isfinite(v) && v > largest) largest = v;
    }
    // The exponent is rounded down, so the largest magnitude divided by the unit lies from 1 up to
    // but not including 2: for 1000 the exponent is 9, the unit 512 and the quotient about 1.95.
    return largest > 0.0 ? std::ldexp(1.0, std::ilogb(largest)) : 1.0;
}

}  // namespace

SimpleLinearRegressionModels::SimpleLinearRegressionModels() = default;
SimpleLinearRegressionModels::~SimpleLinearRegressionModels() = default;

void SimpleLinearRegressionModels::buildClassifier(const InstancesDataset& given) {
    // The old line is dropped before the checks, so a return ahead of the fit cannot leave it in
    // use for new data.
    m_attribute.reset();
    m_slope = m_intercept = 0.0;
    if (!takesClassOf(given, kNumericClass, kModelTitle)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // No rows leave the fit 0 / 0: no model (its intercept was written as no number).
    if (std::ranges::none_of(data.enumerateInstances(),
                             [](const auto& row) { return !std::isnan(row->classValue()); })) {
        // Reached for an empty dataset as well as for one in which each class value is NaN, since
        // none_of holds for an empty range.
        failTraining(kModelTitle, platform::stringWithFormat(classifiermsg::kNoRows, className(),
                                                             given.relationName()));
        return;
    }
    usableAttributes(data, kModelTitle);
    if (m_outputAdditionalStats) {
        // The formulas in RegressionAnalysis count each row once. A single weight other than 1,
        // such as 0.5, therefore ends training before the fit; with the switch off, weighted rows
        // are accepted.
        for (long i = 0; i < data.numInstances(); ++i)
            if (data.instance(i)->weight() != 1.0) {
                platform::alert(kModelTitle, "Can only compute additional statistics on unweighted data");
                return;
            }
    }
    const long n = data.numInstances();
    const long A = data.numAttributes();
    // The class gets a column too, so that k is the attribute's position in the header; the fit
    // passes over that column.
    std::vector<std::vector<double>> columns(at(A), std::vector<double>(at(n)));
    std::vector<double> y(at(n));
    std::vector<double> w(at(n));
    for (long i = 0; i < n; ++i) {
        const auto& row = *data.instance(i);
        for (long k = 0; k < A; ++k) columns[at(k)][at(i)] = row.valueIndex(k);
        y[at(i)] = row.classValue();
        w[at(i)] = row.weight();
    }
    fit(data, columns, y, w, nullptr);
    // A constant model has no attribute to build a design matrix from, so the statistics are
    // computed only when the fit chose one.
    if (m_attribute && m_outputAdditionalStats) computeAdditionalStats(data);
}

// Takes two passes per attribute, one for the means and one for the sums about them, and then
// compares the attributes by error. It replaces the attribute, index, slope, intercept and missing
// mean, but leaves the statistics members alone. The entries of rows must be valid positions in y,
// w and each column.
void SimpleLinearRegressionModels::fit(const InstancesDataset& header, const std::vector<std::vector<double>>& columns,
                                       const std::vector<double>& y, const std::vector<double>& w,
                                       const std::vector<long>* rows) {
    const long A = static_cast<long>(columns.size());
    const long classIndex = header.classIndex();
    const long count = rows ? static_cast<long>(rows->size()) : static_cast<long>(y.size());
    const auto rowAt = [rows](long r) { return rows ? (*rows)[at(r)] : r; };
    // The rows with a class value, in the order given.
    std::vector<long> used;
    used.reserve(at(count));
    double T = 0.0;
    for (long r = 0; r < count; ++r) {
        const long i = rowAt(r);
        const double yi = y[at(i)];
        // Only NaN differs from itself, so this skips rows whose class is missing.
        if (yi != yi) continue;
        used.push_back(i);
        // T is the weight of the rows with a class value, whether or not a given attribute is
        // present in them; the weight of an attribute's missing rows is found from it by
        // subtraction.
        T += w[at(i)];
    }
    // Each column and the class are taken in units of a power of two near their largest magnitude: the scaling
    // is exact, so the fit is the same, and squares of values near 1e300 or 1e-300 stay within the range of
    // numbers. The slope, intercept and means go back to the data's units at the end; the errors compared
    // between attributes share the class's unit.
    const double yUnit = powerOfTwoUnit(y, used);
    double sy = 0.0;
    for (long i : used) sy += w[at(i)] * (y[at(i)] / yUnit);
    // Attribute by attribute, so each pass reads one column after the other.
    std::vector<double> SXY(at(A), 0.0), SXX(at(A), 0.0), SYY(at(A), 0.0), SYM(at(A), 0.0), SYYM(at(A), 0.0),
        XM(at(A), 0.0), YM(at(A), 0.0), YMM(at(A), 0.0), XUnit(at(A), 1.0);
    for (long k = 0; k < A; ++k) {
        // A string or relational attribute is no line's variable (its values are positions in a list).
        if (k == classIndex || !usableKind(header, k)) continue;
        const std::vector<double>& x = columns[at(k)];
        const double xUnit = powerOfTwoUnit(x, used);
        // sx and sw gather the rows in which the attribute has a value; sym and syym gather the
        // class and its square over the rows in which it has none.
        double sx = 0.0, sw = 0.0, sym = 0.0, syym = 0.0;
        for (long i : used) {
            const double xi = x[at(i)] / xUnit;
            const double wi = w[at(i)];
            const double yi = y[at(i)] / yUnit;
            if (xi == xi) {
                sx += wi * xi;
                sw += wi;
            } else {
                sym += wi * yi;
                syym += yi * yi * wi;
            }
        }
        const double xm = sw > 0.0 ? sx / sw : 0.0;
        // The class sum of the present rows is the total less that of the missing ones: 10 in all,
        // 4 of it missing and a present weight of 3 give a mean of 2. When the present weight is 0
        // this is no usable number, but sxx then stays 0 and the choice below skips the attribute.
        const double ym = (sy - sym) / sw;
        double sxy = 0.0, sxx = 0.0, syy = 0.0;
        for (long i : used) {
            const double xi = x[at(i)] / xUnit;
            if (xi != xi) continue;
            const double wi = w[at(i)];
            const double dy = y[at(i)] / yUnit - ym;
            // Deviations are taken from the means before multiplying. Raw sums corrected
            // afterwards would lose digits when the values are large compared with their spread.
            const double dx = xi - xm;
            sxy += wi * dy * dx;
            sxx += wi * dx * dx;
            syy += wi * dy * dy;
        }
        SXY[at(k)] = sxy;
        SXX[at(k)] = sxx;
        SYY[at(k)] = syy;
        SYM[at(k)] = sym;
        SYYM[at(k)] = syym;
        XM[at(k)] = xm;
        YM[at(k)] = ym;
        // The mean class of the rows without this attribute's value, or 0 when there are no such
        // rows.
        YMM[at(k)] = T - sw > 0.0 ? sym / (T - sw) : 0.0;
        XUnit[at(k)] = xUnit;
    }
    m_attribute.reset();
    long chosen = -1;
    // Every finite error is below the start (the largest single-precision number left errors of class values
    // beyond 1e19 unchosen).
    double smallest = std::numeric_limits<double>::infinity();
    double slope = std::numeric_limits<double>::quiet_NaN();
    double intercept = slope;
    double missingMean = slope;
    for (long k = 0; k < A; ++k) {
        // A spread of 0 means the attribute is constant over the rows or has no values; dividing
        // by it would give no slope.
        if (k == classIndex || SXX[at(k)] == 0.0 || !usableKind(header, k)) continue;
        const double b = SXY[at(k)] / SXX[at(k)];
        const double a = YM[at(k)] - b * XM[at(k)];
        // Squared error of the line over the present rows plus that of the missing rows about
        // their own mean. Leaving units aside, the points (0, 1), (1, 3), (2, 2) give sxy = 1, sxx
        // = 2, syy = 2, b = 0.5 and an error of 1.5; missing rows with classes 1 and 3 add 10 - 4
        // * 2 = 2, so e = 3.5. Without the second part an attribute would gain from being missing
        // in rows that are hard to fit.
        const double e = (SYY[at(k)] - SXY[at(k)] * b) + (SYYM[at(k)] - SYM[at(k)] * YMM[at(k)]);
        // The strict comparison keeps the lowest index on a tie, and an error that is NaN never
        // wins.
        if (e < smallest) {
            smallest = e;
            chosen = k;
            // The slope is class per attribute, so it takes the ratio of the units, while the
            // intercept and the mean take the class unit alone: b = 0.5 with units 512 and 2 gives
            // a slope of 128.
            slope = b * (yUnit / XUnit[at(k)]);
            intercept = a * yUnit;
            missingMean = YMM[at(k)] * yUnit;
        }
    }
    if (chosen < 0) {
        if (!m_suppressErrorMessage) platform::logMessage(platform::LogLevel::Info, "----- no useful attribute found");
        // Index 0 is a placeholder here. Whether there is a line has to be read from m_attribute,
        // not from the index.
        m_attributeIndex = 0;
        m_slope = 0.0;
        // The constant is the weighted mean class, brought back from the scaled unit.
        m_intercept = sy / T * yUnit;
        m_classMeanForMissing = 0.0;
        return;
    }
    m_attribute = header.attributeIndex(chosen);
    m_attributeIndex = chosen;
    m_slope = slope;
    m_intercept = intercept;
    m_classMeanForMissing = missingMean;
}

// Needs a finished fit with an attribute, which it dereferences. The figures describe only the
// rows the line applies to, so rows without a class or without the chosen attribute are left out
// and n can be smaller than the dataset.
void SimpleLinearRegressionModels::computeAdditionalStats(const InstancesDataset& data) {
    auto rows = InstancesDataset::createFrom(data, data.numInstances());
    for (long i = 0; i < data.numInstances(); ++i) {
        const auto& row = *data.instance(i);
        if (!row.classIsMissing() && !row.isMissing(m_attributeIndex)) rows->add(row);
    }
    const long n = rows->numInstances();
    // Slope and intercept use up two degrees of freedom, so 10 complete rows leave 8.
    m_df = n - 2;
    const auto se = RegressionAnalysis::calculateStdErrorOfCoefChosen(*rows, *m_attribute, m_slope, m_intercept, m_df);
    // A failed inversion is recorded as errors of 0, and the t statistics below then divide by 0.
    m_seSlope = se ? (*se)[0] : 0.0;
    m_seIntercept = se ? (*se)[1] : 0.0;
    // The coefficients stand in the order of the standard errors, slope before intercept.
    const auto t = RegressionAnalysis::calculateTStats({m_slope, m_intercept}, se, 2);
    m_tstatSlope = t[0];
    m_tstatIntercept = t[1];
    const double ssr = RegressionAnalysis::calculateSSR(*rows, *m_attribute, m_slope, m_intercept);
    m_rsquared = RegressionAnalysis::calculateRSquared(*rows, ssr);
    // The 2 counts the slope and the constant. R^2 = 0.5 over 10 rows gives an adjusted value of 1
    // - 9 * 0.5 / 8 = 0.4375 and an F statistic of 0.5 / (0.5 / 8) = 8.
    m_rsquaredAdj = RegressionAnalysis::calculateAdjRSquared(m_rsquared, n, 2);
    m_fstat = RegressionAnalysis::calculateFStat(m_rsquared, n, 2);
}

double SimpleLinearRegressionModels::classifyInstance(const Instance& instance) {
    // This test comes before the one for missing values, so a constant model answers for any row
    // without an alert.
    if (!m_attribute) return m_intercept;
    if (instance.isMissing(m_attributeIndex)) {
        platform::alert(kModelTitle, "SimpleLinearRegression: No missing values!");
        return std::numeric_limits<double>::quiet_NaN();
    }
    return m_intercept + m_slope * instance.valueIndex(m_attributeIndex);
}

void SimpleLinearRegressionModels::addModel(const SimpleLinearRegressionModels& other) {
    // The check applies only once this model has an attribute; before that it takes over the
    // other's.
    if (m_attribute && other.m_attributeIndex != m_attributeIndex) {
        const std::string mine = m_attribute->name();
        const std::string theirs = other.m_attribute ? other.m_attribute->name() : std::string("(null)");
        platform::alert(kModelTitle, platform::stringWithFormat("Could not add models. %ld %ld %@ %@ %lf %lf %lf %lf",
                                                           m_attributeIndex, other.m_attributeIndex, mine, theirs,
                                                           m_slope, other.m_slope, m_intercept, other.m_intercept));
        return;
    }
    m_attributeIndex = other.m_attributeIndex;
    m_attribute = other.m_attribute;
    // Two lines on the same x add up term by term: 1 + 2x and 0.5 - 0.5x make 1.5 + 1.5x. A
    // constant held before the first merge stays as part of the intercept.
    m_slope += other.m_slope;
    m_intercept += other.m_intercept;
}

std::vector<double> SimpleLinearRegressionModels::computeMeans(const InstancesDataset& data) {
    const long A = data.numAttributes();
    std::vector<double> sums(at(A), 0.0);
    std::vector<double> weights(at(A), 0.0);
    for (long i = 0; i < data.numInstances(); ++i) {
        const auto& row = *data.instance(i);
        if (row.classIsMissing()) continue;
        for (long k = 0; k < A; ++k) {
            if (row.isMissing(k)) continue;
            sums[at(k)] += row.weight() * row.valueIndex(k);
            // Each attribute has its own weight total, because a row may lack one value and hold
            // the others. Values 2 and 6 with weights 1 and 3 give 20 / 4 = 5.
            weights[at(k)] += row.weight();
        }
    }
    for (long k = 0; k < A; ++k) sums[at(k)] = weights[at(k)] > 0.0 ? sums[at(k)] / weights[at(k)] : 0.0;
    return sums;
}

std::optional<std::string> SimpleLinearRegressionModels::toString() const {
    if (!m_attribute) return platform::stringWithFormat("Predicting constant %f", m_intercept) + "\n";
    const std::string& name = m_attribute->name();
    std::string text = platform::stringWithFormat("Linear regression on %@\n\n", name);
    text += platform::stringWithFormat("%@ * %@", Utilities::doubleToString(m_slope, 2), name);
    // The sign is part of the literal text, so a negative intercept is printed by its magnitude;
    // otherwise its minus sign would appear twice.
    if (m_intercept > 0.0) text += platform::stringWithFormat("+ %@", Utilities::doubleToString(m_intercept, 2));
    else text += platform::stringWithFormat(" - %@", Utilities::doubleToString(std::fabs(m_intercept), 2));
    text += platform::stringWithFormat("\n\nPredicting %@ if attribute value is missing.",
                                       Utilities::doubleToString(m_classMeanForMissing, 2));
    if (m_outputAdditionalStats) {
        // The first column is as wide as the longer of the name and the 8 letters of the heading,
        // plus 3: a name of 12 characters gives 15.
        const long n = std::max(static_cast<long>(name.size()), 8L) + 3;
        text += platform::stringWithFormat("\n\nRegression Analysis:\n\n%@  Coefficient     SE of Coef        t-Stat",
                                           Utilities::padRight("Variable", n));
        text += platform::stringWithFormat("\n%@", Utilities::padRight(name, n));
        text += Utilities::doubleToString(m_slope, 12, 4);
        text += "   " + Utilities::doubleToString(m_seSlope, 12, 5);
        text += "   " + Utilities::doubleToString(m_tstatSlope, 12, 5);
        // The leading line break takes one place in the padded string, so the width is one more to
        // keep this row level with the one above.
        text += Utilities::padRight("\nconst", n + 1) + Utilities::doubleToString(m_intercept, 12, 4);
        text += "   " + Utilities::doubleToString(m_seIntercept, 12, 5);
        text += "   " + Utilities::doubleToString(m_tstatIntercept, 12, 5);
        text += platform::stringWithFormat("\n\nDegrees of freedom = %ld", m_df);
        text += "\nR^2 value = " + Utilities::doubleToString(m_rsquared, 5);
        text += "\nAdjusted R^2 = " + Utilities::doubleToString(m_rsquaredAdj, 5);
        text += "\nF-statistic =  " + Utilities::doubleToString(m_fstat, 5);
    }
    return text + "\n";
}

std::vector<Option> SimpleLinearRegressionModels::listOptions() const {
    std::vector<Option> options{Option("\tOutput additional statistics.", "additional-stats", 0, "-additional-stats")};
    for (auto& option : AbstractClassifier::listOptions()) options.push_back(option);
    return options;
}

void SimpleLinearRegressionModels::setOptions(std::vector<std::string>& options) {
    // Parsing works on a copy, so the caller's list is left as it was.
    std::vector<std::string> own = options;
    setOutputAdditionalStats(Utilities::getFlag("additional-stats", own));
    AbstractClassifier::setOptions(own);
    // The answers to these two lookups are not used; they come before the check of what remains in
    // the list.
    Utilities::getFlag("output-debug-info", own);
    Utilities::getFlag("do-not-check-capabilities", own);
    Utilities::checkForRemainingOptions(own);
}

std::vector<std::string> SimpleLinearRegressionModels::getOptions() const {
    std::vector<std::string> options;
    // This is the spelling that listOptions gives, and setOptions looks for the same name without
    // the dash.
    if (m_outputAdditionalStats) options.emplace_back("-additional-stats");
    for (auto& option : AbstractClassifier::getOptions()) options.push_back(option);
    return options;
}

void SimpleLinearRegressionModels::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_attribute, "Attribute");
    coder.encodeInt(m_attributeIndex, "AttributeIndex");
    coder.encodeDouble(m_slope, "Slope");
    coder.encodeDouble(m_intercept, "Intercept");
    coder.encodeBool(m_suppressErrorMessage, "SuppressErrorMessage");
    coder.encodeDouble(static_cast<double>(m_df), "df");
    coder.encodeDouble(m_seSlope, "seSlope");
    // The keys are the archive format. This spelling is the one initWithCoder asks for, so
    // changing it on one side alone would lose the value.
    coder.encodeDouble(m_seIntercept, "seIntecept");
    coder.encodeDouble(m_tstatSlope, "tstatSlope");
    coder.encodeDouble(m_tstatIntercept, "tstatIntercept");
    coder.encodeDouble(m_rsquared, "RSquared");
    coder.encodeDouble(m_rsquaredAdj, "RSquaredAdjusted");
    coder.encodeDouble(m_fstat, "FStat");
    // Prediction of rows without the attribute's value and the statistics switch travel too.
    coder.encodeDouble(m_classMeanForMissing, "ClassMeanForMissing");
    coder.encodeBool(m_outputAdditionalStats, "OutputAdditionalStats");
}

void SimpleLinearRegressionModels::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_attribute = coder.decodeObjectOfClass<AttributeProperties>("Attribute");
    m_attributeIndex = static_cast<long>(coder.decodeIntInRange("AttributeIndex", 0, std::numeric_limits<int>::max()));
    // The row's value is read at this index: it is the chosen attribute's.
    coder.require(!m_attribute || m_attributeIndex == m_attribute->index(), "AttributeIndex",
                  "is not the index of the model's attribute");
    m_slope = coder.decodeFinite("Slope");
    m_intercept = coder.decodeFinite("Intercept");
    m_suppressErrorMessage = coder.decodeBool("SuppressErrorMessage");
    m_df = static_cast<long>(coder.decodeIntInRange("df", std::numeric_limits<long>::min(), std::numeric_limits<long>::max()));
    // Statistics can properly be NaN, their value before any are computed, or infinite, as a t
    // statistic over an error of 0 is. They are read by decodeDouble, while slope and intercept go
    // through decodeFinite.
    m_seSlope = coder.decodeDouble("seSlope");
    m_seIntercept = coder.decodeDouble("seIntecept");
    m_tstatSlope = coder.decodeDouble("tstatSlope");
    m_tstatIntercept = coder.decodeDouble("tstatIntercept");
    m_rsquared = coder.decodeDouble("RSquared");
    m_rsquaredAdj = coder.decodeDouble("RSquaredAdjusted");
    m_fstat = coder.decodeDouble("FStat");
    // These two keys may be absent from an archive; the member then keeps the value it already
    // has, which in a new object is 0 for the mean and false for the switch.
    if (coder.containsValueForKey("ClassMeanForMissing")) m_classMeanForMissing = coder.decodeDouble("ClassMeanForMissing");
    if (coder.containsValueForKey("OutputAdditionalStats")) m_outputAdditionalStats = coder.decodeBool("OutputAdditionalStats");
}

}  // namespace norvatek
