/*
 * Learns a log-ratio weight per word from labelled rows and turns the weights into class
 * probabilities. DMNBtext copies the rows, prepares one DNBBinary per class and then feeds it the
 * rows pass after pass. A DNBBinary scores each row with its present state, adds the remaining
 * error to its counts, and refreshes the logarithms that scoring reads. Each update thus builds on
 * the ones before it, so the order of the rows affects the result. With two classes only the first
 * model is trained and asked, and updating, predicting and printing must agree on that.
 */
#include "text/DMNBtext.h"

#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "text/Messages.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace norvatek {

// ---- One against the rest --------------------------------------------------------------------------------

void DNBBinary::findWordAttributes() {
    // Needs m_headerInfo to be set beforehand. Without a header the list stays empty, and
    // countsWords then accepts every position.
    m_countsWords.clear();
    if (!m_headerInfo) return;
    // Only plain numeric attributes hold word counts: a nominal value is the position of its label and a
    // date is a time, so reading either as a count would let an added label or date column sway the
    // answers. The class keeps its place in the vocabulary size the smoothing spreads over.
    const long classIndex = m_headerInfo->classIndex();
    // The increment below sits in the left operand of ||, so short-circuiting cannot skip it and j
    // stays in step with the attributes.
    long j = 0;
    for (const auto& attribute : m_headerInfo->enumerateAttributes())
        m_countsWords.push_back(j++ == classIndex || AbstractClassifier::holdsWordCounts(*attribute));
}

// Gives both sides identical counts, so each word starts with coefficient ln 1 = 0. The two ratios
// are not touched here; they must still be 0, as in a new object, to match the equal sides.
void DNBBinary::initClassifier(const InstancesDataset& data) {
    m_numAttributes = data.numAttributes();
    findWordAttributes();
    // The attributes left out are no words of the vocabulary the smoothing spreads over.
    const auto words = static_cast<double>(m_numAttributes - std::ranges::count(m_countsWords, false));
    // With 5 attributes of which one is left out, words is 4 and the smoothing ln 4 = 1.386; each
    // side's total below then starts at trunc(4 * 1.386) = 5.
    m_WordLaplace = std::log(words);
    m_classIndex = data.classIndex();
    const auto n = static_cast<std::size_t>(m_numAttributes);
    for (int c = 0; c < 2; ++c) {
        m_classDistribution[c] = 1;
        m_wordsPerClass[c] = std::trunc(words * m_WordLaplace);
        m_perWordPerClass[c].assign(n, m_WordLaplace);
    }
    m_coefficient.assign(n, 0.0);
}

// Sums the log-odds of target against rest: the class ratio plus, for each word present, ln of its
// count ratio minus ln of the ratio of the totals. A word counted 4 and 2 times under totals of 20
// and 10 adds ln 2 - ln 2 = 0, because its share is 0.2 on both sides.
double DNBBinary::getLogProbForTargetClass(const Instance& instance) const {
    double s = m_classRatio;
    // A row shorter than the model is read only as far as it goes, and extra attributes of a
    // longer one are ignored.
    const long n = std::min(m_numAttributes, instance.numAttributes());
    for (long j = 0; j < n; ++j) {
        // The class needs its own test, since findWordAttributes marks its position as counting.
        if (j == m_classIndex || !countsWords(j)) continue;
        const double v = instance.valueIndex(j);
        // Written as a negation so that NaN, for which every comparison is false, is skipped along
        // with zero and negative values.
        if (!(v > 0)) continue;
        const double term = m_coefficient[static_cast<std::size_t>(j)] - m_wordRatio;
        // For a value of 3 and a term of 0.5 this adds 1.5 with word frequencies in use, else 0.5.
        s += m_MultinomialWord ? v * term : term;
    }
    return s;
}

std::array<double, 2> DNBBinary::distributionForInstance(const Instance& instance) const {
    const double a = getLogProbForTargetClass(instance);
    // The logistic function: log-odds 0 give 0.5. Above about 709 exp overflows to infinity and
    // the quotient would be NaN, hence the cut-off; very negative log-odds simply run to 0.
    const double p = a > 709 ? 1.0 : std::exp(a) / (1 + std::exp(a));
    return {p, 1 - p};
}

