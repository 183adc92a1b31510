// Loading CSV files: 10^6 rows of 20 numbers (about 150 MB) and 10^5 rows of mixed columns (numbers,
// labels, quoted texts, missing values), and saving the mixed dataset; the statistics workspace's own
// reader on the same files (read, decoded, split and every column parsed to numbers once, as a load in the
// statistics pane does), so that its time over the loader's comes from one run. The files are written once
// into $NORVATEK_CSV_BENCH_DIR (a temporary folder when unset) and kept there, so that data_csv_peers.sh can
// time other readers on the very same files. The loads and the workspace reader show the first run of a
// fresh process (first_ms); that process loads the file once, which is what the peer script's memory
// figure measures.

#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "workspace/WorkspaceCsvReader.h"

#include "NumericCsv.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

namespace fs = std::filesystem;
using namespace norvatek;

namespace {

std::string benchFolder() {
    const char* dir = std::getenv("NORVATEK_CSV_BENCH_DIR");
    const fs::path folder = dir && *dir ? fs::path(dir) : fs::temp_directory_path() / "norvatek-csv-bench";
    fs::create_directories(folder);
    return folder.string();
}

std::string numericFile() {
    return numericCsvIn(benchFolder());
}

std::string mixedFile() {
    const std::string path = benchFolder() + "/mixed.csv";
    if (fs::exists(path)) return path;
    std::mt19937_64 engine(7);
    std::uniform_int_distribution<int> pick(0, 999);
    const char* cities[] = {"Oslo", "New York", "Lima", "Cape Town", "Kyoto"};
    std::ofstream out(path + ".part", std::ios::binary);
    out << "id,amount,city,comment,score,flag\n";
    for (int r = 0; r < 100'000; ++r) {
        const int k = pick(engine);
        out << r << ',' << (k % 17 == 0 ? std::string() : fmt::format("{:.2f}", k * 1.37)) << ','
            << cities[k % 5] << ",\"note " << k << ", seen\","
            << (k % 23 == 0 ? "NA" : fmt::format("{}", k % 50)) << ',' << (k % 2 ? "yes" : "no") << '\n';
    }
    out.close();
    fs::rename(path + ".part", path);
    return path;
}

// Parsing uses every core unless `chunkBytes` asks for one stretch (one thread).
void load(benchmark::State& state, const std::string& path, std::vector<std::string> options,
          std::size_t chunkBytes = 0) {
    timeLoads<CSVLoader>(state, path, [&](CSVLoader& loader) {
        auto copy = options;
        loader.setOptions(copy);
        loader.setChunkBytes(chunkBytes);
    });
}

void BM_CsvLoadNumeric(benchmark::State& state) {
    load(state, numericFile(), {});
    bench::reportFirstRun(state, "BM_CsvLoadNumeric");
}
BENCHMARK(BM_CsvLoadNumeric)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Apply(bench::onePassWhenFirst);

void BM_CsvLoadNumericOneThread(benchmark::State& state) {
    load(state, numericFile(), {}, std::numeric_limits<std::size_t>::max());
    bench::reportFirstRun(state, "BM_CsvLoadNumericOneThread");
}
BENCHMARK(BM_CsvLoadNumericOneThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Apply(bench::onePassWhenFirst);

void BM_CsvLoadMixed(benchmark::State& state) {
    load(state, mixedFile(), {"-M NA"});
    bench::reportFirstRun(state, "BM_CsvLoadMixed");
}
BENCHMARK(BM_CsvLoadMixed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime()
    ->Apply(bench::onePassWhenFirst);

// The mixed file in one stretch (one thread), as a reader on one thread reads it.
void BM_CsvLoadMixedOneThread(benchmark::State& state) {
    load(state, mixedFile(), {"-M NA"}, std::numeric_limits<std::size_t>::max());
}
BENCHMARK(BM_CsvLoadMixedOneThread)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void workspaceRead(benchmark::State& state, const std::string& path) {
    std::size_t rows = 0;
    for (auto _ : state) {
        const auto file = WorkspaceFileText::open(path);
        auto result = readWorkspaceCsv(file->text(), true, [] { return true; });
        for (std::size_t c = 0; c < result.table.columnCount(); ++c)
            benchmark::DoNotOptimize(result.table.numbers(c).data());
        rows = result.table.rowCount();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(path)));
}

void BM_WorkspaceReadNumeric(benchmark::State& state) {
    workspaceRead(state, numericFile());
    bench::reportFirstRun(state, "BM_WorkspaceReadNumeric");
}
BENCHMARK(BM_WorkspaceReadNumeric)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Apply(bench::onePassWhenFirst);

void BM_WorkspaceReadMixed(benchmark::State& state) {
    workspaceRead(state, mixedFile());
}
BENCHMARK(BM_WorkspaceReadMixed)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CsvSaveMixed(benchmark::State& state) {
    platform::RecordingAlerts quiet;
    CSVLoader loader;
    loader.setFile(mixedFile());
    const auto dataset = loader.getDataSet();
    const std::string out = benchFolder() + "/saved.csv";
    for (auto _ : state) {
        CSVSaver saver;
        saver.setFile(out);
        saver.setInstances(dataset);
        saver.writeBatch();
    }
    fs::remove(out);
}
BENCHMARK(BM_CsvSaveMixed)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
