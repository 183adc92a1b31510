// The sample-structure command: frequency and starting observation of a dataset.

#include <fmt/printf.h>

#include <cstdio>

#include "econometrics/core/Calendar.h"
#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {
namespace {

// Bits of one option word, so several can be set together. set_obs settles such a clash by the
// order of its tests.
constexpr std::int32_t OPT_STACKED_CROSS_SECTION = 0x4;
constexpr std::int32_t OPT_SPECIAL_TIME_SERIES = 0x2000;
constexpr std::int32_t OPT_PANEL_VARS = 0x8000;
constexpr std::int32_t OPT_RESTRUCTURE = 0x20000;
constexpr std::int32_t OPT_STACKED_TIME_SERIES = 0x40000;
constexpr std::int32_t OPT_TIME_SERIES = 0x80000;
constexpr std::int32_t OPT_CROSS_SECTION = 0x800000;

// Frequencies at which set_obs accepts a calendar date, or a start without a minor part, as the
// beginning of a time series.
bool dailyOrWeekly(std::int64_t pd) { return pd == 5 || pd == 6 || pd == 7 || pd == 52; }
bool calendarFrequency(std::int64_t pd) { return pd == 4 || pd == 12 || pd == 24; }

// Words of the line after the command word: at most 15 and 10 characters.
bool readFrequencyAndStart(std::string_view line, std::string& freq, std::string& start) {
    char a[16] = {};
    char b[11] = {};
    // sscanf needs a terminating zero, which a string_view does not promise.
    const std::string copy(line);
    // The skipped command word is not counted, so 2 means that both words were found: "setobs 4
    // 1990:1" gives "4" and "1990:1".
    if (std::sscanf(copy.c_str(), "%*s %15s %10s", a, b) != 2) return false;
    freq = a;
    start = b;
    return true;
}

}  // namespace

// Checks the minor part of the start (min) against the frequency and the structure bits. It
// returns 1 after appending one message, or 0 with the output unchanged; the first rule broken is
// the one reported.
int VozazovStat_DIZO_utils::catch_setobs_errors(std::string_view stobs, std::int64_t pd, std::int64_t n,
                                                std::int64_t min, std::int32_t opt) {
    std::string& out = *outputResults;
    const bool panel = (opt & OPT_STACKED_TIME_SERIES) || (opt & OPT_STACKED_CROSS_SECTION);
    if (pd == 1) {
        if (min > 0) {
            out += "no ':' allowed in starting obs with frequency 1";
            return 1;
        }
        if (panel) {
            out += "panel data must have frequency > 1";
            return 1;
        }
        return 0;
    }
    if (min <= 0) {
        out += "starting obs must contain a ':' with frequency > 1";
        return 1;
    }
    // The minor part counts periods or units from 1 to pd, so at frequency 4 a start with minor
    // part 5 is refused.
    if (min > pd) {
        out += fmt::sprintf("starting obs '%s' is incompatible with frequency", std::string(stobs));
        return 1;
    }
    if (opt & OPT_CROSS_SECTION) {
        out += "cross-sectional data: frequency must be 1";
        return 1;
    }
    // Each block of a panel has pd rows: 20 observations at pd 5 make four blocks, while 22 leave
    // 2 over. An empty dataset passes.
    if (panel && n % pd != 0) {
        out += fmt::sprintf(
            "Panel datasets must be balanced.\n The number of observations (%ld) is not a multiple\n of the "
            "number of %s (%ld).",
            n, (opt & OPT_STACKED_TIME_SERIES) ? "periods" : "units", pd);
        return 1;
    }
    return 0;
}

