#include "classifiers/bayes/NaiveBayesMultinomial.h"

#include "classifiers/bayes/Messages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "distributions/SpecialFunctions.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace norvatek {
namespace {

std::vector<double> flatten(const std::vector<std::vector<double>>& rows) {
    std::vector<double> out;
    for (const auto& r : rows) out.insert(out.end(), r.begin(), r.end());
    return out;
}

std::vector<std::vector<double>> unflatten(const std::vector<double>& flat, long rows) {
    std::vector<std::vector<double>> out;
    if (rows <= 0) return out;
    const std::size_t width = flat.size() / static_cast<std::size_t>(rows);
    for (long r = 0; r < rows; ++r)
        out.emplace_back(flat.begin() + static_cast<std::ptrdiff_t>(r * width),
                         flat.begin() + static_cast<std::ptrdiff_t>((r + 1) * width));
    return out;
}

// The training rows with a class, in order, on a copy of the header. The rows are copied in one block that
// holds their values too: a row at a time, ten thousand rows of a thousand counts took as many allocations
// and, in a process that had not held such rows yet, a page fault every 4 KB of fresh memory (five times
// the warm training).
std::shared_ptr<InstancesDataset> rowsWithClass(const InstancesDataset& data) {
    auto copy = InstancesDataset::createFrom(data, 0)->copy();
    data.copyInstances(0, *copy, data.numInstances());
    copy->deleteWithMissingClass();
    return copy;
}

// Sum of value x weight[attribute] over the row's present values, the class left out.
double weightedSum(const Instance& instance, long classIndex, const std::vector<double>& weights) {
    double score = 0.0;
    for (long i = 0; i < instance.numValues(); ++i) {
        const long a = instance.index(i);
        if (a == classIndex || a < 0 || a >= static_cast<long>(weights.size())) continue;
        const double v = instance.valueSparse(i);
        if (!std::isnan(v)) score += v * weights[static_cast<std::size_t>(a)];
    }
    return score;
}

}  // namespace

// ---- Multinomial ---------------------------------------------------------------------------------------

std::string NaiveBayesMultinomial::globalInfo() {
    return bayesmsg::kMultinomialInfo;
}

void NaiveBayesMultinomial::buildClassifier(const InstancesDataset& data) {
    m_Instances = rowsWithClass(data);
    m_headerInfo = InstancesDataset::createFrom(*m_Instances, 0);
    m_numClasses = m_Instances->numClasses();
    m_numAttributes = m_Instances->numAttributes();
    const long classIndex = m_Instances->classIndex();
    const auto classes = static_cast<std::size_t>(std::max<long>(m_numClasses, 0));
    m_probOfWordGivenClass.assign(classes, std::vector<double>(static_cast<std::size_t>(m_numAttributes), 1.0));
    std::vector<double> docs(classes, 0.0), words(classes, 0.0);
    bool negativeAlerted = false;
    for (const auto& row : m_Instances->enumerateInstances()) {
        const auto c = static_cast<std::size_t>(row->classValue());
        if (c >= classes) continue;
        docs[c] += row->weight();
        for (long i = 0; i < row->numValues(); ++i) {
            const long a = row->index(i);
            const double value = row->valueSparse(i);
            if (a == classIndex || std::isnan(value)) continue;
            const double occurrences = value * row->weight();
            if (occurrences < 0 && !negativeAlerted) {
                platform::alert(bayesmsg::kEstimatorError, bayesmsg::kNegativeCounts, {"OK"});
                negativeAlerted = true;
            }
            words[c] += occurrences;
            m_probOfWordGivenClass[c][static_cast<std::size_t>(a)] += occurrences;
        }
    }
    for (std::size_t c = 0; c < classes; ++c)
        for (auto& p : m_probOfWordGivenClass[c])
            p = std::log(p / (static_cast<double>(m_numAttributes) + words[c] - 1.0));
    const double total = m_Instances->sumOfWeights();
    m_probOfClass.assign(classes, 0.0);
    for (std::size_t c = 0; c < classes; ++c)
        m_probOfClass[c] = (docs[c] + 1.0) / (total + static_cast<double>(m_numClasses));
}

double NaiveBayesMultinomial::probOfDocGivenClass(const Instance& instance, long classIndex) const {
    const long index = m_headerInfo ? m_headerInfo->classIndex() : -1;
    return weightedSum(instance, index, m_probOfWordGivenClass.at(static_cast<std::size_t>(classIndex)));
}

std::optional<std::vector<double>> NaiveBayesMultinomial::distributionForInstance(const Instance& instance) {
    std::vector<double> scores(m_probOfClass.size());
    for (std::size_t c = 0; c < scores.size(); ++c) scores[c] = probOfDocGivenClass(instance, static_cast<long>(c));
    if (scores.empty()) return scores;
    const double largest = scores[static_cast<std::size_t>(Utilities::maxIndex(scores))];
    double sum = 0.0;
    std::vector<double> p(scores.size());
    for (std::size_t c = 0; c < p.size(); ++c) sum += p[c] = m_probOfClass[c] * std::exp(scores[c] - largest);
    Utilities::normalize(p, sum);
    return p;
}

