#pragma once
// The texts the handbook viewer shows.

namespace norvatek::handbookmsg {

// The go-to-page sheet's caption, with the labels of the first and the last page.
inline constexpr const char* kGoToPageRange = "Go to page (%@ to %@):";
// The start-up copy of the tests handbook.
inline constexpr const char* kFailedToCreateWritableFile =
    "Failed to create writable database file with message: '%@'.";
inline constexpr const char* kStockDatabaseDoesNotExist = "Stock Database does not exist";
// A document that could not be written; the file on disk is left as it was.
inline constexpr const char* kSaveErrorTitle = "Handbook Save Error";
inline constexpr const char* kSaveErrorText = "The document could not be saved to \"%@\". The file there is unchanged.";
// A document that is locked with a password.
inline constexpr const char* kLockedDocument = "The document is locked; it is shown without outline and cannot be annotated.";

// A widget, link or mouse-up action that could not be written into the document (the reason follows).
inline constexpr const char* kAnnotationNotChanged = "The annotation could not be changed";
inline constexpr const char* kEditedDocumentUnreadable = "The changed document could not be shown; it is left as it was.";

// The annotation panel's number fields, as an alert names them.
inline constexpr const char* kPointXField = "X";
inline constexpr const char* kPointYField = "Y";
inline constexpr const char* kMaximumLengthField = "Maximum length";
inline constexpr const char* kBorderField = "Border";

}  // namespace norvatek::handbookmsg
