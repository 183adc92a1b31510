/*
 * Learns the minimum and maximum of each column from a first batch and rescales later values in
 * place with them. Statistics come from a dataset through computeStatistics or from a flat run of
 * numbers through learnFirstBatch; both start the two arrays afresh and pass each value to takeIn.
 * convertValues only reads the arrays, so they must have been learned or decoded first. NaN has
 * two meanings: a missing value in a row, and in the arrays a column that has no range.
 */
#include "filters/NormalizeAttribute.h"

#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/Messages.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

const char* NormalizeAttribute::inputTitle() const { return filtermsg::kNormalizeTitle; }
const char* NormalizeAttribute::inputText() const { return filtermsg::kNoInputInstanceFormat; }

// Both arrays go together, since hasStatistics looks at the minimum alone.
void NormalizeAttribute::discardStatistics() {
    m_MinArray.reset();
    m_MaxArray.reset();
}

// NaN marks a column as having no range until its first known value arrives.
void NormalizeAttribute::computeStatistics(const InstancesDataset& rows) {
    const long n = rows.numAttributes();
    m_MinArray = std::vector<double>(static_cast<std::size_t>(n), std::nan(""));
    m_MaxArray = std::vector<double>(static_cast<std::size_t>(n), std::nan(""));
    for (const auto& row : rows.enumerateInstances())
        for (long j = 0; j < n; ++j) takeIn(j, row->valueIndex(j));
}

void NormalizeAttribute::learnFirstBatch(std::span<const double> values) {
    if (!requireInputFormat(inputTitle(), inputText())) return;
    const auto n = static_cast<std::size_t>(m_InputFormat->numAttributes());
    m_MinArray = std::vector<double>(n, std::nan(""));
    m_MaxArray = std::vector<double>(n, std::nan(""));
    // Steps through whole rows only, so a trailing piece shorter than n is ignored: 7 values with
    // n = 3 give two rows. The test n > 0 is needed because a step of 0 would never end the loop.
    for (std::size_t start = 0; n > 0 && start + n <= values.size(); start += n)
        for (std::size_t j = 0; j < n; ++j) takeIn(static_cast<long>(j), values[start + j]);
}

// Unprocessed columns and missing values leave the range alone, so such a column keeps NaN at both
// ends.
void NormalizeAttribute::takeIn(long position, double v) {
    if (!processed(position) || std::isnan(v)) return;
    double& low = (*m_MinArray)[static_cast<std::size_t>(position)];
    double& high = (*m_MaxArray)[static_cast<std::size_t>(position)];
    // The first value has to set both ends directly: std::min and std::max with NaN as first
    // argument return that NaN, and the range would never form.
    if (std::isnan(low)) {
        low = high = v;
    } else {
        low = std::min(low, v);
        high = std::max(high, v);
    }
}

// Missing values stay missing. With a range of 10 to 30, scale 2 and translation -1, the value 25
// becomes 15 / 20 * 2 - 1 = 0.5.
void NormalizeAttribute::convertValues(std::span<double> values) {
    const long n = std::min<long>(static_cast<long>(values.size()), m_InputFormat->numAttributes());
    for (long j = 0; j < n; ++j) {
        double& x = values[static_cast<std::size_t>(j)];
        if (!processed(j) || std::isnan(x)) continue;
        const double low = (*m_MinArray)[static_cast<std::size_t>(j)];
        const double high = (*m_MaxArray)[static_cast<std::size_t>(j)];
        // Catches columns without a range and constant ones, where the division would be by zero.
        // The result is a plain 0, to which the translation is not added.
        if (std::isnan(low) || high == low)
            x = 0.0;
        else
            x = (x - low) / (high - low) * m_Scale + m_Translation;
        // A known value can still end as NaN, for example with ends of -1e308 and 1e308: the
        // difference overflows to infinity, and infinity divided by infinity is NaN. The alert
        // names the column and the loop goes on.
        if (std::isnan(x))
            platform::alert(filtermsg::kNormalizeTitle,
                            platform::stringWithFormat(filtermsg::kNormalizeNaN, m_InputFormat->attributeIndex(j)->name()));
    }
}

std::vector<Option> NormalizeAttribute::listOptions() const {
    return {Option("\tThe scaling factor for the output range.\n\t(default: 1.0)", "S", 1, "-S <num>"),
            Option("\tThe translation of the output range.\n\t(default: 0.0)", "T", 1, "-T <num>")};
}

namespace {
double doubleOption(std::vector<std::string>& options, std::string_view name, double fallback) {
    return getNumberOption(name, options, kAnyNumber.first, kAnyNumber.second).value_or(fallback);
}
}  // namespace

// An option that is absent sets its default again, so earlier values do not survive a call.
void NormalizeAttribute::setOptions(std::vector<std::string>& options) {
    setScale(doubleOption(options, "S", 1.0));
    setTranslation(doubleOption(options, "T", 0.0));
    reapplyInputFormat();
}

std::vector<std::string> NormalizeAttribute::getOptions() const {
    return {platform::stringWithFormat("-S %lf", m_Scale), platform::stringWithFormat("-T %lf", m_Translation)};
}

void NormalizeAttribute::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDouble(m_Scale, "Scale");
    coder.encodeDouble(m_Translation, "Translation");
    // The arrays are written only when they exist, so a filter that has learned nothing is
    // restored without statistics.
    if (m_MinArray) coder.encodeDoubles(*m_MinArray, "MinArray");
    if (m_MaxArray) coder.encodeDoubles(*m_MaxArray, "MaxArray");
    Filter::encodeWithCoder(coder);
}

// Old statistics are dropped before reading, and new ones are taken only if both arrays are
// stored. The equal-length check precedes the loop because the loop indexes both arrays by the
// length of the first.
void NormalizeAttribute::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Scale = coder.containsValueForKey("Scale") ? coder.decodeFinite("Scale") : 1.0;
    m_Translation = coder.decodeFinite("Translation");
    discardStatistics();
    if (coder.containsValueForKey("MinArray") && coder.containsValueForKey("MaxArray")) {
        m_MinArray = coder.decodeDoubles("MinArray");
        m_MaxArray = coder.decodeDoubles("MaxArray");
        // A column without values (or not rescaled) has neither end; another has two finite ends in order.
        coder.require(m_MinArray->size() == m_MaxArray->size(), "MaxArray", "is not as long as \"MinArray\"");
        for (std::size_t j = 0; j < m_MinArray->size(); ++j) {
            const double low = (*m_MinArray)[j], high = (*m_MaxArray)[j];
            coder.require((std::isnan(low) && std::isnan(high)) ||
                              (std::isfinite(low) && std::isfinite(high) && low <= high),
                          "MinArray",
                          "and \"MaxArray\" hold a column whose ends are not two finite numbers in order");
        }
    }
    Filter::initWithCoder(coder);
    // Comes after the base class is decoded, as the arrays are measured against the attributes of
    // the restored format.
    requireOneForEachAttribute(m_MinArray, "MinArray");
}

}  // namespace norvatek
