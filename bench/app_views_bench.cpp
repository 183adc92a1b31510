// The application's views under load, on the offscreen platform, as a person meets them.
//
// Reports in the model windows' output view: a report of 16 MB (the predictions of a 10-fold
// cross-validation on 10^5 rows), the same report with a second one added (32 MB), one of 50 MB, and one
// of 50 MB in place of another as long (also after a word of the first was chosen by a double click).
// Counters: first_ms, the time until the view shows the start of the report (the push returns), and
// first_cpu_ms, the CPU time of that step; whole_ms, until the whole report is in the view;
// longest_pause_ms, the longest stretch in which the window handled no event (a zero timer ticking beside
// the view measures it), and longest_pause_cpu_ms, the most CPU time the thread took between two ticks. BM_ReportSetAtOnce is the
// view filled in one call, the way that held the window for the whole of it.
//
// The distribution explorer's redraw of a Poisson distribution (lambda 1000) over 0..190000, 190001 bars in
// each of its two charts: the compute action, the events that follow and the window painted, in a window of
// 1366 x 768.
//
// The data view of a CSV file of 10^5 and 6 x 10^5 rows of 20 numbers (16 and 96 MB), kept as CSV: "Show
// Data..." pressed, then the table and the file's text scrolled to their ends while the text goes in, until
// it is whole. The counters as for the reports: first_ms until the window shows (the press returns),
// whole_ms until the file's whole text is in its view, longest_pause_ms the longest stretch without an
// event handled; loaded_mb the memory the process holds with the dataset loaded, before the press, and
// peak_mb the most it held until the text was whole (run one size per process for the second).

#include "app/dataview/DataViewWindowController.h"
#include "app/explorer/DistributionBrowser.h"
#include "app/explorer/ZoridStatDistributionPreferences.h"
#include "app/shell/ControlBinder.h"
#include "app/shell/ReportFiller.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/Alert.h"
#include "platform/Folders.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace norvatek;

