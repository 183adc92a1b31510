#include "platform/NumberText.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace norvatek::platform {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::optional<double> readNumber(std::string_view text, NumberRule rule) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    if (rule == NumberRule::Whole)
        while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Only a digit, or a point and a digit, starts a number: this keeps out "inf", "nan", "0x" forms
    // are cut at the x, and a second sign is no number.
    const bool digitFirst = !text.empty() && isDigit(text[0]);
    const bool pointFirst = text.size() > 1 && text[0] == '.' && isDigit(text[1]);
    if (!digitFirst && !pointFirst) return std::nullopt;
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        const std::string_view consumed = text.substr(0, static_cast<std::size_t>(end - text.data()));
        const auto e = consumed.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < consumed.size() && consumed[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (rule == NumberRule::Whole && end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace norvatek::platform
