// The additive-model fitter: a gaussian additive model with 3 smooth and 2 linear terms on 10^4 rows (near
// what the scratch vector held at its first size), and a binomial linear model with p = 10 on the same
// rows. bench/mixed_additive_peer.R fits the same data with mgcv::gam (bs = "cr") and glm in one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "mixed/AdditiveModel.h"
#include "platform/Alert.h"

namespace norvatek::additive {
namespace {

constexpr Int kRows = 10000;

// Column k of the data (row i counts from 1), as the peer script builds it.
double x(int k, Int i) { return std::sin(0.1 * static_cast<double>(i * (k + 2)) + k); }

struct Model {
    std::vector<double> data;
    RoleMap roles;
    AdditiveLabels labels;
    Int m = 0, p = 0, q = 0;
};

// gaussian: y, s1, s2, s3 (smooth, df 4), l1, l2 (linear), weights.
Model additiveModel() {
    Model md;
    md.labels.columns = {"y", "s1", "s2", "s3", "l1", "l2", "weights_var"};
    for (Int i = 1; i <= kRows; ++i)
        md.data.push_back(std::sin(2 * x(0, i)) + x(1, i) * x(1, i) + std::cos(3 * x(2, i)) + 0.5 * x(3, i) - x(4, i) +
                          0.3 * std::sin(12.9898 * static_cast<double>(i)));
    for (int k = 0; k < 5; ++k)
        for (Int i = 1; i <= kRows; ++i) md.data.push_back(x(k, i));
    md.data.insert(md.data.end(), kRows, 1.0);
    md.roles.set("y", {"response", 0});
    for (const char* s : {"s1", "s2", "s3"}) md.roles.set(s, {"predictor", 4});
    for (const char* l : {"l1", "l2"}) md.roles.set(l, {"predictor", 1});
    md.roles.set("weights_var", {"weight", 0});
    md.m = 7;
    md.p = 6;
    md.q = 3;
    return md;
}

// binomial: a 0/1 response from 10 linear columns.
Model binomialModel() {
    Model md;
    md.labels.columns = {"y"};
    for (Int i = 1; i <= kRows; ++i) {
        double eta = 0.2;
        for (int k = 0; k < 10; ++k) eta += 0.1 * (k + 1) * x(k, i) / 5.0;
        md.data.push_back(std::sin(7.3 * static_cast<double>(i)) * 0.5 + 0.5 < 1.0 / (1.0 + std::exp(-eta)) ? 1.0 : 0.0);
    }
    md.roles.set("y", {"response", 0});
    for (int k = 0; k < 10; ++k) {
        const std::string name = "x" + std::to_string(k + 1);
        md.labels.columns.push_back(name);
        md.roles.set(name, {"predictor", 1});
        for (Int i = 1; i <= kRows; ++i) md.data.push_back(x(k, i));
    }
    md.m = 11;
    md.p = 11;
    md.q = 0;
    return md;
}

void fit(benchmark::State& state, const Model& md, const char* family, const char* link) {
    platform::RecordingAlerts quiet;
    for (auto _ : state) {
        AdditiveFitContext ctx;
        ctx.family = family;
        ctx.link = link;
        ctx.intercept = true;
        ctx.threshold1 = ctx.threshold2 = 1e-6;
        ctx.maxIteration1 = 30;
        ctx.maxIteration2 = 30;
        AdditiveLabels labels = md.labels;
        std::string out;
        if (additive_model_fit(ctx, md.roles, kRows, md.m, md.p, md.q, md.data.data(), labels, out) != 0)
            state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(out.size());
    }
}

void BM_AdditiveGaussian3Smooth2Linear(benchmark::State& state) { fit(state, additiveModel(), "gaussian", "identity"); }
void BM_BinomialLinear10(benchmark::State& state) { fit(state, binomialModel(), "binomial", "logit"); }
BENCHMARK(BM_AdditiveGaussian3Smooth2Linear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BinomialLinear10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvatek::additive
