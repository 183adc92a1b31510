#include "platform/Folders.h"

#include "platform/Errors.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace norvatek::platform {
namespace {

std::mutex g_foldersMutex;
std::string g_override;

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
}

std::string applicationHomeFolder() {
    std::string home = applicationSupportFolder() + "/Caches";
    std::error_code ec;
    if (!fs::exists(home, ec)) fs::create_directories(home, ec);
    if (!fs::is_directory(home, ec)) throw InternalError("Application Support File Error");
    return home;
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
