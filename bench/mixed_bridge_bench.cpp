// The regression front end on 10^5 rows: preparation (missing values filled, a 10-level nominal turned
// into indicators) and an ordinary least-squares run through the bridge and the run dispatcher with 20
// design columns (constant, 10 numeric, 9 indicators). bench/mixed_bridge_peer.R does the same work on
// the same data in R (mode fill, model.matrix, lm).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "modelwindows/MixedPreparationFilters.h"
#include "mixed/Lme.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

constexpr long kRows = 100000;
constexpr int kNumeric = 10;

// The peer script computes the same columns with the same formulas.
std::shared_ptr<InstancesDataset> makeData() {
    AttributeList attributes;
    for (int j = 0; j < kNumeric; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j + 1)));
    std::vector<std::string> levels;
    for (int l = 0; l < 10; ++l) levels.push_back("L" + std::to_string(l));
    attributes.push_back(AttributeProperties::nominal("g", levels));
    attributes.push_back(AttributeProperties::numeric("y"));
    auto data = InstancesDataset::create("bench", attributes, kRows);
    data->setClassIndex(kNumeric + 1);
    for (long i = 0; i < kRows; ++i) {
        std::vector<double> v(kNumeric + 2);
        double y = 1.0 + 0.5 * std::sin(13.0 * static_cast<double>(i));
        for (int j = 0; j < kNumeric; ++j) {
            v[static_cast<std::size_t>(j)] = std::sin(0.37 * static_cast<double>(i) * (j + 1) + j);
            y += 0.1 * (j + 1) * v[static_cast<std::size_t>(j)];
        }
        const long level = (7 * i) % 10;
        y += 0.2 * static_cast<double>(level);
        v[kNumeric] = i % 20 == 7 ? Instance::MISSING_VALUE : static_cast<double>(level);
        v[kNumeric + 1] = y;
        data->addOwned(Instance::make(1.0, v));
    }
    return data;
}

void BM_PrepareAndOls(benchmark::State& state) {
    platform::setAlertHandler([](const platform::AlertRequest&) { return 0; });
    const auto data = makeData();
    for (auto _ : state) {
        Lme lme(std::make_shared<MixedPreparationFilters>());
        auto spec = std::make_shared<LmeModelStructure>();
        lme.setLmeModelStructure(spec);
        lme.buildClassifier(*data, "General Linear Model");
        std::vector<std::string> regressors = {"Intercept"};
        for (int j = 0; j < kNumeric; ++j) regressors.push_back("x" + std::to_string(j + 1));
        for (int l = 0; l < 10; ++l) regressors.push_back("g=L" + std::to_string(l));
        spec->m_Model = "Ordinary Least Squares";
        spec->response = "y";
        spec->regressorEffects = makeTextList(regressors);
        spec->grouping_Effects = makeTextList();
        std::string status = "NO";
        lme.dizo_regression(status);
        benchmark::DoNotOptimize(lme.outputResults()->size());
    }
    platform::setAlertHandler({});
}
BENCHMARK(BM_PrepareAndOls)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvatek
