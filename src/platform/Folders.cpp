#include "platform/Folders.h"

#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Messages.h"

#include <fmt/format.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace norvatek::platform {
namespace {

std::mutex g_foldersMutex;
std::string g_override;

// The folder a session works in when "Caches" cannot be its work folder: made once for the Caches it stands
// in for, and removed with what it holds when the program ends (it is the program's own).
struct FreshHome {
    std::string replaces;
    std::string path;
    FreshHome() = default;
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;
    ~FreshHome() { removeFolder(); }
    void removeFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
        path.clear();
    }
};
FreshHome g_freshHome;  // under g_foldersMutex

std::string defaultSupportFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "Norvatek").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "Norvatek").string();
    return (fs::temp_directory_path() / "Norvatek").string();
}

}  // namespace

std::string applicationSupportFolderLocation() {
    std::lock_guard lock(g_foldersMutex);
    return g_override.empty() ? defaultSupportFolder() : g_override;
}

std::string applicationSupportFolder() {
    const std::string path = applicationSupportFolderLocation();
    std::error_code ec;
    fs::create_directories(path, ec);
    if (!fs::is_directory(path, ec)) throw InternalError("Application Support File Error");
    return path;
}

void setApplicationSupportFolder(const std::string& path) {
    std::lock_guard lock(g_foldersMutex);
    g_override = path;
    // Working folders set anew: a Caches that is no folder is looked at (and said) again.
    g_freshHome.removeFolder();
    g_freshHome.replaces.clear();
}

namespace {

// What stands at `home` instead of a folder, in words.
std::string whyNotAFolder(const fs::path& home, const std::error_code& creation) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(home, ec);
    if (!fs::exists(own)) return "it is missing and cannot be made: " + creation.message();
    const bool link = fs::is_symlink(own);
    const fs::file_status target = fs::status(home, ec);
    if (ec == std::errc::too_many_symbolic_link_levels) return "it is a loop of links";
    if (ec) return link ? "it is a link to nothing that exists" : ec.message();
    const char* kind = fs::is_regular_file(target) ? "a file"
                       : fs::is_fifo(target)       ? "a named pipe"
                       : fs::is_socket(target)     ? "a socket"
                                                   : "a device";
    return std::string(link ? "it is a link to " : "it is ") + kind;
}

// A fresh folder of this session's own in place of `home`, which is left as it is: said once in an alert
// (for each Caches it stands in for). Throws InternalError when not even that can be made.
std::string freshHomeFolder(const std::string& home, const std::error_code& creation) {
    std::unique_lock lock(g_foldersMutex);
    std::error_code ec;
    if (g_freshHome.replaces == home && fs::is_directory(g_freshHome.path, ec)) return g_freshHome.path;
    fs::path temporary = fs::temp_directory_path(ec);
    if (ec) temporary = "/tmp";
    std::string made = (temporary / "Norvatek-Caches-XXXXXX").string();
    if (!::mkdtemp(made.data())) throw InternalError("Application Support File Error");
    g_freshHome.removeFolder();
    g_freshHome.replaces = home;
    g_freshHome.path = made;
    lock.unlock();
    alert(platformmsg::kApplicationSupportFileError, fmt::format(fmt::runtime(platformmsg::kCachesNotAFolder),
                                                                 home, whyNotAFolder(home, creation), made));
    return made;
}

}  // namespace

std::string applicationHomeFolder() {
    const std::string home = applicationSupportFolder() + "/Caches";
    // Nothing at that name: it is made. Anything there that is not a folder (nor a link to one) is the
    // user's and stays untouched: the session works elsewhere.
    std::error_code ec, creation;
    if (!fs::exists(fs::symlink_status(home, ec))) fs::create_directory(home, creation);
    if (fs::is_directory(home, ec)) return home;
    return freshHomeFolder(home, creation);
}

namespace {

// Removes one entry of a working folder: a link as the link, a folder with its contents. remove_all looks at
// each entry with symlink_status, so nothing beneath the entry is followed out of it either.
void removeEntry(const fs::path& entry, std::error_code& ec) {
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (ec) return;
    if (fs::is_symlink(status) || !fs::is_directory(status))
        fs::remove(entry, ec);
    else
        fs::remove_all(entry, ec);
}

}  // namespace

void emptyFolder(const std::string& folder,
                 const std::function<void(const std::string& name, const std::string& reason)>& onFailure) {
    std::vector<fs::path> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::u8path(folder), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename());
    if (ec) return;  // a missing or unreadable folder: nothing is removed
    for (const auto& name : names) {
        std::error_code removal;
        removeEntry(fs::u8path(folder) / name, removal);
        if (removal && onFailure) onFailure(name.string(), removal.message());
    }
}

void emptySubfolder(const std::string& folder, const std::string& name,
                    const std::function<void(const std::string& name, const std::string& reason)>& onFailure) {
    const fs::path sub = fs::u8path(folder) / fs::u8path(name);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(sub, ec);
    if (ec || !fs::exists(status)) return;
    if (fs::is_directory(status)) {
        emptyFolder(sub.string(), onFailure);
        return;
    }
    // A link or a plain file where the folder should be is itself the entry of the working folder to remove.
    std::error_code removal;
    fs::remove(sub, removal);
    if (removal && onFailure) onFailure(name, removal.message());
}

}  // namespace norvatek::platform
