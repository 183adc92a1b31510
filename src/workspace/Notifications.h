#pragma once
// Names of the notifications about the current dataset, on the default centre.

namespace norvatek::notifications {

// Posted by the application delegate when launching finishes; the statistics workspace then copies and
// loads the sample dataset.
inline constexpr const char* kApplicationDidLaunch = "ApplicationDidLaunchNotification";
// Posted by the statistics workspace after every load or transformation of the current dataset.
inline constexpr const char* kDataDidChange = "DataDidChangeNotification";
// Posted by the statistics workspace when the rows of the current dataset were edited in place.
inline constexpr const char* kRowsEdited = "RowsEditedNotification";

}  // namespace norvatek::notifications
