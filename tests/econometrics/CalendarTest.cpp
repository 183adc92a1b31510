// Calendar arithmetic and observation labels.

#include <gtest/gtest.h>

#include <chrono>

#include "econometrics/core/Calendar.h"
#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {
namespace {

using namespace std::chrono;

// Python's date.toordinal() of 1970-01-01.
constexpr std::int64_t kOrdinal1970 = 719163;

// Walks each day from 1753 to 2200 through the library's date functions and <chrono>, in both
// directions, so the century years 1800, 1900, 2100 and 2200 are checked without a leap day and
// 2000 with one.
TEST(Calendar, EveryDayAgreesWithTheGregorianCalendar) {
    // From 1753 on, epoch day = date.toordinal() + 13 and weekday = isoweekday() % 7.
    const sys_days first = year{1753} / January / 1;
    const sys_days last = year{2200} / December / 31;
    for (sys_days day = first; day <= last; day += days{1}) {
        const year_month_day ymd{day};
        const auto y = static_cast<int>(ymd.year());
        const auto m = static_cast<unsigned>(ymd.month());
        const auto d = static_cast<unsigned>(ymd.day());
        // The 13 is the number of extra leap days when every fourth year up to 1752 is a leap
        // year: 17 century years less the 4 divisible by 400. So 1970-01-01 is epoch day 719163 +
        // 13 = 719176.
        const std::int64_t expected = day.time_since_epoch().count() + kOrdinal1970 + 13;
        const auto epoch = epoch_day_from_ymd(y, m, d);
        ASSERT_EQ(epoch, expected) << y << "-" << m << "-" << d;
        // c_encoding() counts from Sunday = 0 to Saturday = 6, the numbering the weekday tests
        // below rely on too.
        ASSERT_EQ(day_of_week_from_ymd(y, m, d), weekday{day}.c_encoding()) << y << "-" << m << "-" << d;
        std::int64_t yy, mm, dd;
        epoch_day_to_ymd(epoch, yy, mm, dd);
        ASSERT_TRUE(yy == y && mm == m && dd == d) << y << "-" << m << "-" << d;
    }
}

TEST(Calendar, DateTexts) {
    EXPECT_EQ(get_epoch_day("0001-01-01"), 1);
    EXPECT_EQ(get_epoch_day("2000/01/01"), get_epoch_day("2000-01-01"));
    // Two-digit years fall in different centuries: 99 is read as 1999, 49 as 2049.
    EXPECT_EQ(get_epoch_day("99-12-31"), get_epoch_day("1999-12-31"));
    EXPECT_EQ(get_epoch_day("49-1-1"), get_epoch_day("2049-01-01"));
    for (const char* bad : {"2000-13-01", "2000-01-32", "2000-01", "x"}) EXPECT_EQ(get_epoch_day(bad), -1) << bad;
    // 1700 is a leap year here but 1800 is not: the century exception applies only after the
    // change of calendar, which is also where the offset of 13 comes from.
    EXPECT_TRUE(leap_year(1700));
    EXPECT_FALSE(leap_year(1800));
    EXPECT_TRUE(leap_year(2000));
    EXPECT_EQ(get_day_of_week("2000-01-01"), 6);
    EXPECT_EQ(day_of_week_from_ymd(1970, 1, 1), 4);
    std::int64_t err = 0;
    EXPECT_EQ(day_of_week(2023, 2, 29, &err), NA);
    EXPECT_EQ(err, 2);
    // January to June 2000 have 31 + 29 + 31 + 30 + 31 + 30 = 182 days, so 1 July lies 182/366
    // into the year.
    EXPECT_DOUBLE_EQ(get_dec_date("2000-07-01"), 2000.0 + 182.0 / 366.0);
    EXPECT_EQ(get_days_in_month(2, 2024, 7), 29);
    // February 2024 runs from a Thursday to a Thursday: four full weeks give 20 working days and
    // the 29th adds one.
    EXPECT_EQ(get_days_in_month(2, 2024, 5), 21);
    EXPECT_EQ(days_in_month_before(2024, 3, 4, 5), 1);  // Friday 1 March before Monday 4 March
    EXPECT_EQ(day_ends_month(28, 6, 2024, 5), 1);       // 30 June 2024 is a Sunday
    EXPECT_EQ(day_starts_month(3, 6, 2024, 5, nullptr), 1);  // 1 June 2024 is a Saturday
}

TEST(Calendar, SpreadsheetSerials) {
    struct Case {
        std::int64_t serial;
        int d1904;
        const char* date;
    };
    // Serial 60 is a day that never existed, kept for compatibility with spreadsheets; from 61 on,
    // serials are thus one ahead of a true day count. With d1904 set, serial 0 is 1904-01-01, so 1
    // is the next day.
    for (const auto& c : {Case{60, 0, "1900-02-29"}, Case{61, 0, "1900-03-01"}, Case{-1, 0, "1899-12-30"},
                          Case{0, 0, "1899-12-31"}, Case{1, 1, "1904-01-02"}, Case{43831, 0, "2020-01-01"}})
        EXPECT_EQ(MS_excel_date_string(c.serial, 7, c.d1904), c.date) << c.serial;
    EXPECT_EQ(MS_excel_date_string(43831, 12, 0), "2020:01");
    EXPECT_EQ(MS_excel_date_string(43831, 4, 0), "2020:1");
    EXPECT_EQ(MS_excel_date_string(43831, 1, 0), "2020");
}

TEST(Calendar, WorkingWeekObservationsRoundTrip) {
    for (std::int64_t pd : {5, 6}) {
        // Start on Monday 1 January 2001, Wednesday 3 January and Friday 5 January.
        for (const char* start : {"2001-01-01", "2001-01-03", "2001-01-05"}) {
            auto dset = create_new_dataset(1, 3000, 0);
            dset->structure = TIME_SERIES;
            dset->pd = pd;
            // For dated data sd0 holds the epoch day of the first observation, not a year.
            dset->sd0 = static_cast<double>(get_epoch_day(start));
            for (std::int64_t t = 0; t < 3000; ++t) {
                const auto date = calendar_date_string(t, *dset);
                const auto weekday = get_day_of_week(date);
                ASSERT_NE(weekday, 0) << pd << " " << start << " " << t;
                if (pd == 5) {
                    ASSERT_NE(weekday, 6) << start << " " << t;
                }
                // The inverse must skip the same days off: with pd 5 and a Friday start,
                // observation 1 is Monday 8 January, and that date must give 1 again.
                ASSERT_EQ(calendar_obs_number(date, *dset), t) << pd << " " << start << " " << date;
            }
        }
    }
}

// Despite its name it builds any structure, cross sections included. It sets only pd, sd0 and
// structure, so stobs and endobs are not derived from them.
std::unique_ptr<VozazovStat_DIZO_dataset> timeSeries(std::int64_t pd, double sd0, std::int64_t structure, std::int64_t n = 40) {
    auto dset = create_new_dataset(1, n, 0);
    dset->pd = pd;
    dset->sd0 = sd0;
    dset->structure = structure;
    return dset;
}

TEST(ObsLabels, Table) {
    struct Case {
        std::int64_t pd;
        double sd0;
        std::int64_t structure;
        std::int64_t t;
        const char* label;
    };
    // The fraction of sd0 is the starting period, with two digits for months: 1990.1 is quarter 1,
    // 1990.01 is January. Stacked labels are unit:period, so t = 7 with 5 periods is unit 7 / 5 +
    // 1 = 2, period 7 % 5 + 1 = 3.
    const Case cases[] = {
        {4, 1990.1, TIME_SERIES, 0, "1990:1"},   {4, 1990.1, TIME_SERIES, 3, "1990:4"},
        {4, 1990.1, TIME_SERIES, 4, "1991:1"},   {12, 1990.01, TIME_SERIES, 11, "1990:12"},
        {12, 1990.01, TIME_SERIES, 12, "1991:01"}, {1, 1950, TIME_SERIES, 5, "1955"},
        {12, 1, STACKED_TIME_SERIES, 0, "1:01"}, {12, 1, STACKED_TIME_SERIES, 11, "1:12"},
        {12, 1, STACKED_TIME_SERIES, 12, "2:01"}, {5, 1, STACKED_TIME_SERIES, 7, "2:3"},
        {1, 1, CROSS_SECTION, 9, "10"},          {10, 1950, TIME_SERIES, 2, "1970"},
        {7, static_cast<double>(get_epoch_day("2001-12-24")), TIME_SERIES, 1, "2001-12-25"},
    };
    for (const auto& c : cases) {
        auto dset = timeSeries(c.pd, c.sd0, c.structure);
        EXPECT_EQ(ntodate(c.t, *dset), c.label) << c.label;
    }
    auto dated = timeSeries(5, static_cast<double>(get_epoch_day("2001-12-24")), TIME_SERIES, 2);
    dated->markers = 1;
    dated->S = std::vector<std::string>{"first", "second"};
    // Observation markers win over the date, which would be 2001-12-25.
    EXPECT_EQ(ntodate(1, *dated), "second");
    EXPECT_EQ(real_format_obs(1990, 3, 12, ':'), "1990:03");
    EXPECT_EQ(real_format_obs(1990, 3, 4, ':'), "1990:3");
    EXPECT_DOUBLE_EQ(obs_str_to_double("1990:2"), 1990.2);
    EXPECT_EQ(obs_str_to_double("1990Q2"), NA);
    // Observations count from 0, so with 12 periods per unit, 12 opens the second unit and 13 is
    // its second period.
    EXPECT_EQ(panel_unit_first_obs(12, *timeSeries(12, 1, STACKED_TIME_SERIES)), 1);
    EXPECT_EQ(panel_unit_first_obs(13, *timeSeries(12, 1, STACKED_TIME_SERIES)), 0);
}

TEST(SampleStructure, SetObs) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    auto dset = create_new_dataset(2, 8, 0);
    EXPECT_EQ(utils.set_obs("setobs 4 1990:1", *dset, 0x80000), 0);
    EXPECT_EQ(dset->pd, 4);
    EXPECT_EQ(dset->structure, TIME_SERIES);
    EXPECT_DOUBLE_EQ(dset->sd0, 1990.1);
    EXPECT_EQ(dset->stobs, "1990:1");
    // Eight quarters from 1990:1 end at 1991:4.
    EXPECT_EQ(dset->endobs, "1991:4");