// Reads the text, checks it, then changes the dataset. No failed check on the text touches dset,
// because the markers go and the fields are set only after the last of them.
EngineError VozazovStat_DIZO_utils::set_obs(std::string_view line, VozazovStat_DIZO_dataset& dset,
                                            std::int32_t opt) {
    const bool noData = dset.n == 0 || dset.Z.empty();
    // This test comes before the clearing, so earlier output survives this error.
    if ((opt & (OPT_RESTRUCTURE | OPT_PANEL_VARS)) && noData) return E_NO_DATASET;
    outputResults->clear();
    if ((opt & (OPT_RESTRUCTURE | OPT_PANEL_VARS)) || line == "setobs") return E_OK;

    std::string freqText, stobs;
    if (!readFrequencyAndStart(line, freqText, stobs)) {
        *outputResults += "Failed to parse line as frequency, startobs";
        return E_FAILED;
    }
    std::int64_t err = 0;
    const std::int64_t pd = dizo_int_from_string(freqText.c_str(), &err);
    if (err) return EngineError::fromStored(err);
    // A frequency above the number of observations is refused unless the time series bit is set:
    // 12 with 10 rows fails without it. An empty dataset has no such upper limit.
    if (pd < 1 || (dset.n > 0 && pd > dset.n && !(opt & OPT_TIME_SERIES))) {
        *outputResults += fmt::sprintf("frequency (%ld) does not make seem to make sense", pd);
        return E_FAILED;
    }
    std::int64_t structure = STRUCTURE_UNKNOWN;
    // The first matching bit wins, so cross section beats the others.
    if (opt & OPT_CROSS_SECTION)
        structure = CROSS_SECTION;
    else if (opt & OPT_STACKED_CROSS_SECTION)
        structure = STACKED_CROSS_SECTION;
    else if (opt & OPT_TIME_SERIES)
        structure = TIME_SERIES;
    else if (opt & OPT_STACKED_TIME_SERIES)
        structure = STACKED_TIME_SERIES;
    else if (opt & OPT_SPECIAL_TIME_SERIES)
        structure = SPECIAL_TIME_SERIES;

    auto invalid = [&] {
        *outputResults += fmt::sprintf("starting obs '%s' is invalid", stobs);
        return E_FAILED;
    };
    double sd0 = 1.0;
    // A date becomes its epoch day in sd0 and forces TIME_SERIES, even over the special time
    // series bit.
    if (likely_calendar_obs_string(stobs)) {
        const auto day = get_epoch_day(stobs);
        if ((opt & (OPT_STACKED_CROSS_SECTION | OPT_CROSS_SECTION | OPT_STACKED_TIME_SERIES)) ||
            !dailyOrWeekly(pd) || day < 0)
            return invalid();
        dataset_destroy_obs_markers(dset);
        sd0 = static_cast<double>(day);
        structure = TIME_SERIES;
    } else if (pd == 10 && structure == TIME_SERIES) {
        sd0 = static_cast<double>(leadingInteger(stobs));
    } else {
        std::int64_t major = 0, minor = 0;
        if (get_stobs_maj_min(stobs, structure, &major, &minor)) return invalid();
        const bool panelOrCross = opt & (OPT_STACKED_CROSS_SECTION | OPT_STACKED_TIME_SERIES | OPT_CROSS_SECTION);
        // This case must bypass catch_setobs_errors, which refuses a start without a minor part at
        // frequencies above 1.
        if (dailyOrWeekly(pd) && minor == 0 && !panelOrCross) {
            structure = TIME_SERIES;
        } else {
            if (catch_setobs_errors(stobs, pd, dset.n, minor, opt)) return E_FAILED;
            if (pd == 1) {
                stobs = fmt::format("{}", major);
                // With no structure asked for, the number decides: 1990 makes a time series, 1 a
                // cross section.
                if (structure == STRUCTURE_UNKNOWN) structure = major > 1 ? TIME_SERIES : CROSS_SECTION;
            } else {
                if (structure == TIME_SERIES && minor > 0 && !calendarFrequency(pd)) structure = SPECIAL_TIME_SERIES;
                // The dot lets dot_atof below read both parts as one number.
                stobs = real_format_obs(major, minor, pd, '.');
                if (structure == STRUCTURE_UNKNOWN && calendarFrequency(pd)) structure = TIME_SERIES;
            }
        }
        sd0 = dot_atof(stobs);
        if (structure == TIME_SERIES && (pd == 1 || pd == 4 || pd == 12)) dataset_destroy_obs_markers(dset);
    }
    dset.pd = pd;
    dset.structure = structure;
    dset.sd0 = sd0;
    // ntodate receives dset, so pd, structure and sd0 are stored first.
    dset.stobs = ntodate(0, dset);
    dset.endobs = ntodate(dset.n - 1, dset);
    return structure == STACKED_CROSS_SECTION && noData ? E_NO_DATASET : E_OK;
}

}  // namespace norvatek
