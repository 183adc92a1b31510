#include "bigdata/TDigest.h"

#include "bigdata/Messages.h"
#include "platform/Alert.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace norvatek {

TDigest::TDigest() : m_random(0) {}

TDigest::TDigest(double compression, std::int64_t gen) : m_gen(gen), m_compression(compression),
                                                         m_random(static_cast<std::uint64_t>(gen)) {}

void TDigest::setGen(std::int64_t gen) {
    m_gen = gen;
    m_random.seed(static_cast<std::uint64_t>(gen));
}

TDigest& TDigest::recordAllData() {
    m_recordAllData = true;
    return *this;
}

// Uniform in [0, 1) from the top 53 bits, the same on every platform.
double TDigest::uniform() {
    return static_cast<double>(m_random() >> 11) * 0x1.0p-53;
}

Group TDigest::createGroup(double x, std::int64_t identity) const {
    return Group(x, identity, m_recordAllData);
}

void TDigest::add(double x, std::int64_t w) {
    add(x, w, createGroup(x, 0));
}

void TDigest::add(double x, std::int64_t w, const Group& base) {
    const std::vector<double>* data = base.recordsData() ? &base.data() : nullptr;
    auto start = m_summary.floor(base);
    if (!start) start = m_summary.ceiling(base);

    if (!start) {
        Group g = Group::weighted(x, w, nextIdentity(), base.recordsData() || m_recordAllData, data);
        m_summary.add(g);
        m_count = w;
        return;
    }

    // The nearest centroids: an ascending walk from the start while the distance does not grow.
    double minDistance = std::numeric_limits<float>::max();
    std::int64_t lastNeighbor = 0;
    std::int64_t i = m_summary.headCount(*start);
    for (auto it = m_summary.tailSet(*start); it.hasNext(); ++i) {
        const double z = std::abs(it.next().mean() - x);
        if (z > minDistance) break;
        minDistance = z;
        lastNeighbor = i;
    }

    // Of the nearest centroids that can take the weight, one chosen with equal chance.
    std::optional<Group> candidate;
    double sum = static_cast<double>(m_summary.headSum(*start));
    i = m_summary.headCount(*start);
    double n = 1;
    for (auto it = m_summary.tailSet(*start); it.hasNext() && i <= lastNeighbor; ++i) {
        const Group& g = it.next();
        const double q = (sum + static_cast<double>(g.count()) * 0.5) / static_cast<double>(m_count);
        const double k = 4 * static_cast<double>(m_count) * q * (1 - q) / m_compression;
        if (std::abs(g.mean() - x) == minDistance && static_cast<double>(g.count() + w) <= k) {
            if (uniform() < 1 / n) candidate = g;
            n += 1;
        }
        sum += static_cast<double>(g.count());
    }

    if (candidate) {
        m_summary.remove(*candidate);
        candidate->add(x, w, data);
        m_summary.add(*candidate);
    } else {
        m_summary.add(Group::weighted(x, w, nextIdentity(), base.recordsData() || m_recordAllData, data));
    }
    m_count += w;
    if (static_cast<double>(m_summary.size()) > 100 * m_compression) compress();
}

namespace {

// The groups of a tree in an order shuffled with `random` (Fisher-Yates, from the last position down).
std::vector<Group> shuffled(const GroupTree& tree, std::mt19937_64& random) {
    std::vector<Group> groups = tree.groups();
    for (std::size_t i = groups.size(); i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(random() % i);
        std::swap(groups[i - 1], groups[j]);
    }
    return groups;
}

}  // namespace

void TDigest::compress() {
    TDigest rebuilt(m_compression, static_cast<std::int64_t>(m_random()));
    rebuilt.m_recordAllData = m_recordAllData;
    for (const Group& g : shuffled(m_summary, m_random)) rebuilt.add(g.mean(), g.count(), g);
    m_summary = std::move(rebuilt.m_summary);
    m_nextIdentity = std::max(m_nextIdentity, rebuilt.m_nextIdentity);
}

void TDigest::addDigest(const TDigest& other) {
    for (const Group& g : shuffled(other.m_summary, m_random)) add(g.mean(), g.count(), g);
}

std::optional<TDigest> TDigest::merge(double compression, std::span<const TDigest* const> digests) {
    if (digests.empty()) {
        platform::alert(bigdatamsg::kCannotMergeNone, bigdatamsg::kDigestErrorText);
        return std::nullopt;
    }
    TDigest result(compression, digests.front()->gen());
    result.m_recordAllData = digests.front()->m_recordAllData;
    const std::size_t n = digests.size();
    const std::size_t block = std::max<std::size_t>(1, n / 4);
    for (std::size_t from = 0; from < n; from += block) {
        if (block == 1) {
            result.addDigest(*digests[from]);
            continue;
        }
        const auto part = merge(compression, digests.subspan(from, std::min(block, n - from)));
        result.addDigest(*part);
    }
    return result;
}

