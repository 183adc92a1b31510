#include "classifiers/regression/OptimizationLogistic.h"

#include "data/core/Utilities.h"
#include "numerics/VectorMath.h"
#include "platform/InstructionSets.h"
#include "platform/Memory.h"

#include <cblas.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace norvatek {

namespace {

// Rows per block of exponentials: the block's values stay in the first-level cache between the
// exponentials, the sums and the logarithms.
constexpr long kBlockRows = 256;
// Rows per block of a pass over the design: a block stays in the second-level cache from its scores to its
// part of the gradient.
constexpr long kPassRows = 2048;

// The softmax of `count` rows from `first` (their share of the negative log-likelihood added to L), for KC classes besides the reference when KC > 0 (the loops
// then unrolled), for `classes` of them otherwise.
template <long KC>
double softmaxBlock(long first, long count, long classes, const double* scores, const std::vector<double>& labels,
                    const std::vector<double>& weights, double* probabilities, std::vector<double>& exponentials,
                    std::vector<double>& normalisers, bool& cacheable, double L = 0.0) {
    const long K1 = KC > 0 ? KC : classes;
    // Per row: the largest score m, the reference class's 0 among them (a NaN score never wins), the
    // exponentials exp(s_k - m) and exp(-m), their sum z and ln z; p_k = exp(s_k - m) / z. With m at least 0
    // no exponent is above 0: a row whose scores all lie far below 0 (a class the fit has separated) made
    // exp(-m) overflow and the log-likelihood -inf. An exponent below
    // kUnderflow (exponential below 1e-304, nothing beside the largest term's 1) is taken as 0: the vector
    // functions take values near and beyond the underflow one by one.
    constexpr double kUnderflow = -700.0;
    const long E = K1 + 1;
    exponentials.resize(static_cast<std::size_t>(kBlockRows * E));
    normalisers.resize(static_cast<std::size_t>(2 * kBlockRows));
    double* largest = normalisers.data() + kBlockRows;
    for (long start = first; start < first + count; start += kBlockRows) {
        const long rows = std::min(kBlockRows, first + count - start);
        bool underflow = false;
        for (long r = 0; r < rows; ++r) {
            const double* s = scores + (start + r) * K1;
            double m = 0.0;
            for (long k = 0; k < K1; ++k) m = s[k] > m ? s[k] : m;
            largest[r] = m;
            double* e = exponentials.data() + r * E;
            for (long k = 0; k < K1; ++k) {
                const double a = s[k] - m;
                underflow |= a < kUnderflow;
                e[k] = std::max(a, kUnderflow);
            }
            underflow |= -m < kUnderflow;
            e[K1] = std::max(-m, kUnderflow);
        }
        numerics::expInPlace(std::span(exponentials.data(), static_cast<std::size_t>(rows * E)));
        if (underflow)
            for (long r = 0; r < rows; ++r) {
                const double* s = scores + (start + r) * K1;
                double* e = exponentials.data() + r * E;
                for (long k = 0; k < K1; ++k)
                    if (s[k] - largest[r] < kUnderflow) e[k] = 0.0;
                if (-largest[r] < kUnderflow) e[K1] = 0.0;
            }
        double* z = normalisers.data();
        for (long r = 0; r < rows; ++r) {
            const double* e = exponentials.data() + r * E;
            z[r] = e[K1];
            for (long k = 0; k < K1; ++k) z[r] += e[k];
            double* p = probabilities + (start + r) * K1;
            if (std::isnan(z[r]) || z[r] == 0.0) {
                cacheable = false;
            } else {
                const double inverse = 1.0 / z[r];
                for (long k = 0; k < K1; ++k) p[k] = e[k] * inverse;
            }
        }
        // ln z in place.
        numerics::logInPlace(std::span(z, static_cast<std::size_t>(rows)));
        for (long r = 0; r < rows; ++r) {
            const long i = start + r;
            const long y = static_cast<long>(labels[static_cast<std::size_t>(i)]);
            // The score of the row's own class (0 for the reference), read without a branch on the class.
            const double own = K1 > 0 ? scores[i * K1 + std::clamp(y, 0L, K1 - 1)] : 0.0;
            const double v = y >= 0 && y < K1 ? own : 0.0;
            L -= weights[static_cast<std::size_t>(i)] * ((v - largest[r]) - z[r]);
        }
    }
    return L;
}

#if defined(__x86_64__) && defined(__GLIBC__)
#define NORVATEK_SOFTMAX_AVX2 1
// The C library's four-wide exponential and logarithm (the ones the vector functions use on AVX2), declared
// for AVX2 like their callers, so that the vector goes in an AVX register under either compiler.
extern "C" __attribute__((target("avx2"))) __m256d _ZGVdN4v_exp(__m256d);
extern "C" __attribute__((target("avx2"))) __m256d _ZGVdN4v_log(__m256d);

bool hasAvx2() {
    return platform::processorRuns(platform::InstructionSet::Avx2);
}

// Takes the held groups' share of the negative log-likelihood, w (sum of own - ln(product of z)), from L.
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void flushHeld(int& held, double weight, __m256d owns,
                                                                            __m256d product, double& L) {
    if (held == 0) return;
    alignas(32) double share[4];
    _mm256_store_pd(share, _mm256_mul_pd(_mm256_set1_pd(weight), _mm256_sub_pd(owns, _ZGVdN4v_log(product))));
    L -= share[0];
    L -= share[2];
    L -= share[1];
    L -= share[3];
    held = 0;
}

// The softmax of two classes besides the reference for four rows at a time, the same arithmetic as
// softmaxBlock lane by lane (without fused multiply-adds, so every value rounds as there): the largest
// score, the exponentials, their sum and its logarithm, the probabilities and each row's share of the
// negative log-likelihood, added in row order. Handles the rows up to the last multiple of four that have no
// normaliser NaN or 0 and returns how many (the caller takes the rest row by row); adds their share to L.
// With `line`, the rows' scores are first made (and written to `scores`) from the line's per row base and
// direction scores at t, as OptimizationLogistic::scoreOnLine makes them.
// With `store` false only the share of the negative log-likelihood is made: neither the line's scores nor
// the probabilities are written.
template <bool store>
__attribute__((target("avx2"))) long softmaxTwo(long first, long count, double* scores, const double* labels,
                                                const double* weights, double* probabilities, double& L,
                                                const double* line, double t) {
    const __m256d underflowAt = _mm256_set1_pd(-700.0);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    // Rows of one weight share their logarithms: the normalisers (each at least 1) of up to four groups of
    // four rows are multiplied lane by lane while none is above 1e70, so that the product stays a number,
    // and the product's logarithm is taken once.
    const __m256d bound = _mm256_set1_pd(1e70);
    alignas(32) double share[4];
    __m256d product = one, owns = zero;
    double weight = 0.0;
    int held = 0;
    long r = 0;
    for (; r + 4 <= count; r += 4) {
        const long i = first + r;
        __m256d a, b;
        if (line) {
            // Per row base0 base1 direction0 direction1: the scores are base + t direction.
            const double* q = line + 4 * i;
            const __m256d q0 = _mm256_loadu_pd(q), q1 = _mm256_loadu_pd(q + 4);
            const __m256d q2 = _mm256_loadu_pd(q + 8), q3 = _mm256_loadu_pd(q + 12);
            const __m256d step = _mm256_set1_pd(t);
            a = _mm256_add_pd(_mm256_permute2f128_pd(q0, q1, 0x20), _mm256_mul_pd(step, _mm256_permute2f128_pd(q0, q1, 0x31)));
            b = _mm256_add_pd(_mm256_permute2f128_pd(q2, q3, 0x20), _mm256_mul_pd(step, _mm256_permute2f128_pd(q2, q3, 0x31)));
            if constexpr (store) {
                _mm256_storeu_pd(scores + 2 * i, a);
                _mm256_storeu_pd(scores + 2 * i + 4, b);
            }
        } else {
            a = _mm256_loadu_pd(scores + 2 * i);
            b = _mm256_loadu_pd(scores + 2 * i + 4);
        }
        // Lanes hold rows i, i + 2, i + 1, i + 3 after the unpacking.
        const __m256d s0 = _mm256_unpacklo_pd(a, b);
        const __m256d s1 = _mm256_unpackhi_pd(a, b);
        // The largest of the two scores and the reference's 0 (as softmaxBlock takes it); a NaN score never
        // wins.
        const __m256d m = _mm256_max_pd(_mm256_blendv_pd(s0, s1, _mm256_cmp_pd(s1, s0, _CMP_GT_OQ)), zero);
        const __m256d d0 = _mm256_sub_pd(s0, m);
        const __m256d d1 = _mm256_sub_pd(s1, m);
        const __m256d d2 = _mm256_xor_pd(m, sign);
        const __m256d low0 = _mm256_cmp_pd(d0, underflowAt, _CMP_LT_OQ);
        const __m256d low1 = _mm256_cmp_pd(d1, underflowAt, _CMP_LT_OQ);
        const __m256d low2 = _mm256_cmp_pd(d2, underflowAt, _CMP_LT_OQ);
        // The largest score's own exponential is exp(0) = 1 wherever its difference is 0 (a score that is
        // not finite leaves something else there, which goes through the exponential).
        const __m256d second = _mm256_cmp_pd(s1, s0, _CMP_GT_OQ);
        const __m256d dLargest = _mm256_blendv_pd(d0, d1, second);
        __m256d e0, e1;
        if (_mm256_movemask_pd(_mm256_cmp_pd(dLargest, zero, _CMP_EQ_OQ)) == 0xF) {
            const __m256d other = _mm256_blendv_pd(d1, d0, second);
            const __m256d lowOther = _mm256_blendv_pd(low1, low0, second);
            const __m256d eOther = _mm256_andnot_pd(lowOther, _ZGVdN4v_exp(_mm256_max_pd(underflowAt, other)));
            e0 = _mm256_blendv_pd(one, eOther, second);
            e1 = _mm256_blendv_pd(eOther, one, second);
        } else {
            e0 = _mm256_andnot_pd(low0, _ZGVdN4v_exp(_mm256_max_pd(underflowAt, d0)));
            e1 = _mm256_andnot_pd(low1, _ZGVdN4v_exp(_mm256_max_pd(underflowAt, d1)));
        }
        const __m256d e2 = _mm256_andnot_pd(low2, _ZGVdN4v_exp(_mm256_max_pd(underflowAt, d2)));
        const __m256d z = _mm256_add_pd(_mm256_add_pd(e2, e0), e1);
        // A normaliser NaN or 0: these rows go row by row.
        if (_mm256_movemask_pd(_mm256_or_pd(_mm256_cmp_pd(z, z, _CMP_UNORD_Q), _mm256_cmp_pd(z, zero, _CMP_EQ_OQ))))
            break;
        if constexpr (store) {
            const __m256d inverse = _mm256_div_pd(one, z);
            const __m256d p0 = _mm256_mul_pd(e0, inverse);
            const __m256d p1 = _mm256_mul_pd(e1, inverse);
            _mm256_storeu_pd(probabilities + 2 * i, _mm256_unpacklo_pd(p0, p1));
            _mm256_storeu_pd(probabilities + 2 * i + 4, _mm256_unpackhi_pd(p0, p1));
        }
        // The score of the row's own class (0 for the reference or a label outside the classes).
        const __m256d y = _mm256_permute4x64_pd(_mm256_loadu_pd(labels + i), 0xD8);
        const __m256d v = _mm256_or_pd(_mm256_and_pd(_mm256_cmp_pd(y, zero, _CMP_EQ_OQ), s0),
                                       _mm256_and_pd(_mm256_cmp_pd(y, one, _CMP_EQ_OQ), s1));
        const __m256d own = _mm256_sub_pd(v, m);
        const __m256d w = _mm256_permute4x64_pd(_mm256_loadu_pd(weights + i), 0xD8);
        const bool joins = _mm256_movemask_pd(_mm256_and_pd(_mm256_cmp_pd(w, _mm256_set1_pd(weight), _CMP_EQ_OQ),
                                                            _mm256_cmp_pd(z, bound, _CMP_LE_OQ))) == 0xF;
        if (joins && held > 0 && held < 4) {
            product = _mm256_mul_pd(product, z);
            owns = _mm256_add_pd(owns, own);
            ++held;
            continue;
        }
        flushHeld(held, weight, owns, product, L);
        if (_mm256_movemask_pd(_mm256_cmp_pd(z, bound, _CMP_LE_OQ)) == 0xF &&
            _mm256_movemask_pd(_mm256_cmp_pd(w, _mm256_permute4x64_pd(w, 0x00), _CMP_EQ_OQ)) == 0xF) {
            weight = weights[i];
            product = z;
            owns = own;
            held = 1;
        } else {
            _mm256_store_pd(share, _mm256_mul_pd(w, _mm256_sub_pd(own, _ZGVdN4v_log(z))));
            L -= share[0];
            L -= share[2];
            L -= share[1];
            L -= share[3];
        }
    }
    flushHeld(held, weight, owns, product, L);
    return r;
}

bool hasFma() {
    return platform::processorRuns(platform::InstructionSet::Avx2Fma);
}

// Lanes 0 .. tail - 1 on, for the last, partial group of four columns.
__attribute__((target("avx2"))) __m256i tailMask(long tail) {
    return _mm256_setr_epi64x(tail > 0 ? -1 : 0, tail > 1 ? -1 : 0, tail > 2 ? -1 : 0, 0);
}

// out[r W + v] = x_r' c_v for the `rows` rows x_r of the design from X (`stride` apart, D columns) and the NV
// coefficient vectors c_v (D apart from c). A row's columns are read four at a time once for all NV
// products, the last partial group under a mask; the row-major design needs no packing.
template <int NV>
__attribute__((target("avx2,fma"))) void scoreBlock(const double* X, long stride, long D, long rows, const double* c,
                                                    double* out, long W) {
    const long full = D / 4 * 4;
    const __m256i mask = tailMask(D - full);
    for (long r = 0; r < rows; ++r) {
        const double* x = X + r * stride;
        __m256d acc[NV];
        #pragma GCC unroll 12
        for (int v = 0; v < NV; ++v) acc[v] = _mm256_setzero_pd();
        for (long l = 0; l < full; l += 4) {
            const __m256d xv = _mm256_loadu_pd(x + l);
            #pragma GCC unroll 12
            for (int v = 0; v < NV; ++v) acc[v] = _mm256_fmadd_pd(xv, _mm256_loadu_pd(c + v * D + l), acc[v]);
        }
        if (full < D) {
            const __m256d xv = _mm256_maskload_pd(x + full, mask);
            #pragma GCC unroll 12
            for (int v = 0; v < NV; ++v) acc[v] = _mm256_fmadd_pd(xv, _mm256_maskload_pd(c + v * D + full, mask), acc[v]);
        }
        double* o = out + r * W;
        if constexpr (NV == 4) {
            const __m256d h01 = _mm256_hadd_pd(acc[0], acc[1]);
            const __m256d h23 = _mm256_hadd_pd(acc[2], acc[3]);
            _mm256_storeu_pd(o, _mm256_add_pd(_mm256_permute2f128_pd(h01, h23, 0x20), _mm256_permute2f128_pd(h01, h23, 0x31)));
        } else if constexpr (NV == 2) {
            const __m256d h = _mm256_hadd_pd(acc[0], acc[1]);
            _mm_storeu_pd(o, _mm_add_pd(_mm256_castpd256_pd128(h), _mm256_extractf128_pd(h, 1)));
        } else {
            #pragma GCC unroll 12
            for (int v = 0; v < NV; ++v) {
                const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(acc[v]), _mm256_extractf128_pd(acc[v], 1));
                o[v] = _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
            }
        }
    }
}

