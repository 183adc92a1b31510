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
#include <map>
#include <span>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace norvatek {
namespace {

namespace fs = std::filesystem;

// How much of the first file the separators are chosen from.
constexpr std::size_t kSyntaxSample = std::size_t{1} << 20;

// The first `limit` bytes of a file, cut after the last line end among them when the file goes on (a record
// cut in two would read as one of another length).
std::string headOf(const std::string& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string head(limit + 1, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    if (head.size() <= limit) return head;
    head.resize(limit);
    const std::size_t lastEnd = head.find_last_of("\n\r");
    head.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    return head;
}

// Chooses how the text is split as the CSV loader chooses when given no separator: at the separators of
// `syntax`; at runs of blanks when no line holds one of them and every line then has as many fields; at ";"
// alone, with the comma as decimal mark where the numbers are so written (a spreadsheet's file), when the
// separators split the records into different lengths and ";" alone splits every one whole.
void chooseAsTheLoader(std::string_view text, FieldSyntax& syntax, bool& blankSplit) {
    text = withoutByteOrderMark(text);
    blankSplit = FieldScanner(text, syntax).splitsOnBlanks();
    if (blankSplit) return;
    FieldScanner reader(text, syntax, false);
    std::vector<ScannedField> fields;
    std::optional<std::size_t> width;
    bool ragged = false;
    try {
        while (!ragged && reader.next(fields)) {
            if (!width) width = fields.size();
            ragged = fields.size() != *width;
        }
    } catch (const UnclosedQuoteError&) {
        // Said when the file is indexed.
    }
    if (ragged)
        if (const auto semicolon = semicolonSyntax(text, syntax)) syntax = *semicolon;
}

// The number of line ends in the text, counted as the CSV loader counts them (a carriage return followed
// by a line feed is one).
std::uint64_t countLineEnds(std::string_view text) {
    std::uint64_t count = 0;
    for (std::size_t i = text.find_first_of("\n\r\xC2\xE2"); i != std::string_view::npos;
         i = text.find_first_of("\n\r\xC2\xE2", i)) {
        if (const std::size_t length = platform::lineEndLength(text, i)) {
            ++count;
            i += length;
        } else {
            ++i;
        }
    }
    return count;
}

// The record without the line end that ends it (a field cannot end in one, so any there is the record's).
std::string_view withoutLineEnd(std::string_view record) {
    if (record.ends_with("\r\n") || record.ends_with("\xC2\x85")) return record.substr(0, record.size() - 2);
    if (record.ends_with('\n') || record.ends_with('\r')) return record.substr(0, record.size() - 1);
    if (record.ends_with("\xE2\x80\xA8") || record.ends_with("\xE2\x80\xA9"))
        return record.substr(0, record.size() - 3);
    return record;
}

// What can be wrong with a record: bytes that are not text (which the CSV loader refuses a file for), or a
// double quote that is never closed.
enum : std::uint64_t { kNulByte = 0, kNotUtf8 = 1, kUnclosedQuote = 2 };

// Where the first byte of the text lies that is not text (a NUL byte, or a byte that is not UTF-8), and
// which it is, as the CSV loader finds it.
std::optional<std::pair<std::size_t, std::uint64_t>> notText(std::string_view text) {
    const std::size_t nul = std::min(text.find('\0'), text.size());
    const std::size_t invalid = platform::validUtf8Length(text.substr(0, nul));
    if (invalid < nul) return std::pair{invalid, kNotUtf8};
    if (nul < text.size()) return std::pair{nul, kNulByte};
    return std::nullopt;
}

// Reads a file's records in large blocks through the CSV loader's scanner, each with where it begins and
// ends and the line it begins on, blank lines skipped: a record runs over as many lines as its quoted
// fields hold. The bytes are checked to be text a block at a time; only a record the check stopped in is
// looked at on its own, to name the line of its first byte that is not text. Reading line by line took
// most of a second for a file of 10^7 short rows.
class RecordReader {
public:
    struct Record {
        std::uint64_t start = 0;
        std::uint64_t end = 0;   // past its line end
        std::uint64_t line = 0;  // the line ends from where the reader was placed to its start
        std::string_view text;   // without its line end; lasts until the next call
        // What is wrong with it, if anything: the kind, and the line ends from where the reader was placed
        // to the byte that shows it.
        std::optional<std::pair<std::uint64_t, std::uint64_t>> problem;
    };

    // `block`: the first size of the buffer, which a longer record makes grow.
    RecordReader(std::ifstream& in, const FieldSyntax& syntax, bool blankSplit, std::size_t block)
        : m_in(in), m_scanner(std::string_view(), syntax, blankSplit), m_buffer(block, '\0') {}

    // Reads on from `offset`, where a record or a blank line begins; past `until` (where the records wanted
    // begin) in small reads only, so that the record that runs over is read without a whole block after it.
    void seek(std::uint64_t offset, std::uint64_t until) {
        m_in.clear();
        m_in.seekg(static_cast<std::streamoff>(offset));
        m_bufferStart = m_readTo = m_checkedTo = offset;
        m_until = until;
        m_filled = m_next = 0;
        m_lines = 0;
        m_end = false;
    }

    // The next record; false at the end of the file.
    bool next(Record& record) {
        for (;;) {
            const std::string_view view(m_buffer.data() + m_next, m_filled - m_next);
            m_scanner.setText(view);
            const std::size_t start = m_scanner.nextRecordStart();
            if (start < view.size()) {
                std::optional<long> unclosed;
                try {
                    m_scanner.next(m_fields);
                } catch (const UnclosedQuoteError& error) {
                    unclosed = error.line();
                }
                // A record that reaches the end of what was read may go on after it: it is read again once
                // more is read.
                const std::size_t end = unclosed ? view.size() : m_scanner.position();
                if (end < view.size() || m_end) {
                    take(view, start, end, unclosed, record);
                    return true;
                }
            } else if (m_end) {
                m_lines += countLineEnds(view);
                m_next = m_filled;
                return false;
            }
            refill();
        }
    }

    // The line ends in everything read so far.
    std::uint64_t lineEnds() const { return m_lines; }

private:
    void take(std::string_view view, std::size_t start, std::size_t end, std::optional<long> unclosed,
              Record& record) {
        // The scanner numbers the lines of the whole view, the blank lines before the record among them.
        const std::uint64_t beforeView = m_lines;
        m_lines += countLineEnds(view.substr(0, start));
        const std::string_view whole = view.substr(start, end - start);
        record.start = m_bufferStart + m_next + start;
        record.end = record.start + whole.size();
        record.line = m_lines;
        record.text = withoutLineEnd(whole);
        record.problem.reset();
        if (record.end > m_checkedTo)
            if (const auto bad = notText(whole))
                record.problem = std::pair{bad->second, m_lines + countLineEnds(whole.substr(0, bad->first))};
        if (!record.problem && unclosed)
            record.problem = std::pair{kUnclosedQuote, beforeView + static_cast<std::uint64_t>(*unclosed - 1)};
        m_lines += countLineEnds(whole);
        m_next += end;
    }

    // Keeps the bytes from where the next record is sought and reads more after them.
    void refill() {
        std::memmove(m_buffer.data(), m_buffer.data() + m_next, m_filled - m_next);
        m_bufferStart += m_next;
        m_filled -= m_next;
        m_next = 0;
        if (m_filled == m_buffer.size()) m_buffer.resize(2 * m_buffer.size());
        std::uint64_t wanted = m_buffer.size() - m_filled;
        wanted = std::min(wanted, m_readTo < m_until ? std::max(m_until - m_readTo, kSmallRead) : kSmallRead);
        m_in.read(m_buffer.data() + m_filled, static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(m_in.gcount());
        m_filled += got;
        m_readTo += got;
        m_end = got == 0;
        // The bytes known to be text grow by what was read, up to its first byte that is not text (or a
        // character the read cut, checked again with the next read).
        if (m_checkedTo >= m_bufferStart && m_checkedTo < m_bufferStart + m_filled) {
            const std::string_view unchecked(m_buffer.data() + (m_checkedTo - m_bufferStart),
                                             m_bufferStart + m_filled - m_checkedTo);
            const auto bad = notText(unchecked);
            m_checkedTo += bad ? bad->first : unchecked.size();
        }
    }

    static constexpr std::uint64_t kSmallRead = std::uint64_t{1} << 14;
    std::ifstream& m_in;
    FieldScanner m_scanner;
    std::vector<ScannedField> m_fields;
    std::string m_buffer;
    std::uint64_t m_bufferStart = 0;
    std::uint64_t m_readTo = 0;
    std::uint64_t m_until = 0;
    std::uint64_t m_checkedTo = 0;  // the bytes before it are text
    std::uint64_t m_lines = 0;
    std::size_t m_filled = 0;
    std::size_t m_next = 0;
    bool m_end = false;
};

// The first place at or after `from` that follows a line end: where the first record of a stretch that
// begins at `from` is sought (it may yet lie inside a quoted field of a record begun before). The size of
// the file when there is none.
std::uint64_t firstLineStart(const std::string& path, std::uint64_t from) {
    if (from == 0) return 0;
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from - 1));
    std::string bytes;
    std::size_t i = 0;
    constexpr std::size_t kRead = std::size_t{1} << 14;
    bool end = false;
    for (;;) {
        // Two bytes of look-ahead: a line end is at most three bytes long.
        if (i + 3 > bytes.size() && !end) {
            const std::size_t had = bytes.size();
            bytes.resize(had + kRead);
            in.read(bytes.data() + had, static_cast<std::streamsize>(kRead));
            const auto got = static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount()));
            bytes.resize(had + got);
            end = got == 0;
        }
        if (i >= bytes.size()) return from - 1 + bytes.size();
        if (const std::size_t length = platform::lineEndLength(bytes, i)) return from - 1 + i + length;
        ++i;
    }
}

