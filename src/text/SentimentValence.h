#pragma once
// Rule-based sentiment of one text over a valence lexicon. Each token the lexicon knows takes the
// lexicon's valence; the tokens before it raise or lower it (intensifiers and dampeners), reverse it
// (negations, "least"), scale it ("never" before "so" or "this"), a word in capitals among words that
// are not raises its weight, and a few fixed idioms override it. A "but" moves weight from the tokens
// before it to those after it, and "!" and "?" add emphasis to the sum. The sum is squashed into a
// compound score in (-1, 1); the token valences give the positive, negative and neutral proportions and a
// positive-to-negative ratio. Valences are single precision, as the lexicon stores them.
//
// The scorer is a lexicon sentiment learner too, and is used as one by the text window's classifier;
// every word it scores is recorded in the inherited word statistics, which the window charts.

#include "text/SentimentAnalysis.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace norvatek {

class SentimentValence : public SentimentAnalysis {
public:
    // The valence lexicon as loaded: the property list and each token's valence.
    struct Lexicon {
        nlohmann::ordered_json dictionary;
        std::unordered_map<std::string, float> valence;
    };

    // The lexicon sentiment learner's creation, then the valence lexicon (the resource "Lexicons", read
    // once per process; none when it is missing or unreadable) and the fixed tables.
    SentimentValence();
    std::string className() const override { return "SentimentValence"; }

    // Lists the lexicon's tokens; without a lexicon the alert "Missing Lexicon file", and every token
    // then scores 0.
    void make_lex_dict();
    // The keys of a lexicon dictionary, in its order.
    static std::vector<std::string> process_lex_dict(const nlohmann::ordered_json& lexicon);

    // The scores of one text under "negative", "neutral", "positive", "compound" and "sentiment" (the
    // positive-to-negative ratio), each written "0.###" with a decimal point whatever the locale (the text
    // window reads the texts back). Starts a new text in m_inputVector.
    std::map<std::string, std::string> sentiment(const std::string& text);
    // Records a scored word or phrase: its absolute valence in m_inputVector and m_totInputVector, under
    // "+POSITIVE+" or "-NEGATIVE-" for the text, and in m_posVector or m_negVector when new to the text.
    void analyzeSentiment(const std::string& key, double valence);

    // Whether a word list holds a negation (or, with includeNT, a word containing "n't", or "least" not
    // after "at"). A given list receives the negation words.
    static bool negated(const std::vector<std::string>& words, std::vector<std::string>* negWords,
                        bool includeNT);
    // The increment a preceding intensifier (0.293) or dampener (-0.293) gives a valence, signed like it,
    // and 0.733 further for one in capitals when `cap` is set.
    static double scalar_inc_dec(const std::string& word, double valence, bool cap);
    // Whether some words, and not all, are written without a lower-case letter.
    static bool isALLCAP_differential(const std::vector<std::string>& words);
    // score / sqrt(score^2 + alpha); alpha 15 when not positive.
    static double normalize(double score, double alpha);
    // The words the regular expression matches as a whole, in order (nothing for an invalid expression).
    static std::vector<std::string> wildCardMatch(const std::string& pattern,
                                                  const std::vector<std::string>& words);

    // The loaded lexicon, or none.
    const std::shared_ptr<const Lexicon>& lexiconDict() const { return m_lexicon; }
    const std::vector<std::string>& LEXICONS() const { return m_lexiconTokens; }

    // A user's lexicon file of the same shape as the resource, read by scorers created later in its place;
    // none brings back the resource.
    static void setLexiconFile(std::optional<std::string> path);

private:
    struct Token;
    std::vector<Token> tokensOf(const std::u16string& text) const;
    double valenceOf(const std::vector<Token>& tokens, std::size_t i, bool cap, std::string& key) const;
    void countMarket(const std::string& token);
    bool listed(const Token& token) const;

    std::shared_ptr<const Lexicon> m_lexicon;
    std::vector<std::string> m_lexiconTokens;
    std::unordered_set<std::string> m_listed;
};

}  // namespace norvatek
