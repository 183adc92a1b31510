// The text panel's pictures without drawing them: the sentiment table's texts and places, the words,
// values and axes of the word-frequency chart, the word clouds' sizes, and the dispatcher that decides
// what is drawn after a run and after each choice of shape, site and measure.

#include "app/ShownAtAlert.h"
#include "platform/StatusLine.h"
#include "textwindows/TextWindowFixture.h"

#include "platform/Text.h"
#include "textwindows/CloudCharts.h"
#include "textwindows/CloudMessages.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

using namespace norvatek;
using nlohmann::ordered_json;
using ::testing::ElementsAre;

namespace {

// Every character 7 points wide, every line 14 high.
std::pair<double, double> monospace(const std::string& text, bool) {
    return {7.0 * static_cast<double>(text.size()), 14.0};
}

const SentimentTableText& textNamed(const std::vector<SentimentTableText>& texts, const std::string& name) {
    const auto it = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.text == name; });
    if (it == texts.end()) throw std::runtime_error("no text " + name);
    return *it;
}

double centreX(const TextFrame& f) { return f.x + f.width / 2; }

ordered_json record(ordered_json positive, ordered_json negative, ordered_json sentiment, ordered_json positivity) {
    return {{"positive", positive}, {"negative", negative}, {"sentiment", sentiment}, {"positivity", positivity}};
}

}  // namespace

TEST(SentimentTable, SitesFromTheBottomUpUnderTheirHeaders) {
    ZoridSentimentView view;
    view.tagDict["blog"] = record(2, 1, 0.333333, 67);
    view.tagDict["AllSites"] = record(5, 2, 0.428571, 71);
    const auto texts = view.generateTagViews(0, 0, 600, monospace);
    ASSERT_EQ(texts.size(), 2 * 5 + 5 + 1u);

    // Upper-case letters sort first: "AllSites" is the bottom row, in green; "blog" lies above it, in white.
    const auto& all = textNamed(texts, "AllSites");
    const auto& blog = textNamed(texts, "blog");
    EXPECT_EQ(&all, &texts[0]);
    EXPECT_LT(all.frame.y, blog.frame.y);
    EXPECT_EQ(ZoridSentimentView::sentimentTableColors()[ZoridSentimentView::TagColorOfIndex(all.colorIndex)], "green");
    EXPECT_EQ(ZoridSentimentView::sentimentTableColors()[ZoridSentimentView::TagColorOfIndex(blog.colorIndex)], "white");

    // Each row's four cells stand under the headers Positive, Negative, Sentiment, Positivity, in green,
    // red, orange and white, and on the row's line.
    const char* colours[] = {"green", "red", "orange", "white"};
    for (std::size_t row = 0; row < 2; ++row)
        for (std::size_t j = 0; j < 4; ++j) {
            const auto& cell = texts[row * 5 + 1 + j];
            const auto& header = textNamed(texts, ZoridSentimentView::headers()[j + 1]);
            EXPECT_DOUBLE_EQ(centreX(cell.frame), centreX(header.frame)) << row << " " << j;
            EXPECT_EQ(ZoridSentimentView::sentimentTableColors()[ZoridSentimentView::TagColorOfIndex(cell.colorIndex)],
                      colours[j]);
            EXPECT_FALSE(cell.underlined);
            EXPECT_GT(header.frame.y, cell.frame.y);
        }
    EXPECT_EQ(texts[1].text, "5");
    EXPECT_EQ(texts[3].text, "0.429");
    // The header row and the title above every row, underlined.
    const auto& title = texts.back();
    EXPECT_EQ(title.text, ZoridSentimentView::kTitle);
    EXPECT_TRUE(title.underlined);
    EXPECT_GT(title.frame.y, textNamed(texts, "Site or Class").frame.y);
    EXPECT_EQ(ZoridSentimentView::sentimentTableColors()[textNamed(texts, "Site or Class").colorIndex % 4], "white");
}

