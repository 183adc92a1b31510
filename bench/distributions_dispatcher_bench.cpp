// The hypothesis-test dispatcher end to end: "T-Test: Independent Two Samples With Equal Variances" on
// 10^5 rows of text cells (reading and parsing the two columns, the test, and the summary block of both
// samples). distributions_dispatcher_peer.py times scipy.stats.ttest_ind on the same rows in one run with
// this program, with and without turning the texts into numbers.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "distributions/ZoridStatDistributions.h"

namespace {

constexpr long kRows = 100'000;

// The same deterministic spread as the moments benchmark: x from the first 10^5 values, y from the next
// 10^5 shifted by 0.5; cells hold the shortest text that reads back to the value.
std::string cell(double v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

double spread(long i) {
    const double t = static_cast<double>(i) * 0.6180339887498949;
    return 100.0 * (t - std::floor(t)) - 50.0;
}

const std::vector<norvatek::TextRow>& rows() {
    static const std::vector<norvatek::TextRow> table = [] {
        std::vector<norvatek::TextRow> r(kRows);
        for (long i = 0; i < kRows; ++i) {
            r[i]["x"] = cell(spread(i));
            r[i]["y"] = cell(spread(kRows + i) + 0.5);
        }
        return r;
    }();
    return table;
}

void BM_TTestIndependentEqualVariances100000Rows(benchmark::State& state) {
    const std::vector<norvatek::TextRow>& data = rows();
    norvatek::ZoridStatDistributions distributions;
    const std::vector<std::string> one{"x"}, two{"y"};
    for (auto _ : state) {
        bool flag = false;
        distributions.calculateTestStatistics(data, "T-Test: Independent Two Samples With Equal Variances",
                                              one, two, std::nullopt, 0.0, std::nullopt, flag);
        if (flag) state.SkipWithError("the test failed");
        benchmark::DoNotOptimize(distributions.twoTailsProb());
    }
}
BENCHMARK(BM_TTestIndependentEqualVariances100000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
