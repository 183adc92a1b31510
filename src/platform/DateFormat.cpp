#include "platform/DateFormat.h"

#include "platform/Errors.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace norvatek::platform {

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(std::string_view pattern) : m_pattern(pattern), m_impl(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    m_impl->format = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        icu::Locale::getDefault(), status);
    if (U_FAILURE(status)) throw NorvatekError("Invalid date format: " + std::string(pattern));
    m_impl->format->setLenient(false);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::optional<double> DateFormatter::parse(std::string_view text) const {
    const icu::UnicodeString input =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition position(0);
    const UDate date = m_impl->format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return date / 1000.0;
}

std::string DateFormatter::format(double secondsSince1970) const {
    icu::UnicodeString out;
    m_impl->format->format(secondsSince1970 * 1000.0, out);
    std::string text;
    out.toUTF8String(text);
    return text;
}

void setDefaultTimeZone(const std::string& zoneId) {
    if (zoneId.empty()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
        return;
    }
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
}

}  // namespace norvatek::platform
