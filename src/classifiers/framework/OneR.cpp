/*
 * Trains and applies a rule on a single attribute. Training copies the usable rows, has newRule
 * build a candidate for each usable attribute, and keeps the candidate with the most rows right; a
 * ZeroR model stands in when there is no candidate. Each candidate collects the rows whose value
 * is missing in a tally of its own, which newRule turns into the class for missing values. Numeric
 * candidates come from one bucket per distinct value, merged in two passes. classifyInstance,
 * toString and the archive methods then read whichever of m_ZeroR and m_rule the last training
 * left set.
 */
#include "classifiers/framework/OneR.h"

#include "classifiers/framework/Messages.h"
#include "classifiers/framework/PlainNumber.h"
#include "classifiers/framework/ZeroR.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvatek {

using platform::stringWithFormat;

namespace {

// The breakpoint after the last interval: the largest single-precision value.
constexpr double kLastBreakpoint = static_cast<double>(std::numeric_limits<float>::max());

// A run of neighbouring attribute values during the cutting of a numeric attribute. The counts
// need at least one class, since majorityCount indexes them with the position that majority finds.
struct Bucket {
    std::vector<double> counts;  // rows per class
    double upper = 0.0;          // breakpoint at the bucket's upper end
    long majority() const { return Utilities::maxIndex(counts); }
    double majorityCount() const { return counts[static_cast<std::size_t>(majority())]; }
};

// Adds each bucket that `merge` accepts (given it and its successor) into its successor; the breakpoint
// between them goes with it. One pass that compacts the list in place: erasing each merged bucket from the
// list moved every bucket after it, which made a rule over many distinct values take quadratic time.
template <typename Merge>
void mergeForward(std::vector<Bucket>& buckets, Merge merge) {
    // The final resize keeps at least one bucket, so an empty list has to leave here or it would
    // gain a bucket with no counts.
    if (buckets.empty()) return;
    std::size_t kept = 0;  // buckets[0 .. kept) are final; buckets[kept] is the one being grown
    for (std::size_t next = 1; next < buckets.size(); ++next) {
        // The test sees the grown bucket with everything absorbed so far, but the successor only
        // as it was before any merging. What the successor later becomes can therefore differ from
        // what was compared.
        if (merge(buckets[kept], buckets[next])) {
            for (std::size_t c = 0; c < buckets[next].counts.size(); ++c)
                buckets[next].counts[c] += buckets[kept].counts[c];
            // The successor's upper end comes along with the summed counts, so the old breakpoint
            // between the two vanishes. Merging uppers 1.5 and 2.5 leaves one bucket that ends at
            // 2.5. The moved-from slot is not read again, as the loop has passed it.
            buckets[kept] = std::move(buckets[next]);
        } else {
            ++kept;
            // Until a first merge opens a gap, both indexes name the same slot; moving a vector
            // onto itself could lose its counts.
            if (kept != next) buckets[kept] = std::move(buckets[next]);
        }
    }
    buckets.resize(kept + 1);
}

}  // namespace

// ---- OneRRule ------------------------------------------------------------------------------------------

void OneRRule::oneRRule(const InstancesDataset& data, std::shared_ptr<AttributeProperties> attribute) {
    // Sets up everything a rule needs except its class for missing values, which newRule settles
    // once the rows are counted. m_correct starts at 0 because the builders add to it piece by
    // piece.
    m_class = data.classAttribute();
    m_numInst = data.numInstances();
    m_attr = std::move(attribute);
    m_correct = 0;
    m_classifications.clear();
    m_breakpoints.reset();
}

void OneRRule::oneRRule(const InstancesDataset& data, std::shared_ptr<AttributeProperties> attribute,
                        long breaks) {
    oneRRule(data, std::move(attribute));
    // A negative count turned into size_t would become a huge reservation, hence the floor at 0.
    m_classifications.reserve(static_cast<std::size_t>(std::max(breaks, 0L)));
    // The optional must hold a list, even an empty one, before newNumericRule appends through it.
    // An empty list also gets archived, which is how a numeric rule of one interval passes the
    // check on reading.
    m_breakpoints = std::vector<double>();
}

