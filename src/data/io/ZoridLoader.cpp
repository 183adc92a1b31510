#include "data/io/ZoridLoader.h"

#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/text/UnicodeText.h"
#include "platform/Alert.h"
#include "platform/Memory.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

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
    m_text.clear();
    m_File.reset();
    m_structure.reset();
}

void ZoridLoader::setSourceFile(const std::optional<std::string>& path) {
    m_structure.reset();
    setRetrieval(NONE);
    dropSource();
    if (!path) sourceError(datamsg::kSourceCannotBeRead);
    if (path->ends_with(".zorid.gz")) sourceError(datamsg::kSourceNotSupported);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) sourceError(datamsg::kFileNotFound);
    setSourceStream(path);
    m_File = *path;
}

void ZoridLoader::setSourceStream(const std::optional<std::string>& path) {
    std::ifstream in(path.value_or(""), std::ios::binary | std::ios::ate);
    std::string text;
    if (in) {
        // Read in pieces into reserved room rather than into a string first filled with zeros; the room
        // is asked for in huge pages, as first touching a large file's worth of small pages costs more
        // than reading it.
        const auto size = static_cast<std::size_t>(in.tellg());
        in.seekg(0);
        text.reserve(size);
        platform::adviseHugePages(text.data(), size);
        std::vector<char> piece(std::size_t{1} << 20);
        while (in && text.size() < size) {
            in.read(piece.data(), static_cast<std::streamsize>(std::min(piece.size(), size - text.size())));
            text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
        }
    }
    if (!in || in.bad()) {
        platform::alert(datamsg::kDataNotLoadedTitle,
                        platform::stringWithFormat(datamsg::kDataNotLoadedWithError, std::strerror(errno)),
                        {"Ok", "Cancel"});
        throw ParseError();
    }
    m_text = decodeUtf8OrLatin1(std::move(text));
    m_parser = std::make_unique<ZoridParser>(m_text);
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
    if (!m_parser) sourceError(datamsg::kNoSourceSpecified);
    if (m_failure) sourceError(*m_failure);
}

void ZoridLoader::refuseRow() {
    m_failure = platform::stringWithFormat(datamsg::kErrorReadingRecord, m_parser->lastLine());
    if (m_structure) m_structure->deleteAll();
    sourceError(*m_failure);
}

std::shared_ptr<InstancesDataset> ZoridLoader::getStructure() {
    requireSource();
    if (!m_structure) {
        auto parsing = std::make_shared<InstancesDataset>();
        m_parser->readHeader(*parsing);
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
    for (long count = 1;; ++count) {
        const auto result = m_parser->readInstance(*m_structure);
        if (result == ZoridParser::RowResult::End) break;
        if (result == ZoridParser::RowResult::Refused) refuseRow();
        if (count % 65536 == 0) {
            platform::setMessage(platform::stringWithFormat(datamsg::kReadingRows, count));
            if (platform::pollStopRequest()) {
                // A stopped read hands out nothing; the next read starts again from the first row.
                m_structure->deleteAll();
                m_parser->rewindToRows();
                throw platform::StopRequestedError();
            }
        }
    }
    // The rows move to the new dataset rather than being copied into it.
    auto dataset = InstancesDataset::createFrom(*m_structure, m_structure->numInstances());
    for (const auto& row : m_structure->enumerateInstances()) dataset->addOwned(row);
    m_structure->deleteAll();
    m_rowsHandedOut = true;
    return dataset;
}

std::shared_ptr<Instance> ZoridLoader::getNextInstance() {
    requireSource();
    if (!m_structure) getStructure();
    if (getRetrieval() == BATCH) sourceError(datamsg::kCannotMixModes);
    setRetrieval(INCREMENTAL);
    const auto result = m_parser->readInstance(*m_structure);
    if (result == ZoridParser::RowResult::End) return nullptr;
    if (result == ZoridParser::RowResult::Refused) refuseRow();
    // The header holds no rows between calls; the row keeps it alive, so it may outlive the loader.
    auto row = m_structure->remove(0);
    row->holdDataset(m_structure);
    return row;
}

}  // namespace norvatek