// g_v += sum_r e[r NV + v] x_r over the `rows` rows x_r from X (`stride` apart) for the G groups of four
// columns from column 4 q0 (the last under `mask`), v < NV, the NV gradient blocks D apart from g. The
// sums stay in registers over all rows.
template <int NV, int G>
__attribute__((target("avx2,fma"))) void addRowProductsOf(const double* X, long stride, long D, long rows, const double* e,
                                                          double* g, long q0, __m256i mask) {
    __m256d acc[NV][G];
    #pragma GCC unroll 12
    for (int v = 0; v < NV; ++v)
        #pragma GCC unroll 12
        for (int k = 0; k < G; ++k) acc[v][k] = _mm256_setzero_pd();
    for (long r = 0; r < rows; ++r) {
        const double* x = X + r * stride + 4 * q0;
        __m256d f[NV];
        #pragma GCC unroll 12
        for (int v = 0; v < NV; ++v) f[v] = _mm256_broadcast_sd(e + r * NV + v);
        #pragma GCC unroll 12
        for (int k = 0; k < G; ++k) {
            const __m256d xv = k + 1 < G ? _mm256_loadu_pd(x + 4 * k) : _mm256_maskload_pd(x + 4 * k, mask);
            #pragma GCC unroll 12
            for (int v = 0; v < NV; ++v) acc[v][k] = _mm256_fmadd_pd(f[v], xv, acc[v][k]);
        }
    }
    #pragma GCC unroll 12
    for (int v = 0; v < NV; ++v)
        #pragma GCC unroll 12
        for (int k = 0; k < G; ++k) {
            double* out = g + v * D + 4 * (q0 + k);
            const __m256i on = k + 1 < G ? _mm256_set1_epi64x(-1) : mask;
            _mm256_maskstore_pd(out, on, _mm256_add_pd(_mm256_maskload_pd(out, on), acc[v][k]));
        }
}

