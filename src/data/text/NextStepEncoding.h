#pragma once
// The NeXTSTEP 8-bit character set: ASCII below 128 and a fixed table of Latin letters and typographic
// signs above.

#include <optional>
#include <string>
#include <string_view>

namespace norvatek {

// The UTF-8 text in NeXTSTEP bytes, or nothing when a character has no NeXTSTEP code (or the text is not
// valid UTF-8).
std::optional<std::string> encodeNextStep(std::string_view utf8);

// NeXTSTEP bytes as UTF-8 text; the two unassigned codes become U+FFFD.
std::string decodeNextStep(std::string_view bytes);

}  // namespace norvatek
