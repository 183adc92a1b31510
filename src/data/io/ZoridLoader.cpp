#include "data/io/ZoridLoader.h"

#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/io/FieldScanner.h"
#include "data/io/TextBytes.h"
#include "data/text/UnicodeText.h"
#include "platform/Alert.h"
#include "platform/Memory.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace norvatek {
namespace {

[[noreturn]] void sourceError(const std::string& text) {
    platform::alert(datamsg::kDataSourceError, text);
    throw ParseError();
}

}  // namespace

void ZoridLoader::dropSource() {
    m_parser.reset();
    m_rowsHandedOut = false;
    m_failure.reset();
    m_text = {};
    m_mapped.reset();
    m_decoded.clear();
    m_sourcePath.clear();
    m_File.reset();
    m_structure.reset();
}

void ZoridLoader::setSourceFile(const std::optional<std::string>& path) {
    m_structure.reset();
    setRetrieval(NONE);
    dropSource();
    if (!path) sourceError(datamsg::kSourceCannotBeRead);
    if (path->ends_with(".zorid.gz")) sourceError(datamsg::kSourceNotSupported);
    if (const auto why = whyNotAFile(*path)) sourceError(*why);
    setSourceStream(path);
    m_File = *path;
}

void ZoridLoader::setSourceStream(const std::optional<std::string>& path) {
    // The file is mapped rather than copied into memory: a large file's worth of fresh pages costs more
    // than reading it.
    auto mapped = platform::MappedFile::open(path.value_or(""));
    if (!mapped) {
        platform::alert(datamsg::kDataNotLoadedTitle,
                        platform::stringWithFormat(datamsg::kDataNotLoadedWithError, std::strerror(errno)),
                        {"Ok", "Cancel"});
        throw ParseError();
    }
    m_sourcePath = path.value_or("");
    // A header of ASCII alone reads the same as UTF-8 and as Latin-1, so the rows need not be looked at
    // before they are read: the reader proves them as it reads them, a row of numbers in the very pass that
    // reads it. Any other header has the whole file looked at first.
    const std::string_view bytes = mapped->bytes();
    const std::string_view header = bytes.substr(0, ZoridParser::headerBytes(bytes));
    if (header.size() < bytes.size() &&
        std::all_of(header.begin(), header.end(),
                    [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; })) {
        m_mapped = std::move(mapped);
        m_text = bytes;
        m_parser = std::make_unique<ZoridParser>(m_text);
        m_parser->setUnprovedFrom(header.size());
        m_parser->setSourceName(m_sourcePath);
        return;
    }
    if (const auto refused = takeWhole(std::move(*mapped))) sourceError(*refused);
}

std::optional<std::string> ZoridLoader::takeWhole(platform::MappedFile mapped) {
    // The bytes are checked as UTF-8 stretch by stretch on the cores; a file that is not UTF-8 is read as
    // Latin-1 into text of its own.
    const std::string_view bytes = mapped.bytes();
    const TextFindings found = findTextOnCores(bytes);
    // A NUL byte is no text (binary data holds them): refused with its line, as the CSV loader does, rather
    // than read into a value where it would cut every message that shows the value short.
    if (found.nul)
        return platform::stringWithFormat(
            datamsg::kLineOfFile,
            platform::stringWithFormat(datamsg::kCsvNulByte, lineNumberAt(bytes, bytes.find('\0'))),
            m_sourcePath);
    if (found.utf8) {
        m_mapped = std::move(mapped);
        m_text = m_mapped->bytes();
    } else {
        m_decoded = decodeUtf8OrLatin1(std::string(bytes));
        m_text = m_decoded;
    }
    m_parser = std::make_unique<ZoridParser>(m_text);
    m_parser->setSourceName(m_sourcePath);
    return std::nullopt;
}

void ZoridLoader::retakeWhole() {
    // Bytes that are not text may be the zeros of a file cut short meanwhile.
    requireIntact();
    auto mapped = std::move(*m_mapped);
    m_mapped.reset();
    m_parser.reset();
    m_text = {};
    m_structure.reset();
    if (auto refused = takeWhole(std::move(mapped))) {
        m_failure = std::move(refused);
        sourceError(*m_failure);
    }
    // The header is read again from the text as now decoded (its ASCII reads the same).
    getStructure();
}

