#pragma once
// The handbook viewer's decisions that need no window: page positions from labels, the outline row that
// follows the page, view-mode codes and the context shown for a search match. No Qt here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvatek::handbook {

// The 1-based position of the first page whose label is exactly `label`; -1 for an empty text or when no
// page has that label.
int getPageIndexFromLabel(const std::vector<std::string>& pageLabels, std::string_view label);

// The outline row to select for current page index `page`, given the destination page index of every
// shown row (-1 for a row without a destination) and the selected row: nothing when the selected row
// already points at the page or no row decides; else the first row on the page, or the row before the
// first row past the page (row 0 when that is the first).
std::optional<int> outlineRowForPage(const std::vector<int>& rowPages, std::optional<int> selectedRow,
                                     int page);

// Display modes: 0 single page, 1 single page continuous, 2 two pages, 3 two pages continuous.
// The view-mode control's segment tag to a display mode (nothing for an unknown tag), and back.
std::optional<int> displayModeForSegment(int tag);
int segmentForDisplayMode(int mode);

// A match with its context: "…" + the text around the match (line feeds as blanks) + "…", and the spans
// (start, length, in UTF-16 code units of `text`) where the matched text occurs, case-insensitively.
struct SearchContext {
    std::u16string text;
    std::vector<std::pair<std::size_t, std::size_t>> boldSpans;
};
SearchContext contextForMatch(std::u16string_view surrounding, std::u16string_view matched);

// The number of characters a match's context takes before and after it.
inline constexpr int kContextBefore = 32;
inline constexpr int kContextAfter = 128;

}  // namespace norvatek::handbook
