/*
 * Cuts a text into n-grams, of words in one class and of UTF-16 units in the other, and hands them
 * out one per call. In both, tokenizeUnits loads the text and sets a cursor made of
 * m_CurrentPosition and m_N, hasMoreElements tests that cursor without moving it, and nextUnits
 * returns the gram under it and moves on. The word version goes through the whole text at the
 * largest size, then again at each smaller one; the character version gives every size at one
 * position before moving to the next. Options, copies and archives carry the settings but not the
 * cursor, so a copied or restored tokenizer needs tokenizeUnits first.
 */
#include "text/NGramTokenizer.h"

#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"
#include "text/Messages.h"

#include <algorithm>

namespace norvatek {
namespace {

// "-max" then "-min": absent or empty gives the default, a value must be a whole number (the setters store
// one of 0 or less as 1). Both are read before either is set, so a refused value changes neither.
void readSizes(std::vector<std::string>& options, auto setMax, auto setMin) {
    const long max = getIntegerOption("max", options, kAnyInteger.first, kAnyInteger.second).value_or(3);
    const long min = getIntegerOption("min", options, kAnyInteger.first, kAnyInteger.second).value_or(1);
    setMax(max);
    setMin(min);
}

// Each option is one string holding name and value together: sizes 3 and 1 give "-max 3" and "-min
// 1". The casts make the 64-bit sizes match %ld.
std::vector<std::string> sizeOptions(std::int64_t max, std::int64_t min) {
    return {platform::stringWithFormat("-max %ld", static_cast<long>(max)),
            platform::stringWithFormat("-min %ld", static_cast<long>(min))};
}

}  // namespace

// ---- word n-grams ------------------------------------------------------------------------------------

void NGramTokenizer::tokenizeUnits(std::u16string text) {
    m_SplitString.clear();
    std::size_t start = 0;
    // Runs one step past the last unit so that the end of the text closes the final word as a
    // delimiter would. The size test comes first and keeps text[i] from being read there.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !m_Delimiters.contains(text[i])) continue;
        // Neighbouring delimiters leave an empty piece, which is dropped: with comma and space as
        // delimiters, "a, b" gives just "a" and "b".
        if (i > start) m_SplitString.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    m_MaxPosition = static_cast<std::int64_t>(m_SplitString.size());
    // A text shorter than the largest size starts with its longest n-gram, the whole text.
    m_N = std::min(m_NMax, std::max<std::int64_t>(m_MaxPosition, 1));
    m_CurrentPosition = 0;
}

bool NGramTokenizer::hasMoreElements() {
    // The window of m_N words must fit, and the size must not have dropped below the minimum. That
    // last test ends the whole run, because nextUnits lowers m_N after each round. An empty text
    // fails the first test, and no grams come out if m_NMin exceeds m_NMax.
    return m_CurrentPosition < m_MaxPosition && m_CurrentPosition + m_N - 1 < m_MaxPosition && m_N >= m_NMin;
}

std::optional<std::u16string> NGramTokenizer::nextUnits() {
    if (!hasMoreElements()) return std::nullopt;
    std::u16string gram;
    for (std::int64_t i = m_CurrentPosition; i < m_CurrentPosition + m_N && i < m_MaxPosition; ++i) {
        // Two spaces go before every word, so they also separate the words of a gram. The pair at
        // the front is trimmed off on return.
        gram += u"  ";
        gram += m_SplitString[static_cast<std::size_t>(i)];
    }
    const std::int64_t old = m_CurrentPosition++;
    // This was the last window of its size, so the next round starts at the first word with one
    // word less. Words a, b, c with sizes 2 to 1 give a b, b c, a, b, c.
    if (old + m_N == m_MaxPosition) {
        m_CurrentPosition = 0;
        --m_N;
    }
    return std::u16string(trimUnits(gram, whitespaceAndNewlineSet()));
}

std::vector<Option> NGramTokenizer::listOptions() const {
    return {Option(textmsg::kNGramMaxHelp, "max", 1, textmsg::kMaxSynopsis),
            Option(textmsg::kNGramMinHelp, "min", 1, textmsg::kMinSynopsis)};
}

void NGramTokenizer::setOptions(std::vector<std::string>& options) {
    readSizes(options, [this](long v) { setNGramMaxSize(v); }, [this](long v) { setNGramMinSize(v); });
}

std::vector<std::string> NGramTokenizer::getOptions() const {
    return sizeOptions(m_NMax, m_NMin);
}

std::optional<std::string> NGramTokenizer::globalInfo() const {
    return textmsg::kNGramTokenizerInfo;
}

std::string NGramTokenizer::NGramMaxSizeTipText() const {
    return textmsg::kNGramMaxTip;
}

std::string NGramTokenizer::NGramMinSizeTipText() const {
    return textmsg::kNGramMinTip;
}

std::unique_ptr<ITokenizer> NGramTokenizer::clone() const {
    auto copy = std::make_unique<NGramTokenizer>();
    copy->m_Delimiters = m_Delimiters;
    copy->m_NMax = m_NMax;
    copy->m_NMin = m_NMin;
    return copy;
}

void NGramTokenizer::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_NMax, "NGramMaxSize");
    coder.encodeInt(m_NMin, "NGramMinSize");
    coder.encodeString(fromUnits(m_Delimiters.members()), "Delimiters");
}

