/*
 * Converts between date texts, year-month-day parts, decimal dates, Excel serials and observation
 * numbers, and counts working days within a month. Dates and observation numbers meet in one day
 * count, where 1 January of year 1 is day 1: epochFormula builds it and epoch_day_to_ymd takes it
 * apart again. Observation numbers are offsets from the data set's sd0, with weekend days squeezed
 * out for five- and six-day weeks. Weekdays run from 0 for Sunday to 6 for Saturday. No state is
 * kept between calls, and a text that cannot be read as a date gives -1 or NA.
 */
#include "econometrics/core/Calendar.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"

namespace norvatek {
namespace {

// The first row is for ordinary years, the second for leap years. The leading zero lets months be
// indexed from 1; a month above 12 would read past the row.
constexpr std::array<std::array<int, 13>, 2> kDays = {{{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                                      {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}}};

int monthLength(std::int64_t m, std::int64_t y) { return kDays[leap_year(y) ? 1 : 0][static_cast<std::size_t>(m)]; }

// 49 becomes 2049 and 50 becomes 1950. Only the value is seen here, so a year written "0001" turns
// into 2001 unless the caller checks its digits first, as get_epoch_day does.
std::int64_t widenYear(std::int64_t y) {
    if (y < 100) return y < 50 ? y + 2000 : y + 1900;
    return y;
}

// Three whole numbers separated by `sep`, as "%ld<sep>%ld<sep>%ld" reads them.
bool readThree(std::string_view text, char sep, std::int64_t& a, std::int64_t& b, std::int64_t& c) {
    std::int64_t* parts[3] = {&a, &b, &c};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != sep) return false;
            ++pos;
        }
        std::size_t used = 0;
        *parts[i] = leadingInteger(text.substr(pos), &used);
        if (used == 0) return false;
        pos += used;
    }
    // Whatever follows the third number is not looked at, so a date with a time after it is
    // accepted.
    return true;
}

// A date text; `shortYear` tells whether the year was written with at most two digits.
bool readDate(std::string_view text, std::int64_t& y, std::int64_t& m, std::int64_t& d, bool* shortYear = nullptr) {
    // A failed first try may already have stored a year; the second try starts from the beginning
    // of the text and overwrites it.
    if (!readThree(text, '-', y, m, d) && !readThree(text, '/', y, m, d)) return false;
    if (shortYear) {
        std::size_t digits = 0;
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '+' || text[i] == '-')) ++i;
        while (i + digits < text.size() && text[i + digits] >= '0' && text[i + digits] <= '9') ++digits;
        *shortYear = digits <= 2;
    }
    return true;
}

// A coarse check that ignores the month's length: 31 February passes and is counted on into March,
// as day 62 of an ordinary year, which is 3 March.
bool badParts(std::int64_t y, std::int64_t m, std::int64_t d) {
    return y < 0 || m < 0 || d < 0 || y > 9999 || m > 12 || d >= 32;
}

// Leap days are counted for the c full years before y. For 1 January 2001, c is 2000: 730000 +
// 500, less 20 - 17 = 3, plus 400 / 400 = 1, gives 730498, and the day itself makes 730499.
std::int64_t epochFormula(std::int64_t y, std::int64_t m, std::int64_t d) {
    const std::int64_t c = y - 1;
    std::int64_t day = c * 365 + c / 4;
    if (c > 1700) day -= c / 100 - 17;
    if (c > 1600) day += (y - 1601) / 400;
    return day + day_in_year(d, m, y);
}

// Days before year y + 1 counted over the years 1..c (c = y), the inverse of the epoch formula's years.
std::int64_t leapDays(std::int64_t c) {
    // These terms must mirror those of epochFormula, or epoch_day_to_ymd no longer undoes it.
    std::int64_t days = c / 4;
    if (c >= 1701) days += 17 - c / 100;
    if (c > 1600) days += (c + 1 - 1601) / 400;
    return days;
}

// Any wkdays other than 6 or 7 is treated as a Monday to Friday week.
bool workingDay(std::int64_t weekday, std::int64_t wkdays) {
    if (wkdays == 7) return true;
    if (wkdays == 6) return weekday != 0;
    return weekday != 0 && weekday != 6;
}

