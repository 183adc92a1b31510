// Model-record benchmarks: the clustered sandwich covariance of k = 20 scores over T = 1e5 observations
// in 1000 clusters. bench/econometrics_model_peer.R times sandwich::vcovCL on the same numbers.

#include <benchmark/benchmark.h>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_options.h"
#include "matrix/Matrix.h"

namespace {

using namespace norvatek;

constexpr long kT = 100000;
constexpr long kK = 20;

// Deterministic score in [-0.5, 0.5): the same formula as the peer script.
double score(long t, long j) { return static_cast<double>((t * 7919 + j * 104729 + t * j * 31) % 1000) / 1000.0 - 0.5; }

void BM_ClusteredQML(benchmark::State& state) {
    Matrix G(kT, kK, 0.0);
    for (long t = 0; t < kT; ++t)
        for (long j = 0; j < kK; ++j) G.set(t, j, score(t, j));
    Matrix H = Matrix::identity(kK, kK);
    auto dset = create_new_dataset(2, kT, 0);
    dset->varname->push_back("firm");
    for (long t = 0; t < kT; ++t) dset->Z[1][t] = static_cast<double>(t % 1000);
    EngineContext context;
    VozazovStat_DIZO_options(context).set_optval_string(68, OPT_C, "firm");
    VozazovStat_DIZO_modelling modelling(context);
    for (auto _ : state) {
        VozazovStat_DIZO_model model;
        model.t1 = 0;
        model.t2 = kT - 1;
        model.ncoeff = kK;
        model.sderr.assign(kK, NA);
        benchmark::DoNotOptimize(modelling.roziv_model_add_QML_vcv(model, 68, H, G, *dset, OPT_C));
    }
}
BENCHMARK(BM_ClusteredQML)->Unit(benchmark::kMillisecond);

}  // namespace
