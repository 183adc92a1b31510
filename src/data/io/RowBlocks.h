#pragma once
// What the loaders that read stretches of a file side by side share: where to cut the text into stretches
// of whole lines, and the storage that turns each stretch's values into rows with two allocations.

#include "data/core/Instance.h"
#include "platform/Memory.h"

#include <cstddef>
#include <memory>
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
