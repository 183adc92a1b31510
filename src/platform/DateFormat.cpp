#include "platform/DateFormat.h"

#include "platform/Errors.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <mutex>
#include <vector>

namespace norvatek::platform {

namespace {

// Digits are never pattern letters: each one, quoted or not, is a literal of the written text.
std::vector<std::size_t> literalDigits(const icu::UnicodeString& pattern) {
    std::vector<std::size_t> digits;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern[i];
        if (c >= u'0' && c <= u'9') digits.push_back(static_cast<std::size_t>(i));
    }
    return digits;
}

// The pattern with every literal digit replaced by a quoted private-use character (U+E000 + digit), so
// that a number field before it cannot swallow it.
icu::UnicodeString withPlaceholders(const icu::UnicodeString& pattern) {
    icu::UnicodeString out;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern[i];
        if (c == u'\'') quoted = !quoted;
        if (c >= u'0' && c <= u'9') {
            const auto placeholder = static_cast<char16_t>(0xE000 + (c - u'0'));
            if (quoted) {
                out.append(placeholder);
            } else {
                out.append(u'\'').append(placeholder).append(u'\'');
            }
            continue;
        }
        out.append(c);
    }
    return out;
}

// The literal text the pattern writes after its last field ("'T'" gives "T"; "''" is one quote).
icu::UnicodeString trailingLiteral(const icu::UnicodeString& pattern) {
    icu::UnicodeString literal;
    bool quoted = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        const char16_t c = pattern[i];
        if (c == u'\'') {
            if (i + 1 < pattern.length() && pattern[i + 1] == u'\'') {
                literal.append(c);
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (letter && !quoted) {
            literal.remove();
        } else {
            literal.append(c);
        }
    }
    return literal;
}

// Every formatter's locale: English names, Western digits and the week rules of the "C" locale, whatever the
// user's locale (which the date library takes from the environment).
const icu::Locale& fileLocale() {
    static const icu::Locale locale("en_US_POSIX");
    return locale;
}

std::unique_ptr<icu::SimpleDateFormat> strictFormat(const icu::UnicodeString& pattern, UErrorCode& status) {
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, fileLocale(), status);
    if (U_FAILURE(status)) return nullptr;
    format->setLenient(false);
    // A wall time the clocks go through twice, as they are put back, reads at the earlier of its two offsets
    // (the one in force before the change), whatever the date library's default.
    std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    format->adoptCalendar(calendar.release());
    // A literal of the pattern must be there in full: a text without the pattern's closing literal is
    // another text than the one the pattern writes.
    format->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, status);
    format->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, status);
    return format;
}

std::optional<UDate> parseWhole(const icu::SimpleDateFormat& format, const icu::UnicodeString& text) {
    icu::ParsePosition position(0);
    const UDate date = format.parse(text, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) return std::nullopt;
    return date;
}

// The reader and writer of one pattern.
struct PatternReader {
    std::unique_ptr<icu::SimpleDateFormat> format;
    // For patterns with literal digits: the same pattern with the digits as placeholders.
    std::unique_ptr<icu::SimpleDateFormat> placeholders;
    std::size_t literalDigitCount = 0;
    // The reader lets a text end before the pattern's closing literal; such a text is refused here.
    icu::UnicodeString closingLiteral;
    // The same pattern in UTC, for a date whose zone's offset has seconds (see DateFormatter::Impl::format).
    std::unique_ptr<icu::SimpleDateFormat> inUtc;

    // Nothing when the pattern is not a valid date pattern.
    static std::optional<PatternReader> make(const icu::UnicodeString& pattern);
    std::optional<UDate> parse(const icu::UnicodeString& text) const;
    // A pattern with literal digits ("ss4") is ambiguous to a left-to-right reader: the number before
    // the digit may take it. The text is read as the date whose formatted text it is: each choice of
    // the text's digits as the literals is tried until the date written back gives the same text.
    std::optional<UDate> parseWithLiteralDigits(const icu::UnicodeString& text) const;
};

std::optional<PatternReader> PatternReader::make(const icu::UnicodeString& pattern) {
    PatternReader reader;
    UErrorCode status = U_ZERO_ERROR;
    reader.format = strictFormat(pattern, status);
    if (U_FAILURE(status)) return std::nullopt;
    reader.literalDigitCount = literalDigits(pattern).size();
    reader.closingLiteral = trailingLiteral(pattern);
    reader.inUtc.reset(reader.format->clone());
    if (reader.inUtc) reader.inUtc->setTimeZone(*icu::TimeZone::getGMT());
    if (reader.literalDigitCount > 0) {
        reader.placeholders = strictFormat(withPlaceholders(pattern), status);
        if (U_FAILURE(status)) reader.placeholders.reset();
    }
    return reader;
}

