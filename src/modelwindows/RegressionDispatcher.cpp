// The regression window's model road: a model title becomes a learner evaluated by the harness, a learner
// trained row by row, or a direct fit whose report the window writes itself.

#include "modelwindows/DynamicRegressionAnalysisController.h"

#include "classifiers/functions/FunctionsClasses.h"
#include "bigdata/ZoridClassifierMapTask.h"
#include "classifiers/functions/SGD.h"
#include "filters/ReservoirSample.h"
#include "classifiers/regression/LeastMedianLinearRegression.h"
#include "classifiers/regression/LinearRegression.h"
#include "classifiers/regression/LinearRidgeRegression.h"
#include "classifiers/regression/LogisticRegression.h"
#include "classifiers/regression/MultinomialLogisticRegression.h"
#include "classifiers/regression/MultipleIsotonicRegression.h"
#include "classifiers/regression/PaceRegression.h"
#include "classifiers/regression/RegressionClasses.h"
#include "data/core/InstancesDataset.h"
#include "filters/Filter.h"
#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "matrix/LimitedPivotQR.h"
#include "matrix/Matrix.h"
#include "matrix/Messages.h"
#include "modelwindows/Messages.h"
#include "platform/Alert.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"
#include "workspace/ResultsText.h"

#include <fmt/printf.h>

#include <cmath>
#include <filesystem>