// g_v += sum_r e[r NV + v] x_r for the `rows` rows of the design from X (`stride` apart, D columns), v < NV,
// the NV gradient blocks D apart from g: up to 12 / NV groups of four columns at a time, each taken over
// all rows (which the caller keeps in cache).
template <int NV>
__attribute__((target("avx2,fma"))) void addRowProducts(const double* X, long stride, long D, long rows,
                                                        const double* e, double* g) {
    constexpr long kMost = 12 / NV;
    const long groups = (D + 3) / 4;
    const __m256i all = _mm256_set1_epi64x(-1);
    for (long q0 = 0; q0 < groups; q0 += kMost) {
        const long count = std::min(kMost, groups - q0);
        // Only the design's last group of columns may be partial.
        const __m256i mask = q0 + count == groups && D % 4 != 0 ? tailMask(D % 4) : all;
        switch (count) {
        case 1: addRowProductsOf<NV, 1>(X, stride, D, rows, e, g, q0, mask); break;
        case 2: addRowProductsOf<NV, 2>(X, stride, D, rows, e, g, q0, mask); break;
        case 3: addRowProductsOf<NV, 3>(X, stride, D, rows, e, g, q0, mask); break;
        case 4: addRowProductsOf<NV, 4>(X, stride, D, rows, e, g, q0, mask); break;
        case 5: addRowProductsOf<NV, 5>(X, stride, D, rows, e, g, q0, mask); break;
        case 6: addRowProductsOf<NV, 6>(X, stride, D, rows, e, g, q0, mask); break;
        default:
            if constexpr (kMost > 6) {
                if (count == kMost) addRowProductsOf<NV, kMost>(X, stride, D, rows, e, g, q0, mask);
                else for (long q = q0; q < q0 + count; ++q) addRowProductsOf<NV, 1>(X, stride, D, rows, e, g, q, q + 1 == groups ? mask : all);
            }
            break;
        }
    }
}

