/*
 * Trains a boosted logistic model on a prepared copy of the data and later sends each row to be
 * classified through the same preparation. Training drops the rows without a class, turns nominal
 * attributes into binary ones, fills in missing values and hands the result to LogisticBase, which
 * does the boosting. The two fitted filters and the boosted model belong together: classification
 * needs all three, in the same order as in training, and the archive carries all three. The
 * options are plain settings which take effect only when the next training passes them to a new
 * LogisticBase.
 */
#include "classifiers/regression/LogisticRegression.h"

#include "classifiers/framework/ClassifierMessages.h"
#include "classifiers/regression/LogisticBase.h"
#include "classifiers/regression/OptionNumberText.h"
#include "classifiers/regression/RegressionMessages.h"
#include "data/DataErrors.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace norvatek {

namespace {

// The most boosting iterations the options may ask for.
constexpr long kMaxIterations = 100000;

}  // namespace

LogisticRegression::LogisticRegression() = default;
LogisticRegression::~LogisticRegression() = default;

// The old model is dropped before anything is checked, so each early return below leaves the
// learner with no model rather than with one fitted to earlier data. A caller must therefore
// expect distributionForInstance to give nothing after a training that ended early.
void LogisticRegression::buildClassifier(const InstancesDataset& given) {
    m_boostedModel.reset();
    if (!takesClassOf(given, kNominalClass, regressionmsg::kLogisticRegressionError)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // The simple regressions take no string or relational attribute: left out, with a word.
    usableAttributes(data, regressionmsg::kLogisticRegressionError);
    // Rows are deleted from a copy, so the caller's data keeps them. The count is tested only
    // after the deletion: 20 rows that all lack a class leave 0 rows and end the training just as
    // an empty table does.
    auto copy = data.copy();
    copy->deleteWithMissingClass();
    // No rows leave every simple regression 0 / 0: no model (its intercepts were written as no numbers).
    if (copy->numInstances() == 0) {
        failTraining(
            regressionmsg::kLogisticRegressionError,
            platform::stringWithFormat(classifiermsg::kNoRows, className(), given.relationName()));
        return;
    }
    // This filter is created once and used again by later trainings, with its input format set
    // anew each time, whereas the filter for missing values is replaced at each training.
    if (!m_NominalToBinary) m_NominalToBinary = std::make_shared<NominalToBinary>();
    m_NominalToBinary->setInputFormat(*copy);
    m_NominalToBinary->setBinaryAttributesNominal(true);
    auto binary = Filter::useFilter(*copy, *m_NominalToBinary);
    if (!binary) return;
    // This filter takes its format from the binary table, not from the original one, because one
    // nominal attribute may have become several columns. It therefore has to run second, here and
    // in distributionForInstance; swapping the two would give it rows of another layout.
    m_ReplaceMissingValues = std::make_shared<ReplaceMissingValues>();
    m_ReplaceMissingValues->setInputFormat(*binary);
    m_TransformedData = Filter::useFilter(*binary, *m_ReplaceMissingValues);
    if (!m_TransformedData) return;
    // The model is built in a local variable and stored in m_boostedModel only once its training
    // has succeeded. If buildClassifier throws or reports a failure, the half-built model goes
    // away with the variable and the learner stays without one.
    auto model = std::make_shared<LogisticBase>();
    // This call comes before the setters because it resets the maximum to 500 and turns the
    // criterion mode off. A maximum of 200 set ahead of it would be back at 500 when the training
    // starts.
    model->logisticBase(m_numBoostingIterations, m_useCrossValidation, m_errorOnProbabilities);
    model->setMaxIterations(m_maxBoostingIterations);
    model->setHeuristicStop(m_heuristicStop);
    model->setWeightTrimBeta(m_weightTrimBeta);
    model->setUseAIC(m_useAIC);
    m_boostedModel.reset();
    try {
        model->buildClassifier(*m_TransformedData);
        // A boosting that failed (after its alert) leaves no model.
        if (model->trainingFailed()) {
            // The failure is recorded on this learner too, since callers see this object and not
            // the inner model.
            setTrainingFailed(true);
            return;
        }
        m_boostedModel = model;
    } catch (const NormalizeError& error) {
        // Probabilities that cannot be normalised end the training: one alert, no model.
        platform::alert(error.name(), error.what());
    }
}

// Gives nothing when the model or either filter is absent, or when a filter returns no row.
// Otherwise the row goes through each filter as a batch of one: input, batchFinished, then output,
// whose result feeds the next step. The filters are members and are worked on by each call, so two
// calls on the same learner must not overlap.
std::optional<std::vector<double>> LogisticRegression::distributionForInstance(const Instance& instance) {
    if (!m_boostedModel || !m_NominalToBinary || !m_ReplaceMissingValues) return std::nullopt;
    m_NominalToBinary->input(instance);
    m_NominalToBinary->batchFinished();
    auto binary = m_NominalToBinary->output();
    if (!binary) return std::nullopt;
    m_ReplaceMissingValues->input(*binary);
    m_ReplaceMissingValues->batchFinished();
    auto row = m_ReplaceMissingValues->output();
    if (!row) return std::nullopt;
    return m_boostedModel->distributionForInstance(*row);
}

// Without a model the result is still a text, not an empty optional. A model that has no text of
// its own leaves just the heading.
std::optional<std::string> LogisticRegression::toString() const {
    if (!m_boostedModel) return std::string("No model built");
    return platform::stringWithFormat("SimpleLogistic:\n%@", m_boostedModel->toString().value_or(""));
}

// The answer is 0 when there is no model, so a 0 alone does not tell whether a training took
// place.
long LogisticRegression::getNumRegressions() const {
    return m_boostedModel ? m_boostedModel->getNumRegressions() : 0;
}

double LogisticRegression::measureAttributesUsed() const {
    return m_boostedModel ? m_boostedModel->percentAttributesUsed() : 0.0;
}

// The name is compared in lower case, so "measureNumIterations" and "MEASURENUMITERATIONS" both
// give the number of regressions, for example 42.0 for 42. An unknown name raises an alert that
// shows it as it was typed, and returns NaN, which must be tested with isnan because it compares
// unequal even to itself.
double LogisticRegression::getMeasure(const std::string& name) const {
    std::string lower = name;
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char may hold for letters outside ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "measureattributesused") return measureAttributesUsed();
    if (lower == "measurenumiterations") return static_cast<double>(getNumRegressions());
    platform::alert("Linear Regression Error", platform::stringWithFormat("%@ not supported (SimpleLogistic", name));
    return std::numeric_limits<double>::quiet_NaN();
}

