/*
 * Merges the evaluations of several chunks into one, and lays an evaluation out as a single row of
 * named numeric columns. The two methods share no state and can be used separately. The columns of
 * the row depend on the class attribute: a nominal one adds kappa and a block of columns for each
 * label, while a numeric or absent one leaves the general counts and errors.
 */
#include "bigdata/ZoridClassifierEvaluationReduceTask.h"

#include "bigdata/Messages.h"
#include "classifiers/framework/AggregateableEvaluation.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <functional>

namespace norvatek {

std::shared_ptr<AggregateableEvaluation> ZoridClassifierEvaluationReduceTask::aggregate(
    const std::vector<std::shared_ptr<Evaluation>>& evaluations) const {
    if (evaluations.empty()) {
        platform::alert(bigdatamsg::kClassifierEvaluationError, bigdatamsg::kNothingToAggergate, {"Ok"});
        return nullptr;
    }
    auto merged = std::make_shared<AggregateableEvaluation>();
    // The first evaluation is passed twice, here to initialise the result and again in the loop,
    // which does not skip it. The initialisation must therefore not bring in its counts, or they
    // would be added twice.
    merged->evaluationEval(*evaluations.front());
    for (const auto& e : evaluations) merged->aggregateEval(*e);
    merged->finalizeAggregation();
    return merged;
}

std::shared_ptr<InstancesDataset> ZoridClassifierEvaluationReduceTask::evaluationResultsToInstances(const Evaluation& e) {
    std::vector<std::pair<std::string, double>> metrics = {
        {"Correctly classified instances", e.correct()},
        {"Incorrectly classified instances", e.incorrect()},
        {"Mean absolute error", e.meanAbsoluteError()},
        {"Root mean squared error", e.rootMeanSquaredError()},
        {"Relative absolute error", e.relativeAbsoluteError()},
        {"Root relative squared error", e.rootRelativeSquaredError()},
        {"Total number of instances", e.numInstances()},
    };
    const auto& header = e.getHeader();
    // Null when there is no header or no class index is set; the columns that need a nominal class
    // are then left out.
    const auto classAttribute = header && header->classIndex() >= 0 ? header->attributeIndex(header->classIndex()) : nullptr;
    if (classAttribute && classAttribute->isNominal()) {
        metrics.emplace_back("Kappa statistic", e.kappa());
        const std::vector<std::pair<const char*, std::function<double(long)>>> perClass = {
            {"TPRate", [&](long c) { return e.TRUEPositiveRate(c); }},
            {"FPRate", [&](long c) { return e.FALSEPositiveRate(c); }},
            {"Precision", [&](long c) { return e.precision(c); }},
            {"Recall", [&](long c) { return e.recall(c); }},
            {"F-Measure", [&](long c) { return e.fMeasure(c); }},
            // Computed from the confusion counts, like the other rates.
            {"MCC", [&](long c) { return e.matthewsCorrelationCoefficient(c); }},
            {"ROC Area", [&](long c) { return e.areaUnderROC(c); }},
            {"PRC Area", [&](long c) { return e.areaUnderPRC(c); }},
        };
        // A class with the labels yes and no gives 7 general columns, kappa and 2 times 8 label
        // columns, 24 in all; the first label column is yes_TPRate.
        for (long c = 0; c < classAttribute->numValues(); ++c)
            for (const auto& [suffix, value] : perClass)
                metrics.emplace_back(classAttribute->value(c) + "_" + suffix, value(c));
    }
    AttributeList attributes;
    std::vector<double> values;
    // Names and values are appended in the same pass, so value i belongs to attribute i.
    for (const auto& [name, value] : metrics) {
        attributes.push_back(AttributeProperties::numeric(name));
        values.push_back(value);
    }
    auto data = InstancesDataset::create(header ? header->relationName() : std::string(), std::move(attributes), 1);
    data->add(*Instance::make(1.0, std::move(values)));
    data->compactify();
    return data;
}

}  // namespace norvatek