double NaiveBayesMultinomial::lnFactorial(long n) {
    if (n < 0) return SpecialFunctions().lnFactorial(static_cast<double>(n));
    while (static_cast<long>(m_lnFactorialCache.size()) <= n) {
        const auto i = static_cast<double>(m_lnFactorialCache.size());
        m_lnFactorialCache.push_back(m_lnFactorialCache.back() + std::log(i));
    }
    return m_lnFactorialCache[static_cast<std::size_t>(n)];
}

std::optional<std::string> NaiveBayesMultinomial::toString() const {
    std::string text = "The independent probability of a class\n--------------------------------------\n";
    const auto classAttribute = m_headerInfo ? m_headerInfo->classAttribute() : nullptr;
    for (std::size_t c = 0; c < m_probOfClass.size(); ++c)
        text += platform::stringWithFormat("%@\t%@\n", classAttribute->value(static_cast<long>(c)),
                                           fmt::format("{}", m_probOfClass[c]));
    text += "\nThe probability of a word given the class\n-----------------------------------------\n\t";
    for (std::size_t c = 0; c < m_probOfClass.size(); ++c)
        text += platform::stringWithFormat("%@\t", classAttribute->value(static_cast<long>(c)));
    text += "\n";
    if (!m_headerInfo) return text;
    for (long a = 0; a < m_numAttributes; ++a) {
        if (a == m_headerInfo->classIndex()) continue;
        text += platform::stringWithFormat("%@\t", m_headerInfo->attributeIndex(a)->name());
        for (const auto& row : m_probOfWordGivenClass)
            text += platform::stringWithFormat("%lf \t", std::exp(row[static_cast<std::size_t>(a)]));
        text += "\n";
    }
    return text;
}

void NaiveBayesMultinomial::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDoubles(flatten(m_probOfWordGivenClass), "ProbOfWordGivenClass");
    coder.encodeDoubles(m_probOfClass, "ProbOfClass");
    coder.encodeObject(m_headerInfo.get(), "HeaderInfo");
    coder.encodeDoubles(m_lnFactorialCache, "LnFactorialCache");
    coder.encodeInt(m_numClasses, "NumClasses");
    coder.encodeInt(m_numAttributes, "NumAttributes");
    coder.encodeObject(m_Instances.get(), "Instances");
}

void NaiveBayesMultinomial::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = NaiveBayesMultinomial();
    using Coder = platform::KeyedUnarchiver;
    m_numClasses = coder.decodeIntInRange("NumClasses", 0, INT32_MAX);
    m_numAttributes = coder.decodeIntInRange("NumAttributes", 0, INT32_MAX);
    // A log probability for each class and attribute, a probability for each class.
    const auto logs = coder.decodeDoubles("ProbOfWordGivenClass");
    Coder::require(logs.size() == static_cast<std::size_t>(m_numClasses * m_numAttributes), "ProbOfWordGivenClass",
                   "is not a number for each class and attribute");
    for (const double p : logs)
        Coder::require(!std::isnan(p) && p < HUGE_VAL, "ProbOfWordGivenClass", "holds a number that is not a logarithm");
    m_probOfWordGivenClass = unflatten(logs, m_numClasses);
    m_probOfClass = coder.decodeCounts("ProbOfClass", static_cast<std::size_t>(m_numClasses));
    m_headerInfo = coder.decodeObjectOfClass<InstancesDataset>("HeaderInfo");
    if (coder.containsValueForKey("LnFactorialCache")) m_lnFactorialCache = coder.decodeDoubles("LnFactorialCache");
    if (m_lnFactorialCache.size() < 2) m_lnFactorialCache = {0.0, 0.0};
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
}

// ---- Complement -------------------------------------------------------------------------------------------

std::string ComplementNaiveBayes::globalInfo() {
    return bayesmsg::kComplementInfo;
}

void ComplementNaiveBayes::buildClassifier(const InstancesDataset& data) {
    wordWeights.reset();
    m_Instances = rowsWithClass(data);
    numClasses = m_Instances->numClasses();
    const long A = m_Instances->numAttributes();
    const long classIndex = m_Instances->classIndex();
    header = InstancesDataset::createFrom(*m_Instances, 0);
    const auto classes = static_cast<std::size_t>(std::max<long>(numClasses, 0));
    const auto width = static_cast<std::size_t>(A);
    std::vector<std::vector<double>> n(classes, std::vector<double>(width, 0.0));
    std::vector<double> N(classes, 0.0), W(width, 0.0);
    double T = 0.0;
    const double s = smoothingParameter;
    const double S = static_cast<double>(A - 1) * s;
    for (const auto& row : m_Instances->enumerateInstances()) {
        const auto c = static_cast<std::size_t>(row->classValue());
        if (c >= classes) continue;
        for (long i = 0; i < row->numValues(); ++i) {
            const long j = row->index(i);
            const double value = row->valueSparse(i);
            if (j == classIndex || std::isnan(value)) continue;
            const double o = value * row->weight();
            if (o < 0) {
                // Nothing half-built is kept.
                platform::alert(bayesmsg::kComplementError, bayesmsg::kNegativeCounts, {"OK"});
                return;
            }
            T += o;
            N[c] += o;
            n[c][static_cast<std::size_t>(j)] += o;
            W[static_cast<std::size_t>(j)] += o;
        }
    }
    std::vector<std::vector<double>> weights(classes, std::vector<double>(width, 0.0));
    for (std::size_t c = 0; c < classes; ++c) {
        for (std::size_t j = 0; j < width; ++j)
            if (static_cast<long>(j) != classIndex) weights[c][j] = std::log((W[j] - n[c][j] + s) / (T - N[c] + S));
        if (m_normalizeWordWeights) {
            double Z = 0.0;
            for (std::size_t j = 0; j < width; ++j)
                if (static_cast<long>(j) != classIndex) Z += std::fabs(weights[c][j]);
            for (std::size_t j = 0; j < width; ++j)
                if (static_cast<long>(j) != classIndex) weights[c][j] /= Z;
        }
    }
    wordWeights = std::move(weights);
}

