#include "numerics/NormalCdfBatch.h"

#include "numerics/CephesCoefficients.h"
#include "numerics/Statistics.h"
#include "numerics/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace norvatek {

namespace {

using Policy = detail::StatisticsPolicy;
constexpr double kSqrtHalf = 0.7071067811865476;
constexpr std::size_t kWidth = 4;
using Vec = double __attribute__((vector_size(32)));
using Mask = std::int64_t __attribute__((vector_size(32)));

// First pass, over a count that is a multiple of the width: per argument x = a / sqrt 2, z = |x|, erf's
// rational function r = z T(z^2) / U(z^2), erfc's numerator P(z) and denominator Q(z) and the exponent
// -z^2, whichever range z falls in (all cost less than choosing). Lanes with z >= 8, infinite or NaN are
// listed in `otherLanes`; each index is written to the list and only the lanes that belong there move
// on, so that no branch depends on the data.
__attribute__((target_clones("avx2", "default")))
void rationalFunctions(const double* a, std::size_t n, double* xs, double* zs, double* rs, double* ps, double* qs,
                       double* es, std::uint32_t* otherLanes, std::size_t& otherCount) {
    namespace c = cephes::coefficients;
    std::size_t otherN = 0;
    for (std::size_t i = 0; i < n; i += kWidth) {
        Vec x;
        std::memcpy(&x, a + i, sizeof x);
        x = x * kSqrtHalf;
        const Vec z = x < 0.0 ? -x : x;
        const Vec z2 = z * z;
        Vec t = {c::erf_T[0], c::erf_T[0], c::erf_T[0], c::erf_T[0]};
        for (std::size_t k = 1; k < c::erf_T.size(); ++k) t = t * z2 + c::erf_T[k];
        Vec u = z2 + c::erf_U[0];
        for (std::size_t k = 1; k < c::erf_U.size(); ++k) u = u * z2 + c::erf_U[k];
        Vec p = {c::erfc_P[0], c::erfc_P[0], c::erfc_P[0], c::erfc_P[0]};
        for (std::size_t k = 1; k < c::erfc_P.size(); ++k) p = p * z + c::erfc_P[k];
        Vec q = z + c::erfc_Q[0];
        for (std::size_t k = 1; k < c::erfc_Q.size(); ++k) q = q * z + c::erfc_Q[k];
        const Vec r = z * t / u;
        const Vec e = -z * z;
        std::memcpy(xs + i, &x, sizeof x);
        std::memcpy(zs + i, &z, sizeof z);
        std::memcpy(rs + i, &r, sizeof r);
        std::memcpy(ps + i, &p, sizeof p);
        std::memcpy(qs + i, &q, sizeof q);
        std::memcpy(es + i, &e, sizeof e);
        for (std::size_t j = 0; j < kWidth; ++j) {
            otherLanes[otherN] = static_cast<std::uint32_t>(i + j);
            otherN += z[j] < 8.0 ? 0 : 1;
        }
    }
    otherCount = otherN;
}

// Second pass, with es holding exp(-z^2). Below the split 0.5 + 0.5 erf(x), where erf(x) = (x T) / U is
// -r for negative x (rounding is symmetric in the sign); from the split on half of erfc(z), which is 1 - r
// below 1 and (e P) / Q beyond, and 1 minus that half for positive x.
__attribute__((target_clones("avx2", "default")))
void combine(const double* xs, const double* zs, const double* rs, const double* ps, const double* qs,
             const double* es, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; i += kWidth) {
        Vec x, z, r, p, q, e;
        std::memcpy(&x, xs + i, sizeof x);
        std::memcpy(&z, zs + i, sizeof z);
        std::memcpy(&r, rs + i, sizeof r);
        std::memcpy(&p, ps + i, sizeof p);
        std::memcpy(&q, qs + i, sizeof q);
        std::memcpy(&e, es + i, sizeof e);
        const Vec erfx = x < 0.0 ? -r : r;
        const Vec central = 0.5 + 0.5 * erfx;
        const Vec erfcz = z < 1.0 ? 1.0 - r : e * p / q;
        const Vec y = 0.5 * erfcz;
        const Vec outer = x > 0.0 ? 1.0 - y : y;
        const Mask inside = z < Policy::ndtrSplit;
        const Vec result = inside ? central : outer;
        std::memcpy(out + i, &result, sizeof result);
    }
}

}  // namespace

void NormalCdfBatch::normalProbabilities(const double* a, double* out, std::size_t n) {
    if (n == 0) return;
    // The arguments padded to a whole number of vectors (the padding's results are dropped).
    const std::size_t padded = (n + kWidth - 1) / kWidth * kWidth;
    m_values.resize(8 * padded);
    double* args = m_values.data();
    double* xs = args + padded;
    double* zs = xs + padded;
    double* rs = zs + padded;
    double* ps = rs + padded;
    double* qs = ps + padded;
    double* es = qs + padded;
    double* results = es + padded;
    std::copy(a, a + n, args);
    std::fill(args + n, args + padded, 0.0);
    m_lanes.resize(padded);
    std::uint32_t* otherLanes = m_lanes.data();
    std::size_t otherCount = 0;
    rationalFunctions(args, padded, xs, zs, rs, ps, qs, es, otherLanes, otherCount);
    // exp(-z^2) of every lane, four at a time (only those with 1 <= z < 8 are used).
    numerics::expInPlace(std::span<double>(es, padded));
    combine(xs, zs, rs, ps, qs, es, results, padded);
    std::copy(results, results + n, out);
    for (std::size_t k = 0; k < otherCount; ++k) out[otherLanes[k]] = Statistics::K::ndtr(a[otherLanes[k]]);
}

}  // namespace norvatek