std::optional<UDate> PatternReader::parse(const icu::UnicodeString& text) const {
    if (!text.endsWith(closingLiteral)) return std::nullopt;
    return literalDigitCount > 0 ? parseWithLiteralDigits(text) : parseWhole(*format, text);
}

std::optional<UDate> PatternReader::parseWithLiteralDigits(const icu::UnicodeString& text) const {
    const auto writesBack = [&](UDate date) {
        icu::UnicodeString again;
        format->format(date, again);
        return again == text;
    };
    if (const auto direct = parseWhole(*format, text); direct && writesBack(*direct)) return direct;
    if (!placeholders) return std::nullopt;
    // Positions of the text chosen for the literal digits, in order; bounded so that a hostile text
    // cannot make the search long.
    const auto length = static_cast<std::size_t>(text.length());
    std::vector<std::size_t> chosen(literalDigitCount, 0);
    long tries = 0;
    const auto search = [&](auto&& self, std::size_t k, std::size_t from) -> std::optional<UDate> {
        if (++tries > 4096) return std::nullopt;
        if (k == literalDigitCount) {
            icu::UnicodeString candidate = text;
            for (std::size_t position : chosen) {
                const char16_t c = text[static_cast<int32_t>(position)];
                candidate.setCharAt(static_cast<int32_t>(position), static_cast<char16_t>(0xE000 + (c - u'0')));
            }
            const auto date = parseWhole(*placeholders, candidate);
            if (date && writesBack(*date)) return date;
            return std::nullopt;
        }
        for (std::size_t i = from; i < length; ++i) {
            const char16_t c = text[static_cast<int32_t>(i)];
            if (c < u'0' || c > u'9') continue;
            chosen[k] = i;
            if (auto found = self(self, k + 1, i + 1)) return found;
        }
        return std::nullopt;
    };
    return search(search, 0, 0);
}

// Year fields of the era's own count ("y") turned into signed years ("u": 1 BC is 0, 2 BC is -1), when the
// pattern writes years but no era; nothing otherwise.
std::optional<icu::UnicodeString> signedYearPattern(const icu::UnicodeString& pattern) {
    icu::UnicodeString out;
    bool quoted = false, year = false;
    for (int32_t i = 0; i < pattern.length(); ++i) {
        char16_t c = pattern[i];
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u'G') return std::nullopt;
        if (!quoted && c == u'y') {
            c = u'u';
            year = true;
        }
        out.append(c);
    }
    if (!year) return std::nullopt;
    return out;
}

}  // namespace

struct DateFormatter::Impl {
    PatternReader plain;
    // Dates before year 1, for a pattern that writes years without an era: written and read with a signed
    // year, since the year of the era alone would read back as a year after Christ.
    std::optional<PatternReader> signedYear;
    UDate firstOfYearOne = 0;  // milliseconds; earlier dates take the signed year

    icu::UnicodeString format(UDate date) const {
        const bool beforeYearOne = signedYear && date < firstOfYearOne;
        const PatternReader& reader = beforeYearOne ? *signedYear : plain;
        icu::UnicodeString out;
        reader.format->format(date, out);
        // Before the zones of standard time, a place kept its local mean time, whose offset has seconds
        // (New York's -04:56:02); a pattern with an offset in minutes writes it rounded and cannot read the
        // date back. The date is then written in UTC, which such a pattern writes exactly (the offset says
        // so), where that gives it back; a pattern without an offset keeps the local text.
        int32_t raw = 0, daylight = 0;
        UErrorCode status = U_ZERO_ERROR;
        reader.format->getTimeZone().getOffset(date, false, raw, daylight, status);
        if (U_SUCCESS(status) && (raw + daylight) % 60000 != 0 && reader.inUtc) {
            if (const auto back = parse(out); !back || *back != date) {
                icu::UnicodeString utc;
                reader.inUtc->format(date, utc);
                if (const auto again = parse(utc); again && *again == date) return utc;
            }
        }
        return out;
    }
    // The same readers in UTC, which has no daylight-saving gaps, for a pattern without a zone or offset:
    // a text they read and the readers above do not names a wall time the zone skips.
    std::optional<PatternReader> plainWall;
    std::optional<PatternReader> signedYearWall;