// The positions of the first name that stands twice in `names` (the earlier first), if any.
std::optional<std::pair<std::size_t, std::size_t>> repeatedName(const std::vector<std::string>& names) {
    std::unordered_map<std::string_view, std::size_t> seen;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (const auto [at, fresh] = seen.emplace(names[i], i); !fresh) return std::pair{at->second, i};
    return std::nullopt;
}

// What one process found in the records of one file that begin in its stretch of the input; exchanged as
// bytes, followed by the text of its first record. Its lines are counted from its first record (from the
// file's start for the stretch that begins there) to the first record after it, so that the stretches of
// a file, one after another, count each line once.
struct Stretch {
    std::uint64_t share = 0;
    std::uint64_t file = 0;
    // The stretch's bytes in its file.
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    // Where its first record was found, and where the first record after it begins (the file's size when
    // none does): a stretch read from the right place begins where the one before it ends.
    std::uint64_t first = 0;
    std::uint64_t after = 0;
    // The lines of the stretch, up to the first record with a problem, and its records.
    std::uint64_t lines = 0;
    std::uint64_t filled = 0;
    // The first record: its line in the stretch (from 0; -1 when there is none) and its length without
    // its line end.
    std::int64_t firstFilled = -1;
    std::uint64_t firstLength = 0;
    // Past the line end of the last record.
    std::uint64_t lastEnd = 0;
    // The line in the stretch (from 0) of the first problem (-1 when there is none), or kUnreadable, and
    // the problem.
    std::int64_t problemLine = -1;
    std::uint64_t problem = 0;
};
static_assert(std::is_trivially_copyable_v<Stretch>);
constexpr std::int64_t kUnreadable = -2;

