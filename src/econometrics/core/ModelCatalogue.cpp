#include "econometrics/core/ModelCatalogue.h"

#include <algorithm>

namespace norvatek {
namespace {

constexpr std::uint8_t kNothing = 0;
constexpr auto kWeights = static_cast<std::uint8_t>(ModelUse::Weights);
constexpr auto kBoundVariables = static_cast<std::uint8_t>(ModelUse::BoundVariables);
constexpr auto kBoundValues = static_cast<std::uint8_t>(ModelUse::BoundValues);
constexpr auto kGrouping = static_cast<std::uint8_t>(ModelUse::Grouping);
constexpr auto kVariant = static_cast<std::uint8_t>(ModelUse::Variant);
constexpr auto kQuantile = static_cast<std::uint8_t>(ModelUse::Quantile);

// The variant texts are the choices of the window's variant box. A count model other than the two named
// ones is the second negative binomial form; the engine runs logit and probit as binary models unless the
// multinomial, respectively random-effects, variant is chosen.
constexpr EconometricModel kModels[] = {
    {"Ordinary Least Squares", "", "OLS", 84, kNothing, false, true},
    {"Weighted Least Squares", "", "WLS", 131, kWeights, false, true},
    {"ANOVA", "", "ANOVA", 3, kGrouping, true, true},
    {"Logit Regression", "Binary", "LOGIT", 68, kVariant, false, true},
    {"Logit Regression", "Multinomial", "LOGIT", 68, kVariant, false, false},
    {"Probit Regression", "Binary", "PROBIT", 96, kVariant, false, true},
    {"Probit Regression", "Random Effects", "PROBIT", 96, kVariant, false, false},
    {"Tobit Regression", "", "TOBIT", 124, kBoundValues, false, true},
    {"Count Model", "Poisson", "POISSON", 93, kVariant, false, false},
    {"Count Model", "Negative Binomial 1", "NEGBIN-1", 80, kVariant, false, false},
    {"Count Model", "Negative Binomial 2", "NEGBIN-2", 80, kVariant, false, true},
    {"Logistic Regression", "", "LOGISTIC", 67, kNothing, false, true},
    {"Interval Regression", "", "INTREG", 57, kBoundVariables, false, true},
    {"Least Absolute Deviation", "", "LAD", 62, kNothing, false, true},
    {"Quantile Regression", "", "QUANTREG", 98, kQuantile, false, true},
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