void ZoridLoader::requireIntact() {
    // Rows read from a file another program changed meanwhile would be a mix of two files.
    if (!m_mapped || m_mapped->intact()) return;
    m_failure = datamsg::kFileChangedWhileRead;
    sourceError(*m_failure);
}

void ZoridLoader::setFile(const std::optional<std::string>& location) {
    std::optional<std::string> path;
    if (location) {
        path = localPathOf(*location);
        if (!path) {
            dropSource();
            throw ParseError();
        }
    }
    setSourceFile(path);
}

void ZoridLoader::setSource(const std::optional<std::string>& location) {
    setFile(location);
}

void ZoridLoader::reset() {
    const auto file = m_File;
    m_structure.reset();
    setRetrieval(NONE);
    if (file) setSourceFile(file);
}

void ZoridLoader::requireSource() const {
    // A source refused while read (whose text may be gone) refuses again until it is set anew.
    if (m_failure) sourceError(*m_failure);
    if (!m_parser) sourceError(datamsg::kNoSourceSpecified);
}

void ZoridLoader::refuseRow() {
    // One alert: the record, where it stands, why it is refused and the file.
    m_failure = platform::stringWithFormat(datamsg::kErrorReadingRecord, m_parser->lastLine()) +
                platform::stringWithFormat(datamsg::kRecordLineAndField, m_parser->lastLineNumber(),
                                           m_parser->lastField());
    if (const std::string& why = ZoridParser::lastRefusal(); !why.empty()) {
        std::string_view reason = why;
        while (!reason.empty() && (reason.front() == '\n' || reason.front() == ' ')) reason.remove_prefix(1);
        *m_failure += ": " + std::string(reason);
    }
    if (m_File) m_failure = platform::stringWithFormat(datamsg::kLineOfFile, *m_failure, *m_File);
    if (m_structure) m_structure->deleteAll();
    sourceError(*m_failure);
}

std::shared_ptr<InstancesDataset> ZoridLoader::getStructure() {
    requireSource();
    if (!m_structure) {
        auto parsing = std::make_shared<InstancesDataset>();
        m_parser->readHeader(*parsing);
        requireIntact();
        m_structure = std::move(parsing);
    }
    return InstancesDataset::createFrom(*m_structure, 0);
}

std::shared_ptr<InstancesDataset> ZoridLoader::getDataSet() {
    requireSource();
    if (getRetrieval() == INCREMENTAL) sourceError(datamsg::kCannotMixModes);
    setRetrieval(BATCH);
    if (!m_structure) getStructure();
    if (m_rowsHandedOut) {
        m_parser->rewindToRows();
        m_rowsHandedOut = false;
    }
    // The rows go straight into the new dataset, which shares the header's attributes.
    auto dataset = InstancesDataset::createFrom(*m_structure, 0);
    ZoridParser::RowResult result;
    try {
        result = m_parser->readAllRows(*dataset, m_chunkBytes);
        if (result == ZoridParser::RowResult::NotText) {
            retakeWhole();
            dataset = InstancesDataset::createFrom(*m_structure, 0);
            result = m_parser->readAllRows(*dataset, m_chunkBytes);
        }
    } catch (const platform::StopRequestedError&) {
        // A stopped read hands out nothing; the next read starts again from the first row.
        if (m_parser) m_parser->rewindToRows();
        throw;
    }
    requireIntact();
    if (result == ZoridParser::RowResult::Refused) refuseRow();
    m_rowsHandedOut = true;
    return dataset;
}

std::shared_ptr<Instance> ZoridLoader::getNextInstance() {
    requireSource();
    if (!m_structure) getStructure();
    if (getRetrieval() == BATCH) sourceError(datamsg::kCannotMixModes);
    setRetrieval(INCREMENTAL);
    auto result = m_parser->readInstance(*m_structure);
    if (result == ZoridParser::RowResult::NotText) {
        // Only the first row proves the text: no row has gone out yet.
        retakeWhole();
        result = m_parser->readInstance(*m_structure);
    }
    if (result != ZoridParser::RowResult::Row || ++m_rowsSinceCheck % 4096 == 0) requireIntact();
    if (result == ZoridParser::RowResult::End) return nullptr;
    if (result == ZoridParser::RowResult::Refused) refuseRow();
    // The header holds no rows between calls; the row keeps it alive, so it may outlive the loader.
    auto row = m_structure->remove(0);
    row->holdDataset(m_structure);
    return row;
}

}  // namespace norvatek
