#pragma once
// A number in its plain decimal form, as reports and labels print a number given as text: the shortest
// digits that read back to the same double, "." as decimal point, no exponent and no trailing zeros
// ("0.1", "3", "-2.5", "0.000001"). NaN prints as "NaN", infinities as "Infinity" and "-Infinity".

#include <string>

namespace norvatek {

std::string plainNumber(double value);

}  // namespace norvatek
