#pragma once
// The loader of the native dataset format (".zorid"; the compressed ".zorid.gz" is refused). The whole
// file is mapped, and refused once another program changes it meanwhile; the header is parsed once, then
// the rows all at once or one by one (the two ways do not mix until the source is set again or the loader
// is reset). Every failure shows its alert and raises ParseError.

#include "data/io/Loader.h"
#include "data/io/ZoridParser.h"
#include "platform/Memory.h"

#include <memory>
#include <optional>
#include <string>

namespace norvatek {

class ZoridLoader : public AbstractFileLoader {
public:
    ZoridLoader() { FILE_EXTENSION = ".zorid"; }
    std::string className() const override { return "ZoridLoader"; }
    static std::string globalInfo() {
        return "Reads a source that is in Zorid (variable dataset file format) format. ";
    }
    std::string getFileExtension() const override { return ".zorid"; }
    std::vector<std::string> getFileExtensions() const override { return {".zorid", ".zorid.gz"}; }
    static std::string getFileDescription() { return "Zorid data files"; }

    // Reads the file at the path (bytes as UTF-8, or Latin-1 when they are not valid UTF-8). On failure
    // the loader is left without a source.
    void setSourceFile(const std::optional<std::string>& path);
    void setSourceStream(const std::optional<std::string>& path) override;
    void setFile(const std::optional<std::string>& location) override;
    void setSource(const std::optional<std::string>& location) override;
    // Drops what was read and reads the source again from its start.
    void reset() override;

    // The size in bytes of the stretches of rows read side by side on the cores; 0 (the default) fits it
    // to the file and the cores. The dataset and alerts do not depend on it.
    void setChunkBytes(std::size_t bytes) { m_chunkBytes = bytes; }

    // A new dataset holding the header only.
    std::shared_ptr<InstancesDataset> getStructure() override;
    // A new dataset holding the header and every row.
    std::shared_ptr<InstancesDataset> getDataSet() override;
    // The next row, or nothing after the last. The row refers to (and keeps alive) the loader's header.
    std::shared_ptr<Instance> getNextInstance() override;
    using AbstractFileLoader::getNextInstance;  // the header-taking form stays visible

private:
    void requireSource() const;
    void dropSource();
    // Remembers the refused row's text and raises it.
    [[noreturn]] void refuseRow();
    // Refuses (for good, until the source is set again) what was read once the file has been changed by
    // another program while mapped.
    void requireIntact();
    // Takes the mapped file's bytes as the text when they are text (decoded from Latin-1 when they are not
    // UTF-8), proving every byte; the reason when a NUL byte is found.
    std::optional<std::string> takeWhole(platform::MappedFile mapped);
    // The rows met bytes that are not text: the whole file is looked at again, refused for a NUL byte or
    // read as Latin-1 from its header on.
    void retakeWhole();

    // The bytes read: the file's own mapping when it is UTF-8, else its text decoded from Latin-1.
    std::optional<platform::MappedFile> m_mapped;
    std::string m_decoded;
    std::string_view m_text;
    std::string m_sourcePath;  // the file mapped, as the messages name it
    long m_rowsSinceCheck = 0;
    std::unique_ptr<ZoridParser> m_parser;
    // The rows read in batch were handed over to a dataset; another batch read reads them again.
    bool m_rowsHandedOut = false;
    // The text of a refused row: every later read of this source refuses with it again (until the source
    // is set anew), so no read can hand out a dataset that silently lacks the row.
    std::optional<std::string> m_failure;
    std::size_t m_chunkBytes = 0;
};

}  // namespace norvatek
