#include "bigdata/ChunkedCSVSource.h"

#include "bigdata/BigDataText.h"
#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/Messages.h"
#include "data/DataErrors.h"
#include "data/Messages.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace norvatek {
namespace {

namespace fs = std::filesystem;

bool isCsvFile(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".csv";
}

}  // namespace

std::optional<std::string> ChunkedCSVSource::open(const std::string& path, long chunkRows) {
    m_files.clear();
    m_chunks.clear();
    m_chunkRows = chunkRows;
    if (chunkRows < 1) return "The number of rows per chunk must be at least 1.";
    std::error_code error;
    if (fs::is_directory(path, error)) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(path, error))
            if (entry.is_regular_file() && isCsvFile(entry.path())) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        for (const auto& file : found) m_files.push_back({file.string(), {}});
        if (m_files.empty()) return "The folder " + path + " holds no CSV file.";
    } else if (fs::is_regular_file(path, error)) {
        m_files.push_back({path, {}});
    } else {
        return "Can't read " + path + ".";
    }
    for (std::size_t f = 0; f < m_files.size(); ++f)
        if (auto problem = indexFile(f)) return problem;
    if (m_chunks.empty())
        return fmt::sprintf(m_files.size() == 1 && !fs::is_directory(path, error)
                                ? bigdatamsg::kNoRows
                                : bigdatamsg::kNoRowsInFolder,
                            path);
    return std::nullopt;
}

std::optional<std::string> ChunkedCSVSource::indexFile(std::size_t fileIndex) {
    File& file = m_files[fileIndex];
    std::ifstream in(file.path, std::ios::binary);
    if (!in) return "Can't read " + file.path + ".";
    std::uint64_t offset = 0;
    long lineNumber = 0;
    bool haveNames = false;
    long inChunk = 0;
    // One line as a line reader gives it (without its line feed); `checked`: the block it lies in is known
    // to be text.
    const auto takeLine = [&](std::string_view line, bool checked) -> std::optional<std::string> {
        const std::uint64_t start = offset;
        offset += line.size() + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Read as the CSV loader reads a file: bytes that are not text refuse it whole.
        if (!checked && line.find('\0') != std::string_view::npos)
            return file.path + ": " + platform::stringWithFormat(datamsg::kCsvNulByte, lineNumber);
        if (!checked && !platform::isValidUtf8(line))
            return file.path + ": " + platform::stringWithFormat(datamsg::kCsvNotUtf8, lineNumber);
        if (bigdatatext::trimBlanks(line).empty()) return std::nullopt;
        if (!haveNames) {
            haveNames = true;
            if (m_nameReader) {
                std::vector<std::optional<std::string>> names;
                try {
                    names = m_nameReader->parseRowOnly(line);
                } catch (const ParseError&) {
                    return fmt::sprintf(bigdatamsg::kUnclosedQuoteInNames, file.path);
                }
                for (const auto& name : names) file.names.push_back(name.value_or(""));
            } else {
                file.names = bigdatatext::splitAt(line, ',');
            }
            return std::nullopt;
        }
        if (inChunk == 0) m_chunks.push_back({fileIndex, start, 0, lineNumber, 0});
        ++m_chunks.back().rows;
        m_chunks.back().end = offset;
        if (++inChunk == m_chunkRows) inChunk = 0;
        return std::nullopt;
    };
    // The file is read in large blocks and each block's whole lines are checked at once (a line feed never
    // lies inside a UTF-8 sequence); only a block that is not text is looked at line by line, to name the
    // first line that is not. Reading line by line took most of a second for a file of 10^7 short rows.
    // A small file gets a block of its own size: the fresh pages of a whole block, written once, cost a run of
    // a few rows more than the rest of its indexing.
    constexpr std::size_t kBlock = std::size_t{1} << 22;
    std::error_code sizeError;
    const auto fileSize = std::filesystem::file_size(file.path, sizeError);
    std::string buffer(sizeError ? kBlock : std::clamp<std::size_t>(fileSize + 1, 4096, kBlock), '\0');
    std::size_t filled = 0;
    for (bool end = false; !end;) {
        // A line longer than the buffer makes it grow.
        if (filled == buffer.size()) buffer.resize(2 * buffer.size());
        in.read(buffer.data() + filled, static_cast<std::streamsize>(buffer.size() - filled));
        const auto got = static_cast<std::size_t>(in.gcount());
        filled += got;
        end = got == 0;
        // The whole lines read; at the end of the file the last line needs no line feed.
        std::string_view lines(buffer.data(), filled);
        if (!end) {
            const std::size_t lastFeed = lines.rfind('\n');
            lines = lines.substr(0, lastFeed == std::string_view::npos ? 0 : lastFeed + 1);
        }
        const std::size_t used = lines.size();
        const bool checked = lines.find('\0') == std::string_view::npos && platform::isValidUtf8(lines);
        while (!lines.empty()) {
            const std::size_t feed = lines.find('\n');
            const std::string_view line = lines.substr(0, feed);
            lines.remove_prefix(feed == std::string_view::npos ? lines.size() : feed + 1);
            if (auto problem = takeLine(line, checked)) return problem;
        }
        std::memmove(buffer.data(), buffer.data() + used, filled - used);
        filled -= used;
    }
    if (!haveNames) return "The file " + file.path + " has no header line.";
    return std::nullopt;
}

const std::vector<std::string>& ChunkedCSVSource::names() const {
    static const std::vector<std::string> none;
    return m_files.empty() ? none : m_files.front().names;
}

DataChunk ChunkedCSVSource::chunk(long index) const {
    const Chunk& c = m_chunks.at(static_cast<std::size_t>(index));
    const File& file = m_files[c.file];
    DataChunk out{index, file.path, file.names, {}, {}, {}};
    out.rows.reserve(static_cast<std::size_t>(c.rows));
    out.lines.reserve(static_cast<std::size_t>(c.rows));
    // The chunk's bytes in one read; its rows are views of them.
    // Room that the read fills, not written beforehand.
    const std::size_t size = c.end - c.offset;
    std::shared_ptr<char[]> text = std::make_unique_for_overwrite<char[]>(size);
    std::ifstream in(file.path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(c.offset));
    in.read(text.get(), static_cast<std::streamsize>(size));
    std::string_view rest(text.get(), in ? size : static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    for (long lineNumber = c.line; static_cast<long>(out.rows.size()) < c.rows && !rest.empty(); ++lineNumber) {
        const std::size_t feed = rest.find('\n');
        std::string_view line = rest.substr(0, feed);
        rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (bigdatatext::trimBlanks(line).empty()) continue;
        out.rows.push_back(line);
        out.lines.push_back(lineNumber);
    }
    out.text = std::move(text);
    // The file was indexed when the job began: one that is gone or shorter now was removed or rewritten
    // meanwhile, and the chunk says so rather than passing on fewer rows.
    if (static_cast<long>(out.rows.size()) < c.rows)
        throw std::runtime_error(fmt::sprintf(bigdatamsg::kChunkFileChanged, file.path));
    return out;
}

}  // namespace norvatek
