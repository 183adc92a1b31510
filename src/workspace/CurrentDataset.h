#pragma once
// Whether a current dataset exists: the seam between the application shell and the statistics workspace.
//
// The statistics workspace owns the current dataset. When it is created it installs the answer to "is a
// dataset loaded?" here, and after every load or transformation it posts "DataDidChangeNotification". The
// main window opens its analytical tabs when that notification arrives and this query says yes, so a
// notification that comes with no dataset (a failed load) opens nothing. Until a workspace installs its
// answer, no dataset is loaded.

#include <functional>

namespace norvatek {

using DatasetLoadedQuery = std::function<bool()>;

// Installs the workspace's answer; returns the previous one. An empty query means "nothing is loaded".
DatasetLoadedQuery setDatasetLoadedQuery(DatasetLoadedQuery query);

// True when the installed query says a current dataset is loaded.
bool isDatasetLoaded();

}  // namespace norvatek
