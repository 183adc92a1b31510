// The option-array operations of Utilities.

#include "data/Messages.h"
#include "platform/TextLines.h"
#include "data/options/OptionHandler.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/Text.h"

#include <cctype>
#include <charconv>
#include <iterator>

namespace norvatek {
namespace {

// True when the whole element reads as a decimal number ("-5", "-1.5e3"), so it is never an option.
bool readsAsNumber(std::string_view text) {
    // from_chars would accept "-inf" and "-nan", which must remain possible option names.
    if (text.find_first_of("iInN") != std::string_view::npos) return false;  // no inf or nan
    double value = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be consumed, so "-5x" is no number; a value too large for a double
    // sets an error code and is no number either.
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

std::string_view trimBlanksAndTabs(std::string_view s) {
    return platform::trimBlanks(s);
}

bool isWhiteSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

// Compares the name with the text between the hyphen and the first blank, so "-C 0.25" is found
// under "C" but not under "C 0.25". Negative numbers are passed over, since they are values rather
// than options.
long Utilities::getOptionPos(std::string_view name, const std::vector<std::string>& options) {
    for (std::size_t i = 0; i < options.size(); ++i) {
        const std::string& element = options[i];
        if (element.empty() || element.front() != '-' || readsAsNumber(element)) continue;
        const std::string_view head = std::string_view(element).substr(0, element.find(' '));
        if (head.size() == name.size() + 1 && head.substr(1) == name) return static_cast<long>(i);
        // Options after "--" belong to a nested list and must not be taken by the outer one. The
        // name test comes first, so an element starting with "--" can itself still match a name
        // that begins with a hyphen.
        if (element.starts_with("--")) return -1;
    }
    return -1;
}

bool Utilities::getFlag(std::string_view name, std::vector<std::string>& options) {
    const long pos = getOptionPos(name, options);
    if (pos < 0) return false;
    // Erasing shifts the later elements down, so positions found earlier are no longer valid.
    options.erase(options.begin() + pos);
    return true;
}

std::optional<std::string> Utilities::getOption(std::string_view name, std::vector<std::string>& options) {
    const long pos = getOptionPos(name, options);
    if (pos < 0) return std::nullopt;
    const std::string& element = options[static_cast<std::size_t>(pos)];
    const std::size_t blank = element.find(' ');
    // The option stays in the array here, and the caller gets the same empty answer as for an
    // absent option; only the alert tells the two apart.
    if (blank == std::string::npos) {
        platform::alert(datamsg::kMalformedOption, platform::stringWithFormat(datamsg::kNoValueGiven, name),
                        {"Cancel", "Ok"});
        return std::nullopt;
    }
    // Skips the hyphen and the name: for "C" and "-C 0.25" the text from index 2 is trimmed to
    // "0.25". The value is copied before the erase, which would invalidate the element it is read
    // from.
    std::string value(trimBlanksAndTabs(std::string_view(element).substr(name.size() + 1)));
    options.erase(options.begin() + pos);
    return value;
}

void Utilities::checkForRemainingOptions(const std::vector<std::string>& options) {
    // A "--" with nothing after it only closes the list (no options for an inner scheme): not a leftover.
    auto end = options.end();
    while (end != options.begin() && std::prev(end)->empty()) --end;
    // Only a closing "--" is dropped: {"-X", "--"} reports "-X", while {"--", "-X"} reports both.
    // Empty elements are options already taken and are not reported.
    if (end != options.begin() && *std::prev(end) == "--") --end;
    std::string left;
    for (auto element = options.begin(); element != end; ++element)
        if (!element->empty()) left += *element + " ";
    if (!left.empty())
        platform::alert(datamsg::kConflictingOptions,
                        platform::stringWithFormat(datamsg::kConflictingOptionsText, left));
}

// Moves what follows the first "--" into a list of its own: {"-A", "--", "-B", "2"} returns {"-B",
// "2"} and leaves {"-A", "", "", ""}. Slots are blanked rather than erased, so the array keeps its
// length. No separator gives nothing, while a separator at the end gives an empty list. A second
// "--" stays in the returned list for a further level of nesting.
std::optional<std::vector<std::string>> Utilities::partitionOptions(std::vector<std::string>& options) {
    const auto separator = std::find(options.begin(), options.end(), "--");
    if (separator == options.end()) return std::nullopt;
    separator->clear();
    std::vector<std::string> nested;
    for (auto it = separator + 1; it != options.end(); ++it) {
        nested.push_back(std::move(*it));
        // A moved-from string has an unspecified value, so it is cleared explicitly.
        it->clear();
    }
    return nested;
}

std::vector<std::string> Utilities::splitOptions(std::string_view optionString) {
    std::vector<std::string> elements;
    std::size_t i = 0;
    const std::size_t n = optionString.size();
    while (i < n) {
        while (i < n && isWhiteSpace(optionString[i])) ++i;
        if (i == n) break;
        // One element: unquoted runs taken as they stand, quoted runs with their escapes decoded.
        std::string element;
        // Quoted and unquoted runs that touch form one element: a"b c"d becomes "ab cd".
        while (i < n && !isWhiteSpace(optionString[i])) {
            if (optionString[i] != '"') {
                element += optionString[i++];
                continue;
            }
            // The scan steps over a backslash together with the character after it, so an escaped
            // quote does not end the run. If the closing quote is absent, the run extends to the
            // end of the text.
            const std::size_t start = ++i;
            while (i < n && optionString[i] != '"') i += (optionString[i] == '\\' && i + 1 < n) ? 2 : 1;
            element += unbackQuoteChars(optionString.substr(start, std::min(i, n) - start));
            if (i < n) ++i;  // the closing quote
        }
        // An element written as "" is kept as an empty string, whereas joinOptions drops empty
        // elements.
        elements.push_back(std::move(element));
    }
    return elements;
}

// Writes text that splitOptions can take apart again: {"-C 0.25", "-M"} becomes "-C 0.25" in
// quotes, then -M. Escapes are added only inside quotes, because splitOptions decodes them only
// there.
std::string Utilities::joinOptions(const std::vector<std::string>& options) {
    std::string out;
    for (const auto& element : options) {
        if (element.empty()) continue;
        const bool enclose =
            element.find('"') != std::string::npos ||
            std::any_of(element.begin(), element.end(), [](char c) { return isWhiteSpace(c); });
        if (!out.empty()) out += ' ';
        out += enclose ? "\"" + backQuoteChars(element) + "\"" : element;
    }
    return out;
}

std::shared_ptr<platform::Object> Utilities::createNamed(
    std::string_view className, const std::function<bool(const platform::Object&)>& isBase,
    std::vector<std::string>* options) {
    auto object = platform::ClassRegistry::create(className);
    if (!object) {
        platform::alert(datamsg::kClassError,
                        platform::stringWithFormat(datamsg::kCannotFindClass, className));
        return nullptr;
    }
    // A registered class of another kind than the caller expects is as unusable as an unknown one, but is
    // no unknown one: the alert names the classes that would do.
    if (!isBase(*object)) {
        // Creates an instance of each registered class to test its kind, at a cost paid only when
        // the requested class does not fit.
        std::string fitting;
        for (const auto& name : platform::ClassRegistry::names())
            if (const auto candidate = platform::ClassRegistry::create(name); candidate && isBase(*candidate))
                fitting += (fitting.empty() ? "" : ", ") + name;
        platform::alert(datamsg::kClassError,
                        platform::stringWithFormat(datamsg::kClassOfOtherKind, className, fitting));
        return nullptr;
    }
    // Options for a class that is no OptionHandler are neither applied nor checked. Leftovers are
    // looked for after setOptions has run, and they raise an alert without withholding the object.
    if (options)
        if (auto* handler = dynamic_cast<OptionHandler*>(object.get())) {
            handler->setOptions(*options);
            checkForRemainingOptions(*options);
        }
    return object;
}

// Subtracts the parts from the whole: counts 2 and 2 give xlogx(4) - 2 * xlogx(2). Fractions are
// cut off before summing, so 2.7 counts as 2 in both the total and its part.
double Utilities::info(std::span<const double> counts) {
    long total = 0;
    double sumOfParts = 0;
    for (double c : counts) {
        const long count = static_cast<long>(c);
        total += count;
        sumOfParts += xlogx(count);
    }
    return xlogx(total) - sumOfParts;
}

}  // namespace norvatek