// ---- Options -----------------------------------------------------------------------------------------------

std::vector<Option> LogisticRegression::listOptions() const {
    // The third argument is the number of values an option takes: 1 for those that setOptions
    // reads as numbers, 0 for the flags. A new option has to be added here, in setOptions and in
    // getOptions.
    return {
        Option("\tSet fixed number of iterations for LogitBoost.", "I", 1, "-I <iterations>"),
        Option("\tUse stopping criterion on training set (instead of \t cross-validation)", "S", 0, "-S"),
        Option("\tUse error on probabilities (rmse) instead of\n \tmisclassification error for stopping criterion", "P",
               0, "-P"),
        Option("\tSet maximum number of boosting iterations", "M", 1, "-M <iterations>"),
        Option("\tSet parameter for heuristic for early stopping of\n\tLogitBoost.\n\tIf enabled, the minimum is selected "
               "greedily, stopping\n\tif the current minimum has not changed for iter iterations.\n\tBy default, "
               "heuristic is enabled with value 50. Set to\n\tzero to disable heuristic.",
               "H", 1, "-H <iterations>"),
        Option("\tSet beta for weight trimming for LogitBoost. Set to 0 for no weight trimming.\n", "W", 1, "-W <beta>"),
        Option("\tThe AIC is used to choose the best iteration (instead of CV or training error).\n", "A", 0, "-A"),
    };
}

