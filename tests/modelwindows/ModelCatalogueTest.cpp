// The econometric model catalogue against the window's model list (the DIZOModels property list), the
// window enabling what each model of the catalogue uses, and names the catalogue does not hold.

#include "ModelWindowsFixture.h"

#include "econometrics/core/ModelCatalogue.h"
#include "modelwindows/RegEconTimeSeriesViewController.h"
#include "platform/PropertyList.h"

#include <nlohmann/json.hpp>

#include <map>

using namespace norvatek;
using Names = std::vector<std::string>;

namespace {

// The catalogue's display names, each with the variant texts of its rows in order.
std::map<std::string, Names> catalogueVariants() {
    std::map<std::string, Names> models;
    for (const EconometricModel& model : econometricModels()) {
        Names& variants = models[std::string(model.display)];
        if (!model.variant.empty()) variants.emplace_back(model.variant);
    }
    return models;
}

class ModelCatalogueTest : public norvatek::testing::ModelWindowsFixture {};

}  // namespace

TEST(ModelCatalogue, ThePropertyListNamesTheCatalogueModelsAndTheirVariants) {
    const nlohmann::ordered_json list = readPropertyListResource("DIZOModels");
    std::map<std::string, Names> listed;
    for (const auto& [name, value] : list.items()) {
        Names& variants = listed[name];
        if (value.is_array())
            for (const auto& choice : value) variants.push_back(choice.get<std::string>());
    }
    EXPECT_EQ(listed, catalogueVariants());

    // The rows of one model agree on everything but the variant and the command, and exactly one of them
    // runs the choices that no row names; a model with a variant list uses the variant box.
    std::map<std::string_view, std::vector<const EconometricModel*>> rows;
    for (const EconometricModel& model : econometricModels()) rows[model.display].push_back(&model);
    for (const auto& [display, models] : rows) {
        int others = 0;
        for (const EconometricModel* model : models) {
            EXPECT_EQ(model->useBits, models.front()->useBits) << display;
            EXPECT_EQ(model->discreteAnova, models.front()->discreteAnova) << display;
            others += model->otherVariants ? 1 : 0;
        }
        EXPECT_EQ(others, 1) << display;
        EXPECT_EQ(models.front()->uses(ModelUse::Variant), !models.front()->variant.empty()) << display;
    }
}

TEST(ModelCatalogue, NamesItDoesNotHoldAreRefused) {
    for (const char* name : {"", "Select a Model", "anova", "Ordinary Least Squares ", "OLS"}) {
        EXPECT_EQ(findEconometricModel(name), nullptr) << name;
        EXPECT_EQ(findEconometricModel(name, "Poisson"), nullptr) << name;
        EXPECT_FALSE(econometricModelUses(name, ModelUse::Weights)) << name;
    }
    for (const char* word : {"", "ols", "NEGBIN", "Ordinary Least Squares"})
        EXPECT_EQ(findCommandWord(word), nullptr) << word;
}

// Each model enables the controls of what it uses and no others, whichever model was chosen before it
// (the interval model, chosen first, disables the dependent pop-up).
TEST_F(ModelCatalogueTest, EachModelEnablesTheControlsOfWhatItUses) {
    RegEconTimeSeriesViewController window;
    makeCurrent(testData());
    ControlBoard& c = window.controls();
    const auto choose = [&](const std::string& model) {
        c["dizoModelName"].selectTitle(model);
        window.setupDIZOEffectsModelAction();
    };
    for (const auto& [display, variants] : catalogueVariants()) {
        choose("Interval Regression");
        choose(display);
        const EconometricModel& model = *findEconometricModel(display);
        const auto expect = [&](const char* control, bool enabled) {
            EXPECT_EQ(c.at(control).enabled, enabled) << display << " " << control;
        };
        expect("dependentVariable", !model.uses(ModelUse::BoundVariables));
        expect("upperVariable", model.uses(ModelUse::BoundVariables));
        expect("upperValueField", model.uses(ModelUse::BoundValues));
        expect("weightBrowser", model.uses(ModelUse::Weights));
        expect("groupingEffectsBrowser", model.uses(ModelUse::Grouping));
        expect("countDistributionCombo", model.uses(ModelUse::Variant));
        expect("desiredQuantileCombo", model.uses(ModelUse::Quantile));
        if (model.uses(ModelUse::Variant)) {
            EXPECT_EQ(c.at("countDistributionCombo").items, variants) << display;
        }
    }
}
