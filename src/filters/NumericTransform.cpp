/*
 * Applies one named formula to the numeric values in a column range, row by row. setInputFormat
 * resolves the name and decides whether statistics are still needed. If not, input converts and
 * queues a row at once; if so, input buffers rows until batchFinished computes the statistics and
 * converts them together. Both paths meet in convertInstance, which calls transformed for the
 * arithmetic. setInputFormat has to succeed before rows are given, since it sets the formula, the
 * upper bound of the range and the buffering mode.
 */
#include "filters/NumericTransform.h"

#include "data/core/Utilities.h"
#include "filters/Messages.h"
#include "filters/RangeArchive.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

NumericTransform::NumericTransform() = default;

// Names match exactly, colon included: "abs" without it gives nullopt, which setInputFormat
// answers with an alert and false. "raise:toPower:" takes no exponent here, so -3 becomes 9.
std::optional<NumericTransform::Method> NumericTransform::methodNamed(std::string_view name) {
    if (name == "abs:") return Method::Abs;
    if (name == "sqrt:") return Method::Sqrt;
    if (name == "log:") return Method::Log10;
    if (name == "ln:") return Method::Ln;
    if (name == "exp:") return Method::Exp;
    if (name == "raise:toPower:") return Method::Square;
    if (name == "(x-mean)/stddev:") return Method::StandardScore;
    if (name == "(x-mean)/(max-mean):") return Method::MeanOverMaxMean;
    if (name == "(x-min)/(max-min):") return Method::MinMax;
    return std::nullopt;
}

bool NumericTransform::needsStatistics(Method method) {
    return method == Method::StandardScore || method == Method::MeanOverMaxMean || method == Method::MinMax;
}

// Both refusals return before Filter::setInputFormat is called, so a bad method name changes
// neither the input header nor the formula in use.
bool NumericTransform::setInputFormat(const InstancesDataset& instanceInfo) {
    if (!m_Method || m_Method->empty()) {
        platform::alert(filtermsg::kNumericTransformTitle, filtermsg::kNoMethod);
        return false;
    }
    const auto method = methodNamed(*m_Method);
    if (!method) {
        platform::alert(filtermsg::kNumericTransformTitle, platform::stringWithFormat(filtermsg::kUnknownMethod, *m_Method));
        return false;
    }
    m_MethodInUse = *method;
    Filter::setInputFormat(instanceInfo);
    m_Cols.setUpper(instanceInfo.numAttributes() - 1);
    setOutputFormat(&instanceInfo);
    // Statistics given earlier through summaryStats are used if they cover this header. Formulas
    // that need none do not buffer.
    m_StatisticsFromBatch = needsStatistics(m_MethodInUse) && !statisticsCover(instanceInfo);
    return true;
}

// Replaces the earlier statistics as a whole. Clearing the flag makes input convert rows directly
// from then on.
void NumericTransform::summaryStats(const InstancesDataset& data) {
    m_attStats.clear();
    for (long j = 0; j < data.numAttributes(); ++j) m_attStats.push_back(data.attributeStats(j));
    m_StatisticsFromBatch = false;
}

// Compares counts only, so the data given to summaryStats must have its attributes in the same
// order as the header.
bool NumericTransform::statisticsCover(const InstancesDataset& header) const {
    return static_cast<long>(m_attStats.size()) >= header.numAttributes();
}

// For a statistics-based formula m_attStats needs an entry at this position; an attribute without
// numeric statistics yields missing. With the values 1, 2 and 6 (mean 3), MinMax turns 2 into
// (2-1)/(6-1) = 0.2 and MeanOverMaxMean turns 6 into (6-3)/(6-3) = 1.
double NumericTransform::transformed(long position, double x) const {
    const Stats* s = nullptr;
    if (needsStatistics(m_MethodInUse)) {
        const auto& stats = m_attStats[static_cast<std::size_t>(position)].numericStats();
        if (!stats) return Instance::missingValue();
        s = &*stats;
    }
    switch (m_MethodInUse) {
        case Method::Abs: return std::fabs(x);
        case Method::Sqrt: return std::sqrt(x);
        case Method::Log10: return std::log10(x);
        case Method::Ln: return std::log(x);
        case Method::Exp: return std::exp(x);
        case Method::Square: return x * x;
        case Method::StandardScore: return (x - s->mean) / s->stdDev;
        case Method::MeanOverMaxMean: return (x - s->mean) / (s->max - s->mean);
        case Method::MinMax: return (x - s->min) / (s->max - s->min);
    }
    return x;
}

