/*
 * Scores incoming rows with a model whose header may order or label its attributes differently.
 * setModel comes first: it wraps the model, keeps the model header and builds the index map that
 * rebuild later uses for each row. From there a row goes either straight through processInstance,
 * or into m_batchScoringData, which processInstanceBatchPredictor scores when full and
 * finalizeBatchPrediction scores at the end of the data.
 */
#include "bigdata/ZoridScoringMapTask.h"

#include "bigdata/DistributedJob.h"
#include "bigdata/Messages.h"
#include "bigdata/ScoringModel.h"
#include "classifiers/framework/BatchPredictor.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <fmt/printf.h>

#include <charconv>
#include <limits>

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An empty copy of the header with attributes and value lists of its own, so that the batch's string
// values do not touch the model's header.
std::shared_ptr<InstancesDataset> ownHeaderCopy(const InstancesDataset& header) {
    auto copy = platform::copyByArchiving(header);
    copy->deleteAll();
    return copy;
}

}  // namespace

ZoridScoringMapTask::ZoridScoringMapTask() = default;
ZoridScoringMapTask::~ZoridScoringMapTask() = default;

// With a header absent, the scorer and map of an earlier call stay in place. When createScorer
// yields nothing, the map is still built and the result is true, but the scoring calls then return
// nothing.
bool ZoridScoringMapTask::setModel(const std::shared_ptr<platform::Object>& model,
                                   std::shared_ptr<InstancesDataset> modelHeader,
                                   const std::shared_ptr<InstancesDataset>& dataHeader) {
    m_missingMismatch.clear();
    if (!modelHeader || !dataHeader) {
        platform::alert(bigdatamsg::kScoringMapError, bigdatamsg::kNoHeaders, {"Ok"});
        return false;
    }
    m_model = ScoringModel::createScorer(model);
    m_modelHeader = std::move(modelHeader);
    m_batchScoringData.reset();
    m_batchSize = 1000;
    if (m_model) {
        m_model->setHeader(m_modelHeader);
        if (m_model->isBatchPredicor()) {
            m_batchScoringData = ownHeaderCopy(*m_modelHeader);
            const std::string size = dynamic_cast<const BatchPredictor&>(*m_model->getModel()).getBatchSize();
            long value = 0;
            const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), value);
            // The whole text must be a positive number: "250" gives 250, while "250x", "0" or an
            // empty text leaves the default of 1000.
            if (!DistributedJobConfig::isEmpty(size) && error == std::errc() && end == size.data() + size.size() &&
                value > 0)
                m_batchSize = value;
        }
    }
    buildAttributeMap(*m_modelHeader, *dataHeader);
    return true;
}

// Maps each model attribute index to the incoming index of the same name and type, or to -1. Label
// lists are not compared here; rebuild settles differing labels row by row.
void ZoridScoringMapTask::buildAttributeMap(const InstancesDataset& m, const InstancesDataset& d) {
    m_attributeMap.clear();
    m_missingMismatch.clear();
    long unusable = 0;
    for (long i = 0; i < m.numAttributes(); ++i) {
        const auto& a = m.attributeIndex(i);
        const auto incoming = d.attributeName(a->name());
        if (incoming && incoming->type() == a->type()) {
            m_attributeMap[i] = incoming->index();
            continue;
        }
        m_attributeMap[i] = -1;
        ++unusable;
        m_missingMismatch.emplace_back(
            a->name(), incoming ? fmt::sprintf(bigdatamsg::kTypeMismatch, AttributeProperties::typeToString(*a),
                                               AttributeProperties::typeToString(*incoming))
                                : std::string(bigdatamsg::kMissingFromIncoming));
    }
    // The class is left out of the total and the division drops the remainder: 11 attributes with
    // a class give 10 / 2 = 5, so the sixth unusable one raises the alert. It is a warning, and
    // setModel still succeeds.
    const long half = (m.numAttributes() - (m.classIndex() >= 0 ? 1 : 0)) / 2;
    if (unusable > half) platform::alert(bigdatamsg::kScoringMapError, bigdatamsg::kTooManyUnusable, {"Ok"});
}

