#pragma once
// Variable-list operations the estimators share: members and the separator, the constant (series 0 or a
// series that is 1 over the whole sample) moved to the front of the regressors, copies and splits, and the
// check that the series of an earlier model were not redefined since.

#include <cstdint>
#include <string>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/EngineTypes.h"

namespace norvatek {

struct VozazovStat_DIZO_dataset;

// E_UNKNOWN_VARIABLE when v is not a series of the dataset (0, the constant, to v - 1), or when a member of
// the list is not (a separator included: a list that may hold one is split first). Every operation that
// takes series numbers asks before it reads one.
EngineError check_series(std::int64_t v, const VozazovStat_DIZO_dataset& dset);
EngineError check_series_list(const RozivList& list, const VozazovStat_DIZO_dataset& dset);
// Position of the first member equal to k; 0 when absent (a match at position 0 also answers 0).
std::int64_t in_dizo_list(const RozivList* list, std::int64_t k);
bool dizo_list_has_separator(const RozivList& list);
// Position of the constant at or after minpos (series 0 first, then a true constant); 0 when none.
std::int64_t dizo_list_const_pos(const RozivList& list, std::int64_t minpos, const VozazovStat_DIZO_dataset& dset);
// Series 0..v-1 whose present values over the dataset's sample are all 1.
bool true_const(std::int64_t v, const VozazovStat_DIZO_dataset& dset);
// Whether the regressors hold a constant; it is moved to position 1.
bool reglist_check_for_const(RozivList& list, const VozazovStat_DIZO_dataset& dset);
void reglist_move_const(RozivList& list, std::int64_t k);
// 19 without a separator; the parts before and after the first separator otherwise.
EngineError dizo_list_split_on_separator(const RozivList& list, RozivList& first, RozivList& second);
// 2 (with a message appended to `report`) when a member lies beyond the dataset or was replaced after
// model ref_id; ref_id 0 means the given current model count.
EngineError list_members_replaced(const RozivList& list, const VozazovStat_DIZO_dataset& dset,
                                  std::int64_t ref_id, std::int64_t model_count, std::string& report);

}  // namespace norvatek