// The residuals w_i (p_ik - [y_i = k]) of two classes besides the reference for `count` rows from `first`,
// row by row into out, four rows at a time (the same arithmetic as the row loop); returns the rows done.
__attribute__((target("avx2"))) long residualsTwo(long first, long count, const double* probabilities,
                                                  const double* labels, const double* weights, double* out) {
    const __m256d classOf = _mm256_setr_pd(0.0, 1.0, 0.0, 1.0);
    long r = 0;
    for (; r + 4 <= count; r += 4) {
        const long i = first + r;
        const __m256d w = _mm256_loadu_pd(weights + i);
        const __m256d y = _mm256_loadu_pd(labels + i);
        for (int half = 0; half < 2; ++half) {
            // Rows i + 2 half and i + 2 half + 1, each weight and label for both of its classes.
            const __m256d wh = half == 0 ? _mm256_permute4x64_pd(w, 0x50) : _mm256_permute4x64_pd(w, 0xFA);
            const __m256d yh = half == 0 ? _mm256_permute4x64_pd(y, 0x50) : _mm256_permute4x64_pd(y, 0xFA);
            const __m256d p = _mm256_loadu_pd(probabilities + 2 * i + 4 * half);
            const __m256d own = _mm256_and_pd(_mm256_cmp_pd(yh, classOf, _CMP_EQ_OQ), wh);
            _mm256_storeu_pd(out + 2 * r + 4 * half, _mm256_sub_pd(_mm256_mul_pd(wh, p), own));
        }
    }
    return r;
}
#endif

}  // namespace

