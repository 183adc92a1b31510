#pragma once
// Report lines of the optimisers and numbers written for TeX output.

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
std::string tex_sprint_double(double x);
std::string tex_sprint_double_digits(double x, int digits);
std::string& tex_modify_exponent(std::string& text);

}  // namespace norvatek
