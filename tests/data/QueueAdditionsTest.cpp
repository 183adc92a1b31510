/*
 * Checks helpers that treat plain containers as queues, stacks and numeric arrays. Calls that may
 * have no answer return an optional, and the in-place array operations return whether they were
 * applied. Operands of unequal length raise an alert and leave the target as it was.
 */
#include "data/core/QueueAdditions.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <map>

namespace norvatek {
namespace {

namespace qa = QueueAdditions;
using V = std::vector<double>;

TEST(QueueAdditions, QueueAndStack) {
    std::vector<int> q;
    for (int i : {1, 2, 3}) qa::enqueue(q, i);
    EXPECT_EQ(qa::peek(q), 1);
    EXPECT_EQ(qa::dequeue(q), 1);
    EXPECT_EQ(q, (std::vector<int>{2, 3}));
    std::deque<std::string> s;
    for (const char* t : {"1", "2", "3"}) qa::push(s, t);
    // Takes the last element, while peek looks at the first, for a stack as well as for a queue.
    EXPECT_EQ(qa::pop(s), "3");
    EXPECT_EQ(qa::peek(s), "1");
    std::vector<int> empty;
    EXPECT_FALSE(qa::pop(empty).has_value());
    EXPECT_FALSE(qa::dequeue(empty).has_value());
    EXPECT_FALSE(qa::peek(empty).has_value());
    EXPECT_TRUE(empty.empty());
}

TEST(QueueAdditions, ReductionsAndElementwise) {
    const V a{3, -4};
    EXPECT_EQ(qa::sum(a), -1);
    EXPECT_EQ(qa::sum2(a), 25);
    EXPECT_EQ(qa::norm1(a), 7);
    EXPECT_EQ(qa::norm(a), 5);
    EXPECT_EQ(qa::sum(V{}), 0);
    EXPECT_EQ(qa::innerProduct(a, V{1, 2}), -5);
    // Sums the squared differences: (3-1)^2 + (-4-2)^2 = 4 + 36.
    EXPECT_EQ(qa::sum2Array(a, V{1, 2}), 40);
    EXPECT_EQ(qa::plus(a, 1), (V{4, -3}));
    EXPECT_EQ(qa::times(a, 2), (V{6, -8}));
    // Dividing by a zero element gives an infinity and is not treated as an error.
    EXPECT_EQ(*qa::dividedByArray(a, V{2, 0}), (V{1.5, -INFINITY}));
    V b{1, 2};
    qa::minusEquals(b, 1);
    EXPECT_EQ(b, (V{0, 1}));
    EXPECT_TRUE(qa::plusEqualsArray(b, V{1, 1}));
    EXPECT_EQ(b, (V{1, 2}));
}

TEST(QueueAdditions, UnequalLengthsAlertAndChangeNothing) {
    platform::RecordingAlerts alerts;
    V a{1, 2};
    EXPECT_FALSE(qa::dividedByEqualsArray(a, V{1, 2, 3}));
    EXPECT_TRUE(alerts.contains("Array division in place error", "Unequal dimension"));
    EXPECT_EQ(a, (V{1, 2}));
    EXPECT_FALSE(qa::plusArray(a, V{1}).has_value());
    EXPECT_TRUE(alerts.contains("Array addition error", "Unequal Dimension"));
    // The 0 returned on a mismatch could also be a real product, so only the alert tells them
    // apart.
    EXPECT_EQ(qa::innerProduct(a, V{1}), 0);
    EXPECT_TRUE(alerts.contains("Array innerproduct error", "Unequal Dimension"));
    EXPECT_EQ(qa::sum2Array(a, V{1}), 0);
    EXPECT_TRUE(alerts.contains("Array substraction error", "Unequal Dimension"));
    EXPECT_FALSE(qa::timesEqualsArray(a, V{}));
    EXPECT_TRUE(alerts.contains("Array multiplication in place error", "Unequal Dimension"));
}

TEST(QueueAdditions, SignCumulateDiffPivot) {
    EXPECT_EQ(qa::sign(V{2.5, -0.1, 0, std::numeric_limits<double>::quiet_NaN()}),
              (std::vector<int>{1, -1, 0, 0}));
    V d{1, 4, 9};
    // Each element becomes its successor minus itself, 4-1 and 9-4, and the last, having no
    // successor, becomes 0.
    qa::diffInPlace(d);
    EXPECT_EQ(d, (V{3, 5, 0}));
    EXPECT_EQ(qa::diff(V{7}), (V{0}));
    EXPECT_EQ(qa::diff(V{}), V{});
    V c{1, 2, 3};
    qa::cumulateInPlace(c);
    EXPECT_EQ(c, (V{1, 3, 6}));
    EXPECT_EQ(qa::cat(V{1}, V{2, 3}), (V{1, 2, 3}));
    EXPECT_TRUE(std::isnan(qa::sqrtArray(V{-1})[0]));
    // Value 7 goes to position 3 and value 8 to position 0; positions no index names are filled
    // with 0.
    EXPECT_EQ(*qa::unpivoting(V{7, 8}, std::vector<long>{3, 0}, 4), (V{8, 0, 0, 7}));
    platform::RecordingAlerts alerts;
    EXPECT_FALSE(qa::unpivoting(V{7, 8}, std::vector<long>{3, 0}, 1).has_value());
    EXPECT_TRUE(alerts.contains("Array pivoting error", "index.size() > length"));
}

TEST(QueueAdditions, TextAndRandomOrder) {
    EXPECT_EQ(qa::toString(V{1, 0.5, 1.0 / 3}), "1,0.5,0.333333\n");
    EXPECT_EQ(qa::toString(V{}), "\n");
    // A fixed seed keeps the counts below the same from run to run.
    platform::random::seed(3);
    const V a{1, 2, 3};
    std::map<V, int> seen;
    for (int i = 0; i < 6000; ++i) ++seen[qa::randomize(a)];
    ASSERT_EQ(seen.size(), 6u);  // every permutation, about equally often
    // 6000 draws over 6 orders give 1000 each with a standard deviation near 29, so 150 leaves
    // ample room.
    for (const auto& [perm, n] : seen) EXPECT_NEAR(n, 1000, 150);
    V r(5, 1.0);
    qa::initializeRandom(r);
    // The random fill consists of whole numbers, not fractions between 0 and 1.
    for (double v : r) EXPECT_TRUE(v >= 0 && v <= 2147483647.0 && v == std::floor(v));
    qa::initialize(r);
    EXPECT_EQ(r, V(5, 0.0));
}

}  // namespace
}  // namespace norvatek
