/*
 * Answers the viewer's navigation questions from plain values: which page a label means, which
 * outline row follows the page, how view-mode codes map, and where a match is bold in its context.
 * The functions are independent of one another and keep no state.
 */
#include "handbookwindows/HandbookNavigation.h"

#include <unicode/uchar.h>

namespace norvatek::handbook {

int getPageIndexFromLabel(const std::vector<std::string>& pageLabels, std::string_view label) {
    if (label.empty()) return -1;
    for (std::size_t i = 0; i < pageLabels.size(); ++i)
        if (pageLabels[i] == label) return static_cast<int>(i) + 1;
    return -1;
}

std::optional<int> outlineRowForPage(const std::vector<int>& rowPages, std::optional<int> selectedRow,
                                     int page) {
    // Checked first so that, when several rows point at one page, the selected one stays instead
    // of jumping to the first.
    if (selectedRow && *selectedRow >= 0 && *selectedRow < static_cast<int>(rowPages.size()) &&
        rowPages[*selectedRow] == page)
        return std::nullopt;
    // The scan relies on rows in ascending page order: with pages {0, 3, 7}, page 5 stops at row 2
    // and yields row 1, while page 9 passes no row and yields nothing.
    for (std::size_t row = 0; row < rowPages.size(); ++row) {
        // Compared as unsigned, so a row without a destination (-1) counts as past every page.
        const auto rowPage = static_cast<unsigned>(rowPages[row]);
        if (rowPage == static_cast<unsigned>(page)) return static_cast<int>(row);
        if (rowPage > static_cast<unsigned>(page)) return row == 0 ? 0 : static_cast<int>(row) - 1;
    }
    return std::nullopt;
}

std::optional<int> displayModeForSegment(int tag) {
    switch (tag) {
        case 0: return 1;
        case 1: return 0;
        case 2: return 2;
        default: return std::nullopt;
    }
}

int segmentForDisplayMode(int mode) {
    switch (mode) {
        case 0: return 1;
        case 1: return 0;
        // Modes 2 and 3 share segment 2, so mode 3 does not survive a round trip.
        default: return 2;
    }
}

namespace {
// Folds one code unit to one code unit, so offsets found in the folded text also hold in the
// original.
char16_t fold(char16_t c) {
    return static_cast<char16_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}
}  // namespace

SearchContext contextForMatch(std::u16string_view surrounding, std::u16string_view matched) {
    SearchContext context;
    context.text.reserve(surrounding.size() + 2);
    context.text.push_back(u'\u2026');
    for (char16_t c : surrounding) context.text.push_back(c == u'\n' ? u' ' : c);
    context.text.push_back(u'\u2026');
    if (matched.empty()) return context;

    std::u16string folded(context.text);
    for (auto& c : folded) c = fold(c);
    std::u16string needle(matched);
    for (auto& c : needle) c = fold(c);
    // The search resumes after the whole match, so spans never overlap: "aa" in "aaa" gives one
    // span.
    for (std::size_t at = folded.find(needle); at != std::u16string::npos;
         at = folded.find(needle, at + needle.size()))
        context.boldSpans.emplace_back(at, needle.size());
    return context;
}

}  // namespace norvatek::handbook