    std::optional<UDate> parse(const icu::UnicodeString& text) const {
        auto date = plain.parse(text);
        if (!date && signedYear) date = signedYear->parse(text);
        if (!date && plainWall) {
            auto wall = plainWall->parse(text);
            if (!wall && signedYearWall) wall = signedYearWall->parse(text);
            if (wall) date = skippedWallTime(*wall);
        }
        return date;
    }
    // A wall time that the zone skips, as the clocks are put forward, read at the offset in force before the
    // gap: it lands the gap's length later (02:30 on a day New York skips 02:00 to 03:00 is 03:30). `wall`
    // holds the wall time's fields as a UTC moment. Never refused: a file holding such a time (written in a
    // zone that has no gap there) opens in every zone.
    std::optional<UDate> skippedWallTime(UDate wall) const {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> fields(plain.inUtc->getCalendar()->clone());
        std::unique_ptr<icu::Calendar> local(plain.format->getCalendar()->clone());
        if (!fields || !local) return std::nullopt;
        fields->setTime(wall, status);
        local->setLenient(true);
        local->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
        local->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
        local->clear();
        for (const UCalendarDateFields field : {UCAL_ERA, UCAL_YEAR, UCAL_MONTH, UCAL_DATE, UCAL_HOUR_OF_DAY,
                                                UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND})
            local->set(field, fields->get(field, status));
        const UDate date = local->getTime(status);
        if (U_FAILURE(status)) return std::nullopt;
        return date;
    }
};

namespace {

// Whether the pattern writes a zone or an offset (outside its quoted literals).
bool writesZone(std::string_view pattern) {
    bool quoted = false;
    for (const char c : pattern) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && (c == 'z' || c == 'Z' || c == 'O' || c == 'v' || c == 'V' || c == 'X' || c == 'x'))
            return true;
    }
    return false;
}

// The reader of the pattern in UTC.
std::optional<PatternReader> readerInUtc(const icu::UnicodeString& pattern) {
    auto reader = PatternReader::make(pattern);
    if (!reader) return std::nullopt;
    reader->format->setTimeZone(*icu::TimeZone::getGMT());
    if (reader->placeholders) reader->placeholders->setTimeZone(*icu::TimeZone::getGMT());
    return reader;
}

}  // namespace

std::optional<std::string> datePatternFault(std::string_view pattern) {
    bool quoted = false, weekYear = false, monthOrDay = false;
    for (const char c : pattern) {
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        weekYear = weekYear || c == 'Y';
        monthOrDay = monthOrDay || c == 'M' || c == 'L' || c == 'd' || c == 'D';
    }
    if (!weekYear || !monthOrDay) return std::nullopt;
    return "it counts the year by weeks (\"Y\") but the days by months, so that a date near the turn of a "
           "year is written in another year (\"y\" is the calendar year)";
}

DateFormatter::DateFormatter(std::string_view pattern) : m_pattern(pattern), m_impl(std::make_unique<Impl>()) {
    if (const auto fault = datePatternFault(pattern))
        throw NorvatekError("Invalid date format: " + std::string(pattern) + ": " + *fault);
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    auto plain = PatternReader::make(text);
    if (!plain) throw NorvatekError("Invalid date format: " + std::string(pattern));
    m_impl->plain = std::move(*plain);
    if (const auto variant = signedYearPattern(text)) {
        m_impl->signedYear = PatternReader::make(*variant);
        std::unique_ptr<icu::Calendar> calendar(m_impl->plain.format->getCalendar()->clone());
        calendar->clear();
        calendar->set(UCAL_ERA, 1);  // after Christ
        calendar->set(1, UCAL_JANUARY, 1, 0, 0, 0);
        UErrorCode status = U_ZERO_ERROR;
        m_impl->firstOfYearOne = calendar->getTime(status);
        if (U_FAILURE(status)) m_impl->signedYear.reset();
    }
    if (!writesZone(pattern)) {
        m_impl->plainWall = readerInUtc(text);
        if (m_impl->signedYear)
            if (const auto variant = signedYearPattern(text)) m_impl->signedYearWall = readerInUtc(*variant);
    }
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::optional<double> DateFormatter::parse(std::string_view text) const {
    const auto date = m_impl->parse(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))));
    if (!date) return std::nullopt;
    return *date / 1000.0;
}

std::string DateFormatter::format(double secondsSince1970) const {
    std::string text;
    m_impl->format(secondsSince1970 * 1000.0).toUTF8String(text);
    return text;
}

std::optional<double> DateFormatter::readBack(double secondsSince1970) const {
    const auto date = m_impl->parse(m_impl->format(secondsSince1970 * 1000.0));
    if (!date) return std::nullopt;
    return *date / 1000.0;
}

bool DateFormatter::holds(double secondsSince1970, std::string_view text) const {
    if (format(secondsSince1970) == text) return true;
    const auto back = readBack(secondsSince1970);
    return back && *back == secondsSince1970;
}

void setDefaultTimeZone(const std::string& zoneId) {
    if (zoneId.empty()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::detectHostTimeZone());
        return;
    }
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
}

namespace {
constexpr std::string_view kReportDatePattern = "MMM d, y, h:mm:ss a z";
}

std::string reportDate(double secondsSince1970) {
    return DateFormatter(kReportDatePattern).format(secondsSince1970);
}

void startDateFormats() {
    static std::once_flag once;
    std::call_once(once, [] { (void)reportDate(0); });
}

}  // namespace norvatek::platform
