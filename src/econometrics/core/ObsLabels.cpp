/*
 * Turns observation indexes of a dataset into labels, and labels back into numbers. ntodate picks
 * the form by structure and periodicity: panels go to panel_obs, while series with no special case
 * are coded by date_as_double as year.period, printed, and given a colon for the point.
 * obs_str_to_double reverses the separator before parsing. pd_digits sets the width of the period
 * both when coding and when printing, so the two must stay in step.
 */
#include "econometrics/core/ObsLabels.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <charconv>
#include <cmath>

#include "econometrics/core/Calendar.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"

namespace norvatek {

std::int64_t pd_digits(std::int64_t pd) {
    std::int64_t digits = 1;
    while (pd >= 10) {
        pd /= 10;
        ++digits;
    }
    return digits;
}

double date_as_double(std::int64_t t, std::int64_t pd, double sd0) {
    if (pd == 1) return static_cast<double>(t) + std::floor(sd0);
    const double m = std::pow(10.0, static_cast<double>(pd_digits(pd)));
    const double whole = std::floor(sd0);
    // The starting period is recovered from the decimals of sd0, and rounding absorbs binary
    // error. With pd 4, sd0 1990.3 and t 3, s is 6 and y is 1990, which carries to 1991.2.
    auto s = static_cast<std::int64_t>(std::lround((sd0 - whole) * m)) + t % pd;
    auto y = static_cast<std::int64_t>(whole) + t / pd;
    // The last period belongs to its own year: s equal to 4 with pd 4 must stay 1990.4, not become
    // 1991.0.
    if (s != pd) {
        y += s / pd;
        s %= pd;
    }
    return static_cast<double>(y) + static_cast<double>(s) / m;
}

std::string panel_obs(std::int64_t t, const VozazovStat_DIZO_dataset& dset) {
    const std::int64_t pd = dset.pd;
    const auto width = static_cast<int>(std::floor(std::log10(static_cast<double>(pd)))) + 1;
    std::int64_t period = (t + 1) % pd;
    // Periods run from 1 to pd, so a remainder of 0 means the last one. With pd 12, t 11 gives
    // "1:12" and t 12 gives "2:01".
    if (period == 0) period = pd;
    return fmt::sprintf("%ld:%0*ld", t / pd + 1, width, period);
}

std::string& colonize_obs(std::string& text) {
    for (auto& c : text)
        if (c == '.' || c == ',') c = ':';
    return text;
}

std::string real_format_obs(std::int64_t major, std::int64_t minor, std::int64_t pd, char sep) {
    if (pd < 10) return fmt::format("{}{}{}", major, sep, minor);
    return fmt::format("{}{}{:0{}}", major, sep, minor, pd_digits(pd));
}

std::string format_obs(std::int64_t major, std::int64_t minor, std::int64_t pd) {
    return real_format_obs(major, minor, pd, ':');
}

std::string ntodate(std::int64_t t, const VozazovStat_DIZO_dataset& dset) {
    if (dset.structure == STACKED_TIME_SERIES) return panel_obs(t, dset);
    const bool daily = dset.pd == 5 || dset.pd == 6 || dset.pd == 7 || dset.pd == 52;
    if (dset.structure == TIME_SERIES && daily) {
        // Above 10000 sd0 is taken as a day number and the label is a date, with stored markers
        // preferred. Otherwise observations are simply counted from sd0.
        if (dset.sd0 > 10000.0) {
            if (dset.markers && dset.S && t >= 0 && t < static_cast<std::int64_t>(dset.S->size()))
                return (*dset.S)[static_cast<std::size_t>(t)];
            return calendar_date_string(t, dset);
        }
        return fmt::format("{}", t + static_cast<std::int64_t>(std::floor(dset.sd0)));
    }
    // Each step is ten years, so sd0 1900 and t 3 give "1930".
    if (dset.structure == TIME_SERIES && dset.pd == 10)
        return fmt::format("{}", static_cast<std::int64_t>(10.0 * static_cast<double>(t) + dset.sd0));
    const double x = date_as_double(t, dset.pd, dset.sd0);
    if (dset.pd == 1) return fmt::format("{}", static_cast<std::int64_t>(x));
    std::string text = fmt::format("{:.{}f}", x, pd_digits(dset.pd));
    return colonize_obs(text);
}

double obs_str_to_double(std::string_view label) {
    std::string copy(label);
    for (auto& c : copy)
        if (c == ',' || c == ':') c = '.';
    double value = 0;
    const auto result = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    // The whole label must be consumed, so trailing text gives NA rather than a partial number.
    if (copy.empty() || result.ec != std::errc() || result.ptr != copy.data() + copy.size()) return NA;
    return value;
}

double get_date_x(std::int64_t pd, std::string_view label) {
    // Labels of up to four characters are read as plain numbers, even for daily or weekly data.
    if ((pd == 5 || pd == 6 || pd == 7 || pd == 52) && label.size() > 4) {
        const auto day = get_epoch_day(label);
        return day < 0 ? 1.0 : static_cast<double>(day);
    }
    return obs_str_to_double(label);
}

double dot_atof(std::string_view text) { return leadingDouble(text); }

int likely_calendar_obs_string(std::string_view text) {
    return text.find_first_of("-/") != std::string_view::npos ? 1 : 0;
}

// Returns 0 on success. minor is left untouched when there is no separator, and major may have
// been written even when 1 is returned.
int get_stobs_maj_min(std::string_view text, std::int64_t structure, std::int64_t* major, std::int64_t* minor) {
    std::string copy(text);
    int dots = 0;
    for (auto& c : copy) {
        if (c == ':') c = '.';
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return 1;
    }
    if (copy.empty() || dots > 1 || copy.front() == '.' || copy.back() == '.') return 1;
    if (dots == 0) {
        *major = leadingInteger(copy);
        // A major of 0 is accepted only for SPECIAL_TIME_SERIES.
        return *major <= 0 && structure != SPECIAL_TIME_SERIES ? 1 : 0;
    }
    const auto dot = copy.find('.');
    *major = leadingInteger(std::string_view(copy).substr(0, dot));
    *minor = leadingInteger(std::string_view(copy).substr(dot + 1));
    return *major > 0 && *minor > 0 ? 0 : 1;
}

// Works on the printed label, so "2:01" counts as a first observation, and a label without a colon
// never does.
int panel_unit_first_obs(std::int64_t t, const VozazovStat_DIZO_dataset& dset) {
    const auto label = ntodate(t, dset);
    const auto colon = label.find(':');
    if (colon == std::string::npos) return 0;
    return leadingInteger(std::string_view(label).substr(colon + 1)) == 1 ? 1 : 0;
}

}  // namespace norvatek
