// Creation, observation information, markers and release of the econometric dataset record.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "platform/Log.h"
#include "platform/Memory.h"

namespace norvatek {

std::unique_ptr<VozazovStat_DIZO_dataset> datainfo_new() { return std::make_unique<VozazovStat_DIZO_dataset>(); }

// Brings a record back to its empty state. The row array is only let go of, not freed, since the
// record holds just a pointer to it.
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
    dset.rows = nullptr;
    dset.rowColumn.clear();
    dset.rowFacts.clear();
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

// Needs v, n and, for a dataset over rows, rowColumn to be set already. Negative sizes count as
// zero. A Z that is not empty is logged and then replaced.
int allocate_Z(VozazovStat_DIZO_dataset& dset, std::int32_t opt) {
    if (!dset.Z.empty()) platform::logError("*** error: allocate_Z called with non-nil Z");
    const auto v = static_cast<std::size_t>(std::max<std::int64_t>(dset.v, 0));
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(dset.n, 0));
    dset.Z.assign(v, {});
    dset.borrowed.clear();
    // For borrowed data only the constant gets storage; the other entries of Z stay empty and
    // borrowed has one empty view per series, to be filled by the caller.
    if (opt & DSET_BORROWED) {
        if (v > 0) dset.Z[0].assign(n, 1.0);
        dset.borrowed.assign(v, {});
        return 0;
    }
    // Series of millions of values take a few page faults each, not one per 4 kB, and have their pages
    // all at once, on a few threads, before they are filled. Those still in rows take no room.
    const auto inRows = [&](std::size_t i) {
        return i < dset.rowColumn.size() && dset.rowColumn[i] != VozazovStat_DIZO_dataset::kOwnedColumn;
    };
    std::vector<std::vector<double>*> series;
    for (std::size_t i = 0; i < v; ++i)
        if (!inRows(i)) series.push_back(&dset.Z[i]);
    platform::clearPopulated(series, n);
    // Series still in rows keep an empty vector in Z, so code that indexes Z directly must call
    // own_series or own_all_series first.
    for (std::size_t i = 0; i < v; ++i)
        if (!inRows(i)) dset.Z[i].assign(n, i == 0 ? 1.0 : NA);
    return 0;
}

// Gives count values of series i from observation first. An owned series is shown in place and
// room is not touched; otherwise room must hold count doubles and the result points into it, so it
// lasts only as long as room does. A series beyond rowColumn counts as owned, which makes an empty
// rowColumn mean a dataset without rows.
std::span<const double> VozazovStat_DIZO_dataset::values(std::int64_t i, std::int64_t first, std::int64_t count,
                                                         double* room) const {
    const auto column = static_cast<std::size_t>(i) < rowColumn.size() ? rowColumn[static_cast<std::size_t>(i)]
                                                                         : kOwnedColumn;
    if (column == kOwnedColumn)
        return series(i).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
    if (column == kUnitColumn) {
        std::fill_n(room, count, 1.0);
    } else {
        // The data lie row by row, so one series is gathered from a different row at each step;
        // NaN and infinities are turned into NA on the way.
        for (std::int64_t r = 0; r < count; ++r) {
            const double x = rows[first + r][column];
            room[r] = std::isfinite(x) ? x : NA;
        }
    }
    return {room, static_cast<std::size_t>(count)};
}

// The constant's values for a stretch of at most this many observations are shown from one block of ones.
constexpr std::int64_t kUnitValues = 4096;