bool OptimizationLogistic::cachedAt(const std::vector<double>& theta) const {
    return !m_cachedTheta.empty() && m_cachedTheta == theta &&
           m_cachedProbabilities.size() == m_cls.size() * static_cast<std::size_t>(m_NumClasses > 1 ? m_NumClasses - 1 : 0);
}

double OptimizationLogistic::scores(long i, const std::vector<double>& theta, long D, std::vector<double>& s) const {
    const double* row = m_Data.A()[i];
    double largest = 0.0;
    for (long k = 0; k + 1 < m_NumClasses; ++k) {
        const double* block = theta.data() + k * D;
        double score = 0.0;
        for (long l = 0; l < D; ++l) score += row[l] * block[l];
        s[static_cast<std::size_t>(k)] = score;
        // The first of equal maxima; a NaN score never wins.
        if (k == 0 || score > largest) largest = score;
    }
    return largest;
}

void OptimizationLogistic::probabilities(long i, const std::vector<double>& theta, long D, std::vector<double>& p) const {
    // The largest of the scores and the reference's 0, as softmaxBlock takes it.
    const double largest = scores(i, theta, D, p);
    const double m = largest > 0.0 ? largest : 0.0;
    double z = std::exp(-m);
    for (double& score : p) z += score = std::exp(score - m);
    Utilities::normalize(p, z);
}

std::optional<double> OptimizationLogistic::lineStep(const std::vector<double>& theta) const {
    const std::size_t count = theta.size();
    if (m_lineBase.size() != count) return std::nullopt;
    // theta = base + t direction up to the rounding of theta itself.
    double dd = 0.0, dx = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
        dd += m_lineDirection[j] * m_lineDirection[j];
        dx += m_lineDirection[j] * (theta[j] - m_lineBase[j]);
    }
    const double t = dd > 0 ? dx / dd : 0.0;
    if (!std::isfinite(t)) return std::nullopt;
    for (std::size_t j = 0; j < count; ++j) {
        const double rounding = 4 * std::numeric_limits<double>::epsilon() *
                                std::max({std::fabs(theta[j]), std::fabs(m_lineBase[j]), std::fabs(m_anchor.empty() ? 0.0 : m_anchor[j])});
        if (!(std::fabs(theta[j] - (m_lineBase[j] + t * m_lineDirection[j])) <= rounding)) return std::nullopt;
    }
    return t;
}

void OptimizationLogistic::scoreOnLine(long first, long count, double t) {
    const long K1 = m_NumClasses > 1 ? m_NumClasses - 1 : 0;
    const long W = 2 * K1;
    for (long i = first; i < first + count; ++i)
        for (long k = 0; k < K1; ++k)
            m_scores[static_cast<std::size_t>(i * K1 + k)] =
                m_lineScores[static_cast<std::size_t>(i * W + k)] + t * m_lineScores[static_cast<std::size_t>(i * W + K1 + k)];
}

double OptimizationLogistic::softmaxRows(long first, long count, bool& cacheable, std::optional<double> t, bool store) {
    const long K1 = m_NumClasses > 1 ? m_NumClasses - 1 : 0;
#ifdef NORVATEK_SOFTMAX_AVX2
    if (K1 == 2 && hasAvx2()) {
        double L = 0.0;
        const auto two = store ? softmaxTwo<true> : softmaxTwo<false>;
        const long done = two(first, count, m_scores.data(), m_cls.data(), m_weights.data(), m_cachedProbabilities.data(),
                              L, t ? m_lineScores.data() : nullptr, t.value_or(0.0));
        if (done == count) return L;
        if (t) scoreOnLine(first + done, count - done, *t);
        return softmaxBlock<2>(first + done, count - done, K1, m_scores.data(), m_cls, m_weights,
                               m_cachedProbabilities.data(), m_exponentials, m_normalisers, cacheable, L);
    }
#endif
    if (t) scoreOnLine(first, count, *t);
    const auto block = [&]<long KC>() {
        return softmaxBlock<KC>(first, count, K1, m_scores.data(), m_cls, m_weights, m_cachedProbabilities.data(),
                                m_exponentials, m_normalisers, cacheable);
    };
    switch (K1) {
    case 1: return block.operator()<1>();
    case 2: return block.operator()<2>();
    case 3: return block.operator()<3>();
    default: return block.operator()<0>();
    }
}

