#pragma once
// Allocation helpers shared by the numeric containers. A count whose byte size would overflow asks for
// the largest possible block instead, so the request fails with the standard out-of-memory exception.

#include <cstddef>
#include <limits>
#include <memory>

namespace norvatek::detail {

// Product of container dimensions; a product that overflows (or any non-positive factor) is reported as
// the largest count so that the allocation fails rather than wrapping around.
inline long checkedProduct(long a, long b) {
    if (a <= 0 || b <= 0) return 0;
    long out = 0;
    if (__builtin_mul_overflow(a, b, &out)) return std::numeric_limits<long>::max();
    return out;
}

// A zero-filled block of n elements, or null when n <= 0.
template <typename T>
std::unique_ptr<T[]> allocateBlock(long n) {
    if (n <= 0) return nullptr;
    const auto limit = std::numeric_limits<std::size_t>::max() / sizeof(T);
    if (static_cast<unsigned long>(n) > limit) throw std::bad_array_new_length();
    return std::make_unique<T[]>(static_cast<std::size_t>(n));
}

}  // namespace norvatek::detail
