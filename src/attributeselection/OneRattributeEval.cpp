#include "attributeselection/OneRattributeEval.h"

#include "attributeselection/EvaluatorSupport.h"
#include "attributeselection/Messages.h"
#include "attributeselection/OptionValues.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Evaluation.h"
#include "data/core/Utilities.h"
#include "filters/Remove.h"
#include "platform/Alert.h"
#include "platform/ThreadGenerator.h"

#include <fmt/printf.h>

#include <limits>

namespace norvatek {

void OneRattributeEval::resetOptions() {
    m_trainInstances.reset();
    m_randomSeed = 1;
    m_folds = 10;
    m_evalUsingTrainingData = false;
    m_minBucketSize = 6;
}

void OneRattributeEval::buildEvaluator(const InstancesDataset& given) {
    const InstancesDataset& data = rowsToEvaluate(given);
    m_trainInstances.reset();
    if (!takesNominalClass(data) || !takesAttributeKinds(data)) return;
    // Every attribute is cross-validated on these rows: folds they cannot fill are refused here, once,
    // rather than by each attribute's cross-validation, which left every merit 0 and every attribute
    // selected.
    if (!m_evalUsingTrainingData && m_folds > data.numInstances()) {
        platform::alert(asmsg::kEvaluatorError, fmt::sprintf(asmsg::kMoreFoldsThanRows, className(), m_folds,
                                                             data.relationName(), data.numInstances()));
        setBuildFailed(true);
        return;
    }
    m_trainInstances = data.copy();
}

double OneRattributeEval::evaluateAttribute(long attribute) {
    if (!m_trainInstances || attribute < 0 || attribute >= m_trainInstances->numAttributes()) return 0.0;
    const long classIndex = m_trainInstances->classIndex();
    Remove keep;
    // The class alone when it is the attribute asked for.
    keep.setAttributeIndicesArray(attribute == classIndex ? std::vector<long>{attribute}
                                                          : std::vector<long>{attribute, classIndex});
    keep.setInvertSelection(true);
    keep.setInputFormat(*m_trainInstances);
    const auto reduced = Filter::useFilter(*m_trainInstances, keep);
    if (!reduced) return 0.0;
    Evaluation evaluation;
    evaluation.evaluation(*reduced);
    auto learner = AbstractClassifier::forName("OneR", {fmt::sprintf("-B %ld", m_minBucketSize)});
    if (!learner) return 0.0;
    if (m_evalUsingTrainingData) {
        learner->buildClassifier(*reduced);
        evaluation.evaluateModelClassifier(*learner, *reduced, &outputResults);
    } else {
        // The folds of every attribute are drawn from the seed alone: the same seed gives the same merits,
        // in whatever order (or on whatever thread) the attributes are evaluated.
        platform::random::ThreadGenerator seeded(static_cast<std::uint64_t>(m_randomSeed));
        if (!evaluation.crossValidateModel(*learner, *reduced, m_folds, &outputResults)) return 0.0;
    }
    return (1.0 - evaluation.errorRate()) * 100.0;
}

std::vector<long> OneRattributeEval::postProcess(std::vector<long> attributeSet) {
    if (m_trainInstances) m_trainInstances = InstancesDataset::createFrom(*m_trainInstances, 0);
    return attributeSet;
}

std::string OneRattributeEval::toString() const {
    if (!m_trainInstances) return "\tOneR feature evaluator has not been built yet\n";
    std::string text = "\tOneR feature evaluator.\n\n\tUsing ";
    text += m_evalUsingTrainingData
                ? "training data for evaluation of attributes."
                : fmt::sprintf(" %ld  fold cross validation for evaluating attributes.", m_folds);
    text += fmt::sprintf("\n\tMinimum bucket size for OneR: %ld", m_minBucketSize);
    return text + "\n";
}

std::vector<Option> OneRattributeEval::listOptions() const {
    return {
        Option("\tRandom number seed for cross validation\n\t(default = 1)", "S", 1, "-S <seed>"),
        Option("\tNumber of folds for cross validation\n\t(default = 10)", "F", 1, "-F <number>"),
        Option("\tUse training data for evaluation rather than cross validaton", "D", 0, "-D"),
        Option("\tMinimum number of objects in a bucket\n\t(passed on to OneR, default = 6)", "B", 1,
               "-B <minimum bucket size>"),
    };
}

void OneRattributeEval::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused value leaves the evaluator as it was.
    std::optional<long> seed, folds, bucketSize;
    if (auto s = Utilities::getOption("S", options); s && !s->empty()) seed = asopt::toLong("S", *s);
    if (auto f = Utilities::getOption("F", options); f && !f->empty()) folds = asopt::toLong("F", *f);
    // The size is handed to the learner, so it takes what the learner takes: 0 (a fresh evaluator's own
    // value) merges no bucket for its size.
    if (auto b = Utilities::getOption("B", options); b && !b->empty())
        bucketSize = asopt::toLong("B", *b, 0, std::numeric_limits<long>::max());
    if (seed) setSeed(*seed);
    if (folds) setFolds(*folds);
    if (bucketSize) setMinimumBucketSize(*bucketSize);
    setEvalUsingTrainingData(Utilities::getFlag("D", options));
    Utilities::checkForRemainingOptions(options);
}

std::vector<std::string> OneRattributeEval::getOptions() const {
    std::vector<std::string> options;
    if (m_evalUsingTrainingData) options.emplace_back("-D");
    options.push_back(fmt::sprintf("-S %ld", m_randomSeed));
    options.push_back(fmt::sprintf("-F %ld", m_folds));
    options.push_back(fmt::sprintf("-B %ld", m_minBucketSize));
    return options;
}

}  // namespace norvatek