// Prints one line per interval or value. A numeric rule with the single breakpoint 4.5 gives a "<
// 4.5" line and a ">=  4.5" line; one without breakpoints gives a single "not ?" line, as it
// covers every value that is present.
std::string OneRRule::toString() const {
    std::string text = stringWithFormat("%@: \n", m_attr->name());
    const std::size_t breaks = m_breakpoints ? m_breakpoints->size() : 0;
    for (std::size_t i = 0; i < m_classifications.size(); ++i) {
        text += "\t";
        if (m_attr->isNominal()) {
            text += m_attr->value(static_cast<long>(i));
        } else if (i < breaks) {
            text += "< " + plainNumber((*m_breakpoints)[i]);
        } else if (breaks > 0) {
            // Reached only when i equals the number of breakpoints, so i - 1 is the last one,
            // where the open-ended interval begins.
            text += ">=  " + plainNumber((*m_breakpoints)[i - 1]);
        } else {
            text += "not ?";
        }
        text += stringWithFormat("\t-> %@\n", m_class->value(static_cast<long>(m_classifications[i])));
    }
    if (m_missingValueClass != -1)
        text += stringWithFormat("\t?\t-> %@\n", m_class->value(m_missingValueClass));
    return text + stringWithFormat("( %ld/%ld  instances correct)\n", m_correct, m_numInst);
}

void OneRRule::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeObject(m_class.get(), "Class");
    coder.encodeInt(m_numInst, "NumInst");
    coder.encodeObject(m_attr.get(), "Attribute");
    coder.encodeInt(m_correct, "Correct");
    coder.encodeDoubles(m_classifications, "Classifications");
    coder.encodeInt(m_missingValueClass, "MissingValueClass");
    // A nominal rule leaves the key out, and initWithCoder takes its absence to mean that there
    // are no breakpoints.
    if (m_breakpoints) coder.encodeDoubles(*m_breakpoints, "Breakpoints");
}

// Checks the parts against each other while reading, so that a damaged archive is refused here and
// does not surface later as a wrong index. The class comes first because its number of values
// bounds the predictions read after it.
void OneRRule::initWithCoder(platform::KeyedUnarchiver& coder) {
    using Coder = platform::KeyedUnarchiver;
    // The archive holds 64-bit integers while long may have only 32 bits; this bound keeps the
    // casts below from cutting a count short.
    constexpr std::int64_t kMaxCount = std::numeric_limits<long>::max();
    m_class = coder.decodeObjectOfClass<AttributeProperties>("Class");
    Coder::require(m_class && m_class->isNominal(), "Class", "is not a nominal attribute");
    m_numInst = static_cast<long>(coder.decodeIntInRange("NumInst", 0, kMaxCount));
    m_attr = coder.decodeObjectOfClass<AttributeProperties>("Attribute");
    Coder::require(m_attr != nullptr, "Attribute", "is not an attribute");
    m_correct = static_cast<long>(coder.decodeIntInRange("Correct", 0, kMaxCount));
    // Each interval or value of the attribute predicts one of the classes.
    const auto classes = m_class->numValues();
    const auto classifications = coder.decodeIndices("Classifications", classes);
    m_classifications.assign(classifications.begin(), classifications.end());
    m_missingValueClass = coder.containsValueForKey("MissingValueClass")
                              ? static_cast<long>(coder.decodeIntInRange("MissingValueClass", -1, classes - 1))
                              : -1;
    m_breakpoints.reset();
    if (coder.containsValueForKey("Breakpoints")) {
        m_breakpoints = coder.decodeDoubles("Breakpoints");
        // A NaN compares false with every value, so the scan in classifyInstance would stop at it
        // and never reach the intervals beyond.
        for (const double b : *m_breakpoints) Coder::require(!std::isnan(b), "Breakpoints", "holds a missing value");
    }
    // classifyInstance uses a nominal value directly as the index into the classifications, so
    // each value needs its entry.
    if (m_attr->isNominal()) {
        Coder::require(m_classifications.size() == static_cast<std::size_t>(m_attr->numValues()), "Classifications",
                       "is not one class for each value of the attribute");
    } else {
        // One class for each interval: one more than the breakpoints between them.
        Coder::require(m_breakpoints.has_value() && m_classifications.size() == m_breakpoints->size() + 1,
                       "Classifications", "is not one class for each interval between the breakpoints");
    }
}

