#include "numerics/SmallestRatioOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace norvatek {
namespace {

// The rows as the simplex's scan takes them: the first smallest ratio of the list, the last entry moved
// into its place.
std::vector<std::int64_t> scanned(std::vector<double> ratio, std::vector<std::int64_t> rows) {
    std::vector<std::int64_t> taken;
    for (auto k = static_cast<std::int64_t>(ratio.size()); k > 0; --k) {
        std::size_t best = 0;
        for (std::size_t m = 1; m < static_cast<std::size_t>(k); ++m)
            if (ratio[m] < ratio[best]) best = m;
        taken.push_back(rows[best]);
        ratio[best] = ratio[static_cast<std::size_t>(k - 1)];
        rows[best] = rows[static_cast<std::size_t>(k - 1)];
    }
    return taken;
}

// Lists with many equal ratios (where the order among equals decides which observation the fit passes
// through), signed zeros and infinities, of every length up to 60, give the scan's rows in the scan's order.
TEST(SmallestRatioOrder, TakesTheRowsTheScanTakes) {
    std::mt19937_64 draw(7);
    const double inf = std::numeric_limits<double>::infinity();
    SmallestRatioOrder order;  // one heap over every list, as a solver keeps it
    for (int trial = 0; trial < 600; ++trial) {
        const auto n = static_cast<std::size_t>(trial % 61);
        std::vector<double> ratio(n);
        std::vector<std::int64_t> rows(n);
        const int kinds = 1 + trial % 7;  // few kinds: many ties
        for (std::size_t i = 0; i < n; ++i) {
            const auto kind = static_cast<int>(draw() % static_cast<unsigned>(kinds + 2));
            ratio[i] = kind == kinds ? (draw() % 2 ? inf : -0.0) : kind == kinds + 1 ? 0.0 : 0.25 * kind;
            if (trial % 5 == 0) ratio[i] = std::ldexp(static_cast<double>(draw() % 1000), -3);
            rows[i] = static_cast<std::int64_t>(1000 + i);
        }
        const auto expected = scanned(ratio, rows);
        order.start(ratio.data(), static_cast<std::int64_t>(n));
        std::vector<std::int64_t> taken;
        while (order.size() > 0) taken.push_back(order.take(rows.data()));
        EXPECT_EQ(taken, expected) << "trial " << trial;
    }
}

}  // namespace
}  // namespace norvatek
