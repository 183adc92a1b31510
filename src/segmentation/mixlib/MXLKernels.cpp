/*
 * Runs the heavy loops of fitting a mixture with full covariances: densities of samples under
 * clusters, posteriors from those densities, then weighted sums, sizes and scatters per cluster.
 * The public functions at the end forward to a table of function pointers picked once per process;
 * its entries inline the shared bodies ending in "Of", three of which branch on the dimension to
 * reach a template. Samples lie row by row, d values each, and densities and classification
 * weights lie row by row, K values each. The density kernel packs four samples into a vector, the
 * weighted ones four clusters. packedScatters needs the means beforehand, while posteriors works
 * on the rows that fullWeightedDensities fills.
 */
#include "segmentation/mixlib/MXLKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Each kernel is built three times: for any x86-64 processor, for AVX2 and for AVX-512 (twice the vector
// registers, broadcasts from memory), and the widest one the processor runs is called. The build keeps them
// from fusing a multiply with an add, so every build rounds alike.

namespace norvatek::mixkernels {

namespace {

// Places that build a vector from single values, in clusterWeights and densities, spell out four
// elements, so another lane count means rewriting them too.
constexpr int kLanes = 4;
// Aligned as a double only, so that it may sit anywhere in ordinary storage.
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double)), aligned(alignof(double))));

// A vector type loses its attributes as a template argument; the wrapper keeps them in std::vector.
struct Four {
    Lanes v;
};

// Samples transposed per E-step chunk: 64 groups of four lanes stay in the first-level cache.
constexpr std::int64_t kChunkGroups = 64;
// exponentsOfFourGroups writes its four groups out by hand, so this number is tied to its code.
// kChunkGroups must stay a multiple of it, because densities rounds its group count up to such a
// multiple and the chunk buffer has room for kChunkGroups groups.
constexpr int kInFlight = 4;

// Lane l of group g holds the value of cluster 4 g + l (0 past the last cluster).
std::vector<Four> clusterLanes(const double* const* values, std::int32_t d, std::int32_t K) {
    // The division rounds up before the product with d: K = 5 and d = 3 give 8 / 4 = 2 groups and
    // 6 vectors. The vector's elements start at zero, which is what fills the lanes past the last
    // cluster.
    std::vector<Four> lanes(static_cast<std::size_t>((K + kLanes - 1) / kLanes * d));
    // With d = 3, coordinate 2 of cluster 5 goes to vector 5 / 4 * 3 + 2 = 5, lane 1.
    for (std::int32_t k = 0; k < K; ++k)
        for (std::int32_t j = 0; j < d; ++j)
            lanes[static_cast<std::size_t>(k / kLanes * d + j)].v[k % kLanes] = values[k][j];
    return lanes;
}

// Classification weights cik w of clusters 4 g .. 4 g + 3 of one sample, 0 past the last cluster.
[[gnu::always_inline]] inline void clusterWeights(Lanes& c, const double* row, std::int32_t g, std::int32_t K,
                                                  double w) {
    // The group must start below K, since row[first] is read without a test; the callers' loops
    // over g guarantee it.
    const std::int32_t first = g * kLanes;
    // Copying four values is allowed just when the row holds them. For K = 6 and g = 1 a plain
    // copy would take elements 6 and 7, which belong to the next sample, or lie past the array for
    // the last one; the other branch gives row[4], row[5], 0, 0.
    if (first + kLanes <= K) {
        std::memcpy(&c, row + first, sizeof c);
    } else {
        c = Lanes{row[first], first + 1 < K ? row[first + 1] : 0.0, first + 2 < K ? row[first + 2] : 0.0,
                  first + 3 < K ? row[first + 3] : 0.0};
    }
    c = c * w;
}

// Looks at the padding lanes as well. Their weight is 0, yet an infinite data value makes them not
// a number (0 times infinity), so they can trigger the second run on their own; that costs time
// but changes no finite result.
bool allFinite(const Four* sums, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        for (int l = 0; l < kLanes; ++l)
            if (!std::isfinite(sums[i].v[l])) return false;
    return true;
}

