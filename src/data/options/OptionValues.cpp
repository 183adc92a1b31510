/*
 * Turns the text of an option into a checked whole number, number or date pattern. The get
 * functions take the text out of the options array and hand it to the matching value function,
 * which returns the value or refuses it. A refused value alerts and then throws OptionValueError
 * with the same title and text, so callers never receive a value outside their bounds.
 */
#include "data/options/OptionValues.h"

#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace norvatek {
namespace {

// Since this never returns, callers can use the parsed value straight after their check.
[[noreturn]] void refuseOptionValue(std::string_view name, std::string_view value, const std::string& expected) {
    const std::string text =
        platform::stringWithFormat(datamsg::kIllegalOptionValueText, name, std::string(value), expected);
    platform::alert(datamsg::kIllegalOptionValue, text);
    throw OptionValueError(datamsg::kIllegalOptionValue, text);
}

// A bound as the user would write it: whole numbers without a decimal part, the largest magnitudes by name.
std::string boundText(double bound) {
    if (bound == std::numeric_limits<double>::max()) return "the largest number";
    if (bound == std::numeric_limits<double>::lowest()) return "the most negative number";
    return fmt::format("{}", bound);
}

}  // namespace

// Unlike a refused value, this throws without showing an alert here.
void refuseUnknownClass(std::string_view className) {
    throw OptionValueError(datamsg::kClassError, platform::stringWithFormat(datamsg::kCannotFindClass, className));
}

// Both bounds are allowed values. from_chars takes no leading "+", so one is removed first: "+5"
// reads as 5.
long integerOptionValue(std::string_view name, std::string_view value, long min, long max) {
    const std::string_view text = platform::trimBlanks(value);
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The end check refuses "12x", where reading stops at the "x". On overflow number stays 0,
    // which could lie within the bounds, so ec must be tested too.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || number < min || number > max)
        refuseOptionValue(name, text, platform::stringWithFormat(datamsg::kExpectedWholeNumber, min, max));
    return number;
}

double numberOptionValue(std::string_view name, std::string_view value, double min, double max) {
    const std::string_view text = platform::trimBlanks(value);
    const auto number = platform::readNumber(text, platform::NumberRule::Whole);
    // NaN compares false with both bounds and would pass the range tests without isfinite.
    if (!number || !std::isfinite(*number) || *number < min || *number > max)
        refuseOptionValue(name, text,
                          platform::stringWithFormat(datamsg::kExpectedNumber, boundText(min), boundText(max)));
    return *number;
}

// A missing option and an empty value both give nothing, without an alert; "0" is a value and is
// checked against the bounds.
std::optional<long> getIntegerOption(std::string_view name, std::vector<std::string>& options,
                                                long min, long max) {
    const auto value = Utilities::getOption(name, options);
    if (!value || value->empty()) return std::nullopt;
    return integerOptionValue(name, *value, min, max);
}

std::optional<double> getNumberOption(std::string_view name, std::vector<std::string>& options,
                                                 double min, double max) {
    const auto value = Utilities::getOption(name, options);
    if (!value || value->empty()) return std::nullopt;
    return numberOptionValue(name, *value, min, max);
}


// The pattern is returned as given, blanks included, whereas the number readers trim theirs.
std::string dateFormatOptionValue(std::string_view name, std::string_view value) {
    // A pattern that formats nothing is left to the reader that uses it, as before; whether the dates
    // written with a pattern read back is checked on those dates, as they are written and read.
    if (const auto fault = platform::datePatternFault(value))
        refuseOptionValue(name, value, platform::stringWithFormat(datamsg::kExpectedDateFormatReadBack, *fault));
    return std::string(value);
}

}  // namespace norvatek
