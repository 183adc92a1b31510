// The run dispatcher. The caller's own objects are never changed: the weight name of weighted least
// squares and the raised values of the logistic curve live only in the run's copies.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/printf.h>

#include "econometrics/core/EngineCodes.h"
#include "econometrics/core/Messages.h"
#include "econometrics/core/ModelCatalogue.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_modelling.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_quantreg.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

VozazovStat_DIZO_driver::Outcome least_absolute_deviation(VozazovStat_DIZO_driver::Run& run);
VozazovStat_DIZO_driver::Outcome quantile_regression(VozazovStat_DIZO_driver::Run& run);

std::map<std::string, VozazovStat_DIZO_driver::Branch>& branch_table() {
    static std::map<std::string, VozazovStat_DIZO_driver::Branch> table = {
        {"LOGIT", discrete_choice_branch}, {"PROBIT", discrete_choice_branch}, {"TOBIT", tobit_branch},
        {"INTREG", intreg_branch},         {"POISSON", count_branch},           {"NEGBIN-1", count_branch},
        {"NEGBIN-2", count_branch},        {"LOGISTIC", logistic_branch},       {"LAD", least_absolute_deviation},
        {"QUANTREG", quantile_regression}};
    return table;
}

// Subsystem-1 missing values are NaN; the engine's missing value is NA. An infinite value is missing as
// well: no estimator can use it, and left in it would turn every sum of the fit into NaN or infinity.
double engine_value(double x) { return std::isfinite(x) ? x : NA; }

constexpr const char* kSpecError = "Model Specification Error";
constexpr const char* kNegativeRows = "\n The number of observations (%ld) cannot be negative";
constexpr const char* kAnovaWithoutFactor = "\n An analysis of variance needs a factor";

VozazovStat_DIZO_driver::Outcome least_squares(VozazovStat_DIZO_driver::Run& run) {
    VozazovStat_DIZO_estimate estimator(run.context);
    estimator.outputResults = run.driver.outputResults;
    VozazovStat_DIZO_driver::Outcome outcome;
    outcome.model = estimator.lsq(run.list, run.dset, run.request.modelIndex, run.opt);
    outcome.printOpt = 0x4000;
    return outcome;
}
VozazovStat_DIZO_driver::Outcome least_absolute_deviation(VozazovStat_DIZO_driver::Run& run) {
    VozazovStat_DIZO_estimate estimator(run.context);
    estimator.outputResults = run.driver.outputResults;
    VozazovStat_DIZO_driver::Outcome outcome;
    outcome.model = estimator.lad(run.list, run.dset);
    outcome.printOpt = run.opt;
    return outcome;
}

// One quantile in (0, 1), or after the user's Ok the quartiles.
VozazovStat_DIZO_driver::Outcome quantile_regression(VozazovStat_DIZO_driver::Run& run) {
    VozazovStat_DIZO_driver::Outcome outcome;
    std::vector<double> tau;
    const auto& q = run.request.desiredQuantile;
    if (q && *q > 0 && *q < 1) {
        tau = {*q};
    } else {
        const int answer = platform::alert(
            "Model Specification Warning. Cancel to reenter the dependent variable and rerun again or OK to use the "
            "defaults",
            "\n Quantile value is not given, is less than 0 or greater than 1. Using 0.25, 0.50, and 0.75",
            {"Ok", "Cancel"});
        if (answer == 1) {
            outcome.refused = true;
            return outcome;
        }
        platform::alert("Model Specification Warning", "\n Using 0.25, 0.50, and 0.75");
        tau = {0.25, 0.5, 0.75};
    }
    VozazovStat_DIZO_estimate estimator(run.context);
    // The estimator's messages (a refused quantile among them) belong in the run's report.
    estimator.outputResults = run.driver.outputResults;
    // Intervals asked for are those of inverting the rank test, at the estimator's own level (90%), printed
    // in the coefficient table. The simplex with intervals needs a regressor beside the first coefficient.
    const bool rankIntervals = run.request.estimation != "SE" && run.list.size() > 2;
    const std::int32_t opt = rankIntervals ? run.opt | RQ_OPT_I : run.opt;
    outcome.model = estimator.quantreg(tau, run.list, run.dset, opt);
    outcome.printOpt = opt;
    outcome.printsIntervals = rankIntervals;
    return outcome;
}
}  // namespace

