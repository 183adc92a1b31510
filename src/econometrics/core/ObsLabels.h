#pragma once
// Observation labels of the econometric dataset (a year, year and sub-period joined by ":", a date, or
// unit and period of a panel) and the numbers they stand for.

#include <cstdint>
#include <string>
#include <string_view>

namespace norvatek {

struct VozazovStat_DIZO_dataset;

// Number of decimal digits of a periodicity (4 -> 1, 12 -> 2, 100 -> 3).
std::int64_t pd_digits(std::int64_t pd);
// The label of observation t (0-based).
std::string ntodate(std::int64_t t, const VozazovStat_DIZO_dataset& dset);
double date_as_double(std::int64_t t, std::int64_t pd, double sd0);
std::string panel_obs(std::int64_t t, const VozazovStat_DIZO_dataset& dset);
std::string& colonize_obs(std::string& text);
std::string real_format_obs(std::int64_t major, std::int64_t minor, std::int64_t pd, char sep);
std::string format_obs(std::int64_t major, std::int64_t minor, std::int64_t pd);
// NA for a label that is not wholly a number.
double obs_str_to_double(std::string_view label);
double get_date_x(std::int64_t pd, std::string_view label);
double dot_atof(std::string_view text);
int likely_calendar_obs_string(std::string_view text);
int get_stobs_maj_min(std::string_view text, std::int64_t structure, std::int64_t* major, std::int64_t* minor);
int panel_unit_first_obs(std::int64_t t, const VozazovStat_DIZO_dataset& dset);

}  // namespace norvatek
