/*
 * Trains and applies classifiers that average one-dependence models over nominal attributes: each
 * known attribute value of a row serves in turn as parent of the others, and the resulting class
 * scores are averaged. Training adds the rows to m_Counts in one pass, and prediction reads only
 * those counts. AODE and AODEsr share the base class, which calls their estimate() for smoothing
 * and excludedParents() to leave parents out. WAODE trains on its own and weights parents by
 * mutual information. Training sets the header after the counting, and prediction takes its
 * absence to mean no model.
 */
#include "classifiers/bayes/AODE.h"

#include "classifiers/bayes/Messages.h"
#include "classifiers/bayes/ScaledProduct.h"
#include "classifiers/framework/ClassifierMessages.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace norvatek {
namespace {

// Takes whole numbers from 0 up. An absent option gives no value, which lets the callers tell it
// from a given 0 and put in their own default.
std::optional<long> integerOption(const char* name, std::vector<std::string>& options) {
    return getIntegerOption(name, options, 0, kAnyInteger.second);
}

// The class prior with Laplace's correction, for the printed report. With 2 classes and 10 rows of
// weight 1, 6 of them in the class, it is (6 + 1) / (2 + 10) = 0.583; a class without rows still
// gets 1/12.
std::string prior(const SlotCounts& counts, long c) {
    return Utilities::doubleToString(
        (counts.classCounts[static_cast<std::size_t>(c)] + 1) / (static_cast<double>(counts.numClasses) + counts.sumInstances), 4, 2);
}

// Counting is one pass over the rows, but with many attributes each row adds a quadratic number of pairs.
void pollStopWhileCounting(long rowsCounted) {
    // Asks on rows 4096, 8192 and so on, so the check costs little. The exception leaves
    // buildClassifier before m_Instances is set, and the half-filled counts are therefore not
    // taken for a model.
    if (rowsCounted % 4096 == 0 && platform::pollStopRequest()) throw platform::StopRequestedError();
}

}  // namespace

// ---- Shared by AODE and AODEsr ---------------------------------------------------------------------------

void OneDependenceBase::buildClassifier(const InstancesDataset& given) {
    // Dropping the old header first means that every early return below leaves the learner
    // untrained, not answering from its previous training.
    m_Instances.reset();
    m_NumInstances = 0;
    setTrainingFailed(false);
    // Before the counts are laid out: a refused training leaves none (they were archived without a model).
    if (!takesClassAttributeOf(given, errorTitle())) return;
    // layout() returns a reason when it refuses the data and nothing when the tables are ready.
    // The counts are cleared on refusal so that no partial layout stays behind.
    if (const auto refusal = m_Counts.layout(given, true, keepsCountsWithoutClass())) {
        m_Counts = SlotCounts();
        failTraining(errorTitle(), *refusal, {"OK"});
        return;
    }
    // A refused class leaves no counts either: they were archived without the header they are laid out on,
    // and the archive was refused.
    if (!takesClassOf(given, kNominalClass, errorTitle())) {
        m_Counts = SlotCounts();
        return;
    }
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // Works on a copy because rows with a missing class are deleted, and the caller's dataset must
    // keep them.
    auto rows = data.copy();
    rows->deleteWithMissingClass();
    m_NumInstances = rows->numInstances();
    long counted = 0;
    for (const auto& row : rows->enumerateInstances()) {
        pollStopWhileCounting(++counted);
        addToCounts(*row);
    }
    // Keeps only the structure, with room for 0 rows: names and values are needed for reports and
    // for laying out decoded counts. It comes last because a non-null m_Instances marks a finished
    // training.
    m_Instances = InstancesDataset::createFrom(*rows, 0);
}

// A row counts by its weight, so the sums in m_Counts are totals of weight, while m_NumInstances
// is a number of rows. A row of weight 2.5 adds 2.5 to the counts and 1 to m_NumInstances.
void OneDependenceBase::addToCounts(const Instance& instance) {
    m_Counts.add(instance, instance.weight());
}

// By default no attribute is barred from being a parent; AODEsr overrides this. The result needs
// one entry per attribute, since distributionForInstance indexes it by attribute.
std::vector<bool> OneDependenceBase::excludedParents(const std::vector<long>& slots) const {
    return std::vector<bool>(slots.size(), false);
}

// Gives the score as a plain double, which can fall to 0 when there are many attributes.
// Prediction therefore uses the scaled form below.
double OneDependenceBase::NBconditionalProb(const Instance& instance, long c) const {
    return scaled::atExponent(scaledNBconditionalProb(instance, c), 0);
}