// Performs one learning step. The prediction is taken before any count changes, so every word of
// the row grows by the same error.
void DNBBinary::updateClassifier(const Instance& instance) {
    // Before initClassifier there are no count vectors to index, so the row is ignored.
    if (m_perWordPerClass[0].empty()) return;
    const double classValue = instance.classValue();
    // Index 0 is the target side; another class, or a missing one, goes to the rest.
    const int c = !Instance::isMissingValue(classValue) && static_cast<long>(classValue) == m_targetClass ? 0 : 1;
    const double p = distributionForInstance(instance)[static_cast<std::size_t>(c)];
    // The better the row is already predicted, the less it adds: at weight 1 a probability of 0.5
    // gives 0.5, one of 0.9 only 0.1.
    const double e = instance.weight() * (1 - p);
    const long n = std::min(m_numAttributes, instance.numAttributes());
    for (long j = 0; j < n; ++j) {
        if (j == m_classIndex || !countsWords(j)) continue;
        const auto jj = static_cast<std::size_t>(j);
        const double v = instance.valueIndex(j);
        // Only words the row holds change; the other coefficients stay what they were.
        if (!(v > 0)) continue;
        const double amount = m_MultinomialWord ? v * e : e;
        m_perWordPerClass[c][jj] += amount;
        // The total grows with each word count, which spares summing all words again for
        // m_wordRatio.
        m_wordsPerClass[c] += amount;
        m_coefficient[jj] = std::log(m_perWordPerClass[0][jj] / m_perWordPerClass[1][jj]);
    }
    // Refreshed once all words are in. This ratio enters the term of every word, so an update also
    // shifts the scores of words the row does not hold.
    m_wordRatio = std::log(m_wordsPerClass[0] / m_wordsPerClass[1]);
    m_classDistribution[c] += e;
    // The class counts start at 1 each, so a first target row with error 0.5 gives ln(1.5 / 1) =
    // 0.405.
    m_classRatio = std::log(m_classDistribution[0] / m_classDistribution[1]);
}

std::string DNBBinary::toString() const {
    std::string out = "\n";
    if (!m_headerInfo) return out;
    std::vector<long> order;
    // Bounded by both sizes, since the coefficients may be fewer than the header's attributes, as
    // before initClassifier.
    for (long j = 0; j < m_headerInfo->numAttributes() && j < static_cast<long>(m_coefficient.size()); ++j)
        if (j != m_headerInfo->classIndex() && countsWords(j)) order.push_back(j);
    // Sorted by magnitude, so -2 comes before 1.5; equal magnitudes keep attribute order.
    std::stable_sort(order.begin(), order.end(), [&](long a, long b) {
        return std::fabs(m_coefficient[static_cast<std::size_t>(a)]) > std::fabs(m_coefficient[static_cast<std::size_t>(b)]);
    });
    for (long j : order)
        out += m_headerInfo->attributeIndex(j)->name() + ": " + fmt::format("{}", m_coefficient[static_cast<std::size_t>(j)]) + "\n";
    return out;
}

void DNBBinary::encodeWithCoder(platform::KeyedArchiver& coder) const {
    // The key's spelling is part of the archive format: initWithCoder asks for exactly this text,
    // so changing it would lose the value in existing archives.
    coder.encodeInt(m_NumIterations, "NumInterations");
    coder.encodeBool(m_MultinomialWord, "MultinomialWord");
    coder.encodeInt(m_numClasses, "NumClasses");
    coder.encodeObject(m_headerInfo.get(), "HeaderInfo");
    coder.encodeDoubles(m_coefficient, "Coefficient");
    coder.encodeDouble(m_classRatio, "ClassRatio");
    coder.encodeDouble(m_wordRatio, "WordRatio");
    platform::Json perWord = platform::Json::array({m_perWordPerClass[0], m_perWordPerClass[1]});
    coder.encodeJson(perWord, "PerWordPerClass");
    coder.encodeDoubles(m_wordsPerClass, "WordsPerClass");
    coder.encodeDoubles(m_classDistribution, "ClassDistribution");
    coder.encodeInt(m_classIndex, "ClassIndex");
    coder.encodeInt(m_numAttributes, "NumAttributes");
    coder.encodeInt(m_targetClass, "TargetClass");
}

