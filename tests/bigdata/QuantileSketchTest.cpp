// The group tree, the t-digest and the P-squared estimator.

#include "bigdata/GroupTree.h"
#include "bigdata/IncrementalQuantileEstimator.h"
#include "bigdata/TDigest.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <functional>
#include <random>

using namespace norvatek;

namespace {

// Reads the means in the order groups() yields them, so comparing the result with an ascending
// vector checks the tree's order as well as its contents.
std::vector<double> means(const GroupTree& tree) {
    std::vector<double> out;
    for (const auto& g : tree.groups()) out.push_back(g.mean());
    return out;
}

}  // namespace

TEST(GroupTree, InsertsInOrderBalanced) {
    GroupTree tree;
    // Ascending keys are the input that turns an unbalanced search tree into a chain, so the depth
    // of 4 shows that the tree rebalances while groups are added.
    for (int i = 1; i <= 7; ++i) tree.add(Group(i, i));
    EXPECT_EQ(tree.depth(), 4);
    EXPECT_TRUE(tree.checkBalance());
    EXPECT_EQ(means(tree), (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
    // The probe 0.5 lies below the smallest mean and 7.5 above the largest. Having no neighbour on
    // that side is an ordinary answer, an empty optional.
    EXPECT_FALSE(tree.floor(Group(0.5, 0)).has_value());
    EXPECT_FALSE(tree.ceiling(Group(7.5, 0)).has_value());
    // A walk from a probe between two groups starts at the upper one.
    auto walk = tree.tailSet(Group(3.5, 0));
    ASSERT_TRUE(walk.hasNext());
    EXPECT_EQ(walk.next().mean(), 4);
}

TEST(GroupTree, EqualMeansKeepTheirPlacesAndSplitKeysRenew) {
    GroupTree tree;
    // Identities 1 to 3 share the mean 2.0 and 4 to 6 share 5.0. The identity tells equal means
    // apart, so all six stay separate groups and each can be removed by itself.
    for (int id = 1; id <= 6; ++id) tree.add(Group(id <= 3 ? 2.0 : 5.0, id));
    EXPECT_EQ(tree.size(), 6);
    EXPECT_TRUE(tree.remove(Group(2.0, 2)));
    EXPECT_TRUE(tree.remove(Group(5.0, 4)));  // the split key of the root
    EXPECT_TRUE(tree.checkBalance());
    std::vector<std::int64_t> ids;
    for (const auto& g : tree.groups()) ids.push_back(g.identity());
    // What remains must still run by mean and, within one mean, by identity. A stale split key
    // would send later lookups down the wrong side.
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 3, 5, 6}));
    platform::RecordingAlerts alerts;
    // The group (2.0, 2) is already gone, so this second removal must return false and raise an
    // alert.
    EXPECT_FALSE(tree.remove(Group(2.0, 2)));
    EXPECT_TRUE(alerts.contains("Group tree error"));
}

TEST(GroupTree, RandomAddsAndRemovesMatchASortedVector) {
    // The fixed seed repeats the same adds, removals and probes on every run, so a failure can be
    // reproduced.
    std::mt19937_64 random(7);
    GroupTree tree;
    std::vector<Group> reference;
    std::int64_t identity = 1;
    for (int step = 0; step < 100000; ++step) {
        // An empty reference forces an add. Otherwise about two steps in three add and one
        // removes, so the tree ends with roughly 33,000 groups after 100,000 steps.
        if (reference.empty() || random() % 3 != 0) {
            // With only 500 possible means, ties are frequent. The rising identity keeps each
            // group unique, so a removal names exactly one group even among equal means.
            Group g = Group::weighted(static_cast<double>(random() % 500), 1 + static_cast<std::int64_t>(random() % 5),
                                      identity++, false, nullptr);
            tree.add(g);
            // Inserting at the upper bound keeps the vector sorted by the comparison of Group
            // itself, which makes it a plain model of the order the tree must hold.
            reference.insert(std::upper_bound(reference.begin(), reference.end(), g), g);
        } else {
            const auto at = reference.begin() + static_cast<std::ptrdiff_t>(random() % reference.size());
            // The tree must remove the group first, because the argument refers to the vector's
            // element and erase invalidates that iterator.
            ASSERT_TRUE(tree.remove(*at));
            reference.erase(at);
        }
    }
    ASSERT_TRUE(tree.checkBalance());
    ASSERT_EQ(tree.size(), static_cast<std::int64_t>(reference.size()));
    for (int probeIndex = 0; probeIndex < 200; ++probeIndex) {
        // Probe means run from -10 to 509 while stored means run from 0 to 499, so empty heads and
        // empty tails can both come up. Identity 0 is below every stored identity, which puts the
        // probe ahead of groups with the same mean.
        const Group probe(static_cast<double>(random() % 520) - 10, 0);
        const auto below = std::lower_bound(reference.begin(), reference.end(), probe);
        std::int64_t sum = 0;
        for (auto it = reference.begin(); it != below; ++it) sum += it->count();
        // headCount counts the groups before the probe and headSum adds their weights: two groups
        // of counts 2 and 5 give 2 and 7.
        EXPECT_EQ(tree.headCount(probe), below - reference.begin());
        EXPECT_EQ(tree.headSum(probe), sum);
        auto walk = tree.tailSet(probe);
        // Comparing at most 20 groups of each tail checks where the walk starts and how it steps
        // on, without walking the whole tree for each of the 200 probes.
        for (auto it = below; it != reference.end() && it != below + 20; ++it) {
            ASSERT_TRUE(walk.hasNext());
            EXPECT_EQ(walk.next().identity(), it->identity());
        }
    }
}

