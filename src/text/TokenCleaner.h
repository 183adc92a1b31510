#pragma once
// Turns a raw token into a word: trims and replaces the characters that cannot belong to a word, admits
// tokens that are long enough and not made of digits alone, lower-cases, drops stop words, stems, and
// tests the opinion lexicons. The word-vector filter runs the dictionary pass (with the lexicon test and
// the hit lists) and the conversion pass; the text learners run their own order (lower-casing first).
//
// Both passes replace the apostrophe, so they give one word for every token, whatever the tokenizer:
// a word entered into the dictionary is found again when the rows are converted. Trims work on whole code
// points, never on half of a surrogate pair.

#include "text/Stemmer.h"
#include "text/TextUnits.h"
#include "text/WordList.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace norvatek {

class TokenCleaner {
public:
    enum class Hit { None, Positive, Negative };
    struct DictionaryWord {
        std::u16string word;  // the stem
        Hit hit = Hit::None;
    };

    // Lower-casing on, stop list off, the empty stemmer, the built-in stop list and opinion lexicons.
    TokenCleaner();
    TokenCleaner(const TokenCleaner& other);
    TokenCleaner& operator=(const TokenCleaner& other);

    bool lowerCaseTokens = true;
    bool useStopList = false;

    const Stemmer& stemmer() const { return *m_stemmer; }
    void setStemmer(std::unique_ptr<Stemmer> stemmer);
    StopWords& stopwords() { return m_stopwords; }
    const StopWords& stopwords() const { return m_stopwords; }
    const PosWords& poswords() const { return m_poswords; }
    const NegWords& negwords() const { return m_negwords; }

    // Forgets which words were hits; the hit lists keep growing.
    void beginDictionaryPass() { m_hitsThisPass.clear(); }
    // The dictionary pass on one token: the word and its lexicon hit, or nothing for a rejected token. A
    // word's first hit of the pass appends its stem to the positive or negative hit list.
    std::optional<DictionaryWord> dictionaryWord(std::u16string_view token);
    // The conversion pass on one token: the word to look up in the dictionary, or nothing.
    std::optional<std::u16string> conversionWord(std::u16string_view token) const;
    // The text learners' order: lower-case first, replace, trim the given separators and the non-word
    // characters, admit, stop test on the token, stem, stop test on the stem.
    std::optional<std::u16string> learnerWord(std::u16string_view token, const CharacterSet& separators) const;

    // The stems of the positive and negative hits, in the order of their first hits of each pass.
    const std::vector<std::u16string>& m_posVector() const { return m_pos; }
    const std::vector<std::u16string>& m_negVector() const { return m_neg; }
    // The hit lists as a copy of a filter had them.
    void restoreHits(std::vector<std::u16string> positive, std::vector<std::u16string> negative) {
        m_pos = std::move(positive);
        m_neg = std::move(negative);
    }

    // The steps, for owners whose own pipeline uses them.
    // Characters outside the letter, mark and number categories trimmed from both ends (by code point).
    static std::u16string_view trimNonWord(std::u16string_view token);
    // Every "@", "%", "\"", "{", "}", "<", ">" (and the apostrophe when asked) becomes a space.
    static std::u16string replaceCharacters(std::u16string_view token, bool apostrophe);
    // At least 3 units and some character that is not a decimal digit.
    static bool admissible(std::u16string_view token);
    // The separator set of a new word tokenizer.
    static const CharacterSet& separators();

private:
    std::unique_ptr<Stemmer> m_stemmer;
    StopWords m_stopwords;
    PosWords m_poswords;
    NegWords m_negwords;
    std::vector<std::u16string> m_pos, m_neg;
    std::unordered_set<std::u16string> m_hitsThisPass;
};

}  // namespace norvatek
