#pragma once
// The CSV file of 10^6 rows of 20 numbers (about 150 MB) that the data benchmarks load and save: written
// once into the folder (under a temporary name until complete) and kept there for the peer scripts. And
// the timing of a loader that the data benchmarks share.

#include "platform/Alert.h"

#include "first_run.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

inline std::string numericCsvIn(const std::string& folder) {
    const std::string path = folder + "/numeric.csv";
    if (std::filesystem::exists(path)) return path;
    std::mt19937_64 engine(20240101);
    std::normal_distribution<double> normal(0.0, 1000.0);
    std::ofstream out(path + ".part", std::ios::binary);
    for (int c = 0; c < 20; ++c) out << (c ? "," : "") << "x" << c;
    out << '\n';
    std::string line;
    for (int r = 0; r < 1'000'000; ++r) {
        line.clear();
        for (int c = 0; c < 20; ++c)
            fmt::format_to(std::back_inserter(line), "{}{:.3f}", c ? "," : "", normal(engine));
        line += '\n';
        out << line;
    }
    out.close();
    std::filesystem::rename(path + ".part", path);
    return path;
}

// Times loading `path` with a fresh loader per iteration (`prepare` sets its options before the file is
// named), after one load that is not timed: each loader is timed with the memory an earlier load left to
// the allocator, whichever benchmark ran before it (the first load of a process pays for fresh pages, and
// is what a fresh process started for the first run times: there the untimed load is left out).
// Reports the rows read and the file's bytes per second.
template <class Loader, class Prepare>
void timeLoads(benchmark::State& state, const std::string& path, Prepare prepare) {
    norvatek::platform::RecordingAlerts quiet;
    const auto loadOnce = [&] {
        Loader loader;
        prepare(loader);
        loader.setFile(path);
        return loader.getDataSet();
    };
    if (!norvatek::bench::inFirstRunProcess()) loadOnce();
    long rows = 0;
    for (auto _ : state) {
        const auto dataset = loadOnce();
        rows = dataset->numInstances();
        benchmark::DoNotOptimize(dataset.get());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
