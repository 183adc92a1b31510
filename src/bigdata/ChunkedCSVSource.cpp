#include "bigdata/ChunkedCSVSource.h"

#include "bigdata/BigDataText.h"
#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/Messages.h"
#include "data/DataErrors.h"
#include "data/Messages.h"
#include "data/io/FieldScanner.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

namespace norvatek {
namespace {

namespace fs = std::filesystem;

bool isCsvFile(const fs::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".csv";
}

// Reads a file's lines in large blocks, each line with where it begins, as a view without its line feed
// and with whether the block it lies in is known to be text (a line feed never lies inside a UTF-8
// sequence, so the whole lines of a block are checked at once; only a block that is not text is looked at
// line by line, to name the first line that is not). Reading line by line took most of a second for a file
// of 10^7 short rows.
class LineReader {
public:
    struct Line {
        std::uint64_t start = 0;
        std::string_view text;
        bool checked = false;
    };

    // `block`: the first size of the buffer, which a longer line makes grow.
    LineReader(std::ifstream& in, std::size_t block) : m_in(in), m_buffer(block, '\0') {}

    // Reads on from `offset`; past `until` (where the lines wanted end) in small reads only, so that the
    // line that runs over is read without a whole block after it.
    void seek(std::uint64_t offset, std::uint64_t until) {
        m_in.clear();
        m_in.seekg(static_cast<std::streamoff>(offset));
        m_bufferStart = m_readTo = offset;
        m_until = until;
        m_filled = m_used = m_next = 0;
        m_end = false;
    }

    // The line from where the last one ended; false at the end of the file. The view lasts until the next
    // call.
    bool next(Line& line) {
        if (m_next == m_used && !refill()) return false;
        const std::string_view rest(m_buffer.data() + m_next, m_used - m_next);
        const std::size_t feed = rest.find('\n');
        line = {m_bufferStart + m_next, rest.substr(0, feed), m_checked};
        m_next += feed == std::string_view::npos ? rest.size() : feed + 1;
        return true;
    }

private:
    // Keeps the bytes after the last whole line and reads until the buffer holds a whole line again (at the
    // end of the file, the rest is the last line, which needs no line feed).
    bool refill() {
        std::memmove(m_buffer.data(), m_buffer.data() + m_used, m_filled - m_used);
        m_bufferStart += m_used;
        m_filled -= m_used;
        m_next = m_used = 0;
        while (!m_end) {
            if (m_filled == m_buffer.size()) m_buffer.resize(2 * m_buffer.size());
            std::uint64_t wanted = m_buffer.size() - m_filled;
            wanted = std::min(wanted, m_readTo < m_until ? std::max(m_until - m_readTo, kSmallRead) : kSmallRead);
            m_in.read(m_buffer.data() + m_filled, static_cast<std::streamsize>(wanted));
            const auto got = static_cast<std::size_t>(m_in.gcount());
            const std::size_t lastFeed = std::string_view(m_buffer.data() + m_filled, got).rfind('\n');
            m_filled += got;
            m_readTo += got;
            m_end = got == 0;
            if (lastFeed != std::string_view::npos) {
                m_used = m_filled - got + lastFeed + 1;
                break;
            }
        }
        if (m_end) m_used = m_filled;
        const std::string_view lines(m_buffer.data(), m_used);
        m_checked = lines.find('\0') == std::string_view::npos && platform::isValidUtf8(lines);
        return m_used > 0;
    }

