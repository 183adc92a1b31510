/*
 * Tests a trained classifier on the rows of one chunk and gathers the outcome in an evaluation
 * that can be merged with others. setup() comes first; processInstance() then either tests a row
 * at once or stores it in m_trainingHeader, and finalizeTask() tests the stored rows and thins out
 * the kept predictions. The classifier and the batch flag must be set before the first row and
 * left alone after it: streaming() is asked anew on each call, and rows stored under one answer
 * are not tested under the other.
 */
#include "bigdata/ZoridClassifierEvaluationMapTask.h"

#include "bigdata/Messages.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/AggregateableEvaluation.h"
#include "classifiers/framework/BatchPredictor.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/Random.h"

namespace norvatek {

ZoridClassifierEvaluationMapTask::ZoridClassifierEvaluationMapTask()
    : m_eval(std::make_shared<AggregateableEvaluationWithPriors>()),
      m_trainingHeader(std::make_shared<InstancesDataset>()) {}

ZoridClassifierEvaluationMapTask::~ZoridClassifierEvaluationMapTask() = default;

bool ZoridClassifierEvaluationMapTask::setup(const InstancesDataset& header,
                                             const std::optional<std::vector<double>>& priors, double count,
                                             std::int64_t seed, double predFrac) {
    m_trainingHeader = InstancesDataset::createFrom(header);
    if (m_trainingHeader->classIndex() < 0) {
        platform::alert(bigdatamsg::kClassifierEvaluationError, bigdatamsg::kNoClassIndexBang, {"Ok"});
        return false;
    }
    m_eval = std::make_shared<AggregateableEvaluationWithPriors>();
    m_eval->evaluation(*m_trainingHeader);
    if (priors) m_eval->setPriors(*priors, count);
    m_numInstances = 0;
    m_numTestInstances = 0;
    m_seed = seed;
    m_predFrac = predFrac;
    return true;
}

void ZoridClassifierEvaluationMapTask::evaluate(const Instance& row) {
    if (m_predFrac > 0) m_eval->evaluateModelOnceAndRecordPrediction(*m_classifier, row);
    else m_eval->evaluateModelOnceClassifier(*m_classifier, row);
}

void ZoridClassifierEvaluationMapTask::processInstance(const Instance& row) {
    if (streaming()) {
        // The complement of the rule by which training holds rows out. Rows are numbered from 0,
        // so fold 2 of 3 tests rows 1, 4 and 7 and passes over the others. With fewer than 2
        // folds, or a fold below 1, each row is tested.
        const bool trained = m_totalFolds >= 2 && m_foldNumber >= 1 && m_numInstances % m_totalFolds != m_foldNumber - 1;
        if (!trained) {
            evaluate(row);
            ++m_numTestInstances;
        }
    } else {
        m_trainingHeader->add(row);
    }
    ++m_numInstances;
}

void ZoridClassifierEvaluationMapTask::finalizeTask() {
    if (!m_classifier) {
        platform::alert(bigdatamsg::kClassifierEvaluationError, bigdatamsg::kNoClassifierSet, {"Ok"});
        return;
    }
    if (!streaming()) {
        m_trainingHeader->compactify();
        // The same shuffle and folds as the training of this chunk drew from the same seed.
        platform::random::seed(static_cast<std::uint64_t>(m_seed));
        m_trainingHeader->randomize();
        const bool folds = m_totalFolds >= 2;
        if (folds && m_trainingHeader->classAttribute()->isNominal()) m_trainingHeader->stratify(m_totalFolds);
        // Folds are numbered from 1 in the task and from 0 in testCV, so fold 3 asks for index 2;
        // without a fold the whole chunk is the test set.
        const auto test = folds && m_foldNumber >= 1 ? m_trainingHeader->testCV(m_totalFolds, m_foldNumber - 1)
                                                     : m_trainingHeader;
        if (!test) return;
        m_numTestInstances = test->numInstances();
        if (dynamic_cast<BatchPredictor*>(m_classifier.get())) {
            m_eval->evaluateModelClassifier(*m_classifier, *test, nullptr);
            if (m_predFrac < 0) m_eval->deleteStoredPredictions();
        } else {
            for (const auto& row : test->enumerateInstances()) evaluate(*row);
        }
    }
    if (m_predFrac > 0) m_eval->prunePredictions(m_predFrac, m_seed);
}

}  // namespace norvatek