QApplication& application() {
    static int argc = 1;
    static char name[] = "app_views_bench";
    static char* argv[] = {name, nullptr};
    // It lives as long as the process: destroyed among the static objects at exit, it ended every run
    // with a segmentation fault.
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A report of about `bytes` bytes: the prediction lines of a cross-validation.
std::string report(std::size_t bytes, int first = 0) {
    std::string text;
    text.reserve(bytes + 200);
    char line[160];
    for (int i = first; text.size() < bytes; ++i) {
        std::snprintf(line, sizeof line, "%9d %12.4f %12.4f %12.4f %10.4f %10.4f\n", i, 150.0 + i % 97,
                      148.0 + i % 89, -2.0 + (i % 7) * 0.5, 0.25 * (i % 13), 1.0 + (i % 5));
        text += line;
    }
    return text;
}

// An output view as the model windows make it, on screen.
std::unique_ptr<QPlainTextEdit> outputView() {
    auto view = std::make_unique<QPlainTextEdit>();
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->resize(900, 600);
    view->show();
    return view;
}

struct Timing {
    double first = 0, firstCpu = 0, whole = 0, longestPause = 0, longestPauseCpu = 0;
};

// The CPU time of the calling thread, in ms: beside the wall time of a step, what the step itself took on
// a machine whose other work holds the thread off its core.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Times a step and the events that follow it: a zero timer ticking beside them measures the longest stretch
// in which the thread handled no event, in wall and in CPU time.
class PauseWatch {
public:
    PauseWatch() {
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_timing.longestPause =
                std::max(m_timing.longestPause, static_cast<double>(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.restart();
            const double cpu = threadCpuMs();
            m_timing.longestPauseCpu = std::max(m_timing.longestPauseCpu, cpu - m_cpuAtTick);
            m_cpuAtTick = cpu;
        });
        m_ticker.start(0);
        m_clock.start();
        m_sinceTick.start();
        m_startCpu = m_cpuAtTick = threadCpuMs();
    }
    // The step has returned, the first of what it shows on screen.
    void stepReturned() {
        m_timing.first = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
        m_timing.firstCpu = threadCpuMs() - m_startCpu;
    }
    // Everything is shown.
    Timing whole() {
        m_timing.whole = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
        m_timing.longestPause = std::max(m_timing.longestPause, m_timing.first);
        m_timing.longestPauseCpu = std::max(m_timing.longestPauseCpu, m_timing.firstCpu);
        return m_timing;
    }

private:
    Timing m_timing;
    QTimer m_ticker;
    QElapsedTimer m_clock, m_sinceTick;
    double m_startCpu = 0, m_cpuAtTick = 0;
};

// Pushes the text into the view and runs the events until it is whole.
Timing show(QPlainTextEdit& view, ControlBinder& binder, ControlBoard& board, const std::string& text) {
    board["testResultsView"].text = text;
    PauseWatch watch;
    binder.push(board, {});
    watch.stepReturned();
    const ReportFiller* filler = ReportFiller::of(&view);
    while (!filler->complete()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return watch.whole();
}

void record(benchmark::State& state, const Timing& timing) {
    state.counters["first_ms"] = timing.first;
    state.counters["first_cpu_ms"] = timing.firstCpu;
    state.counters["whole_ms"] = timing.whole;
    state.counters["longest_pause_ms"] = timing.longestPause;
    state.counters["longest_pause_cpu_ms"] = timing.longestPauseCpu;
}

// A double click on the first word of the view (the line's first number, after its leading blanks): the
// word is chosen, and the view keeps a cursor of that choice in its document until the next double click.
void chooseFirstWord(QPlainTextEdit& view) {
    QTextCursor first(view.document());
    first.movePosition(QTextCursor::NextWord);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(first).center() + QPoint(2, 0));
}

// A report shown in an empty view; with range(1) 1 the same view then gets it again with a second report
// added (the 16 MB report and then 32 MB), with 2 another report as long replaces it (the view's 50 MB go
// and 50 MB come), with 3 the same after a word of the first report was chosen by a double click (the
// replaced document cannot then go off the interface thread). The counters are those of the second
// showing.
void BM_ReportShown(benchmark::State& state) {
    application();
    const std::string first = report(static_cast<std::size_t>(state.range(0)) << 20);
    const std::string second = state.range(1) == 1 ? first + "\n" + report(first.size(), 1000000)
                               : state.range(1) >= 2 ? report(first.size(), 2000000)
                                                     : std::string();
    for (auto _ : state) {
        const auto view = outputView();
        ControlBoard board;
        board.declare("testResultsView");
        ControlBinder binder;
        binder.bind("testResultsView", view.get(), ControlBinder::Kind::Output);
        Timing timing = show(*view, binder, board, first);
        if (state.range(1) == 3) chooseFirstWord(*view);
        if (state.range(1) != 0) timing = show(*view, binder, board, second);
        record(state, timing);
    }
}
BENCHMARK(BM_ReportShown)
    ->Args({16, 0})
    ->Args({16, 1})
    ->Args({50, 0})
    ->Args({50, 2})
    ->Args({50, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ReportSetAtOnce(benchmark::State& state) {
    application();
    const QString text = QString::fromStdString(report(static_cast<std::size_t>(state.range(0)) << 20));
    for (auto _ : state) {
        const auto view = outputView();
        QElapsedTimer clock;
        clock.start();
        view->setPlainText(text);
        QCoreApplication::processEvents();
        state.counters["longest_pause_ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(BM_ReportSetAtOnce)->Arg(16)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExplorerWideRedraw(benchmark::State& state) {
    application();
    ZoridStatDistributionPreferences pane;
    pane.resize(1366, 768);
    pane.show();
    QCoreApplication::processEvents();
    const QListWidget* list = pane.discreteDistributionBrowser()->column(0);
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == QLatin1String("Poisson")) pane.discreteDistributionBrowser()->selectRow(0, row);
    pane.inputMatrixRow(7)->setText(QStringLiteral("1000"));
    pane.variableLowerText()->setText(QStringLiteral("900"));
    pane.variableUpperText()->setText(QStringLiteral("1100"));
    for (auto _ : state) {
        // From a narrow range to the wide one, so that every iteration draws the wide one anew.
        pane.inputLowerRangeText()->setText(QStringLiteral("900"));
        pane.inputUpperRangeText()->setText(QStringLiteral("1100"));
        pane.takeInputValue();
        QCoreApplication::processEvents();
        pane.inputLowerRangeText()->setText(QStringLiteral("0"));
        pane.inputUpperRangeText()->setText(QStringLiteral("190000"));
        QElapsedTimer clock;
        clock.start();
        pane.takeInputValue();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
        state.counters["wide_redraw_ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(BM_ExplorerWideRedraw)->Unit(benchmark::kMillisecond)->Iterations(3);

// A folder of its own for the data files and the application's folder.
const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "norvatek-views-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        norvatek::platform::setApplicationSupportFolder(pattern + "/support");
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// The memory the process holds now, and the most it has held, in MB.
double residentMb() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}
double peakResidentMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;  // kibibytes on Linux
}

// A CSV file of `rows` rows: an observation number and 20 numbers of one decimal.
std::string numbersFile(long rows) {
    const std::string path = (scratchFolder() / ("numbers-" + std::to_string(rows) + ".csv")).string();
    if (std::filesystem::exists(path)) return path;
    std::ofstream out(path);
    out << "Observation";
    for (int c = 0; c < 20; ++c) out << ",v" << c;
    out << '\n';
    char cell[32];
    for (long r = 1; r <= rows; ++r) {
        out << r;
        for (int c = 0; c < 20; ++c) {
            std::snprintf(cell, sizeof cell, ",%.1f", static_cast<double>((r * 7919 + c * 104729) % 100000) / 10.0);
            out << cell;
        }
        out << '\n';
    }
    return path;
}

void BM_DataViewShown(benchmark::State& state) {
    application();
    const std::string file = numbersFile(state.range(0));
    platform::RecordingAlerts alerts;
    DynamicStatisticsPane pane;
    pane.resize(1366, 768);
    pane.show();
    pane.controller().setFilePathModel(file);
    pane.findChild<QPushButton*>(QStringLiteral("refreshDataButton"))->click();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const double loaded = residentMb();
        PauseWatch watch;
        pane.findChild<QPushButton*>(QStringLiteral("showDataButton"))->click();
        watch.stepReturned();
        DataViewWindowController* view = pane.dataViewController();
        if (!view || !view->window()->isVisible()) {
            state.SkipWithError("the press did not show the data view");
            break;
        }
        const ReportFiller* filler = ReportFiller::of(view->fileEditView());
        // The user scrolls the table to its end and, while it goes in, the text.
        QCoreApplication::processEvents();
        view->tableView()->verticalScrollBar()->setValue(view->tableView()->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        while (!filler->complete() || view->fileEditView()->isReadOnly()) {
            QScrollBar* text = view->fileEditView()->verticalScrollBar();
            text->setValue(text->maximum());
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        record(state, watch.whole());
        state.counters["loaded_mb"] = loaded;
        state.counters["peak_mb"] = peakResidentMb();
        view->window()->hide();
    }
}
BENCHMARK(BM_DataViewShown)->Arg(100'000)->Arg(600'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
