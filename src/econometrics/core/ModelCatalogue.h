#pragma once
// The one list of the econometric models. Each row pairs the name the econometrics window shows (and the
// choice of its variant box, where the model has one) with the engine's command word and index, and says
// what the model uses beside the response and the regressors. The model front end maps the window's choice
// through it, the run dispatcher accepts its command words, and the window enables the controls a model
// uses from it; the window's model list (the DIZOModels property list) is checked against it by a test.

#include <cstdint>
#include <span>
#include <string_view>

namespace norvatek {

// What a model uses beside the response and the regressors: the window enables the matching controls for
// it, and the run reads the matching fields of the model request.
enum class ModelUse : std::uint8_t {
    Weights = 1 << 0,         // a weight variable (the weights browser)
    BoundVariables = 1 << 1,  // a lower and an upper bound variable, which together are the response
    BoundValues = 1 << 2,     // censoring bounds typed as numbers
    Grouping = 1 << 3,        // a block factor (the grouping browser)
    Variant = 1 << 4,         // a distribution or variant chosen in the variant box
    Quantile = 1 << 5,        // the quantile chosen in the quantile box
    Intervals = 1 << 6,       // confidence intervals of the coefficients instead of their standard errors
};

struct EconometricModel {
    std::string_view display;  // the name in the window's model list
    std::string_view variant;  // the variant box's choice this row runs; empty for a model without variants
    std::string_view word;     // the engine's command word, written back into the model request
    std::int32_t index;        // the engine's command index (a CommandIndex)
    std::uint8_t useBits;      // ModelUse bits, the same on every row of one display name
    bool discreteAnova;        // the regressors are treatments: an analysis of variance
    // Runs the model when the variant box holds a choice that no row of the model names.
    bool otherVariants;

    constexpr bool uses(ModelUse use) const { return (useBits & static_cast<std::uint8_t>(use)) != 0; }
};

// Every row, the rows of one display name next to each other in the order of its variant list.
std::span<const EconometricModel> econometricModels();

// The row of the model shown as `display` with `variant` in the variant box: the row naming the variant,
// else the model's row for other variants. Nothing for a display name the catalogue does not hold (the
// "Select a Model" entry among them).
const EconometricModel* findEconometricModel(std::string_view display, std::string_view variant = {});

// The first row with the command word `word` (exact, case included), or nothing.
const EconometricModel* findCommandWord(std::string_view word);

// Whether the model shown as `display` uses `use`; false for a name the catalogue does not hold.
bool econometricModelUses(std::string_view display, ModelUse use);

}  // namespace norvatek
