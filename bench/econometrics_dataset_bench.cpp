// Dataset-record benchmarks: a record built from 1e6 x 10 columns with NaN, then the missing-value mask
// and sample narrowing of a 10-series list. bench/econometrics_dataset_peer.py does the same with numpy
// isnan/any and pandas dropna on the same data.

#include <benchmark/benchmark.h>

#include <limits>
#include <vector>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/SampleMasks.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"

namespace {

using namespace norvatek;

constexpr std::int64_t kN = 1000000;
constexpr int kColumns = 10;

// Every 101st value of column j (shifted by j) is missing: the same rule as the peer script.
std::vector<std::vector<double>> columns() {
    std::vector<std::vector<double>> data(kColumns, std::vector<double>(kN));
    for (int j = 0; j < kColumns; ++j)
        for (std::int64_t i = 0; i < kN; ++i)
            data[j][i] = (i + j) % 101 == 0 ? std::numeric_limits<double>::quiet_NaN()
                                             : static_cast<double>((i * 7919 + j) % 1000);
    return data;
}

void BM_RecordFromColumns(benchmark::State& state) {
    const auto data = columns();
    std::vector<NamedColumn> named;
    for (int j = 0; j < kColumns; ++j) named.push_back({"x" + std::to_string(j), data[j]});
    for (auto _ : state) benchmark::DoNotOptimize(dataset_from_columns(named));
}
BENCHMARK(BM_RecordFromColumns)->Unit(benchmark::kMillisecond);

void BM_MaskAndSample(benchmark::State& state) {
    const auto data = columns();
    std::vector<NamedColumn> named;
    for (int j = 0; j < kColumns; ++j) named.push_back({"x" + std::to_string(j), data[j]});
    const auto dset = dataset_from_columns(named);
    RozivList list = {1, 0};
    for (int j = 2; j <= kColumns; ++j) list.push_back(j);
    EngineContext context;
    VozazovStat_DIZO_ddset ddset(context);
    for (auto _ : state) {
        VozazovStat_DIZO_model model;
        model.list = list;
        model.t1 = 0;
        model.t2 = kN - 1;
        benchmark::DoNotOptimize(ddset.model_adjust_sample(model, *dset, nullptr));
        std::int64_t t1 = 0, t2 = kN - 1;
        benchmark::DoNotOptimize(list_adjust_sample(list, t1, t2, *dset));
    }
}
BENCHMARK(BM_MaskAndSample)->Unit(benchmark::kMillisecond);

}  // namespace