void OptimizationLogistic::addGradient(long first, long count, std::vector<double>& g) {
    const long D = columns();
    const long K1 = m_NumClasses > 1 ? m_NumClasses - 1 : 0;
    if (count <= 0 || K1 == 0 || D == 0) return;
    // Residuals w_i (p_ik - [y_i = k]), then their product with the rows.
    m_work.resize(static_cast<std::size_t>(count * K1));
    long done = 0;
#ifdef NORVATEK_SOFTMAX_AVX2
    if (K1 == 2 && hasAvx2())
        done = residualsTwo(first, count, m_cachedProbabilities.data(), m_cls.data(), m_weights.data(), m_work.data());
#endif
    for (long r = done; r < count; ++r) {
        const long i = first + r;
        const double w = m_weights[static_cast<std::size_t>(i)];
        const double* p = m_cachedProbabilities.data() + i * K1;
        double* e = m_work.data() + r * K1;
        for (long k = 0; k < K1; ++k) e[k] = w * p[k];
        const long y = static_cast<long>(m_cls[static_cast<std::size_t>(i)]);
        if (y >= 0 && y < K1) e[y] -= w;
    }
#ifdef NORVATEK_SOFTMAX_AVX2
    if (K1 <= 2 && hasFma()) {
        const double* X = design() + first * stride();
        if (K1 == 1) addRowProducts<1>(X, stride(), D, count, m_work.data(), g.data());
        else addRowProducts<2>(X, stride(), D, count, m_work.data(), g.data());
        return;
    }
#endif
    for (long k = 0; k < K1; ++k)
        cblas_dgemv(CblasRowMajor, CblasTrans, static_cast<int>(count), static_cast<int>(D), 1.0,
                    design() + first * stride(), stride(), m_work.data() + k, static_cast<int>(K1), 1.0, g.data() + k * D, 1);
}

void OptimizationLogistic::scoreRows(long first, long rows, long products, const double* coefficients, double* out,
                                     long W) const {
    const long D = columns();
    const double* X = design() + first * stride();
#ifdef NORVATEK_SOFTMAX_AVX2
    if (products <= 4 && hasFma()) {
        switch (products) {
        case 1: return scoreBlock<1>(X, stride(), D, rows, coefficients, out, W);
        case 2: return scoreBlock<2>(X, stride(), D, rows, coefficients, out, W);
        case 3: return scoreBlock<3>(X, stride(), D, rows, coefficients, out, W);
        case 4: return scoreBlock<4>(X, stride(), D, rows, coefficients, out, W);
        default: break;
        }
    }
#endif
    std::fill(out, out + rows * W, 0.0);
    for (long w = 0; w < products; ++w)
        cblas_dgemv(CblasRowMajor, CblasNoTrans, static_cast<int>(rows), static_cast<int>(D), 1.0, X, stride(),
                    coefficients + w * D, 1, 0.0, out + w, static_cast<int>(W));
}

double OptimizationLogistic::evaluate(const std::vector<double>& theta, bool valueOnly) {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    const long K1 = m_NumClasses > 1 ? m_NumClasses - 1 : 0;
    const std::size_t count = theta.size();
    m_cachedTheta.clear();
    m_gradientTheta.clear();
    m_scoresTheta.clear();
    // Room taken once per fit (huge pages: fresh memory costs a fault per small page).
    if (m_scores.size() != static_cast<std::size_t>(n * K1)) {
        platform::assignHugePaged(m_cachedProbabilities, static_cast<std::size_t>(n * K1), 0.0);
        platform::assignHugePaged(m_scores, static_cast<std::size_t>(n * K1), 0.0);
        m_anchorScores.clear();
        m_anchorScoresTheta.clear();
    }
    if (!designFits()) return std::numeric_limits<double>::quiet_NaN();
    bool cacheable = true;
    if (n == 0 || K1 == 0 || D == 0 || count < static_cast<std::size_t>(K1 * D)) {
        std::fill(m_scores.begin(), m_scores.end(), 0.0);
        const double L = softmaxRows(0, n, cacheable);
        if (cacheable) m_cachedTheta = theta;
        return L;
    }
    if (const auto t = lineStep(theta)) {
        // Of the points a line search tries the minimiser asks for the gradient at one at most: their
        // values alone, and the probabilities of that one are made with its gradient.
        if (valueOnly) return softmaxRows(0, n, cacheable, t, false);
        m_scoresTheta = theta;
        const double L = softmaxRows(0, n, cacheable, t);
        if (cacheable) m_cachedTheta = theta;
        return L;
    }
    // A pass over the data, block of rows by block of rows while each is in cache: the scores at theta
    // and, when there is an anchor apart from theta, those of the direction from it (the difference of the
    // scores at theta and at the anchor when those are kept, otherwise by products of their own); the
    // probabilities; and the gradient, which the minimiser asks for next wherever the point is good enough.
    std::vector<double> both(theta.begin(), theta.begin() + K1 * D);
    const bool line = m_anchor.size() == count && m_anchor != theta;
    const bool fromAnchor = line && m_anchorScoresTheta == m_anchor && m_anchorScores.size() == m_scores.size();
    if (line && !fromAnchor) {
        both.resize(static_cast<std::size_t>(2 * K1 * D));
        for (long j = 0; j < K1 * D; ++j) both[static_cast<std::size_t>(K1 * D + j)] = theta[static_cast<std::size_t>(j)] - m_anchor[static_cast<std::size_t>(j)];
    }
    const long W = line ? 2 * K1 : K1;
    if (line && m_lineScores.size() != static_cast<std::size_t>(n * W))
        platform::assignHugePaged(m_lineScores, static_cast<std::size_t>(n * W), 0.0);
    double* out = line ? m_lineScores.data() : m_scores.data();
    // The gradient at the first point a line search tries is made in its pass while the minimiser went on
    // to ask for it last time; where that point was not taken, the pass leaves it out.
    const bool withGradient = m_gradientInPass;
    m_passTheta = theta;
    m_gradient.assign(count, 0.0);
    double L = 0.0;
    for (long first = 0; first < n; first += kPassRows) {
        const long rows = std::min(kPassRows, n - first);
        // One product of the block with each coefficient vector: the block is read from cache, and nothing
        // is packed as a matrix product would.
        const long products = fromAnchor ? K1 : W;
        scoreRows(first, rows, products, both.data(), out + first * W, W);
        if (line)
            for (long i = first; i < first + rows; ++i)
                for (long k = 0; k < K1; ++k) {
                    const double score = out[i * W + k];
                    m_scores[static_cast<std::size_t>(i * K1 + k)] = score;
                    if (fromAnchor) out[i * W + K1 + k] = score - m_anchorScores[static_cast<std::size_t>(i * K1 + k)];
                }
        L += softmaxRows(first, rows, cacheable);
        if (cacheable && withGradient) addGradient(first, rows, m_gradient);
    }
    if (line) {
        m_lineBase.assign(theta.begin(), theta.end());
        m_lineDirection.assign(count, 0.0);
        for (long j = 0; j < K1 * D; ++j) m_lineDirection[static_cast<std::size_t>(j)] = theta[static_cast<std::size_t>(j)] - m_anchor[static_cast<std::size_t>(j)];
    } else {
        m_lineBase.clear();
    }
    m_scoresTheta = theta;
    if (cacheable) m_cachedTheta = theta;
    if (cacheable && withGradient) m_gradientTheta = theta;
    return L;
}

