#pragma once
// The regression analysis window's controller: the analyst picks a regression model by name, the
// dependent and independent variables, weight, denominator and censor variables and the validation
// settings, and runs the model on the current dataset.
//
// The generalized linear model with spline and the Tobit regression are fitted by the model front end
// instead of a learner: their runs fill a new model request from the window's controls, check what
// the model needs, build the model dataset and let the front end prepare and fit it, leaving the report in
// outputResults() and the outcome in fail().

#include "modelwindows/ModelWindowFamily.h"
#include "workspace/RowTable.h"

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

namespace norvatek {

class DynamicRegressionAnalysisController : public ModelWindowFamily {
public:
    explicit DynamicRegressionAnalysisController(ModelWindowServices services = {});
    ~DynamicRegressionAnalysisController() override;

    void awakeFromNib();
    // A data change: the model list of the format (least squares only for CSV data), the enabling of the
    // controls, the rows, the variable pop-ups and the browser.
    void newDataLoaded();

    // ---- Actions -----------------------------------------------------------------------------------------
    // Dependent, denominator and censor chosen: the weight goes back to its default and the browser offers
    // the variables not chosen for a role. A weight chosen keeps it.
    void selectDependent();
    void selectWeight();
    void selectDenominator();
    void selectCensor();
    // The browser by the selected column of the variable-selection group: 0 every variable not chosen
    // for a role, 1 as it stands, 2 the variables not selected in it; each time all of them selected.
    void refreshTable();
    void validationOptions();
    void chooseRegression();
    void interactionModel();
    // The run: the least-squares fit on CSV data (and for the least-squares models), the dispatcher
    // otherwise; start and end texts on the status line, the stop polled, the report under its header.
    void runRegression();
    // The variables selected in the browser; with none selected, after an alert, all of them.
    std::vector<std::string> getRegressionVariables();

    // ---- The dispatcher ------------------------------------------------------------------------------------
    // Runs the model `model` of the dispatcher (a learner evaluated by the harness, a row-by-row learner or
    // a direct fit): its report in outputResults(), fail() "YES" when it refused or failed.
    void regressionAnalysis(const std::string& dependent, std::vector<std::string> independent,
                            const std::string& model, double tolerance);
    // The option lists of the last dispatcher call.
    const std::vector<std::string>& regressionOptions() const { return m_regressionOptions; }
    const std::vector<std::string>& learnerOptions() const { return m_learnerOptions; }
    const std::vector<std::string>& nominalToBinaryOptions() const { return m_nominalToBinaryOptions; }

    // ---- Rows ------------------------------------------------------------------------------------------
    // The window's copy of the current dataset's rows (the formula road never replaces them).
    const std::shared_ptr<RowTable>& modelData() const { return m_modelData; }
    // A record edit on the rows: the value at (row, key) replaced; answers the value it held, which
    // undoes the edit (nothing for an unknown cell).
    std::optional<std::string> changeValue(std::size_t row, const std::string& key, std::string value);
    // Record insertion and removal on the rows (the least-squares road fits them): a record holds one text
    // per key, and is inserted before `index` (at most the row count; false otherwise). A removal answers
    // the record, which inserted at the same index undoes it (nothing for an index past the rows).
    bool insertObjectInStockDataAtIndex(std::vector<std::string> record, std::size_t index);
    std::optional<std::vector<std::string>> removeObjectFromStockDataAtIndex(std::size_t index);

    const std::optional<std::string>& zoridFormat() const { return m_zoridFormat; }
    const std::vector<std::string>& variableNames() const { return m_variableNames; }
    const std::string& currentModelName() const { return m_currentModelName; }
    // The pace estimators: display name and the code of the learner's estimator option, in list order.
    static const std::vector<std::pair<const char*, const char*>>& paceEstimators();

    // "Generalized Linear Model With Spline" and "Tobit Regression": `independent` is the caller's list of
    // independents, to which the runs append the censor (both) and the denominator (generalized linear).
    void runGeneralLinearModel(const std::string& dependent, std::vector<std::string>& independent,
                               const std::string& model, double tolerance);
    void runTobitRegressionModel(const std::string& dependent, std::vector<std::string>& independent,
                                 const std::string& model, double tolerance);

private:
    bool leastSquaresModel(const std::string& title) const;
    // The independents of a formula run: the formula's fixed effects (an "intercept" switches the
    // intercept box on) and the model dataset of them; nothing after the alert.
    std::optional<std::vector<std::string>> formulaIndependents(const std::string& dependent);
    void runModelRoad(const std::string& model, const std::string& dependent,
                      const std::vector<std::string>& independent);
    void runLeastSquaresRoad(const std::string& model, const std::string& dependent,
                             const std::vector<std::string>& independent);
    // The dispatcher's steps.
    bool appendValidationOptions();
    // "-s" with the seed field's text ("-s 7" when it is empty).
    std::string seedOption() const;
    void appendLearnerOptions(const std::string& model);
    bool runHarnessModel(const std::string& model);
    bool runStochasticGradientDescent();
    void runRidgeRegression(const std::string& dependent);
    void runIsotonicRegression(const std::string& dependent, const std::vector<std::string>& independent);
    // The prepared data of the direct fits: no rows without a dependent, missing values replaced, nominal
    // predictors as binary columns.
    std::shared_ptr<InstancesDataset> preparedData() const;
    std::string textOf(const std::string& control) const;
    std::optional<std::string> runsValue() const;

    // Model name and response into a new model request; false after the alert when there is no response.
    bool startSpecification(const std::string& dependent, const char* title, const char* text);
    // The role variable of a pop-up (denominator, censor) must be a numeric variable of the dataset.
    bool isNumericVariable(const std::string& name) const;
    void setControlEntries(LmeModelStructure& spec, bool readRuns);
    // Prepares the model dataset and fits it through the front end.
    void fitThroughFrontEnd(const std::string& dependent, const std::vector<std::string>& independent);

    platform::JsonValue m_regressionModelDict;
    std::optional<std::string> m_zoridFormat;
    std::vector<std::string> m_variableNames;
    std::shared_ptr<RowTable> m_modelData;
    bool m_appExistOrOldData = false;
    std::string m_currentModelName;
    std::string m_requirement;
    std::vector<std::string> m_regressionOptions, m_learnerOptions, m_nominalToBinaryOptions;
    // The profile of the model dataset's attributes.
    bool m_isClassNominal = false, m_isClassBinary = false;
    long m_nrBinary = 0, m_nrNominal = 0, m_nrNumeric = 0, m_nrDate = 0, m_totAttributes = 0, m_loss = 0;
    // False after a gradient descent whose epochs ended before its loss settled.
    bool m_descentConverged = true;
};

}  // namespace norvatek
