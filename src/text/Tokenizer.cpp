/*
 * Pulls tokens out of texts: a tokenizer is given a text, then asked for one UTF-16 token at a
 * time until none remains, and tokens become UTF-8 on the way out. The run entry drives whichever
 * tokenizer it is handed over one array of options and texts. The letter-run scanner keeps a
 * position that moves forward until a new text resets it.
 */
#include "text/Tokenizer.h"

#include "platform/Alert.h"
#include "text/Messages.h"

namespace norvatek {

std::optional<std::string> ITokenizer::nextElement() {
    auto token = nextUnits();
    if (!token) return std::nullopt;
    return fromUnits(*token);
}

std::vector<std::u16string> ITokenizer::remainingTokens() {
    std::vector<std::u16string> tokens;
    // Asking before each fetch keeps AlphabeticTokenizer from raising its alert at the normal end
    // of a text.
    while (hasMoreElements())
        if (auto token = nextUnits()) tokens.push_back(std::move(*token));
    return tokens;
}

std::vector<std::string> Tokenizer::tokenize(ITokenizer& tokenizer, std::vector<std::string>& options) {
    tokenizer.setOptions(options);
    std::vector<std::string> tokens;
    for (const auto& text : options) {
        if (text.empty()) continue;
        tokenizer.tokenize(text);
        for (const auto& token : tokenizer.remainingTokens()) tokens.push_back(fromUnits(token));
    }
    return tokens;
}

void Tokenizer::runTokenizer(ITokenizer& tokenizer, std::vector<std::string>& options) {
    for (const auto& token : tokenize(tokenizer, options)) {
        // The break depends on the text gathered so far, so a second run continues below the
        // first.
        if (!m_outputString->empty()) *m_outputString += '\n';
        *m_outputString += token;
    }
}

// ---- ASCII letter runs -------------------------------------------------------------------------------

namespace {
bool isAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
}  // namespace

void AlphabeticTokenizer::tokenizeUnits(std::u16string text) {
    m_str = std::move(text);
    m_currentPos = 0;
}

void AlphabeticTokenizer::skipNonLetters() {
    const auto length = static_cast<std::int64_t>(m_str.size());
    while (m_currentPos < length && !isAsciiLetter(m_str[static_cast<std::size_t>(m_currentPos)])) ++m_currentPos;
}

bool AlphabeticTokenizer::hasMoreElements() {
    skipNonLetters();
    return m_currentPos < static_cast<std::int64_t>(m_str.size());
}

std::optional<std::u16string> AlphabeticTokenizer::nextUnits() {
    // The check also moves the position onto a letter, so the run measured below has at least one
    // unit.
    if (!hasMoreElements()) {
        platform::alert(textmsg::kAlphabeticScanningError, textmsg::kNoMoreTokens, {"OK"});
        return std::nullopt;
    }
    const auto start = static_cast<std::size_t>(m_currentPos);
    std::size_t end = start;
    while (end < m_str.size() && isAsciiLetter(m_str[end])) ++end;
    // In "ab1cd" the first call returns "ab" and leaves position 2; the next passes over the "1"
    // and returns "cd".
    m_currentPos = static_cast<std::int64_t>(end);
    return m_str.substr(start, end - start);
}

std::optional<std::string> AlphabeticTokenizer::globalInfo() const {
    return textmsg::kAlphabeticTokenizerInfo;
}

}  // namespace norvatek