// Naive Bayes as the fallback for a row without a usable parent: the smoothed class prior times,
// for each attribute, the smoothed share of its value within the class. The pair of a slot with
// itself is the count of that single value in the class.
ScaledProduct OneDependenceBase::scaledNBconditionalProb(const Instance& instance, long c) const {
    const auto& n = m_Counts;
    ScaledProduct p{estimate(n.classCounts[static_cast<std::size_t>(c)], n.sumInstances,
                             static_cast<double>(n.numClasses)),
                    0};
    for (long i = 0; i < n.numAttributes; ++i) {
        const long s = n.slotOf(instance, i, false);
        // A negative slot means the row has no usable value for this attribute, which then adds no
        // factor.
        if (s < 0) continue;
        p.multiply(estimate(n.pair(c, s, s), n.sumFor(c, i),
                            static_cast<double>(n.numValues[static_cast<std::size_t>(i)])));
    }
    return p;
}

// Scores each class by the mean, over all admitted parents, of P(class, parent value) times the
// product of P(other value | class, parent value), then normalises the scores to sum to 1. Returns
// nothing, after an alert, when there is no model.
std::optional<std::vector<double>> OneDependenceBase::distributionForInstance(const Instance& instance) {
    const auto& n = m_Counts;
    if (!m_Instances || !n.trained()) {
        platform::alert(errorTitle(), bayesmsg::kNotTrained, {"OK"});
        return std::nullopt;
    }
    std::vector<long> slots(static_cast<std::size_t>(n.numAttributes));
    // Slots are looked up once, before the class loop, because they depend on the row and not on
    // the class.
    for (long a = 0; a < n.numAttributes; ++a) slots[static_cast<std::size_t>(a)] = n.slotOf(instance, a, false);
    const auto excluded = excludedParents(slots);
    const double N = n.sumInstances;
    const auto C = static_cast<double>(n.numClasses);
    // Each parent's product, and each class's score, is kept scaled by a power of two: with hundreds of
    // attributes the plain products all fell to 0 ("Cannot normalize array.").
    std::vector<ScaledProduct> classScores(static_cast<std::size_t>(n.numClasses));
    std::vector<ScaledProduct> products;
    for (long c = 0; c < n.numClasses; ++c) {
        products.clear();
        for (long j = 0; j < n.numAttributes; ++j) {
            const long x = slots[static_cast<std::size_t>(j)];
            // None of these tests looks at the class, so all classes get the same parents and
            // either all of them are averaged or all fall back to naive Bayes. With a limit of 1,
            // a value that no training row had (frequency 0) is not used as a parent.
            if (x < 0 || excluded[static_cast<std::size_t>(j)] || n.frequencies[static_cast<std::size_t>(x)] < static_cast<double>(m_Limit))
                continue;
            const double P = n.pair(c, x, x);
            const double missingJ = n.frequencies[static_cast<std::size_t>(n.missingSlot(j))];
            const auto vj = static_cast<double>(n.numValues[static_cast<std::size_t>(j)]);
            // Rows where the parent is missing are taken out of the total, and k is the number of
            // class and value combinations. With N = 100, 10 missing, 3 values, 2 classes and P =
            // 20, Laplace gives (20 + 1) / (90 + 6) = 0.219.
            ScaledProduct p{estimate(P, N - missingJ, vj * C), 0};
            for (long l = 0; l < n.numAttributes; ++l) {
                const long y = slots[static_cast<std::size_t>(l)];
                if (y < 0 || l == j) continue;
                // R is the part of P where attribute l is missing, so P - R covers just the rows
                // that can show a value of l. With P = 20, R = 5, a pair count of 6 and 4 values,
                // Laplace gives (6 + 1) / (15 + 4) = 0.368.
                const double R = n.pair(c, x, n.missingSlot(l));
                p.multiply(estimate(n.pair(c, x, y), P - R,
                                    static_cast<double>(n.numValues[static_cast<std::size_t>(l)])));
            }
            products.push_back(p);
        }
        auto& score = classScores[static_cast<std::size_t>(c)];
        if (products.empty()) {
            score = scaledNBconditionalProb(instance, c);
        } else {
            score = scaled::sum(products);
            // Only the value is divided; the power of two held beside it stays as it is.
            score.value /= static_cast<double>(products.size());
        }
    }
    // The scores may carry different powers of two, so their values can't be compared or summed
    // until they are brought to one scale.
    auto scores = scaled::commonScale(classScores);
    Utilities::normalize(scores);
    return scores;
}

// Writes what both learners of this base share; each writes its own settings before calling it.
// decodeModel must read the same keys.
void OneDependenceBase::encodeModel(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_NumInstances, "TrainedInstances");
    coder.encodeObject(m_Instances.get(), "Header");
    m_Counts.encode(coder);
}