// Within a centroid of weight c, covering the weight from t to t + c, the value runs linearly from its mean
// less half the gap to the centroid before it to its mean plus half the gap to the one after it (the end
// centroids take their one gap on both sides). quantile and cdf are inverses of each other on that model.
double TDigest::quantile(double q) const {
    if (m_summary.size() <= 1) {
        platform::alert(bigdatamsg::kDigestError, bigdatamsg::kQuantileEstimateError);
        return std::numeric_limits<double>::quiet_NaN();
    }
    const std::vector<Group> groups = m_summary.groups();
    const double Q = q * static_cast<double>(m_count);
    double t = 0;
    const std::size_t last = groups.size() - 1;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const double mean = groups[i].mean();
        const double right = (i < last ? groups[i + 1].mean() - mean : mean - groups[i - 1].mean()) / 2;
        const double left = (i > 0 ? mean - groups[i - 1].mean() : groups[i + 1].mean() - mean) / 2;
        const double c = static_cast<double>(groups[i].count());
        if (t + c >= Q || i == last) return mean - left + (left + right) * (Q - t) / c;
        t += c;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

double TDigest::cdf(double x) const {
    if (m_summary.size() == 0) return std::numeric_limits<double>::quiet_NaN();
    const std::vector<Group> groups = m_summary.groups();
    if (groups.size() == 1) return x < groups[0].mean() ? 0.0 : 1.0;
    double r = 0;
    const std::size_t last = groups.size() - 1;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const double mean = groups[i].mean();
        const double right = (i < last ? groups[i + 1].mean() - mean : mean - groups[i - 1].mean()) / 2;
        const double left = (i > 0 ? mean - groups[i - 1].mean() : groups[i + 1].mean() - mean) / 2;
        const double c = static_cast<double>(groups[i].count());
        if (x < mean + right)
            return (r + c * interpolate(x, mean - left, mean + right)) / static_cast<double>(m_count);
        r += c;
    }
    return 1.0;
}

// ---- encodings ------------------------------------------------------------------------------------

namespace {

template <typename T>
void put(std::vector<std::uint8_t>& buffer, T value) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    buffer.insert(buffer.end(), bytes, bytes + sizeof(T));
}

template <typename T>
bool take(std::span<const std::uint8_t> bytes, std::size_t& position, T& value) {
    if (position + sizeof(T) > bytes.size()) return false;
    std::memcpy(&value, bytes.data() + position, sizeof(T));
    position += sizeof(T);
    return true;
}

}  // namespace

void TDigest::encode(std::vector<std::uint8_t>& buffer, std::uint64_t n) {
    while (n >= 0x80) {
        buffer.push_back(static_cast<std::uint8_t>((n & 0x7F) | 0x80));
        n >>= 7;
    }
    buffer.push_back(static_cast<std::uint8_t>(n));
}

std::uint64_t TDigest::decode(std::span<const std::uint8_t> bytes, std::size_t& position) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (position >= bytes.size()) break;
        const std::uint8_t b = bytes[position++];
        value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return value;
    }
    platform::alert(bigdatamsg::kDigestError, bigdatamsg::kInvalidBuffer);
    return value;
}

void TDigest::asBytes(std::vector<std::uint8_t>& buffer) const {
    const std::vector<Group> groups = m_summary.groups();
    put<std::int64_t>(buffer, 1);
    put<double>(buffer, m_compression);
    put<std::int64_t>(buffer, static_cast<std::int64_t>(groups.size()));
    for (const auto& g : groups) put<double>(buffer, g.mean());
    for (const auto& g : groups) put<std::int64_t>(buffer, g.count());
}

void TDigest::asSmallBytes(std::vector<std::uint8_t>& buffer) const {
    const std::vector<Group> groups = m_summary.groups();
    put<std::int64_t>(buffer, 2);
    put<double>(buffer, m_compression);
    put<std::int64_t>(buffer, static_cast<std::int64_t>(groups.size()));
    double previous = 0;
    for (const auto& g : groups) {
        put<double>(buffer, g.mean() - previous);
        previous = g.mean();
    }
    for (const auto& g : groups) encode(buffer, static_cast<std::uint64_t>(g.count()));
}

std::size_t TDigest::smallByteSize() const {
    std::vector<std::uint8_t> buffer;
    asSmallBytes(buffer);
    return buffer.size();
}

std::optional<TDigest> TDigest::fromBytes(std::span<const std::uint8_t> bytes, std::int64_t gen) {
    std::size_t at = 0;
    std::int64_t tag = 0, n = 0;
    double compression = 0;
    const auto invalid = [] {
        platform::alert(bigdatamsg::kDigestError, bigdatamsg::kInvalidSerializedHistogram);
        return std::nullopt;
    };
    if (!take(bytes, at, tag) || (tag != 1 && tag != 2)) return invalid();
    if (!take(bytes, at, compression) || !take(bytes, at, n) || n < 0 ||
        static_cast<std::uint64_t>(n) > bytes.size() / 8)
        return invalid();
    std::vector<double> means(static_cast<std::size_t>(n));
    double previous = 0;
    for (auto& mean : means) {
        if (!take(bytes, at, mean)) return invalid();
        if (tag == 2) mean = previous += mean;  // differences summed into means
    }
    TDigest digest(compression, gen);
    for (const double mean : means) {
        std::int64_t count = 0;
        if (tag == 1) {
            if (!take(bytes, at, count)) return invalid();
        } else {
            if (at >= bytes.size()) return invalid();
            count = static_cast<std::int64_t>(decode(bytes, at));
        }
        digest.add(mean, count);
    }
    return digest;
}

}  // namespace norvatek