double OptimizationLogistic::objectiveFunction(const std::vector<double>& theta) {
    // The row probabilities fall out of the same exponentials; they are kept for the gradient, which the
    // minimiser asks for at the point it evaluated last.
    double L = evaluate(theta, true);
    const long D = columns();
    const long first = m_Intercept ? 1 : 0;
    for (long k = 0; k + 1 < m_NumClasses; ++k)
        for (long l = first; l < D; ++l) L += m_Ridge * theta[static_cast<std::size_t>(k * D + l)] * theta[static_cast<std::size_t>(k * D + l)];
    return L;
}

std::vector<double> OptimizationLogistic::evaluateGradient(const std::vector<double>& theta) {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    const long K1 = m_NumClasses > 1 ? m_NumClasses - 1 : 0;
    if (!designFits() || theta.size() < static_cast<std::size_t>(K1 * D))
        return std::vector<double>(theta.size(), std::numeric_limits<double>::quiet_NaN());
    std::vector<double> g;
    m_gradientInPass = m_passTheta == theta;
    if (!cachedAt(theta) && n > 0 && K1 > 0 && D > 0 && m_scores.size() == static_cast<std::size_t>(n * K1))
        if (const auto t = lineStep(theta)) {
            // A point of the line: its probabilities and the gradient together, block of rows by block of rows
            // while each is in cache.
            m_cachedTheta.clear();
            m_gradientTheta.clear();
            bool cacheable = true;
            m_gradient.assign(theta.size(), 0.0);
            for (long first = 0; first < n; first += kPassRows) {
                const long rows = std::min(kPassRows, n - first);
                softmaxRows(first, rows, cacheable, t);
                if (cacheable) addGradient(first, rows, m_gradient);
            }
            m_scoresTheta = theta;
            if (cacheable) m_cachedTheta = m_gradientTheta = theta;
        }
    rowProbabilities(theta);
    if (cachedAt(theta) && m_gradientTheta == theta) {
        g = m_gradient;
    } else {
        g.assign(theta.size(), 0.0);
        for (long first = 0; first < n; first += kPassRows) addGradient(first, std::min(kPassRows, n - first), g);
        // The minimiser asks again at the point its line search ends on.
        if (cachedAt(theta)) {
            m_gradient = g;
            m_gradientTheta = theta;
        }
    }
    // The point the next line search starts from, and its scores when they are at hand (the next
    // evaluation writes all of m_scores anew).
    m_anchor = theta;
    if (m_scoresTheta == theta && m_anchorScoresTheta != theta) {
        if (m_anchorScores.size() != m_scores.size()) platform::assignHugePaged(m_anchorScores, m_scores.size(), 0.0);
        std::swap(m_scores, m_anchorScores);
        m_anchorScoresTheta = theta;
        m_scoresTheta.clear();
    }
    const long first = m_Intercept ? 1 : 0;
    for (long k = 0; k + 1 < m_NumClasses; ++k)
        for (long l = first; l < D; ++l) g[static_cast<std::size_t>(k * D + l)] += 2.0 * m_Ridge * theta[static_cast<std::size_t>(k * D + l)];
    return g;
}

const std::vector<double>& OptimizationLogistic::rowProbabilities(const std::vector<double>& theta) {
    if (!cachedAt(theta)) evaluate(theta);
    if (!cachedAt(theta) && designFits()) {
        // A normaliser that is NaN or zero: the row-by-row sums, whose normalisation reports it.
        const long D = columns();
        const long n = static_cast<long>(m_cls.size());
        const auto K1 = static_cast<std::size_t>(m_NumClasses > 1 ? m_NumClasses - 1 : 0);
        std::vector<double> s(K1);
        for (long i = 0; i < n; ++i) {
            probabilities(i, theta, D, s);
            std::copy(s.begin(), s.end(), m_cachedProbabilities.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(i) * K1));
        }
    }
    return m_cachedProbabilities;
}

