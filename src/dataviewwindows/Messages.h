#pragma once
// The texts the data view window shows.

namespace norvatek::dataviewmsg {

// The data file's text in the text view starts with these two lines and an empty one.
inline constexpr const char* kOriginalDatasetHeader = "% ORIGINAL DATASET\n";
inline constexpr const char* kHeaderRule = "%+++++++++++++\n\n";

inline constexpr const char* kOpeningFailedTitle = "Opening Data was not successful";
inline constexpr const char* kOpeningFailedText =
    "Data was not properly installed or did not load with Error:{}!";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kOk = "Ok";
inline constexpr const char* kOK = "OK";

inline constexpr const char* kSaveErrorTitle = "Save Data Error!";
inline constexpr const char* kSaveEmptyText =
    "It appears the Output Results View is empty! ENter the data in the texviwer first";
inline constexpr const char* kNotSavedText = "The data was not saved: {}";
// The status line after the text is saved, with the file's path.
inline constexpr const char* kSavedText = "Data saved to {}";
inline constexpr const char* kNotANumberTitle = "The value is not a number";
inline constexpr const char* kNotANumberText =
    "\"{}\" cannot go into the numeric variable {}: enter a number, or leave the cell empty for a missing value.";

// Names of the undo steps of rows (a cell edit's is the rows' controller's own).
inline constexpr const char* kInsertStock = "Insert Stock";
inline constexpr const char* kDeleteStock = "Delete Stock";

inline constexpr const char* kRowSelectedLog = "FeedPicker: selected <{}>";
inline constexpr const char* kWindowTitle = "Data View";

}  // namespace norvatek::dataviewmsg