void OneDependenceBase::decodeModel(platform::KeyedUnarchiver& coder) {
    // Archives without this key still load, with a row count of 0.
    m_NumInstances = coder.containsValueForKey("TrainedInstances") ? coder.decodeInt("TrainedInstances") : 0;
    // The header has to be decoded before the counts, because they are read against it.
    m_Instances = coder.decodeObjectOfClass<InstancesDataset>("Header");
    m_Counts.decode(coder, m_Instances.get());
}

// ---- AODE ------------------------------------------------------------------------------------------------

std::string AODE::globalInfo() {
    return bayesmsg::kAODEInfo;
}

const char* AODE::errorTitle() const {
    return bayesmsg::kAODEError;
}

// Estimates a share from a hits in b rows with k possible outcomes, so that no factor becomes 0.
// For a = 3, b = 8, k = 2, Laplace gives 4 / 10 = 0.4 and the m-estimate with weight 1 gives 3.5 /
// 9 = 0.389. With a = b = 0 both come to 1 / k.
double AODE::estimate(double a, double b, double k) const {
    if (!m_MEstimates) return (a + 1) / (b + k);
    const auto W = static_cast<double>(m_Weight);
    return (a + W / k) / (b + W);
}

// Has no effect unless m-estimates are already on, so switch them on first. Values below 1 become
// 1.
void AODE::setWeight(long weight) {
    if (m_MEstimates) m_Weight = weight >= 1 ? weight : 1;
}

std::string AODE::frequencyLimitTipText() {
    return "Attributes with a frequency in the train set below this value aren't used as parents.";
}

std::string AODE::useMEstimatesTipText() {
    return "Use m-estimate instead of laplace correction.";
}

std::string AODE::weightTipText() {
    return "Set the weight for m-estimate.";
}

std::vector<Option> AODE::listOptions() const {
    return {Option("\tOutput debugging information\n", "D", 0, "-D"),
            Option("\tImpose a frequency limit for superParents\n\t(default is 1)", "F", 1, "-F <int>"),
            Option("\tUse m-estimate instead of laplace correction\n", "M", 0, "-M"),
            Option("\tSpecify a weight to use with m-estimate\n\t(default is 1)", "W", 1, "-W <int>")};
}

// Options that are absent go back to their defaults, not to the learner's current values: without
// -F the limit becomes 1, and without -M Laplace's correction is used.
void AODE::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused option leaves the learner as it was.
    const bool debug = Utilities::getFlag("D", options);
    const bool unchecked = takeCapabilityFlag(options);
    const long limit = integerOption("F", options).value_or(1);
    const bool mEstimates = Utilities::getFlag("M", options);
    // Looks for -W without taking it out, as a weight without -M has to be refused. Both forms are
    // recognised, "-W" followed by a separate value and the single string "-W 3" that getOptions
    // writes; the space in the test keeps out other options starting with -W.
    const bool weightGiven = std::find_if(options.begin(), options.end(), [](const std::string& o) {
                                 return o == "-W" || o.rfind("-W ", 0) == 0;
                             }) != options.end();
    auto weight = m_Weight;
    if (weightGiven) {
        if (!mEstimates) {
            platform::alert(bayesmsg::kAODEError, bayesmsg::kLaplaceAndWeight, {"OK"});
            return;
        }
        // A -W that yields no number leaves the current weight, whereas -M without -W resets it to
        // 1.
        if (const auto w = integerOption("W", options)) weight = *w;
    } else if (mEstimates) {
        weight = 1;
    }
    m_Debug = debug;
    m_DoNotCheckCapabilities = unchecked;
    m_Limit = limit;
    m_MEstimates = mEstimates;
    m_Weight = weight;
    Utilities::checkForRemainingOptions(options);
}

// Writes the weight only together with -M, since setOptions refuses the pair of Laplace and -W.
// With default settings the list is just "-F 1", plus the capability flag if it applies.
std::vector<std::string> AODE::getOptions() const {
    std::vector<std::string> options;
    if (m_Debug) options.push_back("-D");
    options.push_back(platform::stringWithFormat("-F %ld", m_Limit));
    if (m_MEstimates) {
        options.push_back("-M");
        options.push_back(platform::stringWithFormat("-W %ld", m_Weight));
    }
    appendCapabilityFlag(options);
    return options;
}

std::optional<std::string> AODE::toString() const {
    std::string text = "The AODE Classifier";
    if (!m_Instances || !m_Counts.trained()) return text + ": No model built yet.\n";
    const auto classAttribute = m_Instances->classAttribute();
    for (long c = 0; c < m_Counts.numClasses; ++c)
        text += platform::stringWithFormat("\nClass %@: Prior probability = %@ \n\n", classAttribute->value(c), prior(m_Counts, c));
    text += platform::stringWithFormat(
        "Dataset: %@\nInstances: %ld\nAttributes: %ld\nFrequency limit for superParents: %ld\nCorrection: ",
        m_Instances->relationName(), m_NumInstances, m_Counts.numAttributes, m_Limit);
    text += m_MEstimates ? platform::stringWithFormat("m-estimate (m= %ld )\n", m_Weight) : std::string("laplace\n");
    return text;
}

