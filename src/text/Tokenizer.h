#pragma once
// The tokenizer that gives no tokens (the base of the alphabetic tokenizer), with the run entry that
// tokenizes option texts with any tokenizer, and the tokenizer of ASCII letter runs.

#include "data/options/OptionHandler.h"
#include "text/ITokenizer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace norvatek {

class Tokenizer : public ITokenizer, public OptionHandler {
public:
    std::string className() const override { return "Tokenizer"; }

    void tokenizeUnits(std::u16string) override {}
    bool hasMoreElements() override { return false; }
    std::optional<std::u16string> nextUnits() override { return std::nullopt; }
    using ITokenizer::tokenize;

    std::vector<Option> listOptions() const override { return {}; }
    void setOptions(std::vector<std::string>&) override {}
    std::vector<std::string> getOptions() const override { return {}; }
    std::optional<std::string> globalInfo() const override { return std::nullopt; }

    // Hands the options to the tokenizer (which removes those it reads), then tokenizes every remaining
    // non-empty element in order; all tokens, texts in array order and tokens in tokenizer order.
    static std::vector<std::string> tokenize(ITokenizer& tokenizer, std::vector<std::string>& options);
    // As tokenize, appending the tokens to outputString one per line.
    void runTokenizer(ITokenizer& tokenizer, std::vector<std::string>& options);
    const std::string& outputString() const { return *m_outputString; }

    // A copy shares the output text with its source.
    std::unique_ptr<ITokenizer> clone() const override { return std::make_unique<Tokenizer>(*this); }
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
    void initWithCoder(platform::KeyedUnarchiver&) override {}

private:
    std::shared_ptr<std::string> m_outputString = std::make_shared<std::string>();
};

// Tokens are the maximal runs of ASCII letters (A-Z, a-z); every other unit separates them.
class AlphabeticTokenizer : public Tokenizer {
public:
    std::string className() const override { return "AlphabeticTokenizer"; }

    void tokenizeUnits(std::u16string text) override;
    // Passes over non-letters (the advance stays) and tells whether a letter remains.
    bool hasMoreElements() override;
    // The next run of letters; when none remains, the alert "Alphabetic scanning error" and nothing.
    std::optional<std::u16string> nextUnits() override;
    std::optional<std::string> globalInfo() const override;

    std::unique_ptr<ITokenizer> clone() const override { return std::make_unique<AlphabeticTokenizer>(*this); }

    const std::u16string& m_Str() const { return m_str; }
    std::int64_t m_CurrentPos() const { return m_currentPos; }

private:
    void skipNonLetters();

    std::u16string m_str;
    std::int64_t m_currentPos = 0;
};

}  // namespace norvatek
