#include "numerics/NormalCdfBatch.h"

#include "numerics/CephesCoefficients.h"
#include "numerics/Statistics.h"
#include "numerics/VectorMath.h"
#include "platform/InstructionSets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#if defined(__x86_64__)
#include <immintrin.h>
#define NORVATEK_NORMAL_CDF_AVX2 1
#endif

namespace norvatek {

namespace {

using Policy = detail::StatisticsPolicy;

// A processor with vectors of eight also fuses multiplies and adds, which would round differently from
// the scalar routine: the kernels written for every width forbid the fusing (clang reads a pragma in the
// code that multiplies, GCC an option of the function the kernel is compiled into).
#if defined(__clang__)
#define NORVATEK_NO_FUSED_MULTIPLY_ADD _Pragma("clang fp contract(off)")
#define NORVATEK_NO_FUSED_MULTIPLY_ADD_FUNCTION
#else
#define NORVATEK_NO_FUSED_MULTIPLY_ADD
#define NORVATEK_NO_FUSED_MULTIPLY_ADD_FUNCTION optimize("fp-contract=off")
#endif
constexpr double kSqrtHalf = 0.7071067811865476;
constexpr std::size_t kWidth = 4;
using Vec = double __attribute__((vector_size(32)));

// The arguments' three kinds, each in a list of its own: x = a / sqrt 2 with its position for the
// central lanes (|x| < 1, erf's rational function alone) and the outer lanes (1 <= |x| < 8, exp(-x^2)
// and erfc's rational function), and the positions of the rest (|x| >= 8, infinities, NaN). Every list
// has room for a vector's worth of lanes past its end.
struct Lanes {
    double* centralX;
    std::uint32_t* centralAt;
    std::size_t central = 0;
    double* outerX;
    std::uint32_t* outerAt;
    std::size_t outer = 0;
    std::uint32_t* otherAt;
    std::size_t other = 0;

    void add(double a, std::uint32_t at) {
        const double x = a * kSqrtHalf;
        const double z = x < 0.0 ? -x : x;
        if (z < 1.0) {
            centralX[central] = x;
            centralAt[central++] = at;
        } else if (z < 8.0) {
            outerX[outer] = x;
            outerAt[outer++] = at;
        } else {
            otherAt[other++] = at;
        }
    }
};

#ifdef NORVATEK_NORMAL_CDF_AVX2
bool hasAvx2() {
    return platform::processorRuns(platform::InstructionSet::Avx2);
}

// For each set of chosen lanes (a 4-bit mask): the permutation of 32-bit halves that moves the chosen
// doubles to the front in order (pack), the one that moves the front doubles out to the chosen lanes in
// order (expand; the other lanes take any), all bits set in the chosen lanes, and their number.
struct PackTables {
    std::uint32_t halves[16][8];
    std::uint32_t expand[16][8];
    std::uint64_t chosen[16][4];
    std::uint32_t count[16];
};

constexpr PackTables packTables() {
    PackTables t{};
    for (std::uint32_t mask = 0; mask < 16; ++mask) {
        std::uint32_t s = 0;
        for (std::uint32_t j = 0; j < 4; ++j)
            if (mask & (1u << j)) {
                t.halves[mask][2 * s] = 2 * j;
                t.halves[mask][2 * s + 1] = 2 * j + 1;
                t.expand[mask][2 * j] = 2 * s;
                t.expand[mask][2 * j + 1] = 2 * s + 1;
                t.chosen[mask][j] = ~std::uint64_t{0};
                ++s;
            }
        t.count[mask] = s;
    }
    return t;
}

alignas(32) constexpr PackTables kPack = packTables();

template <class T>
[[gnu::always_inline]] __attribute__((target("avx2"))) inline __m256i tableRow(
    const T (&row)[32 / sizeof(T)]) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(row));
}