TEST(TDigest, SmallDigests) {
    platform::RecordingAlerts alerts;
    TDigest one(50, 1);
    one.add(3.0);
    EXPECT_EQ(one.centroidCount(), 1);
    // A single centroid makes the distribution a step: 0 below 3.0 and 1 from 3.0 on. A quantile
    // cannot be interpolated from one point, so it yields NaN and an alert.
    EXPECT_EQ(one.cdf(2.9), 0.0);
    EXPECT_EQ(one.cdf(3.0), 1.0);
    EXPECT_TRUE(std::isnan(one.quantile(0.5)));
    EXPECT_TRUE(alerts.contains("Digest Error", "Quantile estimate error."));

    TDigest two(50, 1);
    two.add(1.0);
    two.add(3.0);
    // The two values weigh the same, so the median falls midway between them: (1 + 3) / 2 = 2. The
    // cdf below is the inverse and maps 2.0 back to 0.5.
    EXPECT_DOUBLE_EQ(two.quantile(0.5), 2.0);
    EXPECT_DOUBLE_EQ(two.quantile(1.0), 4.0);  // extrapolated by half the gap
    EXPECT_DOUBLE_EQ(two.cdf(2.0), 0.5);

    // A second copy of a value in a digest of weight 1 exceeds the bound k = 0.02: its own centroid.
    TDigest copies(50, 1);
    copies.add(5.0);
    copies.add(5.0);
    EXPECT_EQ(copies.centroidCount(), 2);
}

TEST(TDigest, SameValuesAndSeedGiveTheSameCentroids) {
    const auto build = [](std::int64_t gen) {
        TDigest digest(20, gen);
        // The input generator has its own fixed seed, separate from gen, so both builds see the
        // same values in the same order.
        std::mt19937_64 values(3);
        for (int i = 0; i < 20000; ++i) digest.add(static_cast<double>(values() % 1000) / 10.0);
        std::vector<std::uint8_t> bytes;
        digest.asBytes(bytes);
        return bytes;
    };
    EXPECT_EQ(build(11), build(11));
}

