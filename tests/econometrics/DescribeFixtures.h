#pragma once
// A dataset whose series 1.. are the given columns with the given names (series 0 is the constant).

#include <memory>
#include <string>
#include <vector>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"

namespace norvatek::testing {

inline std::unique_ptr<VozazovStat_DIZO_dataset> namedDataset(const std::vector<std::vector<double>>& cols,
                                                              const std::vector<std::string>& names) {
    auto d = create_new_dataset(static_cast<std::int64_t>(cols.size()) + 1,
                                static_cast<std::int64_t>(cols[0].size()), 0);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        d->Z[i + 1] = cols[i];
        series_set_name(*d, static_cast<std::int64_t>(i) + 1, names[i]);
    }
    return d;
}

}  // namespace norvatek::testing
