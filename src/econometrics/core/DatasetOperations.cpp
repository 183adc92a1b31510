/*
 * Edits a dataset record in place and answers questions about its series and labels. Operations
 * that change the length work in a fixed order: refuse borrowed data, bring series still in rows
 * into Z, resize, then update n, the sample end and endobs. The copy into Z must precede the
 * change of n, because it reads n rows. When observations are added, the trend and dummy tests
 * look at the old part of a series and continue its pattern into the new part.
 */
#include "econometrics/core/DatasetOperations.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "platform/Log.h"
#include "platform/Index.h"

namespace norvatek {
namespace {


// Kind 2 records view storage they do not own, so their series cannot be resized here.
bool refuseBorrowed(const VozazovStat_DIZO_dataset& dset) {
    if (dset.auxiliary != 2) return false;
    platform::logError("*** Internal error: modifying borrowed data");
    return true;
}

bool isPanel(const VozazovStat_DIZO_dataset& dset) { return dset.structure == STACKED_TIME_SERIES; }

// Derives the end label from n, so it must be called after n has been updated.
void rewriteEndobs(VozazovStat_DIZO_dataset& dset) { dset.endobs = utf8Truncate(ntodate(dset.n - 1, dset), OBSLEN); }

// Marks an on or off value not seen yet; none of the values get_xon_xoff accepts can equal it.
constexpr double kUnset = 999.0;

constexpr std::int64_t labelLength(std::string_view label) {
    return static_cast<std::int64_t>(label.size());
}
// Worked out from sample labels at compile time: 4, 6 and 7 characters.
constexpr std::int64_t kAnnualLabelLength = labelLength("1990");
constexpr std::int64_t kQuarterlyLabelLength = labelLength("1990:1");
constexpr std::int64_t kMonthlyLabelLength = labelLength("1990:01");

}  // namespace

// The first column sets the number of observations. Longer columns are cut and shorter ones keep
// the NA that creation put there: lengths 5 and 3 leave the last two values of the second series
// NA. Names can simply be appended because a new dataset has only the constant's name.
std::unique_ptr<VozazovStat_DIZO_dataset> dataset_from_columns(const std::vector<NamedColumn>& columns) {
    const auto n = columns.empty() ? std::int64_t{0} : static_cast<std::int64_t>(columns.front().values.size());
    auto dset = create_new_dataset(static_cast<std::int64_t>(columns.size()) + 1, n, 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        dset->varname->push_back(utf8Truncate(columns[i].name, VARINFO::kNameBytes));
        auto& series = dset->Z[i + 1];
        const auto values = columns[i].values;
        const std::size_t m = std::min(values.size(), series.size());
        for (std::size_t t = 0; t < m; ++t) series[t] = std::isnan(values[t]) ? NA : values[t];
    }
    return dset;
}

// Views of the constant, the first list entry, and the entries from the third on; the second entry
// is passed over. A list {5, 0, 7, 8} gives series 0, 5, 7, 8. The views start at the model's t1
// but run to the end of the series, not to t2, and they hold only while the dataset's storage is
// unchanged.
std::vector<std::span<const double>> data_array_from_model(const VozazovStat_DIZO_model& model,
                                                            const VozazovStat_DIZO_dataset& dset) {
    std::vector<std::span<const double>> rows;
    const auto from = at(model.t1);
    // Clamped to n, so a start beyond the data gives an empty view.
    auto view = [&](std::int64_t v) { return dset.series(v).subspan(std::min(from, at(dset.n))); };
    rows.push_back(view(0));
    for (std::size_t i = 0; i + 1 < model.list.size(); ++i) rows.push_back(view(model.list[i == 0 ? 0 : i + 1]));
    return rows;
}

// Same order as the views above, but copied and limited to t1..t2 without observations whose
// residual is missing. The list needs at least one entry, as row 0 is always filled.
std::vector<std::vector<double>> data_array_from_model_copy(const VozazovStat_DIZO_model& model,
                                                            const VozazovStat_DIZO_dataset& dset) {
    const std::size_t k = model.list.size();
    std::vector<std::vector<double>> rows(k);
    rows[0].assign(at(model.nobs), 1.0);
    for (std::size_t i = 1; i < k; ++i) {
        const auto x = dset.series(model.list[i == 1 ? 0 : i]);
        // uhat is indexed by the dataset's observation number, not from t1; observations past its
        // end are left out.
        for (std::int64_t t = model.t1; t <= model.t2; ++t)
            if (at(t) < model.uhat.size() && !na(model.uhat[at(t)])) rows[i].push_back(x[at(t)]);
    }
    return rows;
}

EngineError dataset_add_allocated_series(VozazovStat_DIZO_dataset& dset, std::vector<double> x) {
    if (refuseBorrowed(dset)) return E_DATA;
    // Brings the vector to n values: extra ones are cut and absent ones become NA.
    x.resize(at(dset.n), NA);
    return real_add_series(1, &x, dset);
}

// Adds a copy of x cut or padded with NA to n values. Fails with a message when there is no
// varinfo, which the last step needs.
EngineError dataset_add_series_as(VozazovStat_DIZO_dataset& dset, std::span<const double> x,
                                  std::string_view name, std::string* messages) {
    if (refuseBorrowed(dset)) return E_DATA;
    if (!dset.varinfo) {
        if (messages) *messages += "Please open a data file first";
        return E_FAILED;
    }
    std::vector<double> values(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), at(dset.n))));
    values.resize(at(dset.n), NA);
    if (const auto err = real_add_series(1, &values, dset)) return err;
    // The add has raised v, so v - 1 is the new series.
    series_set_name(dset, dset.v - 1, name);
    ++dset.varinfo->back().stack_level;
    return E_OK;
}

