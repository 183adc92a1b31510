/*
 * Checks and rearranges lists of series ids against a dataset. Ids are valid from 0 to dset.v - 1,
 * and id 0 is taken as the constant without looking at its data. The constant search feeds the
 * step that moves the constant to position 1, leaving position 0 untouched. Other routines split a
 * list at its separator and detect series redefined since a model was estimated.
 */
#include "econometrics/core/VariableLists.h"

#include <algorithm>
#include <cstdio>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"

namespace norvatek {

EngineError check_series(std::int64_t v, const VozazovStat_DIZO_dataset& dset) {
    return v >= 0 && v < dset.v ? E_OK : E_UNKNOWN_VARIABLE;
}

EngineError check_series_list(const RozivList& list, const VozazovStat_DIZO_dataset& dset) {
    for (std::int64_t v : list)
        if (check_series(v, dset)) return E_UNKNOWN_VARIABLE;
    return E_OK;
}

std::int64_t in_dizo_list(const RozivList* list, std::int64_t k) { return in_roziv_list(list, k); }

bool dizo_list_has_separator(const RozivList& list) { return dizo_list_separator_position(list) > 0; }

bool true_const(std::int64_t v, const VozazovStat_DIZO_dataset& dset) {
    if (v < 0 || v >= dset.v) return false;
    return dizo_isunits(dset.t1, dset.t2, dset.series(v)) == 1;
}

// Looks for id 0 first and scans the data for a series of ones only if that fails, so id 0 wins
// even when it stands later. A result of 0 means not found.
std::int64_t dizo_list_const_pos(const RozivList& list, std::int64_t minpos, const VozazovStat_DIZO_dataset& dset) {
    if (minpos < 0) return 0;
    const auto n = static_cast<std::int64_t>(list.size());
    for (std::int64_t i = minpos; i < n; ++i)
        if (list[static_cast<std::size_t>(i)] == 0) return i;
    for (std::int64_t i = minpos; i < n; ++i)
        if (true_const(list[static_cast<std::size_t>(i)], dset)) return i;
    return 0;
}

void reglist_move_const(RozivList& list, std::int64_t k) {
    if (k <= 1 || k >= static_cast<std::int64_t>(list.size())) return;
    // Rotating keeps the order of the members passed over: 5, 3, 4, 0 with k = 3 becomes 5, 0, 3,
    // 4.
    std::rotate(list.begin() + 1, list.begin() + k, list.begin() + k + 1);
}

bool reglist_check_for_const(RozivList& list, const VozazovStat_DIZO_dataset& dset) {
    const auto pos = dizo_list_const_pos(list, 1, dset);
    if (pos > 1) reglist_move_const(list, pos);
    return pos > 0;
}

// Splits at the first separator only; later ones stay in second. Neither output may be the input
// list itself, since assigning would invalidate the iterators in use.
EngineError dizo_list_split_on_separator(const RozivList& list, RozivList& first, RozivList& second) {
    const auto sep = std::find(list.begin(), list.end(), LISTSEP);
    if (sep == list.end()) return E_SYNTAX;
    first.assign(list.begin(), sep);
    second.assign(sep + 1, list.end());
    return E_OK;
}

EngineError list_members_replaced(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                  std::int64_t ref_id, std::int64_t model_count, std::string& report) {
    // A ref_id of 0 means the comparison uses model_count instead.
    const std::int64_t ref = ref_id == 0 ? model_count : ref_id;
    bool replaced = false;
    for (auto member : list) {
        if (member == LISTSEP) continue;
        // An id beyond the dataset means the series no longer exists, which counts as replaced.
        if (member >= dset.v) {
            replaced = true;
            break;
        }
        const auto label = series_get_label(dset, member);
        if (!label) continue;
        char word[16] = {};
        long number = 0;
        // Takes the fourth word of the label as a model number: "Replaced after model 3" gives 3,
        // which blocks any reference up to 3. The width 15 leaves room for the terminator in word.
        if (std::sscanf(label->c_str(), "%15s", word) == 1 && std::string(word) == "Replaced" &&
            std::sscanf(label->c_str(), "%*s %*s %*s %ld", &number) == 1 && number >= ref) {
            replaced = true;
            break;
        }
    }
    if (!replaced) return E_OK;
    report += " Can't do this: some vars in original model have been redefined";
    return E_DATA;
}

}  // namespace norvatek
