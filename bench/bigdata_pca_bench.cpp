// Principal-component scores from summary statistics: 10^6 rows of 20 attributes (made by a fixed formula,
// the same as in bench/bigdata_pca_peer.py, which times sklearn PCA.transform on them in the same run)
// pass one by one through a filter set up from the correlation matrix and the statistics of 10^4 rows.

#include <benchmark/benchmark.h>

#include "bigdata/PreConstructedPCA.h"
#include "data/core/DataClasses.h"
#include "data/core/Utilities.h"

#include <cmath>

namespace {

using namespace norvatek;

constexpr long kColumns = 20;

double value(long i, long j) {
    return static_cast<double>((i * 7919 + j * 104729) % 1000) / 1000.0 +
           static_cast<double>(j % 5) * 0.001 * static_cast<double>(i % 1000);
}

void BM_PcaScores(benchmark::State& state) {
    registerDataClasses();
    AttributeList attributes;
    for (long j = 0; j < kColumns; ++j)
        attributes.push_back(AttributeProperties::numeric("a" + std::to_string(j)));
    auto header = InstancesDataset::create("rows", std::move(attributes));
    std::vector<std::vector<double>> columns(kColumns);
    std::vector<NumericStats> stats;
    for (long j = 0; j < kColumns; ++j) {
        NumericStats s(header->attributeIndex(j)->name());
        for (long i = 0; i < 10000; ++i) {
            columns[static_cast<std::size_t>(j)].push_back(value(i, j));
            s.update(value(i, j), 1.0, false, false);
        }
        s.computeDerived();
        stats.push_back(s);
    }
    auto matrix = std::make_shared<Matrix>(kColumns, kColumns);
    for (long a = 0; a < kColumns; ++a)
        for (long b = 0; b < kColumns; ++b)
            matrix->set(a, b,
                        Utilities::correlation(columns[static_cast<std::size_t>(a)],
                                               columns[static_cast<std::size_t>(b)], 10000));
    PreConstructedPCA pca;
    std::vector<std::string> options{"-R 1"};
    pca.setOptions(options);
    pca.preConstructedPCAStats(*header, matrix, stats, false, false);
    pca.setInputFormat(*header);
    const long rows = state.range(0);
    auto row = Instance::make(1.0, std::vector<double>(kColumns));
    row->setDataset(header.get());
    for (auto _ : state) {
        double sum = 0;
        for (long i = 0; i < rows; ++i) {
            for (long j = 0; j < kColumns; ++j) row->setValue(j, value(i, j));
            pca.input(*row);
            sum += pca.output()->valueIndex(0);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PcaScores)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