// Runs CALL(D) with D the dimension from 1 to 8, known when compiled (loops unrolled, sums held in
// registers), or D = 0 for any other dimension. (A macro: a lambda would not be built for the clone's
// instruction set.)
#define NORVATEK_BY_DIMENSION(d, CALL) \
    switch (d) {                       \
        case 1:                        \
            CALL(1);                   \
            break;                     \
        case 2:                        \
            CALL(2);                   \
            break;                     \
        case 3:                        \
            CALL(3);                   \
            break;                     \
        case 4:                        \
            CALL(4);                   \
            break;                     \
        case 5:                        \
            CALL(5);                   \
            break;                     \
        case 6:                        \
            CALL(6);                   \
            break;                     \
        case 7:                        \
            CALL(7);                   \
            break;                     \
        case 8:                        \
            CALL(8);                   \
            break;                     \
        default:                       \
            CALL(0);                   \
    }

// Storage of `count` values: on the stack when the dimension is known when compiled, else `heap`.
template <int D, std::size_t kCount>
struct Local {
    // With D = 0 the array shrinks to one unused element and at() hands out the heap vector, which
    // the caller must have sized itself. With D > 0 the pointer leads into this object, and the
    // values start uninitialised.
    Four values[D > 0 ? kCount : 1];
    Four* at(std::vector<Four>& heap) { return D > 0 ? values : heap.data(); }
};

// The exponents -0.5 (diag + 2 offdiag) of four groups of four samples in cluster k.
template <int D>
[[gnu::always_inline]] inline void exponentsOfFourGroups(Lanes (&exponent)[kInFlight], const Four* sample,
                                                         std::size_t d, const double* mean,
                                                         const double* store, Four* difference) {
    // For D > 0 this is a compile-time constant, which lets the loops below unroll completely; d
    // matters just for D = 0.
    const std::size_t dimension = D > 0 ? D : d;
#pragma GCC unroll 4
    // Centres all sixteen samples first. The buffer holds the groups one after another, so it
    // needs kInFlight * dimension vectors.
    for (std::size_t t = 0; t < kInFlight; ++t)
#pragma GCC unroll 8
        for (std::size_t j = 0; j < dimension; ++j)
            difference[t * dimension + j].v = sample[t * dimension + j].v - mean[j];
    const Four* d0 = difference;
    const Four* d1 = d0 + dimension;
    const Four* d2 = d1 + dimension;
    const Four* d3 = d2 + dimension;
    // Four groups advance together so that their sums, each added in its fixed order, overlap.
    Lanes o0 = {}, o1 = {}, o2 = {}, o3 = {}, q0 = {}, q1 = {}, q2 = {}, q3 = {};
    // Walks the packed lower triangle row by row: (0,0), (1,0), (1,1), (2,0) and so on, so that
    // entry (a,b) sits at a (a + 1) / 2 + b. The loops must visit the pairs in this order, for p
    // is just counted up.
    std::size_t p = 0;
#pragma GCC unroll 8
    for (std::size_t a = 0; a < dimension; ++a) {
        const Lanes a0 = d0[a].v, a1 = d1[a].v, a2 = d2[a].v, a3 = d3[a].v;
#pragma GCC unroll 8
        for (std::size_t b = 0; b < a; ++b, ++p) {
            o0 += a0 * d0[b].v * store[p];
            o1 += a1 * d1[b].v * store[p];
            o2 += a2 * d2[b].v * store[p];
            o3 += a3 * d3[b].v * store[p];
        }
        q0 += a0 * a0 * store[p];
        q1 += a1 * a1 * store[p];
        q2 += a2 * a2 * store[p];
        q3 += a3 * a3 * store[p];
        ++p;
    }
    // The store keeps one of each pair of symmetric entries, hence the factor 2. For a difference
    // (1, 2) and a store (2, 0.5, 1), the diagonal sum is 1 * 2 + 4 * 1 = 6, the other 2 * 1 * 0.5
    // = 1, and the exponent -0.5 * (6 + 2) = -4.
    exponent[0] = -0.5 * (q0 + 2.0 * o0);
    exponent[1] = -0.5 * (q1 + 2.0 * o1);
    exponent[2] = -0.5 * (q2 + 2.0 * o2);
    exponent[3] = -0.5 * (q3 + 2.0 * o3);
}