std::int64_t workingDaysBetween(std::int64_t y, std::int64_t m, std::int64_t from, std::int64_t to,
                                std::int64_t wkdays) {
    std::int64_t count = 0;
    for (std::int64_t d = from; d <= to; ++d)
        if (workingDay(day_of_week_from_ymd(y, m, d), wkdays)) ++count;
    return count;
}

}  // namespace

// Up to 1752 every fourth year is a leap year, so 1700 is one and 1800 is not.
bool leap_year(std::int64_t y) {
    if (y <= 1752) return y % 4 == 0;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

std::int64_t day_in_year(std::int64_t d, std::int64_t m, std::int64_t y) {
    for (std::int64_t i = 1; i < m; ++i) d += monthLength(i, y);
    return d;
}

std::int64_t epoch_day_from_ymd(std::int64_t y, std::int64_t m, std::int64_t d) {
    if (badParts(y, m, d)) return -1;
    return epochFormula(y, m, d);
}

std::int64_t get_epoch_day(std::string_view date) {
    // Two-digit years stand for 1950..2049; a year written in full ("0001") is taken as it stands.
    std::int64_t y, m, d;
    bool shortYear = false;
    if (!readDate(date, y, m, d, &shortYear) || badParts(y, m, d)) return -1;
    return epochFormula(shortYear ? widenYear(y) : y, m, d);
}

// Months are numbered from March, which puts a leap day at the end of the year; January and
// February become months 11 and 12 of the year before. 1 January 2001 gives mm = 11, yy = 2000, w
// = 28, and 1 + 35 + 5 - 40 = 1, a Monday.
std::int64_t day_of_week_from_ymd(std::int64_t y, std::int64_t m, std::int64_t d) {
    const std::int64_t mm = m < 3 ? m + 10 : m - 2;
    const std::int64_t yy = m < 3 ? y - 1 : y;
    const std::int64_t e = yy % 100;
    const std::int64_t a = yy / 100;
    const auto w = static_cast<std::int64_t>(std::floor(2.6 * static_cast<double>(mm) - 0.2));
    std::int64_t result = (d % 7 + e % 7 + ((2 * a) / 7) * 7 + w % 7 + (e / 4) % 7 + (a / 4) % 7 - 2 * a) % 7;
    // The C++ remainder keeps the sign of a negative sum, so it is moved back into 0 to 6.
    if (result < 0) result += 7;
    return result;
}

double day_of_week(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t* err) {
    // Unlike badParts, this checks the true length of the month. Testing before the year is
    // widened is sound, because adding 1900 or 2000 as widenYear does leaves the leap status
    // unchanged.
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > monthLength(m, y)) {
        if (err) *err = E_DATA;
        return NA;
    }
    return static_cast<double>(day_of_week_from_ymd(widenYear(y), m, d));
}

std::int64_t get_day_of_week(std::string_view date) {
    std::int64_t y, m, d;
    if (!readThree(date, '-', y, m, d)) return -1;
    return day_of_week_from_ymd(widenYear(y), m, d);
}

double get_dec_date(std::string_view date) {
    std::int64_t y, m, d;
    if (!readThree(date, '-', y, m, d)) return NA;
    y = widenYear(y);
    const auto day = epochFormula(y, m, d);
    const auto first = epochFormula(y, 1, 1);
    const auto last = epochFormula(y, 12, 31);
    // Dividing by the year's own length keeps 31 December below the next whole number. 2 July 2001
    // lies 182 days after 1 January, so it gives 2001 + 182 / 365, about 2001.499.
    return static_cast<double>(y) + static_cast<double>(day - first) / static_cast<double>(last - first + 1);
}

std::int64_t t_to_epoch_day(std::int64_t t, std::int64_t start, std::int64_t wkdays) {
    const std::int64_t skip = wkdays == 5 ? 2 : 1;
    // (start - 6) % 7 is the weekday of the start. From a Monday with five-day weeks, t = 4 adds
    // nothing and lands on Friday, while t = 5 gives 5 / 5 = 1 weekend and lands 7 days after the
    // start.
    return t + start + ((t + (start - 6) % 7 - 1) / wkdays) * skip;
}

