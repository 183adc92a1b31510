#pragma once
// The finite-mixture engine's table of failures and warnings: 23 entries, each with its index (what the
// alert takes), the code number its text begins with (what the run's error code holds; warnings are
// negative) and the advice shown with it. Codes and indexes differ from index 3 on.

#include <cstdint>
#include <string>

namespace norvatek {

// The text of an index 0..22 ("12 - Number of data variables too big for this compilation"); empty otherwise.
std::string finiteMixErrorText(std::int32_t index);
// The code number of an index (0 for an index outside the table).
std::int32_t finiteMixErrorCode(std::int32_t index);
// The index whose code is `code`, or -1.
std::int32_t finiteMixErrorIndex(std::int32_t code);

// One alert for the index: the success alert for 0, the advice with the index's text for 1..22, nothing
// for any other index.
void showSegmentationOutcome(const std::int32_t& index);
// The alert of a failure with its detail after the code's text (the limit an input goes beyond).
void showSegmentationOutcome(std::int32_t index, const std::string& detail);

}  // namespace norvatek