void AODE::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeBool(m_MEstimates, "MEstimates");
    coder.encodeInt(m_Limit, "Limit");
    coder.encodeInt(m_Weight, "Weight");
    encodeModel(coder);
}

// Reads the settings under the keys encodeWithCoder uses and leaves the header and counts to
// decodeModel, so a new setting needs a line in both methods.
void AODE::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_MEstimates = coder.decodeBool("MEstimates");
    m_Limit = coder.decodeInt("Limit");
    // The m-estimate's weight, at least 1 as the option sets it.
    m_Weight = static_cast<long>(coder.decodeIntInRange("Weight", 1, INT32_MAX));
    decodeModel(coder);
}

// ---- AODEsr ----------------------------------------------------------------------------------------------

std::string AODEsr::globalInfo() {
    return bayesmsg::kAODEsrInfo;
}

const char* AODEsr::errorTitle() const {
    return bayesmsg::kAODEsrTitle;
}

// Like AODE's estimate, but with a weight that need not be whole: a = 3, b = 8, k = 2 and a weight
// of 0.5 give 3.25 / 8.5 = 0.382.
double AODEsr::estimate(double a, double b, double k) const {
    if (m_Laplace) return (a + 1) / (b + k);
    return (a + m_MWeight / k) / (b + m_MWeight);
}

// The m-estimate's weight means nothing under Laplace, so the call is refused with an alert and
// the old weight stays. Otherwise 0, a negative number or NaN becomes 1, since none of them passes
// the test for above 0.
void AODEsr::setMestWeight(double weight) {
    if (m_Laplace) {
        platform::alert(bayesmsg::kAODEsrTitle, bayesmsg::kWeightIgnored, {"OK"});
        return;
    }
    m_MWeight = weight > 0 ? weight : 1.0;
}

// Finds values of this row that another of its values already implies. mark[l] = i says that each
// training row holding value i also held value l, so l is the more general of the two and adds
// nothing; -1 means no such value was found.
std::vector<long> AODEsr::subsumptionMarks(const std::vector<long>& slots) const {
    const auto& n = m_Counts;
    std::vector<long> mark(slots.size(), -1);
    for (long l = 0; l < static_cast<long>(slots.size()); ++l) {
        const long xl = slots[static_cast<std::size_t>(l)];
        if (xl < 0) continue;
        for (long i = 0; i < static_cast<long>(slots.size()); ++i) {
            const long xi = slots[static_cast<std::size_t>(i)];
            // Skips i when it is already marked as implied by l, so two attributes don't knock
            // each other out.
            if (i == l || xi < 0 || mark[static_cast<std::size_t>(i)] == l) continue;
            const double countI = n.pairNoClass(xi, xi);
            // Value i must be seen more often than the critical count, and each time together with
            // l. At a critical value of 50, i in 60 rows, l in 100 and both in 60 marks l; i in
            // exactly 50 rows proves too little.
            if (countI > static_cast<double>(m_Critical) && countI == n.pairNoClass(xl, xi)) {
                // If both values cover the same rows, each implies the other and only the later
                // attribute is marked. For attributes 0 and 1, mark[1] becomes 0 and attribute 0
                // stays a parent.
                if (countI != n.pairNoClass(xl, xl) || l > i) {
                    mark[static_cast<std::size_t>(l)] = i;
                    // One implying value is enough, because excludedParents asks only whether
                    // there is a mark.
                    break;
                }
            }
        }
    }
    return mark;
}

// Turns the marks into the base class's parent filter. Marks depend on the values in the row at
// hand, so an attribute barred for one row can be a parent for the next.
std::vector<bool> AODEsr::excludedParents(const std::vector<long>& slots) const {
    const auto marks = subsumptionMarks(slots);
    std::vector<bool> excluded(slots.size());
    for (std::size_t a = 0; a < slots.size(); ++a) excluded[a] = marks[a] >= 0;
    return excluded;
}

std::string AODEsr::criticalValueTipText() {
    return "Specify critical value for specialization-generalization relationship (default 50).";
}

std::string AODEsr::frequencyLimitTipText() {
    return "Attributes with a frequency in the train set below this value aren't used as parents.";
}

std::string AODEsr::useLaplaceTipText() {
    return "Use Laplace correction instead of m-estimation.";
}

std::string AODEsr::mestWeightTipText() {
    return "Set the weight for m-estimate.";
}

