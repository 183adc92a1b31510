// Printing model reports: the plain, CSV and RTF coefficient tables of 10^4 coefficients and the whole report of an OLS
// model with 50 coefficients. bench/econometrics_report_peers.sh runs this program and R's printCoefmat on
// the same numbers in one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"

namespace norvatek {
namespace {

// Coefficient i: 10 sin(0.37 i) with standard error 0.5 + 0.1 (i mod 7), as in the peer script.
struct Fixture {
    std::vector<std::vector<double>> columns;
    std::unique_ptr<VozazovStat_DIZO_dataset> dset;
    VozazovStat_DIZO_model model;

    explicit Fixture(std::int64_t k) : columns(static_cast<std::size_t>(k), std::vector<double>(1000, 0.0)) {
        std::vector<NamedColumn> named;
        for (std::int64_t i = 0; i < k; ++i)
            named.push_back({i == 0 ? std::string("y") : "x" + std::to_string(i), columns[static_cast<std::size_t>(i)]});
        dset = dataset_from_columns(named);
        roziv_model_init(model, dset.get());
        model.ci = 84;
        model.ID = 1;
        model.t2 = 19999;
        model.nobs = 20000;
        model.ncoeff = k;
        model.dfn = k - 1;
        model.dfd = 20000 - k;
        model.ifc = 1;
        model.list.push_back(1);
        model.list.push_back(0);
        for (std::int64_t i = 2; i <= k; ++i) model.list.push_back(i);
        for (std::int64_t i = 0; i < k; ++i) {
            model.coeff.push_back(10.0 * std::sin(0.37 * static_cast<double>(i)));
            model.sderr.push_back(0.5 + 0.1 * static_cast<double>(i % 7));
        }
        model.ybar = 1.5;
        model.sdy = 2.5;
        model.ess = 1234.5;
        model.tss = 4567.8;
        model.sigma = 1.1;
        model.rsq = 0.73;
        model.adjrsq = 0.72;
        model.fstt = 55.5;
        model.lnL = -1500.25;
        model.criterion = {3100.5, 3345.25, 3193.75};
        model.rho = 0.05;
        model.dw = 1.9;
    }
};

void BM_PlainCoefficientTable(benchmark::State& state) {
    Fixture f(state.range(0));
    PRN prn;
    prn.format = PRN_FORMAT_TXT;
    for (auto _ : state) {
        f.model.outputResults->clear();
        benchmark::DoNotOptimize(plain_print_coefficients(f.model, *f.dset, &prn));
    }
}
BENCHMARK(BM_PlainCoefficientTable)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same table as CSV (15 significant digits per number) and as RTF rows.
void BM_AltCoefficientTable(benchmark::State& state) {
    Fixture f(10000);
    PRN prn;
    prn.format = static_cast<std::int32_t>(state.range(0));
    if (prn.format == PRN_FORMAT_CSV) set_csv_delim(&prn);
    for (auto _ : state) {
        f.model.outputResults->clear();
        benchmark::DoNotOptimize(alt_print_coefficients(f.model, *f.dset, &prn));
    }
}
BENCHMARK(BM_AltCoefficientTable)->Arg(PRN_FORMAT_CSV)->Arg(PRN_FORMAT_RTF)->Unit(benchmark::kMillisecond);

void BM_PrintModelOls(benchmark::State& state) {
    Fixture f(state.range(0));
    PRN prn;
    prn.format = PRN_FORMAT_TXT;
    for (auto _ : state) {
        f.model.outputResults->clear();
        benchmark::DoNotOptimize(printmodel(f.model, *f.dset, 0, &prn));
    }
}
BENCHMARK(BM_PrintModelOls)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace norvatek