// Works in chunks of 256 samples: each chunk is transposed once into x, where a vector holds one
// coordinate of four samples, and then reused for every cluster. The density of sample i in
// cluster k goes to fik[i K + k].
template <int D>
[[gnu::always_inline]] inline void densities(const double* values, std::int64_t n, std::size_t d,
                                             std::int32_t K, const double* const* means,
                                             const double* const* inverses, const double* constants,
                                             double* fik) {
    const std::size_t dimension = D > 0 ? D : d;
    std::vector<Four> x(static_cast<std::size_t>(kChunkGroups) * dimension), heap(kInFlight * dimension);
    Local<D, kInFlight * D> local;
    Four* difference = local.at(heap);
    for (std::int64_t start = 0; start < n; start += kChunkGroups * kLanes) {
        const std::int64_t count = std::min<std::int64_t>(kChunkGroups * kLanes, n - start);
        // Rounds up to whole batches of sixteen samples. A last chunk of 10 samples gives 25 / 16
        // * 4 = 4 groups, and a full chunk gives 271 / 16 * 4 = 64, just what x can hold.
        const std::int64_t groups = (count + kInFlight * kLanes - 1) / (kInFlight * kLanes) * kInFlight;
        // Lanes past the last sample repeat it; their densities are not written.
        for (std::int64_t g = 0; g < groups; ++g) {
            const double* row[kLanes];
            // The bound count - 1 keeps the reads inside the data: with 10 samples left, lanes 10
            // to 15 all read sample 9.
            for (std::int64_t l = 0; l < kLanes; ++l)
                row[l] = values +
                         static_cast<std::size_t>(start + std::min(g * kLanes + l, count - 1)) * dimension;
            for (std::size_t j = 0; j < dimension; ++j)
                x[static_cast<std::size_t>(g) * dimension + j].v =
                    Lanes{row[0][j], row[1][j], row[2][j], row[3][j]};
        }
        // Clusters form the outer loop so that one mean and one inverse serve the whole chunk
        // while its samples are still in the cache.
        for (std::int32_t k = 0; k < K; ++k) {
            for (std::int64_t g0 = 0; g0 < groups; g0 += kInFlight) {
                Lanes exponent[kInFlight];
                exponentsOfFourGroups<D>(exponent, &x[static_cast<std::size_t>(g0) * dimension], dimension,
                                         means[k], inverses[k], difference);
                for (int t = 0; t < kInFlight; ++t) {
                    const std::int64_t first = (g0 + t) * kLanes;
                    // Number of lanes that stand for real samples. With count = 10, the group
                    // starting at 8 has 2, and the one starting at 12 gives -2, clamped to 0, so
                    // nothing is written for it.
                    const int filled = static_cast<int>(std::clamp<std::int64_t>(count - first, 0, kLanes));
                    // Neighbouring samples of one cluster lie K values apart in fik, hence the
                    // stride below. An exponent that is not a number fails the comparison with
                    // -746 and passes through exp, so it stays visible in the output.
                    double* out = fik + (start + first) * K + k;
                    // An exponent below the smallest subnormal gives 0 without the slow underflow path.
                    for (int l = 0; l < filled; ++l)
                        out[l * K] =
                            (exponent[t][l] < -746.0 ? 0.0 : std::exp(exponent[t][l])) * constants[k];
                }
            }
        }
    }
}

