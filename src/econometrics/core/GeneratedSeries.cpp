// Generated series: names, labels and registration in the dataset.

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/GeneratedSeries.h"
#include "econometrics/core/SeriesTransforms.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {
namespace {

// An empty result means the transform has no prefix, and make_transform_varname then gives no name
// at all.
std::string prefixOf(std::int64_t ci) {
    switch (ci) {
    case CI_DIFF: return "d_";
    case CI_DUMMY: return "D";
    case CI_LOG_DIFF: return "ld_";
    case CI_LOG: return "l_";
    case CI_ORTHDEV: return "o_";
    case CI_SEASONAL_DIFF: return "sd_";
    case CI_SQUARE: return "sq_";
    case CI_RECIPROCAL: return "i_";
    default: return "";
    }
}

// Two NA match each other and NA never matches a number. The tolerance is absolute, so from 2
// upwards, where neighbouring doubles lie further apart than DBL_EPSILON, only exact equality
// passes.
bool sameValue(double a, double b) {
    if (na(a) || na(b)) return na(a) && na(b);
    return std::fabs(a - b) <= DBL_EPSILON;
}

}  // namespace

// A lag of 2 on x reads "= x(t - 2)" and a lag of -1, a lead, "= x(t + 1)". Dummies and orthogonal
// deviations get no label here; get_transform words the dummy's itself and leaves the other empty.
std::optional<std::string> make_transform_label(std::string_view parent, std::int64_t ci, std::int64_t lag) {
    const std::string p(parent);
    switch (ci) {
    case CI_DIFF: return fmt::sprintf("= first difference of %s", p);
    case CI_LAG:
        return lag < 0 ? fmt::sprintf("= %s(t + %ld)", p, -lag) : fmt::sprintf("= %s(t - %ld)", p, lag);
    case CI_LOG_DIFF: return fmt::sprintf("= log difference of %s", p);
    case CI_LOG: return fmt::sprintf("= log of %s", p);
    case CI_SEASONAL_DIFF: return fmt::sprintf("= seasonal difference of %s", p);
    case CI_SQUARE: return fmt::sprintf("= %s squared", p);
    case CI_RECIPROCAL: return fmt::sprintf("= 1/%s", p);
    default: return std::nullopt;
    }
}

std::string make_transform_varname(std::string_view parent, std::int64_t ci, std::int64_t aux, std::int64_t len) {
    std::string prefix;
    std::string suffix;
    if (ci == CI_LAG) {
        // A lead has no underscore, so the two directions cannot share a name: for income, lag 2
        // gives income_2 and lead 1 gives income1.
        suffix = aux < 0 ? fmt::format("{}", -aux) : fmt::format("_{}", aux);
    } else if (ci == CI_DUMMY) {
        prefix = "D";
        suffix = fmt::format("_{}", aux);
    } else {
        prefix = prefixOf(ci);
        if (prefix.empty()) return {};
    }
    // Only the parent is shortened, so prefix and suffix survive: the log of consumption at len 8
    // has room for 6 bytes and becomes l_consum.
    const auto room = std::max<std::int64_t>(len - static_cast<std::int64_t>(prefix.size() + suffix.size()), 0);
    return prefix + utf8Truncate(parent, static_cast<std::size_t>(room)) + suffix;
}

std::string make_xp_varname(std::int64_t v1, std::int64_t v2, const VozazovStat_DIZO_dataset& dset, std::int64_t len) {
    const std::string& a = dset.name(v1);
    const std::string& b = dset.name(v2);
    const auto l1 = static_cast<std::int64_t>(a.size());
    const auto l2 = static_cast<std::int64_t>(b.size());
    // The bytes over the limit, counting the underscore, are split between both names, the second
    // losing the odd one. Lengths 20 and 15 with len 29 give o = 7, so 17 and 11 bytes stay, and
    // 17 + 1 + 11 = 29.
    const std::int64_t o = l1 + l2 - len + 1;
    if (o <= 0) return a + "_" + b;
    const std::int64_t keep1 = std::max<std::int64_t>(l1 - o / 2, 0);
    const std::int64_t keep2 = std::max<std::int64_t>(l2 - (o / 2 + o % 2), 0);
    return utf8Truncate(a, static_cast<std::size_t>(keep1)) + "_" + utf8Truncate(b, static_cast<std::size_t>(keep2));
}

