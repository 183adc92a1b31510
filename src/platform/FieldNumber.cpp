/*
 * Checks a window field's text by parsing it whole, and raises the alert itself so callers only
 * test the result.
 */
#include "platform/FieldNumber.h"

#include "platform/Alert.h"
#include "platform/Messages.h"
#include "platform/NumberText.h"
#include "platform/TextLines.h"

#include <fmt/format.h>

#include <cmath>

namespace norvatek::platform {

std::optional<double> fieldNumber(std::string_view text, std::string_view field) {
    const auto value = readNumber(text, NumberRule::Whole);
    // Text that parses to infinity or NaN also falls through to the alert.
    if (value && std::isfinite(*value)) return value;
    alert(platformmsg::kNotANumberTitle, fmt::format(fmt::runtime(platformmsg::kFieldNotANumber), field, text));
    return std::nullopt;
}

bool fieldIsBlankOrNumber(std::string_view text, std::string_view field) {
    // Blank text stops here, before fieldNumber could raise its alert.
    return trimBlanks(text).empty() || fieldNumber(text, field).has_value();
}

}  // namespace norvatek::platform