// Works on a copy, so the caller's list stays unchanged. Absent numbers and absent flags behave
// differently: a number not given keeps its present value, while a flag not given sets its
// default. For example "-M 200 -S" sets the maximum to 200 and turns cross-validation off, leaves
// the fixed count, the heuristic and beta alone, and turns the error on probabilities and the AIC
// off.
void LogisticRegression::setOptions(std::vector<std::string>& options) {
    std::vector<std::string> own = options;
    const auto fixed = getIntegerOption("I", own, 0, kMaxIterations);
    // The flag is the reverse of the setting: -S present means no cross-validation, -S absent
    // turns it on, even if it was off before.
    const bool crossValidation = !Utilities::getFlag("S", own);
    const bool onProbabilities = Utilities::getFlag("P", own);
    // The lowest maximum is 1, while the fixed count and the heuristic also accept 0.
    const auto maximum = getIntegerOption("M", own, 1, kMaxIterations);
    const auto heuristic = getIntegerOption("H", own, 0, kMaxIterations);
    const auto beta = getNumberOption("W", own, 0.0, 1.0);
    // Every value is checked before any is set: a refused option leaves the learner as it was.
    if (fixed) setNumBoostingIterations(*fixed);
    setUseCrossValidation(crossValidation);
    setErrorOnProbabilities(onProbabilities);
    if (maximum) setMaxBoostingIterations(*maximum);
    if (heuristic) setHeuristicStop(*heuristic);
    if (beta) setWeightTrimBeta(*beta);
    setUseAIC(Utilities::getFlag("A", own));
    AbstractClassifier::setOptions(own);
    // The capability flag, which the base read from a copy, is no conflict.
    takeCapabilityFlag(own);
    // This has to stay last: whatever is still in the list is taken for an unknown option, so an
    // option read after this point would be refused.
    Utilities::checkForRemainingOptions(own);
}

// The numbers are written every time, because setOptions keeps the receiver's old value for a
// number it does not find. The flags are written only when they differ from what setOptions
// assumes in their absence. A flag and its number form a single element, such as "-M 500".
std::vector<std::string> LogisticRegression::getOptions() const {
    std::vector<std::string> options{platform::stringWithFormat("-I %ld", m_numBoostingIterations)};
    if (!m_useCrossValidation) options.emplace_back("-S");
    if (m_errorOnProbabilities) options.emplace_back("-P");
    options.push_back(platform::stringWithFormat("-M %ld", m_maxBoostingIterations));
    options.push_back(platform::stringWithFormat("-H %ld", m_heuristicStop));
    options.push_back("-W " + optionNumberText(m_weightTrimBeta));
    if (m_useAIC) options.emplace_back("-A");
    for (auto& option : AbstractClassifier::getOptions()) options.push_back(option);
    return options;
}

std::string LogisticRegression::globalInfo() const {
    return "Classifier for building linear logistic regression models. LogitBoost with simple regression functions "
           "as base learners is used for fitting the logistic models. The optimal number of LogitBoost iterations "
           "to perform is cross-validated, which leads to automatic attribute selection. For more information "
           "see:\n";
}

std::string LogisticRegression::numBoostingIterationsTipText() const {
    return "Set fixed number of iterations for LogitBoost. If >= 0, this sets the number of LogitBoost iterations "
           "to perform. If < 0, the number is cross-validated or a stopping criterion on the training set is used "
           "(depending on the value of useCrossValidation).";
}

std::string LogisticRegression::useCrossValidationTipText() const {
    return "Sets whether the number of LogitBoost iterations is to be cross-validated or the stopping criterion on "
           "the training set should be used. If not set (and no fixed number of iterations was given), the number "
           "of LogitBoost iterations is used that minimizes the error on the training set (misclassification error "
           "or error on probabilities depending on errorOnProbabilities).";
}