// Where chunk `chunk` of a file begins (its first row's start and line) or ends (past its last row's line
// end).
struct Boundary {
    std::uint64_t file = 0;
    std::uint64_t chunk = 0;
    std::uint64_t isEnd = 0;
    std::uint64_t offset = 0;
    std::int64_t line = 0;
};
static_assert(std::is_trivially_copyable_v<Boundary>);

// A record in a stretch whose rows' numbers were not known when it was read: every `every`-th one is
// kept, to find the chunks' boundaries from once the numbers are known.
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

// A stretch's reading: what it found, with its checkpoints, its boundaries and its first record's text.
struct StretchReading {
    Stretch stretch;
    std::vector<Checkpoint> checkpoints;
    std::vector<Boundary> boundaries;
    std::string firstText;
};

// Reads the records of `file` that begin in [from, to): from the file's start when the stretch begins
// there, else from `start` when it is known where its first record begins, else from its first line start.
// A stretch from the file's start knows the number of each record as it reads it, and takes the chunks'
// boundaries on the way (the first row of chunk k is the file's record k * C + 1, the header being record
// 0, and its last row is record (k + 1) * C, or the last); any other keeps checkpoints.
StretchReading scanStretch(int share, std::size_t fileIndex, const std::string& path,
                           const FieldSyntax& syntax, bool blankSplit, std::uint64_t from, std::uint64_t to,
                           std::optional<std::uint64_t> start, long chunkRows, std::uint64_t every) {
    StretchReading reading;
    Stretch& stretch = reading.stretch;
    stretch.share = static_cast<std::uint64_t>(share);
    stretch.file = fileIndex;
    stretch.from = from;
    stretch.to = to;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        stretch.problemLine = kUnreadable;
        return reading;
    }
    const bool numbered = from == 0;
    const std::uint64_t begin = numbered ? 0 : start ? *start : firstLineStart(path, from);
    stretch.first = stretch.after = begin;
    if (!numbered && begin >= to) return reading;
    // A small stretch gets a block of its own size: the fresh pages of a whole block, written once, cost a
    // run of a few rows more than the rest of its indexing.
    RecordReader reader(in, syntax, blankSplit,
                        std::clamp<std::uint64_t>(to - begin + 1, 4096, std::uint64_t{1} << 22));
    reader.seek(begin, to);
    RecordReader::Record record;
    // The lines before the first record, which the stretch before counts (but in the first stretch).
    std::optional<std::uint64_t> origin;
    if (numbered) origin = 0;
    // Counted down, not divided out on every row: the rows left in the current chunk, and the records
    // until the next checkpoint.
    std::uint64_t chunk = 0;
    long leftInChunk = 0;
    std::uint64_t toCheckpoint = 0;
    bool seenFirst = false;
    while (reader.next(record)) {
        if (!origin) origin = record.line;
        if (!seenFirst) {
            seenFirst = true;
            stretch.first = record.start;
        }
        if (record.start >= to) {
            stretch.after = record.start;
            stretch.lines = record.line - *origin;
            return reading;
        }
        const std::uint64_t local = record.line - *origin;
        if (record.problem) {
            stretch.problemLine = static_cast<std::int64_t>(record.problem->second - *origin);
            stretch.problem = record.problem->first;
            return reading;
        }
        const std::uint64_t filled = stretch.filled++;
        if (filled == 0) {
            stretch.firstFilled = static_cast<std::int64_t>(local);
            stretch.firstLength = record.text.size();
            reading.firstText.assign(record.text);
        }
        stretch.lastEnd = record.end;
        if (numbered) {
            if (filled == 0) continue;
            if (leftInChunk == 0) {
                reading.boundaries.push_back(
                    {fileIndex, chunk, 0, record.start, static_cast<std::int64_t>(local + 1)});
                leftInChunk = chunkRows;
            }
            if (--leftInChunk == 0) reading.boundaries.push_back({fileIndex, chunk++, 1, record.end, 0});
        } else {
            if (toCheckpoint == 0) {
                reading.checkpoints.push_back({record.start, local});
                toCheckpoint = every;
            }
            --toCheckpoint;
        }
    }
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (!seenFirst) stretch.first = error ? begin : size;
    stretch.after = error ? begin : size;
    stretch.lines = reader.lineEnds() - origin.value_or(reader.lineEnds());
    return reading;
}