void epoch_day_to_ymd(std::int64_t day, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
    // A first estimate from an average year length, which can come out one year too high near a
    // year's end; a remainder below 1 reveals that and steps back.
    y = static_cast<std::int64_t>(std::floor(static_cast<double>(day) / 365.248 + 1.0));
    auto remainder = [day](std::int64_t year) { return day - 365 * (year - 1) - leapDays(year - 1); };
    std::int64_t r = remainder(y);
    if (r < 1) {
        --y;
        r = remainder(y);
        if (r < 1) {
            m = 0;
            d = r;
            return;
        }
    }
    std::int64_t total = 0;
    for (m = 1; m <= 12; ++m) {
        // Stops at the first month whose end reaches r. In an ordinary year r = 60 passes 31 and
        // 59, so total is 59 and the result is 1 March.
        if (total + monthLength(m, y) >= r) break;
        total += monthLength(m, y);
    }
    if (m > 12) m = 12;
    d = r - total;
}

std::int64_t calendar_obs_number(std::string_view date, const VozazovStat_DIZO_dataset& dset) {
    const auto day = get_epoch_day(date);
    if (day < 0) return -1;
    const auto start = static_cast<std::int64_t>(std::floor(dset.sd0));
    std::int64_t k = day - start;
    if (dset.pd == 5 || dset.pd == 6) {
        // The reverse of t_to_epoch_day, dividing by 7 because k still counts calendar days: 7
        // days after a Monday start, (1 + 7 - 1) / 7 = 1 weekend is removed and k becomes 5.
        k -= (((start - 6) % 7 + k - 1) / 7) * (dset.pd == 5 ? 2 : 1);
    } else if (dset.pd == 52) {
        k /= 7;
    }
    return k;
}

std::string calendar_date_string(std::int64_t t, const VozazovStat_DIZO_dataset& dset) {
    const auto start = static_cast<std::int64_t>(std::floor(dset.sd0));
    std::int64_t day;
    if (dset.pd == 7)
        day = t + start;
    else if (dset.pd == 52)
        day = 7 * t + start;
    else
        day = t_to_epoch_day(t, start, dset.pd);
    std::int64_t y, m, d;
    epoch_day_to_ymd(day, y, m, d);
    // The date follows the style of stobs: eight characters mean a two-digit year.
    if (dset.stobs.size() == 8) return fmt::format("{:02}-{:02}-{:02}", y % 100, m, d);
    return fmt::format("{:04}-{:02}-{:02}", y, m, d);
}

std::int64_t n_hidden_missing_obs(const VozazovStat_DIZO_dataset& dset) {
    if (dset.structure != 1 || dset.pd < 5 || dset.pd > 7 || dset.sd0 <= 10000.0 || !dset.markers || !dset.S ||
        dset.S->empty() || dset.n < 1)
        return 0;
    const auto first = calendar_obs_number(dset.S->front(), dset);
    const auto last = calendar_obs_number((*dset.S)[static_cast<std::size_t>(dset.n - 1)], dset);
    // The slots between the first and last label, both included, less the rows present: numbers 0
    // and 9 with 8 rows give 2.
    return last - first - dset.n + 1;
}

std::int64_t guess_daily_pd(const VozazovStat_DIZO_dataset& dset) {
    constexpr std::int64_t fiveDays = 5, sixDays = 6, sevenDays = 7;
    if (dset.n < 1 || !dset.S || dset.S->empty()) return sevenDays;
    const auto& S = *dset.S;
    const std::int64_t w0 = get_day_of_week(S[0]);
    bool saturday = false;
    bool sunday = false;
    std::int64_t consecutive = 0;
    std::int64_t previous = -1;
    const auto count = std::min<std::int64_t>({dset.n, 28, static_cast<std::int64_t>(S.size())});
    for (std::int64_t t = 0; t < count; ++t) {
        const std::int64_t wd = get_day_of_week(S[static_cast<std::size_t>(t)]);
        if (wd == 6) saturday = true;
        if (wd == 0) sunday = true;
        // Counts steps of exactly one day. Friday to Monday is not one, so a Monday to Friday week
        // adds four, and three such weeks reach 12, enough for the test for 11 below.
        if (t == 0 ? wd == 0 : wd == (previous + 1) % 7) ++consecutive;
        previous = wd;
    }
    if (saturday && sunday) return sevenDays;
    if (consecutive >= 11) return sunday ? sevenDays : (saturday ? sixDays : fiveDays);
    if (dset.n < 8) {
        // Five rows from a Monday end by Friday at the latest if no day is skipped, so the lack of
        // a Saturday proves nothing and seven is returned.
        if (6 - w0 >= dset.n) return sevenDays;
        return saturday ? sevenDays : fiveDays;
    }
    if (sunday) return fiveDays;
    return saturday ? sixDays : fiveDays;
}

