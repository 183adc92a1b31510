// Word-cloud benchmarks: the 200 words of the test count table placed in a 600 x 600 cloud, as a circle
// with pixel collisions (mode 1) and as a square with rectangle collisions (mode 0), rendering included.

#include "graphlayout/QtTextRasterizer.h"
#include "graphlayout/WordCloud.h"
#include "platform/Random.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <fstream>

using namespace norvatek;

namespace {

std::vector<WordFrequency> countTable() {
    std::ifstream in(std::string(NORVATEK_BENCH_FIXTURES) + "/graphlayout/word-counts.csv");
    std::string line;
    std::getline(in, line);
    std::vector<WordFrequency> out;
    while (std::getline(in, line))
        out.push_back({line.substr(0, line.rfind(',')), std::stol(line.substr(line.rfind(',') + 1))});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.compareTo(b) < 0; });
    return out;
}

void BM_WordCloud600(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const auto words = countTable();
    std::map<std::string, long> dictionary;
    for (const auto& w : words) dictionary[w.m_Word] = w.m_Frequency;
    QtTextRasterizer text;
    std::size_t placed = 0;
    for (auto _ : state) {
        platform::random::seed(17);
        WordCloud cloud(text);
        cloud.wordCloud(ATSize{600, 600}, mode);
        if (mode == 1)
            cloud.setBackground(std::make_shared<CircleBackground>(300));
        else
            cloud.setBackground(std::make_shared<RectangleBackground>(ATSize{600, 600}));
        cloud.setFontScalar(std::make_shared<SqrtFontScalar>(10, 40));
        cloud.wordCloud(dictionary);
        cloud.build(words);
        placed = cloud.placedWords().size();
    }
    state.counters["placed"] = static_cast<double>(placed);
}

}  // namespace

BENCHMARK(BM_WordCloud600)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Text is rendered with Qt's fonts, which need the GUI application object.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