// A term whose weight is 0 adds +-0 to a sum that is never -0 (it starts at +0 and a sum of two numbers
// is -0 only when both are), which leaves it as it is, as long as the values are finite. So the sums
// first run without looking at the weights; a sum that ends infinite or not a number is made again
// leaving such terms out, as the plain loops do. Each group of four clusters is one pass over the
// samples, its sums in registers.
template <int D, bool kLeaveOutZeros>
[[gnu::always_inline]] inline void sumsOfGroup(Four* sum, const double* values, const double* weight,
                                               const double* cik, std::int64_t n, std::size_t d,
                                               std::int32_t K, std::int32_t g) {
    const std::size_t dimension = D > 0 ? D : d;
    // Sums run in local storage and are copied out at the end, so the compiler need not assume
    // that writing them changes the inputs.
    Local<D, D> local;
    std::vector<Four> heap(D > 0 ? 0 : dimension);
    Four* s = local.at(heap);
#pragma GCC unroll 8
    // Clearing is required: the stack array is uninitialised, and a second run has to start afresh
    // instead of adding to the first.
    for (std::size_t j = 0; j < dimension; ++j) s[j].v = Lanes{};
    for (std::int64_t i = 0; i < n; ++i) {
        const double* x = values + static_cast<std::size_t>(i) * dimension;
        Lanes c;
        clusterWeights(c, cik + i * K, g, K, weight[i]);
        if constexpr (kLeaveOutZeros) {
            // The comparison gives a mask per lane, so a cluster with weight 0 keeps its sum while
            // the other three still add their terms. Without it, weight 0 times an infinite
            // coordinate would turn the sum into not a number.
            const auto zero = c == 0.0;
#pragma GCC unroll 8
            for (std::size_t j = 0; j < dimension; ++j) s[j].v = zero ? s[j].v : s[j].v + c * x[j];
        } else {
#pragma GCC unroll 8
            for (std::size_t j = 0; j < dimension; ++j) s[j].v = s[j].v + c * x[j];
        }
    }
    // Overwrites the target, so the results of a second run fully replace those of the first.
    std::copy_n(s, dimension, sum);
}

// Same scheme as sumsOfGroup, for the products of centred coordinates: four clusters per pass,
// each lane centred on its own cluster's mean. The result is a weighted sum, not divided by the
// cluster size.
template <int D, bool kLeaveOutZeros>
[[gnu::always_inline]] inline void scatterOfGroup(Four* sum, const Four* mean, const double* values,
                                                  const double* weight, const double* cik, std::int64_t n,
                                                  std::size_t d, std::int32_t K, std::int32_t g) {
    const std::size_t dimension = D > 0 ? D : d;
    // Entries of the lower triangle with its diagonal: 6 for dimension 3. For dimension 8 it is
    // 36, the largest count the unrolled clearing loop below meets with a fixed dimension.
    const std::size_t packed = dimension * (dimension + 1) / 2;
    Local<D, D*(D + 1) / 2> localSum;
    Local<D, D> localCentred;
    std::vector<Four> heapSum(D > 0 ? 0 : packed), heapCentred(D > 0 ? 0 : dimension);
    Four* s = localSum.at(heapSum);
    Four* centred = localCentred.at(heapCentred);
#pragma GCC unroll 36
    for (std::size_t p = 0; p < packed; ++p) s[p].v = Lanes{};
    for (std::int64_t i = 0; i < n; ++i) {
        const double* x = values + static_cast<std::size_t>(i) * dimension;
        Lanes c;
        clusterWeights(c, cik + i * K, g, K, weight[i]);
#pragma GCC unroll 8
        for (std::size_t j = 0; j < dimension; ++j) centred[j].v = x[j] - mean[j].v;
        // Matters also for a cluster whose weights are all 0: if its mean is not a number, the
        // first run spoils its sums, while the second skips every term and leaves 0.
        [[maybe_unused]] const auto zero = c == 0.0;
        std::size_t p = 0;
#pragma GCC unroll 8
        for (std::size_t a = 0; a < dimension; ++a) {
            // The weight enters once, through this factor; multiplying it into centred itself
            // would count it twice.
            const Lanes wx = c * centred[a].v;
#pragma GCC unroll 8
            for (std::size_t b = 0; b <= a; ++b, ++p) {
                if constexpr (kLeaveOutZeros)
                    s[p].v = zero ? s[p].v : s[p].v + wx * centred[b].v;
                else
                    s[p].v = s[p].v + wx * centred[b].v;
            }
        }
    }
    std::copy_n(s, packed, sum);
}

