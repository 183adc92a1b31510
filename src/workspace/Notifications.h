#pragma once
// Names of the notifications about the current dataset, on the default centre.

namespace norvatek::notifications {

// Posted by the application delegate when launching finishes; the statistics workspace then copies and
// loads the sample dataset.
inline constexpr const char* kApplicationDidLaunch = "ApplicationDidLaunchNotification";
// Posted by the statistics workspace after every load or transformation of the current dataset.
inline constexpr const char* kDataDidChange = "DataDidChangeNotification";
// The object of a "DataDidChangeNotification" when the dataset was handed over by the text or big-data
// pane: the run that made it ends with its own word, so the change needs no second announcement. A load or
// transformation in the workspace posts the notification without an object.
struct DatasetHandedOver {};
// Posted by the statistics workspace when the rows of the current dataset were edited in place.
inline constexpr const char* kRowsEdited = "RowsEditedNotification";

}  // namespace norvatek::notifications