TEST(TDigest, OneBufferInAnyOrderGivesTheCentroidsOfItsSortedValues) {
    // Fewer values than the buffer holds are sorted once, when the digest is read: added shuffled, they
    // must give the centroids they give added in ascending order. Spread values, ties, signed zeros,
    // values crowded among far ones, infinities and a NaN, at the sizes where the sort changes its way.
    std::mt19937_64 draw(5);
    std::uniform_real_distribution<double> uniform(0, 1);
    // The kinds draw from one generator captured by reference. Adding or reordering kinds or sizes
    // therefore changes the data of every case that comes later.
    const std::vector<std::function<double(std::size_t)>> kinds = {
        [&](std::size_t) { return std::exp(3 * uniform(draw)); },
        [&](std::size_t i) { return static_cast<double>(i % 7) - 3; },
        [&](std::size_t) { return std::round(1000 * uniform(draw)) / 1000; },
        [&](std::size_t i) { return i % 200 == 0 ? (i % 400 ? 0.0 : -0.0) : 2 * uniform(draw) - 1; },
        [&](std::size_t i) { return i % 2 ? 0.0 : -0.0; },
        [&](std::size_t i) { return i % 100 == 0 ? 1e300 * uniform(draw) : uniform(draw); },
        [&](std::size_t i) { return i % 50 == 0 ? -1e308 : std::tan(3 * uniform(draw) - 1.5); },
        [&](std::size_t i) { return i == 7 ? INFINITY : i == 9 ? -INFINITY : uniform(draw) - 0.5; },
        [&](std::size_t i) { return i == 3 ? NAN : uniform(draw); }};
    for (std::size_t kind = 0; kind < kinds.size(); ++kind)
        for (const std::size_t n : {255u, 256u, 1000u, 4000u}) {
            std::vector<double> values(n);
            for (std::size_t i = 0; i < n; ++i) values[i] = kinds[kind](i);
            // Several kinds place their special values by index, so without the shuffle ties and
            // far values would arrive in a regular pattern.
            std::shuffle(values.begin(), values.end(), draw);
            std::vector<double> sorted = values;
            // A plain less-than is no valid ordering for std::sort once a NaN is present, and it
            // treats -0.0 and 0.0 as equal. Here a NaN goes last and -0.0 comes before 0.0, which
            // leaves one definite sequence of values.
            std::sort(sorted.begin(), sorted.end(), [](double a, double b) {
                if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
                return a < b || (a == b && std::signbit(a) && !std::signbit(b));
            });
            const auto centroids = [](const std::vector<double>& from) {
                TDigest digest(50, 1);
                for (const double x : from) digest.add(x);
                std::vector<std::pair<std::uint64_t, std::int64_t>> out;
                for (const auto& c : digest.centroids()) {
                    std::uint64_t bits;
                    // Means are compared by their bits, because with == a NaN would differ from
                    // itself and -0.0 would pass for 0.0.
                    std::memcpy(&bits, &c.mean, sizeof bits);
                    out.emplace_back(bits, c.count);
                }
                return out;
            };
            EXPECT_EQ(centroids(values), centroids(sorted)) << "kind " << kind << ", " << n << " values";
        }
}

