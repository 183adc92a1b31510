#pragma once
// The data of the volume bar chart: the traded volume of a security by trade date, from quote records
// handed to the class (a store shared by every chart), or demonstration data until some are. A window
// draws the bars and a dashed line over them.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvatek {

class VolumeChartData {
public:
    // A quote record: its element 4 is the traded volume (a number's text).
    using Quote = std::vector<std::string>;
    enum class Plot { Bars, Line };

    // A new chart: 60 points, demonstration data shown.
    VolumeChartData();

    // Adds the records (trade date "d-MMM-yy" -> record; a date already there is replaced) to the store
    // shared by every chart; the charts show them from their next update on.
    static void refreshDisplay(const std::map<std::string, Quote>& quotes);
    // The store emptied and the demonstration data shown again (tests, a new session).
    static void resetQuotes();
    static bool demonstration();

    // The stored records in date order: the dates, the points (i, volume) and the volume range.
    void updateCharts();
    // The demonstration line: 60 points (i, 60 + i u), u uniform in [0, 1).
    void timerFired();

    std::size_t numberOfRecordsForPlot() const;
    // The value of a field (0 the location, 1 the height) at a record; nothing past the points. The
    // demonstration bars are drawn afresh at every request.
    std::optional<double> numberForPlot(Plot plot, int field, std::size_t index) const;

    const std::vector<std::string>& keyTempSorted() const { return m_keyTempSorted; }
    const std::vector<std::pair<double, float>>& pointsResult() const { return m_pointsResult; }
    double volumeMin() const { return m_volumeMin; }
    double volumeMax() const { return m_volumeMax; }

private:
    std::vector<std::string> m_keyTempSorted;  // the trade dates, ascending, as "d-MMM-yy"
    std::vector<std::pair<double, float>> m_pointsResult;
    std::vector<std::pair<float, float>> m_dataForPlot;
    float m_numberOfPoints = 60;
    double m_volumeMin = 0, m_volumeMax = 0;
};

}  // namespace norvatek
