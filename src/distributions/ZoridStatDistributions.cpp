/*
 * Computes moments and quartiles for a column of numbers or cell texts, and holds the test-result
 * record and the segment results that instances share. Texts are turned into numbers first and
 * then take the numeric path, which drops missing values and commits its results only when every
 * calculation succeeded. The result record reads from the common catalogue until an instance first
 * writes to it. Segment averages and keyed rows live in one process-wide state behind a mutex and
 * are handed out as shared pointers to constant data.
 */
#include "distributions/ZoridStatDistributions.h"

#include <cmath>
#include <mutex>

#include "distributions/Messages.h"
#include "distributions/PresentValues.h"
#include "distributions/TestCatalogue.h"
#include "platform/NumberText.h"
#include "numerics/ClassicalTests.h"
#include "numerics/Descriptive.h"
#include "numerics/NumericsError.h"
#include "numerics/Sorting.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

// The mutex guards the two pointers, not the data behind them. That data is const, so a reader can
// go on using its copy of a pointer after the lock is released, even while a newer result replaces
// it.
struct SegmentState {
    std::mutex mutex;
    std::shared_ptr<const ZoridStatDistributions::SegmentAverages> averages;
    std::shared_ptr<const std::vector<TextRow>> keys;
};

// A function-local static is built on the first call, and the language makes that construction
// thread-safe.
SegmentState& segmentState() {
    static SegmentState state;
    return state;
}

}  // namespace

ZoridStatDistributions::ZoridStatDistributions()
    : m_sharedStatisticsDict(TestCatalogue::shared().merged()),
      m_averageSegment(std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::object())) {}

// Defined here because the header sees only a forward declaration of the JSON type, and unique_ptr
// needs the complete type to delete it.
ZoridStatDistributions::~ZoridStatDistributions() = default;
ZoridStatDistributions::ZoridStatDistributions(ZoridStatDistributions&&) noexcept = default;
ZoridStatDistributions& ZoridStatDistributions::operator=(ZoridStatDistributions&&) noexcept = default;

void ZoridStatDistributions::setAverageSegment(nlohmann::ordered_json v) {
    *m_averageSegment = std::move(v);
}

// ---- Moments ---------------------------------------------------------------------------------------------

bool ZoridStatDistributions::calculateMoments(const std::vector<std::string>& values) {
    std::vector<double> numbers;
    numbers.reserve(values.size());
    for (const std::string& text : values)
        if (const auto number = platform::readNumber(text, platform::NumberRule::DataCell)) numbers.push_back(*number);
    return calculateMoments(numbers);
}

bool ZoridStatDistributions::calculateMoments(std::span<const double> values) {
    const NumVector<double> data = presentNumbers(values);
    // Results stay in locals until both library calls have returned, so a NumericsError from
    // either one leaves all nine fields untouched.
    double mean = 0.0, adev = 0.0, sdev = 0.0, var = 0.0, skew = 0.0, curt = 0.0;
    double q1 = 0.0, med = 0.0, q3 = 0.0;
    try {
        norvatek::moment(data, mean, adev, sdev, var, skew, curt);
        // The three quartiles from one copy and one pass of selections.
        constexpr double kQuartiles[] = {25.0, 50.0, 75.0};
        double quartiles[3] = {};
        sample_percentiles(data, kQuartiles, quartiles);
        q1 = quartiles[0];
        med = quartiles[1];
        q3 = quartiles[2];
    } catch (const NumericsError& error) {
        platform::alert(error.what(), distmsg::kMomentsInformative, {"Ok"});
        return false;
    }
    m_average = mean;
    m_variance = var;
    m_stdDeviation = sdev;
    m_aveDeviation = adev;
    m_kurtosis = curt;
    m_skewness = skew;
    m_median = med;
    m_firstQuartile = q1;
    m_thirdQuartile = q3;
    return true;
}

// sort2 reorders a second array along with the first. The positions serve only as that companion
// and are dropped; for 3, 1, 2 the caller gets back 1, 2, 3.
void ZoridStatDistributions::sortArray(std::vector<double>& values) const {
    const long n = static_cast<long>(values.size());
    NumVector<double> sorted(n), positions(n);
    for (long i = 0; i < n; ++i) {
        sorted[i] = values[i];
        positions[i] = static_cast<double>(i);
    }
    sort2(sorted, positions);
    values.assign(sorted.begin(), sorted.end());
}

// ---- Test-result record ---------------------------------------------------------------------------------

const nlohmann::ordered_json& ZoridStatDistributions::statisticsDict() const {
    return m_ownStatisticsDict ? *m_ownStatisticsDict : *m_sharedStatisticsDict;
}

// Copy on write: the first call clones the catalogue, so other instances never see this one's
// entries. A reference taken earlier from statisticsDict() still points at the shared catalogue
// and misses later writes.
nlohmann::ordered_json& ZoridStatDistributions::mutableStatisticsDict() {
    if (!m_ownStatisticsDict)
        m_ownStatisticsDict = std::make_unique<nlohmann::ordered_json>(*m_sharedStatisticsDict);
    return *m_ownStatisticsDict;
}

void ZoridStatDistributions::setStatisticsEntry(const std::string& name, nlohmann::ordered_json value) {
    mutableStatisticsDict()[name] = std::move(value);
}

// ---- Class-level segment state --------------------------------------------------------------------------

std::shared_ptr<const ZoridStatDistributions::SegmentAverages> ZoridStatDistributions::getAverageSegments() {
    SegmentState& state = segmentState();
    std::lock_guard lock(state.mutex);
    return state.averages;
}

std::shared_ptr<const std::vector<TextRow>> ZoridStatDistributions::getKeysDataSegments() {
    SegmentState& state = segmentState();
    std::lock_guard lock(state.mutex);
    return state.keys;
}

void ZoridStatDistributions::setAverageSegments(std::shared_ptr<const SegmentAverages> averages) {
    SegmentState& state = segmentState();
    std::lock_guard lock(state.mutex);
    state.averages = std::move(averages);
}

// The rows are copied before the lock is taken, so the mutex is held only for the pointer
// exchange. Later changes to this instance's rows stay unseen by others until it publishes again.
void ZoridStatDistributions::publishKeysDataSegments() const {
    auto keys = std::make_shared<const std::vector<TextRow>>(m_segmentKeysData);
    SegmentState& state = segmentState();
    std::lock_guard lock(state.mutex);
    state.keys = std::move(keys);
}

}  // namespace norvatek
