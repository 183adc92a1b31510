/*
 * Keeps the delimiter set and converts it to and from its escaped option text. Every change goes
 * through setDelimiters, which replaces the whole set and adds nothing to the old one.
 */
#include "text/CharacterDelimitedTokenizer.h"

#include "data/core/Utilities.h"
#include "text/Messages.h"

namespace norvatek {

CharacterDelimitedTokenizer::CharacterDelimitedTokenizer() : m_Delimiters(creationDelimiters()) {}

const CharacterSet& CharacterDelimitedTokenizer::creationDelimiters() {
    // Built on the first call and shared afterwards; each tokenizer starts with its own copy.
    static const CharacterSet set = [] {
        CharacterSet s = CharacterSet::fromText(u" \\\r\n\t.,;:'\"()?!");
        s.addSet(whitespaceAndNewlineSet());
        return s;
    }();
    return set;
}

std::string CharacterDelimitedTokenizer::defaultDelimiters() {
    return " \r\n\t.,;:'\"()?!";
}

void CharacterDelimitedTokenizer::setDelimiters(std::string_view text) {
    // Escapes are resolved before the split into units, so a backslash followed by t becomes one
    // tab.
    m_Delimiters = CharacterSet::fromText(toUnits(Utilities::unbackQuoteChars(text)));
}

std::vector<Option> CharacterDelimitedTokenizer::listOptions() const {
    return {Option(textmsg::kDelimitersHelp, "delimiters", 1, textmsg::kDelimitersSynopsis)};
}

void CharacterDelimitedTokenizer::setOptions(std::vector<std::string>& options) {
    const auto value = Utilities::getOption("delimiters", options);
    // Options without "-delimiters" therefore also drop the creation set, and backslash stops
    // being a delimiter.
    setDelimiters(value && !value->empty() ? *value : defaultDelimiters());
}

std::vector<std::string> CharacterDelimitedTokenizer::getOptions() const {
    return {"-delimiters " + Utilities::backQuoteChars(fromUnits(m_Delimiters.members()))};
}

std::string CharacterDelimitedTokenizer::delimitersTipText() const {
    return textmsg::kDelimitersTip;
}

}  // namespace norvatek
