/*
 * Shifts numeric values by a mean, and in Standardize also scales them by a deviation, using
 * figures taken from a batch of rows. computeStatistics must run, or initWithCoder restore its
 * results, before convertValues, which reads them unchecked. The lists are indexed by attribute
 * position, and both steps ask processed() which positions count.
 */
#include "filters/Center.h"

#include "filters/Messages.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

const char* Center::inputTitle() const { return filtermsg::kCenterTitle; }
const char* Center::inputText() const { return filtermsg::kNoSourceInstance; }
const char* Center::batchText() const { return filtermsg::kNoInputInstanceFormat; }

void Center::computeStatistics(const InstancesDataset& rows) {
    const long n = rows.numAttributes();
    // Skipped attributes keep a 0 here so that positions in the list match those of the dataset.
    std::vector<double> means(static_cast<std::size_t>(n), 0.0);
    for (long j = 0; j < n; ++j)
        if (processed(j)) means[static_cast<std::size_t>(j)] = rows.meanOrModeIndex(j);
    m_Means = std::move(means);
}

void Center::convertValues(std::span<double> values) {
    const long n = std::min<long>(static_cast<long>(values.size()), m_InputFormat->numAttributes());
    for (long j = 0; j < n; ++j) {
        double& x = values[static_cast<std::size_t>(j)];
        // NaN marks a missing value and stays as it is.
        if (processed(j) && !std::isnan(x)) x -= (*m_Means)[static_cast<std::size_t>(j)];
    }
}

void Center::encodeWithCoder(platform::KeyedArchiver& coder) const {
    if (m_Means) coder.encodeDoubles(*m_Means, "Means");
    Filter::encodeWithCoder(coder);
}

void Center::initWithCoder(platform::KeyedUnarchiver& coder) {
    // Without this reset, an archive that has no means would leave the old ones in place.
    m_Means.reset();
    if (coder.containsValueForKey("Means")) m_Means = coder.decodeFinites("Means");
    Filter::initWithCoder(coder);
    // Checked on loading because convertValues indexes the list by attribute position.
    requireOneForEachAttribute(m_Means, "Means");
}

void Standardize::discardStatistics() {
    m_Means.reset();
    m_StdDevs.reset();
}

void Standardize::computeStatistics(const InstancesDataset& rows) {
    // The means come first; hasStatistics() turns true only once the deviations are stored too.
    Center::computeStatistics(rows);
    const long n = rows.numAttributes();
    std::vector<double> deviations(static_cast<std::size_t>(n), 0.0);
    for (long j = 0; j < n; ++j)
        if (processed(j)) deviations[static_cast<std::size_t>(j)] = rows.stdDevIndex(j);
    m_StdDevs = std::move(deviations);
}

void Standardize::convertValues(std::span<double> values) {
    const long n = std::min<long>(static_cast<long>(values.size()), m_InputFormat->numAttributes());
    for (long j = 0; j < n; ++j) {
        double& x = values[static_cast<std::size_t>(j)];
        if (!processed(j) || std::isnan(x)) continue;
        const double sd = (*m_StdDevs)[static_cast<std::size_t>(j)];
        x -= (*m_Means)[static_cast<std::size_t>(j)];
        // With mean 10 and deviation 2, 14 becomes 2. A deviation of 0 or NaN fails this test, so
        // the value is only centred.
        if (sd > 0) x /= sd;
        // Missing values were skipped above, so a NaN here arose from the arithmetic, as when
        // infinity is divided by infinity. It stays in the row as a missing value.
        if (std::isnan(x))
            platform::alert(filtermsg::kStandardizeTitle,
                            platform::stringWithFormat(filtermsg::kStandardizeNaN, m_InputFormat->attributeIndex(j)->name()));
    }
}

void Standardize::encodeWithCoder(platform::KeyedArchiver& coder) const {
    if (m_StdDevs) coder.encodeDoubles(*m_StdDevs, "StdDevs");
    Center::encodeWithCoder(coder);
}

void Standardize::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_StdDevs.reset();
    if (coder.containsValueForKey("StdDevs")) m_StdDevs = coder.decodeCounts("StdDevs");
    // Center restores the means and the keys of Filter, so the deviations are checked only after
    // it.
    Center::initWithCoder(coder);
    requireOneForEachAttribute(m_StdDevs, "StdDevs");
}

}  // namespace norvatek