TEST(SentimentTable, WithoutSitesTheHeaderRowStartsOneStepFurtherAndOneColourLater) {
    ZoridSentimentView view;
    const auto texts = view.generateTagViews(10, 20, 600, monospace);
    ASSERT_EQ(texts.size(), 6u);
    const auto& first = texts[0];
    EXPECT_EQ(first.text, "Site or Class");
    // Centred on (Fx + 2 hs, Fy + 2 vs + 24).
    EXPECT_DOUBLE_EQ(centreX(first.frame), 10 + 80);
    EXPECT_DOUBLE_EQ(first.frame.y + first.frame.height / 2, 20 + 10 + 24);
    EXPECT_EQ(ZoridSentimentView::sentimentTableColors()[first.colorIndex % 4], "green");
    EXPECT_EQ(texts.back().text, ZoridSentimentView::kTitle);
    EXPECT_GT(texts.back().frame.y, first.frame.y);
}

TEST(SentimentTable, CellTexts) {
    const ordered_json r = {{"a", 0.123456}, {"b", 2.5}, {"c", 3},      {"d", -0.25},
                            {"e", "n/a"},    {"f", 0.0f}, {"g", 1e-4}, {"h", 1234.5678}};
    const std::pair<const char*, const char*> cases[] = {{"a", "0.123"}, {"b", "2.5"}, {"c", "3"},
                                                         {"d", "-0.25"}, {"e", "n/a"}, {"f", "0"},
                                                         {"g", "0"},     {"h", "1234.568"},
                                                         // A record without the key: an empty cell.
                                                         {"positivity", ""}};
    for (const auto& [key, text] : cases) EXPECT_EQ(ZoridSentimentView::cellText(r, key), text) << key;
}

TEST(SentimentTable, MissingValueLeavesAnEmptyCellInItsColumn) {
    ZoridSentimentView view;
    view.tagDict["r00.txt"] = {{"positive", 0}, {"negative", 0}, {"sentiment", 0}};
    const auto texts = view.generateTagViews(0, 0, 400, monospace);
    ASSERT_EQ(texts.size(), 5 + 5 + 1u);
    EXPECT_EQ(texts[4].text, "");
    EXPECT_DOUBLE_EQ(texts[4].frame.width, 0);
    EXPECT_DOUBLE_EQ(centreX(texts[4].frame), centreX(textNamed(texts, "Positivity").frame));
}

// ---- Word-frequency chart ----------------------------------------------------------------------------

namespace {

struct ChartRun {
    std::vector<std::pair<std::string, double>> words;
    ordered_json net = ordered_json::object();
    ordered_json classes = ordered_json::object();
    std::vector<std::string> positive, negative;

    FrequencyChart plot(const std::string& measure, const std::string& site = "All") const {
        FrequencyChartInput in;
        in.measure = measure;
        in.site = site;
        in.words = &words;
        in.netDict = &net;
        in.probOfWordGivenClass = &classes;
        in.numClasses = static_cast<long>(classes.size());
        in.posVector = &positive;
        in.negVector = &negative;
        return frequencyChartData(in);
    }
};

}  // namespace

TEST(FrequencyChart, CompoundOfAllSitesTakesTheThirtyLargestCounts) {
    // 45 words whose counts repeat, so that ties cross the cut at 30.
    ChartRun run;
    for (int i = 0; i < 45; ++i) run.words.emplace_back("w" + std::to_string(i), (i * 7) % 23);
    const auto chart = run.plot("Compound");
    ASSERT_EQ(chart.selectedWords.size(), 30u);
    ASSERT_EQ(chart.m_FrequencyPointsValues.size(), 30u);
    std::vector<double> values;
    for (std::size_t i = 0; i < 30; ++i) {
        EXPECT_EQ(chart.m_FrequencyPointsValues[i].first, static_cast<double>(i));
        values.push_back(chart.m_FrequencyPointsValues[i].second);
    }
    // Python sorted([(i * 7) % 23 for i in range(45)], reverse=True)[:30]: the 30 largest values
    // (which words carry tied values may differ, as with Series.nlargest).
    EXPECT_THAT(values, ElementsAre(22, 22, 21, 21, 20, 20, 19, 19, 18, 18, 17, 17, 16, 15, 15, 14, 14, 13, 13, 12,
                                    12, 11, 11, 10, 10, 9, 9, 8, 8, 7));
    EXPECT_EQ(chart.chartTitle, "Words Tags Frequency: Compound");
    EXPECT_EQ(chart.freqBarColor, "yellow");

    const auto axes = frequencyAxes(chart);
    EXPECT_EQ(axes.xLocation, 0);
    EXPECT_EQ(axes.xLength, 30);
    EXPECT_EQ(axes.xTitleLocation, 15);
    // Values all positive: the value axis starts at 0.
    EXPECT_EQ(axes.yLocation, 0);
    EXPECT_EQ(axes.yLength, 22);
    EXPECT_DOUBLE_EQ(axes.yMajorInterval, 22.0 / 5);
    EXPECT_EQ(axes.yTitleLocation, 11);
}

