// Survival-curve comparison: the G-rho kernel on 100,000 ordered observations in 4 groups and 2 strata,
// and the survival test end to end from 100,000 text rows (reading, ordering, comparison, record).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "distributions/SurvivalCurveComparison.h"
#include "distributions/ZoridStatDistributions.h"

namespace norvatek {
namespace {

// Two routes to a survival comparison are timed on generated lifetimes. The first hands numeric
// arrays straight to the kernel, so the ordering by time within each stratum is done here, before
// the clock starts. The second passes unsorted text rows, so parsing and ordering count towards
// its time. Fixed generator seeds repeat the same draws in every run with the same standard
// library.
constexpr long kRows = 100000;

void BM_SurvivalKernel(benchmark::State& state) {
    std::mt19937_64 random(7);
    std::exponential_distribution<double> lifetime(0.1);
    NumVector<double> time(kRows);
    NumVector<long> status(kRows), strata(kRows), group(kRows);
    for (long s = 0; s < 2; ++s) {
        std::vector<double> times(kRows / 2);
        // Rounding to one decimal makes tied times: a draw of 3.4567 becomes round(34.567) / 10 =
        // 3.5.
        for (double& t : times) t = std::round(lifetime(random) * 10.0) / 10.0;
        std::sort(times.begin(), times.end());
        for (long i = 0; i < kRows / 2; ++i) {
            // Stratum s = 0 fills positions 0 to 49,999 and s = 1 fills 50,000 to 99,999, so times
            // ascend inside each half and start again at the second.
            const long at = s * (kRows / 2) + i;
            time[at] = times[static_cast<std::size_t>(i)];
            // The status is 0 for about one draw in four and 1 for the rest.
            status[at] = static_cast<long>(random() % 4 != 0);
            strata[at] = s + 1;
            group[at] = static_cast<long>(random() % 4);
        }
    }
    // In the G-rho family, 0 weights all event times equally, which is the log-rank test, and 1
    // gives more weight to early differences.
    const double rho = static_cast<double>(state.range(0));
    for (auto _ : state) {
        zoridMatrix<double> obs, exp, var;
        NumVector<double> kaplan;
        double chisq = 0.0, p = 0.0;
        std::string message;
        survival_curve_test(4, 2, time, status, strata, group, rho, {}, obs, exp, chisq, var, kaplan, p,
                            message);
        benchmark::DoNotOptimize(chisq);
    }
}
BENCHMARK(BM_SurvivalKernel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LogRankFromRows(benchmark::State& state) {
    std::mt19937_64 random(11);
    std::exponential_distribution<double> lifetime(0.1);
    std::vector<TextRow> rows(kRows);
    for (TextRow& row : rows) {
        // The text has six decimals, so ties are far rarer than in the kernel benchmark's rounded
        // times.
        row["time"] = std::to_string(lifetime(random));
        row["status"].assign(1, random() % 4 != 0 ? '1' : '0');
        row["group"] = std::to_string(random() % 3 + 1);
    }
    // The second column list stays empty; the grouping column goes in as an argument of its own.
    const std::vector<std::string> one = {"time", "status"}, two;
    const std::optional<std::string> group = std::string("group");
    ZoridStatDistributions d;
    for (auto _ : state) {
        bool flag = false;
        benchmark::DoNotOptimize(
            d.calculateSurvivalTest(rows, "Survival: Log Rank-Mantel-Haenszel", one, two, group, 0.0, flag));
    }
}
BENCHMARK(BM_LogRankFromRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvatek
