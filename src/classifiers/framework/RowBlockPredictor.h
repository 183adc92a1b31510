#pragma once
// The ability to score a block of rows in one call, into one array the caller owns: no list is made for
// each row, and work that every row repeats is done once for the block. Taken only by learners that offer
// it (ask with dynamic_cast); each row's answer is the very distribution distributionForInstance gives.
//
// A learner may leave any row to distributionForInstance (a row its block work does not cover, or one whose
// prediction alerts): it then scores the rows before it and says how many. forEachDistribution walks rows
// that way, block by block, asking the row left over on its own.

#include "classifiers/framework/Classifier.h"
#include "data/core/Instance.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace norvatek {

class RowBlockPredictor {
public:
    // The most rows one call scores.
    static constexpr std::size_t kBlockRows = 64;

    virtual ~RowBlockPredictor() = default;
    // The length of every distribution the model gives now (0 without a model).
    virtual std::size_t distributionWidth() const = 0;
    // Scores rows[0], rows[1], ... (at most kBlockRows) into out, distributionWidth() entries a row, up to the
    // first row it leaves to distributionForInstance; answers the number of rows scored.
    virtual std::size_t distributionsForRows(std::span<const Instance* const> rows, double* out) = 0;
};

// Calls visit(i, distribution) for every row i of `count` in order, each distribution the one
// classifier.distributionForInstance(*row(i)) gives (empty when it gives none), in blocks through the
// classifier's RowBlockPredictor where it has one. `before(i)` runs ahead of any work on row i and on a
// block starting at i (a stop request may throw there).
template <class Row, class Visit, class Before>
void forEachDistribution(Classifier& classifier, std::size_t count, Row&& row, Visit&& visit, Before&& before) {
    auto* blocks = dynamic_cast<RowBlockPredictor*>(&classifier);
    std::array<const Instance*, RowBlockPredictor::kBlockRows> pointers{};
    std::vector<double> scores;
    for (std::size_t i = 0; i < count;) {
        before(i);
        if (blocks) {
            const std::size_t width = blocks->distributionWidth();
            const std::size_t size = std::min(RowBlockPredictor::kBlockRows, count - i);
            for (std::size_t r = 0; r < size; ++r) pointers[r] = &row(i + r);
            scores.resize(size * width);
            const std::size_t done = blocks->distributionsForRows(std::span(pointers.data(), size), scores.data());
            for (std::size_t r = 0; r < done; ++r)
                visit(i + r, std::span<const double>(scores.data() + r * width, width));
            i += done;
            if (done == size) continue;
        }
        const auto distribution = classifier.distributionForInstance(row(i));
        visit(i, distribution ? std::span<const double>(*distribution) : std::span<const double>());
        ++i;
    }
}

}  // namespace norvatek
