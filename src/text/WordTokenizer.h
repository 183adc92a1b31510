#pragma once
// The word tokenizer used by default everywhere: a token is a maximal run of characters outside its
// delimiter set (42 separators plus white space and line breaks), exactly as it stands in the text.
// countTokens counts the pieces of the unread text cut at every single delimiter, empty pieces included.
//
// It carries the "-delimiters" option of its base, which its splitting never uses.

#include "text/CharacterDelimitedTokenizer.h"
#include "text/ITokenizer.h"

#include <cstdint>
#include <optional>

namespace norvatek {

class WordTokenizer : public CharacterDelimitedTokenizer, public ITokenizer {
public:
    WordTokenizer();

    std::string className() const override { return "WordTokenizer"; }

    void tokenizeUnits(std::u16string text) override;
    bool hasMoreElements() override;
    std::optional<std::u16string> nextUnits() override;

    // Pieces of the unread text cut at every delimiter (one more than the delimiters in it); 0 before the
    // first text.
    std::int64_t countTokens() const;
    // The unread rest of the text; nothing before the first text.
    std::optional<std::string> remainder() const;

    // The 42 separator characters of a new tokenizer.
    static const CharacterSet& defaultSeparators();
    const CharacterSet& separatorCharactersSet() const { return m_separators; }
    const CharacterSet& delimiters() const { return m_delimiters; }
    std::string getSeparatorCharactersSet() const { return fromUnits(m_separators.members()); }
    // Escapes resolved; replaces the separator set. The delimiter set keeps the characters it was built with.
    void setSeparatorCharactersSet(std::string_view text);

    std::vector<Option> listOptions() const override { return CharacterDelimitedTokenizer::listOptions(); }
    void setOptions(std::vector<std::string>& options) override { CharacterDelimitedTokenizer::setOptions(options); }
    std::vector<std::string> getOptions() const override { return CharacterDelimitedTokenizer::getOptions(); }
    std::optional<std::string> globalInfo() const override;

    // A copy goes on from the same place in the current text, independently; its "-delimiters" set is the
    // creation default.
    std::unique_ptr<ITokenizer> clone() const override;
    // "Tokenizer" (always empty: the scan state is not archived), "Delimiters", "Separator". A decoded
    // tokenizer needs tokenize before use.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    struct Scan {
        std::u16string text;
        std::size_t position = 0;
    };
    void skipDelimiters();

    std::optional<Scan> m_Tokenizer;
    CharacterSet m_separators;
    CharacterSet m_delimiters;
};

}  // namespace norvatek
