// Binary logit and probit on 10^6 observations of 9 regressors and a constant; multinomial logit on 10^5
// observations of 4 regressors and a constant with 4 outcomes. bench/econometrics_discrete_peers.sh times R
// glm / nnet multinom and statsmodels Logit/Probit/MNLogit on the same data in one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"

namespace norvatek {
namespace {

// Every benchmark computes regressors and outcomes by formula, without random numbers, turns them
// into a dataset record and then times complete fits. Logit and probit share one large record and
// one fitting routine, while the multinomial and ordered models each build a smaller one of their
// own. Column 0 holds the outcome and becomes series 1, so the regressors start at series 2 and
// the 0 in a model list stands for the constant. A nonzero error code marks the benchmark as
// failed, so a failed fit is not reported as a timing.
constexpr std::int64_t kRows = 1000000;
constexpr std::int64_t kRegressors = 9;

// x_j[i] = sin(0.001 i (j + 1) + j); y = 1 when sum_j (j + 1) x_j / 10 + 2 sin(7 i) > 0 (as the peers).
struct Data {
    std::vector<std::vector<double>> columns;
    std::unique_ptr<VozazovStat_DIZO_dataset> dset;
    // Column 0 is kept for the outcome, which is why regressor j goes to column j + 1 and there
    // are kRegressors + 1 columns in all.
    Data() : columns(kRegressors + 1, std::vector<double>(kRows)) {
        for (std::int64_t i = 0; i < kRows; ++i) {
            // The weights j + 1 add up to 45, so the regressors contribute between -4.5 and 4.5
            // and this term between -2 and 2. Where the regressor part lies within 2 of zero, this
            // term can decide the outcome, so the regressors alone do not fix it.
            double s = 2.0 * std::sin(7.0 * static_cast<double>(i));
            for (std::int64_t j = 0; j < kRegressors; ++j) {
                const double x = std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1) +
                                          static_cast<double>(j));
                columns[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)] = x;
                s += static_cast<double>(j + 1) * x / 10.0;
            }
            // In row 0 the sine term is 0 and the regressors add up to about 0.76, so the outcome
            // is 1. A sum of exactly 0 would give 0.
            columns[0][static_cast<std::size_t>(i)] = s > 0 ? 1.0 : 0.0;
        }
        std::vector<NamedColumn> named;
        for (std::size_t j = 0; j < columns.size(); ++j) named.push_back({"v" + std::to_string(j), columns[j]});
        dset = dataset_from_columns(named);
    }
};

// The record is built on the first call and then kept, so logit and probit fit the same data and
// the million rows are generated once per process.
Data& data() {
    static Data d;
    return d;
}

// Fetching the data before the loop keeps its construction out of the timing. The model code ci is
// the one thing that differs between the two callers.
void fit(benchmark::State& state, std::int64_t ci) {
    auto& d = data();
    RozivList list{1, 0};
    // Series 2 to 10 are the nine regressors, so the bound is kRegressors + 1 and not kRegressors.
    for (std::int64_t j = 2; j <= kRegressors + 1; ++j) list.push_back(j);
    for (auto _ : state) {
        // A new context and estimator in each iteration means every fit includes its own setup and
        // does not reuse an estimator object from the fit before.
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto m = dc.binary_model(ci, list, *d.dset, DC_OPT_P);
        if (m.errcode != 0) state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(m.lnL);
    }
}

void BM_Logit_1e6x10(benchmark::State& state) { fit(state, CI_LOGIT); }
void BM_Probit_1e6x10(benchmark::State& state) { fit(state, CI_PROBIT); }
// The fixed count replaces the library's own search for an iteration number, so each of these long
// benchmarks runs three fits per repetition.
BENCHMARK(BM_Logit_1e6x10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Probit_1e6x10)->Unit(benchmark::kMillisecond)->Iterations(3);

// x_j[i] = sin(0.001 i (j + 1) + j), j = 0..3; y = floor(4 frac(sum_j (j + 1) x_j / 10 + sin(7 i) + 10)) (0..3).
void BM_MNLogit_1e5x5_4(benchmark::State& state) {
    constexpr std::int64_t rows = 100000;
    std::vector<std::vector<double>> cols(5, std::vector<double>(rows));
    for (std::int64_t i = 0; i < rows; ++i) {
        // The regressor part lies between -1 and 1, as does the sine, so adding 10 keeps s between
        // 8 and 12.
        double s = std::sin(7.0 * static_cast<double>(i)) + 10.0;
        for (std::int64_t j = 0; j < 4; ++j) {
            const double x = std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1) +
                                      static_cast<double>(j));
            cols[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)] = x;
            s += static_cast<double>(j + 1) * x / 10.0;
        }
        // The fractional part is below 1, so the outcome is 0, 1, 2 or 3. Row 0 has s of about
        // 10.4975, which gives floor(4 * 0.4975) = floor(1.99) = 1.
        cols[0][static_cast<std::size_t>(i)] = std::floor(4.0 * (s - std::floor(s)));
    }
    std::vector<NamedColumn> named;
    for (std::size_t j = 0; j < cols.size(); ++j) named.push_back({"v" + std::to_string(j), cols[j]});
    auto dset = dataset_from_columns(named);
    for (auto _ : state) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = 2;
        // Series 1 is the outcome, 0 the constant and 2 to 5 the four regressors.
        auto m = dc.multinomial_logit({1, 0, 2, 3, 4, 5}, *dset, 0);
        if (m.errcode != 0) state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(m.lnL);
    }
}
BENCHMARK(BM_MNLogit_1e5x5_4)->Unit(benchmark::kMillisecond)->Iterations(3);

// x_j[i] = sin(0.001 i (j + 1) + j), j = 0..8; y = the band (0..3) of sum_j (j + 1) x_j / 10 + 2 sin(7 i)
// cut at -1, 0, 1.
void BM_OrderedProbit_1e5x10(benchmark::State& state) {
    constexpr std::int64_t rows = 100000;
    std::vector<std::vector<double>> cols(10, std::vector<double>(rows));
    for (std::int64_t i = 0; i < rows; ++i) {
        double s = 2.0 * std::sin(7.0 * static_cast<double>(i));
        for (std::int64_t j = 0; j < 9; ++j) {
            const double x = std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1) +
                                      static_cast<double>(j));
            cols[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)] = x;
            s += static_cast<double>(j + 1) * x / 10.0;
        }
        // Each cut that s exceeds adds one, so the sum is the band number. Row 0 has s of about
        // 0.76, which passes -1 and 0 but not 1, and gives 2. A value equal to a cut stays in the
        // lower band.
        cols[0][static_cast<std::size_t>(i)] = (s > -1 ? 1.0 : 0.0) + (s > 0 ? 1.0 : 0.0) + (s > 1 ? 1.0 : 0.0);
    }
    std::vector<NamedColumn> named;
    for (std::size_t j = 0; j < cols.size(); ++j) named.push_back({"v" + std::to_string(j), cols[j]});
    auto dset = dataset_from_columns(named);
    for (auto _ : state) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        // The list has the same layout as in fit, written out: outcome, constant, then the nine
        // regressors.
        RozivList list{1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        auto m = dc.ordered_probit(list, *dset, 0);
        if (m.errcode != 0) state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(m.lnL);
    }
}
BENCHMARK(BM_OrderedProbit_1e5x10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvatek
