#pragma once
// Report lines of the optimisers and numbers written for TeX output.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace norvatek {

// Criterion types of an iteration report.
inline constexpr int C_LOGLIK = 0;
inline constexpr int C_GMM = 1;
inline constexpr int C_OTHER = 2;

// One iteration report (a negative iteration number for the final values) appended to `out`.
void print_iter_info(std::int64_t iter, double crit, int type, std::int64_t k, const double* b, const double* g,
                     double sl, std::string& out);
// One value of 12 columns; a new indented line after every sixth value.
void print_iter_val(double x, std::int64_t i, std::int64_t k, std::string& out);

// Machine noise: a number within 1e-13 of its unit from zero prints as 0. The unit is the size of what the
// number measures: a coefficient's standard error (its own size when it has none), 1 for a ratio; so a
// valid coefficient of 3e-14 on a regressor in the trillions keeps its digits.
inline double without_noise(double x, double unit = 1.0) { return std::fabs(x) <= 1.0e-13 * unit ? 0.0 : x; }

std::string tex_sprint_double(double x, double unit = 1.0);
std::string tex_sprint_double_digits(double x, int digits, double unit = 1.0);
std::string& tex_modify_exponent(std::string& text);

}  // namespace norvatek
