/*
 * Turns the results of a text analysis into plain numbers and placed texts that a caller can draw.
 * frequencyChartData picks and ranks the words of a measure and copies the sentiment records into
 * m_SitesPointsValues, a map from site name to record of the same form generateTagViews reads from
 * tagDict; its chart then feeds frequencyAxes. The table's layout rests on the caller's measure
 * function and on headers() and columnKeys() staying in step. The cloud functions stand alone.
 * Between calls only constant lists and one number format per thread are kept.
 */
#include "textwindows/CloudCharts.h"

#include <nlohmann/json.hpp>

#include <unicode/decimfmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_set>

namespace norvatek {
namespace {

// Number of Unicode code points of a UTF-8 text.
double characterCount(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
    // points: "é" is the two bytes C3 A9 and counts as 1.
    return static_cast<double>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// At most three decimals, no trailing zeros, a point whatever the user's locale.
std::string threeDecimals(double value) {
    // Built once per thread and reused, so that no two threads share one ICU formatter. The root
    // locale supplies the decimal point, and the formatter takes ownership of the released
    // symbols. 0.12345 gives "0.123" and 2.0 gives "2".
    thread_local const std::unique_ptr<icu::DecimalFormat> format = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto symbols = std::make_unique<icu::DecimalFormatSymbols>(icu::Locale::getRoot(), status);
        return std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"0.###"), symbols.release(), status);
    }();
    icu::UnicodeString text;
    format->format(value, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Only classSums drops these words; siteWords and the "Compound" list of all sites let them
// through to the chart.
bool isTagWord(const std::string& word) {
    return word == "+POSITIVE+" || word == "-NEGATIVE-" || word == "*STOCK*" || word == "*MKTINDX*";
}

using Ranked = std::vector<std::pair<std::string, double>>;

// Largest value first, ties in the order given; the first 30.
Ranked firstThirty(Ranked words) {
    // The sort must be stable and come before the cut: when several words tie around place 30,
    // their order on input decides which of them stay.
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (words.size() > 30) words.resize(30);
    return words;
}

// A value that is not a number counts as 0, so its word stays in the list instead of being
// dropped.
double countOf(const nlohmann::ordered_json& value) {
    return value.is_number() ? value.get<double>() : 0.0;
}

// Word counts of one or more node dictionaries of a site record; a later dictionary's entry wins.
Ranked siteWords(const nlohmann::ordered_json& record, std::initializer_list<const char*> keys) {
    // An ordered object keeps the place where a word was first inserted. A word found in two
    // dictionaries therefore keeps its place from the first and takes its count from the second,
    // which matters for ties in firstThirty. A null record contains no key and yields an empty
    // list.
    nlohmann::ordered_json joined = nlohmann::ordered_json::object();
    for (const char* key : keys)
        if (record.contains(key) && record[key].is_object())
            for (const auto& [word, count] : record[key].items()) joined[word] = count;
    Ranked words;
    for (const auto& [word, count] : joined.items())
        words.emplace_back(word, static_cast<double>(static_cast<float>(countOf(count))));
    return words;
}

// Per word, the sum over the classes of its counts, each running sum cut to a whole number; the tag words
// and the words of the other opinion are left out.
Ranked classSums(const FrequencyChartInput& input, const std::vector<std::string>* skipped) {
    const std::unordered_set<std::string> skip =
        skipped ? std::unordered_set<std::string>(skipped->begin(), skipped->end()) : std::unordered_set<std::string>();
    Ranked sums;
    // Maps each word to its index in sums. The vector itself stays in order of first appearance,
    // which firstThirty later uses to settle ties; the map's own order would be alphabetical.
    std::map<std::string, std::size_t> position;
    if (!input.probOfWordGivenClass) return sums;
    for (long c = 0; c < input.numClasses; ++c) {
        const std::string key = std::to_string(c);
        if (!input.probOfWordGivenClass->contains(key)) continue;
        for (const auto& [word, count] : (*input.probOfWordGivenClass)[key].items()) {
            if (isTagWord(word) || skip.contains(word)) continue;
            auto [it, added] = position.emplace(word, sums.size());
            if (added) sums.emplace_back(word, 0.0);
            double& sum = sums[it->second].second;
            // The cut happens after each class, not once at the end: counts of 1.6 in two classes
            // give trunc(1.6) = 1, then trunc(2.6) = 2, while cutting the total of 3.2 would give
            // 3.
            sum = std::trunc(sum + countOf(count));
        }
    }
    return sums;
}

}  // namespace

// The first header belongs to the site names; header j + 1 stands over columnKeys()[j], so a
// column has to be added to both lists at the same place.
const std::vector<std::string>& ZoridSentimentView::headers() {
    static const std::vector<std::string> names{"Site or Class", "Positive", "Negative", "Sentiment", "Positivity"};
    return names;
}

const std::vector<std::string>& ZoridSentimentView::columnKeys() {
    static const std::vector<std::string> keys{"positive", "negative", "sentiment", "positivity"};
    return keys;
}

const std::vector<std::string>& ZoridSentimentView::sentimentTableColors() {
    static const std::vector<std::string> colors{"white", "green", "red", "orange"};
    return colors;
}

std::string ZoridSentimentView::cellText(const nlohmann::ordered_json& record, const std::string& key) {
    // The check has to come first, because reading a missing key of a constant JSON object is
    // undefined.
    if (!record.is_object() || !record.contains(key)) return {};
    const auto& value = record[key];
    if (value.is_number()) return threeDecimals(value.get<double>());
    if (value.is_string()) return value.get<std::string>();
    return {};
}

std::vector<SentimentTableText> ZoridSentimentView::generateTagViews(double originX, double originY, double width,
                                                                     const Measure& measure) const {
    const double hs = horizontalStep;
    const double vs = verticalStep;
    std::vector<std::string> sites;
    if (tagDict->is_object())
        for (const auto& [site, record] : tagDict->items()) sites.push_back(site);
    std::sort(sites.begin(), sites.end());

    double siteWidth = 0;
    for (const auto& site : sites) siteWidth = std::max(siteWidth, std::ceil(measure(site, false).first));
    double headerLength = 0;
    for (const auto& header : headers()) headerLength = std::max(headerLength, characterCount(header));

    // Column centres: column j lies under header j + 1.
    std::vector<double> centre(columnKeys().size());
    // x walks along the header row. With origin 0, step 40, site names 100 wide and headers
    // measured at 80, the first centre is 40 + 50 = 90, x moves to 90 + 80 + 40 = 210, and the
    // next centre is 210 + 13 / 2 = 216.5, the 13 being the characters of "Site or Class".
    double x = originX + hs;
    for (std::size_t i = 0; i < headers().size(); ++i) {
        const double w = std::max(characterCount(headers()[i]), std::ceil(measure(headers()[i], true).first));
        const double c = x + (i == 0 ? siteWidth : headerLength) / 2;
        if (i >= 1) centre[i - 1] = c;
        x = c + w + hs;
    }

    std::vector<SentimentTableText> texts;
    // Places a text around the centre cx, at least as wide as its number of characters. With
    // centred set, cy is the middle of the frame; otherwise the lower edge lies (height + 12) / 2
    // above cy, so a text 14 high at cy = 100 starts at 113 instead of 93.
    const auto cell = [&](const std::string& text, int color, bool underlined, double cx, double cy, bool centred) {
        const auto [tw, th] = measure(text, underlined);
        const double cw = std::max(characterCount(text), std::ceil(tw));
        const double ch = std::ceil(th);
        texts.push_back({text, color, underlined,
                         {cx - cw / 2, centred ? cy - ch / 2 : cy + (ch + 12) / 2, cw, ch}});
    };

    x = originX + hs;
    double y = originY + vs + 12;
    // Rows grow upwards. Each moves y by half its height before placing and by the step plus a
    // full height after it: with height 14 and step 5, row centres lie 7 + 5 + 14 = 26 apart. Cell
    // colours run 1 to 4, and 4 wraps to white.
    for (std::size_t r = 0; r < sites.size(); ++r) {
        const auto [w, h] = measure(sites[r], false);
        x += w / 2;
        y += h / 2;
        texts.push_back({sites[r], r == 0 ? 5 : 4, false, {x - w / 2, y + (h + 12) / 2, w, h}});
        const auto& record = tagDict[sites[r]];
        for (std::size_t j = 0; j < columnKeys().size(); ++j)
            cell(cellText(record, columnKeys()[j]), static_cast<int>(j) + 1, false, centre[j], y, false);
        // The next row starts at the step alone, without the canvas origin.
        x = hs;
        y += vs + h;
    }

    const double xH = x + hs;
    const double yH = y + vs + 12;
    // Taken modulo 4, a base of 4 gives header i the colour i, the same as the cells of its
    // column; a table without sites starts one colour later.
    const int base = sites.empty() ? 5 : 4;
    for (std::size_t i = 0; i < headers().size(); ++i)
        cell(headers()[i], base + static_cast<int>(i), true, i == 0 ? xH : centre[i - 1], yH, true);

    const auto [tw, th] = measure(kTitle, true);
    const double cx = xH + hs + width / 2;
    const double cy = yH + vs + 12;
    texts.push_back({kTitle, 4, true, {cx - tw / 2, cy - th / 2, tw, th}});
    return texts;
}

std::pair<float, float> ZoridSentimentView::getNextPosition() const {
    // The step loses its fraction before the cell size is added: step 40 and width 500 over 5
    // cells give 140. The result depends on the fields alone, so repeated calls return the same
    // point.
    const float x = static_cast<float>(static_cast<long>(horizontalStep)) + static_cast<float>(sizeWidth) / sitesNum;
    const float y =
        static_cast<float>(static_cast<long>(verticalStep)) + static_cast<float>(sizeHeight) / variablesNum;
    return {x, y};
}

bool ZoridSentimentView::checkIntersectionWithView(const TextFrame& frame, const std::vector<TextFrame>& frames) {
    // Frames that only share an edge do not intersect, and an empty list gives false. A frame with
    // an area that is itself in the list counts as a hit.
    return std::any_of(frames.begin(), frames.end(), [&](const TextFrame& other) { return frame.intersects(other); });
}

// ---- Word-frequency chart ----------------------------------------------------------------------------

FrequencyChart frequencyChartData(const FrequencyChartInput& input) {
    FrequencyChart chart;
    if (input.netDict && input.netDict->is_object()) {
        // The table's rows are filled whatever site and measure are chosen. A network site named
        // "AllSites" would replace the overall record, since the sites are added after it.
        const auto& net = *input.netDict;
        if (net.contains("sentiment")) chart.m_SitesPointsValues["AllSites"] = net["sentiment"];
        if (net.contains("Network") && net["Network"].is_object())
            for (const auto& [site, record] : net["Network"].items()) chart.m_SitesPointsValues[site] = record;
    }
    chart.chartTitle = "Words Tags Frequency: " + input.measure;
    chart.freqBarColor = input.measure == "Positive" ? "green" : input.measure == "Negative" ? "red" : "yellow";

    const bool all = input.site == "All";
    nlohmann::ordered_json siteRecord;
    if (!all && input.netDict && input.netDict->contains("Network") && (*input.netDict)["Network"].contains(input.site))
        siteRecord = (*input.netDict)["Network"][input.site];

    Ranked chosen;
    if (input.measure == "Compound") {
        if (!all) {
            chosen = siteWords(siteRecord, {"PositiveNodes", "NegativeNodes"});
        } else if (input.words) {
            for (const auto& [word, count] : *input.words)
                chosen.emplace_back(word, static_cast<double>(static_cast<float>(count)));
        }
    } else if (input.measure == "Positive") {
        // For all sites the words of the opposite opinion are removed rather than those of the
        // wanted one selected, so a word in neither vector appears in both the positive and the
        // negative chart.
        chosen = all ? classSums(input, input.negVector) : siteWords(siteRecord, {"PositiveNodes"});
    } else if (input.measure == "Negative") {
        chosen = all ? classSums(input, input.posVector) : siteWords(siteRecord, {"NegativeNodes"});
    }
    chosen = firstThirty(std::move(chosen));

    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const double value = chosen[i].second;
        chart.selectedWords.push_back(chosen[i].first);
        chart.m_FrequencyPointsValues.emplace_back(static_cast<double>(i), value);
        // Both limits start at 0, so the range always includes 0: values from 3 to 12 give 0 to
        // 12. Words cut by firstThirty do not affect it.
        chart.histogramValueMax = std::max(chart.histogramValueMax, value);
        chart.histogramValueMin = std::min(chart.histogramValueMin, value);
    }
    chart.numberOfPoints = static_cast<double>(chosen.size());
    return chart;
}

