#include "classifiers/bayes/NaiveBayes.h"

#include "classifiers/bayes/Messages.h"
#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "filters/DiscretizeSupervised.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

void EstimatorRow::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObjects(estimators, "Estimators");
}

void EstimatorRow::initWithCoder(platform::KeyedUnarchiver& coder) {
    estimators = coder.decodeObjects<Estimator>("Estimators");
}

NaiveBayes::NaiveBayes() = default;
NaiveBayes::~NaiveBayes() = default;

std::string NaiveBayes::globalInfo() const {
    return bayesmsg::kNaiveBayesInfo;
}

std::string NaiveBayesUpdateable::globalInfo() const {
    return bayesmsg::kNaiveBayesUpdateableInfo;
}

// ---- Training -------------------------------------------------------------------------------------------

double NaiveBayes::numericPrecision(const InstancesDataset& rows, long attribute) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(rows.numInstances()));
    for (const auto& row : rows.enumerateInstances())
        if (!row->isMissing(attribute)) values.push_back(row->valueIndex(attribute));
    std::sort(values.begin(), values.end());
    // The mean gap between distinct values: (largest - smallest) / (distinct values - 1), summed gap by gap.
    double deltaSum = 0.0;
    long steps = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[i - 1]) {
            deltaSum += values[i] - values[i - 1];
            ++steps;
        }
    return steps > 0 ? deltaSum / static_cast<double>(steps) : DEFAULT_NUM_PRECISION;
}

void NaiveBayes::buildClassifier(const InstancesDataset& data) {
    m_Instances = data.copy();
    m_Instances->deleteWithMissingClass();
    m_NumClasses = m_Instances->numClasses();
    m_Disc.reset();
    if (m_UseDiscretization) {
        m_Disc = std::make_shared<DiscretizeSupervised>();
        m_Disc->setAttributeIndices("first-last");
        m_Disc->setInputFormat(*m_Instances);
        m_Instances = Filter::useFilter(*m_Instances, *m_Disc);
    }

    const auto classes = static_cast<std::size_t>(std::max<long>(m_NumClasses, 0));
    m_Distributions.assign(static_cast<std::size_t>(m_Instances->numAttributes()), {});
    m_ClassDistribution = std::make_shared<DiscreteEstimator>(m_NumClasses, true);
    bool unknownKindAlerted = false;
    long lastNumeric = -1;
    for (long k = 0; k < m_Instances->numAttributes(); ++k) {
        const auto& attribute = *m_Instances->attributeIndex(k);
        auto& row = m_Distributions[static_cast<std::size_t>(k)];
        double precision = DEFAULT_NUM_PRECISION;
        if (attribute.isNumeric()) {
            precision = numericPrecision(*m_Instances, k);
            lastNumeric = k;
        }
        for (std::size_t c = 0; c < classes; ++c) {
            if (attribute.isNominal()) {
                row.push_back(std::make_shared<DiscreteEstimator>(attribute.numValues(), true));
            } else if (attribute.isNumeric() && m_UseKernelEstimator) {
                row.push_back(std::make_shared<KernelEstimator>(precision));
            } else if (attribute.isNumeric()) {
                row.push_back(std::make_shared<NormalEstimator>(precision));
            } else {
                // One alert for the training, however many classes share the placeholder.
                if (!unknownKindAlerted) platform::alert(bayesmsg::kEstimatorError, bayesmsg::kVariableTypeUnknown, {"OK"});
                unknownKindAlerted = true;
                row.push_back(std::make_shared<Estimator>());
            }
        }
    }
    // The rows are learnt in the order of the last numeric attribute, missing values last.
    if (lastNumeric >= 0) m_Instances->sort(lastNumeric);
    for (const auto& row : m_Instances->enumerateInstances()) addRow(*row);
    m_Instances = InstancesDataset::createFrom(*m_Instances, 0);
}

void NaiveBayes::updateClassifier(const Instance& instance) {
    if (!m_Instances) return;
    addRow(instance);
}

void NaiveBayes::addRow(const Instance& instance) {
    const double classValue = instance.classValue();
    if (std::isnan(classValue) || !m_ClassDistribution) return;
    const auto c = static_cast<std::size_t>(classValue);
    for (std::size_t k = 0; k < m_Distributions.size(); ++k) {
        if (c >= m_Distributions[k].size() || instance.isMissing(static_cast<long>(k))) continue;
        auto& estimator = *m_Distributions[k][c];
        // Placeholders of attributes of other kinds take nothing (and would alert at every value).
        if (auto* incremental = dynamic_cast<IncrementalEstimator*>(&estimator))
            incremental->addValue(instance.valueIndex(static_cast<long>(k)), instance.weight());
    }
    m_ClassDistribution->addValue(classValue, instance.weight());
}

