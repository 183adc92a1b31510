// The header job on 2·10^6 rows x 20 columns (18 numeric, 2 nominal) in 20 files, with quartiles (a
// t-digest per numeric column in every chunk, merged by the reduce) against the same job without them,
// which is the peer here: each run times both jobs on the same files, alternately, and shows the ratio
// (x_without, with / without, the fastest of three runs each), and each job's first run in a fresh process
// of its own (first_with_ms, first_without_ms). Both run in this process on `-threads` cores (the
// argument).
// The files stay in the temporary folder (norvatek-bench/header-2e6x20/).

#include "bigdata/HeaderJob.h"
#include "bigdata_draws.h"
#include "first_run.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using namespace norvatek;

namespace {

namespace fs = std::filesystem;

using bench::Draws;

const fs::path& inputFolder() {
    static const fs::path folder = [] {
        const auto path = fs::temp_directory_path() / "norvatek-bench" / "header-2e6x20";
        if (fs::exists(path)) return path;
        const auto part = path.string() + ".part";
        fs::remove_all(part);
        fs::create_directories(part);
        Draws draws;
        std::string line;
        for (int f = 0; f < 20; ++f) {
            std::ofstream out(fmt::format("{}/part-{:02}.csv", part, f));
            for (int c = 0; c < 18; ++c) out << (c ? "," : "") << "x" << c;
            out << ",g0,g1\n";
            for (long r = 0; r < 100'000; ++r) {
                line.clear();
                for (int c = 0; c < 18; ++c)
                    fmt::format_to(std::back_inserter(line), "{}{:.4f}", c ? "," : "", 10 * c + draws.normal());
                for (int c = 0; c < 2; ++c)
                    fmt::format_to(std::back_inserter(line), ",{}", char('a' + int(draws.uniform() * (5 + c))));
                out << line << "\n";
            }
        }
        fs::rename(part, path);
        return path;
    }();
    return folder;
}

double secondsOfJob(bool quartiles, long threads) {
    HeaderJob job;
    std::vector<std::string> options{"-i " + inputFolder().string(),
                                     "-o " + (inputFolder().parent_path() / "header-result.txt").string(),
                                     "-N 19,20", fmt::format("-threads {}", threads)};
    if (quartiles) options.push_back("-compute-quartiles");
    const auto start = std::chrono::steady_clock::now();
    job.setOptions(options);
    if (!job.runJob()) return std::nan("");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void HeaderJobQuartilesAgainstWithout(benchmark::State& state) {
    inputFolder();
    // The fastest run of each, the one least disturbed by other work on the machine. A fresh process
    // started for the first run times the one job it was asked for.
    const std::string only = bench::firstRunPartName();
    double with = INFINITY, without = INFINITY;
    bool failed = false;
    for (auto _ : state) {
        for (const bool quartiles : {false, true}) {
            if (!only.empty() && only != (quartiles ? "with" : "without")) continue;
            const double seconds = secondsOfJob(quartiles, state.range(0));
            failed = failed || std::isnan(seconds);
            double& fastest = quartiles ? with : without;
            fastest = std::min(fastest, seconds);
        }
    }
    if (failed) state.SkipWithError("the job failed");
    if (std::isfinite(with)) state.counters["with_ms"] = with * 1e3;
    if (std::isfinite(without)) state.counters["without_ms"] = without * 1e3;
    if (std::isfinite(with) && std::isfinite(without)) state.counters["x_without"] = with / without;
    if (bench::inFirstRunProcess()) return;
    const std::string name = "HeaderJobQuartilesAgainstWithout/" + std::to_string(state.range(0));
    for (const char* part : {"with", "without"})
        if (const auto first = bench::firstRunReport(name, part))
            state.counters[std::string("first_") + part + "_ms"] = first->value(std::string(part) + "_ms", 0.0);
}
BENCHMARK(HeaderJobQuartilesAgainstWithout)
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Apply(bench::onePassWhenFirst);

}  // namespace
