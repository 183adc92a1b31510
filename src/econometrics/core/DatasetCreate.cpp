// Creation, observation information, markers and release of the econometric dataset record.

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "platform/Log.h"
#include "platform/Memory.h"

namespace norvatek {

std::unique_ptr<VozazovStat_DIZO_dataset> datainfo_new() { return std::make_unique<VozazovStat_DIZO_dataset>(); }

void datainfo_init(VozazovStat_DIZO_dataset& dset) {
    dset.v = 0;
    dset.n = 0;
    dset.pd = 1;
    dset.structure = CROSS_SECTION;
    dset.sd0 = 1.0;
    dset.t1 = 0;
    dset.t2 = 0;
    dset.stobs.clear();
    dset.endobs.clear();
    dset.Z.clear();
    dset.borrowed.clear();
    dset.varname.reset();
    dset.varinfo.reset();
    dset.S.reset();
    dset.markers = 0;
    dset.descrip.reset();
    dset.submask.reset();
    dset.restriction.reset();
    dset.padmask.reset();
    dset.pantime.reset();
    dset.auxiliary = 0;
}

int allocate_Z(VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    if (!dset.Z.empty()) platform::logError("*** error: allocate_Z called with non-nil Z");
    const auto v = static_cast<std::size_t>(std::max<std::int64_t>(dset.v, 0));
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(dset.n, 0));
    dset.Z.assign(v, {});
    dset.borrowed.clear();
    if (opt & DSET_BORROWED) {
        if (v > 0) dset.Z[0].assign(n, 1.0);
        dset.borrowed.assign(v, {});
        return 0;
    }
    // Series of millions of values take a few page faults each, not one per 4 kB, and have their pages
    // all at once, on a few threads, before they are filled.
    std::vector<std::vector<double>*> series;
    for (auto& values : dset.Z) series.push_back(&values);
    platform::clearPopulated(series, n);
    for (std::size_t i = 0; i < v; ++i) dset.Z[i].assign(n, i == 0 ? 1.0 : NA);
    return 0;
}

int dataset_allocate_varnames(VozazovStat_DIZO_dataset& dset) {
    dset.varname.emplace();
    dset.varname->reserve(static_cast<std::size_t>(std::max<std::int64_t>(dset.v, 1)));
    dset.varname->push_back("const");
    dset.varinfo.emplace(static_cast<std::size_t>(std::max<std::int64_t>(dset.v, 0)));
    for (auto& info : *dset.varinfo) dizo_varinfo_init(info);
    if (dset.v > 0) (*dset.varinfo)[0].label = "auto-generated constant";
    return 0;
}

int start_new_Z(VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    if (const int err = allocate_Z(dset, opt)) return err;
    dset.t1 = 0;
    dset.t2 = dset.n - 1;
    if (opt & DSET_NO_NAMES) {
        dset.varname.reset();
        dset.varinfo.reset();
    } else {
        dataset_allocate_varnames(dset);
    }
    dset.S.reset();
    dset.markers = 0;
    dset.descrip.reset();
    dset.submask.reset();
    dset.restriction.reset();
    dset.padmask.reset();
    dset.pantime.reset();
    return 0;
}

std::unique_ptr<VozazovStat_DIZO_dataset> real_create_new_dataset(std::int64_t v, std::int64_t n, std::int32_t opt) {
    auto dset = datainfo_new();
    dset->v = v;
    dset->n = n;
    if (start_new_Z(*dset, opt) != 0) return nullptr;
    if ((opt & DSET_MARKERS) && dataset_allocate_obs_markers(*dset) != 0) return nullptr;
    dataset_obs_info_default(*dset);
    return dset;
}

std::unique_ptr<VozazovStat_DIZO_dataset> create_new_dataset(std::int64_t v, std::int64_t n, int markers) {
    return real_create_new_dataset(v, n, markers ? DSET_MARKERS : 0);
}

std::unique_ptr<VozazovStat_DIZO_dataset> create_auxiliary_dataset(std::int64_t v, std::int64_t n, std::int32_t opt) {
    auto dset = real_create_new_dataset(v, n, opt);
    if (dset) dset->auxiliary = (opt & DSET_BORROWED) ? 2 : 1;
    return dset;
}

void dataset_obs_info_default(VozazovStat_DIZO_dataset& dset) {
    dset.stobs = "1";
    dset.endobs = fmt::format("{}", dset.n);
    dset.sd0 = 1.0;
    dset.pd = 1;
    dset.structure = CROSS_SECTION;
}

void copy_dataset_obs_info(VozazovStat_DIZO_dataset& dset, const VozazovStat_DIZO_dataset& src) {
    dset.stobs = src.stobs;
    dset.endobs = src.endobs;
    dset.sd0 = src.sd0;
    dset.pd = src.pd;
    dset.structure = src.structure;
}

int dataset_allocate_obs_markers(VozazovStat_DIZO_dataset& dset) {
    if (!dset.S) {
        dset.S.emplace();
        dset.S->reserve(static_cast<std::size_t>(std::max<std::int64_t>(dset.n, 0)));
    }
    dset.markers = 1;
    return 0;
}

void dataset_destroy_obs_markers(VozazovStat_DIZO_dataset& dset) {
    if (!dset.S) return;
    dset.S.reset();
    dset.markers = 0;
}

int reallocate_markers(VozazovStat_DIZO_dataset& dset, std::int64_t n) {
    if (!dset.S) dset.S.emplace();
    if (static_cast<std::int64_t>(dset.S->size()) < n) dset.S->resize(static_cast<std::size_t>(n));
    return 0;
}

void free_Z(VozazovStat_DIZO_dataset& dset) {
    dset.Z.clear();
    dset.borrowed.clear();
}

void free_varinfo(VozazovStat_DIZO_dataset& dset, std::int64_t v) {
    if (dset.varinfo && v >= 0 && v < static_cast<std::int64_t>(dset.varinfo->size()))
        (*dset.varinfo)[static_cast<std::size_t>(v)].st.reset();
}

}  // namespace norvatek