double ComplementNaiveBayes::classifyInstance(const Instance& instance) {
    if (!wordWeights) {
        platform::alert(bayesmsg::kComplementError, bayesmsg::kComplementNotBuilt, {"OK"});
        return 0.0;
    }
    const long classIndex = header ? header->classIndex() : -1;
    std::vector<double> scores;
    for (const auto& weights : *wordWeights) scores.push_back(weightedSum(instance, classIndex, weights));
    return static_cast<double>(Utilities::minIndex(scores));
}

std::optional<std::string> ComplementNaiveBayes::toString() const {
    if (!wordWeights || !header) return std::string("The classifier hasn't been built yet.");
    std::string text = "The word weights for each class are: \n------------------------------------\n\t";
    const auto classAttribute = header->classAttribute();
    for (long c = 0; c < numClasses; ++c) text += platform::stringWithFormat("%@\t", classAttribute->value(c));
    text += "\n";
    for (long a = 0; a < header->numAttributes(); ++a) {
        text += platform::stringWithFormat("%@\t", header->attributeIndex(a)->name());
        for (const auto& weights : *wordWeights)
            text += platform::stringWithFormat("%@\t", fmt::format("{}", weights[static_cast<std::size_t>(a)]));
        text += "\n";
    }
    return text;
}

std::vector<Option> ComplementNaiveBayes::listOptions() const {
    return {Option(bayesmsg::kNormalizeHelp, "N", 0, "-N"), Option(bayesmsg::kSmoothingHelp, "S", 1, "-S")};
}

void ComplementNaiveBayes::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused option leaves the learner as it was.
    const bool normalize = Utilities::getFlag("N", options);
    const double smoothing = getNumberOption("S", options, 0.0, kAnyNumber.second).value_or(1.0);
    setNormalizeWordWeights(normalize);
    setSmoothingParameter(smoothing);
}

std::vector<std::string> ComplementNaiveBayes::getOptions() const {
    std::vector<std::string> options;
    if (m_normalizeWordWeights) options.push_back("-N");
    options.push_back(platform::stringWithFormat("-S %lf", smoothingParameter));
    return options;
}

std::string ComplementNaiveBayes::normalizeWordWeightsTipText() {
    return bayesmsg::kNormalizeTip;
}

std::string ComplementNaiveBayes::smoothingParameterTipText() {
    return bayesmsg::kSmoothingTip;
}

void ComplementNaiveBayes::encodeWithCoder(platform::KeyedArchiver& coder) const {
    if (wordWeights) coder.encodeDoubles(flatten(*wordWeights), "WordWeights");
    coder.encodeDouble(smoothingParameter, "SmoothingParameter");
    coder.encodeBool(m_normalizeWordWeights, "NormalizedWordWeights");
    coder.encodeInt(numClasses, "NumClasses");
    coder.encodeObject(header.get(), "Header");
    coder.encodeObject(m_Instances.get(), "Instances");
}

void ComplementNaiveBayes::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = ComplementNaiveBayes();
    smoothingParameter = coder.decodeDouble("SmoothingParameter");
    m_normalizeWordWeights = coder.decodeBool("NormalizedWordWeights");
    numClasses = coder.decodeIntInRange("NumClasses", 0, INT32_MAX);
    if (coder.containsValueForKey("WordWeights")) wordWeights = unflatten(coder.decodeFinites("WordWeights"), numClasses);
    header = coder.decodeObjectOfClass<InstancesDataset>("Header");
    // A weight for each class and attribute of the header the learner was trained on.
    if (wordWeights)
        platform::KeyedUnarchiver::require(
            header && header->numClasses() == numClasses && static_cast<long>(wordWeights->size()) == numClasses &&
                std::all_of(wordWeights->begin(), wordWeights->end(),
                            [&](const auto& row) { return static_cast<long>(row.size()) == header->numAttributes(); }),
            "WordWeights", "is not a weight for each class and attribute of the header");
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
}

}  // namespace norvatek
