#pragma once
// The engine-wide state of the econometrics engine in one place: the saved-settings stack, the last
// test result, the stored option parameters, the model counter, the mangled-name list and the reference
// missing-observation mask. One run uses one context at a time; each thread has its own default context
// (EngineContext::current), so runs on different threads never share these values. Engine objects take
// a context when they are made and fall back on the current one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "econometrics/core/Records.h"

namespace norvatek {

class Matrix;
class VozazovStat_DIZO_bfgs;

struct LastTestStore {
    double test = NA;
    double pval = NA;
    double lnl = NA;
    std::string descrip;  // at most 127 bytes
    std::shared_ptr<Matrix> statistics;
    std::shared_ptr<Matrix> pvalues;
};

class EngineContext {
public:
    // The calling thread's context.
    static EngineContext& current();

    // Saved settings records, shared by every utility object of the context.
    std::vector<std::shared_ptr<set_vars>> settingsStack;
    LastTestStore lastTest;
    std::vector<optparm_> optionParameters;
    // Number of the last successfully estimated model.
    std::int64_t modelCount = 0;
    // Names by which generated series know their parents: {series number, name}.
    std::vector<std::pair<std::int64_t, std::string>> mangledNames;
    // The missing-observation mask one estimator hands to the next least-squares run.
    std::optional<std::string> referenceMissmask;
    // The maximiser made last (the numerical gradient reaches its settings); not owned.
    VozazovStat_DIZO_bfgs* currentMaximiser = nullptr;
};

}  // namespace norvatek
