#pragma once
// The econometrics and time-series window: the analyst picks an econometric model by name (least squares,
// weighted least squares, ANOVA, logit, probit, tobit, count, logistic, interval, median and quantile
// regression), the response, regressors, weights, grouping (block) factors, bounds and control settings,
// confirms the set-up and runs the model on the current native-format dataset through the model front
// end, which hands it to the econometric engine. A CSV dataset disables the whole window.

#include "modelwindows/ModelWindowFamily.h"

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

namespace norvatek {

struct EconometricModel;

class RegEconTimeSeriesViewController : public ModelWindowFamily {
public:
    explicit RegEconTimeSeriesViewController(ModelWindowServices services = {});
    ~RegEconTimeSeriesViewController() override;

    // Controls and their first states; observes "DataDidChangeNotification".
    void awakeFromNib();
    // Every data change: the current dataset, and the set-up when it is in the native format.
    void newDataLoaded();
    // The set-up after a data change: model list, variable lists and pop-ups, default controls.
    void setupDIZOEffectsModel();
    // The model pop-up's action: the controls the chosen model uses are enabled.
    void setupDIZOEffectsModelAction();
    // The select buttons: the all-variables selection joins the regressors, respectively the weights.
    void regressorVariables();
    void weightVariables();
    // The run button: runs a confirmed set-up; each run needs a new confirmation.
    void regressionEconometricsModels();

    const nlohmann::ordered_json& dizoModelDict() const { return m_dizoModelDict; }

private:
    void enableModelControls(const EconometricModel& model);
    void runDIZORegressionModel();
    bool specifyBounds(LmeModelStructure& spec, const std::string& model);
    bool specifyEffects(Lme& front, LmeModelStructure& spec, const std::string& model);
    void specifyControls(LmeModelStructure& spec, const std::string& model);
    bool prepareModelData(Lme& front, LmeModelStructure& spec, const std::string& model);
    void refuse();
    std::optional<std::pair<std::string, std::string>> intervalBounds() const override;
    bool takesYesNoResponse() const override;

    platform::JsonValue m_dizoModelDict;
};

}  // namespace norvatek
