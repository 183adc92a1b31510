#pragma once
// What a segmentation engine hands to the segmentation windows when a run ends: the per-segment averages
// (per segment the averages of the run's variables in the run's order, then the segment's proportion,
// then its number) and the classified observations (each row's values plus "segment"). Both engines
// publish one pair of such tables; a run replaces the pair as a whole, so a reader that holds the tables
// of one run never sees them change.

#include "workspace/RowTable.h"

#include <memory>
#include <vector>

namespace norvatek {

using AverageSegmentsTable = std::vector<std::vector<double>>;

struct SegmentationResults {
    std::shared_ptr<const AverageSegmentsTable> averages;  // null before the first run
    std::shared_ptr<const RowTable> keys;                  // null before the first run
};

// The name of the classification column the engines add to the rows.
inline constexpr const char* kSegmentKey = "segment";

// Posted by either engine when a run has finished (default centre, no object).
inline constexpr const char* kSegmentationDidFinishNotification = "segmentationDidFinishNotification";

}  // namespace norvatek