    static constexpr std::uint64_t kSmallRead = std::uint64_t{1} << 14;
    std::ifstream& m_in;
    std::string m_buffer;
    std::uint64_t m_bufferStart = 0;
    std::uint64_t m_readTo = 0;
    std::uint64_t m_until = 0;
    std::size_t m_filled = 0;
    std::size_t m_used = 0;
    std::size_t m_next = 0;
    bool m_end = false;
    bool m_checked = false;
};

// The line without the carriage return of a CRLF line end.
std::string_view withoutReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The positions of the first name that stands twice in `names` (the earlier first), if any.
std::optional<std::pair<std::size_t, std::size_t>> repeatedName(const std::vector<std::string>& names) {
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (const auto [at, fresh] = seen.emplace(names[i], i); !fresh) return std::pair{at->second, i};
    return std::nullopt;
}

bool isBlankLine(std::string_view line) { return bigdatatext::trimBlanks(withoutReturn(line)).empty(); }

// What one process found in the lines of one file that begin in its stretch of the input; exchanged as
// bytes, followed by the text of its first line that is not blank.
struct Stretch {
    std::uint64_t share = 0;
    std::uint64_t file = 0;
    // The lines that begin in the stretch, up to the first that is not text, and those of them that are
    // not blank.
    std::uint64_t lines = 0;
    std::uint64_t filled = 0;
    // The first line that is not blank: its number in the stretch (from 0; -1 when there is none) and its
    // length without the line feed.
    std::int64_t firstFilled = -1;
    std::uint64_t firstLength = 0;
    // Past the line feed of the last line that is not blank.
    std::uint64_t lastEnd = 0;
    // The first line that is not text (from 0; -1 when there is none), or kUnreadable.
    std::int64_t problemLine = -1;
    std::uint64_t problem = 0;
};
static_assert(std::is_trivially_copyable_v<Stretch>);
constexpr std::int64_t kUnreadable = -2;
enum : std::uint64_t { kNulByte = 0, kNotUtf8 = 1 };

// Where chunk `chunk` of a file begins (its first row's start and line) or ends (past its last row's line
// feed).
struct Boundary {
    std::uint64_t file = 0;
    std::uint64_t chunk = 0;
    std::uint64_t isEnd = 0;
    std::uint64_t offset = 0;
    std::int64_t line = 0;
};
static_assert(std::is_trivially_copyable_v<Boundary>);

// A line that is not blank in a stretch whose rows' numbers were not known when it was read: every
// `every`-th one is kept, to find the chunks' boundaries from once the numbers are known.
struct Checkpoint {
    std::uint64_t start = 0;
    std::uint64_t line = 0;
};

template <typename T>
void put(std::vector<std::uint8_t>& bytes, const T& value) {
    const auto* first = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), first, first + sizeof value);
}

template <typename T>
T take(std::span<const std::uint8_t>& bytes) {
    T value;
    std::memcpy(&value, bytes.data(), sizeof value);
    bytes = bytes.subspan(sizeof value);
    return value;
}

