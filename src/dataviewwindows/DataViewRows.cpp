/*
 * Holds the rules of the data view that need no widgets. Whether a cell takes a text follows from
 * the other cells of its column at that moment, not from a stored column type. The variable filter
 * works on lists of keys, and the data file's text is put together behind a fixed header.
 */
#include "dataviewwindows/DataViewRows.h"

#include "dataviewwindows/Messages.h"
#include "platform/NumberText.h"
#include "workspace/RowTable.h"
#include "workspace/WorkspaceCsvReader.h"

#include <algorithm>

namespace norvatek::dataview {
namespace {

bool isNumber(const std::string& text) {
    return platform::readNumber(text, platform::NumberRule::Whole).has_value();
}

// A column whose present cells (the edited row aside) are all numbers takes only numbers.
bool holdsNumbers(const RowTable& rows, std::size_t column, std::size_t editedRow) {
    bool any = false;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        const std::string& text = rows.value(r, column);
        // The edited cell's old value must not count: in a column where it is the one number,
        // nothing else is present and any text is accepted.
        if (r == editedRow || isMissingText(text)) continue;
        if (!isNumber(text)) return false;
        any = true;
    }
    return any;
}

}  // namespace

bool cellRefusesText(const RowTable& rows, std::size_t column, std::size_t row, const std::string& text) {
    // The cheap tests come first, so the column is scanned just for a text that is neither missing
    // nor a number.
    return !isMissingText(text) && !isNumber(text) && holdsNumbers(rows, column, row);
}

std::vector<std::string> filteredKeys(const std::vector<std::string>& all, int filter,
                                      const std::vector<std::string>& selected) {
    if (filter <= AllVariables) return all;
    if (filter == SelectedVariables) return selected;
    std::vector<std::string> kept;
    std::copy_if(all.begin(), all.end(), std::back_inserter(kept), [&](const std::string& key) {
        // Any filter value above SelectedVariables ends here. The kept keys stay in the order of
        // `all`, whatever the order of selection.
        return std::find(selected.begin(), selected.end(), key) == selected.end();
    });
    return kept;
}

std::string dataFileHeader() {
    // Appended rather than joined with operator+: GCC 12 warns falsely about the joined temporary's bounds.
    std::string header = dataviewmsg::kOriginalDatasetHeader;
    header += dataviewmsg::kHeaderRule;
    return header;
}

std::optional<std::string> readDataFileText(const std::string& path, std::string* reason) {
    const auto file = WorkspaceFileText::open(path, reason);
    if (!file) return std::nullopt;
    std::string text = dataFileHeader();
    // Makes room for header and file together, so that appending a large file does not copy the
    // header again.
    text.reserve(text.size() + file->text().size());
    text += file->text();
    return text;
}

}  // namespace norvatek::dataview