// The boundaries of the chunks in a stretch read without its rows' numbers, now that the lines and the
// records before it in its file are known.
void findBoundaries(const std::string& path, const FieldSyntax& syntax, bool blankSplit, const Stretch& stretch,
                    std::uint64_t linesBefore, std::uint64_t filledBefore, long chunkRows,
                    std::uint64_t every, const std::vector<Checkpoint>& checkpoints,
                    std::vector<Boundary>& boundaries) {
    const auto rows = static_cast<std::uint64_t>(chunkRows);
    const std::uint64_t first = filledBefore;
    const std::uint64_t past = filledBefore + stretch.filled;
    // The numbers (in the stretch) of the records that begin a chunk (1 + kC) or end one (kC), in order.
    std::vector<std::pair<std::uint64_t, bool>> wanted;
    for (std::uint64_t n = 1 + (std::max<std::uint64_t>(first, 1) - 1 + rows - 1) / rows * rows; n < past; n += rows)
        wanted.push_back({n - first, false});
    for (std::uint64_t n = std::max<std::uint64_t>(1, (first + rows - 1) / rows) * rows; n < past; n += rows)
        wanted.push_back({n - first, true});
    if (wanted.empty()) return;
    std::sort(wanted.begin(), wanted.end());
    std::ifstream in(path, std::ios::binary);
    RecordReader reader(in, syntax, blankSplit, std::size_t{1} << 14);
    RecordReader::Record record;
    std::uint64_t lineAtSeek = 0;
    std::uint64_t nextFilled = 0;
    bool placed = false;
    // The last record found: its number, start, end and line in the stretch.
    std::uint64_t found = 0, foundStart = 0, foundEnd = 0, foundLine = 0;
    for (const auto& [filled, isEnd] : wanted) {
        if (!placed || filled != found) {
            // From the checkpoint before the record, unless it lies a little ahead of the reader.
            if (!placed || filled < nextFilled || filled - nextFilled >= every) {
                const Checkpoint& from = checkpoints[filled / every];
                reader.seek(from.start, from.start);
                lineAtSeek = from.line;
                nextFilled = filled / every * every;
                placed = true;
            }
            for (;;) {
                if (!reader.next(record) || record.problem)
                    throw std::runtime_error(fmt::sprintf(bigdatamsg::kChunkFileChanged, path));
                if (nextFilled++ != filled) continue;
                found = filled;
                foundStart = record.start;
                foundEnd = record.end;
                foundLine = lineAtSeek + record.line;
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

// The stretches of each file as one reading the whole file would have found them: a stretch read from
// where the record before it really ends stands; one that holds no record start at all (a quoted field runs
// over it) stands as an empty stretch; the first that was read from elsewhere is named, with where its
// first record really begins, to be read again. Past the first one with a problem, a file's stretches do
// not matter.
struct Settled {
    std::vector<std::vector<Stretch>> stretches;
    // (file, share, start) of each stretch to read again.
    std::vector<std::tuple<std::size_t, std::uint64_t, std::uint64_t>> again;
};

Settled settle(std::vector<std::vector<Stretch>> stretches) {
    Settled out;
    for (std::size_t f = 0; f < stretches.size(); ++f) {
        std::uint64_t start = 0;
        for (Stretch& stretch : stretches[f]) {
            if (stretch.problemLine == kUnreadable) break;
            if (stretch.from > 0) {
                if (start >= stretch.to) {
                    const Stretch read = stretch;
                    stretch = Stretch{};
                    stretch.share = read.share;
                    stretch.file = read.file;
                    stretch.from = read.from;
                    stretch.to = read.to;
                    stretch.first = stretch.after = start;
                    continue;
                }
                if (stretch.first != start) {
                    out.again.emplace_back(f, stretch.share, start);
                    break;
                }
            }
            if (stretch.problemLine >= 0) break;
            start = stretch.after;
        }
    }
    out.stretches = std::move(stretches);
    return out;
}

}  // namespace

bool ChunkedCSVSource::readsAsData(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".csv";
}

std::optional<std::string> ChunkedCSVSource::open(const std::string& path, long chunkRows, const IndexShares* shares) {
    m_files.clear();
    m_chunks.clear();
    m_chunkRows = chunkRows;
    m_blankSplit = false;
    if (m_nameReader) {
        m_syntax = m_nameReader->rowSyntax();
    } else {
        m_syntax = FieldSyntax{};
        m_syntax.separators = ",";
        m_syntax.enclosures = "\"";
    }
    if (chunkRows < 1) return "The number of rows per chunk must be at least 1.";
    std::error_code error;
    if (fs::is_directory(path, error)) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(path, error))
            if (entry.is_regular_file() && readsAsData(entry.path())) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        for (const auto& file : found) m_files.push_back({file.string(), {}});
        if (m_files.empty()) return "The folder " + path + " holds no CSV file.";
    } else if (fs::is_regular_file(path, error)) {
        m_files.push_back({path, {}});
    } else {
        return "Can't read " + path + ".";
    }
    // Without a separator given, the rows are split as the loader would split the first file: every process
    // reads the same bytes of it, and so chooses alike.
    if (m_nameReader && !m_nameReader->separatorGiven())
        chooseAsTheLoader(headOf(m_files.front().path, kSyntaxSample), m_syntax, m_blankSplit);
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
    // The files one after another make the input's bytes; this process reads the records that begin in its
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
    // A checkpoint every 64th of a chunk: finding a boundary from one reads a few records more.
    const std::uint64_t every = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(m_chunkRows) / 64);
    // This process's stretches, by file.
    std::map<std::size_t, StretchReading> mine;
    std::uint64_t fileStart = 0;
    for (std::size_t f = 0; f < m_files.size(); fileStart += m_files[f].size, ++f) {
        const std::uint64_t from = std::max(low, fileStart);
        const std::uint64_t to = std::min(high, fileStart + m_files[f].size);
        if (from >= to) continue;
        mine[f] = scanStretch(shares.share, f, m_files[f].path, m_syntax, m_blankSplit, from - fileStart,
                              to - fileStart, std::nullopt, m_chunkRows, every);
    }

    // Every process reads the stretches of all in the same order and comes to the same verdict: the first
    // thing wrong, file by file and line by line, as one reading the whole input meets it. A stretch read
    // from a line start inside a quoted field of the record before it is read again from where that record
    // ends, by its owner, until every stretch that matters begins where the one before it ends.
    std::vector<std::vector<Stretch>> read(m_files.size());
    std::vector<std::vector<std::string>> firstTexts(m_files.size());
    Settled settled;
    for (;;) {
        std::vector<std::uint8_t> bytes;
        for (const auto& [f, reading] : mine) {
            put(bytes, reading.stretch);
            bytes.insert(bytes.end(), reading.firstText.begin(), reading.firstText.end());
        }
        for (auto& stretches : read) stretches.clear();
        for (auto& texts : firstTexts) texts.clear();
        for (const auto& handed : exchange(std::move(bytes))) {
            std::span<const std::uint8_t> rest(handed);
            while (!rest.empty()) {
                const auto stretch = take<Stretch>(rest);
                read.at(stretch.file).push_back(stretch);
                firstTexts[stretch.file].emplace_back(reinterpret_cast<const char*>(rest.data()),
                                                      stretch.firstLength);
                rest = rest.subspan(stretch.firstLength);
            }
        }
        settled = settle(read);
        if (settled.again.empty()) break;
        for (const auto& [f, share, start] : settled.again) {
            if (share != static_cast<std::uint64_t>(shares.share)) continue;
            const Stretch& before = mine.at(f).stretch;
            mine[f] = scanStretch(shares.share, f, m_files[f].path, m_syntax, m_blankSplit, before.from,
                                  before.to, start, m_chunkRows, every);
        }
    }
    const auto& stretches = settled.stretches;

    // For each file, its rows, and the lines and the records before this process's stretch.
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
                const std::string_view line = withoutByteOrderMark(firstTexts[f][s]);
                if (m_nameReader) {
                    FieldScanner names(line, m_syntax, m_blankSplit);
                    std::vector<ScannedField> fields;
                    try {
                        names.next(fields);
                    } catch (const UnclosedQuoteError&) {
                        return fmt::sprintf(bigdatamsg::kUnclosedQuoteInNames, file.path);
                    }
                    for (const auto& field : fields) file.names.emplace_back(field.text);
                } else {
                    file.names = bigdatatext::splitAt(line, ',');
                }
                // A column without a name is named by its place, as the CSV loader names it.
                for (std::size_t i = 0; i < file.names.size(); ++i)
                    if (file.names[i].empty()) file.names[i] = unnamedColumnName(i);
                if (const auto repeated = repeatedName(file.names))
                    return fmt::sprintf(bigdatamsg::kRepeatedColumnName, file.path, file.names[repeated->second],
                                        static_cast<long>(repeated->first) + 1, static_cast<long>(repeated->second) + 1);
            }
            if (stretch.problemLine >= 0) {
                if (stretch.problem == kUnclosedQuote && !haveNames)
                    return fmt::sprintf(bigdatamsg::kUnclosedQuoteInNames, file.path);
                const auto line = static_cast<long>(lines + static_cast<std::uint64_t>(stretch.problemLine) + 1);
                const char* why = stretch.problem == kNulByte   ? datamsg::kCsvNulByte
                                  : stretch.problem == kNotUtf8 ? datamsg::kCsvNotUtf8
                                                                : datamsg::kCsvUnclosedQuote;
                return file.path + ": " + platform::stringWithFormat(why, line);
            }
            lines += stretch.lines;
            filled += stretch.filled;
        }
        if (!haveNames) return "The file " + file.path + " has no header line.";
        rows[f] = filled - 1;
    }

    std::vector<Boundary> boundaries;
    for (const auto& [f, reading] : mine) {
        boundaries.insert(boundaries.end(), reading.boundaries.begin(), reading.boundaries.end());
        if (reading.stretch.from == 0) continue;
        // The stretch as it stands among the settled ones (an empty one holds no boundary).
        for (const Stretch& stretch : stretches[f])
            if (stretch.share == static_cast<std::uint64_t>(shares.share) && stretch.filled > 0) {
                const auto [linesBefore, filledBefore] = beforeMine[f];
                findBoundaries(m_files[f].path, m_syntax, m_blankSplit, stretch, linesBefore, filledBefore,
                               m_chunkRows, every, reading.checkpoints, boundaries);
            }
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
        // The last chunk ends with the file's last record.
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
    const std::string_view bytes(
        text.get(), in ? size : static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    // The records as the file was indexed: the loader's scanner cuts them.
    FieldScanner scanner(std::string_view(), m_syntax, m_blankSplit);
    scanner.setText(bytes);
    std::vector<ScannedField> fields;
    long line = c.line;
    std::size_t done = 0;
    while (static_cast<long>(out.rows.size()) < c.rows) {
        const std::size_t start = scanner.nextRecordStart();
        if (start >= bytes.size()) break;
        try {
            scanner.next(fields);
        } catch (const UnclosedQuoteError&) {
            break;
        }
        const std::size_t end = scanner.position();
        line += static_cast<long>(countLineEnds(bytes.substr(done, start - done)));
        const std::string_view record = bytes.substr(start, end - start);
        out.rows.push_back(withoutLineEnd(record));
        out.lines.push_back(line);
        line += static_cast<long>(countLineEnds(record));
        done = end;
    }
    out.text = std::move(text);
    // The file was indexed when the job began: one that is gone or shorter now was removed or rewritten
    // meanwhile, and the chunk says so rather than passing on fewer rows.
    if (static_cast<long>(out.rows.size()) < c.rows)
        throw std::runtime_error(fmt::sprintf(bigdatamsg::kChunkFileChanged, file.path));
    return out;
}

}  // namespace norvatek
