/*
 * Turns a source location into a local path, checks that the path names a regular file and keeps
 * it as a file loader's source. Control runs from runFileLoader through setFile to setSource,
 * which asks localPathOf for the path and whyNotAFile for a reason to refuse it. A refusal reaches
 * the user as an alert, not an exception, so a caller learns of it from retrieveFile being empty.
 * The header and the retrieval mode belong to one source and are dropped whenever the source is
 * set.
 */
#include "data/io/Loader.h"

#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace norvatek {

std::optional<std::string> localPathOf(const std::string& location) {
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (location.starts_with(scheme)) {
            platform::alert(datamsg::kInputFileError,
                            platform::stringWithFormat(datamsg::kNetworkLocation, location));
            return std::nullopt;
        }
    }
    std::string_view path = location;
    if (path.starts_with("file://")) {
        path.remove_prefix(7);
        // "localhost/" has ten characters but nine are removed, so the slash that makes the path
        // absolute stays.
        if (path.starts_with("localhost/")) path.remove_prefix(9);
    } else if (path.starts_with("file:/")) {
        path.remove_prefix(5);
    } else {
        // A plain path is not decoded: a file really named "a%20b" keeps its name.
        return location;
    }
    // A URL writes a blank (and any byte outside its alphabet) as "%" and two hex digits: undone, so that
    // "my%20stop.txt" names the file the user chose. A "%" without two hex digits stays as it is.
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // The bound keeps both digits inside the text, so a "%2" at the end is copied as it
        // stands.
        if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 && hex(path[i + 2]) >= 0) {
            // "%20" gives 2 * 16 + 0 = 32, a blank. Decoded text is not scanned again, so "%2520"
            // becomes "%20".
            decoded.push_back(static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2])));
            i += 2;
        } else {
            decoded.push_back(path[i]);
        }
    }
    return decoded;
}

std::string fileLocationOf(const std::string& path) {
    std::string location = "file://";
    for (const char c : path) {
        // localPathOf decodes percent escapes and nothing else, so the percent sign alone needs
        // escaping: "a%20b" goes out as "a%2520b" and comes back unchanged.
        if (c == '%')
            location += "%25";
        else
            location.push_back(c);
    }
    return location;
}

std::optional<std::string> whyNotAFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        if (S_ISREG(status.st_mode)) return std::nullopt;
        // stat follows links, so a link to a folder is reported as a folder.
        const char* kind = S_ISDIR(status.st_mode)                             ? datamsg::kKindFolder
                           : S_ISFIFO(status.st_mode)                          ? datamsg::kKindPipe
                           : S_ISSOCK(status.st_mode)                          ? datamsg::kKindSocket
                           : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? datamsg::kKindDevice
                                                                               : datamsg::kKindOther;
        return platform::stringWithFormat(datamsg::kSourceNotAFile, path, kind);
    }
    // Saved at once, since later library calls may overwrite errno.
    const int error = errno;
    if (error == ENAMETOOLONG) {
        const long limit = ::pathconf("/", _PC_NAME_MAX);
        // pathconf answers -1 when it has no limit to give; 255 is then shown.
        return platform::stringWithFormat(datamsg::kSourceNameTooLong, path, limit > 0 ? limit : 255L);
    }
    if (error == ENOENT) {
        std::error_code ec;
        // stat fails with ENOENT for a link whose target is missing too; symlink_status looks at
        // the link itself and tells the two apart.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
            const auto leadsTo = std::filesystem::read_symlink(path, ec);
            if (!ec) return platform::stringWithFormat(datamsg::kSourceDanglingLink, path, leadsTo.string());
        }
        return std::string(datamsg::kFileNotFound);
    }
    return platform::stringWithFormat(datamsg::kSourceNotReachable, path, std::string(std::strerror(error)));
}

void AbstractLoader::setSource(const std::optional<std::string>& /*location*/) {
    platform::alert(datamsg::kFileLoader, datamsg::kFileAsSourceNotSupported);
}

void AbstractLoader::setSourceStream(const std::optional<std::string>& /*location*/) {
    platform::alert(datamsg::kFileLoader, datamsg::kStreamAsSourceNotSupported);
}

void AbstractFileLoader::setFile(const std::optional<std::string>& location) {
    m_structure.reset();
    setRetrieval(NONE);
    // The call is virtual, so a derived loader's override runs, with the old header already gone.
    setSource(location);
}

// m_File is kept, so retrieveFile still gives the path after a reset.
void AbstractFileLoader::reset() {
    m_structure.reset();
    setRetrieval(NONE);
}

void AbstractFileLoader::setSource(const std::optional<std::string>& location) {
    m_structure.reset();
    setRetrieval(NONE);
    // Cleared before the checks, so that each early return below leaves no source instead of the
    // previous one.
    m_File.reset();
    if (!location) {
        platform::alert(datamsg::kInputFileError, datamsg::kSourceFileNull);
        return;
    }
    const auto path = localPathOf(*location);
    // localPathOf has already shown its alert; a second one here would report the same failure
    // twice.
    if (!path) return;
    if (const auto why = whyNotAFile(*path)) {
        platform::alert(datamsg::kInputFileError, *why);
        return;
    }
    m_File = *path;
}

void AbstractFileLoader::setSourceStream(const std::optional<std::string>& /*location*/) {
    platform::alert(datamsg::kOptionsTitle, datamsg::kInputStreamNotSupported);
}

std::string AbstractFileLoader::makeOptionsStr(const AbstractFileLoader& loader) {
    std::string out = "\nUsage:\n\t" + loader.className() + " <";
    const auto extensions = loader.getFileExtensions();
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        if (i > 0) out += " | ";
        out += "file " + extensions[i];
    }
    return out + ">\n";
}

void AbstractFileLoader::runFileLoader(AbstractFileLoader& loader, std::vector<std::string>& options) const {
    // The flag is looked up in a copy, which leaves the caller's options as they were for the
    // "file" lookup below.
    std::vector<std::string> copy = options;
    if (Utilities::getFlag("h", copy)) platform::alert(datamsg::kHelpRequested, datamsg::kUseHelpMenu);
    if (options.empty()) {
        platform::alert(datamsg::kOptionsTitle, makeOptionsStr(loader));
        return;
    }
    loader.setFile(Utilities::getOption("file", options));
}

}  // namespace norvatek
