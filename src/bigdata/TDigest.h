#pragma once
// The t-digest: a mergeable sketch of a distribution from which quantiles and the cumulative
// distribution are estimated. A value joins its nearest centroid while that centroid's weight stays within
// a bound that is small near the tails and large near the median (4·n·q·(1 − q)/compression), else it
// becomes a centroid of its own; the digest rebuilds itself when it holds more than 100·compression
// centroids. (Dunning and Ertl, "Computing extremely accurate quantiles using t-digests".)
//
// Every digest draws from its own generator seeded from `gen`, so the same values with the same seed
// give the same centroids on any thread or machine.

#include "bigdata/GroupTree.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <vector>

namespace norvatek {

class TDigest {
public:
    TDigest();  // compression 10, empty
    // `compression` and the seed `gen` of the digest's own generator.
    TDigest(double compression, std::int64_t gen);

    void setCompression(double compression) { m_compression = compression; }
    double compression() const { return m_compression; }
    std::int64_t gen() const { return m_gen; }
    void setGen(std::int64_t gen);

    // Keeps the raw values of every centroid; returns the digest itself.
    TDigest& recordAllData();
    bool recordsAllData() const { return m_recordAllData; }

    void add(double x) { add(x, 1); }
    void add(double x, std::int64_t w);
    // The insertion step with `base` as the probe (its data travels with the value).
    void add(double x, std::int64_t w, const Group& base);
    void addDigest(const TDigest& other);
    // A new digest holding all of `digests` (merged in blocks of n / 4); nothing for an empty list.
    static std::optional<TDigest> merge(double compression, std::span<const TDigest* const> digests);
    void compress();

    // The estimated value at quantile q (0..1); NaN with fewer than two centroids.
    double quantile(double q) const;
    // The estimated fraction of the weight at or below x (not clamped).
    double cdf(double x) const;

    std::int64_t size() const { return m_count; }
    std::int64_t centroidCount() const { return m_summary.size(); }
    const GroupTree& centroids() const { return m_summary; }

    std::size_t byteSize() const { return 16 + 12 * static_cast<std::size_t>(centroidCount()); }
    std::size_t smallByteSize() const;
    void asBytes(std::vector<std::uint8_t>& buffer) const;
    void asSmallBytes(std::vector<std::uint8_t>& buffer) const;
    // Unsigned LEB128: seven bits a byte, least significant first.
    static void encode(std::vector<std::uint8_t>& buffer, std::uint64_t n);
    // Reads one integer at `position` and moves past it; the value gathered so far after an alert when
    // the bytes end or run past ten.
    static std::uint64_t decode(std::span<const std::uint8_t> bytes, std::size_t& position);
    // A digest rebuilt from either encoding (seeded with `gen`), or nothing after an alert.
    static std::optional<TDigest> fromBytes(std::span<const std::uint8_t> bytes, std::int64_t gen = 0);

    static double interpolate(double x, double x0, double x1) { return (x - x0) / (x1 - x0); }

private:
    Group createGroup(double x, std::int64_t identity) const;
    double uniform();
    std::int64_t nextIdentity() { return m_nextIdentity++; }

    std::int64_t m_gen = 0;
    double m_compression = 10.0;
    GroupTree m_summary;
    std::int64_t m_count = 0;
    bool m_recordAllData = false;
    std::mt19937_64 m_random;
    std::int64_t m_nextIdentity = 1;  // identities are unique within the digest
};

}  // namespace norvatek
