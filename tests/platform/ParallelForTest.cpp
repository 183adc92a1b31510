/*
 * Runs index loops over half-open ranges with one and with several slots, expecting each index to
 * run once and a body's exception to reach the caller. The in-order variant must also deliver
 * alerts and the exception as a sequential loop would.
 */
#include "platform/ParallelFor.h"

#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvatek::platform {
namespace {

TEST(ParallelFor, RunsEveryIndexOnceAndRethrows) {
    for (long slots : {1L, 4L, 64L}) {
        std::vector<std::atomic<int>> seen(200);
        // Indices 10 to 209 map to counters 0 to 199; the counters are atomic because bodies may
        // run at the same time.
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

TEST(ParallelFor, InOrderShowsWhatRunningInOrderWouldShow) {
    for (long slots : {1L, 4L}) {
        RecordingAlerts alerts;
        std::vector<std::atomic<int>> ran(40);
        try {
            parallelForInOrder(0, 40, slots, [&](long i) {
                ++ran[static_cast<std::size_t>(i)];
                alert("Step", std::to_string(i));
                // Two steps throw, and the lower index must win whichever finishes first.
                if (i == 23 || i == 31) throw std::runtime_error("step " + std::to_string(i));
            });
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "step 23") << slots;
        }
        // Steps after 23 still run, even with one slot, but their alerts must not show.
        for (const auto& count : ran) EXPECT_EQ(count.load(), 1) << slots;
        ASSERT_EQ(alerts.count(), 24u) << slots;  // steps 0 to 23, in order
        for (std::size_t i = 0; i < alerts.count(); ++i) EXPECT_EQ(alerts.alerts()[i].informativeText, std::to_string(i));
    }
}

}  // namespace
}  // namespace norvatek::platform
