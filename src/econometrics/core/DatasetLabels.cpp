// The dataset record as the matrix printers see it: observation labels and their widest length.

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/ObsLabels.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"

namespace norvatek {

std::string VozazovStat_DIZO_dataset::ntodate(long t) const { return get_obs_string(t, *this); }

long VozazovStat_DIZO_dataset::max_obs_marker_length() const { return norvatek::max_obs_marker_length(*this); }

}  // namespace norvatek