TEST(FrequencyChart, OpinionOfAllSitesSumsTheClassesCuttingEachRunningSum) {
    ChartRun run;
    run.classes["0"] = {{"good", 2.5}, {"bad", 3.0}, {"odd", 9.0}, {"+POSITIVE+", 40.0}};
    run.classes["1"] = {{"good", 2.5}, {"bad", 1.0}, {"odd", 9.0}};
    run.positive = {"good", "odd"};
    run.negative = {"bad", "odd"};
    // "odd" is in both lists and so in neither chart; the tag words never show.
    const auto positive = run.plot("Positive");
    EXPECT_THAT(positive.selectedWords, ElementsAre("good"));
    EXPECT_EQ(positive.m_FrequencyPointsValues[0].second, 4);  // 2 after the first class, then 4
    EXPECT_EQ(positive.freqBarColor, "green");
    const auto negative = run.plot("Negative");
    EXPECT_THAT(negative.selectedWords, ElementsAre("bad"));
    EXPECT_EQ(negative.m_FrequencyPointsValues[0].second, 4);
    EXPECT_EQ(negative.freqBarColor, "red");

    run.classes.erase("1");
    EXPECT_EQ(run.plot("Positive").m_FrequencyPointsValues[0].second, 2);
}

TEST(FrequencyChart, OneSiteDrawsItsOwnNodes) {
    ChartRun run;
    run.net["Network"]["blog"] = {{"PositiveNodes", {{"nice", 3}, {"fine", 1}, {"mixed", 5}}},
                                  {"NegativeNodes", {{"awful", 2}, {"mixed", 4}}}};
    struct Case {
        const char* measure;
        std::vector<std::string> words;
        std::vector<double> values;
    } cases[] = {
        // A word among both keeps its negative count.
        {"Compound", {"mixed", "nice", "awful", "fine"}, {4, 3, 2, 1}},
        {"Positive", {"mixed", "nice", "fine"}, {5, 3, 1}},
        {"Negative", {"mixed", "awful"}, {4, 2}},
        {"Neutral", {}, {}},
    };
    for (const auto& c : cases) {
        const auto chart = run.plot(c.measure, "blog");
        EXPECT_EQ(chart.selectedWords, c.words) << c.measure;
        std::vector<double> values;
        for (const auto& p : chart.m_FrequencyPointsValues) values.push_back(p.second);
        EXPECT_EQ(values, c.values) << c.measure;
    }
    EXPECT_TRUE(run.plot("Compound", "unknown site").selectedWords.empty());
}

TEST(FrequencyChart, SentimentRowsAndPaddedRange) {
    ChartRun run;
    run.words = {{"a", 0}, {"b", 0}};
    run.net["Network"]["blog"] = record(1, 0, 1, 100);
    auto chart = run.plot("Compound");
    // No overall record: the table has the sites alone.
    EXPECT_EQ(chart.m_SitesPointsValues->size(), 1u);
    EXPECT_TRUE(chart.m_SitesPointsValues->contains("blog"));
    // Every value 0: a range of length 1 from 0, ticks every 0.2.
    const auto axes = frequencyAxes(chart);
    EXPECT_EQ(axes.yLocation, 0);
    EXPECT_EQ(axes.yLength, 1);
    EXPECT_DOUBLE_EQ(axes.yMajorInterval, 0.2);

    run.net["sentiment"] = record(5, 2, 0.43, 71);
    chart = run.plot("Compound");
    EXPECT_EQ(chart.m_SitesPointsValues["AllSites"]["positivity"], 71);
}

TEST(FrequencyChart, BarClicksToggleTheAxisTitle) {
    std::string title = FrequencyAxes::kXTitle;
    title = toggledAxisTitle(title, "Positive Word");
    EXPECT_EQ(title, "Positive Word");
    title = toggledAxisTitle(title, "Positive Word");
    EXPECT_EQ(title, "Words & Tags Plots");
    EXPECT_EQ(toggledAxisTitle("Positive Word", "Negative Word"), "Negative Word");
}