    EXPECT_EQ(utils.set_obs("setobs 12 1990", *dset, 0x80000), 1);
    EXPECT_EQ(*utils.outputResults, "starting obs must contain a ':' with frequency > 1");

    // A full date needs no ':' although the frequency is above 1, unlike the bare year refused
    // above.
    EXPECT_EQ(utils.set_obs("setobs 5 2001-01-02", *dset, 0x80000), 0);
    EXPECT_EQ(dset->pd, 5);
    EXPECT_EQ(dset->structure, TIME_SERIES);
    EXPECT_EQ(dset->sd0, static_cast<double>(get_epoch_day("2001-01-02")));
    EXPECT_EQ(dset->stobs, "2001-01-02");

    EXPECT_EQ(utils.set_obs("setobs 4 x", *dset, 0x80000), 1);
    // Compared whole, with no clearing in between, so the earlier refusal's message must not
    // remain in the output.
    EXPECT_EQ(*utils.outputResults, "starting obs 'x' is invalid");
    EXPECT_EQ(utils.set_obs("setobs 3 1:1", *dset, 0x40000), 1);  // 8 observations, 3 periods
    EXPECT_EQ(utils.set_obs("setobs 4 1:1", *dset, 0x40000), 0);
    EXPECT_EQ(dset->structure, STACKED_TIME_SERIES);
    // 8 observations in units of 4 periods make two units, the last ending at 2:4.
    EXPECT_EQ(dset->endobs, "2:4");
}

}  // namespace
}  // namespace norvatek