// Forced inlining matters for this and the other shared bodies: the code is then compiled with the
// instruction set of the wrapper it lands in. As an ordinary function it would be built once, for
// the baseline processor.
[[gnu::always_inline]] inline void fullWeightedDensitiesOf(const double* values, std::int64_t n,
                                                           std::int32_t d, std::int32_t K,
                                                           const double* const* means,
                                                           const double* const* inverses,
                                                           const double* constants, double* fik) {
// The macro picks up its other arguments from the enclosing function by name, so renaming a
// parameter there means changing it here.
#define NORVATEK_DENSITIES(D) \
    densities<D>(values, n, static_cast<std::size_t>(d), K, means, inverses, constants, fik)
    NORVATEK_BY_DIMENSION(d, NORVATEK_DENSITIES)
#undef NORVATEK_DENSITIES
}

// Handles the clusters group by group, testing each group separately, so that one spoiled group
// does not force a second pass for the others.
[[gnu::always_inline]] inline void weightedSumsOf(const double* values, const double* weight,
                                                  const double* cik, std::int64_t n, std::int32_t d,
                                                  std::int32_t K, double* const* sums) {
    const auto dimension = static_cast<std::size_t>(d);
    std::vector<Four> sum(static_cast<std::size_t>((K + kLanes - 1) / kLanes) * dimension);
    for (std::int32_t g = 0; g * kLanes < K; ++g) {
        Four* s = &sum[static_cast<std::size_t>(g) * dimension];
// Expands to two statements, which works inside a case arm of the switch but would break as the
// body of an unbraced if.
#define NORVATEK_SUMS(D)                                               \
    sumsOfGroup<D, false>(s, values, weight, cik, n, dimension, K, g); \
    if (!allFinite(s, dimension)) sumsOfGroup<D, true>(s, values, weight, cik, n, dimension, K, g)
        NORVATEK_BY_DIMENSION(dimension, NORVATEK_SUMS)
#undef NORVATEK_SUMS
    }
    // Copies out the lanes of real clusters only; for K = 6, lanes 2 and 3 of the second group are
    // dropped.
    for (std::int32_t k = 0; k < K; ++k)
        for (std::size_t j = 0; j < dimension; ++j)
            sums[k][j] = sum[static_cast<std::size_t>(k / kLanes) * dimension + j].v[k % kLanes];
}

// Each output receives d (d + 1) / 2 values in the same packed row order that
// exponentsOfFourGroups reads.
[[gnu::always_inline]] inline void packedScattersOf(const double* values, const double* weight,
                                                    const double* cik, std::int64_t n, std::int32_t d,
                                                    std::int32_t K, const double* const* means,
                                                    double* const* scatters) {
    const auto dimension = static_cast<std::size_t>(d);
    const std::size_t packed = dimension * (dimension + 1) / 2;
    // Regroups the means so that one vector holds the same coordinate of four clusters, matching
    // the lanes of the weights.
    const std::vector<Four> centre = clusterLanes(means, d, K);
    std::vector<Four> sum(static_cast<std::size_t>((K + kLanes - 1) / kLanes) * packed);
    for (std::int32_t g = 0; g * kLanes < K; ++g) {
        Four* s = &sum[static_cast<std::size_t>(g) * packed];
        const Four* mean = &centre[static_cast<std::size_t>(g) * dimension];
#define NORVATEK_SCATTER(D)                                                     \
    scatterOfGroup<D, false>(s, mean, values, weight, cik, n, dimension, K, g); \
    if (!allFinite(s, packed)) scatterOfGroup<D, true>(s, mean, values, weight, cik, n, dimension, K, g)
        NORVATEK_BY_DIMENSION(dimension, NORVATEK_SCATTER)
#undef NORVATEK_SCATTER
    }
    for (std::int32_t k = 0; k < K; ++k)
        for (std::size_t p = 0; p < packed; ++p)
            scatters[k][p] = sum[static_cast<std::size_t>(k / kLanes) * packed + p].v[k % kLanes];
}
[[gnu::always_inline]] inline void clusterSizesOf(const double* weight, const double* cik, std::int64_t n,
                                                  std::int32_t K, double* sizes) {
    // Cluster by cluster four at a time, so that each group's running sums stay in a register.
    for (std::int32_t g = 0; g < (K + kLanes - 1) / kLanes; ++g) {
        Lanes sum = {};
        for (std::int64_t i = 0; i < n; ++i) {
            Lanes c;
            clusterWeights(c, cik + i * K, g, K, weight[i]);
            sum += c;
        }
        // The bound K leaves out the padding lanes: with K = 6, the second group writes sizes[4]
        // and sizes[5] and stops.
        for (std::int32_t k = g * kLanes; k < std::min(K, (g + 1) * kLanes); ++k) sizes[k] = sum[k % kLanes];
    }
}

