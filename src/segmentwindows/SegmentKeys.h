#pragma once
// The segment keys of a mixture run: every observation's row with the segment the library gave it, the
// keys file written from them, and the per-segment averages and shares of the segmentation variables.

#include "segmentwindows/SegmentationResults.h"
#include "workspace/RowTable.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

// The rows that received a segment, in row order, each with all its columns plus "segment".
// `segmentOfRow` answers the segment text of a row, or nothing for a row without one.
RowTable segmentKeysTable(const RowTable& rows,
                          const std::function<std::optional<std::string>(std::size_t row)>& segmentOfRow);

// The keys file: with `header`, the line "Observation", the other columns (none named "observation" or
// "segment" in any case) and "Segment", separated by one blank; then one line per row in the same column
// order ending with its segment. Lines end with a carriage return and a line feed.
std::string segmentKeysText(const RowTable& keys, bool header);

// Per segment 1 to K (K the largest segment of the usable rows): the means of `variables` over the
// segment's rows, its share n_k / n, and k. Usable rows are those where no variable holds "N/A". Empty
// when no row is usable.
AverageSegmentsTable averageSegments(const RowTable& keys, const std::vector<std::string>& variables);

}  // namespace norvatek