// H v with H = sum_i w_i (diag(p_i) - p_i p_i') (x) x_i x_i' plus the ridge: u_ik = x_i'v_k for every row
// (one matrix product), c_ik = w_i p_ik (u_ik - sum_j p_ij u_ij), and (H v)_k = sum_i c_ik x_i (another).
std::vector<double> OptimizationLogistic::hessianTimes(const std::vector<double>& probabilities,
                                                       const std::vector<double>& v) {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    const long K1 = m_NumClasses > 1 ? m_NumClasses - 1 : 0;
    std::vector<double> out(v.size(), 0.0);
    if (!designFits()) return std::vector<double>(v.size(), std::numeric_limits<double>::quiet_NaN());
    if (n > 0 && K1 > 0 && D > 0) {
        std::vector<double>& u = m_work;
        u.resize(static_cast<std::size_t>(n * K1));
        cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(n), static_cast<int>(K1),
                    static_cast<int>(D), 1.0, design(), stride(), v.data(), static_cast<int>(D), 0.0,
                    u.data(), static_cast<int>(K1));
        for (long i = 0; i < n; ++i) {
            const double* p = probabilities.data() + i * K1;
            double* c = u.data() + i * K1;
            double mean = 0.0;
            for (long k = 0; k < K1; ++k) mean += p[k] * c[k];
            const double w = m_weights[static_cast<std::size_t>(i)];
            for (long k = 0; k < K1; ++k) c[k] = w * p[k] * (c[k] - mean);
        }
        cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, static_cast<int>(K1), static_cast<int>(D),
                    static_cast<int>(n), 1.0, u.data(), static_cast<int>(K1), design(), stride(), 0.0,
                    out.data(), static_cast<int>(D));
    }
    const long first = m_Intercept ? 1 : 0;
    for (long k = 0; k < K1; ++k)
        for (long l = first; l < D; ++l) out[static_cast<std::size_t>(k * D + l)] += 2.0 * m_Ridge * v[static_cast<std::size_t>(k * D + l)];
    return out;
}

// Block (k, j) of H is sum_i c_ijk x_i x_i' with c = w_i p_ik ([k = j] - p_ij): on the diagonal c >= 0, off it
// c <= 0, so each block is a rank update by rows scaled with sqrt(|c|), taken block of rows by block of rows.
std::vector<double> OptimizationLogistic::hessian(const std::vector<double>& probabilities) const {
    const long D = columns();
    const long n = static_cast<long>(m_cls.size());
    const long K1 = m_NumClasses > 1 ? m_NumClasses - 1 : 0;
    const long count = D * K1;
    // The rank updates need weights that are not negative; otherwise no matrix (the caller goes by products).
    if (std::any_of(m_weights.begin(), m_weights.end(), [](double w) { return w < 0; })) return {};
    std::vector<double> H(static_cast<std::size_t>(count * count), 0.0);
    if (!designFits()) return std::vector<double>(H.size(), std::numeric_limits<double>::quiet_NaN());
    if (n == 0 || D == 0) return H;
    constexpr long kRows = 1024;
    std::vector<double> scaled(static_cast<std::size_t>(kRows * D));
    std::vector<std::vector<double>> blocks(static_cast<std::size_t>(K1 * K1));
    for (auto& block : blocks) block.assign(static_cast<std::size_t>(D * D), 0.0);
    const double* X = design();
    const long stride = this->stride();
    for (long first = 0; first < n; first += kRows) {
        const long rows = std::min(kRows, n - first);
        for (long k = 0; k < K1; ++k)
            for (long j = k; j < K1; ++j) {
                for (long r = 0; r < rows; ++r) {
                    const long i = first + r;
                    const double* p = probabilities.data() + i * K1;
                    const double c = m_weights[static_cast<std::size_t>(i)] * p[k] * ((k == j ? 1.0 : 0.0) - p[j]);
                    const double f = std::sqrt(std::fabs(c));
                    const double* x = X + i * stride;
                    double* y = scaled.data() + r * D;
                    for (long l = 0; l < D; ++l) y[l] = f * x[l];
                }
                cblas_dsyrk(CblasRowMajor, CblasUpper, CblasTrans, static_cast<int>(D), static_cast<int>(rows),
                            k == j ? 1.0 : -1.0, scaled.data(), static_cast<int>(D), 1.0,
                            blocks[static_cast<std::size_t>(k * K1 + j)].data(), static_cast<int>(D));
            }
    }
    for (long k = 0; k < K1; ++k)
        for (long j = k; j < K1; ++j) {
            const auto& block = blocks[static_cast<std::size_t>(k * K1 + j)];
            for (long a = 0; a < D; ++a)
                for (long b = a; b < D; ++b) {
                    const double h = block[static_cast<std::size_t>(a * D + b)];
                    for (const auto& [row, col] : {std::pair{k * D + a, j * D + b}, std::pair{k * D + b, j * D + a},
                                                   std::pair{j * D + a, k * D + b}, std::pair{j * D + b, k * D + a}})
                        H[static_cast<std::size_t>(row * count + col)] = h;
                }
        }
    const long first = m_Intercept ? 1 : 0;
    for (long k = 0; k < K1; ++k)
        for (long l = first; l < D; ++l) H[static_cast<std::size_t>((k * D + l) * count + k * D + l)] += 2.0 * m_Ridge;
    return H;
}

}  // namespace norvatek