// Divides each row of densities by its own total and also hands back the totals.
[[gnu::always_inline]] inline void posteriorsOf(const double* fik, std::int64_t n, std::int32_t K,
                                                double* sums, double* tik) {
    for (std::int64_t i = 0; i < n; ++i) {
        const double* f = fik + i * K;
        double* t = tik + i * K;
        double sum = 0.0;
        for (std::int32_t k = 0; k < K; ++k) sum += f[k];
        sums[i] = sum;
        // A row whose densities are all 0 cannot be normalised. Its part of tik stays untouched,
        // so the caller has to recognise the 0 in sums and fill that row itself.
        if (sum == 0.0) continue;
        std::int32_t k = 0;
        // Whole blocks of four are divided at once and the rest singly: K = 6 takes one block,
        // then clusters 4 and 5. Both ways round alike, so the split does not affect the values.
        for (; k + kLanes <= K; k += kLanes) {
            Lanes quotient;
            std::memcpy(&quotient, f + k, sizeof quotient);
            quotient = quotient / sum;
            std::memcpy(t + k, &quotient, sizeof quotient);
        }
        for (; k < K; ++k) t[k] = f[k] / sum;
    }
}

// The five kernels built for one instruction set: `attributes` names its features.
#define NORVATEK_MIX_KERNELS(Set, attributes)                                                                \
    attributes void fullWeightedDensities##Set(                                                              \
        const double* values, std::int64_t n, std::int32_t d, std::int32_t K, const double* const* means,    \
        const double* const* inverses, const double* constants, double* fik) {                               \
        fullWeightedDensitiesOf(values, n, d, K, means, inverses, constants, fik);                           \
    }                                                                                                        \
    attributes void weightedSums##Set(const double* values, const double* weight, const double* cik,         \
                                      std::int64_t n, std::int32_t d, std::int32_t K, double* const* sums) { \
        weightedSumsOf(values, weight, cik, n, d, K, sums);                                                  \
    }                                                                                                        \
    attributes void packedScatters##Set(const double* values, const double* weight, const double* cik,       \
                                        std::int64_t n, std::int32_t d, std::int32_t K,                      \
                                        const double* const* means, double* const* scatters) {               \
        packedScattersOf(values, weight, cik, n, d, K, means, scatters);                                     \
    }                                                                                                        \
    attributes void clusterSizes##Set(const double* weight, const double* cik, std::int64_t n,               \
                                      std::int32_t K, double* sizes) {                                       \
        clusterSizesOf(weight, cik, n, K, sizes);                                                            \
    }                                                                                                        \
    attributes void posteriors##Set(const double* fik, std::int64_t n, std::int32_t K, double* sums,         \
                                    double* tik) {                                                           \
        posteriorsOf(fik, n, K, sums, tik);                                                                  \
    }                                                                                                        \
    constexpr Kernels kKernels##Set = {fullWeightedDensities##Set, weightedSums##Set, packedScatters##Set,   \
                                       clusterSizes##Set, posteriors##Set};