TEST(WordClouds, SizesByShapeAndCanvasWidth) {
    struct Case {
        const char* shape;
        double width;
        double side;
        int mode;
        long radius;
    } cases[] = {{"Rectangular", 600, 450, 0, 0}, {"Circular", 600, 400, 1, 200}, {"Circular", 301, 301, 1, 150},
                 {"Rectangular", 120, 120, 0, 0}};
    for (const auto& c : cases) {
        const auto shape = wordCloudShape(c.shape, c.width);
        ASSERT_TRUE(shape) << c.shape;
        EXPECT_EQ(shape->side, c.side) << c.shape << c.width;
        EXPECT_EQ(shape->collisionMode, c.mode);
        EXPECT_EQ(shape->radius, c.radius);
    }
    EXPECT_FALSE(wordCloudShape("Helix", 600));
    EXPECT_THAT(cloudWords({{"b", 2.9}, {"a", 7}, {"c", 3}}),
                ElementsAre(std::pair<std::string, long>{"a", 7}, std::pair<std::string, long>{"c", 3},
                            std::pair<std::string, long>{"b", 2}));
}

// ---- The dispatcher ----------------------------------------------------------------------------------

namespace {

class CloudDispatchTest : public norvatek::testing::TextWindowFixture {
protected:
    struct Calls {
        std::vector<std::string> clouds, windows, tables;
        std::vector<bool> charts;
        std::vector<long> wordsToKeep;
    };

    // A panel after a valence run over two small sources with words of both signs.
    std::unique_ptr<TextProcessController> panelAfterRun() {
        const auto folder = root() / "sites";
        writeFile(folder / "blog.txt", "What a great, wonderful day. The service was good and the staff friendly.");
        writeFile(folder / "news.txt", "A terrible, awful storm. The damage is bad, but the rescue was good.");
        TextPanelServices services;
        services.chooseFolder = [folder] { return OpenPanelResult{OpenPanelResult::Outcome::Chosen, folder.string()}; };
        auto panel = std::make_unique<TextProcessController>(std::move(services));
        panel->awakeFromNib();
        TextPanelViewHooks hooks;
        hooks.drawCloud = [this](const std::string& shape) { calls.clouds.push_back(shape); };
        hooks.showCloudWindow = [this](const std::string& shape, long wordsToKeep) {
            calls.windows.push_back(shape);
            calls.wordsToKeep.push_back(wordsToKeep);
        };
        hooks.drawFrequencyChart = [this](bool newGraph) { calls.charts.push_back(newGraph); };
        hooks.drawSentimentTable = [this](const ordered_json& sites) {
            for (const auto& [site, r] : sites.items()) calls.tables.push_back(site);
        };
        panel->setViewHooks(std::move(hooks));
        panel->control("chooseFileFormat").selected = 2;
        panel->chooseFileFormat();
        return panel;
    }
    Calls calls;
};

}  // namespace

// The alert that asks for patience while the clouds are made comes over a status line that says what is
// being made (it was empty), and the line says when they are ready; a cloud left undrawn says why.
TEST_F(CloudDispatchTest, TheStatusLineSaysWhileAndAfterTheCloudsAreMade) {
    const norvatek::testing::ShownAtAlert seen(textwindow::kCreatingCloudTitle, [] {
        return platform::currentStatusMessage() + (platform::statusMessageBusy() ? " (busy)" : "");
    });
    auto panel = panelAfterRun();
    ASSERT_THAT(calls.clouds, ElementsAre("Circular"));
    const std::string creating = std::string(textwindow::kCreatingCloudStatus) + " (busy)";
    EXPECT_THAT(seen.seen(), ElementsAre(creating));
    // Another shape chosen after the run.
    panel->control("textCloudViewModel").selectTitle("Rectangular");
    panel->chooseCloud();
    EXPECT_THAT(seen.seen(), ElementsAre(creating, creating));
    EXPECT_EQ(platform::currentStatusMessage(), textwindow::kCloudsDrawnStatus);
    EXPECT_FALSE(platform::statusMessageBusy());

    panel->control("show_CloudInWindowButton").on = true;
    panel->control("wordToKeepField").text = "many";
    panel->chooseCloud();
    EXPECT_EQ(seen.seen().size(), 3u);
    EXPECT_EQ(platform::currentStatusMessage(), textwindow::kCloudsNotDrawnStatus);
    EXPECT_FALSE(platform::statusMessageBusy());
}

