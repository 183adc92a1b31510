#pragma once
// The standard normal cumulative probability of many arguments at once, within a few units in the last
// place of Statistics::normalProbability (the kernels' ndtr with the Statistics constants) of each argument:
// equal to it except where exp(-x^2) enters, there within 1e-15 relative (the bound the tests hold).
//
// The scalar routine branches on the argument: the odd rational function of erf near 0, 1 minus it a
// little further out, exp(-x^2) times a rational function of erfc beyond 1. On arguments spread over the
// normal range those branches go either way at random. Here the arguments are first sorted into the
// branch they take (for each vector of arguments, which of its lanes went to which list), then each list
// is evaluated in vectors with only its own rational function, with the same operations in the same order
// as the scalar routine (hence the same roundings; no fused multiply-add is ever allowed), two vectors side
// by side where the processor has vectors of four, and the results are put back in place. The
// exponentials are the C library's vector exp, four at a time (a few ulp from its scalar exp), and the few
// arguments the rational functions do not cover (|x / sqrt 2| >= 8, infinities, NaN) go to the scalar
// routine, so the far tails, subnormal results, infinities and NaN are the scalar routine's own.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace norvatek {

class NormalCdfBatch {
public:
    // out[i] = Statistics().normalProbability(a[i]) for i < n (to the bound above); `out` must not overlap `a`.
    void normalProbabilities(const double* a, double* out, std::size_t n);

private:
    // Work space kept between calls.
    std::vector<double> m_values;
    std::vector<std::uint32_t> m_lanes;
    std::vector<std::uint8_t> m_masks;
};

}  // namespace norvatek