EngineError dataset_copy_series_as(VozazovStat_DIZO_dataset& dset, std::int64_t v, std::string_view name) {
    // Copied out first, so that the source does not depend on storage the add may change.
    std::vector<double> values(dset.series(v).begin(), dset.series(v).end());
    if (const auto err = real_add_series(1, &values, dset)) return err;
    series_set_name(dset, dset.v - 1, name);
    if (dset.varinfo) ++dset.varinfo->back().stack_level;
    return E_OK;
}

// Replaces the values of series v. With flag 1 the vector is taken over and padded with NA to n;
// otherwise values are copied in place, and those beyond the length of x keep their old contents.
EngineError dataset_replace_series(VozazovStat_DIZO_dataset& dset, std::int64_t v, std::vector<double> x,
                                   std::string_view descrip, int flag) {
    if (v < 0 || v >= dset.v) return E_DATA;
    if (dset.varinfo) dizo_varinfo_init((*dset.varinfo)[at(v)]);
    series_set_label(dset, v, descrip);
    auto target = dset.series(v);
    // A borrowed series other than the constant has an empty Z entry, so even with flag 1 it is
    // written through its view.
    if (flag == 1 && !(dset.auxiliary == 2 && v > 0)) {
        x.resize(at(dset.n), NA);
        dset.Z[at(v)] = std::move(x);
    } else {
        std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), target.size())), target.begin());
    }
    dset.dataset_changed = 1;
    return E_OK;
}

EngineError dataset_rename_series(VozazovStat_DIZO_dataset& dset, std::int64_t v, const char* name) {
    if (v < 0 || v >= dset.v || !name) return E_DATA;
    series_set_name(dset, v, name);
    return E_OK;
}

// Keeps the first nv series. A nonzero drop skips the check that names and records exist; they are
// not resized here, which is the caller's part.
EngineError shrink_dataset_to_size(VozazovStat_DIZO_dataset& dset, std::int64_t nv, int drop) {
    if (!drop && !(dset.varname && dset.varinfo)) return E_ALLOC;
    // Empties rowColumn, whose length would otherwise no longer match the number of series.
    dset.own_all_series();
    dset.Z.resize(at(nv));
    if (dset.auxiliary == 2) dset.borrowed.resize(at(nv));
    dset.v = nv;
    return E_OK;
}

