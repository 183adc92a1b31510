// Every test of the statistics workspace on 10^5 rows, run as the window runs it (the test runner behind
// the status line, off the interface thread, its alerts answered with their first button): Sample 1 is x,
// Sample 2 y (x plus noise), the group g (four groups), with small counts in c and d for the tests of
// tables. Counters: run_ms, the run's time, and longest_pause_ms, the longest stretch in which the
// interface thread handled no event (a zero timer ticking beside the run measures it). Kendall's tau of the
// two samples and the two-dimensional and uniform Kolmogorov-Smirnov tests compare every pair of rows.

#include "app/shell/OffThreadWork.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/Notifications.h"
#include "workspace/StatisticsTestRunner.h"
#include "platform/Alert.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace norvatek;

namespace {

constexpr long kRows = 100'000;

QApplication& application() {
    static int argc = 1;
    static char name[] = "workspace_runs_bench";
    static char* argv[] = {name, nullptr};
    // It lives as long as the process (destroyed among the static objects it ended the run with a fault).
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

double spread(long i) {
    const double t = static_cast<double>(i) * 0.6180339887498949;
    return t - std::floor(t);
}

// The data file, written once into a folder of its own.
std::string dataFile() {
    static const std::string path = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "norvatek-runs-XXXXXX").string();
        if (!::mkdtemp(folder.data())) std::abort();
        platform::setApplicationSupportFolder(folder + "/support");
        const std::string file = folder + "/runs.csv";
        std::ofstream out(file);
        out << "Observation,x,y,g,c,d\n";
        char line[160];
        for (long i = 0; i < kRows; ++i) {
            const double x = 100.0 * spread(i);
            std::snprintf(line, sizeof line, "%ld,%.6f,%.6f,%ld,%ld,%ld\n", i + 1, x,
                          x + 20.0 * (spread(kRows + i) - 0.5), 1 + i % 4, 1 + (i * 7) % 5, 1 + (i * 3) % 4);
            out << line;
        }
        return file;
    }();
    return path;
}

struct Workspace {
    std::unique_ptr<DynamicStatisticsController> controller;
    std::unique_ptr<StatisticsTestRunner> runner;
};

Workspace& workspace() {
    static Workspace w = [] {
        Workspace made;
        WorkspaceServices services;
        const std::string file = dataFile();
        services.getDBPath = [file] { return std::optional<std::string>(file); };
        made.controller = std::make_unique<DynamicStatisticsController>(std::move(services));
        platform::RecordingAlerts alerts;
        platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);
        if (!made.controller->datasetLoaded()) std::abort();
        made.runner = std::make_unique<StatisticsTestRunner>(*made.controller);
        return made;
    }();
    return w;
}

bool readsTables(const std::string& test) {
    for (const char* word : {"Table", "Chi", "Fisher", "Cramer", "McNemar"})
        if (test.find(word) != std::string::npos) return true;
    return false;
}

void runTest(benchmark::State& state, const std::string& test, bool parametric) {
    application();
    Workspace& w = workspace();
    StatisticsTestRunner& runner = *w.runner;
    const OffThreadWork offThread;
    platform::RecordingAlerts alerts;
    for (auto _ : state) {
        runner.nonparametricButton = parametric;
        runner.selectTestStatistic();
        const auto& items = runner.statisticPopup1.items;
        runner.statisticPopup1.selected =
            static_cast<std::size_t>(std::find(items.begin(), items.end(), test) - items.begin());
        w.controller->resetBrowsers();
        w.controller->xVariables({readsTables(test) ? "C" : "X"});
        w.controller->yVariables({readsTables(test) ? "D" : "Y"});
        w.controller->groupVariables({"G"});
        runner.reloadBrowsers();
        runner.clearOutput();

        double longest = 0;
        QElapsedTimer clock, sinceTick;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ticker.start(0);
        clock.start();
        sinceTick.start();
        runner.statisticsModelSetup();
        const double run = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        state.counters["run_ms"] = run;
        state.counters["longest_pause_ms"] = longest;
    }
}

// One benchmark per test of either family, named after it.
const bool registered = [] {
    application();
    Workspace& w = workspace();
    for (const bool parametric : {true, false})
        for (const std::string& test : w.runner->familyNames(parametric))
            benchmark::RegisterBenchmark(("BM_Run/" + test).c_str(),
                                         [test, parametric](benchmark::State& state) {
                                             runTest(state, test, parametric);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
    return true;
}();

}  // namespace
