#include "platform/Folders.h"

#include "platform/Errors.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace norvatek::platform {
namespace {

std::mutex g_mutex;
std::string g_override;

std::string defaultSupportFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "Norvatek").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "Norvatek").string();
    return (fs::temp_directory_path() / "Norvatek").string();
}

}  // namespace

std::string applicationSupportFolderLocation() {
    std::lock_guard lock(g_mutex);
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
    std::lock_guard lock(g_mutex);
    g_override = path;
}

std::string applicationHomeFolder() {
    std::string home = applicationSupportFolder() + "/Caches";
    std::error_code ec;
    if (!fs::exists(home, ec)) fs::create_directories(home, ec);
    if (!fs::is_directory(home, ec)) throw InternalError("Application Support File Error");
    return home;
}

}  // namespace norvatek::platform