std::string LogisticRegression::errorOnProbabilitiesTipText() const {
    return "Use error on the probabilties as error measure when determining the best number of LogitBoost "
           "iterations. If set, the number of LogitBoost iterations is chosen that minimizes the root mean squared "
           "error (either on the training set or in the cross-validation, depending on useCrossValidation).";
}

std::string LogisticRegression::maxBoostingIterationsTipText() const {
    return "Sets the maximum number of iterations for LogitBoost. Default value is 500, for very small/large "
           "datasets a lower/higher value might be preferable.";
}

std::string LogisticRegression::heuristicStopTipText() const {
    return "If heuristicStop > 0, the heuristic for greedy stopping while cross-validating the number of LogitBoost "
           "iterations is enabled. This means LogitBoost is stopped if no new error minimum has been reached in the "
           "last heuristicStop iterations. It is recommended to use this heuristic, it gives a large speed-up "
           "especially on small datasets. The default value is 50.";
}

std::string LogisticRegression::weightTrimBetaTipText() const {
    return "Set the beta value used for weight trimming in LogitBoost. Only instances carrying (1 - beta)% of the "
           "weight from previous iteration are used in the next iteration. Set to 0 for no weight trimming. The "
           "default value is 0.";
}

std::string LogisticRegression::useAICTipText() const {
    return "The AIC is used to determine when to stop LogitBoost iterations (instead of cross-validation or "
           "training error).";
}

// ---- Keyed archive -----------------------------------------------------------------------------------------

void LogisticRegression::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The keys here and in initWithCoder must stay the same, letter for letter. The transformed
    // training table is not written; classifying a row reads only the model and the two filters.
    coder.encodeObject(m_boostedModel, "BoostedModel");
    coder.encodeObject(m_NominalToBinary, "NominalToBinary");
    coder.encodeObject(m_ReplaceMissingValues, "ReplaceMissingValues");
    coder.encodeInt(m_numBoostingIterations, "NumBoostingIterations");
    coder.encodeBool(m_useCrossValidation, "UseCrossValidation");
    coder.encodeBool(m_errorOnProbabilities, "ErrorOnProbabilities");
    coder.encodeInt(m_heuristicStop, "HeuristicStop");
    coder.encodeBool(m_useAIC, "UseAIC");
    coder.encodeDouble(m_weightTrimBeta, "WeightTrimBeta");
    // The maximum travels too, so a copy chooses its iteration count as the original does.
    coder.encodeInt(m_maxBoostingIterations, "MaxBoostingIterations");
}

void LogisticRegression::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_boostedModel = coder.decodeObjectOfClass<LogisticBase>("BoostedModel");
    m_NominalToBinary = coder.decodeObjectOfClass<NominalToBinary>("NominalToBinary");
    m_ReplaceMissingValues = coder.decodeObjectOfClass<ReplaceMissingValues>("ReplaceMissingValues");
    m_numBoostingIterations = coder.decodeInt("NumBoostingIterations");
    // Three settings are read only if their key is present: this one, the heuristic and the
    // maximum. An archive without the key leaves the field at the value it already has, so
    // cross-validation stays on in a learner that has it on, instead of depending on what the
    // decoder returns for an absent key.
    if (coder.containsValueForKey("UseCrossValidation")) m_useCrossValidation = coder.decodeBool("UseCrossValidation");
    m_errorOnProbabilities = coder.decodeBool("ErrorOnProbabilities");
    if (coder.containsValueForKey("HeuristicStop")) m_heuristicStop = coder.decodeInt("HeuristicStop");
    m_useAIC = coder.decodeBool("UseAIC");
    m_weightTrimBeta = coder.decodeDouble("WeightTrimBeta");
    if (coder.containsValueForKey("MaxBoostingIterations")) m_maxBoostingIterations = coder.decodeInt("MaxBoostingIterations");
}

}  // namespace norvatek
