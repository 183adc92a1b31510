#pragma once
// The run dispatcher: the only way into the econometrics engine. One request (regressor and dependent
// matrices with their names, the model's command word and settings) becomes a dataset record and a
// variable list, runs the estimator of the command word, reports error codes with their texts and prints
// the model into the caller's report text. Estimators wire their command word with `set_branch`.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "econometrics/core/EngineContext.h"
#include "econometrics/core/EngineTypes.h"
#include "econometrics/core/PRN.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"

namespace norvatek {

class Matrix;
struct VozazovStat_DIZO_dataset;

// Option bits the dispatcher sets.
inline constexpr std::int32_t DRIVER_OPT_E = 0x10;      // random effects
inline constexpr std::int32_t DRIVER_OPT_M = 0x1000;    // model1 / multinomial
inline constexpr std::int32_t DRIVER_OPT_P = 0x8000;    // p-values
inline constexpr std::int32_t DRIVER_OPT_R = 0x20000;   // robust
inline constexpr std::int32_t DRIVER_OPT_V = 0x200000;  // verbose

struct DriverRequest {
    const Matrix* dimensions = nullptr;  // regressor columns (a first column of ones with "Intercept")
    const Matrix* dependent = nullptr;   // one column (two, lower then upper, for interval data)
    std::string response;
    std::vector<std::string> fixed;      // regressor names, "Intercept" first when present
    std::int64_t nobs = 0;
    std::optional<std::string> upperVariable, lowerVariable;
    std::optional<double> upperValue, lowerValue;
    std::optional<std::string> weightVariable;
    const Matrix* weights = nullptr;
    std::string model;                   // the command word
    std::int32_t modelIndex = 0;
    std::string algorithm;
    std::string estimation = "SE";
    std::string method;
    std::string countModel;
    std::optional<double> desiredQuantile;
    std::int64_t info = 0;
};

class VozazovStat_DIZO_driver {
public:
    explicit VozazovStat_DIZO_driver(EngineContext& context = EngineContext::current());

    // The caller's report text; cleared at the start of every run.
    std::shared_ptr<std::string> outputResults = std::make_shared<std::string>();
    bool discreteDepVar = false;
    bool discreteAnova = false;
    bool verbose = false;
    std::vector<std::string> grouping_Effects;
    // Models estimated by this dispatcher.
    std::int64_t model_count = 0;
    // Seconds since 1970 for the date line.
    std::function<double()> clock;

    // 0 estimated and printed; 1 refused or cancelled before estimation; -1 the estimator failed (nothing
    // printed but the error code and its text).
    std::int64_t run(const DriverRequest& request);

    // What an estimator branch hands back: a model (printed unless it failed; the count and logistic
    // branches' failure alert points to the output, `warnsOfOutput`), or a refusal (`refused`) already shown
    // to the user.
    struct Outcome {
        std::optional<VozazovStat_DIZO_model> model;
        std::int32_t printOpt = 0;
        bool warnsOfOutput = false;
        bool refused = false;
        // The model's own table holds the intervals a request asks for (`estimation` other than "SE"); for
        // the others the dispatcher prints the 95% intervals under the model.
        bool printsIntervals = false;
    };
    struct Run {
        VozazovStat_DIZO_driver& driver;
        const DriverRequest& request;
        VozazovStat_DIZO_dataset& dset;
        RozivList& list;
        std::int32_t opt;
        PRN& prn;
        EngineContext& context;
    };
    using Branch = std::function<Outcome(Run&)>;
    // Wires an estimator to a command word of the accepted set (an empty branch unwires it).
    // Returns the branch the word had before (empty if none), so that a caller can put it back.
    static Branch set_branch(const std::string& word, Branch branch);
    static bool accepted_word(const std::string& word);

    // The text of an error code; codes without one read "Unknown error %ld".
    static std::string error_text(std::int64_t code);

private:
    std::int64_t run_anova(Run& run, bool failed);
    EngineContext& m_context;
};

}  // namespace norvatek
