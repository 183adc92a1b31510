#pragma once
// The regression analysis window's controller: the analyst picks a regression model by name, the
// dependent and independent variables, weight, denominator and censor variables and the validation
// settings, and runs the model on the current dataset.
//
// The generalized linear model with spline and the Tobit regression are fitted by the model front end
// instead of a learner: their runs fill a new model specification from the window's controls, check what
// the model needs, build the model dataset and let the front end prepare and fit it, leaving the report in
// outputResults() and the outcome in fail().

#include "modelwindows/ModelWindowFamily.h"

namespace norvatek {

class DynamicRegressionAnalysisController : public ModelWindowFamily {
public:
    explicit DynamicRegressionAnalysisController(ModelWindowServices services = {});
    ~DynamicRegressionAnalysisController() override;

    void awakeFromNib();
    void newDataLoaded();

    // "Generalized Linear Model With Spline" and "Tobit Regression": `independent` is the caller's list of
    // independents, to which the runs append the censor (both) and the denominator (generalized linear).
    void runGeneralLinearModel(const std::string& dependent, std::vector<std::string>& independent,
                               const std::string& model, double tolerance);
    void runTobitRegressionModel(const std::string& dependent, std::vector<std::string>& independent,
                                 const std::string& model, double tolerance);

private:
    // Model name and response into a new specification; false after the alert when there is no response.
    bool startSpecification(const std::string& dependent, const char* title, const char* text);
    // The role variable of a pop-up (denominator, censor) must be a numeric variable of the dataset.
    bool isNumericVariable(const std::string& name) const;
    void setControlEntries(LmeModelStructure& spec, bool readRuns);
    // Prepares the model dataset and fits it through the front end.
    void fitThroughFrontEnd(const std::string& dependent, const std::vector<std::string>& independent);
};

}  // namespace norvatek