void DNBBinary::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = DNBBinary();
    m_NumIterations = static_cast<long>(coder.decodeInt("NumInterations"));
    m_MultinomialWord = coder.decodeBool("MultinomialWord");
    m_numClasses = static_cast<long>(coder.decodeInt("NumClasses"));
    m_headerInfo = coder.decodeObjectOfClass<InstancesDataset>("HeaderInfo");
    m_coefficient = coder.decodeDoubles("Coefficient");
    m_classRatio = coder.decodeDouble("ClassRatio");
    m_wordRatio = coder.decodeDouble("WordRatio");
    const platform::Json perWord = coder.decodeJson("PerWordPerClass");
    // Data of another shape leaves both count vectors empty, which makes updateClassifier return
    // at once.
    if (perWord.is_array() && perWord.size() == 2)
        for (std::size_t c = 0; c < 2; ++c) m_perWordPerClass[c] = perWord[c].get<std::vector<double>>();
    const auto pair = [&](std::string_view key, std::array<double, 2>& out) {
        const auto values = coder.decodeDoubles(key);
        // A list of any other length is ignored and the zeros of the fresh object remain.
        if (values.size() == 2) out = {values[0], values[1]};
    };
    pair("WordsPerClass", m_wordsPerClass);
    pair("ClassDistribution", m_classDistribution);
    m_classIndex = static_cast<long>(coder.decodeInt("ClassIndex"));
    m_numAttributes = static_cast<long>(coder.decodeInt("NumAttributes"));
    m_targetClass = static_cast<long>(coder.decodeInt("TargetClass"));
    m_WordLaplace = coder.decodeDouble("WordLaplace");
    // The word flags are not archived but worked out again, which requires the header decoded
    // above.
    findWordAttributes();
}

// ---- The classifier ----------------------------------------------------------------------------------------

std::string DMNBtext::globalInfo() { return textmsg::kDMNBInfo; }
std::string DMNBtext::numIterationsTipText() {
    return "The number of iterations that the classifier will scan the training data";
}
std::string DMNBtext::multinomialWordTipText() { return "Make use of frequency information in data"; }

void DMNBtext::buildClassifier(const InstancesDataset& data) {
    // Cleared before the data is checked, so that refused data leaves no earlier model answering.
    m_binaryClassifiers.clear();
    m_numClasses = 0;
    if (!takesClassOf(data, kNominalClass, textmsg::kEstimatorError)) return;
    // Says which attributes are left out; each one-against-the-rest model leaves them out of its counts.
    wordCountAttributes(data, textmsg::kEstimatorError);
    // Works on a copy because rows with a missing class are deleted next, and the caller's data
    // must keep them.
    m_Instances = data.copy();
    m_Instances->deleteWithMissingClass();
    // Without a class attribute k is 0, no model is made, and distributionForInstance returns
    // nothing.
    const long k = m_Instances->classIndex() >= 0 ? m_Instances->numClasses() : 0;
    m_numClasses = k;
    m_headerInfo = InstancesDataset::createFrom(*m_Instances, 0);
    m_binaryClassifiers.clear();
    for (long i = 0; i < k; ++i) {
        auto model = std::make_shared<DNBBinary>();
        model->m_NumIterations = m_NumIterations;
        model->m_MultinomialWord = m_MultinomialWord;
        // All models share this one header object. It has to be assigned before initClassifier,
        // which reads it to find the word attributes.
        model->m_headerInfo = m_headerInfo;
        model->setTargetClass(i);
        model->initClassifier(*m_Instances);
        m_binaryClassifiers.push_back(std::move(model));
    }
    // The models exist by now, so without rows or passes they still answer, with even odds: 0.5
    // each for two classes, 1/k for k.
    if (m_Instances->numInstances() == 0 || m_NumIterations < 1) return;
    platform::setMessage(textmsg::kTrainingTextModel);
    for (long pass = 0; pass < m_NumIterations; ++pass) {
        // Asked only between passes, so a pass that has begun covers every row.
        if (platform::pollStopRequest()) {
            // The passes done so far stay a usable model.
            platform::setMessage(platform::stringWithFormat(textmsg::kPassesStopped, pass, m_NumIterations));
            return;
        }
        for (long r = 0; r < m_Instances->numInstances(); ++r) updateClassifier(*m_Instances->instance(r));
    }
    platform::clearMessage(textmsg::kTrainingTextModel);
}