void NumericTransform::convertInstance(const Instance& instance) {
    std::vector<double> values = instance.toDoubleArray();
    // The shorter length bounds the loop, so a short row is not read past its end and surplus
    // values of a long row pass unchanged.
    const long n = std::min<long>(static_cast<long>(values.size()), m_InputFormat->numAttributes());
    for (long j = 0; j < n; ++j) {
        double& x = values[static_cast<std::size_t>(j)];
        if (std::isnan(x) || !m_Cols.isInRange(j) || !m_InputFormat->attributeIndex(j)->isNumeric()) continue;
        const double result = transformed(j, x);
        // Catches the logarithm of 0 (minus infinity), the square root of -1 (NaN) and a constant
        // column under MinMax, where 0/0 gives NaN.
        x = std::isfinite(result) ? result : Instance::missingValue();
    }
    auto row = Instance::make(instance.weight(), std::move(values));
    row->setDataset(instance.dataset());
    push(std::move(row));
}

bool NumericTransform::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kTransformInputTitle, filtermsg::kNoInputInstanceFormat)) return false;
    startBatchIfNew();
    if (m_StatisticsFromBatch) {
        bufferInput(instance);
        return false;
    }
    convertInstance(instance);
    return true;
}

bool NumericTransform::batchFinished() {
    if (m_StatisticsFromBatch && m_InputFormat) {
        auto batch = takeBufferedBatch();
        // Has to come before the conversion, because transformed reads m_attStats. It also clears
        // m_StatisticsFromBatch, so rows of later batches are converted on arrival with the
        // statistics of this batch.
        summaryStats(*batch);
        for (const auto& row : batch->enumerateInstances()) convertInstance(*row);
    }
    return Filter::batchFinished();
}

std::vector<Option> NumericTransform::listOptions() const {
    return {Option("\tSpecify list of columns to transform. First and last are\n\tvalid indexes. (default none)", "R",
                   1, "-R <index1,index2-index4,...>"),
            Option("\tInvert matching sense (i.e. transform every column except the listed ones)", "V", 0, "-V"),
            Option("\tSets the class containing transformation method.\n\t(not used by the transformation)", "C", 1,
                   "-C <expression>"),
            Option("\tSets the method. (default abs)", "M", 1, "-M<string>")};
}

// Without -R the range becomes empty and without -V inversion is switched off, while an absent or
// empty -C or -M keeps the current name.
void NumericTransform::setOptions(std::vector<std::string>& options) {
    Filter::setOptions(options);
    setAttributeIndices(Utilities::getOption("R", options).value_or(""));
    setInvertSelection(Utilities::getFlag("V", options));
    if (const auto name = Utilities::getOption("C", options); name && !name->empty()) setClassName(*name);
    if (const auto method = Utilities::getOption("M", options); method && !method->empty()) setMethodName(*method);
    reapplyInputFormat();
}

std::vector<std::string> NumericTransform::getOptions() const {
    std::vector<std::string> options;
    if (getInvertSelection()) options.push_back("-V");
    if (const auto range = getAttributeIndices(); !range.empty()) options.push_back("-R " + range);
    if (m_Class) options.push_back("-C " + *m_Class);
    if (m_Method) options.push_back("-M " + *m_Method);
    return options;
}

void NumericTransform::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(&m_Cols, "Cols");
    if (m_Class) coder.encodeString(*m_Class, "Class");
    if (m_Method) coder.encodeString(*m_Method, "Method");
    Filter::encodeWithCoder(coder);
}

void NumericTransform::initWithCoder(platform::KeyedUnarchiver& coder) {
    restoreRange(coder, "Cols", m_Cols);
    m_Class.reset();
    if (coder.containsValueForKey("Class")) m_Class = coder.decodeString("Class");
    m_Method.reset();
    if (coder.containsValueForKey("Method")) m_Method = coder.decodeString("Method");
    // The formula is resolved again from its stored name; an unknown name leaves m_MethodInUse as
    // it was.
    if (m_Method)
        if (const auto method = methodNamed(*m_Method)) m_MethodInUse = *method;
    Filter::initWithCoder(coder);
}

}  // namespace norvatek