// The arguments' kinds four at a time, as splitMasks8 takes them eight at a time: each list holds its
// lanes' x = a / sqrt 2 packed to its front, vector by vector, and each vector of arguments keeps which of
// its lanes went to the central list (the low four bits of its mask) and which to the outer one (the high
// four); the rest keep their positions. The last vector may be partial; its lanes past n go nowhere.
__attribute__((target("avx2"))) void splitMasks4(const double* a, std::size_t n, Lanes& lanes,
                                                 std::uint8_t* masks) {
    const __m256d sqrtHalf = _mm256_set1_pd(kSqrtHalf), one = _mm256_set1_pd(1.0), eight = _mm256_set1_pd(8.0);
    const __m256d sign = _mm256_set1_pd(-0.0);
    // Kept in registers: the stores below may alias anything.
    double *centralX = lanes.centralX, *outerX = lanes.outerX;
    for (std::size_t i = 0, v = 0; i < n; i += kWidth, ++v) {
        const std::size_t left = n - i;
        const int present = left >= kWidth ? 15 : (1 << left) - 1;
        const __m256d given = left >= kWidth ? _mm256_loadu_pd(a + i)
                                             : _mm256_maskload_pd(a + i, tableRow(kPack.chosen[present]));
        const __m256d x = _mm256_mul_pd(given, sqrtHalf);
        const __m256d z = _mm256_andnot_pd(sign, x);
        const int central = _mm256_movemask_pd(_mm256_cmp_pd(z, one, _CMP_LT_OQ)) & present;
        const int finite = _mm256_movemask_pd(_mm256_cmp_pd(z, eight, _CMP_LT_OQ)) & present;
        const int outer = finite & ~central;
        const __m256 xs = _mm256_castpd_ps(x);
        _mm256_storeu_ps(reinterpret_cast<float*>(centralX),
                         _mm256_permutevar8x32_ps(xs, tableRow(kPack.halves[central])));
        centralX += kPack.count[central];
        _mm256_storeu_ps(reinterpret_cast<float*>(outerX),
                         _mm256_permutevar8x32_ps(xs, tableRow(kPack.halves[outer])));
        outerX += kPack.count[outer];
        masks[v] = static_cast<std::uint8_t>(central | outer << 4);
        if (finite != present)
            for (std::uint32_t j = 0; j < kWidth; ++j)
                if ((present & ~finite) & (1 << j))
                    lanes.otherAt[lanes.other++] = static_cast<std::uint32_t>(i + j);
    }
    lanes.central = static_cast<std::size_t>(centralX - lanes.centralX);
    lanes.outer = static_cast<std::size_t>(outerX - lanes.outerX);
}

// The lists' results put back in place by the masks of splitMasks4: each vector of the output takes its
// central lanes from the front of the central list and its outer lanes from that of the outer list, each
// list's front moved out to its lanes. The other lanes take any value.
__attribute__((target("avx2"))) void mergeMasks4(const Lanes& lanes, const std::uint8_t* masks, double* out,
                                                 std::size_t n) {
    const double *central = lanes.centralX, *outer = lanes.outerX;
    for (std::size_t i = 0, v = 0; i < n; i += kWidth, ++v) {
        const unsigned c = masks[v] & 15u, o = masks[v] >> 4;
        const __m256 fromCentral =
            _mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_loadu_pd(central)), tableRow(kPack.expand[c]));
        const __m256 fromOuter =
            _mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_loadu_pd(outer)), tableRow(kPack.expand[o]));
        const __m256d result = _mm256_blendv_pd(_mm256_castps_pd(fromOuter), _mm256_castps_pd(fromCentral),
                                                _mm256_castsi256_pd(tableRow(kPack.chosen[c])));
        central += kPack.count[c];
        outer += kPack.count[o];
        const std::size_t left = n - i;
        if (left >= kWidth)
            _mm256_storeu_pd(out + i, result);
        else
            _mm256_maskstore_pd(out + i, tableRow(kPack.chosen[(1u << left) - 1]), result);
    }
}
#endif

// The Horner steps after the first of kSide polynomials side by side: acc = acc * arg + coefficient[k]
// for k = 1, 2, ..., each lane's steps in order, the lanes of the kSide vectors interleaved so that no
// chain waits on its own previous step while another could go.
template <class V, std::size_t kSide, std::size_t N>
[[gnu::always_inline]] inline void hornerSideBySide(V (&acc)[kSide], const V (&arg)[kSide],
                                                    const std::array<double, N>& coefficient) {
    NORVATEK_NO_FUSED_MULTIPLY_ADD
#pragma GCC unroll 16
    for (std::size_t k = 1; k < N; ++k)
#pragma GCC unroll 4
        for (std::size_t s = 0; s < kSide; ++s) acc[s] = acc[s] * arg[s] + coefficient[k];
}

