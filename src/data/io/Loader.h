#pragma once
// Loaders read a dataset from a source: the header alone (getStructure), the whole dataset (batch,
// getDataSet) or one row after another (incremental, getNextInstance). Sources are locations: a local
// path, or "file://" followed by one; network locations are refused.

#include "data/core/InstancesDataset.h"
#include "data/options/OptionHandler.h"
#include "platform/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

// The local path of a location; nothing, after an alert, for "http://", "https://" and "ftp://" locations.
// A file URL ("file:///home/me/my%20stop.txt", "file://localhost/...", "file:/...") gives its path with its
// percent escapes decoded ("/home/me/my stop.txt"); any other location is a path as it stands.
std::optional<std::string> localPathOf(const std::string& location);
// The file URL of a local path, which localPathOf takes back to the path: "file://" and the path with its
// percent signs escaped.
std::string fileLocationOf(const std::string& path);

// Why a loader cannot read the path as a file, in words: "File not found!" for nothing at that name, and
// for what is there but is no regular file (a folder, a pipe, a socket, a device) what it is; for a link
// that leads nowhere, a name too long for the file system or a folder that cannot be searched, "File not
// found!" and why. Nothing when the path names a regular file (its links followed).
std::optional<std::string> whyNotAFile(const std::string& path);

// The loader interface; every operation of the base does nothing or answers nothing.
class Loader : public platform::Object, public OptionHandler {
public:
    static constexpr long NONE = 0, BATCH = 1, INCREMENTAL = 2;

    std::string className() const override { return "Loader"; }
    virtual void reset() {}
    virtual void setSource(const std::optional<std::string>& /*location*/) {}
    virtual void setSourceStream(const std::optional<std::string>& /*location*/) {}
    virtual std::shared_ptr<InstancesDataset> getStructure() { return nullptr; }
    virtual std::shared_ptr<InstancesDataset> getDataSet() { return nullptr; }
    virtual std::shared_ptr<Instance> getNextInstance() { return nullptr; }
};

// Adds the retrieval mode.
class AbstractLoader : public Loader {
public:
    std::string className() const override { return "AbstractLoader"; }
    void setRetrieval(long mode) { m_retrieval = mode; }
    long getRetrieval() const { return m_retrieval; }
    void reset() override { m_retrieval = NONE; }
    // Refused: "File Loader" / "Setting File as source not supported".
    void setSource(const std::optional<std::string>& location) override;
    void setSourceStream(const std::optional<std::string>& location) override;
    // The header-taking form used by data sources; answered by the text-directory loader only.
    virtual std::shared_ptr<Instance> getNextInstance(const InstancesDataset& /*header*/) { return nullptr; }
    using Loader::getNextInstance;

protected:
    long m_retrieval = NONE;
};

// Adds the source file, the header read from it and the file extension.
class AbstractFileLoader : public AbstractLoader {
public:
    std::string className() const override { return "AbstractFileLoader"; }
    // Drops the header, returns to NONE and sets the source (through the loader's own setSource).
    virtual void setFile(const std::optional<std::string>& location);
    // The path of the source, when one is set.
    std::optional<std::string> retrieveFile() const { return m_File; }
    void reset() override;
    // Drops the header and returns to NONE; a missing location or file is refused with an alert and
    // leaves no source.
    void setSource(const std::optional<std::string>& location) override;
    void setSourceStream(const std::optional<std::string>& location) override;
    virtual std::string getFileExtension() const { return FILE_EXTENSION; }
    virtual std::vector<std::string> getFileExtensions() const { return {getFileExtension()}; }

    // "\nUsage:\n\t<ClassName> <file .ext | file .ext2>\n".
    static std::string makeOptionsStr(const AbstractFileLoader& loader);
    // "-h" in the options answers with a help alert; "-file <path>" is taken out of the caller's array
    // and given to the loader's setFile; an empty array answers with the usage text.
    void runFileLoader(AbstractFileLoader& loader, std::vector<std::string>& options) const;

protected:
    std::string FILE_EXTENSION = ".zorid";
    std::optional<std::string> m_File;
    std::shared_ptr<InstancesDataset> m_structure;
};

}  // namespace norvatek
