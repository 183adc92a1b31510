// SGD with hinge loss on 10^5 x 20 numeric rows (10 epochs, then predicting every row) and AODE on 10^5 x
// 20 nominal attributes of 5 values (training, then predicting every row), from the 64-bit LCG below.
// classifiers_sgd_aode_peers.sh times SGDClassifier and CategoricalNB of scikit-learn on the same data.
// Each also shows the first run of a fresh process (first_ms).

#include "classifiers/bayes/AODE.h"
#include "classifiers/functions/SGD.h"
#include "data/core/InstancesDataset.h"
#include "first_run.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

using namespace norvatek;

namespace {

struct Lcg {
    std::uint64_t state = 42;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    }
};

// x(i, j) = u; class = 1 when sum_j (j % 3 - 1) x(i, j) > 0.
std::shared_ptr<InstancesDataset> numericData() {
    AttributeList attributes;
    for (int j = 0; j < 20; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::nominal("c", {"neg", "pos"}));
    auto data = InstancesDataset::create("sgd", attributes);
    data->setClassIndex(20);
    Lcg lcg;
    for (int i = 0; i < 100000; ++i) {
        std::vector<double> row(21);
        double s = 0;
        for (int j = 0; j < 20; ++j) {
            row[static_cast<std::size_t>(j)] = lcg.next();
            s += (j % 3 - 1) * row[static_cast<std::size_t>(j)];
        }
        row[20] = s > 0 ? 1 : 0;
        data->add(*Instance::make(1, row));
    }
    return data;
}

// value(i, j) = floor(5u); class = (value(i, 0) + value(i, 1) + floor(2u)) % 3.
std::shared_ptr<InstancesDataset> nominalData() {
    AttributeList attributes;
    for (int j = 0; j < 20; ++j)
        attributes.push_back(AttributeProperties::nominal("a" + std::to_string(j), {"v0", "v1", "v2", "v3", "v4"}));
    attributes.push_back(AttributeProperties::nominal("c", {"c0", "c1", "c2"}));
    auto data = InstancesDataset::create("aode", attributes);
    data->setClassIndex(20);
    Lcg lcg;
    for (int i = 0; i < 100000; ++i) {
        std::vector<double> row(21);
        for (int j = 0; j < 20; ++j) row[static_cast<std::size_t>(j)] = std::floor(5 * lcg.next());
        row[20] = std::fmod(row[0] + row[1] + std::floor(2 * lcg.next()), 3.0);
        data->add(*Instance::make(1, row));
    }
    return data;
}

void SGDHinge(benchmark::State& state) {
    const auto data = numericData();
    double sum = 0;
    for (auto _ : state) {
        SGD sgd;
        sgd.setEpochs(10);
        sgd.buildClassifier(*data);
        for (const auto& row : data->enumerateInstances()) sum += (*sgd.distributionForInstance(*row))[0];
    }
    benchmark::DoNotOptimize(sum);
    bench::reportFirstRun(state, "SGDHinge");
}
BENCHMARK(SGDHinge)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(bench::onePassWhenFirst);

void AODENominal(benchmark::State& state) {
    const auto data = nominalData();
    double sum = 0;
    for (auto _ : state) {
        AODE aode;
        aode.buildClassifier(*data);
        for (const auto& row : data->enumerateInstances()) sum += (*aode.distributionForInstance(*row))[0];
    }
    benchmark::DoNotOptimize(sum);
    bench::reportFirstRun(state, "AODENominal");
}
BENCHMARK(AODENominal)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(bench::onePassWhenFirst);

}  // namespace
