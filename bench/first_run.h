#pragma once
// A benchmark's first pass in a fresh process, shown beside its warm passes. A user runs a fit, a load or
// a save once, in a process that has done nothing of the kind yet: its memory is fresh from the system,
// tables are built on first use, thread pools and BLAS start. The benchmark's program runs itself again
// with that benchmark alone (its set-up done there as here, untimed), where the benchmark makes one pass;
// the time of that pass is the counter first_ms here, beside the benchmark's own (warm) time.
//
// On a virtual machine whose host takes back the memory the guest frees (free page reporting, set by
// /sys/module/page_reporting/parameters/page_reporting_order), memory fresh to a process is also fresh to
// the host: writing 160 MB of it took 190-230 ms in a fresh process where recycled memory took 14 ms, and
// first_ms then carries the host's faults on every buffer the pass writes for the first time. To see the
// program's own first run there, set that order to 11 for the measurement (above the kernel's largest free
// block, order 10, so that nothing is reported), and set it back afterwards.
//
// A benchmark takes part by registering with ->Apply(bench::onePassWhenFirst) and calling
// bench::reportFirstRun after its loop. In the fresh process bench::inFirstRunProcess() is true: work
// that only prepares the warm passes (a pass not timed) and peers are then left out.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "numerics/BlasThreads.h"
#include "platform/DateFormat.h"

namespace norvatek::bench {

inline const char* firstRunPart() {
    return std::getenv("NORVATEK_BENCH_FIRST_RUN");
}

// True in the process a benchmark started to time its first pass.
inline bool inFirstRunProcess() {
    return firstRunPart() != nullptr;
}

// The part a benchmark that times several kinds of work asked its fresh process to time first.
inline std::string firstRunPartName() {
    const char* part = firstRunPart();
    return part ? part : "";
}

// Registration: in the fresh process the benchmark makes one pass, once. That process starts as the
// application does, with the BLAS library's threads started (numerics::startBlas) and the date library
// loaded (platform::startDateFormats).
inline void onePassWhenFirst(benchmark::internal::Benchmark* benchmark) {
    if (!inFirstRunProcess()) return;
    numerics::startBlas();
    platform::startDateFormats();
    benchmark->Iterations(1)->Repetitions(1);
}

// Waits, two seconds at most, until the threads of this process have stopped using the processor: a
// library's workers spin for a while after their last task (the BLAS threads for some 150 ms on four
// cores), and would take the cores from the fresh process timed next.
inline void awaitIdleThreads() {
    const auto cpuSeconds = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    for (int attempt = 0; attempt < 100; ++attempt) {
        const double before = cpuSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (cpuSeconds() - before < 0.002) return;
    }
}

// The report of the one pass of benchmark `name` (its full name, arguments included) in a fresh run of
// this program, or nothing (with the reason on stderr; always nothing in such a fresh process itself). Each
// name and part runs once per process.
inline std::optional<nlohmann::json> firstRunReport(const std::string& name, const std::string& part = "1") {
    if (inFirstRunProcess()) return std::nullopt;
    static std::map<std::string, std::optional<nlohmann::json>> reports;
    const std::string key = name + '\n' + part;
    if (const auto known = reports.find(key); known != reports.end()) return known->second;
    std::optional<nlohmann::json> report;
    const std::string command = "NORVATEK_BENCH_FIRST_RUN='" + part + "' /proc/" + std::to_string(::getpid()) +
                                "/exe '--benchmark_filter=^" + name +
                                "(/|$)' --benchmark_format=json 2>/dev/null";
    awaitIdleThreads();
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        std::string output;
        char chunk[4096];
        while (std::fgets(chunk, sizeof chunk, pipe)) output += chunk;
        const int status = ::pclose(pipe);
        const auto parsed = nlohmann::json::parse(output, nullptr, false);
        if (status == 0 && !parsed.is_discarded())
            for (const auto& run : parsed.value("benchmarks", nlohmann::json::array()))
                if (run.value("run_type", "") == "iteration" && !run.contains("error_message")) {
                    report = run;
                    break;
                }
    }
    if (!report) std::fprintf(stderr, "first run of %s (%s) not timed\n", name.c_str(), part.c_str());
    reports[key] = report;
    return report;
}

// Milliseconds of a benchmark report's real time.
inline double reportMilliseconds(const nlohmann::json& run) {
    const std::string unit = run.value("time_unit", "ns");
    const double scale = unit == "s" ? 1e3 : unit == "ms" ? 1.0 : unit == "us" ? 1e-3 : 1e-6;
    return run.value("real_time", 0.0) * scale;
}

// Sets first_ms to the fresh process's pass of `name`. Does nothing in the fresh process itself.
inline void reportFirstRun(benchmark::State& state, const std::string& name) {
    if (const auto report = firstRunReport(name)) state.counters["first_ms"] = reportMilliseconds(*report);
}

}  // namespace norvatek::bench