void NGramTokenizer::initWithCoder(platform::KeyedUnarchiver& coder) {
    // A key absent from the archive leaves the current setting alone. Sizes pass through the
    // setters, so their lower bound of 1 applies to archived values too.
    if (coder.containsValueForKey("NGramMaxSize")) setNGramMaxSize(coder.decodeInt("NGramMaxSize"));
    if (coder.containsValueForKey("NGramMinSize")) setNGramMinSize(coder.decodeInt("NGramMinSize"));
    if (coder.containsValueForKey("Delimiters"))
        m_Delimiters = CharacterSet::fromText(toUnits(coder.decodeString("Delimiters")));
}

// ---- character n-grams -------------------------------------------------------------------------------

void CharacterNGramTokenizer::tokenizeUnits(std::u16string text) {
    m_String = std::move(text);
    m_CurrentPosition = 0;
    m_N = m_NMin;
}

bool CharacterNGramTokenizer::hasMoreElements() {
    // If the smallest size no longer fits here, it fits at no later position either, so false
    // means the text is used up.
    return m_CurrentPosition + m_N <= static_cast<std::int64_t>(m_String.size());
}

std::optional<std::u16string> CharacterNGramTokenizer::nextUnits() {
    if (!hasMoreElements()) return std::nullopt;
    std::u16string gram = m_String.substr(static_cast<std::size_t>(m_CurrentPosition), static_cast<std::size_t>(m_N));
    // Grows the gram while the larger one is allowed and still fits, otherwise moves one unit on
    // at the smallest size. "abc" with sizes 1 to 2 gives a, ab, b, bc, c.
    if (m_N < m_NMax && m_CurrentPosition + m_N + 1 <= static_cast<std::int64_t>(m_String.size())) {
        ++m_N;
    } else {
        m_N = m_NMin;
        ++m_CurrentPosition;
    }
    return gram;
}

std::vector<Option> CharacterNGramTokenizer::listOptions() const {
    return {Option(textmsg::kCharNGramMaxHelp, "max", 1, textmsg::kMaxSynopsis),
            Option(textmsg::kCharNGramMinHelp, "min", 1, textmsg::kMinSynopsis)};
}

void CharacterNGramTokenizer::setOptions(std::vector<std::string>& options) {
    readSizes(options, [this](long v) { setNGramMaxSize(v); }, [this](long v) { setNGramMinSize(v); });
}

std::vector<std::string> CharacterNGramTokenizer::getOptions() const {
    return sizeOptions(m_NMax, m_NMin);
}

std::optional<std::string> CharacterNGramTokenizer::globalInfo() const {
    return textmsg::kCharacterNGramTokenizerInfo;
}

std::string CharacterNGramTokenizer::NGramMaxSizeTipText() const {
    return textmsg::kNGramMaxTip;
}

std::string CharacterNGramTokenizer::NGramMinSizeTipText() const {
    return textmsg::kCharNGramMinTip;
}

std::unique_ptr<ITokenizer> CharacterNGramTokenizer::clone() const {
    auto copy = std::make_unique<CharacterNGramTokenizer>();
    copy->m_NMax = m_NMax;
    copy->m_NMin = m_NMin;
    return copy;
}

// Uses the same key names as the word tokenizer but stores no delimiters, since this class never
// splits at any.
void CharacterNGramTokenizer::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_NMax, "NGramMaxSize");
    coder.encodeInt(m_NMin, "NGramMinSize");
}

void CharacterNGramTokenizer::initWithCoder(platform::KeyedUnarchiver& coder) {
    if (coder.containsValueForKey("NGramMaxSize")) setNGramMaxSize(coder.decodeInt("NGramMaxSize"));
    if (coder.containsValueForKey("NGramMinSize")) setNGramMinSize(coder.decodeInt("NGramMinSize"));
}

}  // namespace norvatek
