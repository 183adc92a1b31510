#include "platform/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace norvatek::platform {
namespace {

TEST(ParallelFor, RunsEveryIndexOnceAndRethrows) {
    for (long slots : {1L, 4L, 64L}) {
        std::vector<std::atomic<int>> seen(200);
        parallelFor(10, 210, slots, [&](long i) { ++seen[static_cast<std::size_t>(i - 10)]; });
        for (const auto& count : seen) EXPECT_EQ(count.load(), 1) << slots;
    }
    parallelFor(5, 5, 4, [](long) { FAIL(); });
    EXPECT_THROW(parallelFor(0, 100, 4,
                             [](long i) {
                                 if (i == 37) throw std::runtime_error("index 37");
                             }),
                 std::runtime_error);
}

}  // namespace
}  // namespace norvatek::platform
