#pragma once
// What every tokenizer answers, whatever its kind: start on a text, tell whether a token remains, hand
// out the next one, take its options, copy itself and be archived. Owners hold their tokenizer through
// this interface only; whether it also takes nested options from an owner is decided by whether it is an
// OptionHandler (the character n-gram tokenizer is not).
//
// The core works on UTF-16 units; tokenize and nextElement are the UTF-8 forms.

#include "data/options/Option.h"
#include "platform/Object.h"
#include "text/TextUnits.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class ITokenizer : public platform::Codable {
public:
    // Starts on a new text; any earlier scan state is dropped.
    virtual void tokenizeUnits(std::u16string text) = 0;
    // Whether another token remains (false before the first text).
    virtual bool hasMoreElements() = 0;
    // The next token; nothing when none remains. Callers ask hasMoreElements first, every time.
    virtual std::optional<std::u16string> nextUnits() = 0;

    void tokenize(std::string_view text) { tokenizeUnits(toUnits(text)); }
    std::optional<std::string> nextElement();
    // Every remaining token of the current text, in order.
    std::vector<std::u16string> remainingTokens();

    virtual std::vector<Option> listOptions() const = 0;
    virtual void setOptions(std::vector<std::string>& options) = 0;
    virtual std::vector<std::string> getOptions() const = 0;
    virtual std::optional<std::string> globalInfo() const = 0;

    // A tokenizer of the same kind with the same settings (and, for the kinds that copy it, the same
    // place in the current text).
    virtual std::unique_ptr<ITokenizer> clone() const = 0;
};

}  // namespace norvatek
