/*
 * Splits a text into the runs of units between delimiters. The text and the scan position live
 * together in one optional value, so before a text is given the scanning calls report nothing or
 * zero. Fetching a token moves the position, while asking, counting and taking the remainder only
 * look ahead from it.
 */
#include "text/WordTokenizer.h"

#include "data/core/Utilities.h"
#include "platform/KeyedArchive.h"
#include "text/Messages.h"

namespace norvatek {

// Both apostrophe forms are in the set, so "don't" splits into "don" and "t"; "=" is not, so "a=b"
// stays whole.
const CharacterSet& WordTokenizer::defaultSeparators() {
    static const CharacterSet set = CharacterSet::fromText(
        u"\t\n\r !\"#$%&'()*+,-./:;<>?@[\\]^_{|}~\u00A9\u00AE\u2014\u2019\u201C\u201D\u2122\uFFFC");
    return set;
}

WordTokenizer::WordTokenizer() : m_separators(defaultSeparators()), m_delimiters(defaultSeparators()) {
    m_delimiters.addSet(whitespaceAndNewlineSet());
}

void WordTokenizer::tokenizeUnits(std::u16string text) {
    m_Tokenizer = Scan{std::move(text), 0};
}

void WordTokenizer::skipDelimiters() {
    auto& scan = *m_Tokenizer;
    while (scan.position < scan.text.size() && m_delimiters.contains(scan.text[scan.position])) ++scan.position;
}

// Looks ahead without moving the position, so asking does not change what remainder or countTokens
// give.
bool WordTokenizer::hasMoreElements() {
    if (!m_Tokenizer) return false;
    const auto& scan = *m_Tokenizer;
    for (std::size_t i = scan.position; i < scan.text.size(); ++i)
        if (!m_delimiters.contains(scan.text[i])) return true;
    return false;
}

std::optional<std::u16string> WordTokenizer::nextUnits() {
    if (!m_Tokenizer) return std::nullopt;
    skipDelimiters();
    auto& scan = *m_Tokenizer;
    const std::size_t start = scan.position;
    while (scan.position < scan.text.size() && !m_delimiters.contains(scan.text[scan.position])) ++scan.position;
    // An empty run means only delimiters were left, or no text at all.
    if (scan.position == start) return std::nullopt;
    std::u16string token = scan.text.substr(start, scan.position - start);
    // Skipping here as well makes remainder start at the next token: after "a" is taken from "a,
    // b" the position is 3 and the remainder "b".
    skipDelimiters();
    return token;
}

// Counts the pieces between single delimiters, empty ones included: "a, b" gives 3 although
// nextUnits returns two tokens, and a finished scan gives 1.
std::int64_t WordTokenizer::countTokens() const {
    if (!m_Tokenizer) return 0;
    std::int64_t pieces = 1;
    const auto& scan = *m_Tokenizer;
    for (std::size_t i = scan.position; i < scan.text.size(); ++i)
        if (m_delimiters.contains(scan.text[i])) ++pieces;
    return pieces;
}

std::optional<std::string> WordTokenizer::remainder() const {
    if (!m_Tokenizer) return std::nullopt;
    // The position stops at the text's length at most, so substr cannot throw; a finished scan
    // gives an empty string, not nullopt.
    return fromUnits(std::u16string_view(m_Tokenizer->text).substr(m_Tokenizer->position));
}

void WordTokenizer::setSeparatorCharactersSet(std::string_view text) {
    m_separators = CharacterSet::fromText(toUnits(Utilities::unbackQuoteChars(text)));
}

std::optional<std::string> WordTokenizer::globalInfo() const {
    return textmsg::kWordTokenizerInfo;
}

// The copy resumes at the same position and then advances on its own. A field added to the class
// has to be copied here too.
std::unique_ptr<ITokenizer> WordTokenizer::clone() const {
    auto copy = std::make_unique<WordTokenizer>();
    copy->m_Tokenizer = m_Tokenizer;
    copy->m_separators = m_separators;
    copy->m_delimiters = m_delimiters;
    return copy;
}

void WordTokenizer::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString("", "Tokenizer");
    coder.encodeString(fromUnits(m_delimiters.members()), "Delimiters");
    coder.encodeString(fromUnits(m_separators.members()), "Separator");
}

// Starting from a fresh object drops a scan in progress and leaves the default set wherever a key
// is absent.
void WordTokenizer::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = WordTokenizer();
    coder.ignore("Tokenizer");  // always empty: written for other readers
    if (coder.containsValueForKey("Delimiters"))
        m_delimiters = CharacterSet::fromText(toUnits(coder.decodeString("Delimiters")));
    if (coder.containsValueForKey("Separator"))
        m_separators = CharacterSet::fromText(toUnits(coder.decodeString("Separator")));
}

}  // namespace norvatek