// Finds an existing lag by its recorded lag and parent name, not by its own name, so a renamed lag
// is still found. Series 0 is skipped, and -1 means none.
std::int64_t get_lag_ID(std::int64_t v, std::int64_t lag, const VozazovStat_DIZO_dataset& dset) {
    if (dset.v < 2) return -1;
    const std::string& parent = dset.name(v);
    for (std::int64_t i = 1; i < dset.v; ++i)
        if (series_get_lag(dset, i) == lag && series_get_parent_name(dset, i) == parent) return i;
    return -1;
}

// x holds the new values and y the stored ones. Differing numbers end the comparison at once;
// otherwise the answer tells which side alone has gaps, and gaps on both sides at different
// observations count as a difference.
int check_vals(std::span<const double> x, std::span<const double> y, std::int64_t n) {
    bool newMissing = false;
    bool oldMissing = false;
    for (std::int64_t t = 0; t < n; ++t) {
        const double a = x[static_cast<std::size_t>(t)];
        const double b = y[static_cast<std::size_t>(t)];
        if (sameValue(a, b)) continue;
        if (na(a) && !na(b))
            newMissing = true;
        else if (!na(a) && na(b))
            oldMissing = true;
        else
            return VALS_DIFFER;
    }
    if (newMissing && oldMissing) return VALS_DIFFER;
    return oldMissing ? VALS_OLD_MISSING : (newMissing ? VALS_NEW_MISSING : VALS_EQUAL);
}

// Names over 17 bytes are cut to at most 17, with "~" marking the cut. A short numeric ending such
// as _2 is kept, because it tells lags of one parent apart: consumption_index_2 becomes
// consumption_in~_2.
std::string maybe_trim_varname(std::string_view name) {
    if (name.size() <= 17) return std::string(name);
    const auto underscore = name.rfind('_');
    if (underscore != std::string_view::npos && underscore + 1 < name.size() &&
        std::isdigit(static_cast<unsigned char>(name[underscore + 1])) && name.size() - underscore <= 3) {
        const auto tail = name.substr(underscore);
        return utf8Truncate(name, 16 - tail.size()) + "~" + std::string(tail);
    }
    return utf8Truncate(name, 16) + "~";
}

// ---- Operations with state: the mangled-name list and the message text -------------------------------------

int VozazovStat_DIZO_utils::push_mangled_name(std::int64_t v, std::string_view name) {
    m_context.mangledNames.emplace_back(v, std::string(name));
    ++n_mnames;
    return 0;
}

// The first entry for a number wins, so a later push for the same series does not change the
// answer.
std::optional<std::string> VozazovStat_DIZO_utils::get_mangled_name_by_id(std::int64_t v) const {
    for (const auto& [number, name] : m_context.mangledNames)
        if (number == v) return name;
    return std::nullopt;
}

// The list belongs to the context, so clearing it affects every utility object that shares that
// context.
void VozazovStat_DIZO_utils::destroy_mangled_names() {
    m_context.mangledNames.clear();
    n_mnames = 0;
}

std::string VozazovStat_DIZO_utils::make_varname_unique(std::string name, std::int64_t v,
                                                        const VozazovStat_DIZO_dataset& dset) {
    if (dset.v < 2) return name;
    std::unordered_set<std::string> taken;
    // Series v may keep its own name, so it is left out of the taken names. Passing 0 leaves out
    // none, as get_transform does for a series not yet added.
    for (std::int64_t i = 1; i < dset.v; ++i)
        if (i != v) taken.insert(dset.name(i));
    if (!taken.count(name)) return name;
    // 24 bytes, an underscore and at most six digits make 31 bytes, which keeps the result below
    // the 32 where get_transform stops.
    const std::string base = utf8Truncate(name, std::min<std::size_t>(name.size(), 24));
    for (std::int64_t i = 1; i < 999998; ++i) {
        name = fmt::format("{}_{}", base, i);
        if (!taken.count(name)) return name;
    }
    *outputResults += "make_varname_unique: unresolved conflict!\n";
    return name;
}