EngineError dataset_drop_last_variables(VozazovStat_DIZO_dataset& dset, std::int64_t delvar) {
    if (delvar < 1) return E_OK;
    const std::int64_t newv = dset.v - delvar;
    // The constant has to remain: with v = 3, dropping 2 leaves 1 series, while dropping 3 is
    // refused.
    if (newv < 1) {
        platform::logError("dataset_drop_last_vars: dset->v = {}, delvars = {}  -> newv = {}", dset.v, delvar, newv);
        return E_DATA;
    }
    // Only shortened, never lengthened: a new dataset may hold fewer names than series.
    if (dset.varname && static_cast<std::int64_t>(dset.varname->size()) > newv) dset.varname->resize(at(newv));
    if (dset.varinfo && static_cast<std::int64_t>(dset.varinfo->size()) > newv) dset.varinfo->resize(at(newv));
    return shrink_dataset_to_size(dset, newv, 0);
}

EngineError overwrite_err(std::string_view name, std::string& messages) {
    messages += fmt::sprintf("The variable %s is read-only", std::string(name));
    return E_DATA;
}

// Length of the leading name: a letter, then letters, digits or underscores. "x_1)" gives 3 and
// "1x" gives 0. The casts are needed because the character tests are undefined for negative
// values.
std::int64_t roziv_namechar_spn(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
    std::size_t n = 0;
    while (n < text.size() && (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_')) ++n;
    return static_cast<std::int64_t>(n);
}

// Expects the text after the opening bracket: "GDP)" gives the parent GDP. The name may have at
// most 31 characters and the bracket must follow it directly.
bool found_log_parent(std::string_view text, std::string* parent) {
    const auto length = roziv_namechar_spn(text);
    if (length > 31 || at(length) >= text.size() || text[at(length)] != ')') return false;
    if (parent) *parent = std::string(text.substr(0, at(length)));
    return true;
}

// Recognises a log by its label in three forms: "= log of GDP", "log(GDP)", and "lx=log(GDP)",
// where the first equals sign must be followed at once by log. parent is cleared first, so it is
// empty when the label is missing.
bool series_is_log(const VozazovStat_DIZO_dataset& dset, std::int64_t i, std::string* parent) {
    if (parent) parent->clear();
    const auto label = series_get_label(dset, i);
    if (!label || label->empty()) return false;
    const std::string_view text(*label);
    constexpr std::string_view logOf = "= log of ";
    if (text.substr(0, logOf.size()) == logOf) {
        // Room for the 31 characters the format allows and the closing zero.
        char word[32] = {};
        if (std::sscanf(label->c_str() + logOf.size(), "%31s", word) == 1) {
            if (parent) *parent = word;
            return true;
        }
    }
    if (text.substr(0, 4) == "log(") return found_log_parent(text.substr(4), parent);
    const auto eq = text.find('=');
    const auto rest = text.substr(eq == std::string_view::npos ? text.size() : eq);
    if (rest.substr(0, 5) == "=log(") return found_log_parent(rest.substr(5), parent);
    return false;
}

// ---- Observations -------------------------------------------------------------------------------------------

EngineError dataset_add_observations(VozazovStat_DIZO_dataset& dset, std::int64_t m, std::int32_t opt) {
    if (refuseBorrowed(dset)) return E_DATA;
    if (m <= 0) return E_OK;
    // A panel grows by whole multiples of pd: with pd = 4, 8 more observations are accepted and 6
    // refused.
    if (isPanel(dset) && dset.pd > 0 && m % dset.pd != 0) return E_PERIODICITY;
    const std::int64_t oldn = dset.n;
    dset.own_all_series();
    for (std::int64_t i = 0; i < dset.v; ++i) dset.Z[at(i)].resize(at(oldn + m), i == 0 ? 1.0 : NA);
    if (dset.markers && dset.S) {
        if (opt & 0x8) {
            dataset_destroy_obs_markers(dset);
        } else {
            // Brings S to the old length first so the new labels land at their own index: with 10
            // observations and m = 2 they are "11" and "12".
            dset.S->resize(at(oldn));
            for (std::int64_t t = oldn; t < oldn + m; ++t) dset.S->push_back(fmt::format("{}", t + 1));
        }
    }
    // The sample grows only if it reached the last observation; a narrower sample chosen earlier
    // is kept.
    if (oldn == dset.t2 + 1) dset.t2 = oldn + m - 1;
    // Must precede the two extension calls, which fill from oldn up to n.
    dset.n = oldn + m;
    if (opt & 0x1) {
        maybe_extend_trends(dset, oldn);
        maybe_extend_dummies(dset, oldn);
    }
    rewriteEndobs(dset);
    return E_OK;
}

// Opens one observation before position t; t equal to n appends. The new values are 1 for the
// constant and NA elsewhere.
EngineError real_insert_observation(std::int64_t t, VozazovStat_DIZO_dataset& dset) {
    if (refuseBorrowed(dset)) return E_DATA;
    if (t < 0 || t > dset.n) return E_DATA;
    dset.own_all_series();
    for (std::int64_t i = 0; i < dset.v; ++i) {
        auto& series = dset.Z[at(i)];
        series.insert(series.begin() + t, i == 0 ? 1.0 : NA);
    }
    if (dset.markers && dset.S) {
        dset.S->resize(at(dset.n));
        dset.S->insert(dset.S->begin() + t, fmt::format("{}", t + 1));
    }
    // As when adding, a sample that ended at the last observation still does so afterwards.
    if (dset.n == dset.t2 + 1) dset.t2 = dset.n;
    ++dset.n;
    rewriteEndobs(dset);
    return E_OK;
}

EngineError dataset_drop_observations(VozazovStat_DIZO_dataset& dset, std::int64_t m) {
    if (refuseBorrowed(dset)) return E_DATA;
    if (isPanel(dset) && dset.pd > 0 && m % dset.pd != 0) return E_PERIODICITY;
    if (m <= 0) return E_OK;
    // Dropping more than there are leaves 0. With 10 observations and m = 4 the new length is 6,
    // so t2 = 9 becomes 5.
    const std::int64_t newn = std::max<std::int64_t>(dset.n - m, 0);
    dset.own_all_series();
    for (auto& series : dset.Z) series.resize(at(newn));
    if (dset.markers && dset.S && static_cast<std::int64_t>(dset.S->size()) > newn) dset.S->resize(at(newn));
    if (dset.t2 > newn - 1) dset.t2 = newn - 1;
    // The sample must stay inside the data: a first observation beyond the new end moves to it.
    if (dset.t1 > newn - 1) dset.t1 = std::max<std::int64_t>(newn - 1, 0);
    dset.n = newn;
    rewriteEndobs(dset);
    return E_OK;
}

// Steps of exactly 1 from any starting value; a series of one value or none passes. Comparison is
// exact, without tolerance.
bool is_linear_trend(std::span<const double> x) {
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i] != x[i - 1] + 1.0) return false;
    return true;
}