// ---- OneR ----------------------------------------------------------------------------------------------

std::string OneR::globalInfo() {
    return "A 1R learner: it predicts with the one attribute whose rule makes the fewest errors on the "
           "training "
           "data, cutting numeric attributes into intervals. For more information, see:\n\n";
}

// Drops the former model before any check, so a training that fails leaves neither rule nor ZeroR
// and classifyInstance answers with a missing value. A training that gets through leaves exactly
// one of the two set.
void OneR::buildClassifier(const InstancesDataset& given) {
    m_rule.reset();
    m_ZeroR.reset();
    setTrainingFailed(false);
    // The rules count rows per class value: a class of other values has no rule.
    if (const auto classAttribute = given.classAttribute(); !classAttribute || !classAttribute->isNominal()) {
        failTraining(classifiermsg::kOneRTitle,
                     stringWithFormat(classifiermsg::kOneRNominalClassOnly, classAttribute ? classAttribute->name() : ""));
        return;
    }
    if (!takesClassOf(given, kNominalClass, classifiermsg::kOneRTitle)) return;
    // Rows of weight 0 count as rows removed; so do rows without a class.
    auto rows = rowsToLearn(given).copy();
    // Must come before any counting: both rule builders use the class value as an index, which a
    // missing class cannot be. It works on the copy, so the caller's data keeps its rows.
    rows->deleteWithMissingClass();
    const InstancesDataset& data = *rows;
    const auto useZeroR = [&] {
        m_ZeroR = std::make_shared<ZeroR>();
        m_ZeroR->buildClassifier(*rows);
    };
    // The class counts as an attribute, so a single one means there is nothing to predict from.
    if (rows->numAttributes() == 1) {
        platform::alert(classifiermsg::kOneRTitle, classifiermsg::kOneROnlyClass);
        return useZeroR();
    }
    // A string or relational attribute makes no rule (its values are positions in a list): left out, with a word.
    const auto usable = usableAttributes(data, classifiermsg::kOneRTitle);
    // Tells apart two ways of ending without a rule: no attribute was fit to try, which is
    // announced below, or those tried had only missing values, which newNumericRule has already
    // announced.
    bool tried = false;
    for (long a = 0; a < data.numAttributes(); ++a) {
        if (a == data.classIndex() || !usable[static_cast<std::size_t>(a)]) continue;
        tried = true;
        const auto rule = newRule(rows->attributeIndex(a), data);
        // Every candidate is counted over the same rows, so the raw numbers compare fairly. The
        // strict comparison lets the earlier attribute win a tie, and the first candidate is taken
        // even with 0 rows right.
        if (rule && (!m_rule || rule->m_correct > m_rule->m_correct)) m_rule = rule;
    }
    if (!tried) platform::alert(classifiermsg::kOneRTitle, classifiermsg::kOneRNoAttributes);
    // Without a rule the learner still predicts: as 0-R does.
    if (!m_rule) useZeroR();
}

// Builds the rule by attribute kind, then settles missing values. The builders fill missingCounts,
// one entry per class, as they go through the rows, so it can only be read after they return.
std::shared_ptr<OneRRule> OneR::newRule(const std::shared_ptr<AttributeProperties>& attribute,
                                        const InstancesDataset& data) {
    std::vector<double> missingCounts(static_cast<std::size_t>(data.numClasses()), 0.0);
    const auto rule = attribute->isNominal() ? newNominalRule(attribute, data, missingCounts)
                                             : newNumericRule(attribute, data, missingCounts);
    if (!rule) return nullptr;
    const long best = Utilities::maxIndex(missingCounts);
    // With no missing value in training there is no class to learn for it, and -1 records that.
    if (missingCounts.empty() || missingCounts[static_cast<std::size_t>(best)] == 0) {
        rule->m_missingValueClass = -1;
    } else {
        rule->m_missingValueClass = best;
        // Rows with a missing value that fall to the chosen class count as right too. Missing
        // counts of 2 and 5 choose class 1 and add 5, so an attribute is not marked down for all
        // its gaps.
        rule->m_correct += static_cast<long>(missingCounts[static_cast<std::size_t>(best)]);
    }
    return rule;
}

// Tallies classes per value in one table and lets each value predict its most frequent class. A
// value whose rows split 3 to 1 between two classes predicts the first and adds 3 to m_correct.
std::shared_ptr<OneRRule> OneR::newNominalRule(const std::shared_ptr<AttributeProperties>& attribute,
                                               const InstancesDataset& data,
                                               std::vector<double>& missingCounts) {
    const long values = attribute->numValues();
    std::vector<std::vector<double>> table(static_cast<std::size_t>(values),
                                           std::vector<double>(missingCounts.size(), 0.0));
    for (const auto& row : data.enumerateInstances()) {
        const auto cls = static_cast<std::size_t>(row->classValue());
        const double value = row->valueIndex(attribute->index());
        if (std::isnan(value)) {
            missingCounts[cls] += 1;
        } else {
            table[static_cast<std::size_t>(value)][cls] += 1;
        }
    }
    auto rule = std::make_shared<OneRRule>();
    rule->oneRRule(data, attribute);
    for (const auto& counts : table) {
        const long best = Utilities::maxIndex(counts);
        // A value that no training row has still gets an entry, which keeps positions equal to
        // value indexes; it adds 0 to m_correct.
        rule->m_classifications.push_back(static_cast<double>(best));
        if (!counts.empty()) rule->m_correct += static_cast<long>(counts[static_cast<std::size_t>(best)]);
    }
    return rule;
}

// Sorts the present values, opens a bucket per distinct value and merges. Take values 1 to 5 with
// classes a, b, b, b, a and a minimum of 2: the first four end in one bucket with 3 rows of b, and
// 5 stays alone. The result is the breakpoint 4.5, the classes b and a, and 4 rows right.
std::shared_ptr<OneRRule> OneR::newNumericRule(const std::shared_ptr<AttributeProperties>& attribute,
                                               const InstancesDataset& data,
                                               std::vector<double>& missingCounts) {
    // The present values with their classes, in ascending order of value.
    const long a = attribute->index();
    std::vector<std::pair<double, std::size_t>> known;
    known.reserve(static_cast<std::size_t>(data.numInstances()));
    for (const auto& row : data.enumerateInstances()) {
        const auto cls = static_cast<std::size_t>(row->classValue());
        const double value = row->valueIndex(a);
        // Missing values must stay out of the list, because a NaN breaks the ordering that
        // std::sort relies on.
        if (std::isnan(value))
            missingCounts[cls] += 1;
        else
            known.emplace_back(value, cls);
    }
    if (known.empty()) {
        platform::alert(classifiermsg::kOneRTitle, classifiermsg::kOneROnlyMissing);
        return nullptr;
    }
    std::sort(known.begin(), known.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    // One bucket per distinct value, the breakpoint halfway to the next value.
    std::vector<Bucket> buckets;
    // The value of the newest bucket. Since the list is sorted, a row either equals it and joins
    // that bucket, or exceeds it and opens the next.
    double opening = 0.0;
    for (const auto& [value, cls] : known) {
        if (buckets.empty() || value > opening) {
            // The upper end can only be set once the next distinct value is known: 4 followed by 5
            // gives 4.5. The last bucket keeps kLastBreakpoint.
            if (!buckets.empty()) buckets.back().upper = (opening + value) / 2;
            buckets.push_back({std::vector<double>(missingCounts.size(), 0.0), kLastBreakpoint});
            opening = value;
        }
        buckets.back().counts[cls] += 1;
    }
    // A bucket too small for its majority, or of the same majority as the next, joins the next one; then
    // neighbours of one majority join.
    mergeForward(buckets, [&](const Bucket& first, const Bucket& next) {
        return first.majority() == next.majority() ||
               first.majorityCount() < static_cast<double>(m_minBucketSize);
    });
    // The first pass closes a bucket when its majority differs from that of the next single value,
    // yet that next bucket may change its majority as it grows and end up equal to the closed one.
    // Summing two buckets of one majority keeps that majority, so a single further pass leaves no
    // equal neighbours.
    mergeForward(buckets,
                 [](const Bucket& first, const Bucket& next) { return first.majority() == next.majority(); });

    auto rule = std::make_shared<OneRRule>();
    rule->oneRRule(data, attribute, static_cast<long>(buckets.size()));
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        rule->m_classifications.push_back(static_cast<double>(buckets[i].majority()));
        rule->m_correct += static_cast<long>(buckets[i].majorityCount());
        // The last upper end is not stored: n intervals have n - 1 breakpoints, the relation that
        // toString and initWithCoder count on.
        if (i + 1 < buckets.size()) rule->m_breakpoints->push_back(buckets[i].upper);
    }
    return rule;
}

