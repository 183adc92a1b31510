#pragma once
// What the loaders that read stretches of a file side by side share: where to cut the text into stretches
// of whole lines, and the storage that turns the stretches' values into rows with few allocations.

#include "data/core/Instance.h"
#include "platform/Memory.h"
#include "platform/ParallelFor.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace norvatek {

using ValueStore = std::vector<double, platform::HugePageAllocator<double>>;

// The rows of a stretch, made in one block that also holds their values, one row after another: each row
// borrows its values from the block and is handed out as its own shared row that keeps the block alive.
// Two allocations per stretch instead of two per row.
struct RowBlock {
    ValueStore values;
    std::vector<Instance, platform::HugePageAllocator<Instance>> rows;

    // The block of `width` values per row taken from `values`; the rows listed in `weights` (row, weight;
    // in row order) get that weight, the others 1.
    static std::shared_ptr<RowBlock> make(ValueStore values, std::size_t rowCount, std::size_t width,
                                          const std::vector<std::pair<std::size_t, double>>& weights) {
        auto block = std::make_shared<RowBlock>();
        block->values = std::move(values);
        block->rows.resize(rowCount);
        auto weight = weights.begin();
        for (std::size_t r = 0; r < rowCount; ++r) {
            double w = 1.0;
            if (weight != weights.end() && weight->first == r) w = (weight++)->second;
            block->rows[r].instanceInBlock(w, std::span<double>(block->values.data() + r * width, width));
        }
        return block;
    }
};

// The values of one stretch of a load, one row after another. The stretches of a load share one block
// (see inOneBlock), each writing into its own room there, sized before it is read from a bound on its rows;
// a block per stretch ended, each, in a partly filled 2 MB page that was never advised for huge pages and
// was written 4 KB at a time, a fault each, where one block for them all has at most one such page. A
// stretch that reads more rows than its room holds (a bound counted from its line feeds falls short where
// other line ends end its rows) moves its rows to a block of its own, twice as large each time, and goes
// on there: no value is lost and none is written outside its room.
class StretchValues {
public:
    StretchValues() = default;

    // Rooms of roomRows[k] rows of `width` values each, one after another in one block that they share.
    static std::vector<StretchValues> inOneBlock(const std::vector<std::size_t>& roomRows,
                                                 std::size_t width) {
        std::size_t total = 0;
        for (const std::size_t rows : roomRows) total += rows;
        const std::size_t count = std::max<std::size_t>(total * width, 1);
        double* const data = platform::HugePageAllocator<double>().allocate(count);
        const std::shared_ptr<double> block(
            data, [count](double* p) { platform::HugePageAllocator<double>().deallocate(p, count); });
        std::vector<StretchValues> rooms(roomRows.size());
        std::size_t at = 0;
        for (std::size_t k = 0; k < roomRows.size(); ++k) {
            StretchValues& room = rooms[k];
            room.m_Block = block;
            room.m_Data = data + at * width;
            room.m_Capacity = width > 0 ? roomRows[k] : kUnbounded;
            room.m_Width = width;
            at += roomRows[k];
        }
        return rooms;
    }

    std::size_t rows() const { return m_Rows; }
    double* row(std::size_t r) { return m_Data + r * m_Width; }

    // Room for one more row after those held, its values unset.
    double* addRow() {
        if (m_Rows == m_Capacity) moveToOwnBlock();
        return row(m_Rows++);
    }
    void removeLastRow() { --m_Rows; }
    // No rows; the room stays.
    void clear() { m_Rows = 0; }

private:
    static constexpr std::size_t kUnbounded = static_cast<std::size_t>(-1);

    void moveToOwnBlock() {
        const std::size_t capacity = std::max<std::size_t>(2 * m_Capacity, 64);
        ValueStore own(capacity * m_Width);
        std::copy(m_Data, m_Data + m_Rows * m_Width, own.data());
        m_Own = std::move(own);
        m_Data = m_Own.data();
        m_Capacity = capacity;
    }

    std::shared_ptr<double> m_Block;  // the block shared with the load's other stretches
    ValueStore m_Own;                 // the stretch's own block, once its room was too small
    double* m_Data = nullptr;         // where its rows are
    std::size_t m_Capacity = 0;       // rows that fit there
    std::size_t m_Rows = 0;
    std::size_t m_Width = 0;
};

// The rows of stretches read side by side, their values as the stretches hold them, and the rows of them
// all in one list, made once every stretch is read: a stretch's rows alone are a little under 2 MB, never
// a huge page, and their first writing in a process took a fault every 4 KB. Each row borrows its values
// from its stretch and is handed out as its own shared row that keeps the whole alive.
class StretchRows {
public:
    struct Stretch {
        StretchValues values;
        std::vector<std::pair<std::size_t, double>> weights;  // (row, weight) in row order; the others 1
    };

    // Takes each stretch's values; the rows are made side by side on up to `cores` threads.
    static std::shared_ptr<StretchRows> make(std::vector<Stretch> stretches, std::size_t width, long cores) {
        auto made = std::shared_ptr<StretchRows>(new StretchRows);
        std::vector<std::size_t> firstRows;
        std::size_t total = 0;
        for (const Stretch& stretch : stretches) {
            firstRows.push_back(total);
            total += stretch.values.rows();
        }
        made->m_Stretches = std::move(stretches);
        made->m_Rows = platform::HugePageAllocator<Instance>().allocate(std::max<std::size_t>(total, 1));
        made->m_Count = total;
        const long count = static_cast<long>(made->m_Stretches.size());
        platform::parallelFor(0, count, count > 1 ? cores : 1, [&](long k) {
            Stretch& stretch = made->m_Stretches[static_cast<std::size_t>(k)];
            Instance* rows = made->m_Rows + firstRows[static_cast<std::size_t>(k)];
            auto weight = stretch.weights.cbegin();
            for (std::size_t r = 0; r < stretch.values.rows(); ++r) {
                double w = 1.0;
                if (weight != stretch.weights.cend() && weight->first == r) w = (weight++)->second;
                new (rows + r) Instance();
                rows[r].instanceInBlock(w, std::span<double>(stretch.values.row(r), width));
            }
        });
        return made;
    }

    StretchRows(const StretchRows&) = delete;
    StretchRows& operator=(const StretchRows&) = delete;
    ~StretchRows() {
        for (std::size_t r = 0; r < m_Count; ++r) m_Rows[r].~Instance();
        platform::HugePageAllocator<Instance>().deallocate(m_Rows, std::max<std::size_t>(m_Count, 1));
    }

    // Every stretch's rows, in the stretches' order.
    std::span<Instance> rows() { return {m_Rows, m_Count}; }

private:
    StretchRows() = default;
    std::vector<Stretch> m_Stretches;
    Instance* m_Rows = nullptr;
    std::size_t m_Count = 0;
};

// Positions just after a line feed, about `stride` bytes apart, starting with 0: the text between two is
// whole lines (a line feed is never part of a longer character), so each stretch can be checked as UTF-8
// on its own and may start a record.
inline std::vector<std::size_t> lineCuts(std::string_view body, std::size_t stride) {
    std::vector<std::size_t> cuts{0};
    for (std::size_t at = stride; at < body.size();) {
        const std::size_t lineEnd = body.find('\n', at);
        if (lineEnd == std::string_view::npos || lineEnd + 1 >= body.size()) break;
        cuts.push_back(lineEnd + 1);
        at = lineEnd + 1 + stride;
    }
    return cuts;
}

}  // namespace norvatek