std::string MS_excel_date_string(std::int64_t serial, std::int64_t pd, int d1904) {
    const std::int64_t b = d1904 ? 1 : 0;
    std::int64_t year, month, day;
    // The 1900 system counts a 29 February 1900 that the calendar does not have.
    auto yearLength = [](std::int64_t y) { return (leap_year(y) ? 366 : 365) + (y == 1900 ? 1 : 0); };
    // The extra day must be in the month lengths as well as in yearLength: serial 60 leaves 29
    // after January and gives 29 February, and 61 gives 1 March.
    auto lengthOf = [](std::int64_t m, std::int64_t y) { return y == 1900 ? kDays[1][m] : monthLength(m, y); };
    if (serial == 0) {
        year = b ? 1904 : 1899;
        month = b ? 1 : 12;
        day = b ? 1 : 31;
    } else if (serial > 0) {
        // The 1904 system numbers 1 January as 0, the 1900 system as 1; adding b makes f the day
        // of the year, counted from 1, in both.
        std::int64_t f = serial + b;
        year = b ? 1904 : 1900;
        while (f > yearLength(year)) f -= yearLength(year++);
        for (month = 1; month < 12 && lengthOf(month, year) < f; ++month) f -= lengthOf(month, year);
        day = f;
    } else {
        std::int64_t h = -serial - b;
        year = b ? 1903 : 1899;
        while (h > yearLength(year)) h -= yearLength(year--);
        for (month = 12; month > 1 && h >= lengthOf(month, year); --month) h -= lengthOf(month, year);
        day = lengthOf(month, year) - h;
    }
    if (pd == 12) return fmt::format("{}:{:02}", year, month);
    // Dividing by 3.25 keeps the third month of a quarter below the next whole number: 3 / 3.25 +
    // 1 truncates to 1, and 4 / 3.25 + 1 to 2.
    if (pd == 4) return fmt::format("{}:{}", year, static_cast<std::int64_t>(static_cast<double>(month) / 3.25 + 1));
    if (pd == 1) return fmt::format("{}", year);
    return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::int64_t get_days_in_month(std::int64_t m, std::int64_t y, std::int64_t wkdays) {
    if (wkdays == 7) return monthLength(m, y);
    return workingDaysBetween(y, m, 1, monthLength(m, y), wkdays);
}

std::int64_t days_in_month_before(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t wkdays) {
    if (wkdays == 7) return d - 1;
    if (d < 2) return 0;
    return workingDaysBetween(y, m, 1, d - 1, wkdays);
}

std::int64_t days_in_month_after(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t wkdays) {
    const std::int64_t last = monthLength(m, y);
    if (wkdays == 7) return last - d;
    if (d >= last) return 0;
    return workingDaysBetween(y, m, d + 1, last, wkdays);
}

// In January the day after the first working day also counts as a start, which allows for the New
// Year holiday, but only if the caller passes pad. It is set to 1 in that case and otherwise left
// alone, so the caller must initialise it.
int day_starts_month(std::int64_t d, std::int64_t m, std::int64_t y, std::int64_t wkdays, int* pad) {
    if (wkdays == 7) {
        if (d == 1) return 1;
        if (d == 2 && m == 1 && pad) {
            *pad = 1;
            return 1;
        }
        return 0;
    }
    std::int64_t first = 5;
    for (std::int64_t i = 1; i < 5; ++i) {
        if (workingDay(day_of_week_from_ymd(y, m, i), wkdays)) {
            first = i;
            break;
        }
    }
    if (d == first) return 1;
    if (m == 1 && pad && d == first + 1) {
        *pad = 1;
        return 1;
    }
    return 0;
}

int day_ends_month(std::int64_t d, std::int64_t m, std::int64_t y, std::int64_t wkdays) {
    std::int64_t last = monthLength(m, y);
    // Walks back over days off: February 2021 ends on a Sunday, so with five-day weeks the 26th is
    // the day that ends it.
    if (wkdays != 7)
        while (last > 1 && !workingDay(day_of_week_from_ymd(y, m, last), wkdays)) --last;
    return d == last ? 1 : 0;
}

}  // namespace norvatek