// Reads the lines of `file` that begin in [from, to). A stretch from the file's start knows the number of
// each line that is not blank as it reads it, and takes the chunks' boundaries on the way (the first row
// of chunk k is the file's line k * C + 1 among those that are not blank, the header being line 0 of them,
// and its last row is line (k + 1) * C, or the last); any other keeps checkpoints.
Stretch scanStretch(int share, std::size_t fileIndex, const std::string& path, std::uint64_t from, std::uint64_t to,
                    long chunkRows, std::uint64_t every, std::vector<Checkpoint>& checkpoints,
                    std::vector<Boundary>& boundaries, std::string& firstText) {
    Stretch stretch;
    stretch.share = static_cast<std::uint64_t>(share);
    stretch.file = fileIndex;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        stretch.problemLine = kUnreadable;
        return stretch;
    }
    // A small stretch gets a block of its own size: the fresh pages of a whole block, written once, cost a
    // run of a few rows more than the rest of its indexing.
    LineReader reader(in, std::clamp<std::uint64_t>(to - from + 1, 4096, std::uint64_t{1} << 22));
    LineReader::Line line;
    std::uint64_t begin = 0;
    if (from > 0) {
        // The first line that begins in the stretch follows the first line feed from the byte before it.
        reader.seek(from - 1, from);
        if (!reader.next(line)) return stretch;
        begin = line.start + line.text.size() + 1;
    }
    if (begin >= to) return stretch;
    reader.seek(begin, to);
    const bool numbered = begin == 0;
    // Counted down, not divided out on every row: the rows left in the current chunk, and the lines that
    // are not blank until the next checkpoint.
    std::uint64_t chunk = 0;
    long leftInChunk = 0;
    std::uint64_t toCheckpoint = 0;
    while (reader.next(line) && line.start < to) {
        const std::uint64_t local = stretch.lines++;
        const std::string_view text = withoutReturn(line.text);
        // Read as the CSV loader reads a file: bytes that are not text refuse it whole.
        if (!line.checked && (text.find('\0') != std::string_view::npos || !platform::isValidUtf8(text))) {
            stretch.problemLine = static_cast<std::int64_t>(local);
            stretch.problem = text.find('\0') != std::string_view::npos ? kNulByte : kNotUtf8;
            return stretch;
        }
        if (bigdatatext::trimBlanks(text).empty()) continue;
        const std::uint64_t filled = stretch.filled++;
        const std::uint64_t end = line.start + line.text.size() + 1;
        if (filled == 0) {
            stretch.firstFilled = static_cast<std::int64_t>(local);
            stretch.firstLength = line.text.size();
            firstText.assign(line.text);
        }
        stretch.lastEnd = end;
        if (numbered) {
            if (filled == 0) continue;
            if (leftInChunk == 0) {
                boundaries.push_back({fileIndex, chunk, 0, line.start, static_cast<std::int64_t>(local + 1)});
                leftInChunk = chunkRows;
            }
            if (--leftInChunk == 0) boundaries.push_back({fileIndex, chunk++, 1, end, 0});
        } else {
            if (toCheckpoint == 0) {
                checkpoints.push_back({line.start, local});
                toCheckpoint = every;
            }
            --toCheckpoint;
        }
    }
    return stretch;
}

// The boundaries of the chunks in a stretch read without its rows' numbers, now that the lines and the
// lines that are not blank before it in its file are known.
void findBoundaries(const std::string& path, const Stretch& stretch, std::uint64_t linesBefore,
                    std::uint64_t filledBefore, long chunkRows, std::uint64_t every,
                    const std::vector<Checkpoint>& checkpoints, std::vector<Boundary>& boundaries) {
    const auto rows = static_cast<std::uint64_t>(chunkRows);
    const std::uint64_t first = filledBefore;
    const std::uint64_t past = filledBefore + stretch.filled;
    // The numbers (in the stretch) of the lines that begin a chunk (1 + kC) or end one (kC), in order.
    std::vector<std::pair<std::uint64_t, bool>> wanted;
    for (std::uint64_t n = 1 + (std::max<std::uint64_t>(first, 1) - 1 + rows - 1) / rows * rows; n < past; n += rows)
        wanted.push_back({n - first, false});
    for (std::uint64_t n = std::max<std::uint64_t>(1, (first + rows - 1) / rows) * rows; n < past; n += rows)
        wanted.push_back({n - first, true});
    if (wanted.empty()) return;
    std::sort(wanted.begin(), wanted.end());
    std::ifstream in(path, std::ios::binary);
    LineReader reader(in, std::size_t{1} << 14);
    LineReader::Line line;
    std::uint64_t nextLine = 0;
    std::uint64_t nextFilled = 0;
    bool placed = false;
    // The last line found: its number, start, end and line number in the stretch.
    std::uint64_t found = 0, foundStart = 0, foundEnd = 0, foundLine = 0;
    for (const auto& [filled, isEnd] : wanted) {
        if (!placed || filled != found) {
            // From the checkpoint before the line, unless it lies a little ahead of the reader.
            if (!placed || filled < nextFilled || filled - nextFilled >= every) {
                const Checkpoint& from = checkpoints[filled / every];
                reader.seek(from.start, from.start);
                nextLine = from.line;
                nextFilled = filled / every * every;
                placed = true;
            }
            for (;;) {
                if (!reader.next(line)) throw std::runtime_error(fmt::sprintf(bigdatamsg::kChunkFileChanged, path));
                const std::uint64_t local = nextLine++;
                if (isBlankLine(line.text) || nextFilled++ != filled) continue;
                found = filled;
                foundStart = line.start;
                foundEnd = line.start + line.text.size() + 1;
                foundLine = local;
                break;
            }
        }
        const std::uint64_t n = first + filled;
        if (isEnd)
            boundaries.push_back({stretch.file, n / rows - 1, 1, foundEnd, 0});
        else
            boundaries.push_back({stretch.file, (n - 1) / rows, 0, foundStart,
                                  static_cast<std::int64_t>(linesBefore + foundLine + 1)});
    }
}

}  // namespace

