#pragma once
// Calendar arithmetic of dated econometric data: epoch days (day 1 is 1 January of year 1, with Julian
// leap years up to 1752 and Gregorian ones after), weekdays (0 Sunday .. 6 Saturday), observations of
// 5-, 6- and 7-day weeks, decimal years and spreadsheet serial dates.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvatek {

struct VozazovStat_DIZO_dataset;

bool leap_year(std::int64_t y);
std::int64_t day_in_year(std::int64_t d, std::int64_t m, std::int64_t y);
// -1 for a negative part, a year above 9999, a month above 12 or a day of 32 or more.
std::int64_t epoch_day_from_ymd(std::int64_t y, std::int64_t m, std::int64_t d);
// "y-m-d" or "y/m/d"; two-digit years below 50 are 20xx, others 19xx; -1 when not a date.
std::int64_t get_epoch_day(std::string_view date);
std::int64_t day_of_week_from_ymd(std::int64_t y, std::int64_t m, std::int64_t d);
// NA with err 2 for an impossible date.
double day_of_week(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t* err);
std::int64_t get_day_of_week(std::string_view date);
double get_dec_date(std::string_view date);
std::int64_t t_to_epoch_day(std::int64_t t, std::int64_t start, std::int64_t wkdays);
// Year, month and day of an epoch day.
void epoch_day_to_ymd(std::int64_t day, std::int64_t& y, std::int64_t& m, std::int64_t& d);
std::int64_t calendar_obs_number(std::string_view date, const VozazovStat_DIZO_dataset& dset);
std::string calendar_date_string(std::int64_t t, const VozazovStat_DIZO_dataset& dset);
std::int64_t n_hidden_missing_obs(const VozazovStat_DIZO_dataset& dset);
std::int64_t guess_daily_pd(const VozazovStat_DIZO_dataset& dset);
// The date of a spreadsheet serial day (1900 or, with d1904, 1904 system), written by pd.
std::string MS_excel_date_string(std::int64_t serial, std::int64_t pd, int d1904);
std::int64_t get_days_in_month(std::int64_t m, std::int64_t y, std::int64_t wkdays);
std::int64_t days_in_month_before(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t wkdays);
std::int64_t days_in_month_after(std::int64_t y, std::int64_t m, std::int64_t d, std::int64_t wkdays);
int day_starts_month(std::int64_t d, std::int64_t m, std::int64_t y, std::int64_t wkdays, int* pad);
int day_ends_month(std::int64_t d, std::int64_t m, std::int64_t y, std::int64_t wkdays);

}  // namespace norvatek
