#include "bigdata/TDigest.h"

#include "bigdata/Messages.h"
#include "platform/Alert.h"

#include <algorithm>
#include <utility>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace norvatek {

namespace {

// Enough values per merging pass that the pass over the centroids (a few hundred to a few thousand)
// costs little beside the sort of the buffer.
std::size_t bufferCapacityFor(double compression) {
    const double wanted = 40 * (std::isfinite(compression) ? compression : 0);
    return static_cast<std::size_t>(std::clamp(wanted, 4096.0, 262144.0));
}

// The bits of a double as an unsigned integer in the same order as the values (negatives reversed),
// so that sorting the keys sorts the values; NaNs go to the ends instead of breaking the order.
std::uint64_t orderKey(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) ? ~bits : bits | sign;
}

double fromOrderKey(std::uint64_t key) {
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return std::bit_cast<double>((key & sign) ? key & ~sign : ~key);
}

// Sorts finite values by spreading them over buckets of equal width between the least and the largest (a
// bucket's number never falls as the value grows: the subtraction, the product and the truncation all keep
// the order), then each bucket's keys by insertion: one pass to count and one to place where the radix sort
// makes eight, for values spread over their range as most data are. False, with the values as they were,
// when some value is not finite, all are equal, or a bucket would hold more than a few dozen (values
// crowded together among far ones), which the radix sort then takes.
bool sortByBuckets(std::vector<double>& values) {
    const std::size_t n = values.size();
    double low = values[0], high = values[0];
    bool finite = true;
    for (const double x : values) {
        low = std::min(low, x);
        high = std::max(high, x);
        finite = finite && std::isfinite(x);
    }
    // About one bucket a value: most buckets then hold one or none, and the insertions (each a comparison
    // the processor cannot foresee) are few.
    const std::size_t buckets = std::min(std::bit_floor(n), std::size_t{1} << 16);
    const double scale = static_cast<double>(buckets) / (high - low);
    if (!finite || !(high > low) || !std::isfinite(scale)) return false;
    thread_local std::vector<std::uint32_t> counts;
    thread_local std::vector<std::uint64_t> keys;
    thread_local std::vector<std::uint16_t> bucketOf;
    counts.assign(buckets + 1, 0);
    keys.resize(n);
    bucketOf.resize(n);
    const auto last = static_cast<double>(buckets - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<std::uint16_t>(std::min((values[i] - low) * scale, last));
        bucketOf[i] = b;
        ++counts[b + 1];
    }
    constexpr std::uint32_t kMostInBucket = 48;
    for (std::size_t b = 1; b <= buckets; ++b) {
        if (counts[b] > kMostInBucket) return false;
        counts[b] += counts[b - 1];
    }
    for (std::size_t i = 0; i < n; ++i) keys[counts[bucketOf[i]]++] = orderKey(values[i]);
    // The buckets are in order: one insertion pass over them all moves each key within its bucket only, and
    // asks at every key one question whose answer is nearly always the same.
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint64_t key = keys[i];
        if (keys[i - 1] <= key) continue;
        std::size_t j = i;
        for (; j > 0 && keys[j - 1] > key; --j) keys[j] = keys[j - 1];
        keys[j] = key;
    }
    for (std::size_t i = 0; i < n; ++i) values[i] = fromOrderKey(keys[i]);
    return true;
}

// Sorts the values ascending: by buckets where they allow it, else a least-significant-digit radix sort on
// their keys, one byte a pass, skipping the bytes that all keys share (the sign and high exponent bits of
// most data). The arrays belong to the thread, so that the many small digests of a job allocate nothing per
// sort.
void sortValues(std::vector<double>& values) {
    const std::size_t n = values.size();
    if (n < 256) {
        std::sort(values.begin(), values.end(), [](double a, double b) { return orderKey(a) < orderKey(b); });
        return;
    }
    if (sortByBuckets(values)) return;
    thread_local std::vector<std::uint64_t> keys, scratch;
    keys.resize(n);
    scratch.resize(n);
    std::array<std::array<std::uint32_t, 256>, 8> histograms{};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = orderKey(values[i]);
        keys[i] = key;
        for (int b = 0; b < 8; ++b) ++histograms[static_cast<std::size_t>(b)][(key >> (8 * b)) & 0xFF];
    }
    for (int b = 0; b < 8; ++b) {
        auto& counts = histograms[static_cast<std::size_t>(b)];
        if (counts[(keys[0] >> (8 * b)) & 0xFF] == n) continue;
        std::uint32_t offset = 0;
        for (auto& c : counts) offset += std::exchange(c, offset);
        for (std::size_t i = 0; i < n; ++i) scratch[counts[(keys[i] >> (8 * b)) & 0xFF]++] = keys[i];
        keys.swap(scratch);
    }
    for (std::size_t i = 0; i < n; ++i) values[i] = fromOrderKey(keys[i]);
}

