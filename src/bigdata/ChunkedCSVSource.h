#pragma once
// The rows of a CSV file, or of every CSV file of a folder (in name order), cut into chunks of a fixed
// number of rows. A row is a record as the CSV loader's scanner reads it: it ends at a line feed, a carriage
// return or both, and a field in double quotes keeps the line ends it holds. The first record of each file
// names the columns; blank lines are skipped; a chunk never spans two files. Opening indexes where the chunks
// begin, so any chunk can be read on its own, on any thread or machine, and the chunks are the same wherever
// they are read.

#include "data/io/FieldScanner.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class CSVToZoridHeaderMapTask;

struct DataChunk {
    long index = 0;
    std::string file;
    // The column names of the chunk's file.
    std::vector<std::string> names;
    // Views of `text`, the chunk's bytes as read from its file, which copies of the chunk share.
    std::vector<std::string_view> rows;
    // The line (from 1) of each row in its file.
    std::vector<long> lines;
    std::shared_ptr<const char[]> text;
};

// How the processes of a run share the indexing of their common input. Each reads only the records that
// begin in its own stretch of the input's bytes (the processes' stretches follow one another), and what
// they found is exchanged: the counts of lines and rows of each stretch, then where the chunks in it begin
// and end. A stretch is first read from its first line start; when the stretch before it ends inside a
// quoted field that runs past that line start, its owner reads it again from where that record really
// ends, and the counts are exchanged once more. Every process ends with the same chunks and the same verdict
// on the input as one that read it all; on several machines each reads its share of a shared folder, not all
// of it.
struct IndexShares {
    int share = 0;
    int shares = 1;
    // Hands this process's bytes to every process and returns what each handed, in share order. Every
    // process calls it the same number of times.
    std::function<std::vector<std::vector<std::uint8_t>>(std::vector<std::uint8_t>)> exchange;
};

class ChunkedCSVSource {
public:
    // Indexes the file or folder (this process's share of it with `shares`); an error text when it cannot
    // be read, holds no CSV file or no rows, or is not text (a NUL byte or bytes that are not UTF-8, which
    // the CSV loader refuses too).
    std::optional<std::string> open(const std::string& path, long chunkRows, const IndexShares* shares = nullptr);
    long numChunks() const { return static_cast<long>(m_chunks.size()); }
    // Whether an input was opened and indexed.
    bool isOpen() const { return !m_chunks.empty(); }
    long chunkRows() const { return m_chunkRows; }
    // The column names of the first file, and its path.
    const std::vector<std::string>& names() const;
    std::string firstFile() const { return m_files.empty() ? std::string() : m_files.front().path; }
    DataChunk chunk(long index) const;

    // How the header line of each file is split into names, and each file into rows (the rows' reader,
    // with its separator and quoting); by default at every "," with double quotes. A reader given no
    // separator has the rows split as the CSV loader splits the first file (its first megabyte): at ",", ";"
    // and tabs, at runs of blanks, or at ";" with decimal commas (see chooseAsTheLoader).
    void setNameReader(const CSVToZoridHeaderMapTask* reader) { m_nameReader = reader; }
    // How the opened input's rows are split: the separators and decimal mark, and whether runs of blanks
    // part the fields.
    const FieldSyntax& syntax() const { return m_syntax; }
    bool splitsOnBlanks() const { return m_blankSplit; }
    // Whether reading a folder takes the file of this name as data: a name that ends in ".csv", in any case.
    static bool readsAsData(const std::filesystem::path& path);

private:
    struct File {
        std::string path;
        std::vector<std::string> names;
        std::uint64_t size = 0;
    };
    struct Chunk {
        std::size_t file = 0;
        std::uint64_t offset = 0;  // of the chunk's first row
        std::uint64_t end = 0;     // past its last row's line end
        long line = 0;             // of the chunk's first row
        long rows = 0;
    };
    std::optional<std::string> index(const IndexShares& shares);

    long m_chunkRows = 0;
    const CSVToZoridHeaderMapTask* m_nameReader = nullptr;
    FieldSyntax m_syntax;
    bool m_blankSplit = false;
    std::vector<File> m_files;
    std::vector<Chunk> m_chunks;
};

}  // namespace norvatek