TEST(TDigest, Encodings) {
    std::vector<std::uint8_t> bytes;
    // Each byte carries seven bits, lowest first, and its top bit says that more follow. For 300
    // the low seven bits are 0x2C, written as 0xAC with the top bit set, and 300 >> 7 = 2 is the
    // last byte.
    TDigest::encode(bytes, 300);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xAC, 0x02}));
    // Up to five bytes read back; a sixth byte is written below 2^42 but refused by the reader, and from
    // 2^42 up the writer stops after six bytes. Each refusal alerts.
    const struct {
        std::uint64_t value;
        // At seven bits a byte, five bytes hold values below 2^35 and six hold values below 2^42,
        // so the table steps across both limits.
        std::size_t bytes;
        // A null text means that this side must raise no alert at all.
        const char* encodeAlert;
        const char* decodeAlert;
    } counts[] = {
        {5, 1, nullptr, nullptr},
        {300, 2, nullptr, nullptr},
        {(1ull << 35) - 1, 5, nullptr, nullptr},
        {1ull << 35, 6, nullptr, "Invalid format for buffer."},
        {(1ull << 42) - 1, 6, nullptr, "Invalid format for buffer."},
        {1ull << 42, 6, "Byte greated than 6.", "Invalid format for buffer."},
        {~0ull, 6, "Byte greated than 6.", "Invalid format for buffer."},
    };
    for (const auto& c : counts) {
        std::vector<std::uint8_t> buffer;
        {
            // This recorder ends with its block, so alerts from writing are not counted among
            // those from reading.
            platform::RecordingAlerts alerts;
            TDigest::encode(buffer, c.value);
            EXPECT_EQ(buffer.size(), c.bytes) << c.value;
            EXPECT_EQ(alerts.count(), c.encodeAlert ? 1u : 0u) << c.value;
            if (c.encodeAlert) {
                EXPECT_TRUE(alerts.contains("Digest Error", c.encodeAlert));
            }
        }
        platform::RecordingAlerts alerts;
        std::size_t at = 0;
        const std::uint64_t back = TDigest::decode(buffer, at);
        EXPECT_EQ(alerts.count(), c.decodeAlert ? 1u : 0u) << c.value;
        if (c.decodeAlert) {
            EXPECT_TRUE(alerts.contains("Digest Error", c.decodeAlert));
            // The reader gives up after five bytes and leaves the sixth unread. For 2^35 the only
            // set bit sits in that sixth byte, so the value gathered is 0.
            EXPECT_EQ(at, 5u);
            EXPECT_EQ(back, c.value & ((1ull << 35) - 1));  // the value gathered from five bytes
        } else {
            EXPECT_EQ(back, c.value);
            EXPECT_EQ(at, buffer.size());
        }
    }

    TDigest digest(50, 4);
    // The third added to each value has no exact float or double form, so a mean narrowed to float
    // on the way out would fail the comparison below.
    for (int i = 0; i < 1000; ++i) digest.add(1.0 / 3.0 + i % 37, 1 + i % 3);
    for (bool small : {false, true}) {
        std::vector<std::uint8_t> data;
        small ? digest.asSmallBytes(data) : digest.asBytes(data);
        // One reader takes both forms, so the bytes themselves must tell which of the two they
        // hold.
        const auto back = TDigest::fromBytes(data, 4);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->size(), digest.size());
        // The centroids come back as they were written, means not narrowed.
        ASSERT_EQ(back->centroidCount(), digest.centroidCount());
        for (std::size_t i = 0; i < digest.centroids().size(); ++i) {
            EXPECT_DOUBLE_EQ(back->centroids()[i].mean, digest.centroids()[i].mean);
            EXPECT_EQ(back->centroids()[i].count, digest.centroids()[i].count);
        }
        EXPECT_EQ(back->quantile(0.3), digest.quantile(0.3));
    }
    // A count the compact reader cannot take back is reported, never read as another count.
    TDigest heavy(50, 4);
    // 2^40 needs 41 bits and so six bytes in the compact form. The writer accepts that without an
    // alert, but the reader stops at five.
    heavy.add(2.5, std::int64_t{1} << 40);
    heavy.add(7.5, 3);
    std::vector<std::uint8_t> data;
    heavy.asSmallBytes(data);
    {
        platform::RecordingAlerts alerts;
        TDigest::fromBytes(data);
        EXPECT_TRUE(alerts.contains("Digest Error", "Invalid format for buffer."));
    }
    data.clear();
    // The verbose form gives a count eight bytes, so the same digest comes back with its whole
    // weight.
    heavy.asBytes(data);
    EXPECT_EQ(TDigest::fromBytes(data)->size(), (std::int64_t{1} << 40) + 3);

    // Bytes no digest writes are refused: another tag, means that descend, a count below 1, no compression.
    const auto verbose = [](double compression, std::vector<double> means, std::vector<std::int64_t> counts) {
        std::vector<std::uint8_t> out(24);
        const std::int64_t head[] = {1, 0, static_cast<std::int64_t>(means.size())};
        std::memcpy(out.data(), head, 24);
        // The head is copied as integers with a 0 in the second field. The compression is a
        // double, so its bytes are laid over that field afterwards.
        std::memcpy(out.data() + 8, &compression, 8);
        for (double m : means) out.insert(out.end(), reinterpret_cast<std::uint8_t*>(&m), reinterpret_cast<std::uint8_t*>(&m) + 8);
        for (auto c : counts) out.insert(out.end(), reinterpret_cast<std::uint8_t*>(&c), reinterpret_cast<std::uint8_t*>(&c) + 8);
        return out;
    };
    // Equal neighbouring means are valid, only descending ones are not. The size is the sum of the
    // counts, 1 + 4 + 2 = 7.
    EXPECT_EQ(TDigest::fromBytes(verbose(50, {1, 2, 2}, {1, 4, 2}))->size(), 7);
    std::vector<std::uint8_t> otherTag(24, 0);
    otherTag[0] = 3;
    // A NaN compares false with everything, so a check that looked only for a falling mean or a
    // compression of zero or less would let it through. Both places are tried.
    for (const auto& damaged : {otherTag, verbose(50, {2, 1}, {1, 1}), verbose(50, {1, 2}, {1, 0}),
                                verbose(50, {1, 2}, {1, -5}), verbose(0, {1, 2}, {1, 1}),
                                verbose(std::nan(""), {1, 2}, {1, 1}), verbose(50, {1, std::nan("")}, {1, 1})}) {
        // A new recorder for each case makes every refusal raise its own alert, so none can pass
        // on the alert of the case before.
        platform::RecordingAlerts alerts;
        EXPECT_FALSE(TDigest::fromBytes(damaged).has_value());
        EXPECT_TRUE(alerts.contains("Digest Error", "Invalid format for serialized histogram."));
    }
}

