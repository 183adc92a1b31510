#pragma once
// Constants built from <numbers> that it does not name itself, each the double nearest the true value.

#include <numbers>

namespace norvatek {

inline constexpr double kSqrt2Pi = std::numbers::sqrt2 / std::numbers::inv_sqrtpi;               // sqrt(2 pi)
inline constexpr double kInvSqrt2Pi = std::numbers::inv_sqrtpi * (std::numbers::sqrt2 / 2);      // 1 / sqrt(2 pi)
inline constexpr double kInvSqrt2 = std::numbers::sqrt2 / 2;                                     // 1 / sqrt(2)

static_assert(kSqrt2Pi == 2.5066282746310007 && kInvSqrt2Pi == 0.3989422804014327 &&
              kInvSqrt2 == 0.7071067811865476);

}  // namespace norvatek
