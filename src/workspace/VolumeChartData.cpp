/*
 * Supplies the points of a volume chart, either from stored quotes or from a random demonstration
 * line. The quotes and the flag that picks the source are shared by all chart objects, while each
 * object holds its own computed points. New quotes therefore reach an object only when its
 * updateCharts runs, and timerFired does the same for the demonstration. The plot then asks for
 * the record count and reads the values one by one.
 */
#include "workspace/VolumeChartData.h"

#include "platform/DateFormat.h"
#include "platform/NumberText.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>

namespace norvatek {
namespace {

struct QuoteStore {
    std::map<std::string, VolumeChartData::Quote> quotes;
    bool demonstration = true;
};

// Built on first use, so it is ready even for a call made during static initialization.
QuoteStore& store() {
    static QuoteStore shared;
    return shared;
}

}  // namespace

// Switches the shared flag, so it affects existing objects too; the stored quotes are kept.
VolumeChartData::VolumeChartData() {
    store().demonstration = true;
}

// Merges by date key: an equal key is overwritten, other dates stay. Even an empty map ends the
// demonstration.
void VolumeChartData::refreshDisplay(const std::map<std::string, Quote>& quotes) {
    for (const auto& [date, quote] : quotes) store().quotes[date] = quote;
    store().demonstration = false;
}

void VolumeChartData::resetQuotes() {
    store().quotes.clear();
    store().demonstration = true;
}

bool VolumeChartData::demonstration() {
    return store().demonstration;
}

// With no quotes it returns early and leaves the object's earlier points as they were.
void VolumeChartData::updateCharts() {
    const auto& quotes = store().quotes;
    if (quotes.empty()) return;
    const platform::DateFormatter format("d-MMM-yy");
    // The records by their date; a key that reads as no date comes last, in key order.
    std::vector<std::pair<double, std::string>> dated;
    // The map orders keys as text, with "10-Mar-20" before "9-Mar-20"; sorting on the parsed date
    // puts the 9th first.
    for (const auto& [key, quote] : quotes)
        dated.emplace_back(format.parse(key).value_or(HUGE_VAL), key);
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    m_keyTempSorted.clear();
    m_pointsResult.clear();
    std::vector<double> volumes;
    for (const auto& [when, key] : dated) {
        const Quote& quote = quotes.at(key);
        // The volume is the fifth field. A shorter record or an unreadable number counts as 0 and
        // keeps its place.
        const double volume =
            quote.size() > 4 ? platform::readNumber(quote[4], platform::NumberRule::Leading).value_or(0.0) : 0.0;
        m_keyTempSorted.push_back(key);
        // The x value is the size before the insertion, giving 0, 1, 2 and so on: records are
        // evenly spaced whatever the gap between dates.
        m_pointsResult.emplace_back(static_cast<double>(m_pointsResult.size()), static_cast<float>(volume));
        volumes.push_back(volume);
    }
    m_numberOfPoints = static_cast<float>(m_pointsResult.size());
    // The range by value: texts sorted as texts would put "900" above "1200".
    const auto [low, high] = std::minmax_element(volumes.begin(), volumes.end());
    m_volumeMin = *low;
    m_volumeMax = *high;
}

// The random part is scaled by i, so the line starts at 60 and can vary more towards its right
// end.
void VolumeChartData::timerFired() {
    m_dataForPlot.clear();
    for (int i = 0; i < 60; ++i)
        m_dataForPlot.emplace_back(static_cast<float>(i),
                                   static_cast<float>(60.0 + i * platform::random::nextDouble()));
    m_numberOfPoints = static_cast<float>(m_dataForPlot.size());
}

std::size_t VolumeChartData::numberOfRecordsForPlot() const {
    // Never more bars than points: the demonstration line or the quote records, whichever is shown.
    const std::size_t available = demonstration() ? m_dataForPlot.size() : m_pointsResult.size();
    // The count may date from the other source: with 60 from timerFired and quotes stored but
    // updateCharts not yet run on a new object, the result is min(60, 0) = 0.
    return std::min(static_cast<std::size_t>(m_numberOfPoints), available);
}

// An index past the count gives no value. Demonstration bars draw a new random number on each
// call, while the line reads its stored points.
std::optional<double> VolumeChartData::numberForPlot(Plot plot, int field, std::size_t index) const {
    if (index >= numberOfRecordsForPlot()) return std::nullopt;
    const bool demo = demonstration();
    if (plot == Plot::Bars) {
        if (field == 0) return demo ? static_cast<double>(index) : m_pointsResult[index].first;
        if (field == 1)
            return demo ? 60.0 + static_cast<double>(index) * platform::random::nextDouble()
                        : static_cast<double>(m_pointsResult[index].second);
        return std::nullopt;
    }
    if (demo) return field == 0 ? m_dataForPlot[index].first : m_dataForPlot[index].second;
    return field == 1 ? static_cast<double>(m_pointsResult[index].second)
                      : static_cast<double>(static_cast<float>(m_pointsResult[index].first));
}

}  // namespace norvatek
