#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Evaluation.h"
#include "data/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/options/Range.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

namespace {

// Rows between two polls of the stop request.
constexpr long kRowsPerPoll = 1000;

// A copy of the row that points at the row's dataset and has no class value: what the learner sees.
std::shared_ptr<Instance> hiddenClassCopy(const Instance& row) {
    auto copy = row.copy();
    copy->setDataset(row.dataset());
    copy->setClassMissing();
    return copy;
}

}  // namespace

double Evaluation::evaluateModelOnceClassifier(AbstractClassifier& classifier, const Instance& row) {
    const auto hidden = hiddenClassCopy(row);
    if (!m_ClassIsNominal_) {
        const double predicted = classifier.classifyInstance(*hidden);
        updateStatsForPredictor(predicted, row);
        return predicted;
    }
    // A learner that gives no distribution leaves the row unclassified.
    const auto distribution = classifier.distributionForInstance(*hidden).value_or(std::vector<double>{});
    return evaluateModelOnceArray(distribution, row);
}

double Evaluation::evaluateModelOnceAndRecordPrediction(AbstractClassifier& classifier, const Instance& row) {
    const auto hidden = hiddenClassCopy(row);
    if (!m_ClassIsNominal_) {
        const double predicted = classifier.classifyInstance(*hidden);
        updateStatsForPredictor(predicted, row);
        return predicted;
    }
    const auto distribution = classifier.distributionForInstance(*hidden).value_or(std::vector<double>{});
    return evaluateModelOnceAndRecordPredictionArray(distribution, row);
}

std::vector<double> Evaluation::evaluateModelClassifier(AbstractClassifier& classifier,
                                                        const InstancesDataset& data, std::string* output) {
    std::vector<double> predictions;
    predictions.reserve(static_cast<std::size_t>(data.numInstances()));
    // The "first-last" attribute range of the listing lines.
    Range allAttributes("first-last");
    long n = 0;
    for (const auto& row : data.enumerateInstances()) {
        if (n % kRowsPerPoll == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
        predictions.push_back(evaluateModelOnceAndRecordPrediction(classifier, *row));
        // Lines nobody reads are not made (each would classify the row again).
        if (output) *output += predictionText(classifier, *row, n, &allAttributes, true);
        ++n;
    }
    return predictions;
}

bool Evaluation::crossValidateModel(AbstractClassifier& classifier, const InstancesDataset& data,
                                    long numFolds, std::string* output) {
    // A fold count the data cannot split into would train on nothing.
    if (numFolds < 2) {
        platform::alert(datamsg::kErrorInTheData, datamsg::kFoldsAtLeastTwo);
        return false;
    }
    if (numFolds > data.numInstances()) {
        platform::alert(datamsg::kErrorInTheData, datamsg::kMoreFoldsThanInstances);
        return false;
    }
    auto shuffled = std::make_shared<InstancesDataset>();
    shuffled->instances(data);
    shuffled->randomize();
    const auto classAttribute = shuffled->classAttribute();
    if (classAttribute && classAttribute->isNominal()) shuffled->stratify(numFolds);
    for (long fold = 0; fold < numFolds; ++fold) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        platform::setMessage(
            platform::stringWithFormat("Cross-validation: fold %ld of %ld", fold + 1, numFolds));
        if (output) {
            *output += platform::stringWithFormat("\nFold Number: %ld\n", fold);
            *output += "========================================\n";
        }
        const auto train = shuffled->trainCVRand(numFolds, fold);
        setPriors(*train);
        const auto copy = AbstractClassifier::makeCopy(classifier);
        // A fold whose training fails ends the cross-validation: nothing is reported from a missing model.
        if (!AbstractClassifier::trainForReport(*copy, *train)) return false;
        evaluateModelClassifier(*copy, *shuffled->testCV(numFolds, fold), output);
    }
    m_NumFolds_ = numFolds;
    return true;
}

bool Evaluation::crossValidateModelString(const std::string& classifierName, const InstancesDataset& data,
                                          long numFolds, const std::vector<std::string>& options,
                                          std::string* output) {
    const auto classifier = AbstractClassifier::forName(classifierName, options);
    if (!classifier) return false;
    return crossValidateModel(*classifier, data, numFolds, output);
}

}  // namespace norvatek
