// The run dispatcher. The caller's own objects are never changed: the weight name of weighted least
// squares and the raised values of the logistic curve live only in the run's copies.

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/printf.h>

#include "econometrics/core/Messages.h"
#include "econometrics/core/ModelPrinting.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "matrix/Matrix.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/Index.h"
#include "platform/Memory.h"

namespace norvatek {

namespace {

const std::map<std::string, std::int32_t>& command_words() {
    static const std::map<std::string, std::int32_t> words = {
        {"OLS", 84},     {"WLS", 131},     {"ANOVA", 3},      {"LOGIT", 68},    {"PROBIT", 96},
        {"TOBIT", 124},  {"POISSON", 93},  {"NEGBIN-1", 80},  {"NEGBIN-2", 80}, {"LOGISTIC", 67},
        {"INTREG", 57},  {"LAD", 62},      {"QUANTREG", 98}};
    return words;
}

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
    outcome.model = estimator.quantreg(tau, run.list, run.dset, run.opt);
    outcome.printOpt = run.opt;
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

bool VozazovStat_DIZO_driver::accepted_word(const std::string& word) { return command_words().count(word) > 0; }

std::string VozazovStat_DIZO_driver::error_text(std::int64_t code) {
    const char* text = roziv_errmsg(code);
    return text ? std::string(text) : fmt::sprintf("Unknown error %ld", code);
}

std::int64_t VozazovStat_DIZO_driver::run(const DriverRequest& req) {
    PRN prn;
    std::string& out = *outputResults;
    out.clear();
    out += fmt::sprintf("Date: %s\n", platform::DateFormatter("MMM d, y, h:mm:ss a z").format(clock()));
    out += fmt::sprintf("Regression Model: %s\n", req.model);

    const std::string& word = req.model;
    const bool intreg = word == "INTREG", wls = word == "WLS", anova = word == "ANOVA";
    // The run's own copy of the names: the weight name is added here, never to the caller's list, and
    // an analysis of variance has no constant column.
    std::vector<std::string> fixed = req.fixed;
    if (anova) std::erase(fixed, std::string("Intercept"));
    if (wls) {
        if (!req.weights) {
            platform::alert(kSpecError, "\n Weighted least squares needs a weight variable");
            return 1;
        }
        fixed.push_back(req.weightVariable && *req.weightVariable != "Intercept" ? *req.weightVariable
                                                                                   : std::string("weights_var"));
    }
    const bool intercept = std::find(fixed.begin(), fixed.end(), "Intercept") != fixed.end();
    const bool block = anova && !grouping_Effects.empty();
    // Sizes that no dataset can have are refused before anything is made of them.
    if (req.nobs < 0) {
        platform::alert(kSpecError, fmt::sprintf(kNegativeRows, static_cast<long>(req.nobs)));
        return 1;
    }
    if (anova && fixed.empty()) {
        platform::alert(kSpecError, kAnovaWithoutFactor);
        return 1;
    }
    const auto k = static_cast<std::int64_t>(fixed.size());
    const std::int64_t v = intreg ? (intercept ? k + 2 : k + 3) : intercept ? k + 1 : block ? k + 3 : k + 2;
    const std::int64_t n = req.nobs;
    auto dset = create_new_dataset(v, n, 0);
    // The columns read below must be there: a name list longer than the data matrix (the weight named
    // among the regressors as well, say) is refused rather than read past the matrix's end.
    const std::int64_t m = k - (wls ? 1 : 0);
    const auto rowsOf = [](const Matrix* a) { return a ? static_cast<std::int64_t>(a->getRowDimension()) : 0; };
    const auto colsOf = [](const Matrix* a) { return a ? static_cast<std::int64_t>(a->getColumnDimension()) : 0; };
    const std::int64_t columnsRead = block ? m + 1 : m;
    const bool readsDimensions = columnsRead > (intercept ? 1 : 0);
    if (!dset || !req.dependent || rowsOf(req.dependent) < n || colsOf(req.dependent) < 1 ||
        (readsDimensions && (rowsOf(req.dimensions) < n || colsOf(req.dimensions) < columnsRead)) ||
        (wls && (rowsOf(req.weights) < n || colsOf(req.weights) < 1))) {
        platform::alert(kSpecError, "\n Data Set not properly allocated");
        return 1;
    }
    std::int64_t next = 1;
    if (intreg) {
        series_set_name(*dset, next++, req.lowerVariable.value_or(""));
        series_set_name(*dset, next++, req.upperVariable.value_or(""));
    } else {
        series_set_name(*dset, next++, req.response);
    }
    for (const auto& name : fixed)
        if (name != "Intercept") series_set_name(*dset, next++, name);
    if (block) series_set_name(*dset, v - 1, grouping_Effects.front());

    // The dependent series; the logistic curve needs positive values.
    std::vector<double> y;
    platform::assignHugePaged(y, at(n), 0.0);
    for (std::int64_t i = 0; i < n; ++i) y[at(i)] = engine_value(req.dependent->get(i, 0));
    if (word == "LOGISTIC" && n > 0) {
        bool negative = false, zero = false;
        for (double x : y) {
            negative = negative || (!na(x) && x < 0);
            zero = zero || x == 0;
        }
        if (negative) {
            platform::alert(kSpecError,
                            "\n Model Not created- Please check whether the dependent and independent variables "
                            "(regressors)  were selected  and reset the model again");
            return 1;
        }
        if (zero) {
            const int answer = platform::alert(
                "Model Specification Warning. Cancel to reenter the dependent variable and rerun again or OK to "
                "increment the values by 1 .",
                "\n Dependent variable must have values greater than 0 for the logistic regression model- Please "
                "check whether the values of the dependent are >1, or click Ok to increment the values by 1 and "
                "continue",
                {"Ok", "Cancel"});
            if (answer == 1) return 1;
            for (double& x : y)
                if (!na(x)) x += 1;
        }
    }
    // The bound columns below still read y; otherwise the series takes it over without a copy.
    if (intreg)
        dset->Z[1] = y;
    else
        dset->Z[1] = std::move(y);
    if (intreg) {
        // The two bound columns; a one-column dependent holds the only bound named, the other stays NA.
        if (req.dependent->getColumnDimension() >= 2) {
            for (std::int64_t i = 0; i < n; ++i) dset->Z[2][at(i)] = engine_value(req.dependent->get(i, 1));
        } else if (!req.lowerVariable) {
            dset->Z[2] = y;
            std::fill(dset->Z[1].begin(), dset->Z[1].end(), NA);
        }
    }
    const std::int64_t s = intreg ? 3 : 2;
    // The regressor columns, one pass over the rows of the matrix (reading it column by column would walk
    // the whole of it once per column).
    std::vector<double*> columns;
    for (std::int64_t j = intercept ? 1 : 0; j < m; ++j)
        columns.push_back(dset->Z[at(intercept ? j + s - 1 : j + s)].data());
    if (!columns.empty()) {
        const std::int64_t first = intercept ? 1 : 0;
        const double* const* rows = req.dimensions->A();
        for (std::int64_t i = 0; i < n; ++i) {
            const double* row = rows[i] + first;
            for (std::size_t c = 0; c < columns.size(); ++c) columns[c][at(i)] = engine_value(row[c]);
        }
    }
    if (wls)
        for (std::int64_t i = 0; i < n; ++i) dset->Z[at(v - 1)][at(i)] = engine_value(req.weights->get(i, 0));
    if (block)
        for (std::int64_t i = 0; i < n; ++i) dset->Z[at(v - 1)][at(i)] = engine_value(req.dimensions->get(i, m));

    std::int32_t opt = 0;
    if (verbose) opt |= DRIVER_OPT_V;
    if (req.estimation != "SE") opt |= DRIVER_OPT_L;
    if (req.method == "Robust SE") opt |= DRIVER_OPT_R;

    RozivList list;
    if (anova) {
        list = {1, 2};
        if (block) list.push_back(3);
        if (discreteAnova) {
            series_set_discrete(*dset, 2, true);
            if (block) series_set_discrete(*dset, 3, true);
        }
    } else if (wls) {
        list = {v - 1, 1};
        if (intercept) list.push_back(0);
        for (std::int64_t i = 2; i <= v - 2; ++i) list.push_back(i);
    } else if (intreg) {
        list = {1, 2};
        if (intercept) list.push_back(0);
        for (std::int64_t i = 3; i <= v - 1; ++i) list.push_back(i);
    } else {
        list = {1};
        if (intercept) list.push_back(0);
        for (std::int64_t i = 2; i <= v - 1; ++i) list.push_back(i);
    }

    if (!accepted_word(word)) {
        platform::alert(kSpecError, "\n Model not implemented");
        return 1;
    }
    Run run{*this, req, *dset, list, opt, prn, m_context};
    bool failed = req.info != 0;
    if (anova) return run_anova(run, failed);

    Outcome outcome;
    if (word == "OLS" || wls) {
        outcome = least_squares(run);
    } else if (auto it = branch_table().find(word); it != branch_table().end()) {
        outcome = it->second(run);
    } else {
        platform::alert(kSpecError, "\n Model not implemented");
        return 1;
    }
    if (outcome.refused || !outcome.model) return 1;
    VozazovStat_DIZO_model& model = *outcome.model;
    if (model.errcode != 0) {
        // The code starts a line of its own, whatever the estimator wrote last.
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += fmt::sprintf("model->errcode: %ld\n", model.errcode);
        out += fmt::sprintf("error message: %s\n", error_text(model.errcode));
        failed = true;
    }
    model.ID = ++model_count;
    // A failed fit leaves no model to print: the report keeps the error code and its text alone.
    if (failed) {
        if (outcome.warnsOfOutput)
            platform::alert("Error in Model Specification, failed to converge, or warnigs: Please see the output",
                            "Model unsuccessful or Warnings");
        else
            platform::alert("Error in Model Specification or failed to converge", "Model unsuccessful");
        return -1;
    }
    model.outputResults = outputResults;
    prn.format = PRN_FORMAT_TXT;
    printmodel(model, *dset, outcome.printOpt, &prn);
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
