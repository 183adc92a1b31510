// The mixed-effects run on the data of mixed_em_bench.cpp (10^5 rows, 1,000 groups of 100, random
// intercept and slope, 5 fixed effects): the frame from formula texts, the individuals, and the whole run
// with 25 EM iterations (header and report included). bench/mixed_em_peers.sh times lme4::lmer and nlme::lme
// on the same data.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "mixed/Lme.h"

namespace norvatek {
namespace {

constexpr long kGroups = 1000, kPerGroup = 100, kRows = kGroups * kPerGroup;
const std::string kResponse = "y";

// Columns g, t, x3, x4, x5 and the response y, as the peer script builds them (row i counts from 0),
// rows shuffled by a fixed stride so that the run has to sort them.
std::shared_ptr<InstancesDataset> makeData() {
    AttributeList attributes;
    for (const char* name : {"g", "t", "x3", "x4", "x5", "y"}) attributes.push_back(AttributeProperties::numeric(name));
    auto data = InstancesDataset::create("bench", std::move(attributes), kRows);
    for (long r = 0; r < kRows; ++r) {
        const long i = (r * 7919) % kRows;
        const double g = static_cast<double>(i / kPerGroup);
        const double t = static_cast<double>(i % kPerGroup) / 10.0;
        const double di = static_cast<double>(i);
        std::vector<double> v = {g, t};
        double y = 10.0 + 0.5 * t;
        for (int k = 3; k <= 5; ++k) {
            const double x = std::sin(0.37 * di * k + k);
            v.push_back(x);
            y += k * x;
        }
        y += 2.0 * std::sin(1.7 * g) + 0.3 * std::cos(2.3 * g) * t + std::sin(12.9898 * di) * 1.5;
        v.push_back(y);
        data->addOwned(Instance::make(1.0, std::move(v)));
    }
    data->setClassIndex(5);
    return data;
}

struct Model {
    Lme lme;
    std::shared_ptr<LmeModelStructure> spec = std::make_shared<LmeModelStructure>();
    Model() {
        lme.setLmeModelStructure(spec);
        spec->response = kResponse;
        spec->grouping_Effects = makeTextList({"g"});
        spec->lme_Control.set("maxIter", std::int64_t{25});
    }
};

void BM_FrameFromFormulas(benchmark::State& state) {
    const auto data = makeData();
    Model m;
    for (auto _ : state) benchmark::DoNotOptimize(m.lme.mixedEffectsFrame(data, "t+x3+x4+x5", "Intercept+t"));
}

void BM_Individuals(benchmark::State& state) {
    const auto data = makeData();
    data->sortAttributes({"g"});
    Model m;
    for (auto _ : state) m.lme.createIDAndVecCounts(*data);
}

void BM_RunWith25EmIterations(benchmark::State& state) {
    const auto data = makeData();
    for (auto _ : state) {
        Model m;
        m.lme.setM_TransformedData(data);
        m.spec->fixed_Effects = makeTextList({"Intercept", "t", "x3", "x4", "x5"});
        m.spec->random_Effects = makeTextList({"Intercept", "t"});
        std::string status = "NO";
        m.lme.lme_Repeated(status);
        if (status != "NO") state.SkipWithError("run refused or failed");
    }
}

BENCHMARK(BM_FrameFromFormulas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Individuals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunWith25EmIterations)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvatek
