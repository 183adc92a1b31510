/*
 * Learns counts of classes and value pairs from nominal data in one pass and predicts class
 * probabilities from them. Training numbers the values of all attributes but the class in one flat
 * range, fills a table of class by value by value, and derives from it a weight for each ordered
 * pair of attributes. Prediction only reads those tables: for each class it multiplies a smoothed
 * prior by one mixed estimate per attribute that is present. The flat numbering underlies both
 * tables of counts and must be laid out before either is indexed, which is why training and
 * unarchiving both do so early.
 */
#include "classifiers/bayes/HNB.h"

#include "classifiers/bayes/Messages.h"
#include "classifiers/bayes/ScaledProduct.h"
#include "classifiers/bayes/SlotCounts.h"
#include "classifiers/framework/ClassifierMessages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdint>

namespace norvatek {

std::string HNB::globalInfo() {
    return bayesmsg::kHNBInfo;
}

double HNB::log2(double x, double y) {
    // Empty cells are frequent, and log(0) would put an infinity or NaN into the sum. Here they
    // add nothing.
    if (x < 1e-6 || y < 1e-6) return 0.0;
    return std::log(x / y) / std::log(2.0);
}

// Gives each attribute but the class a contiguous stretch of flat positions; the class keeps -1.
// With value counts 2, class, 3 the starts are 0, -1, 2 and the total is 5. The number of
// attributes, the class index and the value counts must be set before the call.
void HNB::findStarts() {
    m_StartAttIndex.assign(static_cast<std::size_t>(m_NumAttributes), -1);
    m_TotalAttValues = 0;
    for (long a = 0; a < m_NumAttributes; ++a) {
        if (a == m_ClassIndex) continue;
        m_StartAttIndex[static_cast<std::size_t>(a)] = m_TotalAttValues;
        m_TotalAttValues += m_NumAttValues[static_cast<std::size_t>(a)];
    }
}

// Works in stages, each relying on the one before: checks, cleaned rows, value numbering, counts,
// then weights. The old model goes first, so each early return, like a stop request, leaves an
// empty one.
void HNB::buildClassifier(const InstancesDataset& given) {
    *this = HNB();
    if (const auto name = SlotCounts::firstNotNominal(given)) {
        failTraining(bayesmsg::kHNBError, platform::stringWithFormat(bayesmsg::kHNBNominalOnly, *name), {"OK"});
        return;
    }
    if (!takesClassOf(given, kNominalClass, bayesmsg::kHNBError)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // Deleting rows must not touch the caller's data, so it is done on a copy.
    auto rows = data.copy();
    rows->deleteWithMissingClass();
    // Without rows every estimate is 0 / 0: no model (its weights were written as no numbers).
    if (rows->numInstances() == 0) {
        *this = HNB();
        failTraining(
            bayesmsg::kHNBError,
            platform::stringWithFormat(classifiermsg::kNoRows, className(), given.relationName()),
            {"OK"});
        return;
    }
    ReplaceMissingValues replace;
    replace.setInputFormat(*rows);
    m_Instances = Filter::useFilter(*rows, replace);

    m_NumClasses = m_Instances->numClasses();
    m_ClassIndex = m_Instances->classIndex();
    m_NumAttributes = m_Instances->numAttributes();
    m_NumInstances = m_Instances->numInstances();
    // The class's slot keeps the number of classes; the loop below overwrites the others.
    // findStarts passes over that slot, so class values take no flat positions.
    m_NumAttValues.assign(static_cast<std::size_t>(m_NumAttributes), m_NumClasses);
    for (long a = 0; a < m_NumAttributes; ++a)
        if (a != m_ClassIndex) m_NumAttValues[static_cast<std::size_t>(a)] = m_Instances->attributeIndex(a)->numValues();
    findStarts();

    // The pair table holds classes x values x values counts: refuse it before allocating when it is huge.
    const double entries = static_cast<double>(m_NumClasses) * static_cast<double>(m_TotalAttValues) *
                           static_cast<double>(m_TotalAttValues);
    // The product is taken in doubles because it could overflow an integer before the comparison.
    // Two classes and 1,000 flat values make 2 x 1,000 x 1,000 = 2,000,000 entries.
    if (entries > SlotCounts::kMaxEntries) {
        *this = HNB();
        platform::alert(bayesmsg::kHNBError,
                        platform::stringWithFormat(bayesmsg::kCountTablesTooLarge, std::to_string(static_cast<long>(entries)),
                                                   std::to_string(static_cast<long>(SlotCounts::kMaxEntries))),
                        {"OK"});
        return;
    }
    const auto T = static_cast<std::size_t>(m_TotalAttValues);
    m_ClassCounts.assign(static_cast<std::size_t>(m_NumClasses), 0.0);
    m_ClassAttAttCounts.assign(static_cast<std::size_t>(m_NumClasses) * T * T, 0.0);
    std::vector<long> idx(static_cast<std::size_t>(m_NumAttributes));
    long counted = 0;
    for (const auto& row : m_Instances->enumerateInstances()) {
        // The counting loop is the long part of training, so it looks for a stop every 4096 rows.
        // Half-filled counts would pass for a model, hence the reset before the throw.
        if (++counted % 4096 == 0 && platform::pollStopRequest()) {
            *this = HNB();
            throw platform::StopRequestedError();
        }
        const auto c = static_cast<long>(row->classValue());
        m_ClassCounts[static_cast<std::size_t>(c)] += 1.0;
        for (long a = 0; a < m_NumAttributes; ++a)
            idx[static_cast<std::size_t>(a)] =
                a == m_ClassIndex ? -1 : m_StartAttIndex[static_cast<std::size_t>(a)] + static_cast<long>(row->valueIndex(a));
        // Both orders of a pair are counted, and each value with itself. A row of class 1 with
        // flat values 0 and 3 adds 1 at (0,0), (0,3), (3,0) and (3,3) of class 1. The diagonal
        // thus holds the count of a single value within the class, which the estimates below read
        // as their denominators.
        for (long k : idx) {
            if (k < 0) continue;
            for (long l : idx)
                if (l >= 0) pairCount(c, k, l) += 1.0;
        }
    }

    m_condiMutualInfo.assign(static_cast<std::size_t>(m_NumAttributes * m_NumAttributes), 0.0);
    // Needs the finished counts. Cells of the class and of an attribute with itself stay 0.
    for (long s = 0; s < m_NumAttributes; ++s) {
        if (s == m_ClassIndex) continue;
        for (long p = 0; p < m_NumAttributes; ++p)
            if (p != m_ClassIndex && p != s)
                m_condiMutualInfo[static_cast<std::size_t>(s * m_NumAttributes + p)] = conditionalMutualInfo(s, p);
    }
}

double HNB::condiMutualInfo(long son, long parent) const {
    return m_condiMutualInfo[static_cast<std::size_t>(son * m_NumAttributes + parent)];
}

// Sums P(c,p,s) * log2(P(c,p,s)P(c) / (P(c,p)P(c,s))) over classes and value pairs. Two equally
// likely classes and two binary attributes that always agree, evenly split, give four cells of
// 0.25 * log2(0.125 / 0.0625) = 0.25, so 1 bit. Neither argument may be the class, whose start is
// -1.
double HNB::conditionalMutualInfo(long son, long parent) const {
    const double N = static_cast<double>(m_NumInstances);
    const long s0 = m_StartAttIndex[static_cast<std::size_t>(son)];
    const long p0 = m_StartAttIndex[static_cast<std::size_t>(parent)];
    double info = 0.0;
    for (long c = 0; c < m_NumClasses; ++c) {
        const double pc = m_ClassCounts[static_cast<std::size_t>(c)] / N;
        for (long j = 0; j < m_NumAttValues[static_cast<std::size_t>(parent)]; ++j) {
            const double pcp = pairCount(c, p0 + j, p0 + j) / N;
            for (long i = 0; i < m_NumAttValues[static_cast<std::size_t>(son)]; ++i) {
                const double pcs = pairCount(c, s0 + i, s0 + i) / N;
                const double pcps = pairCount(c, p0 + j, s0 + i) / N;
                info += pcps * log2(pcps * pc, pcp * pcs);
            }
        }
    }
    return info;
}

// Without a model the answer is an empty vector, not an empty optional. Otherwise each class's
// score is its prior times one factor per present attribute, normalized at the end.
std::optional<std::vector<double>> HNB::distributionForInstance(const Instance& instance) {
    if (m_NumClasses <= 0 || m_StartAttIndex.empty()) return std::vector<double>{};
    std::vector<long> idx(static_cast<std::size_t>(m_NumAttributes), -1);
    for (long a = 0; a < m_NumAttributes; ++a)
        if (a != m_ClassIndex && !instance.isMissing(a))
            idx[static_cast<std::size_t>(a)] = m_StartAttIndex[static_cast<std::size_t>(a)] + static_cast<long>(instance.valueIndex(a));
    // Each class's product is kept scaled by a power of two: with hundreds of attributes the plain products
    // all fell to 0 ("Cannot normalize array.").
    std::vector<ScaledProduct> scores(static_cast<std::size_t>(m_NumClasses));
    for (long c = 0; c < m_NumClasses; ++c) {
        const double classCount = m_ClassCounts[static_cast<std::size_t>(c)];
        // The prior is smoothed so that a class without rows keeps a chance: with 2 classes and 3
        // of 4 rows in this one, (3 + 0.5) / (4 + 1) = 0.7.
        ScaledProduct p{(classCount + 1.0 / static_cast<double>(m_NumClasses)) /
                            (static_cast<double>(m_NumInstances) + 1.0),
                        0};
        for (long j = 0; j < m_NumAttributes; ++j) {
            const long ij = idx[static_cast<std::size_t>(j)];
            if (ij < 0) continue;
            // One over the number of values, so that the shares of all values of j add up to the 1
            // added to the denominator and the estimates still sum to 1.
            const double share = 1.0 / static_cast<double>(m_NumAttValues[static_cast<std::size_t>(j)]);
            double W = 0.0, mixed = 0.0;
            // Each other present attribute k acts as parent of j in turn. Its estimate of j's
            // value given k's value and the class counts by the information the two share.
            for (long k = 0; k < m_NumAttributes; ++k) {
                const long ik = idx[static_cast<std::size_t>(k)];
                if (ik < 0 || k == j) continue;
                const double weight = condiMutualInfo(j, k);
                W += weight;
                mixed += weight * (pairCount(c, ik, ij) + share) / (pairCount(c, ik, ik) + 1.0);
            }
            // Dividing by W makes the weights sum to 1: weights 0.3 and 0.1 with estimates 0.8 and
            // 0.4 give 0.28 / 0.4 = 0.7. W is 0 when j is the only attribute present or shares no
            // information with the others; the estimate then depends on the class alone, as in
            // plain naive Bayes.
            p.multiply(W > 0 ? mixed / W : (pairCount(c, ij, ij) + share) / (classCount + 1.0));
        }
        scores[static_cast<std::size_t>(c)] = p;
    }
    // The scores may carry different powers of two, so they need one scale before they can be
    // compared and normalized.
    auto probs = scaled::commonScale(scores);
    Utilities::normalize(probs);
    return probs;
}

// The key "ClassAttCounts" holds the whole table of value pairs. The training rows are not
// written, so a model read back has no transformed data.
void HNB::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDoubles(m_ClassAttAttCounts, "ClassAttCounts");
    coder.encodeDoubles(m_ClassCounts, "ClassCounts");
    coder.encodeInt(m_NumAttributes, "NumAttributes");
    const std::vector<int> values(m_NumAttValues.begin(), m_NumAttValues.end());
    coder.encodeInts(values, "NumAttValues");
    coder.encodeInt(m_TotalAttValues, "TotalAttValues");
    coder.encodeInt(m_NumClasses, "NumClasses");
    coder.encodeInt(m_NumInstances, "NumInstances");
    coder.encodeInt(m_ClassIndex, "ClassIndex");
    coder.encodeDoubles(m_condiMutualInfo, "CondiMutualInfo");
}

// The order of reading matters: the number of attributes bounds the class index, and the value
// counts give the flat layout, from which the expected size of each table follows.
void HNB::initWithCoder(platform::KeyedUnarchiver& coder) {
    using Coder = platform::KeyedUnarchiver;
    *this = HNB();
    m_NumAttributes = static_cast<long>(coder.decodeIntInRange("NumAttributes", 0, INT32_MAX));
    const auto values = coder.decodeIndices("NumAttValues", INT32_MAX);
    Coder::require(static_cast<long>(values.size()) == m_NumAttributes, "NumAttValues",
                   "is not a number of values for each attribute");
    m_NumAttValues.assign(values.begin(), values.end());
    m_NumClasses = static_cast<long>(coder.decodeIntInRange("NumClasses", 0, INT32_MAX));
    m_NumInstances = static_cast<long>(coder.decodeIntInRange("NumInstances", 0, INT32_MAX));
    // An empty model has 0 attributes and class index -1, which the range -1 to 0 - 1 admits.
    m_ClassIndex = static_cast<long>(coder.decodeIntInRange("ClassIndex", -1, m_NumAttributes - 1));
    // Found again from the attributes' values by findStarts; written for other readers.
    coder.ignore("TotalAttValues");
    findStarts();
    // The tables' sizes follow from the attributes' values, as training lays them out.
    const double entries = static_cast<double>(m_NumClasses) * static_cast<double>(m_TotalAttValues) *
                           static_cast<double>(m_TotalAttValues);
    // Checked before the tables are read, so that archived value counts cannot ask for a table
    // larger than training would build.
    Coder::require(entries <= SlotCounts::kMaxEntries, "NumAttValues", "holds more values than the counts can hold");
    const auto T = static_cast<std::size_t>(m_TotalAttValues);
    m_ClassAttAttCounts = coder.decodeCounts("ClassAttCounts", static_cast<std::size_t>(m_NumClasses) * T * T);
    m_ClassCounts = coder.decodeCounts("ClassCounts", static_cast<std::size_t>(m_NumClasses));
    m_condiMutualInfo = coder.decodeFinites("CondiMutualInfo", static_cast<std::size_t>(m_NumAttributes * m_NumAttributes));
}

}  // namespace norvatek