// Values wait in a buffer until the digest is read or the buffer is full; reading in between, weights,
// and recording the raw values change nothing of what the digest holds.
TEST(TDigest, ReadsBetweenAddsWeightsAndRecordedValues) {
    // All three share the compression and the gen, so a difference between them can come only from
    // reading or recording.
    TDigest readOften(50, 1), readOnce(50, 1), recorded(50, 1);
    recorded.recordAllData();
    std::mt19937_64 random(5);
    double weighted = 0;
    for (int i = 0; i < 30000; ++i) {
        const double x = static_cast<double>(random() % 100000) / 7.0;
        // Every tenth value weighs 3, so the total weight is 30000 + 2 * 3000 = 36000.
        const std::int64_t w = i % 10 == 0 ? 3 : 1;
        readOften.add(x, w);
        readOnce.add(x, w);
        recorded.add(x, w);
        weighted += static_cast<double>(w);
        if (i % 997 == 0) {
            // The size must include values still waiting in the buffer, whenever it is asked for.
            EXPECT_EQ(readOften.size(), static_cast<std::int64_t>(weighted));
            readOften.quantile(0.5);
        }
    }
    for (const auto* digest : {&readOften, &readOnce, &recorded}) {
        EXPECT_EQ(digest->size(), static_cast<std::int64_t>(weighted));
        std::int64_t sum = 0;
        // All values are zero or more, so -1 lies below any first mean.
        double previous = -1;
        for (const auto& c : digest->centroids()) {
            EXPECT_GE(c.mean, previous);
            previous = c.mean;
            sum += c.count;
        }
        EXPECT_EQ(sum, digest->size());
        // The values spread evenly from 0 to about 14286, so the median is near 7143. The
        // tolerance is 1% of the range, about 143.
        EXPECT_NEAR(digest->quantile(0.5), 100000 / 14.0, 100000 / 7.0 * 0.01);
    }
    std::vector<std::uint8_t> once, record;
    readOnce.asBytes(once);
    recorded.asBytes(record);
    // Equal bytes mean equal centroids, so recording must not influence how values are grouped.
    // The digest read often is held only to the weight, order and median checks above.
    EXPECT_EQ(once, record);
    // Each centroid of the recording digest holds the values it absorbed (a weighted value once), around
    // its mean.
    std::size_t values = 0;
    for (const auto& c : recorded.centroids()) {
        ASSERT_FALSE(c.data.empty());
        values += c.data.size();
        EXPECT_LE(*std::min_element(c.data.begin(), c.data.end()), c.mean);
        EXPECT_GE(*std::max_element(c.data.begin(), c.data.end()), c.mean);
    }
    // The count is of calls to add, 30000, not of the weight 36000, since a weighted value is
    // recorded once.
    EXPECT_EQ(values, 30000u);
}

TEST(TDigest, MergeKeepsAllWeight) {
    std::vector<TDigest> parts;
    for (int p = 0; p < 8; ++p) {
        parts.emplace_back(50, p + 1);
        // Part p holds 500p to 500p + 499, so the parts cover separate ranges. Merging must
        // interleave nothing but still keep the ranges in order.
        for (int i = 0; i < 500; ++i) parts.back().add(p * 500 + i);
    }
    std::vector<const TDigest*> pointers;
    // The pointers refer to elements of parts, so that vector must not grow or go away before the
    // merge is done.
    for (const auto& p : parts) pointers.push_back(&p);
    const auto merged = TDigest::merge(50, pointers);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->size(), 4000);
    EXPECT_EQ(merged->gen(), 1);
    // The merged values run from 0 to 3999, so the median is near 2000, and 40 is 1% of the range.
    EXPECT_NEAR(merged->quantile(0.5), 2000, 40);
    platform::RecordingAlerts alerts;
    EXPECT_FALSE(TDigest::merge(50, {}).has_value());
    EXPECT_TRUE(alerts.contains("Can't merge 0 digests", "Digest error."));
}