// Reached when a series of the wanted name holds other values. It is overwritten only if this run
// made it and its label is the same, meaning the same transform of the same parent; otherwise the
// caller must try another name.
int VozazovStat_DIZO_utils::transform_handle_duplicate(std::int64_t ci, std::int64_t lag, std::int64_t v,
                                                       std::span<const double> x, std::string_view label,
                                                       VozazovStat_DIZO_dataset& dset, std::int64_t origv) {
    // A series that was there before this run (v < origv) belongs to the user: it is never overwritten,
    // and the new series takes another name.
    if (v < origv || series_get_label(dset, v).value_or("") != label) return TRANSFORM_NAME_TAKEN;
    auto target = dset.series(v);
    std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(dset.n), target.begin());
    if (!label.empty()) series_set_label(dset, v, label);
    series_set_transform(dset, v, ci);
    series_set_lag(dset, v, lag);
    series_zero_flags(dset, v);
    return TRANSFORM_IN_PLACE;
}

// A vnum below dset.v is an existing series to compare with; any other value means the name is
// free and a series is added. x must hold at least dset.n values.
int VozazovStat_DIZO_utils::check_add_transform(std::int64_t ci, std::int64_t lag, std::int64_t vnum,
                                                std::span<const double> x, std::string_view vname,
                                                std::string_view label, VozazovStat_DIZO_dataset& dset,
                                                std::int64_t origv) {
    if (vnum < dset.v) {
        const int diff = check_vals(x, dset.series(vnum), dset.n);
        // If the new values only lack some that the stored series has, the stored one is the
        // fuller and is kept.
        if (diff == VALS_EQUAL || diff == VALS_NEW_MISSING) return TRANSFORM_IN_PLACE;
        // Here the stored series has the gaps, so copying fills them while the numbers already
        // there agree with the new ones.
        if (diff == VALS_OLD_MISSING) {
            auto target = dset.series(vnum);
            std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(dset.n), target.begin());
            return TRANSFORM_IN_PLACE;
        }
        return transform_handle_duplicate(ci, lag, vnum, x, label, dset, origv);
    }
    if (dataset_add_series(dset, 1) != 0) return TRANSFORM_NOT_ADDED;
    const std::int64_t added = dset.v - 1;
    series_set_name(dset, added, vname);
    series_set_label(dset, added, label);
    auto target = dset.series(added);
    std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(dset.n), target.begin());
    return TRANSFORM_ADDED;
}

