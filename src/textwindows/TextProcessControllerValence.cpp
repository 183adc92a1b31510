// The valence run of the text-analytics panel: every plain text file of one folder is scored by the
// valence scorer, one report line per file, and the network of sources (one record per file with its
// scores, positivity and weightiest opinion and stock words, and one record of all files) is built for the
// sentiment table, the clouds and the 3-D view.

#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "text/SentimentValence.h"
#include "textwindows/Messages.h"
#include "textwindows/TextProcessController.h"
#include "workspace/WorkspaceCsvReader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>

namespace norvatek {
namespace {

using namespace textwindow;
namespace fs = std::filesystem;

constexpr std::size_t kSourceNameLength = 20;
constexpr std::size_t kNodeRankLimit = 60;

std::size_t codePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `n` characters (whole code points).
std::string firstCharacters(const std::string& text, std::size_t n) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == n) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

std::string padRight(const std::string& text, std::size_t width) {
    const std::size_t n = codePoints(text);
    return n >= width ? text : text + std::string(width - n, ' ');
}

std::string padLeft(const std::string& text, std::size_t width) {
    const std::size_t n = codePoints(text);
    return n >= width ? text : std::string(width - n, ' ') + text;
}

double numberOf(const std::map<std::string, std::string>& result, const char* key) {
    const auto it = result.find(key);
    if (it == result.end()) return 0;
    return platform::readNumber(it->second, platform::NumberRule::Leading).value_or(0);
}

std::string text(const std::map<std::string, std::string>& result, const char* key) {
    const auto it = result.find(key);
    return it == result.end() ? std::string() : it->second;
}

long roundHalfAway(double value) { return std::lround(value); }

// Two sources whose names agree in their first 20 characters are both kept: the later one gets the
// smallest free key "<name> (2)", "<name> (3)", ...
std::string freeKey(const nlohmann::ordered_json& network, const std::string& name) {
    if (!network.contains(name)) return name;
    for (int k = 2;; ++k) {
        std::string key = name + " (" + std::to_string(k) + ")";
        if (!network.contains(key)) return key;
    }
}

std::string reportHeader() {
    std::string report = "\n\tValence Analysis\n\t" + std::string(66, '-') + "\n";
    report += padRight("Site or Source", 20) + "\t" + padRight("Negative", 11) + "\t" + padRight("Positive", 11) +
              "\t" + padRight("Neutral", 11) + "\t" + "Compound Sentiment" + "\n";
    report += "-------------------\t ----------\t-----------\t-----------\t-----------\n";
    return report;
}

}  // namespace

void TextProcessController::startValenceAnalysis() {
    for (const char* name : {"openTextFileButton", "directoryButton", "processDirectoryButton"})
        control(name).enabled = false;
    notifyControls();
    if (platform::alert(kValenceChooseTitle, kValenceChooseText, {"Ok", "Cancel"}) != 0) {
        platform::stopProgress();
        return;
    }
    const bool reported = openValenceFile();
    platform::stopProgress();
    // Only a run that made its report says it is complete: a cancel or a failure has already said why.
    if (reported) platform::alert(kValenceCompletedTitle, kValenceCompletedText);
}

