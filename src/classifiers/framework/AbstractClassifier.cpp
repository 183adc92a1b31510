/*
 * Gives learners their shared behaviour: default predictions, checks before training, choice of
 * attributes, guarded training, copies and options. The two default predictions are each written
 * in terms of the other, so a learner has to override at least one; two flags in the object detect
 * when neither is overridden. The training checks report a refusal as an alert and record it
 * through failTraining instead of throwing, so buildClassifier has to return when a check says
 * false. trainForReport reads that record afterwards to tell whether the learner was trained.
 */
#include "classifiers/framework/AbstractClassifier.h"

#include "classifiers/framework/ClassifierMessages.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "data/DataErrors.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/RowsThatWeigh.h"
#include "data/core/Utilities.h"
#include "numerics/NumericsError.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <limits>
#include <string>

namespace norvatek {

using platform::alert;

AbstractClassifier::AbstractClassifier() = default;
AbstractClassifier::~AbstractClassifier() = default;

// Ends the guard that a default prediction set and tells whether the call came back to a default
// method. When neither method is overridden, classifyInstance sets the guard and calls
// distributionForInstance, which finds it set, marks the loop and returns nothing. Control comes
// back here, where one alert is raised and both flags are clear for the next row.
bool AbstractClassifier::endDefaultPrediction() {
    m_InDefaultPrediction = false;
    if (!m_PredictionLoop) return false;
    m_PredictionLoop = false;
    alert(classifiermsg::kClassifierError,
          platform::stringWithFormat(classifiermsg::kNoPredictionDefined, className()));
    return true;
}

double AbstractClassifier::classifyInstance(const Instance& instance) {
    // Reached with the guard set when the default distribution asked for this prediction;
    // returning at once ends what would be endless recursion.
    if (m_InDefaultPrediction) {
        m_PredictionLoop = true;
        return Instance::missingValue();
    }
    m_InDefaultPrediction = true;
    std::optional<std::vector<double>> dist;
    try {
        dist = distributionForInstance(instance);
    } catch (...) {
        // The flags are cleared before rethrowing, or the next prediction on this object would be
        // taken for a loop.
        m_InDefaultPrediction = false;
        m_PredictionLoop = false;
        throw;
    }
    // Tested before the empty result, since a loop also yields no distribution and would otherwise
    // raise a second alert.
    if (endDefaultPrediction()) return Instance::missingValue();
    if (!dist) {
        alert(classifiermsg::kClassifierError, classifiermsg::kNullDistributionPredicted);
        return 0.0;
    }
    const auto classAttribute = instance.classAttribute();
    if (!classAttribute) return Instance::missingValue();
    switch (classAttribute->type()) {
        case AttributeProperties::NUMERIC:
        case AttributeProperties::DATE:
            // For a numeric or date class the distribution carries the predicted value itself in
            // its first entry.
            return dist->empty() ? Instance::missingValue() : dist->front();
        case AttributeProperties::NOMINAL: {
            double best = 0.0;
            long bestIndex = 0;
            // The strict comparison gives a tie to the lowest index: {0.2, 0.4, 0.4} predicts 1. A
            // NaN entry is passed over, and when no entry is above 0 the prediction is missing and
            // not class 0.
            for (std::size_t i = 0; i < dist->size(); ++i)
                if ((*dist)[i] > best) {
                    best = (*dist)[i];
                    bestIndex = static_cast<long>(i);
                }
            return best > 0.0 ? static_cast<double>(bestIndex) : Instance::missingValue();
        }
        default:
            return Instance::missingValue();
    }
}

std::optional<std::vector<double>> AbstractClassifier::distributionForInstance(const Instance& instance) {
    if (m_InDefaultPrediction) {
        m_PredictionLoop = true;
        return std::nullopt;
    }
    const auto classAttribute = instance.classAttribute();
    if (!classAttribute) return std::nullopt;
    // At least one entry is allocated, so dist[0] exists for a numeric class whatever numClasses
    // returns.
    std::vector<double> dist(static_cast<std::size_t>(std::max(1L, instance.numClasses())), 0.0);
    const long kind = classAttribute->type();
    // Other kinds of class get the zeros without a call to classifyInstance.
    if (kind != AttributeProperties::NUMERIC && kind != AttributeProperties::DATE &&
        kind != AttributeProperties::NOMINAL)
        return dist;
    m_InDefaultPrediction = true;
    double prediction = 0.0;
    try {
        prediction = classifyInstance(instance);
    } catch (...) {
        m_InDefaultPrediction = false;
        m_PredictionLoop = false;
        throw;
    }
    if (endDefaultPrediction()) return std::nullopt;
    // With three classes a prediction of 2.7 is cut to index 2, while 3.0 fails the test and
    // leaves all zeros. A missing prediction, being NaN, fails both comparisons and leaves zeros
    // too.
    if (kind == AttributeProperties::NOMINAL) {
        // A prediction outside the class's indices (a regression on the index, an edited model) predicts
        // no class; it is compared as a number before it becomes an index.
        if (prediction > -1.0 && prediction < static_cast<double>(dist.size()))
            dist[static_cast<std::size_t>(prediction)] = 1.0;
    } else {
        dist[0] = prediction;
    }
    return dist;
}

// The base class has nothing to train, so a learner that does not override this reports a failed
// training.
void AbstractClassifier::buildClassifier(const InstancesDataset& /*data*/) {
    failTraining(classifiermsg::kClassifierError,
                 platform::stringWithFormat(classifiermsg::kNoPredictionDefined, className()));
}

// Shows the alert and marks the training as failed, but does not throw: the caller must still
// return. The mark stays until takesClassOf clears it.
void AbstractClassifier::failTraining(const std::string& title, const std::string& text,
                                      std::vector<std::string> buttons) {
    alert(title, text, std::move(buttons));
    m_TrainingFailed = true;
}

// Runs the checks on class, rows and weights, stopping at the first refusal so that the user sees
// one alert. It clears the failure mark first, so it has to come before other checks such as
// takesAttributeKindsOf, whose refusal it would otherwise erase.
bool AbstractClassifier::takesClassOf(const InstancesDataset& data, ClassKinds kinds, const std::string& title) {
    m_TrainingFailed = false;
    // Must pass before the class attribute is fetched below, as it establishes that the class
    // index is in range.
    if (!takesClassAttributeOf(data, title)) return false;
    const long classIndex = data.classIndex();
    const auto& attribute = *data.attributeIndex(classIndex);
    const bool nominal = attribute.isNominal();
    const bool numeric = attribute.isNumeric();
    const char* refusal = nullptr;
    if (kinds == kNominalClass && !nominal)
        refusal = classifiermsg::kLearnsNominalClass;
    else if (kinds == kNumericClass && !numeric)
        refusal = classifiermsg::kLearnsNumericClass;
    else if (!nominal && !numeric)
        refusal = classifiermsg::kLearnsNominalOrNumericClass;
    if (refusal) {
        failTraining(title, platform::stringWithFormat(refusal, className(), attribute.name()));
        return false;
    }
    return takesRowsOf(data, title) && takesRowWeightsOf(data, title);
}

// Looks for one row that has a class and a weight other than 0. Failing that, the message tells
// apart no rows, no class values and no weight. A learner that can be updated may start from no
// rows or from rows of weight 0, but rows that all lack a class are refused for it as well.
bool AbstractClassifier::takesRowsOf(const InstancesDataset& data, const std::string& title) {
    const long classIndex = data.classIndex();
    const auto& rows = data.enumerateInstances();
    const bool updateable = dynamic_cast<const UpdateableClassifier*>(this) != nullptr;
    if (rows.empty()) {
        if (updateable) return true;
        failTraining(title,
                     platform::stringWithFormat(classifiermsg::kNoRows, className(), data.relationName()));
        return false;
    }
    bool classed = false;
    for (const auto& row : rows) {
        if (row->isMissing(classIndex)) continue;
        // A weight that is no number is refused by the weight check, by its row.
        if (row->weight() != 0.0) return true;
        // Reached by a row that has a class but weighs 0; it decides between the last two
        // refusals.
        classed = true;
    }
    if (!classed) {
        failTraining(title, platform::stringWithFormat(classifiermsg::kNoClassValues, className(),
                                                       data.attributeIndex(classIndex)->name()));
        return false;
    }
    if (updateable) return true;
    failTraining(
        title, platform::stringWithFormat(classifiermsg::kNoWeightedRows, className(), data.relationName()));
    return false;
}

bool AbstractClassifier::takesClassAttributeOf(const InstancesDataset& data, const std::string& title) {
    const long classIndex = data.classIndex();
    if (classIndex >= 0 && classIndex < data.numAttributes()) return true;
    failTraining(title, platform::stringWithFormat(classifiermsg::kNoClassAttribute, className(), data.relationName()));
    return false;
}

bool AbstractClassifier::takesRowWeightsOf(const InstancesDataset& data, const std::string& title) {
    // A weight that no sum can take: not a number, infinite or below 0.
    const long r = firstUnusableWeight(data);
    // A negative index means that no row was refused. The message adds 1 to the index to count
    // rows from 1.
    if (r < 0) return true;
    failTraining(title, platform::stringWithFormat(classifiermsg::kRowWeightRefused, className(), r + 1,
                                                   weightText(data.instance(r)->weight())));
    return false;
}

// The check for a single row in an update. It alerts without setting the failure mark, so a
// refused row does not turn an earlier training into a failed one.
bool AbstractClassifier::takesRowWeight(const Instance& row, const std::string& title) const {
    const double w = row.weight();
    if (isUsableWeight(w)) return true;
    platform::alert(title, platform::stringWithFormat(classifiermsg::kRowWeightRefusedInUpdate, className(), weightText(w)));
    return false;
}

// The returned reference is either to a copy held by this learner or to the caller's own data. It
// must not be used after the next call, which replaces the copy, nor after the data is gone.
const InstancesDataset& AbstractClassifier::rowsToLearn(const InstancesDataset& data) {
    const RowsThatWeigh rows(data);
    m_RowsToLearn = rows.copy();
    return m_RowsToLearn ? *m_RowsToLearn : data;
}


// Gives one flag per attribute, indexed as in the dataset. Leaving attributes out is not a
// failure: training goes on, after a single alert that names all of them.
std::vector<bool> AbstractClassifier::attributesKept(const InstancesDataset& data, const std::string& title,
                                                     bool (*keep)(const AttributeProperties&),
                                                     const char* leftOutOne, const char* leftOutMany) const {
    std::vector<bool> kept(static_cast<std::size_t>(data.numAttributes()), true);
    std::vector<std::string> leftOut;
    for (long a = 0; a < data.numAttributes(); ++a) {
        const auto& attribute = *data.attributeIndex(a);
        // The class stays marked true whatever its kind, because keep is not asked about it;
        // callers still have to skip it themselves.
        if (a == data.classIndex() || keep(attribute)) continue;
        kept[static_cast<std::size_t>(a)] = false;
        leftOut.push_back("\"" + attribute.name() + "\"");
    }
    if (!leftOut.empty()) {
        std::string names;
        for (std::size_t k = 0; k < leftOut.size(); ++k) names += (k ? ", " : "") + leftOut[k];
        platform::alert(title, platform::stringWithFormat(leftOut.size() == 1 ? leftOutOne : leftOutMany,
                                                          className(), names));
    }
    return kept;
}

std::vector<bool> AbstractClassifier::usableAttributes(const InstancesDataset& data, const std::string& title) const {
    return attributesKept(
        data, title, [](const AttributeProperties& a) { return a.isNumeric() || a.isNominal(); },
        classifiermsg::kLeavesOutAttribute, classifiermsg::kLeavesOutAttributes);
}

bool AbstractClassifier::holdsWordCounts(const AttributeProperties& attribute) {
    // Compares the type itself, so a DATE attribute is not kept as a count.
    return attribute.type() == AttributeProperties::NUMERIC;
}

std::vector<bool> AbstractClassifier::wordCountAttributes(const InstancesDataset& data,
                                                          const std::string& title) const {
    return attributesKept(data, title, holdsWordCounts, classifiermsg::kLeavesOutNonCount,
                          classifiermsg::kLeavesOutNonCounts);
}

// Unlike usableAttributes, which drops attributes of other kinds and goes on, this refuses the
// whole training at the first one.
bool AbstractClassifier::takesAttributeKindsOf(const InstancesDataset& data, const std::string& title) {
    for (long a = 0; a < data.numAttributes(); ++a) {
        const auto& attribute = *data.attributeIndex(a);
        if (a == data.classIndex() || attribute.isNumeric() || attribute.isNominal()) continue;
        failTraining(title, platform::stringWithFormat(classifiermsg::kRefusesAttribute, className(), attribute.name(),
                                                       attribute.isString() ? "string" : "relational"));
        return false;
    }
    return true;
}

// Trains a learner for a caller that reports results, turning data and numerical errors into one
// alert and a false result. Exceptions of other types pass through to the caller.
bool AbstractClassifier::trainForReport(AbstractClassifier& learner, const InstancesDataset& data) {
    try {
        learner.buildClassifier(data);
    } catch (const NamedDataError& error) {
        alert(error.name(), error.what());
        return false;
    } catch (const NumericsError& error) {
        // A numerical failure inside a learner (a sum beyond the largest number, a matrix it cannot solve) ends
        // this training with one alert; thrown on, it left the evaluation and the window that ran it. The
        // weights are named, as extreme ones are the usual cause.
        std::string text = platform::stringWithFormat(classifiermsg::kTrainingFailedNumerically, learner.className(),
                                                      data.relationName(), error.what());
        bool allOne = true;
        // Starting from opposite infinities lets the first row set both bounds. With no rows
        // allOne stays true, so the infinities do not reach the message; weights 1, 1 and 1e300
        // are reported as from 1 to 1e300.
        double least = std::numeric_limits<double>::infinity(), largest = -least;
        for (const auto& row : data.enumerateInstances()) {
            least = std::min(least, row->weight());
            largest = std::max(largest, row->weight());
            allOne = allOne && row->weight() == 1.0;
        }
        if (!allOne)
            text += platform::stringWithFormat(classifiermsg::kTrainingRowsWeigh, least, largest);
        alert(classifiermsg::kClassifierError, text);
        return false;
    }
    // A learner can refuse its data without throwing, so a normal return from buildClassifier is
    // not enough to call it trained.
    return !learner.trainingFailed();
}

std::shared_ptr<AbstractClassifier> AbstractClassifier::forName(std::string_view className,
                                                                std::vector<std::string> options) {
    auto learner = Utilities::forName<AbstractClassifier>(className, nullptr);
    // setOptions takes a modifiable list, which is why this function holds the options by value. A
    // name that yields no learner gives back null.
    if (learner) learner->setOptions(options);
    return learner;
}

std::shared_ptr<AbstractClassifier> AbstractClassifier::makeCopy(const AbstractClassifier& model) {
    return platform::copyByArchiving<AbstractClassifier>(model);
}

// A null model raises an alert and gives no result, whereas a num of 0 or less gives an empty
// list; callers have to tell the two apart. Each entry is copied from the model separately.
std::optional<std::vector<std::shared_ptr<AbstractClassifier>>> AbstractClassifier::makeCopies(
    const AbstractClassifier* model, long num) {
    if (!model) {
        alert(classifiermsg::kClassifierError, classifiermsg::kNoModelClassifier);
        return std::nullopt;
    }
    std::vector<std::shared_ptr<AbstractClassifier>> copies;
    for (long i = 0; i < num; ++i) copies.push_back(makeCopy(*model));
    return copies;
}

std::vector<Option> AbstractClassifier::listOptions() const {
    return {Option("\tIf set, classifier is run in debug mode and\n\tmay output additional info to the console",
                   "output-debug-info", 0, "-output-debug-info"),
            Option("\tIf set, classifier capabilities are not checked before classifier is built\n\t(use with "
                   "caution)",
                   "-do-not-check-capabilities", 0, "-do-not-check-capabilities")};
}

void AbstractClassifier::setOptions(std::vector<std::string>& options) {
    // The flags are looked up in a copy, so the caller's list comes back unchanged. The two differ
    // when absent: debug mode keeps its setting, while the capability setting is turned off.
    std::vector<std::string> own = options;
    if (Utilities::getFlag("output-debug-info", own)) setDebug(true);
    setDoNotCheckCapabilities(Utilities::getFlag("do-not-check-capabilities", own));
}

// Works on the caller's own list, unlike setOptions, and returns the flag without storing it.
bool AbstractClassifier::takeCapabilityFlag(std::vector<std::string>& options) {
    return Utilities::getFlag("do-not-check-capabilities", options);
}

// The search keeps the flag from appearing twice when the list already holds it.
void AbstractClassifier::appendCapabilityFlag(std::vector<std::string>& options) const {
    if (m_DoNotCheckCapabilities &&
        std::find(options.begin(), options.end(), "-do-not-check-capabilities") == options.end())
        options.emplace_back("-do-not-check-capabilities");
}

std::vector<std::string> AbstractClassifier::getOptions() const {
    if (m_Debug) return {"-output-debug-info"};
    if (m_DoNotCheckCapabilities) return {"-do-not-check-capabilities"};
    return {};
}

}  // namespace norvatek
