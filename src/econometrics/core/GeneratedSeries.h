#pragma once
// Names and labels of generated series (logs, squares, products, lags, differences, dummies). The
// registration in the dataset is done by the utility object (xpxgenr, loggenr, invgenr, get_transform).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace norvatek {

struct VozazovStat_DIZO_dataset;

// Transform codes (the command indexes of the transforms).
inline constexpr std::int64_t TRANSFORM_DIFF = 24;
inline constexpr std::int64_t TRANSFORM_DUMMY = 28;
inline constexpr std::int64_t TRANSFORM_LAG = 63;
inline constexpr std::int64_t TRANSFORM_LDIFF = 64;
inline constexpr std::int64_t TRANSFORM_LOG = 69;
inline constexpr std::int64_t TRANSFORM_ORTHDEV = 87;
inline constexpr std::int64_t TRANSFORM_SDIFF = 109;
inline constexpr std::int64_t TRANSFORM_SQUARE = 118;
inline constexpr std::int64_t TRANSFORM_INVERSE = 138;

// The label of a transform ("= log of x"); none for a code without one.
std::optional<std::string> make_transform_label(std::string_view parent, std::int64_t ci, std::int64_t lag);
// The name of a transform of `parent`, at most len bytes (the parent is cut to fit).
std::string make_transform_varname(std::string_view parent, std::int64_t ci, std::int64_t aux, std::int64_t len);
// parent1 + "_" + parent2, both cut evenly so that the name has at most len bytes.
std::string make_xp_varname(std::int64_t v1, std::int64_t v2, const VozazovStat_DIZO_dataset& dset, std::int64_t len);
// An existing series that is the given lag of series v; -1 when there is none.
std::int64_t get_lag_ID(std::int64_t v, std::int64_t lag, const VozazovStat_DIZO_dataset& dset);
// How a new series compares with one already there: equal, different only where the new one is missing,
// only where the old one is, or otherwise.
inline constexpr int VALS_EQUAL = 0;
inline constexpr int VALS_NEW_MISSING = 1;
inline constexpr int VALS_OLD_MISSING = 2;
inline constexpr int VALS_DIFFER = 3;
int check_vals(std::span<const double> x, std::span<const double> y, std::int64_t n);
// What became of a transform offered under a name: added as a new series, kept in (or written over) the
// series of that name, not added (the dataset would not grow), or the name belongs to another series.
inline constexpr int TRANSFORM_ADDED = 0;
inline constexpr int TRANSFORM_IN_PLACE = 1;
inline constexpr int TRANSFORM_NOT_ADDED = 2;
inline constexpr int TRANSFORM_NAME_TAKEN = 3;

// A name of at most 17 characters for coefficient tables ("a_very_long_v~_12").
std::string maybe_trim_varname(std::string_view name);

}  // namespace norvatek
