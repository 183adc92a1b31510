// The record cutter of the big-data jobs on any file, as the processes of a run cut it: the file is indexed by
// one reader alone and by 2, 3 and 7 processes (threads whose exchanges meet at a barrier), in chunks of the
// number of rows the first byte picks. Every process comes to the lone reader's verdict and, when the file
// reads, to its chunks (their files, rows and lines); a quote the reader finds unclosed is on the line the
// CSV loader, splitting as the cutter does, names when the loader refuses the file for that quote too.

#include "FuzzSupport.h"
#include "bigdata/ChunkedCSVSource.h"
#include "data/DataErrors.h"
#include "data/io/CSVLoader.h"

#include <barrier>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace norvatek;

struct Opened {
    std::vector<std::optional<std::string>> verdicts;
    std::vector<std::string> chunks;
};

std::string chunksOf(const ChunkedCSVSource& source) {
    std::string out;
    for (long c = 0; c < source.numChunks(); ++c) {
        const auto chunk = source.chunk(c);
        out += chunk.file + ":";
        for (std::size_t r = 0; r < chunk.rows.size(); ++r)
            out += " " + std::to_string(chunk.lines[r]) + "=" + std::string(chunk.rows[r]);
        out += "\n";
    }
    return out;
}

Opened openInShares(const std::string& path, long chunkRows, int shares) {
    Opened out;
    out.verdicts.resize(static_cast<std::size_t>(shares));
    out.chunks.resize(static_cast<std::size_t>(shares));
    std::vector<std::vector<std::uint8_t>> handed(static_cast<std::size_t>(shares));
    std::barrier meet(shares);
    std::vector<std::thread> threads;
    for (int s = 0; s < shares; ++s)
        threads.emplace_back([&, s] {
            const auto k = static_cast<std::size_t>(s);
            const IndexShares mine{s, shares, [&, k](std::vector<std::uint8_t> bytes) {
                                       handed[k] = std::move(bytes);
                                       meet.arrive_and_wait();
                                       auto all = handed;
                                       meet.arrive_and_wait();
                                       return all;
                                   }};
            ChunkedCSVSource source;
            out.verdicts[k] = source.open(path, chunkRows, &mine);
            if (!out.verdicts[k]) out.chunks[k] = chunksOf(source);
        });
    for (auto& thread : threads) thread.join();
    return out;
}

// The "line N" a refusal for an unclosed quote names, or nothing.
std::optional<std::string> unclosedQuoteLine(const std::string& text) {
    const std::string_view mark = "a double quote opened on line ";
    const auto at = text.find(mark);
    if (at == std::string::npos) return std::nullopt;
    const auto end = text.find(' ', at + mark.size());
    return text.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvatek;
    if (size == 0) return 0;
    fuzz::quietAlerts();
    const long chunkRows = 1 + data[0] % 8;
    const std::string path = fuzz::writeScratch(".csv", fuzz::asText(data + 1, size - 1));
    const Opened alone = openInShares(path, chunkRows, 1);
    for (const int shares : {2, 3, 7}) {
        const Opened opened = openInShares(path, chunkRows, shares);
        for (int s = 0; s < shares; ++s) {
            const auto k = static_cast<std::size_t>(s);
            fuzz::require(opened.verdicts[k] == alone.verdicts[0], "every process comes to the lone verdict");
            fuzz::require(opened.chunks[k] == alone.chunks[0], "every process finds the lone reader's chunks");
        }
    }
    if (const auto line = alone.verdicts[0] ? unclosedQuoteLine(*alone.verdicts[0]) : std::nullopt) {
        std::string said;
        platform::setAlertHandler([&said](const platform::AlertRequest& request) {
            said = request.informativeText;
            return 0;
        });
        try {
            // The loader given the cutter's syntax: fields end at commas, and double quotes alone enclose.
            CSVLoader loader;
            std::vector<std::string> options{"-F ,", "-E \""};
            loader.setOptions(options);
            loader.setFile(path);
            (void)loader.getDataSet();
        } catch (const ParseError&) {
        }
        platform::setAlertHandler([](const platform::AlertRequest&) { return 0; });
        if (const auto loaderLine = unclosedQuoteLine(said))
            fuzz::require(*loaderLine == *line, "the unclosed quote is on the loader's line");
    }
    return 0;
}
