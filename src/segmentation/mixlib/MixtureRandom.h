#pragma once
// The mixture library's own uniform generator: eight rounds of the TEA block cipher over a two-word state.
// Every library run reseeds it; its state belongs to the thread that runs the library, so parallel runs
// never share draws. Tests set the state directly to repeat a sequence.

#include <cstdint>

namespace norvatek {

// The next uniform number in [0, 1); 1 is never returned.
double mixtureRandom();

// Seeds the state from the clock (whole seconds and milliseconds) and discards one draw; answers the seed
// used, so that the run can be repeated with `seedMixtureRandom(seed)`.
std::uint64_t seedMixtureRandom();
// Seeds the state from a seed (its high word and its low word) and discards one draw.
void seedMixtureRandom(std::uint64_t seed);

// Sets the state words; (123456789, 987654321) is the state before any seeding.
void setMixtureRandomState(std::uint32_t w0, std::uint32_t w1);

}  // namespace norvatek
