#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/FoldLearner.h"
#include "classifiers/framework/RowBlockPredictor.h"
#include "data/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/options/Range.h"
#include "platform/Alert.h"
#include "platform/Memory.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

namespace {

// Rows between two polls of the stop request.
constexpr long kRowsPerPoll = 1000;

// Room for `more` characters after the text, growing at least twofold as appending would: a listing
// whose size is foreseen takes one allocation instead of one per doubling.
void reserveMore(std::string& text, double more) {
    const auto needed = text.size() + static_cast<std::size_t>(std::max(more, 0.0));
    if (needed <= text.capacity()) return;
    // The room not yet written is taken in huge pages (a listing of 10^5 lines is some 14 MB).
    platform::reserveHugePaged(text, std::max(needed, 2 * text.capacity()));
}

// A copy of the row that points at the row's dataset and has no class value: what the learner sees. It is
// made in `hidden` (its values are written in place when the length stays).
void hideClass(const Instance& row, Instance& hidden) {
    hidden.instance(row);
    hidden.setDataset(row.dataset());
    hidden.setClassMissing();
}

// The class and weight of every row, and the sums of the weights by class (a row without a class in
// range counts in none): `exact` when every weight is whole and no sum can reach 2^53.
struct FoldClassCounts {
    bool exact = false;
    std::vector<double> classes, weights, totals;
    double total = 0;
    // The priors of a training on all the rows but [first, first + size): 1 plus each class's weight, and
    // in `sum` the number of classes plus all the weight, as the evaluation counts them row by row.
    std::vector<double> priorsWithout(long first, long size, double& sum) const {
        std::vector<double> priors(totals.size(), 0.0), held(totals.size(), 0.0);
        double heldTotal = 0;
        for (auto r = static_cast<std::size_t>(first); r < static_cast<std::size_t>(first + size); ++r) {
            if (std::isnan(classes[r])) continue;
            held[static_cast<std::size_t>(classes[r])] += weights[r];
            heldTotal += weights[r];
        }
        for (std::size_t c = 0; c < totals.size(); ++c) priors[c] = 1.0 + (totals[c] - held[c]);
        sum = static_cast<double>(totals.size()) + (total - heldTotal);
        return priors;
    }
};

FoldClassCounts foldClassCounts(const InstancesDataset& rows, long numClasses) {
    FoldClassCounts counts;
    if (numClasses <= 0 || rows.classIndex() < 0) return counts;
    const long classIndex = rows.classIndex();
    counts.totals.assign(static_cast<std::size_t>(numClasses), 0.0);
    double magnitude = static_cast<double>(numClasses);
    for (const auto& row : rows.enumerateInstances()) {
        const double value = row->valueIndex(classIndex), weight = row->weight();
        counts.classes.push_back(value);
        counts.weights.push_back(weight);
        if (std::isnan(value)) continue;
        if (!(value >= 0 && value < static_cast<double>(numClasses)) || !std::isfinite(weight) ||
            weight != std::trunc(weight))
            return counts;
        counts.totals[static_cast<std::size_t>(value)] += weight;
        counts.total += weight;
        magnitude += std::fabs(weight);
    }
    counts.exact = magnitude < 0x1p53;
    return counts;
}

}  // namespace

double Evaluation::evaluateModelOnceClassifier(AbstractClassifier& classifier, const Instance& row) {
    Instance hidden;
    hideClass(row, hidden);
    if (!m_ClassIsNominal_) {
        const double predicted = classifier.classifyInstance(hidden);
        updateStatsForPredictor(predicted, row);
        return predicted;
    }
    // A learner that gives no distribution leaves the row unclassified.
    const auto distribution = classifier.distributionForInstance(hidden).value_or(std::vector<double>{});
    return evaluateModelOnceArray(distribution, row);
}

double Evaluation::evaluateModelOnceAndRecordPrediction(AbstractClassifier& classifier, const Instance& row) {
    Instance hidden;
    return evaluateModelOnceAndRecordPrediction(classifier, row, hidden);
}

double Evaluation::evaluateModelOnceAndRecordPrediction(AbstractClassifier& classifier, const Instance& row,
                                                        Instance& hidden) {
    hideClass(row, hidden);
    if (!m_ClassIsNominal_) {
        const double predicted = classifier.classifyInstance(hidden);
        updateStatsForPredictor(predicted, row);
        return predicted;
    }
    const auto distribution = classifier.distributionForInstance(hidden).value_or(std::vector<double>{});
    return evaluateModelOnceAndRecordPredictionArray(distribution, row);
}