// ---- Prediction ---------------------------------------------------------------------------------------

std::optional<std::vector<double>> NaiveBayes::distributionForInstance(const Instance& original) {
    if (!m_Instances || !m_ClassDistribution) return std::vector<double>{};
    std::shared_ptr<Instance> converted;
    if (m_UseDiscretization && m_Disc) {
        m_Disc->input(original);
        converted = m_Disc->output();
    }
    const Instance& instance = converted ? *converted : original;
    const auto classes = static_cast<std::size_t>(m_NumClasses);
    std::vector<double> probs(classes);
    for (std::size_t c = 0; c < classes; ++c) probs[c] = m_ClassDistribution->getProbability(static_cast<double>(c));
    const long attributes = std::min<long>(instance.numAttributes(), static_cast<long>(m_Distributions.size()));
    // The class attribute keeps its estimator row for the model text, but a row's own class value is never
    // evidence for its prediction: the answer is the same with the class present or missing.
    const long classIndex = m_Instances->classIndex();
    for (long k = 0; k < attributes && classes > 0; ++k) {
        if (k == classIndex || instance.isMissing(k)) continue;
        const double attributeWeight = m_Instances->attributeIndex(k)->weight();
        double largest = 0.0;
        for (std::size_t c = 0; c < classes; ++c) {
            const auto& estimator = *m_Distributions[static_cast<std::size_t>(k)][c];
            double factor = estimator.getProbability(instance.valueIndex(k));
            if (attributeWeight != 1.0) factor = std::pow(factor, attributeWeight);
            factor = std::isnan(factor) || factor < 1e-75 ? 1e-75 : factor;
            probs[c] *= factor;
            if (probs[c] > largest) largest = probs[c];
            if (std::isnan(probs[c]))
                platform::alert(bayesmsg::kEstimatorError,
                                platform::stringWithFormat(bayesmsg::kNaNFromEstimator,
                                                           m_Instances->attributeIndex(k)->name(),
                                                           estimator.toString()),
                                {"OK"});
        }
        if (largest > 0.0 && largest < 1e-75)
            for (auto& p : probs) p *= 1e75;
    }
    Utilities::normalize(probs);
    return probs;
}

// ---- Aggregation -----------------------------------------------------------------------------------------

namespace {

// The other's estimator folded into the receiver, which then describes the rows of both.
void absorb(Estimator& into, const Estimator& from) {
    if (auto* d = dynamic_cast<DiscreteEstimator*>(&into)) {
        // Both started from the Laplace count of 1; only the other's additions move over.
        const auto& other = dynamic_cast<const DiscreteEstimator&>(from);
        for (long s = 0; s < other.getNumSymbols(); ++s) {
            const double added = other.counts()[static_cast<std::size_t>(s)] - 1.0;
            if (added != 0.0) d->addValue(static_cast<double>(s), added);
        }
    } else if (auto* n = dynamic_cast<NormalEstimator*>(&into)) {
        n->aggregate(dynamic_cast<const NormalEstimator&>(from));
    } else if (auto* k = dynamic_cast<KernelEstimator*>(&into)) {
        const auto& other = dynamic_cast<const KernelEstimator&>(from);
        const auto means = other.getMeans();
        const auto weights = other.getWeights();
        for (std::size_t i = 0; i < means.size(); ++i) k->addValue(means[i], weights[i]);
    }
}

}  // namespace

bool NaiveBayes::aggregate(const platform::Object& object) {
    const auto* other = dynamic_cast<const NaiveBayes*>(&object);
    if (!other) {
        platform::alert(bayesmsg::kNaiveBayesException, bayesmsg::kNotANaiveBayes, {"OK"});
        return false;
    }
    if (m_UseDiscretization || other->m_UseDiscretization) {
        platform::alert(bayesmsg::kNaiveBayesException, bayesmsg::kAggregateDiscretized, {"OK"});
        return false;
    }
    std::optional<std::string> mismatch;
    if (!m_Instances || !other->m_Instances)
        mismatch = std::string("no model built yet");
    else
        mismatch = m_Instances->equalHeadersMsg(*other->m_Instances);
    if (!mismatch && (m_UseKernelEstimator != other->m_UseKernelEstimator))
        mismatch = std::string("the numeric estimators differ");
    if (mismatch) {
        platform::alert(bayesmsg::kNaiveBayesException,
                        platform::stringWithFormat(bayesmsg::kHeadersDontMatch, *mismatch), {"OK"});
        return false;
    }
    absorb(*m_ClassDistribution, *other->m_ClassDistribution);
    for (std::size_t k = 0; k < m_Distributions.size(); ++k)
        for (std::size_t c = 0; c < m_Distributions[k].size(); ++c)
            absorb(*m_Distributions[k][c], *other->m_Distributions[k][c]);
    return true;
}

