// Bayesian logistic regression benchmark: a Gaussian-prior fit with a fixed hyperparameter (h = 1, the
// default tolerance and sweep limit) on 10^5 rows of 20 numeric attributes and a two-valued class. The data
// follow fixed formulas so that bench/classifiers_bayes_logistic_peer.py times scikit-learn's
// LogisticRegression(C=h/2, fit_intercept=False) on the same data with a ones column, and R glmnet, in the
// same run.

#include <benchmark/benchmark.h>

#include <cmath>

#include "classifiers/bayes/BayesianLogisticRegression.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"

namespace {

using namespace norvatek;

constexpr long kRows = 100000;
constexpr long kAttributes = 20;

// The same formulas as classifiers_bayes_logistic_peer.py.
double feature(long i, long j) {
    return static_cast<double>((i * (7919 + 104 * j) + 13 * j) % 1000) / 250.0 - 2.0;
}
double label(long i) {
    const double s = feature(i, 0) - 0.5 * feature(i, 1) + 0.25 * feature(i, 2) +
                     static_cast<double>((i * 48271) % 1000) / 250.0 - 2.0;
    return s > 0.0 ? 1.0 : 0.0;
}

void BM_BayesianLogisticGaussianFixedH(benchmark::State& state) {
    registerDataClasses();
    AttributeList attributes;
    for (long j = 0; j < kAttributes; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::nominal("class", {"no", "yes"}));
    auto data = InstancesDataset::create("rows", attributes, kRows);
    data->setClassIndex(kAttributes);
    for (long i = 0; i < kRows; ++i) {
        std::vector<double> values(kAttributes + 1);
        for (long j = 0; j < kAttributes; ++j) values[j] = feature(i, j);
        values[kAttributes] = label(i);
        data->add(*Instance::make(1, values));
    }
    for (auto _ : state) {
        BayesianLogisticRegression blr;
        blr.setHyperparameterSelectionID(BayesianLogisticRegression::SPECIFIC_VALUE);
        blr.setHyperparameterValue(1.0);
        blr.buildClassifier(*data);
        benchmark::DoNotOptimize(blr.BetaVector().data());
        state.counters["sweeps"] = static_cast<double>(blr.iterationCounter());
    }
}
BENCHMARK(BM_BayesianLogisticGaussianFixedH)->Unit(benchmark::kMillisecond);

}  // namespace
