#pragma once
// The working folders: the application's own support folder and its "Caches" home folder.

#include <string>

namespace norvatek::platform {

// The application-support folder (the desktop's per-application data folder, e.g.
// ~/.local/share/Norvatek), created if missing. Never a folder shared with other programs: "Caches"
// inside it is emptied at every launch.
std::string applicationSupportFolder();

// Where the application-support folder is, without creating it.
std::string applicationSupportFolderLocation();

// Overrides the support folder (tests point it at a temporary folder; the application may set it from
// the desktop's standard location). An empty path restores the default.
void setApplicationSupportFolder(const std::string& path);

// The support folder plus "Caches", created with missing parents when absent. Throws InternalError
// "Application Support File Error" when it cannot be created.
std::string applicationHomeFolder();

}  // namespace norvatek::platform
