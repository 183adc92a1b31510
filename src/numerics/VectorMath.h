#pragma once
// Exponentials and logarithms of whole arrays, two values per call of the C library's vector functions
// where it has them (within a few units in the last place of the scalar functions, same handling of
// infinities, NaN, overflow and underflow), the scalar functions elsewhere. For loops that take millions of
// them per pass, such as the softmax of a multinomial model.

#include <span>

namespace norvatek::numerics {

void expInPlace(std::span<double> values);
void logInPlace(std::span<double> values);

}  // namespace norvatek::numerics