// Only the squares from 1 on: 1, 4, 9, 16.
bool is_quadratic_trend(std::span<const double> x) {
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != static_cast<double>((i + 1) * (i + 1))) return false;
    return true;
}

bool is_trend_variable(std::span<const double> x) { return is_linear_trend(x) || is_quadratic_trend(x); }

void maybe_extend_trends(VozazovStat_DIZO_dataset& dset, std::int64_t oldn) {
    // Starts at 1 to leave out the constant.
    for (std::int64_t i = 1; i < dset.v; ++i) {
        auto x = dset.series(i);
        const auto head = x.subspan(0, at(oldn));
        // Continuing a linear trend reads the value before, so at least one old observation is
        // needed. A trend ending in 12 goes on with 13.
        if (oldn > 0 && is_linear_trend(head)) {
            for (std::int64_t t = oldn; t < dset.n; ++t) x[at(t)] = x[at(t - 1)] + 1.0;
        } else if (is_quadratic_trend(head)) {
            for (std::int64_t t = oldn; t < dset.n; ++t) x[at(t)] = static_cast<double>((t + 1) * (t + 1));
        }
    }
}

// Finds the two values of a dummy, which may be plain 1 and 0 or centred: for pd = 4, 0.75 and
// -0.25. Any other value, or two different on values such as 1 and 0.75, fails. A value that never
// occurs is returned as 999.
bool get_xon_xoff(std::span<const double> x, std::int64_t pd, double* xon, double* xoff) {
    double on = kUnset;
    double off = kUnset;
    const double p = static_cast<double>(pd);
    for (double value : x) {
        if (value == 1.0 || value == 1.0 - 1.0 / p) {
            if (on == kUnset)
                on = value;
            else if (value != on)
                return false;
        } else if (value == 0.0 || value == -1.0 / p) {
            if (off == kUnset)
                off = value;
            else if (value != off)
                return false;
        } else {
            return false;
        }
    }
    *xon = on;
    *xoff = off;
    return true;
}