std::vector<Option> AODEsr::listOptions() const {
    return {Option("\tOutput debugging information\n", "D", 0, "-D"),
            Option("\tImpose a critcal value for specialization-generalization relationship\n\t(default is 50)", "C", 1, "-C"),
            Option("\tImpose a frequency limit for superParents\n\t(default is 1)", "F", 1, "-F <int>"),
            Option("\t\tUsing Laplace estimation\n\t(default is m-esimation (m=1))", "L", 0, "-L"),
            Option("\tWeight value for m-estimation\n\t(default is 1.0)", "M", 1, "-M")};
}

void AODEsr::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused option leaves the learner as it was.
    const bool debug = Utilities::getFlag("D", options);
    const bool unchecked = takeCapabilityFlag(options);
    // The value is 50 when -C is absent, as the option's help text says; the frequency limit falls
    // back to 1 in the same way.
    const long critical = integerOption("C", options).value_or(50);
    const long limit = integerOption("F", options).value_or(1);
    const bool laplace = Utilities::getFlag("L", options);
    const auto weight = Utilities::getOption("M", options);
    double mWeight = 1.0;
    if (weight && !weight->empty()) {
        // -L together with -M is not refused, as AODE refuses its own conflicting pair: the user
        // is told, and the weight is still read and stored, though estimate() doesn't use it under
        // Laplace.
        if (laplace) platform::alert(bayesmsg::kAODEError, bayesmsg::kWeightIgnored, {"OK"});
        mWeight = numberOptionValue("M", *weight, 0.0, kAnyNumber.second);
    }
    m_Debug = debug;
    m_DoNotCheckCapabilities = unchecked;
    m_Critical = critical;
    m_Limit = limit;
    m_Laplace = laplace;
    m_MWeight = mWeight;
    Utilities::checkForRemainingOptions(options);
}

std::vector<std::string> AODEsr::getOptions() const {
    std::vector<std::string> options;
    if (m_Debug) options.push_back("-D");
    options.push_back(platform::stringWithFormat("-F %ld", m_Limit));
    // Writes one smoothing option or the other, never both, so reading the list back raises no
    // alert about an ignored weight. A weight of 1 is written as "-M 1.000000".
    options.push_back(m_Laplace ? std::string("-L") : platform::stringWithFormat("-M %lf", m_MWeight));
    options.push_back(platform::stringWithFormat("-C %ld", m_Critical));
    appendCapabilityFlag(options);
    return options;
}

std::optional<std::string> AODEsr::toString() const {
    std::string text = "The AODEsr Classifier";
    if (!m_Instances || !m_Counts.trained()) return text + ": No model built yet.";
    const auto classAttribute = m_Instances->classAttribute();
    for (long c = 0; c < m_Counts.numClasses; ++c)
        text += platform::stringWithFormat("\nClass  %@: Prior probability = %@\n\n", classAttribute->value(c), prior(m_Counts, c));
    text += platform::stringWithFormat(
        "Dataset:  %@\nInstances:  %ld\n Attributes:  %ld\nFrequency limit for superParents:  %ld\nCritical value "
        "for the specialization generalization relationship: %ld\n",
        m_Instances->relationName(), m_NumInstances, m_Counts.numAttributes, m_Limit, m_Critical);
    text += m_Laplace ? std::string("Using LapLace estimation.\n") : platform::stringWithFormat("Using m-estimation, m = %lf\n", m_MWeight);
    return text;
}

void AODEsr::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeInt(m_Critical, "Critical");
    coder.encodeInt(m_Limit, "Limit");
    coder.encodeBool(m_Laplace, "Laplace");
    coder.encodeDouble(m_MWeight, "MWeight");
    coder.encodeInt(m_Counts.totalSlots, "TotalAttValues");
    // Slots are held as long but archived as int, hence the converted copies here and for the
    // value counts.
    coder.encodeInts(std::vector<int>(m_Counts.start.begin(), m_Counts.start.end()), "StartAtIndex");
    coder.encodeInts(std::vector<int>(m_Counts.numValues.begin(), m_Counts.numValues.end()), "NumAttValues");
    coder.encodeDoubles(m_Counts.frequencies, "Frequencies");
    coder.encodeDouble(m_Counts.sumInstances, "SumInstances");
    encodeModel(coder);
}

void AODEsr::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Critical = coder.decodeInt("Critical");
    m_Limit = coder.decodeInt("Limit");
    m_Laplace = coder.decodeBool("Laplace");
    m_MWeight = coder.decodePositive("MWeight");
    // The model's counts in the layout other readers take; the learner reads them back from its own.
    for (const char* key : {"TotalAttValues", "StartAtIndex", "NumAttValues", "Frequencies", "SumInstances"})
        coder.ignore(key);
    decodeModel(coder);
}

// ---- WAODE -----------------------------------------------------------------------------------------------

std::string WAODE::globalInfo() {
    return bayesmsg::kWAODEInfo;
}