// The central lanes, in place: erf's rational function r = z T(z^2) / U(z^2) with z = |x|; below the
// split 0.5 + 0.5 erf(x), where erf(x) is -r for negative x (rounding is symmetric in the sign), from the
// split on half of erfc(z) = 1 - r, taken from 1 for positive x. The same operations in the same order
// as the scalar routine, in vectors of type V (its lanes a whole divisor of n).
template <class V, std::size_t kSide = 1>
[[gnu::always_inline]] inline void centralLanesOf(double* xs, std::size_t n) {
    NORVATEK_NO_FUSED_MULTIPLY_ADD
    namespace c = cephes::coefficients;
    constexpr std::size_t kStep = sizeof(V) / sizeof(double);
    for (std::size_t i = 0; i < n; i += kSide * kStep) {
        V x[kSide], z[kSide], z2[kSide], t[kSide], u[kSide];
#pragma GCC unroll 4
        for (std::size_t s = 0; s < kSide; ++s) {
            std::memcpy(&x[s], xs + i + s * kStep, sizeof x[s]);
            z[s] = x[s] < 0.0 ? -x[s] : x[s];
            z2[s] = z[s] * z[s];
            t[s] = V{} + c::erf_T[0];
            u[s] = z2[s] + c::erf_U[0];
        }
        hornerSideBySide(t, z2, c::erf_T);
        hornerSideBySide(u, z2, c::erf_U);
#pragma GCC unroll 4
        for (std::size_t s = 0; s < kSide; ++s) {
            const V r = z[s] * t[s] / u[s];
            const V erfx = x[s] < 0.0 ? -r : r;
            const V central = 0.5 + 0.5 * erfx;
            const V y = 0.5 * (1.0 - r);
            const V outer = x[s] > 0.0 ? 1.0 - y : y;
            const V result = z[s] < Policy::ndtrSplit ? central : outer;
            std::memcpy(xs + i + s * kStep, &result, sizeof result);
        }
    }
}

[[gnu::always_inline]] inline void centralLanesBody(double* xs, std::size_t n) {
    centralLanesOf<Vec>(xs, n);
}
NORVATEK_AVX2_OR_PLAIN(void, centralLanes, (double* xs, std::size_t n), (xs, n))

// The exponent -z^2 of each outer lane.
[[gnu::always_inline]] inline void outerExponentsBody(const double* xs, double* es, std::size_t n) {
    for (std::size_t i = 0; i < n; i += kWidth) {
        Vec x;
        std::memcpy(&x, xs + i, sizeof x);
        const Vec z = x < 0.0 ? -x : x;
        const Vec e = -z * z;
        std::memcpy(es + i, &e, sizeof e);
    }
}
NORVATEK_AVX2_OR_PLAIN(void, outerExponents, (const double* xs, double* es, std::size_t n), (xs, es, n))

// The outer lanes, in place, with es holding exp(-z^2): half of erfc(z) = (e P(z)) / Q(z), taken from 1
// for positive x; in vectors of type V (its lanes a whole divisor of n).
template <class V, std::size_t kSide = 1>
[[gnu::always_inline]] inline void outerLanesOf(double* xs, const double* es, std::size_t n) {
    NORVATEK_NO_FUSED_MULTIPLY_ADD
    namespace c = cephes::coefficients;
    constexpr std::size_t kStep = sizeof(V) / sizeof(double);
    for (std::size_t i = 0; i < n; i += kSide * kStep) {
        V x[kSide], z[kSide], p[kSide], q[kSide];
#pragma GCC unroll 4
        for (std::size_t s = 0; s < kSide; ++s) {
            std::memcpy(&x[s], xs + i + s * kStep, sizeof x[s]);
            z[s] = x[s] < 0.0 ? -x[s] : x[s];
            p[s] = V{} + c::erfc_P[0];
            q[s] = z[s] + c::erfc_Q[0];
        }
        hornerSideBySide(p, z, c::erfc_P);
        hornerSideBySide(q, z, c::erfc_Q);
#pragma GCC unroll 4
        for (std::size_t s = 0; s < kSide; ++s) {
            V e;
            std::memcpy(&e, es + i + s * kStep, sizeof e);
            const V y = 0.5 * (e * p[s] / q[s]);
            const V result = x[s] > 0.0 ? 1.0 - y : y;
            std::memcpy(xs + i + s * kStep, &result, sizeof result);
        }
    }
}

[[gnu::always_inline]] inline void outerLanesBody(double* xs, const double* es, std::size_t n) {
    outerLanesOf<Vec>(xs, es, n);
}
NORVATEK_AVX2_OR_PLAIN(void, outerLanes, (double* xs, const double* es, std::size_t n), (xs, es, n))