TEST_F(CloudDispatchTest, TheRunDrawsTheCircularCloudTheChartAndTheTable) {
    auto panel = panelAfterRun();
    EXPECT_THAT(calls.clouds, ElementsAre("Circular"));
    EXPECT_THAT(calls.charts, ElementsAre(true));
    EXPECT_THAT(calls.tables, ElementsAre("AllSites", "blog.txt", "news.txt"));
    EXPECT_TRUE(alerts().contains(textwindow::kCreatingCloudTitle, textwindow::kCreatingCloudText));
    EXPECT_EQ(panel->defaultCloudInit(), "NO");
    EXPECT_EQ(panel->defaultChartInit(), "NO");

    // A site or measure gives the chart a new graph and leaves the cloud as it is.
    panel->control("textCloudViewSite").selectTitle("news.txt");
    panel->chooseSite();
    panel->control("textCloudViewSentiment").selectTitle("Negative");
    panel->chooseSentiment();
    EXPECT_THAT(calls.clouds, ElementsAre("Circular"));
    EXPECT_THAT(calls.charts, ElementsAre(true, true, true));
    EXPECT_EQ(panel->frequencyChart().chartTitle, "Words Tags Frequency: Negative");
    EXPECT_FALSE(panel->frequencyChart().selectedWords.empty());

    // A shape redraws the cloud and updates the chart.
    panel->control("textCloudViewModel").selectTitle("Helix");
    panel->chooseCloud();
    EXPECT_THAT(calls.clouds, ElementsAre("Circular", "Helix"));
    EXPECT_THAT(calls.charts, ElementsAre(true, true, true, false));
    EXPECT_TRUE(calls.windows.empty());

    // With the check box on, only the separate window draws.
    panel->control("show_CloudInWindowButton").on = true;
    panel->control("textCloudViewModel").selectTitle("Rectangular");
    panel->chooseCloud();
    EXPECT_THAT(calls.clouds, ElementsAre("Circular", "Helix"));
    EXPECT_THAT(calls.windows, ElementsAre("Rectangular"));
    EXPECT_TRUE(alerts().contains(textwindow::kCloudReadyTitle, textwindow::kCloudReadyText));

    // The window names the words to keep: a field that holds no whole number opens no window and says so.
    for (const char* typed : {"12abc", "abc", "", "1.5", "-3"}) {
        SCOPED_TRACE(typed);
        alerts().clear();
        panel->control("wordToKeepField").text = typed;
        panel->chooseCloud();
        EXPECT_THAT(calls.windows, ElementsAre("Rectangular"));
        EXPECT_TRUE(alerts().contains(textwindow::kWordsToKeepTitle,
                                      platform::stringWithFormat(textwindow::kWordsToKeepText, typed)));
        EXPECT_FALSE(alerts().contains(textwindow::kCloudReadyTitle));
        EXPECT_EQ(panel->defaultCloudInit(), "YES") << "the cloud is still to be drawn";
    }
    panel->control("wordToKeepField").text = " 120";
    panel->chooseCloud();
    EXPECT_THAT(calls.windows, ElementsAre("Rectangular", "Rectangular"));
    EXPECT_THAT(calls.wordsToKeep, ElementsAre(300, 120));
}

TEST_F(CloudDispatchTest, NoWordsForTheChartKeepsItAndSaysSo) {
    auto panel = panelAfterRun();
    // A site without negative words.
    panel->control("textCloudViewSite").selectTitle("blog.txt");
    panel->control("textCloudViewSentiment").selectTitle("Negative");
    alerts().clear();
    panel->chooseSentiment();
    EXPECT_TRUE(alerts().contains(textwindow::kMissingTagsTitle, textwindow::kMissingTagsText));
    EXPECT_THAT(calls.charts, ElementsAre(true));
    // The table is still drawn.
    EXPECT_EQ(calls.tables.size(), 2 * 3u);
}
