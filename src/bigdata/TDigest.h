#pragma once
// The t-digest: a mergeable sketch of a distribution from which quantiles and the cumulative
// distribution are estimated. The digest keeps weighted centroids in ascending order of their means; a
// centroid may only grow while its weight stays within a bound that is small near the tails and large
// near the median, 2·n·q·(1 − q)/compression for a centroid centred on the fraction q of the total weight
// n. (Dunning and Ertl, "Computing extremely accurate quantiles using t-digests".)
//
// Added values wait in a buffer; when it is full (or when the digest is read) the buffer is sorted and
// merged with the centroids in one ascending pass, in which each value or centroid joins the centroid
// before it while the bound allows and otherwise starts a new one. Merging digests is the same pass over
// all their centroids. Nothing is drawn at random: the same values in the same order give the same
// centroids on any thread or machine. Readers that are const flush the buffer first, so one digest is
// never read from two threads at once.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace norvatek {

class TDigest {
public:
    struct Centroid {
        double mean = 0;
        std::int64_t count = 0;
        std::vector<double> data;  // the raw values it absorbed, when the digest records them
    };

    TDigest();  // compression 10, empty
    // `compression`, and `gen`, a seed the digest keeps and hands on to merged digests.
    TDigest(double compression, std::int64_t gen);

    void setCompression(double compression) { m_compression = compression; }
    double compression() const { return m_compression; }
    std::int64_t gen() const { return m_gen; }
    void setGen(std::int64_t gen) { m_gen = gen; }

    // Keeps the raw values of every centroid; returns the digest itself.
    TDigest& recordAllData();
    bool recordsAllData() const { return m_recordAllData; }

    void add(double x) { add(x, 1); }
    // x with the whole-number weight w (a weight below 1 adds nothing).
    void add(double x, std::int64_t w) {
        if (w == 1 && !m_slowBuffer) {
            m_buffer.push_back(x);
            ++m_count;
            if (m_buffer.size() >= m_bufferCapacity) flush();
            return;
        }
        addWeighted(x, w, nullptr);
    }
    void addDigest(const TDigest& other);
    // A new digest holding all of `digests`, with the first one's seed and recording; nothing (after an
    // alert) for an empty list.
    static std::optional<TDigest> merge(double compression, std::span<const TDigest* const> digests);
    // Merges the buffer and runs one more merging pass over the centroids.
    void compress();

    // The estimated value at quantile q (0..1); NaN with fewer than two centroids.
    double quantile(double q) const;
    // The estimated fraction of the weight at or below x (not clamped).
    double cdf(double x) const;

    std::int64_t size() const { return m_count; }
    std::int64_t centroidCount() const;
    // The centroids in ascending order.
    std::vector<Centroid> centroids() const;

    std::size_t byteSize() const { return 16 + 12 * static_cast<std::size_t>(centroidCount()); }
    std::size_t smallByteSize() const;
    void asBytes(std::vector<std::uint8_t>& buffer) const;
    void asSmallBytes(std::vector<std::uint8_t>& buffer) const;
    // Seven bits a byte, least significant first, 0x80 on every byte but the last. At most six bytes: a
    // value from 2^42 up is cut after its sixth byte, with no last byte, after an alert.
    static void encode(std::vector<std::uint8_t>& buffer, std::uint64_t n);
    // Reads one integer of at most five bytes at `position` and moves past it; the value gathered so far
    // after an alert when the bytes end or a fifth byte still has 0x80 set. Counts from 2^35 up therefore
    // encode but do not decode.
    static std::uint64_t decode(std::span<const std::uint8_t> bytes, std::size_t& position);
    // A digest holding the centroids of either encoding as they were written (with seed `gen`), or
    // nothing after an alert when the bytes are not such an encoding.
    static std::optional<TDigest> fromBytes(std::span<const std::uint8_t> bytes, std::int64_t gen = 0);

    static double interpolate(double x, double x0, double x1) { return (x - x0) / (x1 - x0); }

private:
    // Centroids, or values waiting to be merged, as parallel arrays (data only when recording).
    struct Run {
        std::vector<double> means;
        std::vector<std::int64_t> counts;
        std::vector<std::vector<double>> data;
        std::size_t size() const { return means.size(); }
        void clear();
    };

    void addWeighted(double x, std::int64_t w, const std::vector<double>* data);
    // Moves the buffer into `m_slowBuffer`'s form: values with weights (and data).
    void makeBufferWeighted();
    void flush() const;
    // The merging pass over the centroids and ascending `means` with their `counts` (1 each when empty)
    // and, when recording, their `data` (each mean alone when there is none).
    void mergeSorted(std::span<const double> means, std::span<const std::int64_t> counts,
                     std::vector<std::vector<double>>* data) const;

    std::int64_t m_gen = 0;
    double m_compression = 10.0;
    std::int64_t m_count = 0;
    bool m_recordAllData = false;
    std::size_t m_bufferCapacity;
    // Unit-weight values in `m_buffer` while `m_slowBuffer` is false; weighted or recorded ones (and
    // those before them) in `m_pending` once it is true.
    mutable bool m_slowBuffer = false;
    mutable std::vector<double> m_buffer;
    mutable Run m_pending;
    mutable Run m_centroids;
    mutable Run m_spare;  // the arrays of the centroids before the last pass, reused by the next
};

}  // namespace norvatek