std::vector<double> Evaluation::evaluateModelClassifier(AbstractClassifier& classifier,
                                                        const InstancesDataset& data, std::string* output) {
    std::vector<double> predictions;
    const auto rows = static_cast<std::size_t>(data.numInstances());
    predictions.reserve(rows);
    // The "first-last" attribute range of the listing lines, resolved once for rows of the same shape.
    const Range allAttributes("first-last");
    std::vector<long> listed;
    long listedWidth = -1, listedClass = -1;
    // The lines are read under their columns' headings, as a listing of test rows is.
    if (output) appendListingHeading(*output, data, &allAttributes, true);
    Instance hidden;
    // Without a listing, a learner that scores blocks of rows is asked a block at a time: each row's
    // statistics are then updated in order from its own distribution, as below.
    if (!output && m_ClassIsNominal_ && dynamic_cast<RowBlockPredictor*>(&classifier)) {
        const auto& all = data.enumerateInstances();
        std::vector<Instance> hiddenRows(RowBlockPredictor::kBlockRows);
        forEachDistribution(
            classifier, all.size(),
            [&](std::size_t i) -> const Instance& {
                Instance& slot = hiddenRows[i % RowBlockPredictor::kBlockRows];
                hideClass(*all[i], slot);
                return slot;
            },
            [&](std::size_t i, std::span<const double> distribution) {
                predictions.push_back(evaluateModelOnceAndRecordPredictionArray(distribution, *all[i]));
            },
            [&, polled = std::size_t(-1)](std::size_t i) mutable {
                // Once in every kRowsPerPoll rows, as the walk row by row asks.
                const std::size_t stretch = i / static_cast<std::size_t>(kRowsPerPoll);
                if (stretch == polled) return;
                polled = stretch;
                if (platform::pollStopRequest()) throw platform::StopRequestedError();
            });
        return predictions;
    }
    long n = 0;
    for (const auto& row : data.enumerateInstances()) {
        if (n % kRowsPerPoll == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
        predictions.push_back(evaluateModelOnceAndRecordPrediction(classifier, *row, hidden));
        // Lines nobody reads are not made (each would classify the row again).
        if (output) {
            const long width = row->numAttributes(), classIndex = row->classIndex();
            if (n == 0 || width != listedWidth || classIndex != listedClass) {
                listed = listedAttributes(&allAttributes, width, classIndex);
                listedWidth = width;
                listedClass = classIndex;
            }
            const std::size_t before = output->size();
            appendPredictionText(*output, classifier, *row, hidden, n, listed, true);
            // The first line tells about how long the others are.
            if (n == 0) reserveMore(*output, 1.25 * static_cast<double>((output->size() - before) * rows));
        }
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
    // The data's own rows are shuffled in a list of their own and copied once, in their new order: every
    // fold copies most of them, and reads them one after another instead of all over memory.
    auto shuffled = data.listingTheSameRows();
    shuffled->randomize();
    const auto classAttribute = shuffled->classAttribute();
    if (classAttribute && classAttribute->isNominal()) shuffled->stratify(numFolds);
    auto ordered = std::make_shared<InstancesDataset>();
    ordered->instances(*shuffled);
    shuffled = std::move(ordered);
    // Room for a recorded prediction of every row, taken at once in huge pages: grown by doubling, the
    // list was copied into fresh memory some twenty times, and in a process that had not yet freed as much
    // (its first cross-validation) each copy stopped at a page fault every 4 KB.
    if (m_ClassIsNominal_ && !m_DiscardPredictions_) {
        if (!m_Predictions_) m_Predictions_ = std::vector<NominalPrediction>();
        const auto rows = static_cast<std::size_t>(shuffled->numInstances());
        platform::reserveHugePaged(*m_Predictions_, m_Predictions_->size() + rows);
    }
    const std::size_t listingStart = output ? output->size() : 0;
    const CrossValidationFolds folds(*shuffled, numFolds, shuffled->numInstances());
    // With whole weights every sum of them is exact in any order: a fold's class priors are then the
    // counts of all the rows less those of the rows it holds out, which are read once here instead of
    // every training row at every fold.
    const FoldClassCounts counts = foldClassCounts(*shuffled, m_ClassIsNominal_ ? m_NumClasses_ : 0);
    for (long fold = 0; fold < numFolds; ++fold) {
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        platform::setMessage(
            platform::stringWithFormat("Cross-validation: fold %ld of %ld", fold + 1, numFolds));
        if (output) {
            *output += platform::stringWithFormat("\nFold Number: %ld\n", fold);
            *output += "========================================\n";
        }
        // After the first fold, room for the listing of all the others.
        if (output && fold == 1)
            reserveMore(*output, 1.1 * static_cast<double>(output->size() - listingStart) *
                                     static_cast<double>(numFolds - 1));
        // The ordered rows themselves where the learner only reads them: a fold's copies were most of the
        // memory a cross-validation writes. The evaluation only reads the test rows (the learner is given
        // a copy of each without its class).
        const auto train = classifier.trainingOnlyReadsRows() ? shuffled->trainCVRandListing(numFolds, fold)
                                                              : shuffled->trainCVRand(numFolds, fold);
        if (counts.exact) {
            m_NoPriors_ = false;
            const auto [first, size] = folds.heldOut(fold);
            m_ClassPriors_ = counts.priorsWithout(first, size, m_ClassPriorsSum_);
        } else {
            setPriors(*train);
        }
        const auto copy = AbstractClassifier::makeCopy(classifier);
        if (auto* learner = dynamic_cast<FoldLearner*>(copy.get())) learner->beforeFold(folds, fold);
        // A fold whose training fails ends the cross-validation: nothing is reported from a missing model.
        if (!AbstractClassifier::trainForReport(*copy, *train)) return false;
        evaluateModelClassifier(*copy, *shuffled->testCVListing(numFolds, fold), output);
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
