// The sentiment report of the word-vector filter: class weights, the lexicon tags per class, a network of
// per-class sentiment nodes, the word frequencies by class and the statistics by site. It works on a copy
// of the statistics, so two reports on the same statistics are the same; the reduced word maps it printed
// are published for the text window.

#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Text.h"
#include "text/StringToWordVector.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

namespace norvatek {
namespace {

constexpr const char* kPositive = "+POSITIVE+";
constexpr const char* kNegative = "-NEGATIVE-";
constexpr const char* kStock = "*STOCK*";
constexpr std::size_t kLargestTable = 15000;

std::string left(std::string_view text, long width) {
    return Utilities::padRight(text, width);
}

std::string right(std::string_view text, long width) {
    return Utilities::padLeft(text, width);
}

std::string lf(double value) {
    return platform::stringWithFormat("%lf", value);
}

std::string shortest(double value) {
    return fmt::format("{}", static_cast<float>(value));
}

bool contains(const std::vector<std::u16string>& list, const std::string& word) {
    const auto units = toUnits(word);
    return std::find(list.begin(), list.end(), units) != list.end();
}

}  // namespace

// The class loop prunes the copied maps while it prints and builds the network, so the later
// sections see only the entries that survived it. Without class weights nothing is changed.
std::string StringToWordVector::toString() {
    if (!m_probOfClassField) return "Sentiment Analysis: No model built yet.\n";
    if (m_statisticsPublished) {
        // While the flag is set, the maps kept under the decimal class indexes are the current
        // statistics and replace m_statistics; each index needs an entry. Clearing the flag keeps
        // the next report from reading back the reduced maps stored under the same keys further
        // down.
        for (std::size_t c = 0; c < m_statistics.size(); ++c) m_statistics[c] = m_published.at(std::to_string(c));
        m_statisticsPublished = false;
    }
    auto maps = m_statistics;
    const auto classAttribute = m_InputFormat ? m_InputFormat->classAttribute() : nullptr;
    auto label = [&](std::size_t c) {
        return classAttribute ? classAttribute->value(static_cast<long>(c)) : std::to_string(c);
    };

    // Every word of every class, the later ones first.
    std::deque<std::string> words;
    // Only the first appearance of a word counts, and it goes to the front: a class holding a, b
    // followed by one holding b, c gives c, b, a.
    std::set<std::string> seen;
    for (const auto& map : maps)
        for (const auto& [w, e] : map)
            if (seen.insert(w).second) words.push_front(w);

    std::string text = platform::stringWithFormat("Number of Classes: %ld\n\n", static_cast<long>(maps.size()));
    text += "Weght of a class\n--------------------------------------\n";
    for (std::size_t c = 0; c < maps.size(); ++c)
        text += platform::stringWithFormat("%@\t %@\n", label(c), fmt::format("{}", (*m_probOfClassField)[c]));
    text += "\nNormalized frequency of Positive vs Negative Words given the class\n";
    text += "-----------------------------------------\n";
    text += left("Class Categogy", 11) + "\t";
    // The rows below walk the same list, so their cells come in this order; a positive or negative
    // marker that no class holds gets neither heading nor cell.
    for (const auto& w : words)
        if (w == kPositive || w == kNegative) text += right(w, 11) + "\t";
    text += "\n";

    nlohmann::ordered_json network = nlohmann::ordered_json::object();
    for (std::size_t c = 0; c < maps.size(); ++c) {
        auto& map = maps[c];
        text += left(label(c), 11) + "\t";
        // Gathered before the pruning below, with the same limit of 1.0. The sort uses the
        // truncated value, so 3.9 and 3.2 tie at 3 and the stable sort leaves them in map order.
        std::vector<std::pair<long, std::string>> heavy;
        for (const auto& [w, e] : map)
            if (w != kPositive && w != kNegative && e > 1.0) heavy.emplace_back(static_cast<long>(std::trunc(e)), w);
        std::stable_sort(heavy.begin(), heavy.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        double positive = 0.0, negative = 0.0;
        for (const auto& w : words) {
            auto it = map.find(w);
            // Entries of 1.0 or less leave the copy here, so they print as the laplace placeholder
            // and are not published. The erased iterator is no longer valid, hence the reset to
            // end.
            if (it != map.end() && it->second <= 1.0) {
                map.erase(it);
                it = map.end();
            }
            const bool has = it != map.end();
            if (w == kPositive) {
                text += has ? right(lf(it->second), 11) + "\t" : std::string("<laplace=1>\t");
                if (has) {
                    positive += it->second;
                    map.erase(it);
                }
            } else if (w == kNegative) {
                text += has ? right(lf(it->second), 11) + "\n" : std::string("<laplace=1>\n");
                if (has) {
                    negative += it->second;
                    map.erase(it);
                }
            } else if (w == kStock) {
                // The entry is taken as a logarithm, as in the frequency table below: 2.0 prints
                // as 7.389056. The positive and negative totals are printed as they are.
                text += has ? right(lf(std::exp(it->second)), 11) + "\n" : std::string("<laplace=1>\n");
                if (has) map.erase(it);
            }
        }
        nlohmann::ordered_json positiveNodes = nlohmann::ordered_json::object();
        nlohmann::ordered_json negativeNodes = nlohmann::ordered_json::object();
        // The limit falls on the heaviest words, not on lexicon hits, so words in neither list use
        // up places. A word in both lists counts as positive.
        for (std::size_t i = 0; i < heavy.size() && i < 30; ++i) {
            const auto& w = heavy[i].second;
            // The untruncated value goes into the node; 0.0 covers a stock marker that was heavy
            // enough to be listed but has just been erased.
            const double entry = map.count(w) ? map.at(w) : 0.0;
            if (contains(m_cleaner.m_posVector(), w))
                positiveNodes[w] = entry;
            else if (contains(m_cleaner.m_negVector(), w))
                negativeNodes[w] = entry;
        }
        text += "\n";
        nlohmann::ordered_json node;
        node["positive"] = static_cast<float>(positive);
        node["negative"] = static_cast<float>(negative);
        node["neutral"] = 0.0f;
        // Surviving totals are above 1.0 and absent ones are 0, so this skips just the classes
        // with neither. Totals of 6 and 2 give a sentiment of 0.5 and a positivity of 75.
        if (positive + negative > 0) {
            node["sentiment"] = static_cast<float>((positive - negative) / (positive + negative));
            node["positivity"] = std::lround(positive / (positive + negative) * 100.0);
        }
        node["PositiveNodes"] = std::move(positiveNodes);
        node["NegativeNodes"] = std::move(negativeNodes);
        network[label(c)] = std::move(node);
    }
    m_netDictField["Network"] = network;
    m_published.clear();
    for (std::size_t c = 0; c < maps.size(); ++c) m_published[std::to_string(c)] = maps[c];

    // The count is of distinct words before pruning, markers included. The site statistics are
    // left out too, while the network and the reduced maps are already stored.
    if (words.size() > kLargestTable) return text + "\nFrequency table omitted due to size\n";

    text += "\nThe frequency of a word given the class\n-----------------------------------------\n\t";
    for (std::size_t c = 0; c < maps.size(); ++c) text += right(label(c), 11) + "\t";
    text += "\n";
    // The list dates from before the pruning, so a word dropped from every class still gets a row,
    // filled with placeholders.
    for (const auto& w : words) {
        text += w + "\t";
        for (const auto& map : maps) {
            const auto it = map.find(w);
            text += it != map.end() ? right(lf(std::exp(it->second)), 11) + "\t" : std::string("<laplace=1>\t");
        }
        text += getFirstStemKey(w).value_or(w) + "\t\n";
    }

    text += "\nStatistics by Site (Class) \n-----------------------------------------\n";
    for (const auto& [site, node] : network.items()) {
        const double P = node["positive"].get<double>(), N = node["negative"].get<double>();
        text += platform::stringWithFormat("Site: %@\n", right(site, 11));
        text += platform::stringWithFormat("\tPositive: %@\n", right(shortest(P), 11));
        text += platform::stringWithFormat("\tNegative: %@\n", right(shortest(N), 11));
        // This is the condition under which positivity was written to the node; reading that key
        // without it would fail.
        const bool defined = P + N > 0;
        text += platform::stringWithFormat(
            "\tPositivity: %@\n",
            right(defined ? platform::stringWithFormat("%ld", node["positivity"].get<long>()) : "Undefined", 11));
        text += platform::stringWithFormat(
            "\tSentiment:  %@\n", right(defined ? lf((P - N) / (P + N)) : std::string("Undefined"), 11));
        text += "\tPositive Words Normalized Frequency:\n";
        for (const auto& [w, e] : node["PositiveNodes"].items())
            text += platform::stringWithFormat("\t\t%@: %@\n", left(w, 26), right(lf(e.get<double>()), 11));
        text += "\tNegative Words Normalized Frenquency:\n";
        for (const auto& [w, e] : node["NegativeNodes"].items())
            text += platform::stringWithFormat("\t\t%@: %@\n", left(w, 26), right(lf(e.get<double>()), 11));
    }
    return text;
}

}  // namespace norvatek
