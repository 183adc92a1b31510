#pragma once
// The order in which the simplex's ratio test takes its candidate rows: the smallest ratio first, the first in
// the list among equal ratios, and the last of the list moved into the place of the row taken. A scan of the
// list for each row taken finds that order at a cost that grows with the square of the list; this heap of the
// list's places, keyed by (ratio, place), yields the same rows in the same order at a logarithmic cost each.
// The ratios must be free of NaN (no ordering holds one). The heap's arrays are kept from one list to the
// next, so that a solver that reuses one allocates only while its lists grow.

#include <cstdint>
#include <vector>

namespace norvatek {

class SmallestRatioOrder {
public:
    // Takes over the list ratio[0..count) (its entries are moved as rows are taken).
    void start(double* ratio, std::int64_t count) {
        m_ratio = ratio;
        m_count = count;
        m_heap.resize(static_cast<std::size_t>(count));
        m_place.resize(static_cast<std::size_t>(count));
        for (std::int64_t p = 0; p < count; ++p) put(p, p);
        for (std::int64_t i = count / 2 - 1; i >= 0; --i) siftDown(i);
    }
    std::int64_t size() const { return m_count; }
    // The next row of `rows`, the caller's list beside the ratios; the last entry of both lists then moves
    // into its place, as the scan's caller moves it.
    template <class Row>
    Row take(Row* rows) {
        const std::int64_t best = m_heap[0];
        const std::int64_t last = m_count - 1;  // the last place of the list, and the last node of the heap
        const Row row = rows[best];
        put(0, m_heap[static_cast<std::size_t>(last)]);
        --m_count;
        if (m_count > 0) siftDown(0);
        if (best != last) {
            // The last entry keeps its ratio at an earlier place: its key can only fall.
            m_ratio[best] = m_ratio[last];
            rows[best] = rows[last];
            const std::int64_t i = m_place[static_cast<std::size_t>(last)];
            put(i, best);
            siftUp(i);
        }
        return row;
    }

private:
    bool before(std::int64_t a, std::int64_t b) const {
        return m_ratio[a] < m_ratio[b] || (!(m_ratio[b] < m_ratio[a]) && a < b);
    }
    void put(std::int64_t i, std::int64_t p) {
        m_heap[static_cast<std::size_t>(i)] = p;
        m_place[static_cast<std::size_t>(p)] = i;
    }
    void siftUp(std::int64_t i) {
        const std::int64_t p = m_heap[static_cast<std::size_t>(i)];
        while (i > 0) {
            const std::int64_t parent = (i - 1) / 2;
            if (!before(p, m_heap[static_cast<std::size_t>(parent)])) break;
            put(i, m_heap[static_cast<std::size_t>(parent)]);
            i = parent;
        }
        put(i, p);
    }
    void siftDown(std::int64_t i) {
        const std::int64_t p = m_heap[static_cast<std::size_t>(i)];
        for (;;) {
            std::int64_t child = 2 * i + 1;
            if (child >= m_count) break;
            if (child + 1 < m_count &&
                before(m_heap[static_cast<std::size_t>(child + 1)], m_heap[static_cast<std::size_t>(child)]))
                ++child;
            if (!before(m_heap[static_cast<std::size_t>(child)], p)) break;
            put(i, m_heap[static_cast<std::size_t>(child)]);
            i = child;
        }
        put(i, p);
    }

    double* m_ratio = nullptr;
    std::int64_t m_count = 0;
    std::vector<std::int64_t> m_heap;   // places, the smallest key first
    std::vector<std::int64_t> m_place;  // the heap index of each place
};

}  // namespace norvatek