void DMNBtext::updateClassifier(const Instance& instance) {
    if (m_binaryClassifiers.empty()) return;
    // The second of two models would only mirror the first, so it is left in its initial state and
    // must not be consulted elsewhere.
    if (m_numClasses == 2) {
        m_binaryClassifiers[0]->updateClassifier(instance);
        return;
    }
    for (auto& model : m_binaryClassifiers) model->updateClassifier(instance);
}

std::optional<std::vector<double>> DMNBtext::distributionForInstance(const Instance& instance) {
    if (m_binaryClassifiers.empty()) return std::nullopt;
    if (m_numClasses == 2) {
        const auto pair = m_binaryClassifiers[0]->distributionForInstance(instance);
        return std::vector<double>{pair[0], pair[1]};
    }
    // Each model gives its own log-odds, which are not yet probabilities over the classes.
    std::vector<double> q;
    for (const auto& model : m_binaryClassifiers) q.push_back(model->getLogProbForTargetClass(instance));
    // Subtracting the largest score makes the highest exponent 0, so exp cannot overflow, and the
    // proportions stay the same. Scores 2, 1, 0 become 1, 0.368, 0.135 and, normalized, about
    // 0.665, 0.245, 0.090.
    const double m = q[static_cast<std::size_t>(Utilities::maxIndex(q))];
    for (double& v : q) v = std::exp(v - m);
    Utilities::normalize(q);
    return q;
}

std::optional<std::string> DMNBtext::toString() const {
    std::string out =
        "The log ratio of two conditional probabilities of a word w_i: log(p(w_i)|+)/p(w_i)|-)) in descending order "
        "based on their absolute values\nCan be used to measure the discriminative power of each word.\n";
    if (m_binaryClassifiers.empty()) return out;
    // Only the trained model is printed; the other still has all its coefficients at 0.
    if (m_numClasses == 2) return out + m_binaryClassifiers[0]->toString();
    for (std::size_t i = 0; i < m_binaryClassifiers.size(); ++i)
        out += platform::stringWithFormat("%ld against the rest of the classes\n", static_cast<long>(i)) +
               m_binaryClassifiers[i]->toString() + "\n";
    return out;
}

std::vector<Option> DMNBtext::listOptions() const {
    return {Option("\tThe number of iterations that the classifier \n\twill scan the training data (default = 1)",
                   "iterations", 1, "-iterations <iterations>"),
            Option("\tUse the frequency information in data", "word-count", 0, "-word-count")};
}

void DMNBtext::setOptions(std::vector<std::string>& options) {
    const bool unchecked = takeCapabilityFlag(options);
    // Leaving out "-iterations" keeps the present number, whereas leaving out "-word-count" below
    // switches the frequencies off.
    if (const auto iterations = getIntegerOption("iterations", options, 0, 1000000)) setNumIterations(*iterations);
    setMultinomialWord(Utilities::getFlag("word-count", options));
    m_DoNotCheckCapabilities = unchecked;
}

std::vector<std::string> DMNBtext::getOptions() const {
    std::vector<std::string> out{platform::stringWithFormat("-iterations %ld", m_NumIterations)};
    // Written only when set, because setOptions reads its absence as false.
    if (m_MultinomialWord) out.push_back("-word-count");
    appendCapabilityFlag(out);
    return out;
}

void DMNBtext::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_NumIterations, "NumInterations");
    coder.encodeBool(m_MultinomialWord, "MultinomialWord");
    coder.encodeInt(m_numClasses, "NumClasses");
    coder.encodeObject(m_headerInfo.get(), "HeaderInfo");
    coder.encodeObjects(m_binaryClassifiers, "BinaryClassifiers");
    // The training rows are archived too, so getTransformedData still has them after decoding.
    coder.encodeObject(m_Instances.get(), "Instances");
}

void DMNBtext::initWithCoder(platform::KeyedUnarchiver& coder) {
    *this = DMNBtext();
    m_NumIterations = static_cast<long>(coder.decodeInt("NumInterations"));
    m_MultinomialWord = coder.decodeBool("MultinomialWord");
    m_numClasses = static_cast<long>(coder.decodeInt("NumClasses"));
    m_headerInfo = coder.decodeObjectOfClass<InstancesDataset>("HeaderInfo");
    m_binaryClassifiers = coder.decodeObjects<DNBBinary>("BinaryClassifiers");
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Instances");
}

}  // namespace norvatek
