/*
 * Finds series by name and reads or changes the name and the information record kept for each
 * series. Records are reached through info(), which gives null when there is no varinfo or the
 * index lies outside it; readers then answer false, 0 or an empty value, and writers do nothing.
 * Writers of the information record also refuse series 0, the constant, while series_set_name
 * accepts it. Parent links are held as names, not numbers, so they depend on the names in varname.
 */
#include "econometrics/core/VozazovStat_DIZO_dataset.h"

#include <cctype>

#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {
namespace {

// name() returns a reference, so its empty answer must be an object that outlives the call.
const std::string kNoName;

bool inSeries(const VozazovStat_DIZO_dataset& dset, std::int64_t i) { return i >= 0 && i < dset.v; }
bool inUserSeries(const VozazovStat_DIZO_dataset& dset, std::int64_t i) { return i > 0 && i < dset.v; }

// The bound is the length of varinfo, not v, so callers that need a real series test that
// themselves. The pointer goes into the vector and is lost when varinfo is resized.
VARINFO* info(VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    if (!dset.varinfo || i < 0 || i >= static_cast<std::int64_t>(dset.varinfo->size())) return nullptr;
    return &(*dset.varinfo)[static_cast<std::size_t>(i)];
}

const VARINFO* info(const VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    if (!dset.varinfo || i < 0 || i >= static_cast<std::int64_t>(dset.varinfo->size())) return nullptr;
    return &(*dset.varinfo)[static_cast<std::size_t>(i)];
}

}  // namespace

const std::string& VozazovStat_DIZO_dataset::name(std::int64_t i) const {
    if (!varname || i < 0 || i >= static_cast<std::int64_t>(varname->size())) return kNoName;
    return (*varname)[static_cast<std::size_t>(i)];
}

std::int64_t series_index(const VozazovStat_DIZO_dataset* dset, std::string_view name) {
    if (!dset) return -1;
    // The cast matters for bytes above 127: isdigit is undefined for negative values.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return dset->v;
    if (name == "const") return 0;
    // A dotted name is settled here and never reaches the comparison with the stored names below.
    if (name.find('.') != std::string_view::npos) return try_for_listvar(*dset, name);
    // Series without a stored name compare as empty and cannot match, since an empty request has
    // already returned. With duplicate names the lowest number wins.
    for (std::int64_t i = 1; i < dset->v; ++i)
        if (dset->name(i) == name) return i;
    return dset->v;
}

std::int64_t current_series_index(const VozazovStat_DIZO_dataset* dset, std::string_view name) {
    if (!dset || name.empty()) return -1;
    const auto i = series_index(dset, name);
    // With v = 5, the "absent" answer 5 becomes -1, while 0 for "const" passes through.
    return i >= dset->v ? -1 : i;
}

std::optional<std::string> series_get_label(const VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    const auto* vi = inSeries(dset, i) ? info(dset, i) : nullptr;
    if (!vi) return std::nullopt;
    return vi->label;
}

void series_set_label(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::string_view label) {
    if (!inUserSeries(dset, i)) return;
    if (auto* vi = info(dset, i)) vi->label = utf8Truncate(label, VARINFO::kLabelBytes);
}

bool series_is_discrete(const VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    const auto* vi = info(dset, i);
    return vi && (vi->flags & VAR_DISCRETE);
}

void series_set_discrete(VozazovStat_DIZO_dataset& dset, std::int64_t i, bool on) {
    if (!inUserSeries(dset, i)) return;
    auto* vi = info(dset, i);
    if (!vi) return;
    const bool was = (vi->flags & VAR_DISCRETE) != 0;
    // Returning here keeps dataset_changed for real changes of the flag.
    if (was == on) return;
    vi->flags = on ? (vi->flags | VAR_DISCRETE) : (vi->flags & ~VAR_DISCRETE);
    dset.dataset_changed = 1;
}

bool series_is_listarg(const VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    const auto* vi = info(dset, i);
    return vi && (vi->flags & VAR_LISTARG);
}

bool series_is_parent(const VozazovStat_DIZO_dataset& dset, std::int64_t j) {
    const auto& name = dset.name(j);
    // Without this test an unnamed series would count as the parent of every other series whose
    // parent text is empty.
    if (name.empty()) return false;
    for (std::int64_t i = 1; i < dset.v; ++i) {
        if (i == j) continue;
        const auto* vi = info(dset, i);
        if (vi && vi->parent == name) return true;
    }
    return false;
}

void series_set_linewidth(VozazovStat_DIZO_dataset& dset, std::int64_t i, int width) {
    if (!inUserSeries(dset, i) || width < 1 || width > 32) return;
    if (auto* vi = info(dset, i)) vi->line_width = static_cast<char>(width);
}

int series_get_linewidth(const VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    const auto* vi = inUserSeries(dset, i) ? info(dset, i) : nullptr;
    return vi ? vi->line_width : 0;
}

int series_get_stack_level(const VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    const auto* vi = inSeries(dset, i) ? info(dset, i) : nullptr;
    return vi ? vi->stack_level : 0;
}

std::int64_t series_get_lag(const VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    const auto* vi = info(dset, i);
    return vi ? vi->lag : 0;
}

std::string series_get_parent_name(const VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    const auto* vi = info(dset, i);
    return vi ? vi->parent : std::string();
}

void series_set_lag(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::int64_t lag) {
    if (auto* vi = inUserSeries(dset, i) ? info(dset, i) : nullptr) vi->lag = lag;
}

// The cut uses the same limit as series_set_name, so an overlong parent name still equals the
// stored one in series_is_parent.
void series_set_parent(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::string_view parent) {
    if (auto* vi = inUserSeries(dset, i) ? info(dset, i) : nullptr)
        vi->parent = utf8Truncate(parent, VARINFO::kNameBytes);
}

void series_set_transform(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::int64_t transform) {
    if (auto* vi = inUserSeries(dset, i) ? info(dset, i) : nullptr) vi->transform = transform;
}

// Clears VAR_DISCRETE and VAR_LISTARG along with the other bits, and leaves dataset_changed
// untouched.
void series_zero_flags(VozazovStat_DIZO_dataset& dset, std::int64_t i) {
    if (auto* vi = inUserSeries(dset, i) ? info(dset, i) : nullptr) vi->flags = 0;
}

void series_set_name(VozazovStat_DIZO_dataset& dset, std::int64_t i, std::string_view name) {
    if (!dset.varname || !inSeries(dset, i)) return;
    auto& names = *dset.varname;
    // With 3 names stored and i = 5 the vector grows to 6, entries 3 and 4 staying empty. Growth
    // can move the strings, which ends references obtained from name().
    if (static_cast<std::int64_t>(names.size()) <= i) names.resize(static_cast<std::size_t>(i) + 1);
    names[static_cast<std::size_t>(i)] = utf8Truncate(name, VARINFO::kNameBytes);
}

}  // namespace norvatek
