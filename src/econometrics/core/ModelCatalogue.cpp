#include "econometrics/core/ModelCatalogue.h"

#include "econometrics/core/EngineCodes.h"

#include <algorithm>

namespace norvatek {
namespace {

constexpr auto kWeights = static_cast<std::uint8_t>(ModelUse::Weights);
constexpr auto kBoundVariables = static_cast<std::uint8_t>(ModelUse::BoundVariables);
constexpr auto kBoundValues = static_cast<std::uint8_t>(ModelUse::BoundValues);
constexpr auto kGrouping = static_cast<std::uint8_t>(ModelUse::Grouping);
constexpr auto kVariant = static_cast<std::uint8_t>(ModelUse::Variant);
constexpr auto kQuantile = static_cast<std::uint8_t>(ModelUse::Quantile);
constexpr auto kIntervals = static_cast<std::uint8_t>(ModelUse::Intervals);

// The variant texts are the choices of the window's variant box. A count model other than the two named
// ones is the second negative binomial form; the engine runs logit and probit as binary models unless the
// multinomial, respectively random-effects, variant is chosen. Every model but the analysis of variance
// (whose table holds no coefficients) prints its coefficients' intervals on request.
constexpr EconometricModel kModels[] = {
    {"Ordinary Least Squares", "", "OLS", CI_OLS, kIntervals, false, true},
    {"Weighted Least Squares", "", "WLS", CI_WLS, kWeights | kIntervals, false, true},
    {"ANOVA", "", "ANOVA", CI_ANOVA, kGrouping, true, true},
    {"Logit Regression", "Binary", "LOGIT", CI_LOGIT, kVariant | kIntervals, false, true},
    {"Logit Regression", "Multinomial", "LOGIT", CI_LOGIT, kVariant | kIntervals, false, false},
    {"Probit Regression", "Binary", "PROBIT", CI_PROBIT, kVariant | kIntervals, false, true},
    {"Probit Regression", "Random Effects", "PROBIT", CI_PROBIT, kVariant | kIntervals, false, false},
    {"Tobit Regression", "", "TOBIT", CI_TOBIT, kBoundValues | kIntervals, false, true},
    {"Count Model", "Poisson", "POISSON", CI_POISSON, kVariant | kIntervals, false, false},
    {"Count Model", "Negative Binomial 1", "NEGBIN-1", CI_NEGBIN, kVariant | kIntervals, false, false},
    {"Count Model", "Negative Binomial 2", "NEGBIN-2", CI_NEGBIN, kVariant | kIntervals, false, true},
    {"Logistic Regression", "", "LOGISTIC", CI_LOGISTIC, kIntervals, false, true},
    {"Interval Regression", "", "INTREG", CI_INTREG, kBoundVariables | kIntervals, false, true},
    {"Least Absolute Deviation", "", "LAD", CI_LAD, kIntervals, false, true},
    {"Quantile Regression", "", "QUANTREG", CI_QUANTREG, kQuantile | kIntervals, false, true},
};

}  // namespace

std::span<const EconometricModel> econometricModels() {
    return kModels;
}

const EconometricModel* findEconometricModel(std::string_view display, std::string_view variant) {
    const EconometricModel* other = nullptr;
    for (const EconometricModel& model : kModels) {
        if (model.display != display) continue;
        if (model.variant == variant) return &model;
        if (model.otherVariants) other = &model;
    }
    return other;
}

const EconometricModel* findCommandWord(std::string_view word) {
    const auto* found = std::find_if(std::begin(kModels), std::end(kModels),
                                     [word](const EconometricModel& model) { return model.word == word; });
    return found == std::end(kModels) ? nullptr : found;
}

bool econometricModelUses(std::string_view display, ModelUse use) {
    const EconometricModel* model = findEconometricModel(display);
    return model && model->uses(use);
}

}  // namespace norvatek