// Does the work of the single-series version for several series in one pass over the rows. room
// must hold members.size() * count doubles, member m using the stretch that starts at m * count.
// views[m] may point into room, into the series itself or at shared ones, so callers must read
// through views and not from room.
void VozazovStat_DIZO_dataset::values(std::span<const std::int64_t> members, std::int64_t first,
                                      std::int64_t count, double* room, const double** views) const {
    struct Gathered {
        std::int64_t column;
        double* to;
    };
    // Up to 16 row columns are read together: 20 of them take one pass for 16 and a second for 4.
    Gathered gathered[16];
    std::size_t pending = 0;
    const auto gather = [&] {
        // The columns taken from a row lie within its first `span` values: rows some way ahead are asked
        // for in time, which the processor's own guess misses often enough to double the time of a pass.
        std::int64_t span = 0;
        for (std::size_t g = 0; g < pending; ++g) span = std::max(span, gathered[g].column + 1);
        // A cache line taken as 64 bytes holds 8 doubles: for columns 2 and 9 span is 10, and
        // offsets 0 and 8 of the row 8 steps ahead are asked for. The check against count keeps
        // the look-ahead within the stretch.
        constexpr std::int64_t kAhead = 8, kLine = 64 / sizeof(double);
        for (std::int64_t r = 0; r < count; ++r) {
            const double* row = rows[first + r];
            if (r + kAhead < count)
                for (std::int64_t at = 0; at < span; at += kLine) __builtin_prefetch(rows[first + r + kAhead] + at);
            for (std::size_t g = 0; g < pending; ++g) {
                // x - x is 0 for a finite x, not a number for the others.
                const double x = row[gathered[g].column];
                gathered[g].to[r] = x - x == 0.0 ? x : NA;
            }
        }
        // Empties the batch so the next 16 columns start at slot 0.
        pending = 0;
    };
    for (std::size_t m = 0; m < members.size(); ++m) {
        const auto i = static_cast<std::size_t>(members[m]);
        const auto column = i < rowColumn.size() ? rowColumn[i] : kOwnedColumn;
        double* to = room + static_cast<std::int64_t>(m) * count;
        if (column >= 0) {
            gathered[pending++] = {column, to};
            // Run as soon as the batch is full, otherwise the next column would be written past
            // its end.
            if (pending == std::size(gathered)) gather();
        } else if (column == kUnitColumn && count <= kUnitValues) {
            // Shared by all calls and never written to. A longer stretch of the constant falls to
            // the branch below and is written into room.
            static const std::vector<double> units(kUnitValues, 1.0);
            views[m] = units.data();
            continue;
        } else {
            // The constant or an owned series.
            views[m] = values(members[m], first, count, to).data();
            continue;
        }
        // The address is known now, but the values arrive only when gather has run, at the latest
        // after the loop.
        views[m] = to;
    }
    if (pending > 0) gather();
}

// Tells whether a series still in rows has a missing value in first..last and its largest absolute
// value there. The first request for a range computes this for all row columns in one pass and
// keeps it, so asking for each series in turn reads the rows once. Null for an owned series, the
// constant or a range outside the data. The pointer is good until another range is asked for or
// the facts are cleared.
const VozazovStat_DIZO_dataset::RowFacts* VozazovStat_DIZO_dataset::row_facts(std::int64_t i, std::int64_t first,
                                                                             std::int64_t last) const {
    const auto index = static_cast<std::size_t>(i);
    if (index >= rowColumn.size() || rowColumn[index] < 0 || first < 0 || last < first || last >= n)
        return nullptr;
    // Only one range is remembered, so switching between two ranges recomputes each time.
    if (rowFacts.size() != rowColumn.size() || rowFactsFirst != first || rowFactsLast != last) {
        std::vector<std::int64_t> members;
        for (std::size_t s = 0; s < rowColumn.size(); ++s)
            if (rowColumn[s] >= 0) members.push_back(static_cast<std::int64_t>(s));
        std::vector<RowFacts> found(rowColumn.size());
        constexpr std::int64_t kStretch = 512;
        std::vector<double> room(members.size() * static_cast<std::size_t>(kStretch));
        std::vector<const double*> views(members.size());
        // Works in stretches of 512 to keep room small: 1200 observations go as 512, 512 and 176.
        for (std::int64_t t = first; t <= last; t += kStretch) {
            const std::int64_t count = std::min(kStretch, last - t + 1);
            values(members, t, count, room.data(), views.data());
            for (std::size_t m = 0; m < members.size(); ++m) {
                RowFacts& facts = found[static_cast<std::size_t>(members[m])];
                bool missing = false;
                double largest = facts.largest;
                for (std::int64_t r = 0; r < count; ++r) {
                    const double x = views[m][r];
                    missing |= x == NA;
                    // NA counts as 0 here, so the marker itself cannot become the largest value.
                    const double magnitude = x == NA ? 0.0 : std::fabs(x);
                    largest = magnitude > largest ? magnitude : largest;
                }
                facts.missing = facts.missing || missing;
                facts.largest = largest;
            }
        }
        rowFacts = std::move(found);
        rowFactsFirst = first;
        rowFactsLast = last;
    }
    return &rowFacts[index];
}

