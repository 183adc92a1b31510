/*
 * Takes raw tokens to stemmed words through three orderings of the same steps: dictionaryWord,
 * conversionWord and learnerWord each replace, trim, test for admission and stem. Of these only
 * dictionaryWord consults the opinion lexicons and changes state, appending to the hit lists under
 * the guard of a set that beginDictionaryPass clears. The first two must go on giving equal words,
 * or converted rows miss dictionary entries.
 */
#include "text/TokenCleaner.h"

#include "text/WordTokenizer.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace norvatek {
namespace {

bool isNonWord(char32_t c) {
    return !isAlphaNumeric(c);
}

bool isReplaced(char16_t c, bool apostrophe) {
    switch (c) {
        case u'@': case u'%': case u'"': case u'{': case u'}': case u'<': case u'>': return true;
        case u'\'': return apostrophe;
        default: return false;
    }
}

}  // namespace

TokenCleaner::TokenCleaner() : m_stemmer(std::make_unique<EmptyStemmer>()) {
    m_stopwords.stopwords();
    m_poswords.poswords();
    m_negwords.negwords();
}

// Written out because the stemmer is held by a unique_ptr and each copy needs its own clone. A new
// member must be added here and in operator=.
TokenCleaner::TokenCleaner(const TokenCleaner& other)
    : lowerCaseTokens(other.lowerCaseTokens),
      useStopList(other.useStopList),
      m_stemmer(other.m_stemmer->clone()),
      m_stopwords(other.m_stopwords),
      m_poswords(other.m_poswords),
      m_negwords(other.m_negwords),
      m_pos(other.m_pos),
      m_neg(other.m_neg),
      m_hitsThisPass(other.m_hitsThisPass) {}

TokenCleaner& TokenCleaner::operator=(const TokenCleaner& other) {
    if (this == &other) return *this;
    lowerCaseTokens = other.lowerCaseTokens;
    useStopList = other.useStopList;
    m_stemmer = other.m_stemmer->clone();
    m_stopwords = other.m_stopwords;
    m_poswords = other.m_poswords;
    m_negwords = other.m_negwords;
    m_pos = other.m_pos;
    m_neg = other.m_neg;
    m_hitsThisPass = other.m_hitsThisPass;
    return *this;
}

void TokenCleaner::setStemmer(std::unique_ptr<Stemmer> stemmer) {
    m_stemmer = stemmer ? std::move(stemmer) : std::make_unique<EmptyStemmer>();
}

const CharacterSet& TokenCleaner::separators() {
    return WordTokenizer::defaultSeparators();
}

std::u16string_view TokenCleaner::trimNonWord(std::u16string_view token) {
    std::size_t start = 0, end = token.size();
    while (start < end) {
        UChar32 c;
        std::size_t next = start;
        U16_NEXT(token.data(), next, end, c);
        if (!isNonWord(static_cast<char32_t>(c))) break;
        start = next;
    }
    while (end > start) {
        UChar32 c;
        std::size_t previous = end;
        U16_PREV(token.data(), start, previous, c);
        if (!isNonWord(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return token.substr(start, end - start);
}

std::u16string TokenCleaner::replaceCharacters(std::u16string_view token, bool apostrophe) {
    std::u16string out(token);
    for (auto& c : out)
        if (isReplaced(c, apostrophe)) c = u' ';
    return out;
}

// For example, "ab" is too short, "2024" is all digits, and "3rd" passes at its second character.
bool TokenCleaner::admissible(std::u16string_view token) {
    if (token.size() < 3) return false;
    for (std::size_t i = 0; i < token.size();) {
        UChar32 c;
        U16_NEXT(token.data(), i, token.size(), c);
        if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return true;
    }
    return false;
}

std::optional<TokenCleaner::DictionaryWord> TokenCleaner::dictionaryWord(std::u16string_view token) {
    const auto trimmed = trimNonWord(token);
    if (trimmed.empty()) return std::nullopt;
    // Spaces put inside the word stay: "(don't)" is trimmed to "don't" and becomes "don t", the
    // same text conversionWord reaches by replacing first.
    const std::u16string replaced = replaceCharacters(trimmed, true);
    const std::u16string unstemmed(trimUnits(replaced, separators()));
    if (!admissible(unstemmed)) return std::nullopt;
    const std::u16string lowered = lowerCaseTokens ? lowerCaseUnits(unstemmed) : unstemmed;
    // Tested before and after stemming, since the stem may be a stop word when the token is not.
    if (useStopList && m_stopwords.isUnits(lowered)) return std::nullopt;
    DictionaryWord result{m_stemmer->stemUnits(lowered), Hit::None};
    if (result.word.empty() || (useStopList && m_stopwords.isUnits(result.word))) return std::nullopt;

    // The token as it was before lower-casing and stemming is tried too, since a stem need not be
    // a lexicon word. Positive is tested first and wins when both would match.
    if (m_poswords.isUnits(result.word) || m_poswords.isUnits(unstemmed))
        result.hit = Hit::Positive;
    else if (m_negwords.isUnits(result.word) || m_negwords.isUnits(unstemmed))
        result.hit = Hit::Negative;
    // Only hits enter the set, and one set serves both lists, so a stem is appended at most once
    // per pass, to the list of its first hit.
    if (result.hit != Hit::None && m_hitsThisPass.insert(result.word).second)
        (result.hit == Hit::Positive ? m_pos : m_neg).push_back(result.word);
    return result;
}

std::optional<std::u16string> TokenCleaner::conversionWord(std::u16string_view token) const {
    // The trimmed text is a view into this string, which must live until the stem is taken. No
    // stop test is made here; dictionaryWord already kept stop words out.
    const std::u16string replaced = replaceCharacters(token, true);
    const auto trimmed = trimNonWord(trimUnits(replaced, separators()));
    if (!admissible(trimmed)) return std::nullopt;
    return m_stemmer->stemUnits(lowerCaseTokens ? lowerCaseUnits(trimmed) : std::u16string(trimmed));
}

std::optional<std::u16string> TokenCleaner::learnerWord(std::u16string_view token,
                                                        const CharacterSet& separatorSet) const {
    // Lower-casing comes first, so admission and the stop tests see the final case, whereas
    // dictionaryWord admits the token before lowering it.
    const std::u16string lowered = lowerCaseTokens ? lowerCaseUnits(token) : std::u16string(token);
    const std::u16string replaced = replaceCharacters(lowered, true);
    const std::u16string word(trimNonWord(trimUnits(replaced, separatorSet)));
    if (!admissible(word)) return std::nullopt;
    if (useStopList && m_stopwords.isUnits(word)) return std::nullopt;
    std::u16string stem = m_stemmer->stemUnits(word);
    // A stem equal to the word was tested above.
    if (useStopList && stem != word && m_stopwords.isUnits(stem)) return std::nullopt;
    return stem;
}

}  // namespace norvatek
