#include "modelwindows/DynamicRegressionAnalysisController.h"

#include "data/core/InstancesDataset.h"
#include "mixed/Lme.h"
#include "mixed/Messages.h"
#include "modelwindows/Messages.h"
#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "workspace/Notifications.h"

#include <fmt/printf.h>

#include <algorithm>

namespace norvatek {
namespace msg = modelwindowsmsg;
namespace {

constexpr const char* kSplineModel = "Generalized Linear Model With Spline";

// The spline degree of the spline box's item: none chosen is linear, an item beyond quartic 5.
std::int64_t splineDegree(const std::optional<std::string>& item) {
    if (!item || *item == "Linear") return 1;
    if (*item == "Quadratic") return 2;
    if (*item == "Cubic") return 3;
    if (*item == "Quartic") return 4;
    return 5;
}

// A tolerance field counts when it holds a number other than 0.
std::optional<double> toleranceOf(const std::string& text) {
    const auto value = platform::readNumber(text);
    if (!value || *value == 0.0) return std::nullopt;
    return value;
}

}  // namespace

DynamicRegressionAnalysisController::DynamicRegressionAnalysisController(ModelWindowServices services)
    : ModelWindowFamily(ModelWindowKind::Regression, std::move(services)) {
    awakeFromNib();
}

DynamicRegressionAnalysisController::~DynamicRegressionAnalysisController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void DynamicRegressionAnalysisController::awakeFromNib() {
    registerSharedControls();
    ControlBoard& c = controls();
    for (const char* name : {"modelSelectionPopup", "dependentVariablePopup", "weightPop", "denominatorPop", "censorPop",
                             "toleranceField", "gmToleranceField", "interceptButton"})
        c[name];
    c["familyPop"].setItems({"binomial", "cox", "gamma", "gaussian", "poisson"});
    c["familyPop"].selectIndex(0);
    c["linkPop"].setItems({"identity", "inverse", "logit", "logarithmic", "cox"});
    c["linkPop"].selectIndex(0);
    c["splineBox"].setItems({"Linear", "Quadratic", "Cubic", "Quartic"});
    c["splineBox"].enabled = false;
    c["maxIterationCombo"].setItems({"30", "50", "100", "200"});
    c["runsCombobox"].setItems({"10", "5", "20", "30", "50"});
    platform::NotificationCenter::defaultCenter().addObserver(
        this, notifications::kDataDidChange, [this](const platform::Notification&) { newDataLoaded(); });
}

void DynamicRegressionAnalysisController::newDataLoaded() {
    takeCurrentDataset();
}

bool DynamicRegressionAnalysisController::startSpecification(const std::string& dependent, const char* title,
                                                             const char* text) {
    // Every run starts from a new specification: nothing of an earlier run (a family, link or weight
    // reused by a Tobit run, an old tolerance) carries over.
    Lme& front = frontEndWithNewSpecification();
    LmeModelStructure& spec = *front.lmeModelStructure();
    spec.m_Model = controls()["modelSelectionPopup"].selectedTitle().value_or("");
    spec.response = dependent;
    if (!dependent.empty()) return true;
    m_fail = "YES";
    platform::alert(title, text);
    return false;
}

bool DynamicRegressionAnalysisController::isNumericVariable(const std::string& name) const {
    const auto attribute = m_instanceDataset ? m_instanceDataset->attributeName(name) : nullptr;
    return attribute && attribute->isNumeric();
}

void DynamicRegressionAnalysisController::setControlEntries(LmeModelStructure& spec, bool readRuns) {
    ControlBoard& c = controls();
    if (const auto tolerance = toleranceOf(c["toleranceField"].text)) spec.lme_Control.set("msTol", *tolerance);
    if (const auto tolerance = toleranceOf(c["gmToleranceField"].text)) spec.lme_Control.set("tolerance", *tolerance);
    if (const auto maxIter = platform::readNumber(c["maxIterationCombo"].value()))
        spec.lme_Control.set("maxIter", static_cast<std::int64_t>(*maxIter));
    if (readRuns)
        if (const auto runs = platform::readNumber(c["runsCombobox"].value()))
            spec.lme_Control.set("nsMaxIter", static_cast<std::int64_t>(*runs));
}

void DynamicRegressionAnalysisController::runGeneralLinearModel(const std::string& dependent,
                                                                std::vector<std::string>& independent,
                                                                const std::string& /*model*/, double /*tolerance*/) {
    if (!startSpecification(dependent, msg::kGeneralLinearNotRun, msg::kCheckGeneralLinear)) return;
    ControlBoard& c = controls();
    LmeModelStructure& spec = *m_lmeModel->lmeModelStructure();
    spec.smoothSpline = splineDegree(c["splineBox"].selectedTitle());
    spec.family = c["familyPop"].selectedTitle().value_or("");
    spec.link = c["linkPop"].selectedTitle().value_or("");
    spec.weights = c["weightPop"].selectedTitle().value_or(msg::kDefaultWeight);
    spec.fixed_Effects = makeTextList(independent);

    spec.denominator = msg::kNoDenominator;
    if (spec.family == "binomial") {
        const std::string denominator = c["denominatorPop"].selectedTitle().value_or("");
        if (!denominator.empty() && denominator != msg::kNoDenominator) {
            if (!isNumericVariable(denominator)) {
                m_fail = "YES";
                platform::alert(msg::kGeneralLinearNotRun, msg::kBinomialDenominator);
                return;
            }
            spec.denominator = denominator;
        }
    }
    spec.censor = msg::kNoCensor;
    if (spec.family == "cox") {
        const std::string censor = c["censorPop"].selectedTitle().value_or("");
        if (censor.empty() || censor == msg::kNoCensor) {
            m_fail = "YES";
            platform::alert(msg::kGeneralLinearNotRun, msg::kCoxCensor);
            return;
        }
        if (!isNumericVariable(censor)) {
            m_fail = "YES";
            platform::alert(msg::kGeneralLinearNotRun, msg::kCoxNumericCensor);
            return;
        }
        spec.censor = censor;
    }
    setControlEntries(spec, true);
    clearOutput();
    independent.push_back(*spec.censor);
    independent.push_back(*spec.denominator);
    fitThroughFrontEnd(dependent, independent);
}

void DynamicRegressionAnalysisController::runTobitRegressionModel(const std::string& dependent,
                                                                  std::vector<std::string>& independent,
                                                                  const std::string& /*model*/, double /*tolerance*/) {
    if (!startSpecification(dependent, msg::kTobitNotRun, msg::kCheckTobit)) return;
    ControlBoard& c = controls();
    LmeModelStructure& spec = *m_lmeModel->lmeModelStructure();
    spec.weights = c["weightPop"].selectedTitle().value_or(msg::kDefaultWeight);
    spec.fixed_Effects = makeTextList(independent);
    const std::string censor = c["censorPop"].selectedTitle().value_or("");
    if (censor.empty() || censor == msg::kNoCensor) {
        m_fail = "YES";
        platform::alert(msg::kTobitCensorTitle, msg::kTobitCensor);
        return;
    }
    if (!isNumericVariable(censor)) {
        m_fail = "YES";
        platform::alert(msg::kTobitNumericCensorTitle, msg::kTobitNumericCensor);
        return;
    }
    spec.censor = censor;
    independent.push_back(censor);
    setControlEntries(spec, false);
    clearOutput();
    fitThroughFrontEnd(dependent, independent);
}

void DynamicRegressionAnalysisController::fitThroughFrontEnd(const std::string& dependent,
                                                             const std::vector<std::string>& independent) {
    Lme& front = *m_lmeModel;
    LmeModelStructure& spec = *front.lmeModelStructure();
    outputResultsBuffer() = "\n";
    m_instanceModelDataset = newStructure(dependent, distinct(independent));
    if (!m_instanceModelDataset) {
        m_fail = "YES";
        return;
    }
    front.buildClassifier(*m_instanceModelDataset, "General Linear Model");
    m_instanceModelDataset.reset();

    // The predictors of the prepared data: a nominal predictor becomes its indicator columns; the
    // response, censor, denominator and weight columns stay out unless they are predictors too.
    const std::vector<std::string> fixed = *spec.fixed_Effects;
    *spec.fixed_Effects = designColumns(*front.m_TransformedData(), fixed, fixed);
    if (controls()["interceptButton"].on &&
        std::find(independent.begin(), independent.end(), kIntercept) == independent.end())
        spec.fixed_Effects->push_back(kIntercept);

    front.glm_formula(m_fail);
    const std::string& report = *front.outputResults();
    // The front end says so when it fitted nothing for this model: that is a failure, never a result.
    if (report == fmt::sprintf(mixedmsg::kNotFittedHere, spec.m_Model.value_or(""))) m_fail = "YES";
    outputResultsBuffer() += report;
}

}  // namespace norvatek
