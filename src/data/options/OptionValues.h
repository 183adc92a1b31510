#pragma once
// Numeric option values read whole and checked against their domain, in one place for every option-driven
// class. An absent or empty value is nothing (the caller keeps its default). A value that is not wholly a
// number of its kind (an integer option takes digits with an optional sign only, so "1e20" and "3.5" are
// refused), that is not finite, or that lies outside the domain alerts "Illegal Option Value!" naming the
// option and the value, and throws OptionValueError: the object keeps its settings and the run that gave
// the options goes no further.

#include "data/DataErrors.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvatek {

class OptionValueError : public NamedDataError {
public:
    using NamedDataError::NamedDataError;
};

// The domains of options that take any whole number or any finite number.
inline constexpr std::pair<long, long> kAnyInteger{std::numeric_limits<long>::min(), std::numeric_limits<long>::max()};
inline constexpr std::pair<double, double> kAnyNumber{std::numeric_limits<double>::lowest(),
                                                      std::numeric_limits<double>::max()};

// The option's value taken from the array (as Utilities::getOption does) and checked against [min, max].
std::optional<long> getIntegerOption(std::string_view name, std::vector<std::string>& options, long min, long max);
std::optional<double> getNumberOption(std::string_view name, std::vector<std::string>& options, double min,
                                      double max);

// A date format option's value, refused when the pattern writes dates it cannot read back as the same
// dates: a dataset written with it would show other dates, or could not be read again.
std::string dateFormatOptionValue(std::string_view name, std::string_view value);

// Refuses a class name that names no class of the kind asked for, after the registry's "Class Error"
// alert: the object that was given the name keeps its settings (its options still round trip).
[[noreturn]] void refuseUnknownClass(std::string_view className);

// The same checks on a value already taken from its option array.
long integerOptionValue(std::string_view name, std::string_view value, long min, long max);
double numberOptionValue(std::string_view name, std::string_view value, double min, double max);

}  // namespace norvatek