#ifdef NORVATEK_NORMAL_CDF_AVX2
// The same in vectors of eight, where the processor has them: twice the lanes per operation.
using Vec8 = double __attribute__((vector_size(64)));

bool hasAvx512() {
    return platform::processorRuns(platform::InstructionSet::Avx512);
}

__attribute__((target("avx512f"), NORVATEK_NO_FUSED_MULTIPLY_ADD_FUNCTION)) void centralLanes8(double* xs, std::size_t n) {
    centralLanesOf<Vec8>(xs, n);
}

__attribute__((target("avx512f"), NORVATEK_NO_FUSED_MULTIPLY_ADD_FUNCTION)) void outerLanes8(double* xs, const double* es, std::size_t n) {
    outerLanesOf<Vec8>(xs, es, n);
}

// The same on processors with vectors of four: two vectors side by side, whose operations do not wait on
// each other (each lane's polynomials are a chain of dependent steps).
__attribute__((target("avx2"), NORVATEK_NO_FUSED_MULTIPLY_ADD_FUNCTION)) void centralLanesPaired(
    double* xs, std::size_t n) {
    centralLanesOf<Vec, 2>(xs, n);
}

__attribute__((target("avx2"), NORVATEK_NO_FUSED_MULTIPLY_ADD_FUNCTION)) void outerLanesPaired(
    double* xs, const double* es, std::size_t n) {
    outerLanesOf<Vec, 2>(xs, es, n);
}

// The arguments' kinds in vectors of eight, for the merge below: each list holds its lanes' x = a / sqrt 2
// compressed to its front, vector by vector, and each vector of arguments keeps which of its lanes went
// to the central and which to the outer list (two masks); the rest keep their positions. The last vector
// may be partial (`n` need not be a multiple of eight); its lanes past n go nowhere.
__attribute__((target("avx512f,avx512vl"))) void splitMasks8(const double* a, std::size_t n, Lanes& lanes,
                                                            std::uint8_t* masks) {
    const __m512d sqrtHalf = _mm512_set1_pd(kSqrtHalf), one = _mm512_set1_pd(1.0), eight = _mm512_set1_pd(8.0);
    double *centralX = lanes.centralX, *outerX = lanes.outerX;
    for (std::size_t i = 0, v = 0; i < n; i += 2 * kWidth, ++v) {
        const std::size_t left = n - i;
        const __mmask8 present = left >= 2 * kWidth ? __mmask8(0xff) : static_cast<__mmask8>((1u << left) - 1);
        const __m512d x = _mm512_mul_pd(_mm512_maskz_loadu_pd(present, a + i), sqrtHalf);
        const __m512d z = _mm512_abs_pd(x);
        const __mmask8 central = _mm512_mask_cmp_pd_mask(present, z, one, _CMP_LT_OQ);
        const __mmask8 finite = _mm512_mask_cmp_pd_mask(present, z, eight, _CMP_LT_OQ);
        const __mmask8 outer = static_cast<__mmask8>(finite & ~central);
        _mm512_storeu_pd(centralX, _mm512_maskz_compress_pd(central, x));
        centralX += __builtin_popcount(central);
        _mm512_storeu_pd(outerX, _mm512_maskz_compress_pd(outer, x));
        outerX += __builtin_popcount(outer);
        masks[2 * v] = central;
        masks[2 * v + 1] = outer;
        if (finite != present)
            for (std::uint32_t j = 0; j < 2 * kWidth; ++j)
                if ((present & ~finite) & (1u << j)) lanes.otherAt[lanes.other++] = static_cast<std::uint32_t>(i + j);
    }
    lanes.central = static_cast<std::size_t>(centralX - lanes.centralX);
    lanes.outer = static_cast<std::size_t>(outerX - lanes.outerX);
}