// Logarithm to base 2 of x / y, by dividing the natural logarithm by ln 2: log2(0.5, 0.25) is 1.
// Shares below one millionth give 0, so a combination that never occurs adds nothing in mutualInfo
// and doesn't lead to the logarithm of 0 or a division by 0.
double WAODE::log2(double x, double y) {
    if (x < 1e-6 || y < 1e-6) return 0.0;
    return std::log(x / y) / 0.6931471805599453;
}

void WAODE::buildClassifier(const InstancesDataset& given) {
    // Each training starts afresh: a refused or stopped one leaves no model, not the previous one.
    m_Counts = SlotCounts();
    m_Header.reset();
    m_Instances.reset();
    m_mutualInformation.clear();
    m_NumInstances = 0;
    setTrainingFailed(false);
    // A single attribute can only be the class itself, which leaves nothing to serve as a parent.
    if (given.numAttributes() <= 1) {
        failTraining(bayesmsg::kWAODETitle, bayesmsg::kOnlyClass, {"OK"});
        return;
    }
    // The tables are laid out in a local object and moved into the member only after all checks
    // have passed, so a refusal leaves m_Counts empty.
    SlotCounts counts;
    if (const auto refusal = counts.layout(given, false, false)) {
        failTraining(bayesmsg::kWAODETitle, *refusal, {"OK"});
        return;
    }
    if (!takesClassOf(given, kNominalClass, bayesmsg::kWAODETitle)) return;
    // Rows of weight 0 count as rows removed.
    const InstancesDataset& data = rowsToLearn(given);
    // Without rows every mutual information is 0 / 0: no model (it was written as no numbers).
    if (std::ranges::none_of(data.enumerateInstances(),
                             [](const auto& row) { return !std::isnan(row->classValue()); })) {
        failTraining(
            bayesmsg::kWAODETitle,
            platform::stringWithFormat(classifiermsg::kNoRows, className(), given.relationName()),
            {"OK"});
        return;
    }
    m_Counts = std::move(counts);
    m_NumInstances = 0;
    for (const auto& row : data.enumerateInstances()) {
        // A missing class is NaN. Such a row is skipped and not counted, which keeps
        // m_NumInstances equal to the sum of the class counts.
        if (std::isnan(row->classValue())) continue;
        if ((m_NumInstances + 1) % 4096 == 0 && platform::pollStopRequest()) {
            m_Counts = SlotCounts();
            m_NumInstances = 0;
            throw platform::StopRequestedError();
        }
        // Each row counts as 1 whatever its weight, unlike in the base class above. initWithCoder
        // relies on this when it compares the class counts with the number of rows.
        m_Counts.add(*row, 1.0);
        ++m_NumInstances;
    }
    m_Instances = data.copy();
    m_Header = InstancesDataset::createFrom(data, 0);
    m_mutualInformation.assign(static_cast<std::size_t>(m_Counts.numAttributes), 0.0);
    // Needs the finished counts. The class attribute has an entry as well, left at 0, so the
    // vector can be indexed by attribute number.
    for (long a = 0; a < m_Counts.numAttributes; ++a)
        if (a != m_Counts.classIndex) m_mutualInformation[static_cast<std::size_t>(a)] = mutualInfo(a);
}

// Sums p(c,v) * log2(p(c,v) / (p(v) * p(c))) over classes and values, giving bits. For 4 rows, 2
// per class, and an attribute of two values that settles the class, two terms of 0.5 * log2(0.5 /
// 0.25) add up to 1; an attribute independent of the class gives 0. The row count must not be 0,
// which buildClassifier sees to.
double WAODE::mutualInfo(long attribute) const {
    const auto& n = m_Counts;
    const double M = static_cast<double>(m_NumInstances);
    const long b = n.start[static_cast<std::size_t>(attribute)];
    double info = 0.0;
    for (long c = 0; c < n.numClasses; ++c) {
        const double pc = n.classCounts[static_cast<std::size_t>(c)] / M;
        for (long v = 0; v < n.numValues[static_cast<std::size_t>(attribute)]; ++v) {
            const double pv = n.frequencies[static_cast<std::size_t>(b + v)] / M;
            const double pcv = n.pair(c, b + v, b + v) / M;
            info += pcv * log2(pcv, pv * pc);
        }
    }
    return info;
}

