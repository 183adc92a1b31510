#pragma once
// The working folders: the application's own support folder and its "Caches" home folder.

#include <functional>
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

// Empties a working folder without ever leaving it: every entry goes, a symbolic link as the link itself
// (never what it points to), a sub-folder with all it holds (links inside it removed, not followed). The
// folder itself may be a link the user made: what it holds is emptied and the link stays. An entry that
// cannot be removed is handed to onFailure with the reason; the others still go. A missing folder is
// already empty.
void emptyFolder(const std::string& folder,
                 const std::function<void(const std::string& name, const std::string& reason)>& onFailure);

// Empties the sub-folder "name" of a working folder. A link in its place is removed, never followed.
void emptySubfolder(const std::string& folder, const std::string& name,
                    const std::function<void(const std::string& name, const std::string& reason)>& onFailure);

}  // namespace norvatek::platform
