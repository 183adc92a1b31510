/*
 * Accumulates deviation products for pairs of numeric attributes, one row at a time. setup must
 * succeed first: it selects the attributes, loads their means and clears the accumulators, and
 * setMeans may then replace the means before any row is added. processInstance adds each row to
 * m_corrMatrix and, when pairs with missing values are skipped, to m_coOccurrenceCounts. Nothing
 * is divided here; the sums and counts are left for the reduce step, so those of several chunks
 * can simply be added.
 */
#include "bigdata/CorrelationMatrixMapTask.h"

#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "bigdata/Messages.h"
#include "bigdata/SummaryAttributes.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/PresentValues.h"
#include "data/core/Utilities.h"
#include "filters/Remove.h"
#include "platform/Alert.h"

#include <fmt/printf.h>

namespace norvatek {

CorrelationMatrixMapTask::CorrelationMatrixMapTask() = default;
CorrelationMatrixMapTask::~CorrelationMatrixMapTask() = default;

std::vector<Option> CorrelationMatrixMapTask::listOptions() const {
    return {Option("\tIgnore missing values (rather than replace with mean).", "ignore-missing", 0, "-ignore-missing"),
            Option("\tKeep class attribute (if set).", "keep-class", 0, "-keep-class"),
            Option("\tFinal result is covariance rather than correlation.", "covariance", 0, "-covariance")};
}

// A flag that is absent switches its setting off, so a second call replaces the earlier settings
// instead of adding to them.
void CorrelationMatrixMapTask::setOptions(std::vector<std::string>& options) {
    setIgnoreMissingValues(Utilities::getFlag("ignore-missing", options));
    setKeepClassAttributeIfSet(Utilities::getFlag("keep-class", options));
    setCovariance(Utilities::getFlag("covariance", options));
}

std::vector<std::string> CorrelationMatrixMapTask::getOptions() const {
    std::vector<std::string> out;
    if (getIgnoreMissingValues()) out.emplace_back("-ignore-missing");
    if (getKeepClassAttributeIfSet()) out.emplace_back("-keep-class");
    if (getCovariance()) out.emplace_back("-covariance");
    return out;
}

// The class is dropped when deleteClassIfSet asks for it, and any non-numeric attribute is dropped
// regardless, so keeping the class matters only for a numeric one. The setup of each map task and
// the reduce step both rely on this one rule to number the matrix rows alike.
std::optional<CorrelationMatrixMapTask::TrainingHeader> CorrelationMatrixMapTask::trainingHeaderFor(
    const InstancesDataset& stripped, bool deleteClassIfSet) {
    std::vector<long> removed;
    if (stripped.classIndex() >= 0 && deleteClassIfSet) removed.push_back(stripped.classIndex());
    for (long i = 0; i < stripped.numAttributes(); ++i)
        if (!stripped.attributeIndex(i)->isNumeric()) removed.push_back(i);
    if (removed.empty()) return TrainingHeader{InstancesDataset::createFrom(stripped), nullptr};
    std::string list;
    // The remover's list counts from 1: positions 4 and 1 become "5,2," and the last comma is then
    // cut off.
    for (long position : removed) list += std::to_string(position + 1) + ",";
    list.pop_back();
    auto remove = std::make_shared<Remove>();
    remove->setAttributeIndices(list);
    remove->setInvertSelection(false);
    if (!remove->setInputFormat(stripped)) return std::nullopt;
    auto header = Filter::useFilter(stripped, *remove);
    if (!header) return std::nullopt;
    return TrainingHeader{std::move(header), std::move(remove)};
}

bool CorrelationMatrixMapTask::setup(const InstancesDataset& h) {
    // Cleared first, so that whichever return below ends a failed set-up, processInstance ignores
    // the rows that follow.
    m_ready = false;
    m_headerWithSummary = InstancesDataset::createFrom(h);
    const auto stripped = CSVToZoridHeaderReduceTask::stripSummaryAtts(m_headerWithSummary);
    m_remove.reset();
    const auto training = trainingHeaderFor(*stripped, m_deleteClassIfSet);
    if (!training) return false;
    m_header = training->header;
    m_remove = training->remove;
    if (m_remove && m_header->numAttributes() <= 1) {
        platform::alert(bigdatamsg::kCorrelationError,
                        m_header->numAttributes() == 1 ? bigdatamsg::kOnlyOneNumeric : bigdatamsg::kNoNumeric, {"Ok"});
        return false;
    }
    const long n = m_header->numAttributes();
    m_means.assign(static_cast<std::size_t>(n), 0.0);
    // Summary attributes are found by a name derived from the attribute's own, so their order in
    // the header does not matter. An attribute without a mean ends the set-up, as no deviation
    // could be formed for it.
    for (long i = 0; i < n; ++i) {
        const std::string& name = m_header->attributeIndex(i)->name();
        const auto s = m_headerWithSummary->attributeName(summary::summaryName(name));
        const auto metrics = s ? CSVToZoridHeaderReduceTask::attributeToStatsArray(*s) : std::nullopt;
        if (!metrics) {
            if (!s) platform::alert(bigdatamsg::kCorrelationError, fmt::sprintf(bigdatamsg::kNoSummaryFor, name), {"Ok"});
            return false;
        }
        m_means[static_cast<std::size_t>(i)] = (*metrics)[summary::MEAN];
    }
    // The sums get full square rows although only the part up to the diagonal is filled. The
    // counts are truly triangular: for three attributes their rows hold 1, 2 and 3 counters, so
    // indexing them needs j <= i.
    m_corrMatrix.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    m_coOccurrenceCounts.clear();
    if (!m_replaceMissingWithMean)
        for (long i = 0; i < n; ++i) m_coOccurrenceCounts.emplace_back(static_cast<std::size_t>(i + 1), 0L);
    m_ready = true;
    return true;
}

// A vector of the wrong length is ignored and the summary means stay. Changing means after rows
// were added would mix deviations from two different centres in one sum.
void CorrelationMatrixMapTask::setMeans(std::vector<double> means) {
    if (means.size() == m_means.size()) m_means = std::move(means);
}

// Both positions index the row directly, so the row must already have the training header's
// layout, unlike the full row that processInstance takes. When pairs are skipped, j must not
// exceed i, and each call with two present values raises that pair's count.
double CorrelationMatrixMapTask::cov(const Instance& row, long i, long j) {
    const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
    double a = row.valueIndex(i), b = row.valueIndex(j);
    // An infinite value is missing, as a missing one is (PresentValues.h).
    const auto missing = [this](double v) { return !isPresentValue(v) || (m_zerosMissing && v == 0); };
    if (missing(a) || missing(b)) {
        if (!m_replaceMissingWithMean) return 0;
        if (missing(a)) a = m_means[ui];
        if (missing(b)) b = m_means[uj];
    }
    if (!m_replaceMissingWithMean) ++m_coOccurrenceCounts[ui][uj];
    return (a - m_means[ui]) * (b - m_means[uj]);
}

void CorrelationMatrixMapTask::processInstance(const Instance& row) {
    if (!m_ready) return;
    // The participating values, read straight from the row's positions that the remover keeps.
    const long n = m_header->numAttributes();
    std::vector<double> deviation(static_cast<std::size_t>(n));
    std::vector<char> present(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        // The remover's kept positions translate matrix order to row order: if it keeps columns 0,
        // 2 and 3, attribute 1 is read from column 2. Without a remover the two orders are the
        // same.
        const long at = m_remove ? m_remove->selectedAttributes()[static_cast<std::size_t>(i)] : i;
        const double v = row.valueIndex(at);
        const bool missing = !isPresentValue(v) || (m_zerosMissing && v == 0);
        present[static_cast<std::size_t>(i)] = !missing;
        // A replaced value sits on the mean: its deviation is 0.
        deviation[static_cast<std::size_t>(i)] = missing ? 0.0 : v - m_means[static_cast<std::size_t>(i)];
    }
    // With means 2 and 5, the row (3, 9) has deviations 1 and 4 and adds 1 to [0][0], 4 to [1][0]
    // and 16 to [1][1]. The diagonal thus gathers the squares from which the job derives standard
    // deviations.
    for (std::size_t i = 0; i < deviation.size(); ++i) {
        auto& sums = m_corrMatrix[i];
        const double di = deviation[i];
        if (m_replaceMissingWithMean) {
            for (std::size_t j = 0; j <= i; ++j) sums[j] += di * deviation[j];
            continue;
        }
        // Without a value for i no pair in this row of the matrix counts. The pairs that do count
        // still use deviations from the whole column's mean, not from the mean of the rows both
        // attributes share.
        if (!present[i]) continue;
        auto& counts = m_coOccurrenceCounts[i];
        for (std::size_t j = 0; j <= i; ++j)
            if (present[j]) {
                sums[j] += di * deviation[j];
                ++counts[j];
            }
    }
}

}  // namespace norvatek
