// The dispatcher's branch for LOGIT and PROBIT requests.

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"

namespace norvatek {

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
    if (run.driver.discreteDepVar) series_set_discrete(run.dset, dv, true);
    const std::int32_t opt = run.opt | DC_OPT_P;
    const bool logit = req.modelIndex == 68;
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

}  // namespace norvatek
