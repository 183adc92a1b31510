#pragma once
// The inner loops of the E and M steps over every sample, four values side by side. Each lane
// makes exactly the operations, in the same order, that one sample (E step) or one cluster (M step) would
// make on its own, and the sums over the samples keep the sample order, so the results equal those of the
// plain loops to the last bit whatever the vector width of the processor.
//
// Arguments: `values` holds the d values of each of the n samples, one sample after another; `weight` holds
// the n sample weights; `cik` the n x K classification weights, row by row.
//
// Each is built for any x86-64 processor and for the wider instruction sets AVX2 and AVX-512; the functions
// below call the build of the widest set the processor runs (chosenInstructionSet).

#include "platform/InstructionSets.h"

#include <cstdint>

namespace norvatek::mixkernels {

// fik[i K + k] = (e < -746 ? 0 : exp(e)) * constants[k] with e = -0.5 (diag + 2 offdiag), the packed
// symmetric inverse `inverses[k]` applied to x_i - means[k] term by term in row order (diagonal and
// off-diagonal terms summed apart), as MXLSymmetricMatrix::quadraticForm sums them.
void fullWeightedDensities(const double* values, std::int64_t n, std::int32_t d, std::int32_t K,
                           const double* const* means, const double* const* inverses, const double* constants,
                           double* fik);

// sums[k][j] = sum over i of (cik[i][k] w_i) x_ij, in sample order, terms with a zero weight left out.
void weightedSums(const double* values, const double* weight, const double* cik, std::int64_t n,
                  std::int32_t d, std::int32_t K, double* const* sums);

// scatters[k] (packed lower triangle, row by row) += sum over i of (cik[i][k] w_i) y y' with
// y = x_i - means[k], in sample order, terms with a zero weight left out; each product is (c y_a) y_b.
void packedScatters(const double* values, const double* weight, const double* cik, std::int64_t n,
                    std::int32_t d, std::int32_t K, const double* const* means, double* const* scatters);

// sizes[k] = sum over i of w_i cik[i][k], in sample order.
void clusterSizes(const double* weight, const double* cik, std::int64_t n, std::int32_t K, double* sizes);

// sums[i] = fik[i][0] + ... + fik[i][K - 1], added in cluster order; where it is not 0,
// tik[i][k] = fik[i][k] / sums[i] (rows of sum 0 are left as they are).
void posteriors(const double* fik, std::int64_t n, std::int32_t K, double* sums, double* tik);

// The five kernels as built for one instruction set.
struct Kernels {
    decltype(&mixkernels::fullWeightedDensities) fullWeightedDensities;
    decltype(&mixkernels::weightedSums) weightedSums;
    decltype(&mixkernels::packedScatters) packedScatters;
    decltype(&mixkernels::clusterSizes) clusterSizes;
    decltype(&mixkernels::posteriors) posteriors;
};

// The set whose build the functions above call: the widest of AVX-512, AVX2 and plain that the processor
// runs.
platform::InstructionSet chosenInstructionSet();

// The kernels built for `set`, or null where none are (Plain always has them). Call them only where
// platform::processorRuns(set).
const Kernels* kernelsFor(platform::InstructionSet set);

}  // namespace norvatek::mixkernels