namespace norvatek {
namespace msg = modelwindowsmsg;
namespace {

// Both titles are compared letter for letter with the text the model control gives, and they are
// tested before a model dataset is built, so a changed title would drop its model into the learner
// road and end at the not-implemented alert.
constexpr const char* kSpline = "Generalized Linear Model With Spline";
constexpr const char* kTobit = "Tobit Regression";

// Tests the type code itself, so the counting loop in regressionAnalysis can tally dates apart
// from plain numbers.
bool isPlainNumeric(const AttributeProperties& attribute) {
    return attribute.type() == AttributeProperties::NUMERIC;
}

// The filter gets a copy of the options, so the list held by the window stays as it was, whatever
// setOptions does to the vector it is handed.
std::shared_ptr<NominalToBinary> nominalToBinary(const std::vector<std::string>& options) {
    auto filter = std::make_shared<NominalToBinary>();
    std::vector<std::string> copy = options;
    filter->setOptions(copy);
    return filter;
}

}  // namespace

// A control the board does not hold reads as empty text, the same as a blank field. Callers take
// empty to mean "use the default", so the two cases need no separate handling.
std::string DynamicRegressionAnalysisController::textOf(const std::string& control) const {
    return controls().contains(control) ? controls().at(control).text : std::string();
}

// Answers nothing both for an absent box and for an empty one, and each caller supplies its own
// default: 10 folds, or 50, 30 or -1 for a learner. One box can serve two options in a single run:
// with cross-validation and Logistic Regression a value of 20 gives "-x 20" to the evaluation and
// "-M 20" to the learner.
std::optional<std::string> DynamicRegressionAnalysisController::runsValue() const {
    if (!controls().contains("runsCombobox")) return std::nullopt;
    std::string value = controls().at("runsCombobox").comboValue();
    if (value.empty()) return std::nullopt;
    return value;
}

// Spline and tobit leave early for their own methods. The other titles share one road: build the
// model dataset, count the predictor types, test what the model requires, settle the validation,
// ask for confirmation, then assemble the option lists and run. The outcome is left in m_fail and
// m_runCancelled rather than returned.
void DynamicRegressionAnalysisController::regressionAnalysis(const std::string& dependent,
                                                             std::vector<std::string> independent,
                                                             const std::string& model, double tolerance) {
    ControlBoard& c = controls();
    if (model == msg::kSelectAModel) {
        m_fail = "YES";
        platform::alert(msg::kNoModelSelected, msg::kSelectModelFirst, {"Cancel"});
        return;
    }
    if (model == kSpline) {
        runGeneralLinearModel(dependent, independent, model, tolerance);
        return;
    }
    if (model == kTobit) {
        runTobitRegressionModel(dependent, independent, model, tolerance);
        return;
    }

    // The evaluation copies the learners through the archive, which knows them once registered.
    registerRegressionClasses();
    registerFunctionsClasses();
    // The rest of the run, preparedData included, works on this member, so it must be set before a
    // runner is called. A null answer ends the run as failed.
    m_instanceModelDataset = newStructure(dependent, independent);
    if (!m_instanceModelDataset) {
        m_fail = "YES";
        return;
    }
    InstancesDataset& data = *m_instanceModelDataset;
    // These are members and still hold the previous run's counts, so they are cleared before the
    // loop adds to them.
    m_isClassNominal = m_isClassBinary = false;
    m_nrBinary = m_nrNominal = m_nrNumeric = m_nrDate = m_totAttributes = 0;
    // The dependent variable sets the class flags and is left out of the counts. A two-valued
    // nominal predictor is counted as binary and as nominal, so sums set against m_totAttributes
    // must leave m_nrBinary out. One yes/no, one three-level, two numeric and one text predictor
    // give binary 1, nominal 2, numeric 2 and a total of 5; Pace then finds 4 against 5 and
    // refuses.
    for (const auto& attribute : data.enumerateAttributes()) {
        if (attribute->index() == data.classIndex()) {
            m_isClassNominal = attribute->isNominal();
            m_isClassBinary = m_isClassNominal && attribute->numValues() == 2;
            continue;
        }
        ++m_totAttributes;
        if (attribute->isNominal() && attribute->numValues() == 2) ++m_nrBinary;
        if (attribute->isNominal())
            ++m_nrNominal;
        else if (isPlainNumeric(*attribute))
            ++m_nrNumeric;
        else if (attribute->isDate())
            ++m_nrDate;
    }
    const auto classAttribute = data.classAttribute();
    const bool classNumeric = classAttribute && classAttribute->isNumeric();

    m_regressionOptions.clear();
    m_learnerOptions.clear();
    m_nominalToBinaryOptions.clear();
    m_requirement = model;
    bool refused = false;
    // The message is stored whether or not the test fails, because the confirmation shows it as
    // well as the refusal. A failure is only noted here; the alert waits until the validation
    // choice is settled.
    const auto require = [&](const char* message, bool fails) {
        m_requirement = fmt::sprintf(message, model);
        if (fails) refused = true;
    };
    if (model == "Robust Regression") {
        // Row 3 is what appendValidationOptions turns into "-no-cv". The row has to be set before
        // that call, or the user's earlier choice would go into the options.
        c["validationMatrix"].selectIndex(3);
        require(msg::kRequiresNumericDependent, m_isClassNominal);
    }
    if (model == "Pace Regression") {
        c["validationMatrix"].selectIndex(3);
        // Nominal predictors reach the learner as binary columns and numeric ones as they stand, so only a
        // predictor that is neither (a text) stops it.
        require(msg::kRequiresBinaryPredictors, m_nrNumeric + m_nrNominal + m_nrDate != m_totAttributes);
    }
    if (model == "Stochastic Gradient Descent") {
        c["validationMatrix"].selectIndex(3);
        require(msg::kRequiresNumericOrNominalPredictors, m_nrNumeric + m_nrNominal != m_totAttributes);
        // With nothing selected the loss counts as 0. Losses 2 to 4 ask for a numeric dependent
        // variable, the others for a nominal one with exactly two values.
        m_loss = static_cast<long>(c["selectionMethodCombo"].selected.value_or(0));
        if (m_loss >= 2 && m_loss <= 4)
            require(msg::kRequiresNumericDependentSgd, !classNumeric);
        else
            require(msg::kRequiresBinaryDependentSgd, !m_isClassBinary);
    }
    if (model == "Logistic Regression") require(msg::kRequiresNominalOrDateDependent, !m_isClassNominal);
    if (model == "Simple Logistic Regression") require(msg::kRequiresNominalDependent, !m_isClassNominal);
    if (model == "Linear Regression") require(msg::kRequiresNumericOrDateDependentLinear, m_isClassNominal);

    // Set this early, it covers the returns below: a refusal, a cancel, a failed run and a stop
    // thrown out of a runner leave "YES" without setting it themselves.
    m_fail = "YES";  // until a model is fitted
    if (!appendValidationOptions()) return;
    if (refused) {
        platform::alert(msg::kFailedRequirements, m_requirement);
        return;
    }
    // The answer is the index of the button pressed, so 0 is Cancel. A cancel sets its own flag,
    // which tells it apart from a failed run.
    if (platform::alert(msg::kModelAndVariableSelection, fmt::sprintf(msg::kConfirmNote, m_requirement),
                        {"Cancel", "Ok"}) == 0) {
        m_runCancelled = true;
        return;
    }

    // These follow the validation options already in the list, and the "--" pushed below closes
    // it. An option for the evaluation itself belongs before that mark.
    m_regressionOptions.insert(m_regressionOptions.end(), {"-i", "-k", "-p first-last"});
    // The type is read from the loaded dataset by name, not from the model dataset. Without a
    // loaded dataset, or when the name is not found there, the distribution option is left out.
    const auto current = m_instanceDataset ? m_instanceDataset->attributeName(dependent) : nullptr;
    if (current && current->isNominal()) m_regressionOptions.emplace_back("-distribution");
    m_regressionOptions.push_back(fmt::sprintf("-c %ld", data.classIndex()));
    m_regressionOptions.emplace_back("--");
    m_nominalToBinaryOptions = {"-N", "--"};
    // This goes in before appendLearnerOptions, which ends the list with "--" for four of the
    // models; added afterwards it would stand behind that mark.
    if (c["debugButton"].on) m_learnerOptions.emplace_back("-D");
    appendLearnerOptions(model);

    // The ridge and isotonic runners write their report and set m_fail themselves, while the other
    // two answer true or false and m_fail is set here. A title that matches none of them gets the
    // alert and leaves m_fail at "YES".
    if (model == "Ridge Regression") {
        runRidgeRegression(dependent);
    } else if (model == "Isotonic Regression") {
        runIsotonicRegression(dependent, independent);
    } else if (model == "Stochastic Gradient Descent") {
        if (runStochasticGradientDescent()) m_fail = "NO";
    } else if (model == "Linear Regression" || model == "Robust Regression" || model == "Logistic Regression" ||
               model == "Simple Logistic Regression" || model == "Pace Regression") {
        if (runHarnessModel(model)) m_fail = "NO";
    } else {
        platform::alert(fmt::sprintf(msg::kNotYetImplemented, model), model);
    }
}

// A blank seed field gives "-s 7", so repeated runs with the field left blank use the same seed.
std::string DynamicRegressionAnalysisController::seedOption() const {
    const std::string seed = textOf("seedField");
    return "-s " + (seed.empty() ? std::string("7") : seed);
}

// Turns the chosen validation row into options for the evaluation. False means the run must stop:
// m_runCancelled is set if the user backed out, and left alone if the validation file was missing.
// No selection counts as row 3.
bool DynamicRegressionAnalysisController::appendValidationOptions() {
    ControlBoard& c = controls();
    switch (c["validationMatrix"].selected.value_or(3)) {
        case 0: {
            const std::string split = textOf("pctSplit");
            m_regressionOptions.push_back("-split-percentage " + (split.empty() ? std::string("67") : split));
            // The split's shuffle draws from the seed the window shows, so that the same settings give the
            // same training rows (and model) twice.
            if (c["preserveOrderButton"].on)
                m_regressionOptions.emplace_back("-preserve-order");
            else
                m_regressionOptions.push_back(seedOption());
            return true;
        }
        case 1: {
            m_regressionOptions.push_back(seedOption());
            m_regressionOptions.push_back("-x " + runsValue().value_or("10"));
            return true;
        }
        case 2: {
            // Button 0 goes on to the file panel, 1 does without a file and uses "-cv" with the
            // seed, and 2 cancels the run.
            const int answer = platform::alert(msg::kSupplyValidation, msg::kSupplyValidationInfo,
                                               {"Ok", "Continue", "Cancel"});
            if (answer == 2) {
                m_runCancelled = true;
                return false;
            }
            if (answer == 1) {
                m_regressionOptions.emplace_back("-cv");
                m_regressionOptions.push_back(seedOption());  // the folds' shuffle too
                return true;
            }
            // Without a file service a default result stands in and goes through the same outcome
            // tests as a real answer.
            const OpenPanelResult chosen = services().openFile ? services().openFile() : OpenPanelResult{};
            if (chosen.outcome == OpenPanelResult::Outcome::Cancelled) {
                platform::alert(msg::kChoseToCancel, msg::kChoseToCancelInfo);
                m_runCancelled = true;
                return false;
            }
            if (chosen.outcome != OpenPanelResult::Outcome::Chosen) {
                platform::alert(msg::kMissingModelData, msg::kMissingModelDataInfo);
                return false;
            }
            // The file just chosen is the one that must exist.
            std::error_code error;
            // With the error argument the file system reports trouble as false instead of
            // throwing, so a path that cannot be examined ends in the alert below like one that
            // does not exist.
            if (chosen.path.empty() || !std::filesystem::is_regular_file(chosen.path, error)) {
                platform::alert(msg::kMissingModelDataBang, msg::kEnterModelDataPath, {"Ok", "Cancel"});
                return false;
            }
            // The window shows the path only once it has passed the check, so a rejected choice
            // does not replace the one displayed.
            c["validationFilePath"].text = chosen.path;
            m_regressionOptions.push_back("-T " + chosen.path);
            return true;
        }
        default:
            m_regressionOptions.emplace_back("-no-cv");
            return true;
    }
}

// Builds the learner's own option list from the controls. Field text is passed on as typed, with a
// default where it is blank. Ridge and isotonic regression match no branch, since their runners
// read the controls directly.
void DynamicRegressionAnalysisController::appendLearnerOptions(const std::string& model) {
    ControlBoard& c = controls();
    auto& options = m_learnerOptions;
    const std::string tolerance = textOf("toleranceField");
    const std::string method = c["selectionMethodCombo"].comboValue();
    const std::size_t row = c["validationMatrix"].selected.value_or(3);
    if (model == "Linear Regression") {
        // "None" gives "-S 1" and "Greedy" gives "-S 2"; other text, an empty box included, gives
        // "-S 0".
        const long selection = method == "None" ? 1 : method == "Greedy" ? 2 : 0;
        options.push_back(fmt::sprintf("-S %ld", selection));
        options.push_back("-R " + (tolerance.empty() ? std::string("1e-08") : tolerance));
        if (c["collinearityCheckBox"].on) options.emplace_back("-C");
        options.emplace_back("--");
    } else if (model == "Robust Regression") {
        // The subsample size stays the learner's own: a subsample of every row is no robust fit.
        const std::string seed = textOf("seedField");
        // The same seed field as in seedOption, but blank means 0 here and not 7.
        options.push_back("-G " + (seed.empty() ? std::string("0") : seed));
        options.emplace_back("--");
    } else if (model == "Logistic Regression") {
        options.push_back("-M " + runsValue().value_or("-1"));
        // Left out when the field is blank, so the learner keeps its own value. Linear regression,
        // by contrast, is sent an explicit 1e-08.
        if (!tolerance.empty()) options.push_back("-R " + tolerance);
        options.emplace_back("--");
    } else if (model == "Simple Logistic Regression") {
        // The validation row also decides how the number of iterations is set. Row 1 sends the box
        // as "-M" and row 2 as "-H". Rows 0 and 3 send "-S", "-I" and "-P", and row 3 adds "-A".
        // With an empty box row 0 gives "-S", "-I 30", "-P".
        if (row == 1) {
            options.push_back("-M " + runsValue().value_or("50"));
        } else if (row == 2) {
            options.push_back("-H " + runsValue().value_or("30"));
        } else {
            options.emplace_back("-S");
            options.push_back("-I " + runsValue().value_or("30"));
            options.emplace_back("-P");
            if (row == 3) options.emplace_back("-A");
        }
        options.emplace_back("-W 0");
        options.emplace_back("--");
    } else if (model == "Pace Regression") {
        // "eb" stays in force when the method box is empty or holds a name that is not among the
        // estimators.
        std::string code = "eb";
        for (const auto& [name, estimator] : paceEstimators())
            if (method == name) code = estimator;
        options.push_back("-E " + code);
        // The letter depends on the learner: "-S" carries the tolerance here but the selection
        // method in linear regression. A blank field gives "-S 20.000000".
        options.push_back(tolerance.empty() ? fmt::sprintf("-S %lf", 20.0) : "-S " + tolerance);
    } else if (model == "Stochastic Gradient Descent") {
        // m_loss was set in regressionAnalysis during the requirement checks. It is sent only when
        // a loss is actually selected; otherwise the learner keeps its own.
        if (c["selectionMethodCombo"].selected) options.push_back(fmt::sprintf("-F %ld", m_loss));
        options.push_back("-E " + runsValue().value_or("30"));
        const std::string rate = textOf("learningRateField");
        options.push_back("-L " + (rate.empty() ? std::string("0.01") : rate));
        options.push_back("-R " + (tolerance.empty() ? std::string("0.0001") : tolerance));
        // These two flags work in reverse: each is sent when its box is off, to turn the step off
        // in the learner. runStochasticGradientDescent counts on this for missing values.
        if (!c["normalizeButton"].on) options.emplace_back("-N");
        if (!c["replaceMissingButton"].on) options.emplace_back("-M");
    }
}

// Sets up the learner for one title, runs it through the evaluation and keeps the report. The last
// branch takes every title not named before it, so a new model needs its own branch here as well
// as in the dispatcher. False leaves m_fail at "YES".
bool DynamicRegressionAnalysisController::runHarnessModel(const std::string& model) {
    ControlBoard& c = controls();
    auto data = m_instanceModelDataset;
    const auto classAttribute = data->classAttribute();
    std::vector<std::string> learnerOptions = m_learnerOptions;
    std::string report;
    if (model == "Linear Regression") {
        LinearRegression learner;
        learner.turnChecksOn();
        learner.setM_TransformFilter(*nominalToBinary(m_nominalToBinaryOptions));
        // A nominal dependent variable was refused before this point, so what changes here is
        // another type, such as a date, which the learner is to treat as plain numbers.
        classAttribute->setType(AttributeProperties::NUMERIC);
        learner.setM_Intercept(c["interceptButton"].on);
        learner.setOptions(learnerOptions);
        report = learner.runClassifier(learner, data, m_regressionOptions);
    } else if (model == "Robust Regression") {
        LeastMedianLinearRegression learner;
        learner.setOptions(learnerOptions);
        learner.setM_TransformFilter(nominalToBinary(m_nominalToBinaryOptions));
        classAttribute->setType(AttributeProperties::NUMERIC);
        report = learner.runClassifier(learner, data, m_regressionOptions);
    } else if (model == "Logistic Regression") {
        MultinomialLogisticRegression learner;
        auto filter = std::make_shared<NominalToBinary>();
        learner.setM_NominalToBinary(filter);
        learner.setOptions(learnerOptions);
        std::vector<std::string> filterOptions = m_nominalToBinaryOptions;
        filter->setOptions(filterOptions);
        filter->setInputFormat(*data);
        learner.setM_ReplaceMissingValues(std::make_shared<ReplaceMissingValues>());
        learner.setM_Intercept(c["interceptButton"].on);
        report = learner.runClassifier(learner, data, m_regressionOptions);
        // Added only to a report that exists. Appended to an empty one, it would hide the failure
        // from the test at the end.
        if (!report.empty()) report += learner.getM_OutputView();
    } else if (model == "Simple Logistic Regression") {
        LogisticRegression learner;
        learner.setM_NominalToBinary(nominalToBinary(m_nominalToBinaryOptions));
        learner.setOptions(learnerOptions);
        report = learner.runClassifier(learner, data, m_regressionOptions);
    } else {  // pace regression
        // The Pace requirement in regressionAnalysis looks at the predictors alone, so a nominal
        // dependent variable has to be stopped here.
        if (classAttribute->isNominal()) {
            platform::alert(fmt::sprintf(msg::kNominalNotAppropriate, model), msg::kSelectAnotherModel);
            return false;
        }
        // This comes before preparedData, which copies the model dataset, so that the copy is
        // taken with the type already set.
        classAttribute->setType(AttributeProperties::NUMERIC);
        const auto prepared = preparedData();
        if (!prepared) return false;
        PaceRegression learner;
        learner.setM_NominalToBinary(std::make_shared<NominalToBinary>());
        learner.setM_ReplaceMissingValues(std::make_shared<ReplaceMissingValues>());
        learner.setOptions(learnerOptions);
        std::vector<std::string> filterOptions = m_nominalToBinaryOptions;
        learner.getM_NominalToBinary()->setOptions(filterOptions);
        report = learner.runClassifier(learner, prepared, m_regressionOptions);
    }
    // An evaluation that gave no report has failed (the harness said why).
    if (report.empty()) return false;
    // This replaces what the buffer held, whereas the ridge and isotonic reports are appended to
    // it.
    outputResultsBuffer() = std::move(report);
    return true;
}

// Trains on a copy, so the rows dropped for a missing dependent value stay in the model dataset.
// It answers false, with the results buffer untouched, when a filter, the set-up or the training
// fails.
bool DynamicRegressionAnalysisController::runStochasticGradientDescent() {
    auto data = m_instanceModelDataset->copy();
    data->deleteWithMissingClass();
    // Missing values are filled in one place only. With the box on the learner does it, since no
    // "-M" was sent; with it off the learner is told not to, and the rows are filled here first.
    if (!controls()["replaceMissingButton"].on) {
        ReplaceMissingValues replace;
        replace.setInputFormat(*data);
        data = Filter::useFilter(*data, replace);
        if (!data) return false;
    }
    auto learner = std::make_shared<SGD>();
    std::vector<std::string> options = m_learnerOptions;
    learner->setOptions(options);
    // Every row goes through the classifier map task, which trains the learner on them all at the end: the
    // window's epochs and its normalize box reach the learner so. Streamed from an empty header, the
    // learner took each row once and could normalize nothing.
    ZoridClassifierMapTask task;
    task.setForceBatchLearningForUpdateableClassifiers(true);
    if (const auto& reservoir = task.m_reservoirSample()) reservoir->setInputFormat(*data);
    task.setClassifier(learner);
    // Set-up gets a dataset with the same attributes and room for no rows; the rows themselves
    // follow one at a time through processInstance.
    if (!task.setup(*InstancesDataset::createFrom(*data, 0))) return false;
    for (long i = 0; i < data->numInstances(); ++i) {
        // The mask is zero at rows 0, 1024, 2048 and so on, which keeps the polling cheap on long
        // data. The exception leaves before the buffer is written, so a stopped run shows no part
        // of a report.
        if ((i & 1023) == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
        task.processInstance(*data->instance(i));
    }
    if (!task.finalizeTask()) return false;
    // A descent whose loss grew (or whose weights left the finite numbers) is no model: the learner has said
    // why, and nothing is reported.
    if (task.getClassifier()->trainingFailed()) return false;
    outputResultsBuffer() = task.getClassifier()->toString().value_or("");
    m_descentConverged = learner->converged();
    // A descent that used up its epochs is still reported as a model, with a note added. The note
    // gives the last loss and then the one before it: losses of 0.5, 0.41 and 0.4 show 0.4 and
    // 0.41. A dash stands for a loss that does not exist.
    if (!m_descentConverged) {
        const auto& losses = learner->epochLosses();
        const auto shown = [](double value) { return fmt::format("{:g}", value); };
        outputResultsBuffer() += fmt::sprintf(msg::kDescentNotConverged, learner->getEpochs(),
                                              losses.empty() ? std::string("-") : shown(losses.back()),
                                              losses.size() < 2 ? std::string("-") : shown(losses[losses.size() - 2]));
    }
    return true;
}

// The common preparation for the ridge, isotonic and Pace fits. Rows without a dependent value go
// first, so they have no part in the replacement values; then the gaps are filled, and last the
// nominal predictors become binary columns. The answer is null when a filter fails, and callers
// must test for it.
std::shared_ptr<InstancesDataset> DynamicRegressionAnalysisController::preparedData() const {
    auto data = m_instanceModelDataset->copy();
    data->deleteWithMissingClass();
    ReplaceMissingValues replace;
    replace.setInputFormat(*data);
    data = Filter::useFilter(*data, replace);
    if (!data) return nullptr;
    const auto binary = nominalToBinary(m_nominalToBinaryOptions);
    binary->setInputFormat(*data);
    return Filter::useFilter(*data, *binary);
}

namespace {

// The design of a direct fit: the predictors of each prepared row, its dependent value and its weight.
struct Design {
    // Rows of X, y and w belong together, and column k of X is the predictor in names[k]. Code
    // that removes a column must remove its name too.
    Matrix X, y;
    std::vector<double> w;
    std::vector<std::string> names;
};

// The dependent variable is skipped, so columns of X and attribute indices can differ. With three
// attributes and the dependent one at index 1, the predictors are 0 and 2, and column 1 of X holds
// attribute 2.
Design designOf(const InstancesDataset& prepared) {
    const long n = prepared.numInstances();
    const long classIndex = prepared.classIndex();
    Design design;
    std::vector<long> predictors;
    for (const auto& attribute : prepared.enumerateAttributes())
        if (attribute->index() != classIndex) {
            predictors.push_back(attribute->index());
            design.names.push_back(attribute->name());
        }
    design.X = Matrix(n, static_cast<long>(predictors.size()));
    design.y = Matrix(n, 1);
    for (long i = 0; i < n; ++i) {
        const Instance& row = *prepared.instance(i);
        for (std::size_t k = 0; k < predictors.size(); ++k)
            design.X.set(i, static_cast<long>(k), row.valueIndex(predictors[k]));
        design.y.set(i, 0, row.valueIndex(classIndex));
        design.w.push_back(row.weight());
    }
    return design;
}

// Leaves out of the design (X, its centred copy Xc, the column means and the names) every column exactly
// collinear with earlier ones in the rows that count (positive weight), taken as the fit takes them: centred
// when the fit has a constant. Answers the names left out, in the order met.
std::vector<std::string> dropAliasedColumns(Design& d, Matrix& Xc, std::vector<double>& xMean) {
    const long n = Xc.getRowDimension();
    const long p = Xc.getColumnDimension();
    const std::vector<long> aliased = aliasedColumnsOf(Xc, d.w.data());
    // Without collinear columns the design, the centred copy and the means are left untouched.
    if (aliased.empty()) return {};
    // One list of kept columns cuts X, Xc, the names and the means alike, so position k still
    // means the same predictor in all four. With four columns and column 2 aliased, 0, 1 and 3 are
    // kept and old column 3 becomes column 2. The caller must read the number of columns again.
    std::vector<long> kept;
    for (long k = 0; k < p; ++k)
        if (std::find(aliased.begin(), aliased.end(), k) == aliased.end()) kept.push_back(k);
    d.X = d.X.getMatrix(0, n - 1, kept);
    Xc = Xc.getMatrix(0, n - 1, kept);
    std::vector<std::string> omitted, names;
    std::vector<double> means;
    for (const long k : aliased) omitted.push_back(d.names[static_cast<std::size_t>(k)]);
    for (const long k : kept) {
        names.push_back(d.names[static_cast<std::size_t>(k)]);
        means.push_back(xMean[static_cast<std::size_t>(k)]);
    }
    d.names = std::move(names);
    xMean = std::move(means);
    return omitted;
}

}  // namespace

// Fits on centred data, then computes predictions, sums of squares and the table from the original
// values. The early returns write nothing to the results buffer and leave m_fail at "YES", which
// turns to "NO" only once the whole report is written.
void DynamicRegressionAnalysisController::runRidgeRegression(const std::string& dependent) {
    const auto prepared = preparedData();
    if (!prepared || prepared->numInstances() == 0) {
        platform::alert(fmt::sprintf(msg::kRunFailed, "Ridge Regression"), msg::kCheckDataSet);
        return;
    }
    const std::string text = textOf("toleranceField");
    // A blank field gives a ridge of 0.00001, while text that cannot be read as a number gives 0.
    const double ridge = text.empty() ? 0.00001 : platform::readNumber(text, platform::NumberRule::Whole).value_or(0.0);
    const bool intercept = controls()["interceptButton"].on;
    Design d = designOf(*prepared);
    const long n = d.X.getRowDimension();
    double sw = 0.0;
    for (double w : d.w) sw += w;

    // With the intercept box on, the fit is made on the weighted-centred data and the constant restores
    // the means; off, the line goes through the origin and the sums of squares are not centred.
    long p = static_cast<long>(d.names.size());
    // Without the intercept the means stay at zero, so the centring below changes nothing and both
    // cases can share the same code.
    std::vector<double> xMean(p, 0.0);
    double yMean = 0.0;
    // The weight test keeps the means from being divided by zero. Weights 1 and 3 with values 2
    // and 6 give 2/4 + 18/4 = 5.
    if (intercept && sw > 0) {
        for (long i = 0; i < n; ++i) {
            yMean += d.w[i] * d.y.get(i, 0) / sw;
            for (long k = 0; k < p; ++k) xMean[k] += d.w[i] * d.X.get(i, k) / sw;
        }
    }
    // Only the copies are centred. d.X and d.y keep the original values, which the predictions and
    // the report need.
    Matrix Xc = d.X, yc = d.y;
    for (long i = 0; i < n; ++i) {
        yc.set(i, 0, d.y.get(i, 0) - yMean);
        for (long k = 0; k < p; ++k) Xc.set(i, k, d.X.get(i, k) - xMean[k]);
    }
    // A column that copies earlier ones adds nothing the others do not fit: it is left out, as a least-squares
    // fit leaves it, and the report names it; the fit and its degrees of freedom are those without it.
    const std::vector<std::string> omitted = dropAliasedColumns(d, Xc, xMean);
    // Columns may just have been left out, so the count is read again; the loops and degrees of
    // freedom below depend on the reduced number.
    p = static_cast<long>(d.names.size());
    LinearRidgeRegression fit;
    fit.linearRegression(Xc, yc, d.w, ridge);
    if (!fit.getCoefficients()) return;
    const std::vector<double>& b = *fit.getCoefficients();
    // Moves the constant back from the centred fit to the original scale. With a mean response of
    // 5, one coefficient of 2 and a predictor mean of 1.5 it is 5 - 3 = 2.
    double b0 = yMean;
    for (long k = 0; k < p; ++k) b0 -= b[k] * xMean[k];

    std::vector<double> yhat(n, 0.0);
    for (long i = 0; i < n; ++i) {
        yhat[i] = intercept ? b0 : 0.0;
        for (long k = 0; k < p; ++k) yhat[i] += d.X.get(i, k) * b[k];
    }
    // Weighted sums: the centre is the weighted mean with the intercept, the origin without.
    const double centre = intercept ? yMean : 0.0;
    double sst = 0.0, sse = 0.0, sxy = 0.0, syy = 0.0, shh = 0.0;
    // The correlation is measured about the weighted means of the actual and fitted values, with
    // or without an intercept, so these are kept apart from the centre used for the total sum of
    // squares.
    double hMean = 0.0, yAll = 0.0;
    for (long i = 0; i < n; ++i) {
        hMean += d.w[i] * yhat[i] / sw;
        yAll += d.w[i] * d.y.get(i, 0) / sw;
    }
    for (long i = 0; i < n; ++i) {
        const double y = d.y.get(i, 0);
        sst += d.w[i] * (y - centre) * (y - centre);
        sse += d.w[i] * (y - yhat[i]) * (y - yhat[i]);
        sxy += d.w[i] * (y - yAll) * (yhat[i] - hMean);
        syy += d.w[i] * (y - yAll) * (y - yAll);
        shh += d.w[i] * (yhat[i] - hMean) * (yhat[i] - hMean);
    }
    const long dfR = p;
    // The constant costs one degree of freedom. Ten rows and two predictors give 2, 7 and 9 with
    // it, and 2, 8 and 10 without. With three rows, two predictors and the constant nothing is
    // left for the error, so the mean square and F are shown as not a number.
    const long dfE = intercept ? n - p - 1 : n - p;
    const long dfT = intercept ? n - 1 : n;
    const double nan = std::nan("");
    // Taken as a difference, so the Regression and Deviation rows of the table add up to the Total
    // row.
    const double ssr = sst - sse;
    const double msr = dfR > 0 ? ssr / static_cast<double>(dfR) : nan;
    const double mse = dfE > 0 ? sse / static_cast<double>(dfE) : nan;
    const double f = dfE > 0 ? msr / mse : nan;
    const double r = sxy / std::sqrt(syy * shh);
    // Based on the sums of squares and not on r, so it need not equal r squared, for instance when
    // the line is forced through the origin.
    const double r2 = 1.0 - sse / sst;

    std::string& out = outputResultsBuffer();
    out += fmt::sprintf("\n Ridge Regression Analysis with: \n\t Dependent Variable: \t%s\n", dependent);
    out += "\t==========================\n";
    out += "\t Coefficients:\t\t\tValue\n";
    if (intercept) out += fmt::sprintf("%s \t\t\t%s\n", kIntercept, ResultsText::numberText(b0));
    for (long k = 0; k < p; ++k) out += fmt::sprintf("%s \t\t\t%s\n", d.names[k], ResultsText::numberText(b[k]));
    if (!omitted.empty()) {
        out += matrixmsg::kOmittedCollinear;
        for (const auto& name : omitted) out += " " + name;
        out += "\n";
    }
    out += "\nANOVA TABLE: \n";
    out += "Source \t df \t SS \t MS \t F  \n";
    out += fmt::sprintf("Regression \t %ld \t %lf \t %lf \t %lf  \n", dfR, ssr, msr, f);
    out += fmt::sprintf("Deviation \t %ld \t %lf \t %lf       \n", dfE, sse, mse);
    out += fmt::sprintf("Total \t %ld \t %lf          \n", dfT, sst);
    out += "**************************************\n";
    out += fmt::sprintf("Chi-squared: \t %lf\n", sse);
    out += fmt::sprintf("Multiple Correlation Coefficient: \t%lf\n", r);
    out += fmt::sprintf("Coeff Determination R-squared: \t%lf\n", r2);
    out += "\nRidge Regression Results:\n==================\n";
    out += "Obs# \t Actual \t Predicted \t Residual\n";
    // Observations are numbered from 0 over the prepared rows, so rows dropped for a missing
    // dependent value shift the numbers after them. The residual is predicted minus actual: 4.5
    // against 5 shows -0.5.
    for (long i = 0; i < n; ++i)
        out += fmt::sprintf("%ld \t %lf \t %lf \t %lf\n", i, d.y.get(i, 0), yhat[i], yhat[i] - d.y.get(i, 0));
    m_fail = "NO";
}

void DynamicRegressionAnalysisController::runIsotonicRegression(const std::string& dependent,
                                                                const std::vector<std::string>& independent) {
    const auto prepared = preparedData();
    if (!prepared || prepared->numInstances() == 0) {
        platform::alert(fmt::sprintf(msg::kRunFailed, "Isotonic Regression"), msg::kCheckDataSet);
        return;
    }
    // The row weights gathered in the design are not handed to this fit.
    const Design d = designOf(*prepared);
    MultipleIsotonicRegression fit;
    // The same points serve for the fit and for the test, so the test column holds values at the
    // observed points.
    if (!fit.multiso(d.X, d.y, d.X, controls()["sortingButton"].on)) return;  // refused with an alert
    const IsotonicAnswer& answer = fit.getIsotonicAnswer();
    std::string label;
    // The heading uses the names as chosen, while the points printed below have the columns of the
    // prepared data. A nominal predictor turned into several binary columns therefore shows more
    // numbers than names.
    for (const auto& name : independent) label += (label.empty() ? "" : ",") + name;

    std::string& out = outputResultsBuffer();
    out += fmt::sprintf("\nIsotonic Regression Analysis with: \n\t Dependent Variable: \t%s\n", dependent);
    out += "\t==========================\n";
    out += fmt::sprintf("Obs# \tActual \t Isotonic Predicted\t Test\t Residual\t Predictors (%s)\n", label);
    // Every column in the fit's own (sorted) order: the actual value, the fitted one, the test fit and the
    // point belong to the same observation on each line.
    const long rows = answer.y.getRowDimension();
    const long columns = answer.xmat.getColumnDimension();
    for (long i = 0; i < rows; ++i) {
        // Column 0 is read without a test, so the fit must have at least one predictor. Two
        // predictors print as "(1.000000,2.500000)".
        std::string point = "(" + fmt::sprintf("%lf", answer.xmat.get(i, 0));
        for (long k = 1; k < columns; ++k) point += fmt::sprintf(",%lf", answer.xmat.get(i, k));
        point += ")";
        const double y = answer.y.get(i, 0);
        const double fitted = answer.theta[static_cast<std::size_t>(i)];
        out += fmt::sprintf("%ld\t%lf\t%lf\t%lf\t%lf\t%s\n", i, y, fitted, answer.ytest[static_cast<std::size_t>(i)],
                            fitted - y, point);
    }
    out += fmt::sprintf("p-value for Ho: constant versus H1: monotone regression function: %s\n",
                        ResultsText::numberText(answer.pval));
    m_fail = "NO";
    // Shown after the report is written and the run marked as fitted. The answer is not used, so
    // pressing Cancel here takes nothing back.
    platform::alert(msg::kModelAndVariableSelection, fmt::sprintf(msg::kIsotonicNote, m_requirement), {"Cancel", "Ok"});
}

}  // namespace norvatek
