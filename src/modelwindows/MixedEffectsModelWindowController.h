#pragma once
// The mixed-effects model window: the analyst chooses the response, the fixed and random effects and the
// grouping factors (from the variable lists or as formulas with interaction terms), the iteration limits,
// EM or Newton-Raphson, maximum or restricted maximum likelihood and optional starting values, and fits a
// linear mixed-effects model on the current native-format dataset through the model front end. A CSV
// dataset disables the whole window.

#include "modelwindows/ModelWindowFamily.h"

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

namespace norvatek {

class MixedEffectsModelWindowController : public ModelWindowFamily {
public:
    explicit MixedEffectsModelWindowController(ModelWindowServices services = {});
    ~MixedEffectsModelWindowController() override;

    void awakeFromNib();
    void newDataLoaded();
    // The set-up after a data change; a run may follow at once.
    void setupMixedEffectsModel();
    // The select buttons: the all-variables selection joins the fixed, respectively the random effects.
    void fixedVariables();
    void randomVariables();
    // The run button: runs when the set-up stands; each run needs a new set-up or confirmation.
    void regressionMixedModels();

    const nlohmann::ordered_json& mixedEffectsModelDict() const { return m_mixedEffectsModelDict; }

private:
    void runMixedEffectsModel();
    bool specifyEffects(Lme& front, LmeModelStructure& spec);
    void specifyControls(LmeModelStructure& spec);
    bool prepareModelData(Lme& front, LmeModelStructure& spec);
    bool startingValuesFit(LmeModelStructure& spec);
    void refuse() { m_fail = "YES"; }

    platform::JsonValue m_mixedEffectsModelDict;
};

}  // namespace norvatek