// Answers with a class index. When training saw no missing value for the chosen attribute, a row
// that lacks it gets index 0.
double OneR::classifyInstance(const Instance& instance) {
    if (m_ZeroR) return m_ZeroR->classifyInstance(instance);
    if (!m_rule) return Instance::missingValue();
    const double value = instance.valueIndex(m_rule->m_attr->index());
    if (std::isnan(value))
        return m_rule->m_missingValueClass == -1 ? 0.0 : static_cast<double>(m_rule->m_missingValueClass);
    std::size_t interval = 0;
    if (m_rule->m_attr->isNominal()) {
        interval = static_cast<std::size_t>(value);
    } else if (m_rule->m_breakpoints) {
        // A value equal to a breakpoint belongs to the interval above it, as the "<" and ">=" of
        // the printed rule say. With the breakpoint 4.5, 4.4 stays in interval 0 and 4.5 moves to
        // interval 1. The scan needs the breakpoints in ascending order, which the sorted buckets
        // give.
        while (interval < m_rule->m_breakpoints->size() && (*m_rule->m_breakpoints)[interval] <= value)
            ++interval;
    }
    // A nominal value past those the rule was built with has no class and yields a missing value.
    return interval < m_rule->m_classifications.size() ? m_rule->m_classifications[interval]
                                                       : Instance::missingValue();
}

std::vector<Option> OneR::listOptions() const {
    return {Option("\tThe minimum number of objects in a bucket (default: 6).", "B", 1,
                   "-B <minimum bucket size>")};
}

// Options without -B set the minimum to 6, even if another size was set before.
void OneR::setOptions(std::vector<std::string>& options) {
    // A fresh learner's minimum of 0 (no bucket merged for size) is a size it writes and takes back.
    m_minBucketSize = getIntegerOption("B", options, 0, kAnyInteger.second).value_or(6);
    AbstractClassifier::setOptions(options);
}

std::vector<std::string> OneR::getOptions() const {
    std::vector<std::string> options{stringWithFormat("-B %ld", m_minBucketSize)};
    for (auto& option : AbstractClassifier::getOptions()) options.push_back(std::move(option));
    return options;
}

std::optional<std::string> OneR::toString() const {
    if (m_ZeroR) {
        const std::string name = "OneR";
        return name + "\n" + std::string(name.size(), '=') + "\n\n" +
               "Warning: No model could be built, hence ZeroR model is used:\n\n" +
               m_ZeroR->toString().value_or("");
    }
    if (m_rule) return m_rule->toString();
    return std::string("OneR: No model built yet.");
}

void OneR::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_minBucketSize, "MinBucketSize");
    coder.encodeObject(m_rule.get(), "Rule");
    coder.encodeObject(m_ZeroR.get(), "ZeroR");
}

void OneR::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_minBucketSize = coder.decodeInt("MinBucketSize");
    m_rule = coder.decodeObjectOfClass<OneRRule>("Rule");
    // Read back as an AbstractClassifier, the type the member has, though training puts a ZeroR
    // there.
    m_ZeroR = coder.decodeObjectOfClass<AbstractClassifier>("ZeroR");
}

}  // namespace norvatek