// The ascending order of `means` as positions, equal means in their given order.
std::vector<std::uint32_t> ascendingOrder(const std::vector<double>& means) {
    struct Entry {
        std::uint64_t key;
        std::uint32_t at;
    };
    std::vector<Entry> entries(means.size());
    for (std::size_t i = 0; i < means.size(); ++i) entries[i] = {orderKey(means[i]), static_cast<std::uint32_t>(i)};
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key || (a.key == b.key && a.at < b.at); });
    std::vector<std::uint32_t> order(means.size());
    for (std::size_t i = 0; i < means.size(); ++i) order[i] = entries[i].at;
    return order;
}

}  // namespace

void TDigest::Run::clear() {
    means.clear();
    counts.clear();
    data.clear();
}

TDigest::TDigest() : m_bufferCapacity(bufferCapacityFor(m_compression)) {}

TDigest::TDigest(double compression, std::int64_t gen)
    : m_gen(gen), m_compression(compression), m_bufferCapacity(bufferCapacityFor(compression)) {}

TDigest& TDigest::recordAllData() {
    flush();
    makeBufferWeighted();
    m_recordAllData = true;
    // Centroids made before recording started hold no values of their own yet.
    m_centroids.data.resize(m_centroids.size());
    return *this;
}

void TDigest::makeBufferWeighted() {
    if (m_slowBuffer) return;
    m_slowBuffer = true;
    for (const double x : m_buffer) {
        m_pending.means.push_back(x);
        m_pending.counts.push_back(1);
        if (m_recordAllData) m_pending.data.push_back({x});
    }
    m_buffer.clear();
}

void TDigest::addWeighted(double x, std::int64_t w, const std::vector<double>* data) {
    if (w < 1) return;
    makeBufferWeighted();
    m_pending.means.push_back(x);
    m_pending.counts.push_back(w);
    if (m_recordAllData) m_pending.data.push_back(data ? *data : std::vector<double>{x});
    m_count += w;
    if (m_pending.size() >= m_bufferCapacity) flush();
}

void TDigest::flush() const {
    if (!m_slowBuffer) {
        if (m_buffer.empty()) return;
        sortValues(m_buffer);
        mergeSorted(m_buffer, {}, nullptr);
        m_buffer.clear();
        return;
    }
    if (m_pending.size() == 0) return;
    Run sorted;
    const auto order = ascendingOrder(m_pending.means);
    sorted.means.reserve(order.size());
    sorted.counts.reserve(order.size());
    for (const std::uint32_t i : order) {
        sorted.means.push_back(m_pending.means[i]);
        sorted.counts.push_back(m_pending.counts[i]);
        if (m_recordAllData) sorted.data.push_back(std::move(m_pending.data[i]));
    }
    m_pending.clear();
    m_slowBuffer = m_recordAllData;
    mergeSorted(sorted.means, sorted.counts, m_recordAllData ? &sorted.data : nullptr);
}

// One ascending walk over the centroids and the sorted values together: each joins the centroid before
// it when their combined weight stays within the bound at the combined centroid's centre, else it starts
// a new centroid. Equal means take the older centroid first. The walk fills centroids up to the bound,
// where insertion one value at a time left them about half full, so the bound is 2·n·q·(1 − q)/compression:
// as many centroids for a compression as before, and the same accuracy.
void TDigest::mergeSorted(std::span<const double> means, std::span<const std::int64_t> counts,
                          std::vector<std::vector<double>>* data) const {
    Run merged = std::move(m_spare);
    merged.clear();
    const double total = static_cast<double>(m_count);
    const double scale = 2 / (total * m_compression);
    double before = 0;  // the weight of the closed centroids
    const auto take = [&](double x, std::int64_t w, std::vector<double>* values) {
        if (!merged.means.empty()) {
            const std::int64_t combined = merged.counts.back() + w;
            const double centre = before + static_cast<double>(combined) * 0.5;
            if (static_cast<double>(combined) <= scale * centre * (total - centre)) {
                double& mean = merged.means.back();
                // A weight of 1 multiplies by 1, which changes nothing: the step waits for the division alone.
                mean += (w == 1 ? x - mean : (x - mean) * static_cast<double>(w)) / static_cast<double>(combined);
                merged.counts.back() = combined;
                if (m_recordAllData) merged.data.back().insert(merged.data.back().end(), values->begin(), values->end());
                return;
            }
            before += static_cast<double>(merged.counts.back());
        }
        merged.means.push_back(x);
        merged.counts.push_back(w);
        if (m_recordAllData) merged.data.push_back(std::move(*values));
    };
    std::vector<double> single;
    const auto takeNew = [&](std::size_t i) {
        std::vector<double>* values = nullptr;
        if (m_recordAllData) {
            if (data) {
                values = &(*data)[i];
            } else {
                single = {means[i]};
                values = &single;
            }
        }
        take(means[i], counts.empty() ? 1 : counts[i], values);
    };
    std::size_t a = 0, b = 0;
    const std::size_t na = m_centroids.size(), nb = means.size();
    while (a < na || b < nb) {
        if (b == nb || (a < na && orderKey(m_centroids.means[a]) <= orderKey(means[b]))) {
            take(m_centroids.means[a], m_centroids.counts[a], m_recordAllData ? &m_centroids.data[a] : nullptr);
            ++a;
        } else {
            takeNew(b++);
        }
    }
    m_spare = std::move(m_centroids);
    m_centroids = std::move(merged);
}

