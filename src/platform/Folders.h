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
// the desktop's standard location). An empty path restores the default. A fresh folder that stood in for a
// Caches that is no folder goes with the old setting.
void setApplicationSupportFolder(const std::string& path);

// The folder of the support folder that holds the temporary files of every running instance: the support
// folder plus "Caches", created when absent (a link to a folder is the folder it names). When something else
// stands there (a file, a pipe, a link to a file, a loop of links) or it cannot be created, that entry is left
// as it is, an alert says so once, and a fresh folder of the session's own (in the temporary folder, removed
// when the program ends) is answered instead. Throws InternalError "Application Support File Error" only
// when the support folder itself is unusable or not even that folder can be made.
std::string cachesFolder();

// This instance's working folder: a folder of its own inside "Caches" (cachesFolder), made on the first
// call and held by a lock for as long as the program runs, so that another instance of the application
// never empties it. Where "Caches" is no folder, the session's fresh folder itself. Throws as cachesFolder.
std::string applicationHomeFolder();

// Empties "Caches" of everything no running instance holds, as a launch does: every entry (a link as the
// link, a folder with its contents) but the working folders other running instances hold, and of this
// instance's own working folder what it holds (the folder and its lock stay). An entry that cannot be
// removed is handed to onFailure with the reason; the others still go. Throws as cachesFolder.
void emptyCaches(const std::function<void(const std::string& name, const std::string& reason)>& onFailure);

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
