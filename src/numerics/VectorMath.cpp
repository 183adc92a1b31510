#include "numerics/VectorMath.h"

#include "platform/InstructionSets.h"

#include <cmath>
#include <cstddef>

#if defined(__x86_64__) && defined(__GLIBC__)
#include <immintrin.h>
#define NORVATEK_VECTOR_MATH 1
// The C library's vector variants: two values with SSE2 (every x86-64), four with AVX2 (chosen at run time).
// The four-wide ones take their vector in an AVX register; declared for AVX2, so that both compilers pass
// it there from the AVX2 callers (a declaration without the target would change the calling convention).
extern "C" __m128d _ZGVbN2v_exp(__m128d);
extern "C" __m128d _ZGVbN2v_log(__m128d);
extern "C" __attribute__((target("avx2"))) __m256d _ZGVdN4v_exp(__m256d);
extern "C" __attribute__((target("avx2"))) __m256d _ZGVdN4v_log(__m256d);
#endif

namespace norvatek::numerics {

namespace {

#ifdef NORVATEK_VECTOR_MATH
bool cpuHasAvx2() {
    return platform::processorRuns(platform::InstructionSet::Avx2);
}

__attribute__((target("avx2"))) std::size_t exp4(std::span<double> values) {
    std::size_t i = 0;
    for (; i + 4 <= values.size(); i += 4) _mm256_storeu_pd(&values[i], _ZGVdN4v_exp(_mm256_loadu_pd(&values[i])));
    return i;
}

__attribute__((target("avx2"))) std::size_t log4(std::span<double> values) {
    std::size_t i = 0;
    for (; i + 4 <= values.size(); i += 4) _mm256_storeu_pd(&values[i], _ZGVdN4v_log(_mm256_loadu_pd(&values[i])));
    return i;
}
#endif

}  // namespace

void expInPlace(std::span<double> values) {
    std::size_t i = 0;
#ifdef NORVATEK_VECTOR_MATH
    if (cpuHasAvx2()) i = exp4(values);
    for (; i + 2 <= values.size(); i += 2) _mm_storeu_pd(&values[i], _ZGVbN2v_exp(_mm_loadu_pd(&values[i])));
#endif
    for (; i < values.size(); ++i) values[i] = std::exp(values[i]);
}

void logInPlace(std::span<double> values) {
    std::size_t i = 0;
#ifdef NORVATEK_VECTOR_MATH
    if (cpuHasAvx2()) i = log4(values);
    for (; i + 2 <= values.size(); i += 2) _mm_storeu_pd(&values[i], _ZGVbN2v_log(_mm_loadu_pd(&values[i])));
#endif
    for (; i < values.size(); ++i) values[i] = std::log(values[i]);
}

}  // namespace norvatek::numerics
