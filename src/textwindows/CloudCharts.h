#pragma once
// What the text panel's pictures show, without drawing them: the sentiment table laid out as positioned
// texts, the words and values of the word-frequency chart with its axes, and the sizes of the word clouds.
// The panel's window measures the texts, renders them and draws the charts and clouds from these.

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvatek {

// A frame on a canvas whose origin is at the lower left, y growing upwards.
struct TextFrame {
    double x = 0, y = 0, width = 0, height = 0;
    bool intersects(const TextFrame& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

// One text of the sentiment table, placed.
struct SentimentTableText {
    std::string text;
    int colorIndex = 0;       // into sentimentTableColors(), modulo 4
    bool underlined = false;  // the headers and the title: a thick red line under the text
    TextFrame frame;
};

// The sentiment scores of every site and of all sites together ("AllSites") as a table of texts: a title,
// a header row and one row per site, sites in byte order from the bottom up. Every text is Helvetica 12 on
// black at opacity 0.8.
class ZoridSentimentView {
public:
    // The drawing size (width, height) of a text, underlined or not.
    using Measure = std::function<std::pair<double, double>(const std::string& text, bool underlined)>;

    static constexpr const char* kTitle = "Sentiment Score: Overall and by Site";
    static const std::vector<std::string>& headers();
    static const std::vector<std::string>& columnKeys();
    // The colour names by index: white, green, red, orange.
    static const std::vector<std::string>& sentimentTableColors();
    static int TagColorOfIndex(int index) { return index % 4; }

    // The table for a canvas whose frame has that origin and width, in drawing order: each site's name and
    // its four cells row by row, then the header row, then the title.
    std::vector<SentimentTableText> generateTagViews(double originX, double originY, double width,
                                                     const Measure& measure) const;
    // A cell's text: a number with at most three decimals, a string as it is, nothing for a missing value.
    static std::string cellText(const nlohmann::ordered_json& record, const std::string& key);

    // The next point of a grid of sitesNum by variablesNum cells (not used by the table).
    std::pair<float, float> getNextPosition() const;
    static bool checkIntersectionWithView(const TextFrame& frame, const std::vector<TextFrame>& frames);

    platform::JsonValue tagDict = platform::JsonValue::object();  // site name to sentiment record
    double sizeWidth = 0, sizeHeight = 0;
    float horizontalStep = 40;
    float verticalStep = 5;
    float sitesNum = 5;
    float variablesNum = 5;
};

// ---- Word-frequency chart ----------------------------------------------------------------------------

// What the chart is drawn from: the panel's results of the last run and its site and measure choices.
struct FrequencyChartInput {
    std::string measure;  // "Compound", "Positive" or "Negative"
    std::string site;     // "All" or a site name
    // m_DictionaryOfWords: word counts, most frequent first.
    const std::vector<std::pair<std::string, double>>* words = nullptr;
    const nlohmann::ordered_json* netDict = nullptr;             // "sentiment" and "Network"
    const nlohmann::ordered_json* probOfWordGivenClass = nullptr;  // class number text to word to count
    long numClasses = 0;
    const std::vector<std::string>* posVector = nullptr;
    const std::vector<std::string>* negVector = nullptr;
};

struct FrequencyChart {
    std::vector<std::string> selectedWords;  // at most 30, in chart order
    std::vector<std::pair<double, double>> m_FrequencyPointsValues;  // (rank, value)
    platform::JsonValue m_SitesPointsValues = platform::JsonValue::object();  // the sentiment table's rows
    double numberOfPoints = 0;
    double histogramValueMin = 0;
    double histogramValueMax = 0;
    std::string chartTitle;
    std::string freqBarColor;  // "yellow", "green" or "red"
};

// The chart's ranges and axes.
struct FrequencyAxes {
    double xLocation = 0, xLength = 0;  // ranks
    double yLocation = 0, yLength = 0;  // values
    double xMajorInterval = 0, yMajorInterval = 0;
    double xTitleLocation = 0, yTitleLocation = 0;
    double xCrossing = 0;  // where the x axis crosses the y axis
    static constexpr const char* kXTitle = "Words or Tags Ranked by Weighted Frequency";
    static constexpr const char* kYTitle = "Frequency";
};

// The up to 30 words of the measure and site with their values, and the sentiment table's rows.
FrequencyChart frequencyChartData(const FrequencyChartInput& input);
// The axes of a chart. A chart whose values are all equal gets a value range of length 1 from its value,
// so that the axis keeps a usable scale.
FrequencyAxes frequencyAxes(const FrequencyChart& chart);
// The x axis's title after a click on a bar of the named series: the series' name, or "Words & Tags Plots"
// when the title already is that name.
std::string toggledAxisTitle(const std::string& current, const std::string& seriesName);

// ---- Word clouds -------------------------------------------------------------------------------------

struct WordCloudShape {
    double side = 0;     // the cloud is side by side
    int collisionMode = 0;  // 1 pixel collision, 0 rectangle collision
    long radius = 0;     // circular clouds: the circle's radius
    bool circular = false;
};

// The circular cloud is at most 400 wide, the rectangular one at most 450; none for another shape.
std::optional<WordCloudShape> wordCloudShape(const std::string& shape, double canvasWidth);
// The word counts as whole numbers, most frequent first (counts compared as 32-bit integers).
std::vector<std::pair<std::string, long>> cloudWords(const std::vector<std::pair<std::string, double>>& words);

}  // namespace norvatek
