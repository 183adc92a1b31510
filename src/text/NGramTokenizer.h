#pragma once
// Word n-grams: the text is cut at the delimiter set into words, then every n-gram of the largest size
// from left to right, then of the next smaller size, down to the smallest. The words of an n-gram are
// joined by two spaces. A text of w words, fewer than the largest size, gives its n-grams of sizes w down
// to the smallest (two words give the bigram and both words).

#include "text/CharacterDelimitedTokenizer.h"
#include "text/ITokenizer.h"

#include <cstdint>

namespace norvatek {

class NGramTokenizer : public CharacterDelimitedTokenizer, public ITokenizer {
public:
    std::string className() const override { return "NGramTokenizer"; }

    void tokenizeUnits(std::u16string text) override;
    bool hasMoreElements() override;
    std::optional<std::u16string> nextUnits() override;

    std::int64_t getNGramMaxSize() const { return m_NMax; }
    std::int64_t getNGramMinSize() const { return m_NMin; }
    // A size of 0 or less is stored as 1; a minimum above the maximum is accepted (no n-grams).
    void setNGramMaxSize(std::int64_t value) { m_NMax = value < 1 ? 1 : value; }
    void setNGramMinSize(std::int64_t value) { m_NMin = value < 1 ? 1 : value; }

    // "-max" then "-min" (absent or empty: 3 and 1); no "-delimiters".
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::optional<std::string> globalInfo() const override;
    std::string NGramMaxSizeTipText() const;
    std::string NGramMinSizeTipText() const;

    // Copies and archives carry the sizes and the delimiter set, not the current text.
    std::unique_ptr<ITokenizer> clone() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::int64_t m_NMax = 3;
    std::int64_t m_NMin = 1;
    std::int64_t m_N = 3;
    std::int64_t m_CurrentPosition = 0;
    std::int64_t m_MaxPosition = 0;
    std::vector<std::u16string> m_SplitString;
};

// Character n-grams: from each start position, the n-grams of the smallest size up to the largest or to
// the end of the text. White space and punctuation stay in them. Not an OptionHandler: owners that hand
// nested options only to that family leave it at its defaults.
class CharacterNGramTokenizer : public ITokenizer {
public:
    std::string className() const override { return "CharacterNGramTokenizer"; }

    void tokenizeUnits(std::u16string text) override;
    bool hasMoreElements() override;
    std::optional<std::u16string> nextUnits() override;

    std::int64_t getNGramMaxSize() const { return m_NMax; }
    std::int64_t getNGramMinSize() const { return m_NMin; }
    void setNGramMaxSize(std::int64_t value) { m_NMax = value < 1 ? 1 : value; }
    void setNGramMinSize(std::int64_t value) { m_NMin = value < 1 ? 1 : value; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::optional<std::string> globalInfo() const override;
    std::string NGramMaxSizeTipText() const;
    std::string NGramMinSizeTipText() const;

    std::unique_ptr<ITokenizer> clone() const override;
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::int64_t m_NMax = 3;
    std::int64_t m_NMin = 1;
    std::int64_t m_N = 1;
    std::int64_t m_CurrentPosition = 0;
    std::u16string m_String;
};

}  // namespace norvatek