// The lists' results put back in place by the masks of splitMasks8: each vector of the output takes its
// central lanes from the front of the central list and its outer lanes from that of the outer list, both
// expanded into their lanes. The other lanes are left 0.
__attribute__((target("avx512f"))) void mergeMasks8(const Lanes& lanes, const std::uint8_t* masks, double* out,
                                                    std::size_t n) {
    const double *central = lanes.centralX, *outer = lanes.outerX;
    for (std::size_t i = 0, v = 0; i < n; i += 2 * kWidth, ++v) {
        const __mmask8 c = masks[2 * v], o = masks[2 * v + 1];
        __m512d result = _mm512_maskz_expandloadu_pd(c, central);
        result = _mm512_mask_expandloadu_pd(result, o, outer);
        central += __builtin_popcount(c);
        outer += __builtin_popcount(o);
        const std::size_t left = n - i;
        if (left >= 2 * kWidth)
            _mm512_storeu_pd(out + i, result);
        else
            _mm512_mask_storeu_pd(out + i, static_cast<__mmask8>((1u << left) - 1), result);
    }
}
#endif

// The list's length rounded up to whole vectors of `width`, the lanes added filled with `harmless`.
std::size_t padList(double* xs, std::size_t n, double harmless, std::size_t width) {
    const std::size_t padded = (n + width - 1) / width * width;
    std::fill(xs + n, xs + padded, harmless);
    return padded;
}

}  // namespace

void NormalCdfBatch::normalProbabilities(const double* a, double* out, std::size_t n) {
    if (n == 0) return;
#ifdef NORVATEK_NORMAL_CDF_AVX2
    // With vectors, the lists keep no positions: the results go back by the masks of each vector.
    const bool wide = hasAvx512();
    if (wide || hasAvx2()) {
        // Every list has room for its padding to whole vectors of eight.
        const std::size_t room = n + 2 * kWidth;
        m_values.resize(3 * room);
        m_lanes.resize(room);
        m_masks.resize(n / kWidth + 2);
        Lanes lanes{m_values.data(), nullptr, 0, m_values.data() + room, nullptr, 0, m_lanes.data(), 0};
        double* es = m_values.data() + 2 * room;
        if (wide)
            splitMasks8(a, n, lanes, m_masks.data());
        else
            splitMasks4(a, n, lanes, m_masks.data());
        const std::size_t central = padList(lanes.centralX, lanes.central, 0.0, 2 * kWidth);
        const std::size_t outer = padList(lanes.outerX, lanes.outer, 2.0, 2 * kWidth);
        outerExponents(lanes.outerX, es, outer);
        // exp(-z^2) four at a time (a whole number of vectors, so every lane takes the same routine).
        numerics::expInPlace(std::span<double>(es, outer));
        if (wide) {
            centralLanes8(lanes.centralX, central);
            outerLanes8(lanes.outerX, es, outer);
            mergeMasks8(lanes, m_masks.data(), out, n);
        } else {
            centralLanesPaired(lanes.centralX, central);
            outerLanesPaired(lanes.outerX, es, outer);
            mergeMasks4(lanes, m_masks.data(), out, n);
        }
        for (std::size_t k = 0; k < lanes.other; ++k) out[lanes.otherAt[k]] = Statistics::K::ndtr(a[lanes.otherAt[k]]);
        return;
    }
#endif
    // Every list has room for its padding to whole vectors.
    const std::size_t room = n + kWidth;
    m_values.resize(3 * room);
    m_lanes.resize(3 * room);
    Lanes lanes{m_values.data(), m_lanes.data(), 0, m_values.data() + room, m_lanes.data() + room, 0,
                m_lanes.data() + 2 * room, 0};
    double* es = m_values.data() + 2 * room;
    for (std::size_t i = 0; i < n; ++i) lanes.add(a[i], static_cast<std::uint32_t>(i));
    const std::size_t central = padList(lanes.centralX, lanes.central, 0.0, kWidth);
    const std::size_t outer = padList(lanes.outerX, lanes.outer, 2.0, kWidth);
    outerExponents(lanes.outerX, es, outer);
    numerics::expInPlace(std::span<double>(es, outer));
    centralLanes(lanes.centralX, central);
    outerLanes(lanes.outerX, es, outer);
    for (std::size_t k = 0; k < lanes.central; ++k) out[lanes.centralAt[k]] = lanes.centralX[k];
    for (std::size_t k = 0; k < lanes.outer; ++k) out[lanes.outerAt[k]] = lanes.outerX[k];
    for (std::size_t k = 0; k < lanes.other; ++k) out[lanes.otherAt[k]] = Statistics::K::ndtr(a[lanes.otherAt[k]]);
}

}  // namespace norvatek

#undef NORVATEK_NO_FUSED_MULTIPLY_ADD
#undef NORVATEK_NO_FUSED_MULTIPLY_ADD_FUNCTION