std::optional<std::string> ChunkedCSVSource::open(const std::string& path, long chunkRows, const IndexShares* shares) {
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
    const IndexShares alone;
    if (auto problem = index(shares && shares->shares > 1 ? *shares : alone)) {
        m_chunks.clear();
        return problem;
    }
    if (m_chunks.empty())
        return fmt::sprintf(m_files.size() == 1 && !fs::is_directory(path, error)
                                ? bigdatamsg::kNoRows
                                : bigdatamsg::kNoRowsInFolder,
                            path);
    return std::nullopt;
}

std::optional<std::string> ChunkedCSVSource::index(const IndexShares& shares) {
    const auto exchange = [&shares](std::vector<std::uint8_t> bytes) {
        if (shares.exchange) return shares.exchange(std::move(bytes));
        std::vector<std::vector<std::uint8_t>> alone;
        alone.push_back(std::move(bytes));
        return alone;
    };
    // The files one after another make the input's bytes; this process reads the lines that begin in its
    // stretch of them.
    std::uint64_t total = 0;
    for (auto& file : m_files) {
        std::error_code sizeError;
        const auto size = fs::file_size(file.path, sizeError);
        file.size = sizeError ? 0 : size;
        total += file.size;
    }
    // total * share / shares, without the product's overflow.
    const auto at = [&](int share) {
        const auto count = static_cast<std::uint64_t>(shares.shares);
        const auto index = static_cast<std::uint64_t>(share);
        return total / count * index + total % count * index / count;
    };
    const std::uint64_t low = at(shares.share);
    const std::uint64_t high = at(shares.share + 1);
    // A checkpoint every 64th of a chunk: finding a boundary from one reads a few lines more.
    const std::uint64_t every = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(m_chunkRows) / 64);
    std::vector<std::uint8_t> mine;
    std::vector<Boundary> boundaries;
    // This process's stretches that were read without their rows' numbers, with their checkpoints.
    std::vector<std::pair<Stretch, std::vector<Checkpoint>>> unnumbered;
    std::uint64_t fileStart = 0;
    for (std::size_t f = 0; f < m_files.size(); fileStart += m_files[f].size, ++f) {
        const std::uint64_t from = std::max(low, fileStart);
        const std::uint64_t to = std::min(high, fileStart + m_files[f].size);
        if (from >= to) continue;
        std::vector<Checkpoint> checkpoints;
        std::string firstText;
        const Stretch stretch = scanStretch(shares.share, f, m_files[f].path, from - fileStart, to - fileStart, m_chunkRows, every,
                                            checkpoints, boundaries, firstText);
        if (from > fileStart) unnumbered.push_back({stretch, std::move(checkpoints)});
        put(mine, stretch);
        mine.insert(mine.end(), firstText.begin(), firstText.end());
    }

    // Every process reads the stretches of all in the same order and comes to the same verdict: the first
    // thing wrong, file by file and line by line, as one reading the whole input meets it.
    std::vector<std::vector<Stretch>> stretches(m_files.size());
    std::vector<std::vector<std::string>> firstTexts(m_files.size());
    for (const auto& bytes : exchange(std::move(mine))) {
        std::span<const std::uint8_t> rest(bytes);
        while (!rest.empty()) {
            const auto stretch = take<Stretch>(rest);
            stretches.at(stretch.file).push_back(stretch);
            firstTexts[stretch.file].emplace_back(reinterpret_cast<const char*>(rest.data()), stretch.firstLength);
            rest = rest.subspan(stretch.firstLength);
        }
    }
    // For each file, its rows, and the lines and the lines that are not blank before this process's stretch.
    std::vector<std::uint64_t> rows(m_files.size());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> beforeMine(m_files.size());
    for (std::size_t f = 0; f < m_files.size(); ++f) {
        File& file = m_files[f];
        if (stretches[f].empty() && !std::ifstream(file.path)) return "Can't read " + file.path + ".";
        std::uint64_t lines = 0;
        std::uint64_t filled = 0;
        bool haveNames = false;
        for (std::size_t s = 0; s < stretches[f].size(); ++s) {
            const Stretch& stretch = stretches[f][s];
            if (stretch.share == static_cast<std::uint64_t>(shares.share)) beforeMine[f] = {lines, filled};
            if (stretch.problemLine == kUnreadable) return "Can't read " + file.path + ".";
            if (!haveNames && stretch.firstFilled >= 0) {
                haveNames = true;
                // The mark some programs write before the text is no part of the first column's name.
                const std::string_view line = withoutByteOrderMark(withoutReturn(firstTexts[f][s]));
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
                if (const auto repeated = repeatedName(file.names))
                    return fmt::sprintf(bigdatamsg::kRepeatedColumnName, file.path, file.names[repeated->second],
                                        static_cast<long>(repeated->first) + 1, static_cast<long>(repeated->second) + 1);
            }
            if (stretch.problemLine >= 0) {
                const auto line = static_cast<long>(lines + static_cast<std::uint64_t>(stretch.problemLine) + 1);
                return file.path + ": " +
                       platform::stringWithFormat(stretch.problem == kNulByte ? datamsg::kCsvNulByte : datamsg::kCsvNotUtf8,
                                                  line);
            }
            lines += stretch.lines;
            filled += stretch.filled;
        }
        if (!haveNames) return "The file " + file.path + " has no header line.";
        rows[f] = filled - 1;
    }

    for (const auto& [stretch, checkpoints] : unnumbered) {
        const auto [linesBefore, filledBefore] = beforeMine[stretch.file];
        findBoundaries(m_files[stretch.file].path, stretch, linesBefore, filledBefore, m_chunkRows, every, checkpoints,
                       boundaries);
    }

    // The chunks of the files in order, each of C rows but a file's last.
    const auto chunkRows = static_cast<std::uint64_t>(m_chunkRows);
    std::vector<std::size_t> firstChunk(m_files.size() + 1, 0);
    for (std::size_t f = 0; f < m_files.size(); ++f)
        firstChunk[f + 1] = firstChunk[f] + static_cast<std::size_t>((rows[f] + chunkRows - 1) / chunkRows);
    m_chunks.assign(firstChunk.back(), Chunk{});
    for (std::size_t f = 0; f < m_files.size(); ++f) {
        for (std::size_t c = firstChunk[f]; c < firstChunk[f + 1]; ++c) {
            const std::uint64_t k = c - firstChunk[f];
            m_chunks[c].file = f;
            m_chunks[c].rows = static_cast<long>(std::min(chunkRows, rows[f] - k * chunkRows));
        }
        // The last chunk ends with the file's last line that is not blank.
        if (firstChunk[f + 1] > firstChunk[f])
            for (auto stretch = stretches[f].rbegin(); stretch != stretches[f].rend(); ++stretch)
                if (stretch->filled > 0) {
                    m_chunks[firstChunk[f + 1] - 1].end = stretch->lastEnd;
                    break;
                }
    }
    std::vector<std::uint8_t> found;
    for (const auto& boundary : boundaries) put(found, boundary);
    for (const auto& bytes : exchange(std::move(found))) {
        std::span<const std::uint8_t> rest(bytes);
        while (!rest.empty()) {
            const auto boundary = take<Boundary>(rest);
            Chunk& chunk = m_chunks.at(firstChunk.at(boundary.file) + boundary.chunk);
            if (boundary.isEnd) {
                chunk.end = boundary.offset;
            } else {
                chunk.offset = boundary.offset;
                chunk.line = boundary.line;
            }
        }
    }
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
        line = withoutReturn(line);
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