bool TextProcessController::openValenceFile() {
    platform::startProgress();
    control("run_NetTreeButton").enabled = false;
    notifyControls();
    if (platform::alert(kValenceLayoutTitle, kValenceLayoutText, {"Ok", "Cancel"}) != 0) {
        platform::stopProgress();
        return false;
    }
    const OpenPanelResult chosen =
        m_services.chooseFolder ? m_services.chooseFolder() : OpenPanelResult{OpenPanelResult::Outcome::Cancelled, {}};
    if (chosen.outcome == OpenPanelResult::Outcome::Cancelled) {
        platform::alert(kCancelTitle, kCancelText);
        return false;
    }
    if (chosen.outcome != OpenPanelResult::Outcome::Chosen) {
        platform::alert(kMissingModelDataTitle, kMissingValenceDataText);
        return false;
    }
    control("directory").text = chosen.path;
    notifyControls();
    std::error_code error;
    const fs::path folder(chosen.path);
    if (chosen.path.size() <= 1 || (fs::exists(folder, error) && !fs::is_directory(folder, error))) {
        platform::alert(kDirectoryErrorTitle, kDirectoryEmptyText);
        platform::stopProgress();
        return false;
    }
    if (!fs::exists(folder, error)) return false;

    // The listing in name order, hidden entries left out.
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.front() != '.') entries.push_back(entry.path());
    }
    std::sort(entries.begin(), entries.end());
    if (entries.empty()) {
        platform::alert(kDirectoryErrorTitle, kDirectoryNoFileText);
        platform::stopProgress();
        return false;
    }

    std::string report = reportHeader();
    control("textToWordAnagramsModel").selectTitle(kSentimentAnalysisModel);
    m_sentimentAnalysis = std::make_shared<SentimentValence>();
    m_sentimentAnalysis->make_lex_dict();

    platform::StopScope running;
    nlohmann::ordered_json network = nlohmann::ordered_json::object();
    double sumPositive = 0, sumNegative = 0;
    const long total = static_cast<long>(entries.size());
    for (long index = 0; index < total; ++index) {
        if (platform::pollStopRequest()) {
            platform::clearMessage(kValenceStoppedStatus);
            return false;
        }
        platform::setMessage(platform::stringWithFormat(kValenceRunningStatus, index + 1, total));
        const fs::path& path = entries[static_cast<std::size_t>(index)];
        if (!fs::exists(path, error)) continue;
        if (fs::is_directory(path, error)) {
            platform::alert(kMissingValenceFileTitle, kMissingValenceFileText, {"Ok", "Cancel"});
            platform::stopProgress();
            platform::clearMessage("");
            return false;
        }
        const std::string fileName = path.filename().string();
        if (fileName.find(".DS_Store") != std::string::npos) continue;

        std::string reason;
        auto bytes = platform::readTextFile(path.string(), &reason);
        if (!bytes) {
            platform::alert(kOpeningFailedTitle, reason.empty()
                                                     ? std::string(kOpeningFailedText)
                                                     : platform::stringWithFormat(kOpeningFailedWithErrorText, reason));
            platform::stopProgress();
            platform::clearMessage("");
            return false;
        }
        // Files written by this program are UTF-8; older ones may be in the 8-bit NeXTSTEP set.
        const std::string content = decodeDataFile(std::move(*bytes));

        auto& scorer = *m_sentimentAnalysis;
        const auto result = scorer.sentiment(content);
        nlohmann::ordered_json record = nlohmann::ordered_json::object();
        for (const auto& [key, value] : result) record[key] = value;

        const std::string sourceName = firstCharacters(fileName, kSourceNameLength);
        report += padRight(sourceName, 20);
        for (const char* key : {"negative", "positive", "neutral", "compound"})
            report += " " + padLeft(text(result, key), 10);
        report += "\n";

        const double p = numberOf(result, "positive");
        const double n = numberOf(result, "negative");
        if (p + n > 0) record["positivity"] = roundHalfAway(100.0 * p / (p + n));

        // The weightiest words of this file, heaviest first.
        std::vector<std::pair<std::string, long>> weighted;
        for (const auto& [word, count] : scorer.m_inputVector()) {
            if (word == "+POSITIVE+" || word == "-NEGATIVE-" || word == "*MKTINDX*") continue;
            if (count.m_count > 1) weighted.emplace_back(word, static_cast<long>(count.m_count));
        }
        std::stable_sort(weighted.begin(), weighted.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });

        // The scorer's own lists already hold this file's opinion words, so the first file gets its nodes.
        const std::unordered_set<std::string> positive(scorer.m_posVector().begin(), scorer.m_posVector().end());
        const std::unordered_set<std::string> negative(scorer.m_negVector().begin(), scorer.m_negVector().end());
        std::unordered_set<std::string> stocks(scorer.m_stockVector().begin(), scorer.m_stockVector().end());
        stocks.insert(scorer.m_MKTIndexVector().begin(), scorer.m_MKTIndexVector().end());
        nlohmann::ordered_json positiveNodes = nlohmann::ordered_json::object();
        nlohmann::ordered_json negativeNodes = nlohmann::ordered_json::object();
        nlohmann::ordered_json stockNodes = nlohmann::ordered_json::object();
        for (std::size_t rank = 0; rank < weighted.size(); ++rank) {
            const auto& word = weighted[rank].first;
            const double weight = scorer.m_inputVector().at(word).m_count;
            if (rank < kNodeRankLimit) {
                if (positive.contains(word))
                    positiveNodes[word] = weight;
                else if (negative.contains(word))
                    negativeNodes[word] = weight;
            }
            // Each source keeps its own stock words.
            if (stocks.contains(word)) stockNodes[word] = weight;
        }
        sumPositive += p;
        sumNegative += n;
        record["PositiveNodes"] = std::move(positiveNodes);
        record["NegativeNodes"] = std::move(negativeNodes);
        record["StockNodes"] = std::move(stockNodes);
        scorer.setM_netDict(record);
        network[freeKey(network, sourceName)] = std::move(record);

        addWordsToList(m_posVector, m_posIndex, scorer.m_posVector());
        addWordsToList(m_negVector, m_negIndex, scorer.m_negVector());
        addWordsToList(m_stockVector, m_stockIndex, scorer.m_stockVector());
    }

    if (sumPositive + sumNegative > 0) {
        const double all = sumPositive + sumNegative;
        nlohmann::ordered_json runRecord = nlohmann::ordered_json::object();
        runRecord["positive"] = static_cast<float>(sumPositive);
        runRecord["negative"] = static_cast<float>(sumNegative);
        runRecord["sentiment"] = static_cast<float>((sumPositive - sumNegative) / all);
        runRecord["positivity"] = static_cast<float>(roundHalfAway(100.0 * sumPositive / all));
        m_netDict["sentiment"] = std::move(runRecord);
    }
    m_netDict["Network"] = std::move(network);

    control("wordToKeepField").text = "300";
    // The view shows this run's tag cloud and report; a run that ends early leaves it as it was.
    createTagCloud();
    displayOutputAndLog(report);
    control("textCloudViewModel").selectTitle("Circular");
    chooseCloud();
    control("run_NetTreeButton").enabled = false;
    platform::clearMessage("");
    notifyControls();
    return true;
}

}  // namespace norvatek
