// Series operations of the econometric dataset record.

#include <algorithm>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

// Series calls that change a record come here first: auxiliary 2 marks data on loan from
// elsewhere, which must stay as it is, so the caller logs and answers E_DATA.
bool refuseBorrowedSeries(const VozazovStat_DIZO_dataset& dset) {
    if (dset.auxiliary != 2) return false;
    platform::logError("*** Internal error: modifying borrowed data");
    return true;
}

}  // namespace

// Lengthens the name table, and the info table when there is one, to v0 + k entries; each new info
// entry is initialised here. dset.v is left alone, since the caller raises it once everything has
// succeeded.
EngineError dataset_expand_varinfo(std::int64_t v0, std::int64_t k, VozazovStat_DIZO_dataset& dset) {
    if (!dset.varname) return E_ALLOC;
    dset.varname->resize(static_cast<std::size_t>(v0 + k));
    if (dset.varinfo) {
        dset.varinfo->resize(static_cast<std::size_t>(v0 + k));
        for (std::int64_t i = v0; i < v0 + k; ++i) dizo_varinfo_init((*dset.varinfo)[static_cast<std::size_t>(i)]);
    }
    return E_OK;
}

// The storage grows first, then names and info, and dset.v last, so a failure can cut Z back to v0
// and leave the count true. With k == 1 a given x is moved in and must already hold n values; with
// a larger k it is ignored.
EngineError real_add_series(std::int64_t k, std::vector<double>* x, VozazovStat_DIZO_dataset& dset) {
    if (k <= 0) return E_OK;
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(dset.n, 0));
    const std::int64_t v0 = dset.v;
    if (k == 1 && x)
        dset.Z.push_back(std::move(*x));
    else
        for (std::int64_t i = 0; i < k; ++i) dset.Z.emplace_back(n);
    if (const auto err = dataset_expand_varinfo(v0, k, dset)) {
        dset.Z.resize(static_cast<std::size_t>(v0));
        return err;
    }
    dset.v += k;
    return E_OK;
}

EngineError dataset_add_series(VozazovStat_DIZO_dataset& dset, std::int64_t k) {
    if (refuseBorrowedSeries(dset)) return E_DATA;
    // Taken before the call because real_add_series raises dset.v; the new series are v0 up to the
    // new count.
    const std::int64_t v0 = dset.v;
    if (const auto err = real_add_series(k, nullptr, dset)) return err;
    for (std::int64_t i = v0; i < dset.v; ++i) std::fill(dset.Z[static_cast<std::size_t>(i)].begin(), dset.Z[static_cast<std::size_t>(i)].end(), 0.0);
    return E_OK;
}

// The new series is the last in Z, and it is filled with NA rather than NaN because na() compares
// exactly.
EngineError dataset_add_NA_series(VozazovStat_DIZO_dataset& dset) {
    if (refuseBorrowedSeries(dset)) return E_DATA;
    if (const auto err = real_add_series(1, nullptr, dset)) return err;
    auto& series = dset.Z.back();
    std::fill(series.begin(), series.end(), NA);
    return E_OK;
}

}  // namespace norvatek