// The empty second argument leaves the functions at the build's baseline. Each use of the macro
// also defines a table filled by position, so its order must follow the fields of Kernels.
NORVATEK_MIX_KERNELS(Plain, )
#if defined(__x86_64__) && defined(__GNUC__)
#define NORVATEK_MIX_WIDER 1
// The features named here are those platform::processorRuns checks for the set.
NORVATEK_MIX_KERNELS(Avx2, __attribute__((target("avx2"))))
NORVATEK_MIX_KERNELS(Avx512, __attribute__((target("avx512f,avx512vl"))))
#endif
#undef NORVATEK_MIX_KERNELS

const Kernels& chosenKernels() {
    // The processor is examined on the first call only, and C++ makes this initialisation happen
    // once even with several threads. The pointer can be dereferenced because chosenInstructionSet
    // returns either a set found to have a table or Plain, which has one in every build.
    static const Kernels& chosen = *kernelsFor(chosenInstructionSet());
    return chosen;
}

}  // namespace

platform::InstructionSet chosenInstructionSet() {
    using platform::InstructionSet;
    // Widest first, as the first match wins. The table test comes before the processor test, so a
    // build without the wider kernels falls through to Plain.
    for (const InstructionSet set : {InstructionSet::Avx512, InstructionSet::Avx2})
        if (kernelsFor(set) != nullptr && platform::processorRuns(set)) return set;
    return InstructionSet::Plain;
}

// Tells whether a set was built, not whether this processor can run it. Calling a returned table
// without asking platform::processorRuns may stop the program on an illegal instruction.
const Kernels* kernelsFor(platform::InstructionSet set) {
    switch (set) {
        case platform::InstructionSet::Plain:
            return &kKernelsPlain;
#ifdef NORVATEK_MIX_WIDER
        case platform::InstructionSet::Avx2:
            return &kKernelsAvx2;
        case platform::InstructionSet::Avx512:
            return &kKernelsAvx512;
#endif
        default:
            return nullptr;
    }
}

// Each inverse is read as a packed lower triangle of d (d + 1) / 2 values, and constants[k]
// multiplies the exponential, so any cluster proportion or normalising factor must already be in
// it.
void fullWeightedDensities(const double* values, std::int64_t n, std::int32_t d, std::int32_t K,
                           const double* const* means, const double* const* inverses, const double* constants,
                           double* fik) {
    chosenKernels().fullWeightedDensities(values, n, d, K, means, inverses, constants, fik);
}

// Gives sums, not means: sums[k] receives d totals of weight times cik times value, still to be
// divided by the cluster size.
void weightedSums(const double* values, const double* weight, const double* cik, std::int64_t n,
                  std::int32_t d, std::int32_t K, double* const* sums) {
    chosenKernels().weightedSums(values, weight, cik, n, d, K, sums);
}

void packedScatters(const double* values, const double* weight, const double* cik, std::int64_t n,
                    std::int32_t d, std::int32_t K, const double* const* means, double* const* scatters) {
    chosenKernels().packedScatters(values, weight, cik, n, d, K, means, scatters);
}

// Two samples of weights 1 and 2 with cik 0.5 and 0.25 give a size of 0.5 + 0.5 = 1.
void clusterSizes(const double* weight, const double* cik, std::int64_t n, std::int32_t K, double* sizes) {
    chosenKernels().clusterSizes(weight, cik, n, K, sizes);
}

// Densities 1 and 3 of a sample give the sum 4 and posteriors 0.25 and 0.75.
void posteriors(const double* fik, std::int64_t n, std::int32_t K, double* sums, double* tik) {
    chosenKernels().posteriors(fik, n, K, sums, tik);
}

}  // namespace norvatek::mixkernels