void TDigest::compress() {
    flush();
    Run all = std::move(m_centroids);
    m_centroids = {};
    mergeSorted(all.means, all.counts, m_recordAllData ? &all.data : nullptr);
}

std::int64_t TDigest::centroidCount() const {
    flush();
    return static_cast<std::int64_t>(m_centroids.size());
}

std::vector<TDigest::Centroid> TDigest::centroids() const {
    flush();
    std::vector<Centroid> out(m_centroids.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].mean = m_centroids.means[i];
        out[i].count = m_centroids.counts[i];
        if (m_recordAllData) out[i].data = m_centroids.data[i];
    }
    return out;
}

void TDigest::addDigest(const TDigest& other) {
    other.flush();
    const Run& from = other.m_centroids;
    for (std::size_t i = 0; i < from.size(); ++i)
        addWeighted(from.means[i], from.counts[i], other.m_recordAllData ? &from.data[i] : nullptr);
}

std::optional<TDigest> TDigest::merge(double compression, std::span<const TDigest* const> digests) {
    if (digests.empty()) {
        platform::alert(bigdatamsg::kCannotMergeNone, bigdatamsg::kDigestErrorText);
        return std::nullopt;
    }
    TDigest result(compression, digests.front()->gen());
    if (digests.front()->m_recordAllData) result.recordAllData();
    std::size_t centroids = 0;
    for (const TDigest* digest : digests) centroids += static_cast<std::size_t>(digest->centroidCount());
    // All centroids in one merging pass, however many digests there are, gathered in lists that have
    // their room from the start instead of copying what they hold at each doubling.
    result.m_bufferCapacity = std::max(result.m_bufferCapacity, centroids + 1);
    result.makeBufferWeighted();
    result.m_pending.means.reserve(centroids);
    result.m_pending.counts.reserve(centroids);
    if (result.m_recordAllData) result.m_pending.data.reserve(centroids);
    for (const TDigest* digest : digests) result.addDigest(*digest);
    result.flush();
    result.m_bufferCapacity = bufferCapacityFor(compression);
    return result;
}

namespace {

struct Span {
    double left, mean, right;
};

// The half gaps to the neighbours of centroid i (of at least two), an end centroid taking its one gap on
// both sides.
Span span(const std::vector<double>& means, std::size_t i) {
    const double mean = means[i];
    const std::size_t last = means.size() - 1;
    const double right = (i < last ? means[i + 1] - mean : mean - means[i - 1]) / 2;
    const double left = (i > 0 ? mean - means[i - 1] : means[i + 1] - mean) / 2;
    return {left, mean, right};
}

}  // namespace