std::shared_ptr<Instance> ZoridScoringMapTask::rebuild(const Instance& r, InstancesDataset& target, bool keepStrings) {
    // Every value starts as missing, so whatever the loop skips or cannot convert stays missing.
    std::vector<double> values(static_cast<std::size_t>(target.numAttributes()), kNaN);
    for (long i = 0; i < target.numAttributes(); ++i) {
        const auto found = m_attributeMap.find(i);
        const long p = found == m_attributeMap.end() ? -1 : found->second;
        // The class stays missing even when the incoming row carries it, so the model is not
        // handed the answer.
        if (p < 0 || r.isMissing(p) || i == target.classIndex()) continue;
        const auto& a = target.attributeIndex(i);
        double& value = values[static_cast<std::size_t>(i)];
        const auto text = [&] { return r.stringValueIndex(p).value_or(std::string("?")); };
        if (a->isNominal()) {
            // Labels are matched by text because the two headers may number them differently: "b"
            // may be 0 in the incoming data and 1 in the model, and the row must hold 1. A label
            // unknown to the model gives a negative index and stays missing.
            const long label = a->indexOfValue(text());
            if (label >= 0) value = static_cast<double>(label);
        } else if (a->isString()) {
            if (keepStrings) {
                // Each batch row needs an index of its own, since all rows are scored together
                // after the last one is added.
                value = static_cast<double>(a->addStringValue(text()));
            } else {
                // The attribute holds just the current row's text, at index 0, so memory does not
                // grow with the rows. A row built this way must be used before the next one is
                // mapped, which overwrites the text.
                a->setStringValue(text());
                value = 0;
            }
        } else if (a->isNumeric()) {
            value = r.valueIndex(p);
        }
    }
    auto row = Instance::make(r.weight(), std::move(values));
    row->setDataset(&target);
    return row;
}

// Needs a successful setModel before it, as the model header is used without a test. String
// attributes of that shared header change with each call.
std::shared_ptr<Instance> ZoridScoringMapTask::mapIncomingFieldsToModelFields(const Instance& incoming) {
    return rebuild(incoming, *m_modelHeader, false);
}

std::optional<std::vector<double>> ZoridScoringMapTask::processInstance(const Instance& incoming) {
    if (!m_model || !m_modelHeader) return std::nullopt;
    return m_model->distributionForInstance(*mapIncomingFieldsToModelFields(incoming));
}

std::optional<std::vector<std::vector<double>>> ZoridScoringMapTask::processInstanceBatchPredictor(
    const Instance& incoming) {
    if (!m_model || !m_batchScoringData) return std::nullopt;
    // With a batch size of 1000, the first 999 calls return nothing and the next returns 1000
    // distributions in order of arrival, its own row included.
    m_batchScoringData->addOwned(rebuild(incoming, *m_batchScoringData, true));
    // A batch that could not be scored is tried again with the next row, not left to grow for ever.
    if (m_batchScoringData->numInstances() < m_batchSize) return std::nullopt;
    auto predictions = m_model->distributionsForInstances(*m_batchScoringData);
    // The rows are kept on a mismatch, so no result can be assigned to the wrong row.
    if (static_cast<long>(predictions.size()) != m_batchScoringData->numInstances()) {
        platform::alert(bigdatamsg::kScoringMapTaskError, bigdatamsg::kPredictionCountMismatch, {"Ok"});
        return std::nullopt;
    }
    // A fresh copy, rather than emptying the old one, also drops the string values gathered for
    // the scored rows.
    m_batchScoringData = ownHeaderCopy(*m_modelHeader);
    return predictions;
}

std::optional<std::vector<std::vector<double>>> ZoridScoringMapTask::finalizeBatchPrediction() {
    if (!m_model || !m_batchScoringData || m_batchScoringData->numInstances() == 0) return std::nullopt;
    auto predictions = m_model->distributionsForInstances(*m_batchScoringData);
    // This ends the batch run: with the dataset gone, further batch calls return nothing until
    // setModel creates a new one.
    m_batchScoringData.reset();
    return predictions;
}

std::string ZoridScoringMapTask::getMissingMismatchAttributeInfo() const {
    std::string text;
    for (const auto& [name, reason] : m_missingMismatch) text += name + " " + reason + "\n";
    return text;
}

std::optional<std::vector<std::string>> ZoridScoringMapTask::getPredictionLabels() const {
    return m_model ? m_model->getPredictionLabels() : std::nullopt;
}

// Tells the caller which path fits the model: batch calls when true, processInstance otherwise. It
// is false while no model is set.
bool ZoridScoringMapTask::isBatchPredictor() const { return m_model && m_model->isBatchPredicor(); }

}  // namespace norvatek
