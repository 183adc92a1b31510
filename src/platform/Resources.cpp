/*
 * Finds a resource file by trying a list of folders in order, rebuilt on each lookup so that added
 * folders and the environment variable take effect at once. Folder order outranks depth: a match
 * deep inside an earlier folder wins over one directly inside a later folder. File system errors
 * are not thrown but make the search move on.
 */
#include "platform/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace norvatek::platform {
namespace {

std::mutex g_resourcesMutex;
std::vector<std::string> g_extraFolders;

std::vector<fs::path> searchFolders() {
    std::vector<fs::path> folders;
    {
        std::lock_guard lock(g_resourcesMutex);
        folders.assign(g_extraFolders.begin(), g_extraFolders.end());
    }
    if (const char* env = std::getenv("NORVATEK_RESOURCES"); env && *env) folders.emplace_back(env);
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /opt/app/bin/tool this tries /opt/app/bin, /opt/app, /opt and /, each with both
        // sub-paths. The root is its own parent, so without the break the loop would not end.
        for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
            folders.push_back(dir / "resources");
            folders.push_back(dir / "share" / "norvatek" / "resources");
            if (dir == dir.root_path()) break;
        }
    }
#ifdef NORVATEK_SOURCE_RESOURCES
    folders.emplace_back(NORVATEK_SOURCE_RESOURCES);
#endif
    return folders;
}

}  // namespace

std::optional<std::string> resourcePath(const std::string& name, const std::string& type) {
    const std::string file = type.empty() ? name : name + "." + type;
    for (const auto& folder : searchFolders()) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        // The direct path is tried first, which spares the walk through sub-folders and prefers
        // the top-level file over a nested one of the same name.
        if (fs::path direct = folder / file; fs::is_regular_file(direct, ec)) return direct.string();
        for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file(ec) && it->path().filename() == file) return it->path().string();
        }
    }
    return std::nullopt;
}

void addResourceFolder(const std::string& folder) {
    std::lock_guard lock(g_resourcesMutex);
    // Inserted at the front, so the folder added last is searched first.
    g_extraFolders.insert(g_extraFolders.begin(), folder);
}

}  // namespace norvatek::platform