// Finds the period and first position of a dummy that is on at regular intervals. pd goes in as
// the data's frequency and comes out as the period found. For 0,1,0,0,1,0,0,1,0 the offset is 1
// and the period 3. With a single on value the period stays -1, so callers that use it must check.
bool real_periodic_dummy(std::span<const double> x, std::int64_t* pd, std::int64_t* offset, double* pxon,
                         double* pxoff) {
    double on, off;
    if (!get_xon_xoff(x, *pd, &on, &off)) return false;
    *pd = -1;
    *offset = -1;
    const auto n = static_cast<std::int64_t>(x.size());
    std::int64_t trail = 0;
    std::int64_t last = n - 1;
    // Trailing off values are set aside, as the last cycle may be incomplete; the scan then ends
    // on an on value.
    while (last >= 1 && x[at(last)] == off) {
        ++trail;
        --last;
    }
    if (last < 0 || x[at(last)] != on) return false;
    std::int64_t gap = 0;
    std::int64_t ons = 0;
    bool previousOn = false;
    for (std::int64_t t = 0; t <= last; ++t) {
        if (x[at(t)] == off) {
            ++gap;
            previousOn = false;
            continue;
        }
        // Two on values in a row are not periodic, so a period found is at least 2.
        if (x[at(t)] != on || previousOn) return false;
        if (ons == 0) {
            *offset = gap;
        } else if (ons == 1) {
            *pd = gap + 1;
            // The stretch before the first on value is part of one cycle and cannot be longer than
            // a full gap.
            if (gap < *offset) return false;
        } else if (gap != *pd - 1 || gap < trail) {
            return false;
        }
        ++ons;
        gap = 0;
        previousOn = true;
    }
    if (pxon && pxoff) {
        *pxon = on;
        *pxoff = off;
    }
    return true;
}

// Works on a copy of pd because the test overwrites it. The period found need not be the dataset's
// own.
bool is_periodic_dummy(std::span<const double> x, const VozazovStat_DIZO_dataset& dset) {
    std::int64_t pd = dset.pd;
    std::int64_t offset = 0;
    return real_periodic_dummy(x.subspan(0, std::min(x.size(), at(dset.n))), &pd, &offset, nullptr, nullptr);
}

void maybe_extend_dummies(VozazovStat_DIZO_dataset& dset, std::int64_t oldn) {
    std::int64_t period = dset.pd;
    for (std::int64_t i = 1; i < dset.v; ++i) {
        auto x = dset.series(i);
        std::int64_t offset = 0;
        double on = 0, off = 0;
        if (!real_periodic_dummy(x.subspan(0, at(oldn)), &period, &offset, &on, &off) || period < 1) continue;
        // Keeps the phase of the old part: with offset 1 and period 3, observation 10 is on, 9 and
        // 11 are off.
        for (std::int64_t t = oldn; t < dset.n; ++t) x[at(t)] = ((t - offset) % period == 0) ? on : off;
    }
}

