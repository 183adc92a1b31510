#pragma once
// Dates with Unicode date patterns ("yyyy-MM-dd'T'HH:mm:ss"), in the current time zone, parsed strictly (a
// month 13 or a trailing text is refused). Month, day and era names are the English ones and the digits
// Western, whatever the user's locale: files, archives and reports hold the same text in every locale, so
// that a file written under one opens under every other. A pattern that writes years but no era writes a
// date before year 1 with a signed year, 1 BC as year 0 and 2 BC as -1 ("-0001-01-03T00:00:00"), and
// reads both forms, so that such a date reads back as itself instead of as a year after Christ; a pattern
// with an era ("G") writes and reads the era.
//
// A text without an offset is read in the current time zone. A wall time the zone skips (a daylight-saving
// gap) reads at the offset in force before the gap, so it lands the gap's length later; a wall time the
// zone repeats reads at the earlier of its two offsets. Neither is refused, so that a file written in one
// zone opens in every other.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace norvatek::platform {

// Why a pattern cannot give back the dates it writes whatever the dates, or nothing: the year of the week
// ("Y") with a month or a day of the year, which writes the last days of December in the next year (and the
// first days of January in the year before) and reads them back there.
std::optional<std::string> datePatternFault(std::string_view pattern);

class DateFormatter {
public:
    // Throws NorvatekError when the pattern is not a valid date pattern or has a datePatternFault (its text
    // then says why).
    explicit DateFormatter(std::string_view pattern);
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    const std::string& pattern() const { return m_pattern; }
    // Seconds since 1970-01-01T00:00:00Z, or nothing when the text does not match the whole pattern.
    std::optional<double> parse(std::string_view text) const;
    std::string format(double secondsSince1970) const;
    // The moment the text written for this date reads as; nothing when it cannot be read. Another moment
    // where the pattern cannot hold the date: a fraction of a second it does not write (the written text
    // drops it, so 1.5 reads as 1 and -0.5 as -1), a time of day that the clocks go through twice, as they
    // are put back, which a pattern without the zone's offset cannot tell apart, or a zone offset in
    // seconds (the local mean time of centuries ago) that the pattern writes in minutes.
    std::optional<double> readBack(double secondsSince1970) const;
    // Whether a date read from `text` reads back as itself once written: at once when it is written as that
    // very text, else by readBack.
    bool holds(double secondsSince1970, std::string_view text) const;

private:
    struct Impl;
    std::string m_pattern;
    std::unique_ptr<Impl> m_impl;
};

// The moment a report was made, as every report's "Date:" line writes it ("Dec 17, 2026, 3:29:57 AM
// GMT+13:45"): one form in every report and the same English text in every locale, in the current time zone.
std::string reportDate(double secondsSince1970);

// Has the date library load what every date it writes needs (its data, the locale's calendar and names,
// the time zone) by writing one date once. A process's first date otherwise takes 15-35 ms more than the
// ones after it (the run report's date in a user's first fit, say). The application calls it once as it
// starts; calls after the first do nothing.
void startDateFormats();

// Overrides the time zone used by new formatters ("UTC" in tests); empty restores the system's.
void setDefaultTimeZone(const std::string& zoneId);

}  // namespace norvatek::platform