// ---- Options -------------------------------------------------------------------------------------------

std::vector<Option> NaiveBayes::listOptions() const {
    std::vector<Option> options = {Option(bayesmsg::kKernelHelp, "K", 0, "-K"),
                                   Option(bayesmsg::kDiscretizationHelp, "D", 0, "-D"),
                                   Option(bayesmsg::kOldFormatHelp, "O", 0, "-O")};
    for (auto& o : AbstractClassifier::listOptions()) options.push_back(std::move(o));
    return options;
}

void NaiveBayes::setOptions(std::vector<std::string>& options) {
    AbstractClassifier::setOptions(options);
    const bool kernel = Utilities::getFlag("K", options);
    const bool discretize = Utilities::getFlag("D", options);
    if (kernel && discretize) {
        platform::alert(bayesmsg::kNaiveBayesError, bayesmsg::kKernelAndDiscretization, {"OK"});
        return;
    }
    setUseSupervisedDiscretization(discretize);
    setUseKernelEstimator(kernel);
    setDisplayModelInOldFormat(Utilities::getFlag("O", options));
    // The base's flags stay in the list (it reads a copy); they are no leftovers.
    std::vector<std::string> rest;
    for (const auto& o : options)
        if (o != "-output-debug-info" && o != "-do-not-check-capabilities") rest.push_back(o);
    Utilities::checkForRemainingOptions(rest);
}

std::vector<std::string> NaiveBayes::getOptions() const {
    auto options = AbstractClassifier::getOptions();
    if (m_UseKernelEstimator) options.push_back("-K");
    if (m_UseDiscretization) options.push_back("-D");
    if (m_displayModelInOldFormat) options.push_back("-O");
    return options;
}

void NaiveBayes::setUseKernelEstimator(bool value) {
    m_UseKernelEstimator = value;
    if (value) setUseSupervisedDiscretization(false);
}

void NaiveBayes::setUseSupervisedDiscretization(bool value) {
    m_UseDiscretization = value;
    if (value) setUseKernelEstimator(false);
}

void NaiveBayesUpdateable::setUseSupervisedDiscretization(bool value) {
    if (value) platform::alert(bayesmsg::kNaiveBayesModelError, bayesmsg::kNoDiscretizationWhenUpdateable, {"OK"});
}

std::string NaiveBayes::useKernelEstimatorTipText() {
    return bayesmsg::kKernelTip;
}

std::string NaiveBayes::useSupervisedDiscretizationTipText() {
    return bayesmsg::kDiscretizationTip;
}

std::string NaiveBayes::displayModelInOldFormatTipText() {
    return bayesmsg::kOldFormatTip;
}

// ---- Archive ---------------------------------------------------------------------------------------------

void NaiveBayes::encodeWithCoder(platform::KeyedArchiver& coder) const {
    std::vector<std::shared_ptr<EstimatorRow>> rows;
    for (const auto& r : m_Distributions) {
        auto row = std::make_shared<EstimatorRow>();
        row->estimators = r;
        rows.push_back(std::move(row));
    }
    coder.encodeObjects(rows, "Distributions");
    coder.encodeObject(m_ClassDistribution.get(), "ClassDistribution");
    coder.encodeBool(m_UseKernelEstimator, "UseKernelEstimator");
    coder.encodeBool(m_UseDiscretization, "UseDiscretization");
    coder.encodeInt(m_NumClasses, "NumClasses");
    coder.encodeObject(m_Instances.get(), "Instances");
    coder.encodeObject(m_Disc.get(), "Disc");
    coder.encodeBool(m_displayModelInOldFormat, "DisplayModel");
}

void NaiveBayes::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Distributions.clear();
    for (const auto& row : coder.decodeObjects<EstimatorRow>("Distributions"))
        m_Distributions.push_back(row ? row->estimators : std::vector<std::shared_ptr<Estimator>>{});
    m_ClassDistribution = coder.decodeObjectOfClass<DiscreteEstimator>("ClassDistribution");
    m_UseKernelEstimator = coder.decodeBool("UseKernelEstimator");
    m_UseDiscretization = coder.decodeBool("UseDiscretization");
    m_NumClasses = coder.decodeInt("NumClasses");
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
    m_Disc = coder.decodeObjectOfClass<DiscretizeSupervised>("Disc");
    m_displayModelInOldFormat = coder.decodeBool("DisplayModel");
}

}  // namespace norvatek
