#include "data/io/Loader.h"

#include "data/Messages.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Text.h"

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
    if (location.starts_with("file://")) return location.substr(7);
    return location;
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
    setSource(location);
}

void AbstractFileLoader::reset() {
    m_structure.reset();
    setRetrieval(NONE);
}

void AbstractFileLoader::setSource(const std::optional<std::string>& location) {
    m_structure.reset();
    setRetrieval(NONE);
    m_File.reset();
    if (!location) {
        platform::alert(datamsg::kInputFileError, datamsg::kSourceFileNull);
        return;
    }
    const auto path = localPathOf(*location);
    if (!path) return;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        platform::alert(datamsg::kInputFileError, datamsg::kFileNotFound);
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
    std::vector<std::string> copy = options;
    if (Utilities::getFlag("h", copy)) platform::alert(datamsg::kHelpRequested, datamsg::kUseHelpMenu);
    if (options.empty()) {
        platform::alert(datamsg::kOptionsTitle, makeOptionsStr(loader));
        return;
    }
    loader.setFile(Utilities::getOption("file", options));
}

}  // namespace norvatek
