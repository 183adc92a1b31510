#pragma once
// The data view window without its widgets: which text a cell takes, which variables the filter shows
// and the data file's text as the window shows it. The rows themselves are the statistics workspace's
// (workspace/RowTable); the widgets are in src/app/dataview.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class RowTable;

namespace dataview {

// Whether the cell (row, column) refuses `text`: a text that is neither a missing value nor a number
// is refused in a column whose other present cells are all numbers (and of which there is one at least).
bool cellRefusesText(const RowTable& rows, std::size_t column, std::size_t row, const std::string& text);

// The variables the filter shows: all of them, the selected ones (in the order of selection) or all but
// the selected ones; a filter below AllVariables (none chosen) shows all.
enum VariableFilter { AllVariables = 0, SelectedVariables = 1, AllExceptSelected = 2 };
std::vector<std::string> filteredKeys(const std::vector<std::string>& all, int filter,
                                      const std::vector<std::string>& selected);

// The data file's text as the window shows it: its bytes as UTF-8 (workspace/WorkspaceCsvReader's
// decodeDataFile) after the two header lines and an empty one; the header alone for no file. Nothing, and
// the reason in `reason`, when the file cannot be read. Safe on any thread.
std::string dataFileHeader();
std::optional<std::string> readDataFileText(const std::string& path, std::string* reason = nullptr);

}  // namespace dataview
}  // namespace norvatek
