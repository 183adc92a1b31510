// Speed of reading a folder of text documents: 10^4 small documents (about 300 bytes each, some with
// markup) in ten class folders, read all at once and one by one.

#include "data/io/TextDirectoryConverter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Builds the folder once per process; it is removed when the program ends.
const fs::path& documentFolder() {
    static const struct Folder {
        fs::path path = fs::temp_directory_path() / ("textdir-bench-" + std::to_string(::getpid()));
        Folder() {
            for (int c = 0; c < 10; ++c) {
                const fs::path folder = path / ("class" + std::to_string(c));
                fs::create_directories(folder);
                for (int d = 0; d < 1000; ++d) {
                    std::ofstream out(folder / ("doc" + std::to_string(d) + ".txt"));
                    out << "Document " << d << " of class " << c << ", with some words that repeat. ";
                    if (d % 3 == 0) out << "<p>A paragraph with <b>markup</b> &amp; an entity.</p> ";
                    for (int w = 0; w < 20; ++w) out << "word" << (d * 7 + w) % 97 << ' ';
                }
            }
        }
        ~Folder() { fs::remove_all(path); }
    } folder;
    return folder.path;
}

void BM_TextDirectoryBatch(benchmark::State& state) {
    norvatek::TextDirectoryConverter loader;
    loader.setDirectory(documentFolder().string());
    for (auto _ : state) benchmark::DoNotOptimize(loader.getDataSet());
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_TextDirectoryBatch)->Unit(benchmark::kMillisecond);

void BM_TextDirectoryIncremental(benchmark::State& state) {
    norvatek::TextDirectoryConverter loader;
    loader.setDirectory(documentFolder().string());
    for (auto _ : state) {
        loader.reset();
        const auto header = loader.getStructure();
        long rows = 0;
        while (loader.getNextInstance(*header)) ++rows;
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_TextDirectoryIncremental)->Unit(benchmark::kMillisecond);

}  // namespace
