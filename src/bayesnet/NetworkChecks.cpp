#include "bayesnet/NetworkChecks.h"

#include "bayesnet/Messages.h"
#include "platform/Index.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

long nodeOnCycle(const std::vector<std::vector<long>>& parents) {
    const std::size_t n = parents.size();
    // Take away nodes whose parents are all taken; what stays lies on a cycle or below one.
    std::vector<std::size_t> waiting(n, 0);
    std::vector<std::vector<std::size_t>> children(n);
    for (std::size_t i = 0; i < n; ++i)
        for (long p : parents[i]) {
            ++waiting[i];
            children[at(p)].push_back(i);
        }
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < n; ++i)
        if (waiting[i] == 0) ready.push_back(i);
    while (!ready.empty()) {
        const std::size_t node = ready.back();
        ready.pop_back();
        for (std::size_t child : children[node])
            if (--waiting[child] == 0) ready.push_back(child);
    }
    const auto left = std::find_if(waiting.begin(), waiting.end(), [](std::size_t w) { return w > 0; });
    if (left == waiting.end()) return -1;
    // Every node left has a parent left: walking up from one must come round to a node seen before, and
    // that node lies on a cycle.
    std::vector<char> seen(n, 0);
    std::size_t node = static_cast<std::size_t>(left - waiting.begin());
    while (!seen[node]) {
        seen[node] = 1;
        for (long p : parents[node])
            if (waiting[at(p)] > 0) {
                node = at(p);
                break;
            }
    }
    return static_cast<long>(node);
}

std::optional<std::string> tableFault(std::string_view node, const std::vector<double>& numbers, long rows,
                                      long values) {
    const long needed = rows * values;
    if (static_cast<long>(numbers.size()) < needed)
        return platform::stringWithFormat(bayesmsg::kTableTooShort, std::string(node),
                                          static_cast<long>(numbers.size()), needed);
    // Six printed decimals lose up to 5e-7 per entry.
    const double tolerance = std::max(1e-5, 5e-7 * static_cast<double>(values) + 1e-12);
    for (long j = 0; j < rows; ++j) {
        double sum = 0.0;
        for (long k = 0; k < values; ++k) {
            const double w = numbers[at(j * values + k)];
            if (!(w >= 0.0) || !std::isfinite(w))
                return platform::stringWithFormat(bayesmsg::kTableEntry, std::string(node), j + 1, w);
            sum += w;
        }
        if (std::fabs(sum - 1.0) > tolerance)
            return platform::stringWithFormat(bayesmsg::kTableRowSum, std::string(node), j + 1, sum);
    }
    return std::nullopt;
}

}  // namespace norvatek
