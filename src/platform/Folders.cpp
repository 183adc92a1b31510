#include "platform/Folders.h"

#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Messages.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// This instance's working folder inside Caches, and the descriptor of it that holds its lock (a lock on the
// folder itself: emptying the folder cannot remove it). Closing the descriptor, or the end of the process,
// lets go of it.
struct OwnHome {
    std::string caches;
    std::string path;
    int fd = -1;
    OwnHome() = default;
    OwnHome(const OwnHome&) = delete;
    OwnHome& operator=(const OwnHome&) = delete;
    ~OwnHome() { release(); }
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        caches.clear();
        path.clear();
    }
};
OwnHome g_ownHome;  // under g_foldersMutex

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
    // Working folders set anew: a Caches that is no folder is looked at (and said) again, and the working
    // folder of the earlier setting is let go (it is emptied by the next launch that finds it unheld).
    g_freshHome.removeFolder();
    g_freshHome.replaces.clear();
    g_ownHome.release();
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

std::string cachesFolder() {
    const std::string home = applicationSupportFolder() + "/Caches";
    // Nothing at that name: it is made. Anything there that is not a folder (nor a link to one) is the
    // user's and stays untouched: the session works elsewhere.
    std::error_code ec, creation;
    if (!fs::exists(fs::symlink_status(home, ec))) fs::create_directory(home, creation);
    if (fs::is_directory(home, ec)) return home;
    return freshHomeFolder(home, creation);
}

namespace {

// Whether the descriptor is open on what the path names now (a folder an emptier removed, or one replaced
// since, is not).
bool sameFolder(int fd, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// A new working folder of this instance inside `caches`, locked; throws InternalError when none can be made.
void makeOwnHome(const std::string& caches) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string made = caches + "/Instance-" + std::to_string(::getpid()) + "-XXXXXX";
        if (!::mkdtemp(made.data())) throw InternalError("Application Support File Error");
        const int fd = ::open(made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        // Another instance's launch that took the new folder for an unheld one holds it while it removes it:
        // this waits, finds it gone and makes another. A file system without locks is used unlocked.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (!sameFolder(fd, made)) {
            ::close(fd);
            continue;
        }
        g_ownHome.caches = caches;
        g_ownHome.path = made;
        g_ownHome.fd = fd;
        return;
    }
    throw InternalError("Application Support File Error");
}

}  // namespace

std::string applicationHomeFolder() {
    const std::string caches = cachesFolder();
    std::lock_guard lock(g_foldersMutex);
    if (caches == g_freshHome.path) return caches;  // the session's own folder already
    if (g_ownHome.fd >= 0 && g_ownHome.caches == caches && sameFolder(g_ownHome.fd, g_ownHome.path))
        return g_ownHome.path;
    g_ownHome.release();
    makeOwnHome(caches);
    return g_ownHome.path;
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

void emptyCaches(const std::function<void(const std::string& name, const std::string& reason)>& onFailure) {
    const std::string caches = cachesFolder();
    std::string own;
    {
        std::lock_guard lock(g_foldersMutex);
        if (caches == g_freshHome.path) own = caches;
        if (g_ownHome.fd >= 0 && g_ownHome.caches == caches) own = g_ownHome.path;
    }
    if (own == caches) {
        emptyFolder(caches, onFailure);
        return;
    }
    std::vector<fs::path> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::u8path(caches), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename());
    if (ec) return;
    for (const auto& name : names) {
        const fs::path entry = fs::u8path(caches) / name;
        if (!own.empty() && entry == fs::u8path(own)) {
            emptyFolder(own, onFailure);
            continue;
        }
        // A folder another running instance holds is left whole; one no instance holds is removed while it
        // is held here, so that an instance that has just made it and not yet locked it makes another.
        int held = -1;
        std::error_code status;
        if (fs::is_directory(fs::symlink_status(entry, status))) {
            held = ::open(entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
                ::close(held);
                continue;
            }
        }
        std::error_code removal;
        removeEntry(entry, removal);
        if (held >= 0) ::close(held);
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
