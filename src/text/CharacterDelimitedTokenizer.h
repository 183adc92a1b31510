#pragma once
// The base of the tokenizers that split at a set of delimiter characters: it holds the set and its
// "-delimiters" option. It gives no tokens of its own.

#include "data/options/OptionHandler.h"
#include "text/TextUnits.h"

#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class CharacterDelimitedTokenizer : public OptionHandler {
public:
    CharacterDelimitedTokenizer();

    // The set at creation: space, backslash, CR, LF, tab, . , ; : ' " ( ) ? ! and every white space and
    // line break.
    static const CharacterSet& creationDelimiters();
    // The 14 characters the option falls back to: " \r\n\t.,;:'\"()?!".
    static std::string defaultDelimiters();

    const CharacterSet& getDelimiters() const { return m_Delimiters; }
    // The escapes of the text resolved; the set becomes exactly its characters.
    void setDelimiters(std::string_view text);

    std::vector<Option> listOptions() const override;
    // "-delimiters": the value, or the default text when it is absent or empty.
    void setOptions(std::vector<std::string>& options) override;
    // One element "-delimiters <set>", the set written with escapes so that setOptions reads it back.
    std::vector<std::string> getOptions() const override;
    std::string delimitersTipText() const;

protected:
    CharacterSet m_Delimiters;
};

}  // namespace norvatek
