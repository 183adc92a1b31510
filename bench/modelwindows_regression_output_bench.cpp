// The regression window's linear regression with 10-fold cross-validation on 10^5 rows of native data, as
// the window runs it: every row's prediction line ("-p first-last", which the window always sends) and the
// summary, shown under the dated header. bench/modelwindows_regression_output_peer.sh times the same work
// in R (lm in ten folds, the prediction lines formatted and joined) in the same run.
//
// Data: x_ij = 10 sin((0.37 + 0.11 j) i + 1.3 j) + j for j = 0..4 (i from 0), y_i = sum_j (j + 1) x_ij / 10
// + 3 sin(0.7 i).

#include "data/core/InstancesDataset.h"
#include "modelwindows/DynamicRegressionAnalysisController.h"
#include "platform/Alert.h"
#include "workspace/DynamicStatisticsController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>

namespace {

using namespace norvatek;

constexpr long kRegressors = 5;

std::shared_ptr<InstancesDataset> makeData(long n) {
    AttributeList attributes;
    for (long j = 0; j < kRegressors; ++j)
        attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::numeric("y"));
    auto data = InstancesDataset::create("bench", std::move(attributes), n);
    std::vector<double> values(static_cast<std::size_t>(kRegressors + 1));
    for (long i = 0; i < n; ++i) {
        const double row = static_cast<double>(i);
        double y = 3.0 * std::sin(0.7 * row);
        for (long j = 0; j < kRegressors; ++j) {
            const double column = static_cast<double>(j);
            const double x = 10.0 * std::sin((0.37 + 0.11 * column) * row + 1.3 * column) + column;
            values[static_cast<std::size_t>(j)] = x;
            y += (column + 1.0) * x / 10.0;
        }
        values[static_cast<std::size_t>(kRegressors)] = y;
        data->addOwned(Instance::make(1.0, values));
    }
    return data;
}

// Answers every question of the run as the user going ahead does ("Continue", "Ok").
int goAhead(const platform::AlertRequest& request) {
    for (std::size_t i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i] == "Continue" || request.buttons[i] == "Ok") return static_cast<int>(i);
    return 0;
}

void BM_LinearRegressionCrossValidationReport(benchmark::State& state) {
    const auto data = makeData(state.range(0));
    WorkspaceServices services;
    services.textModelData = [data] { return data; };
    DynamicStatisticsController workspace(std::move(services));
    const auto previous = platform::setAlertHandler(goAhead);
    workspace.textDataLoaded();  // the dataset becomes current; every window is told

    ModelWindowServices windowServices;
    windowServices.now = [] { return 1796904000.0; };
    DynamicRegressionAnalysisController window(windowServices);
    window.newDataLoaded();
    ControlBoard& c = window.controls();
    c["modelSelectionPopup"].selectTitle("Linear Regression");
    window.chooseRegression();
    c["dependentVariablePopup"].selectTitle("y");
    window.selectDependent();
    c["validationMatrix"].selectIndex(1);
    window.validationOptions();
    std::size_t shown = 0;
    for (auto _ : state) {
        window.runRegression();
        if (window.fail() != "NO") throw std::runtime_error("the run failed");
        shown = window.outputView().size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["report_bytes"] = static_cast<double>(shown);
    platform::setAlertHandler(previous);
}

}  // namespace

BENCHMARK(BM_LinearRegressionCrossValidationReport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
