// The dispatcher's branches for LOGIT, PROBIT, TOBIT and INTREG requests.

#include <limits>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "platform/Alert.h"

namespace norvatek {

// Turns a run's request into one estimator call for the discrete, censored, interval, count and
// logistic curve models. A branch that goes ahead builds its own VozazovStat_DIZO_discrete on the
// run's context, calls createParameters, points its messages at the driver's report and returns an
// Outcome. The driver finds these functions through its table of command words, prints the model
// with printOpt, and stops without printing when refused is set. Option flags are changed in local
// copies, so run.opt stays as the driver set it.
VozazovStat_DIZO_driver::Outcome discrete_choice_branch(VozazovStat_DIZO_driver::Run& run) {
    VozazovStat_DIZO_driver::Outcome outcome;
    const DriverRequest& req = run.request;
    VozazovStat_DIZO_discrete discrete(run.context);
    discrete.createParameters();
    discrete.outputResults = run.driver.outputResults;
    discrete.optM = req.algorithm == "BFGS" ? 1 : 2;
    if (req.modelIndex == 68 && req.countModel == "Multinomial") {
        const std::int32_t opt = run.opt | DRIVER_OPT_M;
        outcome.model = discrete.multinomial_logit(run.list, run.dset, opt);
        outcome.model->outputResults = run.driver.outputResults;
        outcome.printOpt = opt;
        return outcome;
    }
    if (req.modelIndex == 96 && req.countModel == "Random Effects") {
        // A request carries no panel layout, so its dataset is a cross-section and the estimator says so.
        const std::int32_t opt = run.opt | DC_OPT_E;
        outcome.model = discrete.reprobit_model(run.list, run.dset, opt);
        outcome.printOpt = opt;
        return outcome;
    }
    const std::int64_t dv = run.list[0];
    // The mark goes on the run's own dataset and has to be set before the estimator reads the
    // series.
    if (run.driver.discreteDepVar) series_set_discrete(run.dset, dv, true);
    const std::int32_t opt = run.opt | DC_OPT_P;
    const bool logit = req.modelIndex == 68;
    // The values in the sample choose the estimator, not the request: a dependent of 0 and 1 gets
    // the binary model, one with 0, 1 and 2 the ordered one.
    if (dizo_isdummy(run.dset.t1, run.dset.t2, run.dset.series(dv)) != 0)
        outcome.model = logit ? discrete.binary_logit(run.list, run.dset, opt) : discrete.binary_probit(run.list, run.dset, opt);
    else
        outcome.model = logit ? discrete.ordered_logit(run.list, run.dset, opt)
                              : discrete.ordered_probit(run.list, run.dset, opt);
    outcome.model->outputResults = run.driver.outputResults;
    if (outcome.model->utils) outcome.model->utils->outputResults = run.driver.outputResults;
    outcome.printOpt = opt;
    return outcome;
}

namespace {
// Tells the user why and returns an Outcome without a model; the driver then ends the run with 1
// before it touches the model or the print options.
VozazovStat_DIZO_driver::Outcome refused(const char* text) {
    platform::alert("Model Specification Error", text);
    VozazovStat_DIZO_driver::Outcome outcome;
    outcome.refused = true;
    return outcome;
}

// The model and its helper object each hold a report pointer of their own, so both are redirected;
// the helper may be absent.
void share_report(VozazovStat_DIZO_driver::Run& run, VozazovStat_DIZO_model& model) {
    model.outputResults = run.driver.outputResults;
    if (model.utils) model.utils->outputResults = run.driver.outputResults;
}
}  // namespace

VozazovStat_DIZO_driver::Outcome tobit_branch(VozazovStat_DIZO_driver::Run& run) {
    const DriverRequest& req = run.request;
    // A limit that is not given censors nothing on its side: no lower limit is minus infinity (an NA lower
    // limit would censor every observation), no upper limit NA.
    if (!req.lowerValue && !req.upperValue) return refused("\n Tobit needs a lower or an upper censoring limit");
    const double llim = req.lowerValue ? *req.lowerValue : -std::numeric_limits<double>::infinity();
    const double rlim = req.upperValue ? *req.upperValue : NA;
    VozazovStat_DIZO_discrete discrete(run.context);
    discrete.createParameters();
    discrete.outputResults = run.driver.outputResults;
    discrete.optM = req.algorithm == "BFGS" ? 1 : 2;
    VozazovStat_DIZO_driver::Outcome outcome;
    outcome.model = discrete.tobit_model(run.list, llim, rlim, run.dset, run.opt);
    outcome.printOpt = run.opt;
    return outcome;
}

VozazovStat_DIZO_driver::Outcome intreg_branch(VozazovStat_DIZO_driver::Run& run) {
    const DriverRequest& req = run.request;
    // One bound is enough: the driver fills the series of the other with NA, and both series stay
    // in the list.
    if (!req.lowerVariable && !req.upperVariable)
        return refused("\n Interval regression needs a lower or an upper bound variable");
    VozazovStat_DIZO_discrete discrete(run.context);
    discrete.createParameters();
    discrete.outputResults = run.driver.outputResults;
    VozazovStat_DIZO_driver::Outcome outcome;
    outcome.model = discrete.interval_model(run.list, run.dset, run.opt);
    share_report(run, *outcome.model);
    outcome.printOpt = run.opt;
    return outcome;
}

VozazovStat_DIZO_driver::Outcome count_branch(VozazovStat_DIZO_driver::Run& run) {
    const DriverRequest& req = run.request;
    std::int32_t opt = run.opt;
    // The negative binomial runs carry only the robust flag; NEGBIN-1 is variance type 1.
    if (req.model == "NEGBIN-1" || req.model == "NEGBIN-2") opt &= ~DRIVER_OPT_V;
    if (req.model == "NEGBIN-1") opt |= DRIVER_OPT_M;
    VozazovStat_DIZO_discrete discrete(run.context);
    discrete.createParameters();
    discrete.outputResults = run.driver.outputResults;
    discrete.optM = req.algorithm == "BFGS" ? 1 : 2;
    VozazovStat_DIZO_driver::Outcome outcome;
    // The model index doubles as the command code, by which count_model decides between Poisson
    // and the negative binomial.
    outcome.model = discrete.count_model(run.list, req.modelIndex, run.dset, opt);
    share_report(run, *outcome.model);
    outcome.printOpt = opt;
    // Makes the failure alert send the user to the report, where the Poisson iterations write why
    // they stopped.
    outcome.warnsOfOutput = true;
    return outcome;
}

VozazovStat_DIZO_driver::Outcome logistic_branch(VozazovStat_DIZO_driver::Run& run) {
    VozazovStat_DIZO_discrete discrete(run.context);
    discrete.createParameters();
    discrete.outputResults = run.driver.outputResults;
    discrete.optM = run.request.algorithm == "BFGS" ? 1 : 2;
    VozazovStat_DIZO_driver::Outcome outcome;
    // The driver has already refused negative values and, where there was a zero, raised the whole
    // series by one, so the dependent is positive or NA here.
    outcome.model = discrete.logistic_model(run.list, NA, run.dset);
    share_report(run, *outcome.model);
    outcome.printOpt = run.opt & ~DRIVER_OPT_V;
    outcome.warnsOfOutput = true;
    return outcome;
}

}  // namespace norvatek