// A marker is preferred; without one for t the label is worked out from the date information.
std::string get_obs_string(std::int64_t t, const VozazovStat_DIZO_dataset& dset) {
    if (dset.markers && dset.S && t >= 0 && t < static_cast<std::int64_t>(dset.S->size()))
        return utf8Truncate((*dset.S)[at(t)], OBSLEN);
    return ntodate(t, dset);
}

// Widest label in the sample, for column layout, capped at 15 when markers are used. Dates of a
// time series are not measured one by one.
std::int64_t max_obs_marker_length(const VozazovStat_DIZO_dataset& dset) {
    if (dset.S) {
        std::int64_t longest = 0;
        for (std::int64_t t = dset.t1; t <= dset.t2 && t < static_cast<std::int64_t>(dset.S->size()); ++t) {
            longest = std::max(longest, utf8Length((*dset.S)[at(t)]));
            if (longest >= 15) break;
        }
        return std::min<std::int64_t>(longest, 15);
    }
    if (dset.structure != TIME_SERIES && dset.structure != SPECIAL_TIME_SERIES) {
        if (dset.t2 < dset.t1) return 0;
        const std::int64_t size = dset.t2 - dset.t1 + 1;
        // Long samples are probed: 1000 observations are read in steps of 10, so about 100 labels
        // are made. Below 200 each one is still read.
        const std::int64_t step = size >= 120 ? size / 100 : 1;
        std::int64_t longest = 0;
        for (std::int64_t t = dset.t1; t <= dset.t2; t += step)
            longest = std::max(longest, static_cast<std::int64_t>(ntodate(t, dset).size()));
        return longest;
    }
    // Daily data with calendar dates; these go by the length of the last label instead of the
    // fixed lengths below.
    const bool dated = dset.structure == TIME_SERIES && dset.pd >= 5 && dset.pd <= 7 && dset.sd0 > 10000.0;
    if (!dated) {
        if (dset.pd == 1 || dset.pd == 10) return kAnnualLabelLength;
        if (dset.pd == 4) return kQuarterlyLabelLength;
        if (dset.pd == 12) return kMonthlyLabelLength;
    }
    return static_cast<std::int64_t>(ntodate(dset.t2, dset).size());
}

// "matrix:X" gives "X"; the bare prefix gives nothing.
std::optional<std::string> dataset_get_matrix_name(const VozazovStat_DIZO_dataset& dset) {
    if (!dset.descrip || dset.descrip->size() <= 7 || dset.descrip->compare(0, 7, "matrix:") != 0) return std::nullopt;
    return dset.descrip->substr(7);
}

// Exact, case-sensitive match; 0 means no such operation.
std::int64_t dataset_op_from_string(std::string_view text) {
    static const std::pair<const char*, std::int64_t> ops[] = {
        {"addobs", 1}, {"compact", 2}, {"expand", 3},  {"transpose", 4}, {"delete", 5},  {"keep", 6},    {"sortby", 7},
        {"dsortby", 8}, {"resample", 9}, {"restore", 10}, {"clear", 11}, {"renumber", 12}, {"insobs", 13}};
    for (const auto& [name, code] : ops)
        if (text == name) return code;
    return 0;
}

// The first position that differs decides: {1, 5} comes before {1, 7}. Only the common length is
// compared, so {1, 5} and {1, 5, 9} count as equal.
int compare_vals_up(std::span<const double> a, std::span<const double> b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] > b[i]) return 1;
        if (a[i] < b[i]) return -1;
    }
    return 0;
}

int compare_vals_down(std::span<const double> a, std::span<const double> b) { return -compare_vals_up(a, b); }

}  // namespace norvatek