// Like the base class's prediction, with two differences: parents are averaged by their mutual
// information instead of equally, and there is no frequency limit or exclusion. It asks for
// m_Header, which a model read from an archive has too.
std::optional<std::vector<double>> WAODE::distributionForInstance(const Instance& instance) {
    const auto& n = m_Counts;
    if (!m_Header || !n.trained()) {
        platform::alert(bayesmsg::kWAODETitle, bayesmsg::kNotTrained, {"OK"});
        return std::nullopt;
    }
    std::vector<long> slots(static_cast<std::size_t>(n.numAttributes));
    for (long a = 0; a < n.numAttributes; ++a) slots[static_cast<std::size_t>(a)] = n.slotOf(instance, a, false);
    // When no present attribute tells anything about the class, every model counts the same.
    bool anyWeight = false;
    for (long j = 0; j < n.numAttributes; ++j)
        if (slots[static_cast<std::size_t>(j)] >= 0 && m_mutualInformation[static_cast<std::size_t>(j)] > 0) anyWeight = true;
    const double M = static_cast<double>(m_NumInstances);
    const auto C = static_cast<double>(n.numClasses);
    // Each super-parent's product, and each class's score, is kept scaled by a power of two: with hundreds
    // of attributes the plain products all fell to 0 ("Cannot normalize array.").
    std::vector<ScaledProduct> classScores(static_cast<std::size_t>(n.numClasses));
    std::vector<ScaledProduct> terms;
    for (long c = 0; c < n.numClasses; ++c) {
        terms.clear();
        double W = 0.0;
        for (long j = 0; j < n.numAttributes; ++j) {
            const long x = slots[static_cast<std::size_t>(j)];
            if (x < 0) continue;
            const double xx = n.pair(c, x, x);
            // An m-estimate of weight 1 for class and parent value together. With a count of 20, 5
            // values, 2 classes and 100 rows it is (20 + 0.1) / 101 = 0.199.
            ScaledProduct p{
                (xx + 1.0 / (static_cast<double>(n.numValues[static_cast<std::size_t>(j)]) * C)) / (M + 1.0),
                0};
            for (long k = 0; k < n.numAttributes; ++k) {
                const long y = slots[static_cast<std::size_t>(k)];
                if (y < 0 || k == j) continue;
                // The same smoothing for a further value given class and parent. With a pair count
                // of 6, 4 values and a parent count of 20 the factor is 6.25 / 21 = 0.298.
                p.multiply(
                    (n.pair(c, x, y) + 1.0 / static_cast<double>(n.numValues[static_cast<std::size_t>(k)])) /
                    (xx + 1.0));
            }
            // Without a positive weight among the present attributes all would be multiplied by
            // about 0, so each counts 1 and the result is a plain mean.
            const double weight = anyWeight ? m_mutualInformation[static_cast<std::size_t>(j)] : 1.0;
            p.value *= weight;
            terms.push_back(p);
            W += weight;
        }
        auto& score = classScores[static_cast<std::size_t>(c)];
        // With no attribute present there are no terms and W stays 0; the score is set to 0 here
        // to avoid dividing by it, and the prior replaces it below.
        score = W > 0 ? scaled::sum(terms) : ScaledProduct{0.0, 0};
        if (W > 0) score.value /= W;
    }
    auto scores = scaled::commonScale(classScores);
    // A row with no attribute known is no model's evidence: it gets the class prior (with the Laplace
    // start), as naive Bayes gives it; normalising the zeros raised "Cannot normalize array.".
    if (std::none_of(slots.begin(), slots.end(), [](long x) { return x >= 0; })) {
        // With 6 of 10 rows in a class and 2 classes the prior is (6 + 1) / (10 + 2) = 0.583.
        // These values already sum to 1, so the normalising below leaves them unchanged.
        for (long c = 0; c < n.numClasses; ++c)
            scores[static_cast<std::size_t>(c)] = (n.classCounts[static_cast<std::size_t>(c)] + 1.0) / (M + C);
    }
    if (!std::isnan(Utilities::sum(scores))) Utilities::normalize(scores);
    return scores;
}

// The mutual information is listed only when -I is set. Attributes are numbered from 1 in the
// text, while the vector is indexed from 0.
std::optional<std::string> WAODE::toString() const {
    std::string text = "WAODE Classifier\n";
    if (!m_Header) return text + ": No model built yet.\n";
    if (!m_Internals) return text + "Model built successfully.\n";
    text += "Mutual information of attributes with class attribute:\n";
    for (long i = 0; i < m_Header->numAttributes(); ++i) {
        if (i == m_Header->classIndex()) continue;
        text += platform::stringWithFormat("%ld.%@:%@\n", i + 1, m_Header->attributeIndex(i)->name(),
                                           Utilities::doubleToString(m_mutualInformation[static_cast<std::size_t>(i)], 6));
    }
    return text;
}

std::vector<Option> WAODE::listOptions() const {
    auto options = AbstractClassifier::listOptions();
    options.emplace_back("\tWhether to print some more internals.\n\t(default: no)", "I", 0, "-I");
    return options;
}

