// The finite-mixture engine: 100 EM iterations with unrestricted covariances from one grouping (5000 x 5,
// g = 4 and 5000 x 40, g = 10); the fits of g = 2..6 on 5000 x 10 with the automatic starts; one
// hierarchical start (group average) on 5000 x 10; the information-matrix standard errors at p = 20,
// g = 10 (N = 2309 parameters). segmentation_engine_peer.py times the same work in R (mclust me, Mclust,
// hclust) and Python (scikit-learn GaussianMixture, numpy) in the same run.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "platform/Alert.h"
#include "segmentation/finitemixture/FiniteMixEngine.h"

namespace {

using namespace norvatek;

// Entity i lies in component i mod g: centre 3 k (sign alternating by variable) plus
// ((i 7919 + j 104729 + i j 31) mod 1000) / 1000 - 0.5 + 0.2 k ((i + j) mod 7) / 7.
std::vector<double> generated(long n, long p, long g) {
    std::vector<double> x(n * p);
    for (long i = 0; i < n; ++i) {
        const long k = i % g;
        for (long j = 0; j < p; ++j)
            x[i * p + j] = 3.0 * k * (j % 2 == 0 ? 1 : -1) +
                           ((i * 7919 + j * 104729 + i * j * 31) % 1000) / 1000.0 - 0.5 +
                           0.2 * k * ((i + j) % 7) / 7.0;
    }
    return x;
}

void emIterations(benchmark::State& state, long n, long p, long g) {
    const std::vector<double> x = generated(n, p, g);
    std::vector<int> start(n);
    for (long i = 0; i < n; ++i) start[i] = static_cast<int>(i % g);
    fm::EmControl c;
    c.covariance = 2;
    c.tolerance = 0.0;
    c.cap = 100;
    for (auto _ : state) {
        fm::EmWorkspace ws(n, p, g);
        ws.x = x;
        fm::estimatesFromGrouping(ws, c, start);
        benchmark::DoNotOptimize(fm::runEM(ws, c));
    }
}

void BM_EngineEM_5000x5_g4(benchmark::State& state) {
    emIterations(state, 5000, 5, 4);
}
void BM_EngineEM_5000x40_g10(benchmark::State& state) {
    emIterations(state, 5000, 40, 10);
}
BENCHMARK(BM_EngineEM_5000x5_g4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineEM_5000x40_g10)->Unit(benchmark::kMillisecond);

void BM_EngineFits_g2to6_5000x10(benchmark::State& state) {
    const long n = 5000, p = 10;
    const std::vector<double> x = generated(n, p, 4);
    // More than 3000 entities ask whether to go on: yes.
    platform::setAlertHandler([](const platform::AlertRequest&) { return 1; });
    const auto home = std::filesystem::temp_directory_path() / "norvatek-engine-bench";
    std::filesystem::create_directories(home);
    for (auto _ : state) {
        ModelingData data;
        for (long k = 0; k < n; ++k)
            data.emplace_back(std::to_string(k),
                              std::vector<double>(x.begin() + k * p, x.begin() + (k + 1) * p));
        FiniteMixEngine engine(std::move(data));
        engine.homeFolderText = home.string();
        engine.generatorKind = 1.0;
        engine.files[3].open(home / "zoridFMStandardOutput.out");
        engine.files[4].open(home / "ZoridLogNumericComplete.out");
        engine.prefs.entitiesText = std::to_string(n);
        engine.prefs.variablesText = std::to_string(p);
        engine.prefs.ng0 = 2;
        engine.prefs.ng1 = 6;
        engine.prefs.covariance = 2;
        engine.prefs.extraOptionsFlag = true;
        engine.prefs.extraOptionsArray = {3};  // no listings: the work, not the report
        engine.prefs.spaceEfficiency = 2;
        engine.options[7] = 3;
        long entities = 0, variables = 0;
        if (engine.setupRun(entities, variables) != FiniteMixEngine::SetupOutcome::Ready) {
            state.SkipWithError("setup failed");
            break;
        }
        engine.runAnalysis();
        benchmark::DoNotOptimize(engine.run.rangeLogLikelihood[4]);
    }
    std::filesystem::remove_all(home);
    platform::setAlertHandler({});
}
BENCHMARK(BM_EngineFits_g2to6_5000x10)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EngineHierarchicalStart_5000x10(benchmark::State& state) {
    const std::vector<double> x = generated(5000, 10, 4);
    for (auto _ : state) benchmark::DoNotOptimize(hierarchicalGrouping(5000, 10, 4, x, 0, 2, 0.0));
}
BENCHMARK(BM_EngineHierarchicalStart_5000x10)->Unit(benchmark::kMillisecond);

void BM_EngineInformationSE_p20_g10(benchmark::State& state) {
    const long n = 5000, p = 20, g = 10;
    fm::EmWorkspace fit(n, p, g);
    fit.x = generated(n, p, g);
    std::vector<int> start(n);
    for (long i = 0; i < n; ++i) start[i] = static_cast<int>(i % g);
    fm::EmControl c;
    fm::estimatesFromGrouping(fit, c, start);
    fm::eStep(fit, c, 0);
    FiniteMixEngine engine;
    std::vector<double> pro(g), means(g * p), cov(g * p * p);
    for (auto _ : state) {
        engine.informationStandardErrors(fit, pro, means, cov);
        benchmark::DoNotOptimize(pro.data());
    }
}
BENCHMARK(BM_EngineInformationSE_p20_g10)->Unit(benchmark::kMillisecond);

}  // namespace
