// The report of the lexicon sentiment learner and the network dictionary it fills.

#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Text.h"
#include "text/SentimentAnalysis.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>

namespace norvatek {
namespace {

// Both cell helpers pass the same width, 11, so headings and values share one column width.
std::string right(const std::string& text) { return Utilities::padRight(text, 11); }
std::string left(const std::string& text) { return Utilities::padLeft(text, 11); }
// "%f" writes six decimals, so 0.5 becomes 0.500000 before it is padded.
std::string fixed(double value) { return platform::stringWithFormat("%f", value); }
// Floating values are narrowed to single precision before printing: a float 0.1 held as a double
// is about 0.10000000149, and narrowing it lets it print as 0.1 again. Other values are written as
// their JSON text.
std::string plain(const nlohmann::ordered_json& value) {
    return value.is_number_float() ? fmt::format("{}", value.get<float>()) : value.dump();
}

}  // namespace

// Besides returning the text, a call refills the network dictionary and m_reportedMaps, although
// the method is const. The class loop does the sums and the trimming of the copied maps; the
// frequency table and the site statistics then read those results, so they must stay after it.
std::optional<std::string> SentimentAnalysis::toString() const {
    if (!m_probOfClass) return std::string("Sentiment Analysis: No model built yet.\n");
    const auto labels = classLabels();
    const long classes = static_cast<long>(labels.size());
    // A copy of the class maps: the report drops small counts and the tags from it, not from the model.
    const auto& dictionaries = m_probOfWordGivenClass();
    std::map<std::string, WordMap> maps = dictionaries ? *dictionaries : std::map<std::string, WordMap>();

    std::deque<std::string> words;
    std::unordered_set<std::string> inWords;
    // Each new word goes to the front, so words met later are listed first, and inWords keeps a
    // word shared by several classes to one row. Indexing maps by the class key also creates an
    // empty map for a class that has none.
    for (long i = 0; i < classes; ++i)
        for (const auto& [word, count] : maps[classKey(i)])
            if (inWords.insert(word).second) words.push_front(word);

    std::string r = platform::stringWithFormat("Number of Classes: %ld\n\n", static_cast<long>(dictionaries ? dictionaries->size() : 0));
    r += "The independent probability of a class\n--------------------------------------\n";
    for (long i = 0; i < classes && i < static_cast<long>(m_probOfClass->size()); ++i)
        r += labels[static_cast<std::size_t>(i)] + "\t " + fmt::format("{}", (*m_probOfClass)[static_cast<std::size_t>(i)]) + "\n";
    r += "\nNormalized frequency of a Sentiment given the class\n-----------------------------------------\n";
    r += right("Class Categogy") + "\t";
    // The tag columns follow the order of words, and the class rows below walk the same list, so
    // each count lands under its own heading.
    for (const auto& w : words)
        if (w == "+POSITIVE+" || w == "-NEGATIVE-") r += left(w) + "\t";
    r += right("Sentiment") + "\t" + right("Positivity") + "\n";

    const std::unordered_set<std::string> positive(m_pos.begin(), m_pos.end()), negative(m_neg.begin(), m_neg.end());
    double P = 0, N = 0;
    nlohmann::ordered_json network = nlohmann::ordered_json::object();
    for (long i = 0; i < classes; ++i) {
        const std::string& label = labels[static_cast<std::size_t>(i)];
        auto& map = maps[classKey(i)];
        r += right(label) + "\t";
        std::vector<std::pair<std::string, long>> frequent;
        for (const auto& [w, c] : map)
            if (w != "+POSITIVE+" && w != "-NEGATIVE-" && c.m_count > 1) frequent.emplace_back(w, static_cast<long>(c.m_count));
        // The counts were cut to whole numbers when collected, so 2.9 and 2.1 tie, and the stable
        // sort leaves ties in the map's order.
        std::stable_sort(frequent.begin(), frequent.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        double Pi = 0, Ni = 0;
        for (const auto& w : words) {
            const auto it = map.find(w);
            const bool found = it != map.end();
            // The count is read before the entry may be erased, because erasing invalidates the
            // iterator.
            const double count = found ? it->second.m_count : 0;
            if (found && count <= 1) map.erase(it);
            if (w != "+POSITIVE+" && w != "-NEGATIVE-") continue;
            if (!found) {
                // The placeholder is exactly 11 characters long, the width of the padded cells, so
                // it needs no padding.
                r += "<laplace=1>\t";
                continue;
            }
            r += left(fixed(count)) + "\t";
            (w == "+POSITIVE+" ? Pi : Ni) += count;
            // Erasing by key does nothing if the tag was already dropped above for a count of 1 or
            // less. The tag's count has been added to Pi or Ni by then.
            map.erase(w);
        }
        P += Pi;
        N += Ni;
        nlohmann::ordered_json positiveNodes = nlohmann::ordered_json::object(), negativeNodes = nlohmann::ordered_json::object();
        // The limit of 30 applies before words are sorted into positive and negative, so words in
        // neither list use up places and the two node lists together may hold fewer than 30.
        for (std::size_t j = 0; j < std::min<std::size_t>(30, frequent.size()); ++j) {
            const auto& w = frequent[j].first;
            const auto it = map.find(w);
            if (it == map.end()) continue;
            // A word found in both lists is reported as positive only.
            if (positive.count(w))
                positiveNodes[w] = it->second.m_count;
            else if (negative.count(w))
                negativeNodes[w] = it->second.m_count;
        }
        double sentiment = 0, positivity = 0;
        // With Pi = 6 and Ni = 2 the sentiment is 4 / 8 = 0.5 and the positivity 75. When both are
        // zero the row reads "Undefined", while the dictionary entry below receives 0 for both
        // figures.
        if (Pi + Ni > 0) {
            sentiment = (Pi - Ni) / (Pi + Ni);
            positivity = std::round(Pi / (Pi + Ni) * 100);
            r += left(fixed(sentiment)) + "\t" + left(platform::stringWithFormat("%ld", static_cast<long>(positivity))) + "\t";
        } else {
            r += left("Undefined") + "\t" + left("Undefined") + "\t";
        }
        r += "\n";
        network[label] = {{"positive", static_cast<float>(Pi)},
                          {"negative", static_cast<float>(Ni)},
                          {"sentiment", static_cast<float>(sentiment)},
                          {"positivity", static_cast<float>(positivity)},
                          {"PositiveNodes", positiveNodes},
                          {"NegativeNodes", negativeNodes}};
    }
    m_netDictField["Network"] = network;

    // The overall score is computed from the summed counts, not averaged over the classes, so a
    // class with more scored words weighs more.
    if (P + N > 0) {
        const double sentiment = (P - N) / (P + N);
        const double positivity = std::round(P / (P + N) * 100);
        r += "\n\n******* Overall Sentiment Analysis: *******\n";
        r += platform::stringWithFormat("Sentiment score = ( %f - %f) / (%f + %f) :\n", P, N, P, N);
        r += platform::stringWithFormat("Sentiment score =  %f", sentiment) + "\n\n";
        r += platform::stringWithFormat("Positivity score = %f / (%f + %f) :\n", P, P, N);
        r += platform::stringWithFormat("Positivity score =  %ld %%", static_cast<long>(positivity));
        r += "\n\n********** \n\n";
        m_netDictField["sentiment"] = {{"positive", static_cast<float>(P)},
                                       {"negative", static_cast<float>(N)},
                                       {"sentiment", static_cast<float>(sentiment)},
                                       {"positivity", static_cast<float>(positivity)}};
    } else {
        r += "\n\n**********\n\nNo positive or negative words found in input data.\n\n**********\n\n\n";
    }
    // Stored after the trimming and before the early return below, so the reduced maps are kept
    // even when the tables are left out of the text.
    m_reportedMaps = maps;

    // This return skips the site statistics as well as the frequency table.
    if (words.size() > 15000) return r + "\nFrequency table omitted due to size\n";
    r += "\nThe frequency of a word given the class\n-----------------------------------------\n\t";
    for (const auto& label : labels) r += left(label) + "\t";
    r += "\n";
    // The list still holds the tags and the words trimmed from the maps; where a class map has no
    // entry, the cell shows the placeholder.
    for (const auto& w : words) {
        r += w + "\t";
        for (long i = 0; i < classes; ++i) {
            const auto& map = maps[classKey(i)];
            const auto it = map.find(w);
            r += it != map.end() ? left(fixed(std::exp(it->second.m_count))) + "\t" : std::string("<laplace=1>\t");
        }
        r += getFirstStemKey(w).value_or(w) + "\t\n";
    }
    r += "\nStatistics by Site (Class) \n-----------------------------------------\n";
    // The entry is const, so indexing it cannot add a missing key: each entry passed in must hold
    // all four figures.
    const auto siteLines = [&](const std::string& site, const nlohmann::ordered_json& entry) {
        r += "Site: " + left(site) + "\n";
        r += "\tPositive: " + left(plain(entry["positive"])) + "\n";
        r += "\tNegative: " + left(plain(entry["negative"])) + "\n";
        r += "\tPositivity: " + left(plain(entry["positivity"])) + "\n";
        r += "\tSentiment:  " + left(plain(entry["sentiment"])) + "\n";
    };
    for (const auto& [key, value] : m_netDictField->items()) {
        // The overall record is flat, whereas the other objects map a site name to its entry, so
        // it needs its own branch.
        if (key == "sentiment") {
            siteLines("All Sites", value);
            continue;
        }
        if (!value.is_object()) continue;
        for (const auto& [site, entry] : value.items()) {
            siteLines(site, entry);
            for (const auto& [nodes, title] : {std::pair{"PositiveNodes", "\tPositive Words Normalized Frequency:\n"},
                                               std::pair{"NegativeNodes", "\tNegative Words Normalized Frenquency:\n"}}) {
                // The word lists are optional, and this check must come before the const lookup of
                // the same key.
                if (!entry.contains(nodes)) continue;
                r += title;
                for (const auto& [word, count] : entry[nodes].items())
                    r += "\t\t" + Utilities::padRight(word, 26) + ": " + left(fixed(count.get<double>())) + "\n";
            }
        }
    }
    return r;
}

}  // namespace norvatek