// The base class takes its own options first. Internals are set either way, so leaving out -I
// turns them off.
void WAODE::setOptions(std::vector<std::string>& options) {
    AbstractClassifier::setOptions(options);
    setInternals(Utilities::getFlag("I", options));
}

std::vector<std::string> WAODE::getOptions() const {
    auto options = AbstractClassifier::getOptions();
    if (m_Internals) options.push_back("-I");
    return options;
}

// Writes the header but not the training rows, and leaves out sumInstances, which initWithCoder
// recovers from the row count.
void WAODE::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeDoubles(m_Counts.pairs, "ClassAttCounts");
    coder.encodeDoubles(m_Counts.classCounts, "ClassCounts");
    coder.encodeInts(std::vector<int>(m_Counts.numValues.begin(), m_Counts.numValues.end()), "NumAttValues");
    coder.encodeInt(m_Counts.totalSlots, "TotalAttValues");
    coder.encodeInt(m_Counts.numClasses, "NumClasses");
    coder.encodeInt(m_Counts.numAttributes, "NumAttributes");
    coder.encodeInt(m_NumInstances, "NumInstances");
    coder.encodeInt(m_Counts.classIndex, "ClassIndex");
    coder.encodeInts(std::vector<int>(m_Counts.start.begin(), m_Counts.start.end()), "StartAttIndex");
    coder.encodeDoubles(m_mutualInformation, "CondiMutualInfo");
    coder.encodeObject(m_Header.get(), "Header");
    coder.encodeBool(m_Internals, "Internals");
    coder.encodeDoubles(m_Counts.frequencies, "AttCounts");
}

void WAODE::initWithCoder(platform::KeyedUnarchiver& coder) {
    using Coder = platform::KeyedUnarchiver;
    m_Counts = SlotCounts();
    m_Header = coder.decodeObjectOfClass<InstancesDataset>("Header");
    m_Internals = coder.decodeBool("Internals");
    // The counts are laid out over the header they were taken on (no header, no counts): every size and slot
    // must be that layout's, every count a number of rows, the classes' counts summing to the rows counted.
    SlotCounts expected;
    if (m_Header)
        Coder::require(!expected.layout(*m_Header, false, false), "Header",
                       "is not a header of nominal attributes the counts can be laid out over");
    // A range whose ends are the same accepts that one value, so each size in the archive has to
    // equal the one the header leads to.
    const auto exactly = [&coder](const char* key, long value) {
        return static_cast<long>(coder.decodeIntInRange(key, value, value));
    };
    const auto slots = [&coder](const char* key) {
        const auto values = coder.decodeInts(key);
        return std::vector<long>(values.begin(), values.end());
    };
    // Matches the layout training asks for, which has no extra slot for missing values; slot
    // numbers would otherwise not line up.
    m_Counts.missingSlots = false;
    m_Counts.numClasses = exactly("NumClasses", expected.numClasses);
    m_Counts.numAttributes = exactly("NumAttributes", expected.numAttributes);
    m_Counts.classIndex = exactly("ClassIndex", expected.classIndex);
    m_Counts.totalSlots = exactly("TotalAttValues", expected.totalSlots);
    m_Counts.start = slots("StartAttIndex");
    Coder::require(m_Counts.start == expected.start, "StartAttIndex",
                   "is not the first slot of each attribute of the header");
    m_Counts.numValues = slots("NumAttValues");
    Coder::require(m_Counts.numValues == expected.numValues, "NumAttValues",
                   "is not the values of each attribute of the header");
    // The table lengths come from the expected layout, so later lookups by slot stay within the
    // decoded vectors.
    m_Counts.classCounts = coder.decodeCounts("ClassCounts", expected.classCounts.size());
    m_Counts.frequencies = coder.decodeCounts("AttCounts", expected.frequencies.size());
    m_Counts.pairs = coder.decodeCounts("ClassAttCounts", expected.pairs.size());
    m_NumInstances = static_cast<long>(coder.decodeIntInRange("NumInstances", 0, INT32_MAX));
    double rows = 0.0;
    for (double count : m_Counts.classCounts) rows += count;
    // An exact comparison of doubles works here because training adds 1.0 per row, and sums of
    // whole numbers of this size have no rounding.
    Coder::require(rows == static_cast<double>(m_NumInstances), "NumInstances",
                   "is not the rows the classes count");
    m_Counts.sumInstances = static_cast<double>(m_NumInstances);
    // Each attribute's model is weighted by its mutual information with the class, which is not negative (but
    // for the rounding of a sum of terms that cancel).
    m_mutualInformation =
        coder.decodeFinites("CondiMutualInfo", static_cast<std::size_t>(expected.numAttributes));
    Coder::require(std::ranges::all_of(m_mutualInformation, [](double info) { return info >= -1e-9; }),
                   "CondiMutualInfo", "holds a weight below 0");
}

}  // namespace norvatek