VozazovStat_DIZO_driver::VozazovStat_DIZO_driver(EngineContext& context) : m_context(context) {
    clock = [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
}

VozazovStat_DIZO_driver::Branch VozazovStat_DIZO_driver::set_branch(const std::string& word, Branch branch) {
    auto& table = branch_table();
    Branch previous;
    if (auto it = table.find(word); it != table.end()) previous = std::move(it->second);
    if (branch)
        table[word] = std::move(branch);
    else
        table.erase(word);
    return previous;
}

// The accepted words are those of the model catalogue.
bool VozazovStat_DIZO_driver::accepted_word(const std::string& word) { return findCommandWord(word) != nullptr; }

std::string VozazovStat_DIZO_driver::error_text(std::int64_t code) {
    const char* text = roziv_errmsg(code);
    return text ? std::string(text) : fmt::sprintf("Unknown error %ld", code);
}

namespace {

using Outcome = VozazovStat_DIZO_driver::Outcome;

// What the command word makes of the request: the run's own copy of the names (the weight name is added
// here, never to the caller's list, and an analysis of variance has no constant column) and the shape of
// the dataset built from it.
struct RunLayout {
    std::string word;
    bool intreg = false, wls = false, anova = false;
    std::vector<std::string> fixed;
    bool intercept = false;
    bool block = false;               // analysis of variance with a grouping factor
    std::int64_t k = 0;               // names in `fixed`
    std::int64_t v = 0;               // series of the dataset, the constant included
    std::int64_t n = 0;               // observations
    std::int64_t m = 0;               // regressor columns read from the matrix, the weight column left out
    std::int64_t firstRegressor = 0;  // the first regressor series (after the dependent and any bound)
};

void write_report_header(std::string& out, double seconds, const std::string& word) {
    out.clear();
    out += fmt::sprintf("Date: %s\n", platform::reportDate(seconds));
    out += fmt::sprintf("Regression Model: %s\n", word);
}

// The layout of the run, or none once a request that cannot be run has been refused with an alert.
std::optional<RunLayout> plan_layout(const DriverRequest& req,
                                     const std::vector<std::string>& groupingEffects) {
    RunLayout layout;
    layout.word = req.model;
    // What the word's model uses shapes the dataset: two bound columns, a weight column, treatments.
    const EconometricModel* model = findCommandWord(layout.word);
    layout.intreg = model && model->uses(ModelUse::BoundVariables);
    layout.wls = model && model->uses(ModelUse::Weights);
    layout.anova = model && model->discreteAnova;
    layout.fixed = req.fixed;
    if (layout.anova) std::erase(layout.fixed, std::string("Intercept"));
    if (layout.wls) {
        if (!req.weights) {
            platform::alert(kSpecError, "\n Weighted least squares needs a weight variable");
            return std::nullopt;
        }
        layout.fixed.push_back(req.weightVariable && *req.weightVariable != "Intercept"
                                   ? *req.weightVariable
                                   : std::string("weights_var"));
    }
    layout.intercept = std::find(layout.fixed.begin(), layout.fixed.end(), "Intercept") != layout.fixed.end();
    layout.block = layout.anova && !groupingEffects.empty();
    // Sizes that no dataset can have are refused before anything is made of them.
    if (req.nobs < 0) {
        platform::alert(kSpecError, fmt::sprintf(kNegativeRows, static_cast<long>(req.nobs)));
        return std::nullopt;
    }
    if (layout.anova && layout.fixed.empty()) {
        platform::alert(kSpecError, kAnovaWithoutFactor);
        return std::nullopt;
    }
    layout.k = static_cast<std::int64_t>(layout.fixed.size());
    layout.v = layout.intreg      ? (layout.intercept ? layout.k + 2 : layout.k + 3)
               : layout.intercept ? layout.k + 1
               : layout.block     ? layout.k + 3
                                  : layout.k + 2;
    layout.n = req.nobs;
    layout.m = layout.k - (layout.wls ? 1 : 0);
    layout.firstRegressor = layout.intreg ? 3 : 2;
    return layout;
}

// The columns read below must be there: a name list longer than the data matrix (the weight named among
// the regressors as well, say) is refused rather than read past the matrix's end.
bool matrices_hold_layout(const RunLayout& layout, const DriverRequest& req) {
    const auto rowsOf = [](const Matrix* a) {
        return a ? static_cast<std::int64_t>(a->getRowDimension()) : 0;
    };
    const auto colsOf = [](const Matrix* a) {
        return a ? static_cast<std::int64_t>(a->getColumnDimension()) : 0;
    };
    const std::int64_t columnsRead = layout.block ? layout.m + 1 : layout.m;
    const bool readsDimensions = columnsRead > (layout.intercept ? 1 : 0);
    return req.dependent && rowsOf(req.dependent) >= layout.n && colsOf(req.dependent) >= 1 &&
           !(readsDimensions &&
             (rowsOf(req.dimensions) < layout.n || colsOf(req.dimensions) < columnsRead)) &&
           !(layout.wls && (rowsOf(req.weights) < layout.n || colsOf(req.weights) < 1));
}

void name_series(VozazovStat_DIZO_dataset& dset, const RunLayout& layout, const DriverRequest& req,
                 const std::vector<std::string>& groupingEffects) {
    std::int64_t next = 1;
    if (layout.intreg) {
        series_set_name(dset, next++, req.lowerVariable.value_or(""));
        series_set_name(dset, next++, req.upperVariable.value_or(""));
    } else {
        series_set_name(dset, next++, req.response);
    }
    for (const auto& name : layout.fixed)
        if (name != "Intercept") series_set_name(dset, next++, name);
    if (layout.block) series_set_name(dset, layout.v - 1, groupingEffects.front());
}

// The logistic curve needs positive values: a negative one refuses the run, zeros are raised by one
// after the user's Ok. False when the run stops here.
bool logistic_values_usable(std::vector<double>& y) {
    bool negative = false, zero = false;
    for (double x : y) {
        negative = negative || (!na(x) && x < 0);
        zero = zero || x == 0;
    }
    if (negative) {
        platform::alert(kSpecError,
                        "\n Model Not created- Please check whether the dependent and independent variables "
                        "(regressors)  were selected  and reset the model again");
        return false;
    }
    if (zero) {
        const int answer = platform::alert(
            "Model Specification Warning. Cancel to reenter the dependent variable and rerun again or OK to "
            "increment the values by 1 .",
            "\n Dependent variable must have values greater than 0 for the logistic regression model- Please "
            "check whether the values of the dependent are >1, or click Ok to increment the values by 1 and "
            "continue",
            {"Ok", "Cancel"});
        if (answer == 1) return false;
        for (double& x : y)
            if (!na(x)) x += 1;
    }
    return true;
}

// The dependent series, and for interval data the two bound columns. False when the run stops here.
bool fill_dependent(VozazovStat_DIZO_dataset& dset, const RunLayout& layout, const DriverRequest& req) {
    const std::int64_t n = layout.n;
    // Written where the series already is: a copy would take as much fresh memory again, which a first run
    // in a process pays for page by page.
    std::vector<double>& y = dset.Z[1];
    for (std::int64_t i = 0; i < n; ++i) y[at(i)] = engine_value(req.dependent->get(i, 0));
    if (layout.word == "LOGISTIC" && n > 0 && !logistic_values_usable(y)) return false;
    if (!layout.intreg) return true;
    // A one-column dependent holds the only bound named, the other stays NA.
    if (req.dependent->getColumnDimension() >= 2) {
        for (std::int64_t i = 0; i < n; ++i) dset.Z[2][at(i)] = engine_value(req.dependent->get(i, 1));
    } else if (!req.lowerVariable) {
        dset.Z[2] = y;
        std::fill(dset.Z[1].begin(), dset.Z[1].end(), NA);
    }
    return true;
}

// The regressor columns, one pass over the rows of the matrix (reading it column by column would walk the
// whole of it once per column), then the weight or the grouping factor in the last series.
void fill_regressors(VozazovStat_DIZO_dataset& dset, const RunLayout& layout, const DriverRequest& req) {
    const std::int64_t n = layout.n;
    std::vector<double*> columns;
    for (std::int64_t j = layout.intercept ? 1 : 0; j < layout.m; ++j)
        columns.push_back(
            dset.series(layout.intercept ? j + layout.firstRegressor - 1 : j + layout.firstRegressor).data());
    if (!columns.empty()) {
        const std::int64_t first = layout.intercept ? 1 : 0;
        const double* const* rows = req.dimensions->A();
        for (std::int64_t i = 0; i < n; ++i) {
            const double* row = rows[i] + first;
            for (std::size_t c = 0; c < columns.size(); ++c) columns[c][at(i)] = engine_value(row[c]);
        }
    }
    if (layout.wls)
        for (std::int64_t i = 0; i < n; ++i)
            dset.Z[at(layout.v - 1)][at(i)] = engine_value(req.weights->get(i, 0));
    if (layout.block)
        for (std::int64_t i = 0; i < n; ++i)
            dset.Z[at(layout.v - 1)][at(i)] = engine_value(req.dimensions->get(i, layout.m));
}

// Least squares reads its regressors and the constant where they are, the regressors in the request's
// rows, a block of observations at a time: at 10^6 x 10 the record's copies would be 88 MB written, which
// a first run in a process takes page by page from the system. A series something asks for whole is made
// then (the robust covariance's route, say), with the same values as a copy made here.
bool regressors_stay_in_rows(const RunLayout& layout) {
    return layout.word == "OLS" && !layout.wls && !layout.intreg && !layout.anova && !layout.block;
}

std::unique_ptr<VozazovStat_DIZO_dataset> create_run_dataset(const RunLayout& layout, const DriverRequest& req) {
    if (!regressors_stay_in_rows(layout) || layout.v < 1 || !matrices_hold_layout(layout, req))
        return create_new_dataset(layout.v, layout.n, 0);
    std::vector<std::int64_t> rowColumn(at(layout.v), VozazovStat_DIZO_dataset::kOwnedColumn);
    rowColumn[0] = VozazovStat_DIZO_dataset::kUnitColumn;
    for (std::int64_t j = layout.intercept ? 1 : 0; j < layout.m; ++j)
        rowColumn[at(layout.intercept ? j + layout.firstRegressor - 1 : j + layout.firstRegressor)] = j;
    return create_dataset_over_rows(layout.v, layout.n, req.dimensions ? req.dimensions->A() : nullptr,
                                    std::move(rowColumn));
}

// The run's dataset: the constant, the dependent (or the two bounds), the regressors and last the weight
// or the grouping factor. None once the request has been refused with an alert.
std::unique_ptr<VozazovStat_DIZO_dataset> build_dataset(const RunLayout& layout, const DriverRequest& req,
                                                        const std::vector<std::string>& groupingEffects) {
    auto dset = create_run_dataset(layout, req);
    if (!dset || !matrices_hold_layout(layout, req)) {
        platform::alert(kSpecError, "\n Data Set not properly allocated");
        return nullptr;
    }
    name_series(*dset, layout, req, groupingEffects);
    if (!fill_dependent(*dset, layout, req)) return nullptr;
    if (!regressors_stay_in_rows(layout)) fill_regressors(*dset, layout, req);
    return dset;
}

// The choice of intervals instead of standard errors is no flag of the estimators: the same bit is the
// lower limit of tobit and "no intervals" of quantile regression. The dispatcher prints the intervals.
std::int32_t option_flags(bool verbose, const DriverRequest& req) {
    std::int32_t opt = 0;
    if (verbose) opt |= DRIVER_OPT_V;
    if (req.method == "Robust SE") opt |= DRIVER_OPT_R;
    return opt;
}

// The 95% intervals of the coefficients under the model's table: Student's t for least squares, the normal
// distribution where the estimator's inference is asymptotic.
void print_coefficient_intervals(const VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset,
                                 const std::shared_ptr<std::string>& out, EngineContext& context) {
    VozazovStat_DIZO_modelling modelling(context);
    const auto intervals = modelling.roziv_model_get_coeff_intervals(model, &dset);
    VozazovStat_DIZO_describe describe(context);
    describe.outputResults = out;
    *out += "\n";
    // Each outcome of a multinomial logit has its block of coefficients, labelled as in the model's table.
    const std::int64_t block =
        model.ci == CI_LOGIT && roziv_model_get_int(&model, "multinom") ? roziv_model_get_int(&model, "cblock") : 0;
    if (block <= 0) {
        describe.text_print_model_confints(*intervals);
        return;
    }
    describe.print_confints_heading(*intervals);
    for (std::int64_t i = 0; i < intervals->ncoeff; ++i) {
        if (i % block == 0) *out += "    " + mn_logit_coeffsep(model, dset, i / block + 1) + "\n";
        describe.print_coeff_interval(*intervals, i);
    }
    *out += "\n";
}

// The variable list: the dependent (for WLS the weight first, for interval data both bounds), the
// constant when there is one, then the regressors. The factors of a discrete analysis of variance are
// marked discrete on the way.
RozivList variable_list(VozazovStat_DIZO_dataset& dset, const RunLayout& layout, bool discreteAnova) {
    RozivList list;
    const auto addRegressors = [&](std::int64_t from, std::int64_t to) {
        if (layout.intercept) list.push_back(0);
        for (std::int64_t i = from; i <= to; ++i) list.push_back(i);
    };
    if (layout.anova) {
        list = {1, 2};
        if (layout.block) list.push_back(3);
        if (discreteAnova) {
            series_set_discrete(dset, 2, true);
            if (layout.block) series_set_discrete(dset, 3, true);
        }
    } else if (layout.wls) {
        list = {layout.v - 1, 1};
        addRegressors(2, layout.v - 2);
    } else if (layout.intreg) {
        list = {1, 2};
        addRegressors(3, layout.v - 1);
    } else {
        list = {1};
        addRegressors(2, layout.v - 1);
    }
    return list;
}

// The estimator of the command word; none when no estimator is wired to it.
std::optional<Outcome> estimate(VozazovStat_DIZO_driver::Run& run, const RunLayout& layout) {
    if (layout.word == "OLS" || layout.wls) return least_squares(run);
    if (auto it = branch_table().find(layout.word); it != branch_table().end()) return it->second(run);
    return std::nullopt;
}

// A nonzero code goes into the report with its text; the code starts a line of its own, whatever the
// estimator wrote last. True when there was one.
bool report_error_code(std::string& out, std::int64_t code) {
    if (code == E_OK) return false;
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += fmt::sprintf("model->errcode: %ld\n", code);
    out += fmt::sprintf("error message: %s\n", VozazovStat_DIZO_driver::error_text(code));
    return true;
}

void alert_failed_run(const Outcome& outcome) {
    if (outcome.warnsOfOutput)
        platform::alert("Error in Model Specification, failed to converge, or warnigs: Please see the output",
                        "Model unsuccessful or Warnings");
    else
        platform::alert("Error in Model Specification or failed to converge", "Model unsuccessful");
}

}  // namespace

std::int64_t VozazovStat_DIZO_driver::run(const DriverRequest& req) {
    write_report_header(*outputResults, clock(), req.model);
    const auto layout = plan_layout(req, grouping_Effects);
    if (!layout) return 1;
    auto dset = build_dataset(*layout, req, grouping_Effects);
    if (!dset) return 1;
    RozivList list = variable_list(*dset, *layout, discreteAnova);
    if (!accepted_word(layout->word)) {
        platform::alert(kSpecError, "\n Model not implemented");
        return 1;
    }

    PRN prn;
    Run run{*this, req, *dset, list, option_flags(verbose, req), prn, m_context};
    bool failed = req.info != 0;
    if (layout->anova) return run_anova(run, failed);
    auto outcome = estimate(run, *layout);
    if (!outcome) {
        platform::alert(kSpecError, "\n Model not implemented");
        return 1;
    }
    if (outcome->refused || !outcome->model) return 1;
    VozazovStat_DIZO_model& model = *outcome->model;
    failed = report_error_code(*outputResults, model.errcode) || failed;
    model.ID = ++model_count;
    // A failed fit leaves no model to print: the report keeps the error code and its text alone.
    if (failed) {
        alert_failed_run(*outcome);
        return -1;
    }
    model.outputResults = outputResults;
    prn.format = PRN_FORMAT_TXT;
    printmodel(model, *dset, outcome->printOpt, &prn);
    if (req.estimation != "SE" && !outcome->printsIntervals)
        print_coefficient_intervals(model, *dset, outputResults, m_context);
    return 0;
}

std::int64_t VozazovStat_DIZO_driver::run_anova(Run& run, bool failed) {
    std::string& out = *outputResults;
    out += fmt::sprintf("Anova Model: %ld\n", ++model_count);
    VozazovStat_DIZO_estimate estimator(m_context);
    estimator.outputResults = outputResults;
    const int code = estimator.anova(run.list, run.dset, run.opt, &run.prn);
    if (code != 0) {
        out += fmt::sprintf("error message: %s\n", error_text(code));
        failed = true;
    }
    if (failed) {
        platform::alert("Error in Model Specification or failed to converge", "Model unsuccessful");
        return -1;
    }
    return 0;
}

}  // namespace norvatek
