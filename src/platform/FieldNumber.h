#pragma once
// The number a window field holds, read as every window needs it read: the whole text (blanks around it
// aside) is one decimal number with "." as its decimal point, whatever the user's locale. A field that holds
// anything else ("abc", "1,5", "12x", nothing) is said to hold no number in an alert naming the field, and
// the window does not go on with 0 or with the leading digits.

#include <optional>
#include <string_view>

namespace norvatek::platform {

// The field's finite number; nothing, after the alert naming `field` (as the window labels it), for any
// other text.
std::optional<double> fieldNumber(std::string_view text, std::string_view field);

// A field the window may take empty (it then keeps its own default): true when it holds nothing but blanks
// or a number; false, after the alert fieldNumber gives, for any other text. Its number is then read with
// readNumber(text, NumberRule::Whole).
bool fieldIsBlankOrNumber(std::string_view text, std::string_view field);

}  // namespace norvatek::platform