// Moves one series out of the rows into Z, after which it can be resized or written. Does nothing
// for a series already owned.
void VozazovStat_DIZO_dataset::own_series(std::int64_t i) {
    const auto index = static_cast<std::size_t>(i);
    if (index >= rowColumn.size() || rowColumn[index] == kOwnedColumn) return;
    std::vector<double> owned;
    platform::clearHugePaged(owned, static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    owned.resize(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    // Must come before the column is marked as owned: values() would otherwise look in Z[index],
    // which is still empty.
    if (n > 0) values(i, 0, n, owned.data());
    Z[index] = std::move(owned);
    rowColumn[index] = kOwnedColumn;
    // With the last series copied the record no longer needs the rows, and dropping the pointer
    // frees the caller to release them.
    if (std::all_of(rowColumn.begin(), rowColumn.end(), [](std::int64_t c) { return c == kOwnedColumn; })) {
        rowColumn.clear();
        rows = nullptr;
    }
}

void VozazovStat_DIZO_dataset::own_all_series() {
    // The count is taken once at the start. If own_series clears rowColumn before the loop ends,
    // the remaining calls return at its bounds check.
    for (std::int64_t i = static_cast<std::int64_t>(rowColumn.size()) - 1; i >= 0; --i) own_series(i);
}

// Only the constant gets a name; callers append the others in series order, as
// dataset_from_columns does. varinfo, by contrast, has its v entries at once.
int dataset_allocate_varnames(VozazovStat_DIZO_dataset& dset) {
    dset.varname.emplace();
    dset.varname->reserve(static_cast<std::size_t>(std::max<std::int64_t>(dset.v, 1)));
    dset.varname->push_back("const");
    dset.varinfo.emplace(static_cast<std::size_t>(std::max<std::int64_t>(dset.v, 0)));
    for (auto& info : *dset.varinfo) dizo_varinfo_init(info);
    if (dset.v > 0) (*dset.varinfo)[0].label = "auto-generated constant";
    return 0;
}

// Allocates for the v and n already set and makes the sample the whole range. With n = 0, t2 is
// -1, which is an empty sample.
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

// The default observation information comes last because endobs is written from n. Asking for
// markers only reserves room for them; the labels are still to be added.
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

// Makes a dataset whose series stay in the caller's row array until they are owned. The array is
// not copied and must outlive that use. A rowColumn shorter than v is filled up with owned
// columns: two entries for v = 3 leave series 2 as an ordinary series of NA.
std::unique_ptr<VozazovStat_DIZO_dataset> create_dataset_over_rows(std::int64_t v, std::int64_t n,
                                                                   const double* const* rows,
                                                                   std::vector<std::int64_t> rowColumn) {
    auto dset = datainfo_new();
    dset->v = v;
    dset->n = n;
    rowColumn.resize(static_cast<std::size_t>(std::max<std::int64_t>(v, 0)), VozazovStat_DIZO_dataset::kOwnedColumn);
    // Without rows only the constant can stay out of Z.
    if (!rows)
        for (auto& column : rowColumn)
            if (column >= 0) column = VozazovStat_DIZO_dataset::kOwnedColumn;
    // When nothing stays outside Z, rowColumn is emptied, which makes this a plain dataset.
    if (std::all_of(rowColumn.begin(), rowColumn.end(),
                    [](std::int64_t c) { return c == VozazovStat_DIZO_dataset::kOwnedColumn; }))
        rowColumn.clear();
    dset->rows = rowColumn.empty() ? nullptr : rows;
    // Set before start_new_Z, since allocate_Z reads rowColumn to leave those series without
    // storage.
    dset->rowColumn = std::move(rowColumn);
    if (start_new_Z(*dset, 0) != 0) return nullptr;
    dataset_obs_info_default(*dset);
    return dset;
}

std::unique_ptr<VozazovStat_DIZO_dataset> create_auxiliary_dataset(std::int64_t v, std::int64_t n, std::int32_t opt) {
    auto dset = real_create_new_dataset(v, n, opt);
    // Kind 2 marks borrowed data, which the functions that change a dataset's length refuse.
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

// Existing labels are kept; a new S is empty with room for n.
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

// Only ever lengthens S, with empty labels, and leaves the markers flag as it is.
int reallocate_markers(VozazovStat_DIZO_dataset& dset, std::int64_t n) {
    if (!dset.S) dset.S.emplace();
    if (static_cast<std::int64_t>(dset.S->size()) < n) dset.S->resize(static_cast<std::size_t>(n));
    return 0;
}

// Releases the values only: v, n, names and sample stay, so Z must be allocated again before
// series are read.
void free_Z(VozazovStat_DIZO_dataset& dset) {
    dset.Z.clear();
    dset.borrowed.clear();
    dset.rows = nullptr;
    dset.rowColumn.clear();
    dset.rowFacts.clear();
}

// Drops just the st part of one record; a number outside varinfo is ignored.
void free_varinfo(VozazovStat_DIZO_dataset& dset, std::int64_t v) {
    if (dset.varinfo && v >= 0 && v < static_cast<std::int64_t>(dset.varinfo->size()))
        (*dset.varinfo)[static_cast<std::size_t>(v)].st.reset();
}

}  // namespace norvatek
