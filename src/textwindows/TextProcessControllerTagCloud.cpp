// The tag cloud text of the text-analytics panel: the most frequent words of the model just run, each in
// a font size that falls with its frequency rank in steps of seven words and a colour of its rank or, after
// a sentiment run, of its opinion group.

#include "platform/Text.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/SentimentValence.h"
#include "text/StringToWordVector.h"
#include "textwindows/FieldNumbers.h"
#include "textwindows/Messages.h"
#include "textwindows/TextProcessController.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_set>

namespace norvatek {
namespace {

constexpr int kFontSizes[] = {34, 30, 26, 22, 18, 14, 10};
constexpr long kTagCap = 300;

}  // namespace

int TagCloudText::fontSize(long bucket) { return kFontSizes[bucket % 7]; }

int TagCloudText::colorIndex(const TagRecord& tag) const {
    return static_cast<int>(bySentiment ? tag.sentiment.value_or(0) : tag.index % 7);
}

void TextProcessController::createTagCloud() {
    const long typed = textwindow::fieldInteger(control("wordToKeepField").text);
    const std::string model = control("textToWordAnagramsModel").selectedTitle();
    const bool sentiment = model == textwindow::kSentimentAnalysisModel;

    m_dictionaryOfWords.clear();
    if (model == "Naive Bayes Multinomial Text" && m_naiveBayesText) {
        for (const auto& [word, count] : m_naiveBayesText->m_totInputVector())
            m_dictionaryOfWords.emplace_back(word, static_cast<double>(static_cast<long>(count.m_count)));
    } else if (model == "String To Word Vector" && m_stringToWord) {
        if (const auto& counts = m_stringToWord->m_Count())
            for (const auto& [word, count] : *counts) m_dictionaryOfWords.emplace_back(word, static_cast<double>(count));
    } else if (sentiment && m_sentimentAnalysis) {
        for (const auto& [word, count] : m_sentimentAnalysis->m_totInputVector()) {
            if (word == "+POSITIVE+" || word == "-NEGATIVE-" || word == "*STOCK*" || word == "*MKTINDX*") continue;
            m_dictionaryOfWords.emplace_back(word, static_cast<double>(static_cast<long>(count.m_count)));
        }
    } else {
        return;
    }
    std::stable_sort(m_dictionaryOfWords.begin(), m_dictionaryOfWords.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    TagCloudText cloud;
    cloud.bySentiment = sentiment;
    cloud.header = sentiment ? platform::stringWithFormat(
                                   "\n Negative (Red), Positive(Green), Yellow (Stock), and Blue (Market Index)  "
                                   "Sentiment Words and Tags Cloud:\n Selected among more frequent or top %ld "
                                   "tags\n=====================\n\n",
                                   typed)
                             : platform::stringWithFormat(
                                   "\nWords and Tags Cloud: Selected among the top %ld Tags\n=====================\n\n",
                                   typed);
    const long limit = std::min(typed, kTagCap);
    const long words = static_cast<long>(m_dictionaryOfWords.size());
    const long kept = sentiment ? words : std::clamp(limit, 0L, words);

    std::unordered_set<std::string> positive, negative, stocks, indices;
    if (sentiment) {
        const auto& scorer = *m_sentimentAnalysis;
        positive = {scorer.m_posVector().begin(), scorer.m_posVector().end()};
        negative = {scorer.m_negVector().begin(), scorer.m_negVector().end()};
        stocks = {scorer.m_stockVector().begin(), scorer.m_stockVector().end()};
        indices = {scorer.m_MKTIndexVector().begin(), scorer.m_MKTIndexVector().end()};
    }
    for (long i = 0; i < kept; ++i) {
        const auto& [word, count] = m_dictionaryOfWords[static_cast<std::size_t>(i)];
        TagRecord tag{word, count, i, limit <= 5 ? i : i / 7, std::nullopt};
        if (sentiment) {
            if (positive.contains(word))
                tag.sentiment = 0;
            else if (negative.contains(word))
                tag.sentiment = 5;
            else if (stocks.contains(word))
                tag.sentiment = 1;
            else if (indices.contains(word))
                tag.sentiment = 6;
        }
        cloud.tags.push_back(std::move(tag));
    }
    std::sort(cloud.tags.begin(), cloud.tags.end(),
              [](const TagRecord& a, const TagRecord& b) { return a.tagname < b.tagname; });
    m_tagCloud = std::move(cloud);

    // The output view shows the tag text alone; the run's report follows it.
    m_output = m_tagCloud.header;
    for (const auto& tag : m_tagCloud.tags) m_output += tag.tagname + "  ";
    m_output += TagCloudText::kFooter;
    if (m_view.tagCloudShown) m_view.tagCloudShown();

    if (sentiment) {
        auto& site = control("textCloudViewSite");
        const auto& network = m_sentimentAnalysis->m_netDict();
        // The valence run keeps its network in the panel; a sentiment run keeps it in the scorer.
        const auto& sites = network.contains("Network") ? network["Network"]
                            : m_netDict->contains("Network") ? m_netDict["Network"]
                                                            : nlohmann::ordered_json::object();
        for (const auto& [name, record] : sites.items())
            if (std::find(site.items.begin(), site.items.end(), name) == site.items.end()) site.items.push_back(name);
        if (!site.selected && !site.items.empty()) site.selected = 0;
    }
    for (const char* name : {"textCloudViewSite", "textCloudViewSentiment", "textCloudViewModel", "run_NetTreeButton",
                             "show_CloudInWindowButton"})
        control(name).enabled = true;
    control("show_CloudInWindowButton").on = false;
    notifyControls();
}

}  // namespace norvatek
