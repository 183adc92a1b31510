#include "numerics/NormalCdfBatch.h"
#include "numerics/Statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace norvatek {
namespace {

// Every answer is the scalar routine's, to the last bit wherever no exponential enters (|a / sqrt 2| below
// 1, at or beyond 8, infinities and NaN, which include the far tails and the subnormal results) and within
// 1e-15 relative where exp(-a^2 / 2) does (the vector exp against the scalar one; 6.3e-16, 5 ulps, at
// most here): a dense grid over the whole normal range, a few ulps either side of each place the scalar
// routine switches formulas (|a / sqrt 2| at the split, 1 and 8), the far tails, signed zeros,
// subnormals, infinities and NaN, in batches of every length around the vector widths (four and eight),
// each answer the same bits in every batch.
TEST(NormalCdfBatch, AgreesWithTheScalarRoutine) {
    std::vector<double> args;
    for (double a = -40.0; a <= 40.0; a += 1.0 / 2048) args.push_back(a);
    const double sqrt2 = std::sqrt(2.0);
    for (const double edge : {0.7071067811865476 * sqrt2, sqrt2, 8.0 * sqrt2, 26.64 * sqrt2})
        for (const double sign : {-1.0, 1.0}) {
            double a = sign * edge;
            for (int i = 0; i < 8; ++i) a = std::nextafter(a, 0.0);
            for (int i = 0; i < 16; ++i, a = std::nextafter(a, sign * 100.0)) args.push_back(a);
        }
    const double inf = std::numeric_limits<double>::infinity();
    for (const double a : {0.0, -0.0, 4.9e-324, -4.9e-324, 1e-300, -1e-300, 1e300, -1e300, 37.5, -37.5, 38.5, -38.5, inf,
                           -inf, std::numeric_limits<double>::quiet_NaN()})
        args.push_back(a);
    const Statistics stats;
    NormalCdfBatch batch;
    // Each argument's answer is the same bits whatever the batch's length and the argument's place in it.
    std::vector<double> whole(args.size());
    batch.normalProbabilities(args.data(), whole.data(), args.size());
    for (const std::size_t length : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{7},
                                     std::size_t{9}, std::size_t{17}, std::size_t{120}, args.size()}) {
        for (std::size_t start = 0; start < args.size(); start += length) {
            const std::size_t n = std::min(length, args.size() - start);
            std::vector<double> out(n);
            batch.normalProbabilities(args.data() + start, out.data(), n);
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(out[i]), std::bit_cast<std::uint64_t>(whole[start + i]))
                    << "a = " << args[start + i] << " (length " << length << ")";
                const double a = args[start + i], expected = stats.normalProbability(a);
                const double z = std::fabs(a * 0.7071067811865476);  // as the routine forms it
                if (z >= 1.0 && z < 8.0)
                    ASSERT_LE(std::fabs(out[i] - expected), 1e-15 * expected) << "a = " << a << " (length " << length << ")";
                else
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(out[i]), std::bit_cast<std::uint64_t>(expected))
                        << "a = " << a << " (length " << length << ")";
            }
        }
    }
}

}  // namespace
}  // namespace norvatek
