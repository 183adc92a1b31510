// The data view without a window: the cells a numeric column refuses, the variable filter and the data
// file's text.

#include "dataviewwindows/DataViewRows.h"
#include "workspace/RowTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace norvatek;
using namespace norvatek::dataview;

// Exercises cellRefusesText, filteredKeys and readDataFileText directly on small in-memory tables,
// key lists and a temporary file. "." stands for a missing value, so "age" with 31, "." and 40
// still counts as numeric and refuses "old". "name" holds text and accepts "Cy".
TEST(DataViewRows, ANumericColumnRefusesTextButNotNumbersOrMissingValues) {
    RowTable rows({"age", "name"});
    rows.appendRow({"31", "Ann"});
    rows.appendRow({".", "Bo"});
    rows.appendRow({"40", "."});
    struct Case {
        std::size_t column, row;
        const char* text;
        bool refused;
    };
    for (const Case& c : {Case{0, 0, "old", true}, Case{0, 0, "12.5", false}, Case{0, 0, ".", false},
                          Case{1, 0, "Cy", false}, Case{0, 2, "x", true}}) {
        EXPECT_EQ(cellRefusesText(rows, c.column, c.row, c.text), c.refused)
            << c.column << ", " << c.row << ": " << c.text;
    }
    // The edited cell itself does not count: a column whose only number is being edited takes any text.
    RowTable lone({"age"});
    // Row 1 holds the lone number and is the cell being edited, so the remaining "." leaves
    // nothing numeric to protect.
    lone.appendRow({"."});
    lone.appendRow({"5"});
    EXPECT_FALSE(cellRefusesText(lone, 0, 1, "five"));
}

TEST(DataViewRows, FilterShowsAllTheSelectedOrTheOthers) {
    const std::vector<std::string> all{"a", "b", "c", "d"};
    const std::vector<std::string> selected{"c", "a"};
    EXPECT_EQ(filteredKeys(all, AllVariables, selected), all);
    // A filter value of -1 falls back to showing everything.
    EXPECT_EQ(filteredKeys(all, -1, selected), all);
    // The result keeps the order of the selection, c before a, not that of the full list.
    EXPECT_EQ(filteredKeys(all, SelectedVariables, selected), selected);
    EXPECT_EQ(filteredKeys(all, AllExceptSelected, selected), (std::vector<std::string>{"b", "d"}));
}

TEST(DataViewRows, DataFileTextFollowsTheHeaderAsUtf8) {
    EXPECT_EQ(dataFileHeader(), "% ORIGINAL DATASET\n%+++++++++++++\n\n");
    std::string folder = (std::filesystem::temp_directory_path() / "norvatek-dataview-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the string's own writable buffer.
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const auto text = [&](const std::string& bytes) {
        const std::string path = folder + "/data.txt";
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before they are read back.
        std::ofstream(path, std::ios::binary) << bytes;
        return readDataFileText(path);
    };
    EXPECT_EQ(text("x y\n1 2\n"), dataFileHeader() + "x y\n1 2\n");
    EXPECT_EQ(text("caf\xDD\n"), dataFileHeader() + "caf\xC3\xA9\n");  // NeXTSTEP 0xDD is "é"
    std::string reason;
    EXPECT_EQ(readDataFileText(folder + "/gone.txt", &reason), std::nullopt);
    EXPECT_FALSE(reason.empty());
    std::filesystem::remove_all(folder);
}