FrequencyAxes frequencyAxes(const FrequencyChart& chart) {
    FrequencyAxes axes;
    const double n = chart.numberOfPoints;
    const double min = chart.histogramValueMin;
    // Equal values would leave the value axis without a length and its ticks without an interval.
    const double max = chart.histogramValueMax > min ? chart.histogramValueMax : min + 1;
    axes.xLocation = 0;
    axes.xLength = n;
    axes.yLocation = min;
    axes.yLength = max - min;
    // One interval spans all the ranks, while the value axis is split into five: 30 words with
    // values from 0 to 12 give intervals of 30 and 2.4 and titles at 15 and 6.
    axes.xMajorInterval = n;
    axes.yMajorInterval = (max - min) / 5;
    axes.xTitleLocation = n / 2;
    axes.yTitleLocation = (max + min) / 2;
    axes.xCrossing = min;
    return axes;
}

std::string toggledAxisTitle(const std::string& current, const std::string& seriesName) {
    return current == seriesName ? "Words & Tags Plots" : seriesName;
}

// ---- Word clouds -------------------------------------------------------------------------------------

std::optional<WordCloudShape> wordCloudShape(const std::string& shape, double canvasWidth) {
    if (shape == "Circular") {
        // A canvas 1000 wide gives side 400 and radius 200; one 301 wide gives side 301 and radius
        // 150, the half being dropped.
        const double side = std::min(canvasWidth, 400.0);
        return WordCloudShape{side, 1, static_cast<long>(side / 2), true};
    }
    if (shape == "Rectangular") return WordCloudShape{std::min(canvasWidth, 450.0), 0, 0, false};
    return std::nullopt;
}

std::vector<std::pair<std::string, long>> cloudWords(const std::vector<std::pair<std::string, double>>& words) {
    std::vector<std::pair<std::string, long>> out;
    out.reserve(words.size());
    for (const auto& [word, count] : words)
        out.emplace_back(word, static_cast<long>(static_cast<std::int32_t>(static_cast<long long>(count))));
    // Sorting follows the conversion, so 2.9 and 2.1 both count as 2 and keep their input order.
    // No words are cut here.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

}  // namespace norvatek
