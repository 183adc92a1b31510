// Big-data jobs on generated CSV files, one run each: the header map and reduce of 10^6 rows x 20 columns
// (18 numeric, 2 nominal) on one thread; the header job with quartiles on all cores and in four MPI
// processes (norvatek-job under mpirun), and in one MPI process on 1, 4 and 8 threads against the same
// job in this process on as many threads (x_in_process: under mpirun / in this process); the correlation
// job on 10^6 x 50 numeric columns on all cores.
// The files stay in the temporary folder (norvatek-bench/), where bigdata_jobs_peer.py times pandas
// read_csv + describe and read_csv + numpy.cov on them, alternately with the header job with quartiles (on
// all cores and on one) and the correlation job, which show the first run of a fresh process (first_ms).

#include "bigdata/CorrelationMatrixJob.h"
#include "bigdata/HeaderJob.h"
#include "bigdata_draws.h"
#include "first_run.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace norvatek;

namespace {

namespace fs = std::filesystem;

fs::path folder() {
    const auto path = fs::temp_directory_path() / "norvatek-bench";
    fs::create_directories(path);
    return path;
}

using bench::Draws;

// `numeric` columns of normal values (four decimals) and `nominal` columns of labels, 10^6 rows.
std::string csvFile(const std::string& name, int numeric, int nominal) {
    const auto path = folder() / name;
    if (fs::exists(path)) return path.string();
    Draws draws;
    std::ofstream out(path.string() + ".part");
    for (int c = 0; c < numeric; ++c) out << (c ? "," : "") << "x" << c;
    for (int c = 0; c < nominal; ++c) out << ",g" << c;
    out << "\n";
    std::string line;
    for (long r = 0; r < 1'000'000; ++r) {
        line.clear();
        for (int c = 0; c < numeric; ++c) fmt::format_to(std::back_inserter(line), "{}{:.4f}", c ? "," : "", 10 * c + draws.normal());
        for (int c = 0; c < nominal; ++c) fmt::format_to(std::back_inserter(line), ",{}", char('a' + int(draws.uniform() * (5 + c))));
        out << line << "\n";
    }
    out.close();
    fs::rename(path.string() + ".part", path);
    return path.string();
}

const std::string& headerFile() {
    static const std::string path = csvFile("rows-1e6x20.csv", 18, 2);
    return path;
}

std::string mpirun(int processes) {
    std::string command = fmt::format("mpirun --oversubscribe -np {} ", processes);
    if (::geteuid() == 0) command += "--allow-run-as-root ";
    return command;
}

double secondsOf(const std::function<bool()>& run) {
    const auto start = std::chrono::steady_clock::now();
    if (!run()) return std::nan("");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Job>
void runInProcess(benchmark::State& state, const std::string& input, std::vector<std::string> options) {
    for (auto _ : state) {
        Job job;
        auto all = options;
        all.insert(all.end(), {"-i " + input, "-o " + (folder() / "result.txt").string(), "-chunk-rows 50000"});
        job.setOptions(all);
        if (!job.runJob()) state.SkipWithError("the job failed");
    }
}

void HeaderMapAndReduceOneThread(benchmark::State& state) {
    runInProcess<HeaderJob>(state, headerFile(), {"-N 19,20", "-threads 1"});
}
BENCHMARK(HeaderMapAndReduceOneThread)->Unit(benchmark::kMillisecond)->Iterations(1);

void HeaderJobWithQuartilesAllCores(benchmark::State& state) {
    runInProcess<HeaderJob>(state, headerFile(), {"-N 19,20", "-compute-quartiles"});
    bench::reportFirstRun(state, "HeaderJobWithQuartilesAllCores");
}
BENCHMARK(HeaderJobWithQuartilesAllCores)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(bench::onePassWhenFirst);

void HeaderJobWithQuartilesOneThread(benchmark::State& state) {
    runInProcess<HeaderJob>(state, headerFile(), {"-N 19,20", "-compute-quartiles", "-threads 1"});
    bench::reportFirstRun(state, "HeaderJobWithQuartilesOneThread");
}
BENCHMARK(HeaderJobWithQuartilesOneThread)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Apply(bench::onePassWhenFirst);

void HeaderJobWithQuartilesFourProcesses(benchmark::State& state) {
    const std::string command = mpirun(4) + NORVATEK_JOB_PROGRAM + " header -i " + headerFile() + " -o " +
               (folder() / "result.txt").string() + " -chunk-rows 50000 -N 19,20 -compute-quartiles > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("mpirun failed");
}
BENCHMARK(HeaderJobWithQuartilesFourProcesses)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void HeaderJobOneProcessThreads(benchmark::State& state) {
    const auto threads = fmt::format("-threads {}", state.range(0));
    const auto output = (folder() / "result.txt").string();
    const std::string command = mpirun(1) + NORVATEK_JOB_PROGRAM + " header -i " + headerFile() + " -o " + output +
                                " -chunk-rows 50000 -N 19,20 -compute-quartiles " + threads + " > /dev/null 2>&1";
    double underMpi = 0, inProcess = 0;
    for (auto _ : state) {
        underMpi += secondsOf([&] { return std::system(command.c_str()) == 0; });
        inProcess += secondsOf([&] {
            HeaderJob job;
            std::vector<std::string> options{"-i " + headerFile(), "-o " + output, "-chunk-rows 50000", "-N 19,20",
                                             "-compute-quartiles", threads};
            job.setOptions(options);
            return job.runJob();
        });
    }
    if (std::isnan(underMpi + inProcess)) state.SkipWithError("a job failed");
    const double n = static_cast<double>(state.iterations());
    state.counters["mpi_ms"] = underMpi / n * 1e3;
    state.counters["in_process_ms"] = inProcess / n * 1e3;
    state.counters["x_in_process"] = underMpi / inProcess;
}
BENCHMARK(HeaderJobOneProcessThreads)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void CorrelationJobFiftyColumnsAllCores(benchmark::State& state) {
    static const std::string input = csvFile("rows-1e6x50.csv", 50, 0);
    runInProcess<CorrelationMatrixJob>(state, input, {"-covariance"});
    bench::reportFirstRun(state, "CorrelationJobFiftyColumnsAllCores");
}
BENCHMARK(CorrelationJobFiftyColumnsAllCores)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->Apply(bench::onePassWhenFirst);

}  // namespace
