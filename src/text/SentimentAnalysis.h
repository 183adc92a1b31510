#pragma once
// The text naive Bayes learner with an opinion vocabulary: a row counts only the words of the positive and
// negative lexicons (stemmed), stock symbols and market-index names, plus the tags "+POSITIVE+" and
// "-NEGATIVE-" for its opinion words. Idioms, stocks and indices are also tallied in the running totals
// under "+POSITIVE+", "-NEGATIVE-", "*STOCK*" and "*MKTINDX*" for the tag cloud. Word frequencies are on
// after creation.

#include "platform/JsonValue.h"
#include "text/IdiomMatcher.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/WordList.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace norvatek {

class SentimentAnalysis : public NaiveBayesMultinomialText {
public:
    SentimentAnalysis();
    std::string className() const override { return "SentimentAnalysis"; }

    // Idioms first (each found once, as a plain substring of the lower-cased text, and cut out), then the
    // tokens: stock and index keys, then the lexicons; with the flag on the dictionary update follows.
    bool tokenizeInstance(const Instance& instance, bool updateDictionary) override;

    // A path or "file://" location; an existing file replaces the lexicon's words. None: an alert.
    void setPoswords(const std::optional<std::string>& location);
    void setNegwords(const std::optional<std::string>& location);
    const std::optional<std::string>& getPoswords() const { return m_poswordsFile; }
    const std::optional<std::string>& getNegwords() const { return m_negwordsFile; }
    static std::string poswordsTipText();
    static std::string negwordsTipText();
    // The first word (in word order) of the stem table with this stem.
    std::optional<std::string> getFirstStemKey(const std::string& stem) const;

    const std::vector<std::string>& m_posVector() const { return m_pos; }
    const std::vector<std::string>& m_negVector() const { return m_neg; }
    const std::vector<std::string>& m_stockVector() const { return m_stocks; }
    const std::vector<std::string>& m_MKTIndexVector() const { return m_indices; }
    const PosWords& m_poswords() const { return m_poswordsList; }
    const NegWords& m_negwords() const { return m_negwordsList; }

    // The report: class priors, the tag counts per class with sentiment and positivity, the overall scores,
    // the word table and the statistics by site. It works on a copy of the class maps, so the model is
    // unchanged and two reports are equal; the reduced maps and the network dictionary it fills are
    // published for the text window.
    std::optional<std::string> toString() const override;
    const nlohmann::ordered_json& m_netDict() const { return m_netDictField; }
    void setM_netDict(nlohmann::ordered_json netDict);
    // The class maps as the last report left them (words with counts above 1, without the tags).
    const std::map<std::string, WordMap>& reportedClassMaps() const { return m_reportedMaps; }

    // The stock-symbol and market-index keys of the resources (read once per process); tests may replace
    // them.
    static const std::unordered_set<std::string>& stockKeys();
    static const std::unordered_set<std::string>& indexKeys();
    static void setExchangeKeys(std::unordered_set<std::string> stocks, std::unordered_set<std::string> indices);

    // The keys of the text naive Bayes archive with "Poswords", "PoswordsFile", "Negwords", "NegwordsFile",
    // and the word lists and running totals ("PosVector", "NegVector", "StockVector", "MKTIndexVector",
    // "Totals"), so that a saved model reports as the original.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // A copy as a lexicon sentiment learner (also of a subclass): the settings, the lexicons, the model,
    // the word lists and the running totals, without the rows.
    std::unique_ptr<SentimentAnalysis> clone() const;

protected:
    std::string reportName() const override { return "SentimentAnalysis"; }
    // Adds to a running total; a key met for the first time is appended to `firstSeen` (when given).
    void addTotal(const std::string& key, double weight, std::vector<std::string>* firstSeen);

    std::vector<std::string> m_pos, m_neg, m_stocks, m_indices;

private:
    // Counts the idioms found in the row's text in the running totals and cuts them out.
    void countIdioms(std::u16string& text, double weight);
    void countToken(std::u16string_view token, double weight, const CharacterSet& separators);
    // The positive idioms, then the negative ones, each in listing order, and their automaton.
    void prepareIdioms();

    PosWords m_poswordsList;
    NegWords m_negwordsList;
    PosIdioms m_posIdioms;
    NegIdioms m_negIdioms;
    std::optional<std::string> m_poswordsFile;
    std::optional<std::string> m_negwordsFile;
    std::vector<std::u16string> m_idioms;
    std::size_t m_positiveIdioms = 0;
    std::shared_ptr<const IdiomMatcher> m_idiomMatcher;
    mutable platform::JsonValue m_netDictField = platform::JsonValue::object();
    mutable std::map<std::string, WordMap> m_reportedMaps;
};

}  // namespace norvatek