// Within a centroid of weight c, covering the weight from t to t + c, the value runs linearly from its mean
// less half the gap to the centroid before it to its mean plus half the gap to the one after it (the end
// centroids take their one gap on both sides). quantile and cdf are inverses of each other on that model.
double TDigest::quantile(double q) const {
    flush();
    const auto& means = m_centroids.means;
    const auto& counts = m_centroids.counts;
    if (means.size() <= 1) {
        platform::alert(bigdatamsg::kDigestError, bigdatamsg::kQuantileEstimateError);
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double Q = q * static_cast<double>(m_count);
    double t = 0;
    const std::size_t last = means.size() - 1;
    for (std::size_t i = 0; i < means.size(); ++i) {
        const auto [left, mean, right] = span(means, i);
        const double c = static_cast<double>(counts[i]);
        if (t + c >= Q || i == last) return mean - left + (left + right) * (Q - t) / c;
        t += c;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

double TDigest::cdf(double x) const {
    flush();
    const auto& means = m_centroids.means;
    const auto& counts = m_centroids.counts;
    if (means.empty()) return std::numeric_limits<double>::quiet_NaN();
    if (means.size() == 1) return x < means[0] ? 0.0 : 1.0;
    double r = 0;
    for (std::size_t i = 0; i < means.size(); ++i) {
        const auto [left, mean, right] = span(means, i);
        const double c = static_cast<double>(counts[i]);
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
    constexpr int kMostContinued = 6;
    int continued = 0;
    while (n >= 0x80) {
        buffer.push_back(static_cast<std::uint8_t>((n & 0x7F) | 0x80));
        n >>= 7;
        if (++continued == kMostContinued) {
            platform::alert(bigdatamsg::kDigestError, bigdatamsg::kByteGreaterThanSix);
            return;
        }
    }
    buffer.push_back(static_cast<std::uint8_t>(n));
}

std::uint64_t TDigest::decode(std::span<const std::uint8_t> bytes, std::size_t& position) {
    constexpr int kMostBytes = 5;
    std::uint64_t value = 0;
    for (int read = 0; position < bytes.size(); ++read) {
        const std::uint8_t b = bytes[position++];
        value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * read);
        if (!(b & 0x80)) return value;
        if (read + 1 == kMostBytes) break;
    }
    platform::alert(bigdatamsg::kDigestError, bigdatamsg::kInvalidBuffer);
    return value;
}

void TDigest::asBytes(std::vector<std::uint8_t>& buffer) const {
    flush();
    put<std::int64_t>(buffer, 1);
    put<double>(buffer, m_compression);
    put<std::int64_t>(buffer, static_cast<std::int64_t>(m_centroids.size()));
    for (const double mean : m_centroids.means) put<double>(buffer, mean);
    for (const std::int64_t count : m_centroids.counts) put<std::int64_t>(buffer, count);
}

void TDigest::asSmallBytes(std::vector<std::uint8_t>& buffer) const {
    flush();
    put<std::int64_t>(buffer, 2);
    put<double>(buffer, m_compression);
    put<std::int64_t>(buffer, static_cast<std::int64_t>(m_centroids.size()));
    double previous = 0;
    for (const double mean : m_centroids.means) {
        put<double>(buffer, mean - previous);
        previous = mean;
    }
    for (const std::int64_t count : m_centroids.counts) encode(buffer, static_cast<std::uint64_t>(count));
}

std::size_t TDigest::smallByteSize() const {
    std::vector<std::uint8_t> buffer;
    asSmallBytes(buffer);
    return buffer.size();
}

// The centroids come back as they were written, without another merging pass. Bytes whose means do not
// ascend or whose counts are not positive were not written by a digest and are refused.
std::optional<TDigest> TDigest::fromBytes(std::span<const std::uint8_t> bytes, std::int64_t gen) {
    std::size_t at = 0;
    std::int64_t tag = 0, n = 0;
    double compression = 0;
    const auto invalid = [] {
        platform::alert(bigdatamsg::kDigestError, bigdatamsg::kInvalidSerializedHistogram);
        return std::nullopt;
    };
    if (!take(bytes, at, tag) || (tag != 1 && tag != 2)) return invalid();
    if (!take(bytes, at, compression) || !(compression > 0) || !std::isfinite(compression) ||
        !take(bytes, at, n) || n < 0 ||
        static_cast<std::uint64_t>(n) > bytes.size() / 8)
        return invalid();
    TDigest digest(compression, gen);
    Run& run = digest.m_centroids;
    run.means.resize(static_cast<std::size_t>(n));
    run.counts.resize(static_cast<std::size_t>(n));
    double previous = 0;
    for (std::size_t i = 0; i < run.means.size(); ++i) {
        double& mean = run.means[i];
        if (!take(bytes, at, mean)) return invalid();
        if (tag == 2) mean = previous + mean;  // differences summed into means
        if (std::isnan(mean) || (i > 0 && mean < previous)) return invalid();
        previous = mean;
    }
    for (auto& count : run.counts) {
        if (tag == 1) {
            if (!take(bytes, at, count)) return invalid();
        } else {
            if (at >= bytes.size()) return invalid();
            count = static_cast<std::int64_t>(decode(bytes, at));
        }
        if (count < 1 || digest.m_count > std::numeric_limits<std::int64_t>::max() - count) return invalid();
        digest.m_count += count;
    }
    return digest;
}

}  // namespace norvatek