// |F_n(estimate) − q| at the quartiles, F_n from the sorted data.
TEST(TDigest, AccuracyOnAMillionValues) {
    const std::size_t n = 1000000;
    std::mt19937_64 random(99);
    // The top 53 bits scaled by 2^-53 give an exact double in [0, 1). The standard fixes the
    // engine's output but not that of its distributions, so this yields the same data with any
    // standard library.
    const auto uniform = [&random] { return static_cast<double>(random() >> 11) * 0x1.0p-53; };
    const auto normal = [&] {
        // Subtracting from 1 moves the range to (0, 1], so the logarithm below never receives 0.
        const double u = 1 - uniform(), v = uniform();
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
    };
    const std::vector<std::pair<const char*, std::function<double()>>> distributions = {
        {"uniform", uniform}, {"normal", normal}, {"log-normal", [&] { return std::exp(normal()); }}};
    for (const auto& [name, draw] : distributions) {
        std::vector<double> data(n);
        for (auto& x : data) x = draw();
        std::vector<double> sorted = data;
        std::sort(sorted.begin(), sorted.end());
        // The share of values at or below x. Measuring the error in rank rather than in value lets
        // one tolerance serve both the bounded uniform data and the long tail of the log-normal.
        const auto rank = [&](double x) {
            return static_cast<double>(std::upper_bound(sorted.begin(), sorted.end(), x) - sorted.begin()) /
                   static_cast<double>(n);
        };
        // Half the compression is allowed twice the error. A tolerance of 0.005 is 5000 places
        // among the million sorted values.
        for (const auto& [compression, tolerance] : {std::pair{100.0, 0.005}, std::pair{50.0, 0.01}}) {
            TDigest whole(compression, 1);
            std::vector<TDigest> parts;
            for (int p = 0; p < 64; ++p) parts.emplace_back(compression, p + 1);
            for (std::size_t i = 0; i < n; ++i) {
                whole.add(data[i]);
                // Dealing the values out in turn gives each part 15625 of them, drawn from the
                // whole distribution, so the parts overlap fully when merged.
                parts[i % 64].add(data[i]);
            }
            std::vector<const TDigest*> pointers;
            for (const auto& p : parts) pointers.push_back(&p);
            const auto merged = TDigest::merge(compression, pointers);
            for (double q : {0.25, 0.5, 0.75}) {
                EXPECT_LE(std::abs(rank(whole.quantile(q)) - q), tolerance) << name << " " << compression << " " << q;
                EXPECT_LE(std::abs(rank(merged->quantile(q)) - q), tolerance)
                    << name << " merged " << compression << " " << q;
            }
        }
    }
}

TEST(IncrementalQuantileEstimator, MarkersAndReferenceStream) {
    IncrementalQuantileEstimator median;
    // With five values the estimate is the middle one in sorted order. The middle one in order of
    // arrival would be 4.
    for (double x : {5.0, 1.0, 4.0, 2.0, 3.0}) median.add(x);
    EXPECT_EQ(median.getQuantile(), 3.0);

    IncrementalQuantileEstimator tiny;
    for (double x : {4e-7, 4e-7, 4e-7, 4e-7, 4e-7}) tiny.add(x);
    EXPECT_EQ(tiny.getQuantile(), 4e-7);  // returned as it is

    platform::RecordingAlerts alerts;
    IncrementalQuantileEstimator few;
    // Four values are one short of the five the estimator needs, so the result is an empty
    // optional with an alert.
    for (double x : {1.0, 2.0, 3.0, 4.0}) few.add(x);
    EXPECT_FALSE(few.getQuantile().has_value());
    EXPECT_TRUE(alerts.contains("Quantile Calculation Error",
                                "Can't return estimate if fewer than 5 values have been seen"));

    // Boost.Accumulators p_square_quantile on the same stream (tests/fixtures/bigdata/make_psquare_reference.sh).
    const double reference[] = {2.1147814595157048, 4.4775886599782329, 9.4777853443449001};
    const double ps[] = {0.25, 0.5, 0.75};
    for (int k = 0; k < 3; ++k) {
        IncrementalQuantileEstimator estimator(ps[k]);
        // The state starts again for each p, so all three estimators see the one stream the
        // reference values belong to.
        std::uint64_t state = 42;
        for (int i = 0; i < 100000; ++i) {
            // Unsigned arithmetic wraps modulo 2^64, which this generator relies on, so the state
            // must remain an unsigned 64-bit integer.
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            // The values are exp(3u) with u in [0, 1), so the true quantile is exp(3p). For p =
            // 0.5 that is about 4.482, close to the reference 4.478.
            estimator.add(std::exp(3.0 * static_cast<double>(state >> 11) * 0x1.0p-53));
        }
        EXPECT_NEAR(*estimator.getQuantile(), reference[k], 1e-9 * reference[k]) << ps[k];
    }
}