// Computes the values into a work vector, then looks for a series to reuse or a free name, and
// returns the series number or -1. aux is the lag for CI_LAG, the second factor for CI_SQUARE and
// the name's number for CI_DUMMY, whose tested value is in value.
std::int64_t VozazovStat_DIZO_utils::get_transform(std::int64_t ci, std::int64_t v, std::int64_t aux, double value,
                                                   VozazovStat_DIZO_dataset& dset, std::int64_t startlen,
                                                   std::int64_t origv) {
    auto x = testvec(dset.n);
    if (x.empty()) return -1;
    int err = 0;
    switch (ci) {
    case CI_LAG: err = get_lag(v, aux, x, dset); break;
    case CI_DIFF:
    case CI_LOG_DIFF:
    case CI_SEASONAL_DIFF: err = get_diff(v, x, ci, dset); break;
    case CI_DUMMY: err = get_discdum(v, value, x, dset); break;
    case CI_LOG: err = get_log(v, x, dset); break;
    case CI_ORTHDEV: err = get_orthdev(v, x, dset); break;
    case CI_SQUARE: err = get_xpx(v, aux, x, dset); break;
    case CI_RECIPROCAL: err = get_inverse(v, x, dset); break;
    default: break;
    }
    if (err) return -1;
    const std::int64_t lag = ci == CI_LAG ? aux : 0;

    std::string label;
    if (ci == CI_LAG) {
        // An existing lag is reused whatever it is called. Name and label can be empty because its
        // number is below dset.v, so the adding branch, which needs them, is not reached.
        const auto existing = get_lag_ID(v, aux, dset);
        if (existing > 0)
            return check_add_transform(ci, lag, existing, x, "", "", dset, origv) == TRANSFORM_IN_PLACE
                       ? existing
                       : -1;
    }
    const bool product = ci == CI_SQUARE && aux != v;
    if (product)
        label = fmt::sprintf("= %s times %s", dset.name(v), dset.name(aux));
    else if (ci == CI_DUMMY)
        label = fmt::sprintf("dummy for %s = %g", dset.name(v), value);
    // The mangled name, where one was pushed, stands in for the parent in both label and new name.
    const std::string parent = get_mangled_name_by_id(v).value_or(dset.name(v));
    if (!product && ci != CI_DUMMY) label = make_transform_label(parent, ci, lag).value_or("");

    if (startlen > 32) return -1;
    std::string name;
    std::int64_t vnum = -1;
    int r = TRANSFORM_NAME_TAKEN;
    // Each retry allows one byte more, which may separate names that were cut alike. A short name
    // does not change with len: if l_price is taken by other values, lengths 29 to 31 all fail,
    // and at 32 make_varname_unique turns it into l_price_1.
    for (std::int64_t len = startlen; len <= 32 && r == TRANSFORM_NAME_TAKEN; ++len) {
        if (len == 32)
            name = make_varname_unique(name, 0, dset);
        else
            name = product ? make_xp_varname(v, aux, dset, len) : make_transform_varname(parent, ci, aux, len);
        // For a free name this must equal dset.v, because the added series gets exactly that
        // number and vnum is used for it below.
        vnum = series_index(&dset, name);
        r = check_add_transform(ci, lag, vnum, x, name, label, dset, origv);
    }
    if (r != TRANSFORM_ADDED && r != TRANSFORM_IN_PLACE) return -1;
    if (r == TRANSFORM_ADDED && vnum > 0) {
        // The dataset's own name is recorded as parent, not the mangled one, because get_lag_ID
        // compares with dset.name. Together with the lag set below, it lets a later request find
        // this series again.
        if (ci == CI_DIFF || ci == CI_LAG || ci == CI_DUMMY) {
            series_set_parent(dset, vnum, dset.name(v));
            series_set_transform(dset, vnum, ci);
        }
        if (ci == CI_DUMMY) series_set_discrete(dset, vnum, true);
        series_set_lag(dset, vnum, lag);
    }
    return vnum;
}

// Squaring a 0/1 dummy would only repeat it, so that is refused with -1. Passing dset.v as origv
// makes all series present at the call count as the user's, so one holding other values is not
// overwritten; the product gets another name.
std::int64_t VozazovStat_DIZO_utils::xpxgenr(std::int64_t vi, std::int64_t vj, VozazovStat_DIZO_dataset& dset) {
    if (vi == vj && dizo_isdummy(dset.t1, dset.t2, dset.series(vi))) return -1;
    return get_transform(CI_SQUARE, vi, vj, 0.0, dset, 29, dset.v);
}

// Names start at 29 bytes, which leaves three longer tries, the last of them the numbered one. The
// zeros are placeholders, as a logarithm uses neither aux nor value.
std::int64_t VozazovStat_DIZO_utils::loggenr(std::int64_t v, VozazovStat_DIZO_dataset& dset) {
    return get_transform(CI_LOG, v, 0, 0.0, dset, 29, dset.v);
}

// Follows the same path as loggenr: for price the series is named i_price and labelled "=
// 1/price".
std::int64_t VozazovStat_DIZO_utils::invgenr(std::int64_t v, VozazovStat_DIZO_dataset& dset) {
    return get_transform(CI_RECIPROCAL, v, 0, 0.0, dset, 29, dset.v);
}

}  // namespace norvatek
