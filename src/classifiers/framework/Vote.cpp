/*
 * Lets several classifiers answer a row and combines their answers by the chosen rule.
 * buildClassifier trains the configured members and reads serialized ones from their paths; from
 * then on members() joins both groups, so they vote on equal terms. distributionForInstance picks
 * the rule's method, and classifyInstance turns its result into a class or a number, except for
 * the median, which works on the members' own predictions. m_structure is set by training and
 * marks the vote as trained. BatchPredictorVote averages the members over a whole dataset.
 */
#include "classifiers/framework/Vote.h"

#include "classifiers/framework/Messages.h"
#include "classifiers/framework/ZeroR.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/Environment.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace norvatek {

using platform::stringWithFormat;

namespace {

// A row without a class attribute counts as not numeric, so its result is normalized like class
// probabilities.
bool numericClass(const Instance& row) {
    const auto cls = row.classAttribute();
    return cls && (cls->isNumeric());
}

// An all-zero vector is left as it is rather than divided by zero; classifyInstance reads it as a
// missing answer.
void normalizeIfPositive(std::vector<double>& values) {
    const double sum = Utilities::sum(values);
    if (sum > 0) Utilities::normalize(values, sum);
}

}  // namespace

Vote::Vote() {
    m_env = std::make_shared<Environment>();
    m_env->environment();
}

std::string Vote::globalInfo() {
    return "Class for combining classifiers. Different combinations of probability estimates for "
           "classification "
           "are available. For more information see:\n\n";
}

const std::shared_ptr<const TagSet>& Vote::TAGS_RULES() {
    // Built on the first call and shared from then on, so setCombinationRule can usually recognise
    // the table by its own tags.
    static const std::shared_ptr<const TagSet> rules = [] {
        auto set = std::make_shared<TagSet>();
        const struct {
            long id;
            const char* name;
            const char* readable;
        } table[] = {{AVERAGE_RULE, "AVG", "Average of Probabilities"},
                     {PRODUCT_RULE, "PROD", "Product of Probabilities"},
                     {MAJORITY_VOTING_RULE, "MAJ", "Majority Voting"},
                     {MIN_RULE, "MIN", "Minimum Probabilities"},
                     {MAX_RULE, "MAX", "Maximum Probabilities"},
                     {MEDIAN_RULE, "MED", "Median"}};
        for (const auto& rule : table)
            (*set)[rule.id] = std::make_shared<Tag>(rule.id, rule.name, rule.readable);
        return std::shared_ptr<const TagSet>(set);
    }();
    return rules;
}

std::string Vote::preBuiltClassifiersTipText() {
    return "The pre-built serialized classifiers to include. They vote alongside the classifiers built when "
           "this classifier runs; their models do not change from fold to fold, so they make no sense in a "
           "cross-validation.";
}

// Tells whether the only configured member is a ZeroR. Such a member makes way when pre-built
// classifiers join an untrained vote or are loaded in training.
bool Vote::onlyDefaultZeroR() const {
    return m_Classifiers.size() == 1 && m_Classifiers.front() &&
           m_Classifiers.front()->className() == "ZeroR";
}

// The list is new but the classifiers in it are shared, not copied. Trained members come before
// pre-built ones, and an entry can be null, which callers have to check.
std::vector<std::shared_ptr<AbstractClassifier>> Vote::members() const {
    std::vector<std::shared_ptr<AbstractClassifier>> all = m_Classifiers;
    all.insert(all.end(), m_preBuiltClassifiers.begin(), m_preBuiltClassifiers.end());
    return all;
}

void Vote::buildClassifier(const InstancesDataset& data) {
    setTrainingFailed(false);
    // Without a class there is nothing to vote on, whatever the members (none, or members that would say so).
    if (!takesClassAttributeOf(data, classifiermsg::kVoteError)) return;
    if (!takesRowsOf(data, classifiermsg::kVoteError)) return;
    // Works on a dataset of its own, because the rows with a missing class are deleted and the
    // caller's data is const.
    auto rows = std::make_shared<InstancesDataset>();
    rows->instances(data);
    rows->deleteWithMissingClass();
    // Once this is set, aggregate no longer drops a lone ZeroR and toString describes the model.
    m_structure = InstancesDataset::createFrom(*rows, 0);
    if (!m_classifiersToLoad.empty()) {
        // Without this a second training would add the same files again and give each of them two
        // votes. With no paths to load, members added by aggregate or addPreBuiltClassifier stay.
        m_preBuiltClassifiers.clear();
        // A member that cannot be read leaves no vote to take: the training fails after the member's alert.
        if (!loadClassifiers(data)) {
            m_preBuiltClassifiers.clear();
            setTrainingFailed(true);
            return;
        }
        // Only after all files were read does the lone ZeroR give way, so that it does not vote
        // beside them. A ZeroR configured along with other members stays.
        if (onlyDefaultZeroR()) m_Classifiers.clear();
    }
    // Only the configured members are trained; the pre-built ones keep the model they came with.
    for (const auto& classifier : m_Classifiers)
        if (classifier) classifier->buildClassifier(*rows);
}

// Reads the paths in order and stops at the first failure, after an alert. Members read before it
// are already in m_preBuiltClassifiers, which is why buildClassifier empties that list when this
// answers false.
bool Vote::loadClassifiers(const InstancesDataset& /*data*/) {
    for (const std::string& given : m_classifiersToLoad) {
        std::string path = given;
        // When substitution gives no answer the path is tried as written.
        if (Environment::containsEnvVariables(path)) path = m_env->substitute(path).value_or(path);
        std::error_code ec;
        // The overload with an error code answers false instead of throwing when the path cannot
        // be examined.
        if (!std::filesystem::is_regular_file(path, ec)) {
            platform::alert(classifiermsg::kVoteError, stringWithFormat(classifiermsg::kNotAValidFile, path));
            return false;
        }
        std::shared_ptr<platform::Codable> root;
        try {
            root = platform::KeyedUnarchiver::unarchiveObjectWithFile(path);
        } catch (const std::exception&) {
            platform::alert(classifiermsg::kVoteFileReadError,
                            stringWithFormat(classifiermsg::kNotAValidFile, path));
            return false;
        }
        // The cast gives null both for an archive without a root object and for one holding
        // something other than a classifier.
        auto classifier = std::dynamic_pointer_cast<AbstractClassifier>(root);
        if (!classifier) {
            platform::alert(classifiermsg::kVoteFileReadError,
                            stringWithFormat(classifiermsg::kNoClassifierInFile, path));
            return false;
        }
        addPreBuiltClassifier(std::move(classifier));
    }
    return true;
}

void Vote::addPreBuiltClassifier(std::shared_ptr<AbstractClassifier> classifier) {
    m_preBuiltClassifiers.push_back(std::move(classifier));
}

void Vote::removePreBuiltClassifier(const AbstractClassifier* classifier) {
    // Compares addresses, not contents: an equal copy stays, while a classifier added twice loses
    // both entries.
    std::erase_if(m_preBuiltClassifiers, [&](const auto& c) { return c.get() == classifier; });
}

Vote& Vote::aggregate(std::shared_ptr<AbstractClassifier> classifier) {
    // Before training, a lone ZeroR is dropped in favour of the added classifier. After training
    // it is a member with a model and keeps its vote.
    if (!m_structure && onlyDefaultZeroR()) m_Classifiers.clear();
    addPreBuiltClassifier(std::move(classifier));
    return *this;
}

bool Vote::aggregate(const platform::Object& other) {
    const auto* classifier = dynamic_cast<const AbstractClassifier*>(&other);
    if (!classifier) return false;
    // Adds a copy, so the vote does not hold on to the caller's object. An object that is no
    // classifier is refused above and changes nothing.
    aggregate(AbstractClassifier::makeCopy(*classifier));
    return true;
}

// One entry per member, in the order of members(). A null member gives an empty entry, as does a
// member that has no answer, and the rules pass over both.
std::vector<std::optional<std::vector<double>>> Vote::memberDistributions(const Instance& instance) {
    std::vector<std::optional<std::vector<double>>> out;
    for (const auto& member : members())
        out.push_back(member ? member->distributionForInstance(instance) : std::nullopt);
    return out;
}

std::vector<double> Vote::distributionForInstanceAverage(const Instance& instance) {
    // At least one slot, so that p[0] exists for the numeric result even when the row reports no
    // classes.
    const auto k = static_cast<std::size_t>(std::max(instance.numClasses(), 1L));
    std::vector<double> p(k, 0.0);
    const bool numeric = numericClass(instance);
    long counted = 0;
    for (const auto& d : memberDistributions(instance)) {
        // One NaN would turn the whole mean into NaN, so a member without a numeric prediction is
        // left out of both sum and count.
        if (!d || d->empty() || (numeric && std::isnan((*d)[0]))) continue;
        for (std::size_t j = 0; j < k && j < d->size(); ++j) p[j] += (*d)[j];
        ++counted;
    }
    // For classes, normalizing the sums replaces the division by the count: {0.8, 0.2} and {0.4,
    // 0.6} add up to {1.2, 0.8} and become {0.6, 0.4}. Numeric predictions 2, 4 and NaN give 6 / 2
    // = 3.
    if (!numeric) {
        normalizeIfPositive(p);
    } else if (counted == 0) {
        p[0] = Instance::missingValue();
    } else {
        for (double& v : p) v /= static_cast<double>(counted);
    }
    return p;
}

std::vector<double> Vote::distributionForInstanceProduct(const Instance& instance) {
    const auto k = static_cast<std::size_t>(std::max(instance.numClasses(), 1L));
    // Starts from 1, the neutral factor. {0.8, 0.2} and {0.5, 0.5} multiply to {0.4, 0.1},
    // normalized to {0.8, 0.2}; a single 0 rules its class out whatever the others say.
    std::vector<double> p(k, 1.0);
    long counted = 0;
    for (const auto& d : memberDistributions(instance)) {
        // An all-zero distribution is no opinion; multiplied in, it would wipe out every class.
        if (!d || !(Utilities::sum(*d) > 0)) continue;
        for (std::size_t j = 0; j < k && j < d->size(); ++j) p[j] *= (*d)[j];
        ++counted;
    }
    // Without this the untouched ones would be normalized into an even distribution, as if the
    // members had voted.
    if (counted == 0) return std::vector<double>(k, 0.0);
    normalizeIfPositive(p);
    return p;
}

namespace {

// Shared by the minimum and maximum rules: better(a, b) tells whether a replaces the value b held
// so far. {0.8, 0.2} and {0.4, 0.6} give the minima {0.4, 0.2}, normalized to about {0.67, 0.33},
// and the maxima {0.8, 0.6}, normalized to about {0.57, 0.43}. A numeric class keeps the extreme
// prediction itself.
template <typename Better>
std::vector<double> extreme(const std::vector<std::optional<std::vector<double>>>& distributions,
                            std::size_t k, bool numeric, Better better) {
    std::vector<double> p(k, 0.0);
    long counted = 0;
    for (const auto& d : distributions) {
        if (!d || d->empty() || (numeric && std::isnan((*d)[0]))) continue;
        for (std::size_t j = 0; j < k && j < d->size(); ++j)
            if (counted == 0 || better((*d)[j], p[j])) p[j] = (*d)[j];
        ++counted;
    }
    if (!numeric) {
        normalizeIfPositive(p);
    } else if (counted == 0) {
        p[0] = Instance::missingValue();
    }
    return p;
}

}  // namespace

std::vector<double> Vote::distributionForInstanceMin(const Instance& instance) {
    return extreme(memberDistributions(instance),
                   static_cast<std::size_t>(std::max(instance.numClasses(), 1L)), numericClass(instance),
                   [](double a, double b) { return a < b; });
}

std::vector<double> Vote::distributionForInstanceMax(const Instance& instance) {
    return extreme(memberDistributions(instance),
                   static_cast<std::size_t>(std::max(instance.numClasses(), 1L)), numericClass(instance),
                   [](double a, double b) { return a > b; });
}

// Each member votes for its most probable class, and for all of them when several share the top.
// {0.9, 0.1}, {0.2, 0.8} and {0.5, 0.5} give two votes to each class, and tieDraw decides. The
// winner gets 1 and the other classes 0, however close the vote was.
std::vector<double> Vote::distributionForInstanceMajorityVoting(const Instance& instance) {
    // A numeric class has no classes to vote for.
    if (numericClass(instance)) return distributionForInstanceAverage(instance);
    const auto classAttribute = instance.classAttribute();
    const auto k = static_cast<std::size_t>(std::max(instance.numClasses(), 1L));
    std::vector<double> votes(classAttribute ? static_cast<std::size_t>(classAttribute->numValues()) : k,
                              0.0);
    for (const auto& d : memberDistributions(instance)) {
        if (!d || d->empty()) continue;
        const auto top = static_cast<std::size_t>(Utilities::maxIndex(*d));
        // A member whose highest probability is 0 abstains; otherwise all its zeros would tie for
        // the top and each class would get a vote.
        if (!((*d)[top] > 0)) continue;
        for (std::size_t j = 0; j < d->size() && j < votes.size(); ++j)
            if ((*d)[j] == (*d)[top]) votes[j] += 1;
    }
    std::vector<double> result(k, 0.0);
    if (votes.empty()) return result;
    const auto best = static_cast<std::size_t>(Utilities::maxIndex(votes));
    // Nobody voted. The zeros stay, and classifyInstance answers missing instead of drawing a
    // class.
    if (votes[best] == 0) return result;
    std::vector<std::size_t> winners;
    for (std::size_t j = 0; j < votes.size(); ++j)
        if (votes[j] == votes[best]) winners.push_back(j);
    // A clear winner passes through here too: with a count of 1 the remainder is 0. The list is
    // never empty, as it holds at least best.
    const std::size_t drawn = winners[tieDraw(instance, winners.size())];
    // The votes are sized by the class attribute's values and the result by the row's class count,
    // so the index is checked before writing.
    if (drawn < k) result[drawn] = 1.0;
    return result;
}

std::size_t Vote::tieDraw(const Instance& instance, std::size_t count) const {
    // A generator seeded by the vote's seed and the row's values (its class aside: a row's class is never
    // evidence): a model answers a row alike whenever it is asked, in every copy and after every load.
    std::uint64_t key = platform::random::mixBits(static_cast<std::uint64_t>(m_Seed));
    const long classIndex = instance.classIndex();
    for (long a = 0; a < instance.numAttributes(); ++a) {
        if (a == classIndex) continue;
        const double value = instance.valueIndex(a);
        std::uint64_t bits = 0x7ff8000000000000ull;  // every missing value alike
        if (!std::isnan(value)) std::memcpy(&bits, &value, sizeof bits);
        // Each value is mixed into the key of those before it, so the same values in other columns
        // give another key.
        key = platform::random::mixBits(key ^ bits);
    }
    std::mt19937_64 ties(key);
    // count has to be at least 1; the answer lies between 0 and count - 1.
    return static_cast<std::size_t>(ties() % count);
}

// Uses the members' final predictions instead of their distributions. 3, 9 and 5 give 5, while 3,
// 5, 9 and 11 give (5 + 9) / 2 = 7.
double Vote::classifyInstanceMedian(const Instance& instance) {
    std::vector<double> predictions;
    for (const auto& member : members()) {
        if (!member) continue;
        const double p = member->classifyInstance(instance);
        // A missing prediction has no place in the order, and NaN would break the ordering
        // std::sort requires.
        if (!std::isnan(p)) predictions.push_back(p);
    }
    if (predictions.empty()) return Instance::missingValue();
    std::sort(predictions.begin(), predictions.end());
    const std::size_t n = predictions.size();
    return n % 2 == 1 ? predictions[n / 2] : (predictions[n / 2 - 1] + predictions[n / 2]) / 2;
}

std::optional<std::vector<double>> Vote::distributionForInstance(const Instance& instance) {
    std::vector<double> result;
    switch (m_CombinationRule) {
        case PRODUCT_RULE:
            result = distributionForInstanceProduct(instance);
            break;
        case MAJORITY_VOTING_RULE:
            result = distributionForInstanceMajorityVoting(instance);
            break;
        case MIN_RULE:
            result = distributionForInstanceMin(instance);
            break;
        case MAX_RULE:
            result = distributionForInstanceMax(instance);
            break;
        case MEDIAN_RULE:
            // The median is a single value, so this result has one element whatever the number of
            // classes.
            result = {classifyInstanceMedian(instance)};
            break;
        // Covers the average rule and any value without a case of its own.
        default:
            result = distributionForInstanceAverage(instance);
            break;
    }
    if (!numericClass(instance)) normalizeIfPositive(result);
    return result;
}

double Vote::classifyInstance(const Instance& instance) {
    // Taken straight from the members' predictions, as distributionForInstance would normalize the
    // value when the class is not numeric.
    if (m_CombinationRule == MEDIAN_RULE) return classifyInstanceMedian(instance);
    const auto distribution = distributionForInstance(instance).value_or(std::vector<double>{});
    const auto classAttribute = instance.classAttribute();
    if (!classAttribute || distribution.empty()) return Instance::missingValue();
    if (classAttribute->isNominal()) {
        const auto i = static_cast<std::size_t>(Utilities::maxIndex(distribution));
        // A highest value of 0 means that no class has support; maxIndex alone would still name
        // one.
        return distribution[i] == 0 ? Instance::missingValue() : static_cast<double>(i);
    }
    if (classAttribute->isNumeric()) return distribution[0];
    return Instance::missingValue();
}

SelectedTag Vote::getCombinationRule() const {
    SelectedTag tag;
    tag.selectedTag(m_CombinationRule, TAGS_RULES());
    return tag;
}

// Takes a rule only from a table with the same ids and names; any other table is ignored and the
// present rule stays. A tag without a selection changes nothing either.
void Vote::setCombinationRule(const SelectedTag& rule) {
    const auto& tags = rule.getTags();
    if (!tags || *tags != *TAGS_RULES()) {
        // Another table of the same rules (a copy) counts as the rule table too.
        bool same = tags && tags->size() == TAGS_RULES()->size();
        if (same)
            for (const auto& [id, tag] : *tags)
                same = same && TAGS_RULES()->count(id) && TAGS_RULES()->at(id)->getIDStr() == tag->getIDStr();
        if (!same) return;
    }
    if (const auto selected = rule.getSelectedTag()) m_CombinationRule = selected->getID();
}

void Vote::setPreBuiltClassifiers(const std::vector<std::string>& paths) {
    m_classifiersToLoad.clear();
    // Resolved against the current folder now, so a later change of folder does not move the files
    // that training will read.
    for (const auto& path : paths) m_classifiersToLoad.push_back(std::filesystem::absolute(path).string());
}

std::vector<Option> Vote::listOptions() const {
    std::vector<std::string> names;
    // Names are taken from the rule table, so the help text follows it when a rule is added.
    for (const auto& [id, tag] : *TAGS_RULES()) names.push_back(tag->getIDStr());
    std::vector<Option> options{
        Option("\tFull path to serialized classifier to include.\n\tMay be specified multiple times to "
               "include\n\t"
               "multiple serialized classifiers. Note: it does\n\tnot make sense to use pre-built "
               "classifiers in\n\t"
               "a cross-validation.",
               "P", 1, "-P <path to serialized classifier>"),
        Option("\tThe combination rule to use\n\t(default: AVG)", "R", 1, "-R " + Tag::toOptionList(names)),
        Option("\tSuppress the printing of the individual models in the output do-not-print", "do-not-print",
               1, "-do-not-print")};
    for (auto& option : RandomizableMultipleClassifiersCombiner::listOptions())
        options.push_back(std::move(option));
    return options;
}

void Vote::setOptions(std::vector<std::string>& options) {
    // Read before the base reads its own and set after: a refused option leaves the learner as it was.
    SelectedTag rule;
    if (const auto value = Utilities::getOption("R", options)) {
        rule.selectedTag(m_CombinationRule, TAGS_RULES());
        rule.selectedTagString(*value, TAGS_RULES());
    } else {
        // Leaving out -R sets the average rule again and does not keep the present one.
        rule.selectedTag(AVERAGE_RULE, TAGS_RULES());
    }
    std::vector<std::string> classifiersToLoad;
    // getOption has to take the option out of the list for the loop to move on to the next path.
    // Without any -P the list ends empty and replaces the earlier one.
    while (const auto path = Utilities::getOption("P", options)) {
        if (path->empty()) break;
        classifiersToLoad.push_back(*path);
    }
    const bool dontPrintModels = Utilities::getFlag("do-not-print", options);
    // Nothing of this class has been assigned so far, so returning here leaves it unchanged.
    if (!setRandomizableOptions(options)) return;
    setCombinationRule(rule);
    m_classifiersToLoad = std::move(classifiersToLoad);
    m_dontPrintModels = dontPrintModels;
}

std::vector<std::string> Vote::getOptions() const {
    std::vector<std::string> options = RandomizableMultipleClassifiersCombiner::getOptions();
    // at() throws for an id outside the table. setCombinationRule and initWithCoder let only ids
    // of the table in.
    options.push_back("-R " + TAGS_RULES()->at(m_CombinationRule)->getIDStr());
    for (const auto& path : m_classifiersToLoad) options.push_back("-P " + path);
    if (m_dontPrintModels) options.push_back("-do-not-print");
    return options;
}

std::optional<std::string> Vote::toString() const {
    // Neither trained nor given members: there is no model to describe yet. Members named by the options
    // are described (untrained); the lone 0-R that stands in when none is named is no member of the user's.
    const bool defaultMembersOnly =
        m_Classifiers.empty() ||
        (m_Classifiers.size() == 1 && m_Classifiers.front() && m_Classifiers.front()->className() == "ZeroR" &&
         m_Classifiers.front()->getOptions().empty());
    if (!m_structure && m_preBuiltClassifiers.empty() && defaultMembersOnly)
        return std::string(classifiermsg::kVoteNoModel);
    std::string text = "Vote combines the probability distributions of these base learners:\n";
    for (long i = 0; i < static_cast<long>(m_Classifiers.size()); ++i)
        text += stringWithFormat("\t %@\n", getClassifierSpec(i));
    for (const auto& classifier : m_preBuiltClassifiers)
        text += stringWithFormat("\t %@ %@\n", classifier->className(),
                                 Utilities::joinOptions(classifier->getOptions()));
    static const char* names[] = {"",        "Average", "Product:", "Majority Voting",
                                  "Minimum", "Maximum", "Median"};
    // The id indexes the names above, whose entry 0 is a filler. An id out of range is named as
    // the average, which is also how distributionForInstance would treat it.
    const long rule = m_CombinationRule >= 1 && m_CombinationRule <= 6 ? m_CombinationRule : 1;
    text += std::string("using the") + names[rule] + " combination rule \n";
    if (!m_dontPrintModels) {
        text += " \nAll the models:\n\n";
        for (const auto& member : members())
            if (member) text += member->toString().value_or("") + "\n";
    }
    return text;
}

// The keys have to match those read in initWithCoder, and the base part goes first in both. The
// structure is stored too, so a restored vote still counts as trained.
void Vote::encodeWithCoder(platform::KeyedArchiver& coder) const {
    RandomizableMultipleClassifiersCombiner::encodeWithCoder(coder);
    coder.encodeInt(m_CombinationRule, "CombinationRule");
    coder.encodeStrings(m_classifiersToLoad, "ClassifiersToLoad");
    coder.encodeObjects(m_preBuiltClassifiers, "PreBuiltClassifiers");
    coder.encodeObject(m_structure.get(), "Structure");
    coder.encodeBool(m_dontPrintModels, "DontPrintModels");
}

void Vote::initWithCoder(platform::KeyedUnarchiver& coder) {
    RandomizableMultipleClassifiersCombiner::initWithCoder(coder);
    // A rule the table does not hold would be voted as the average without a word.
    m_CombinationRule = coder.containsValueForKey("CombinationRule")
                            ? coder.decodeIntInRange("CombinationRule", AVERAGE_RULE, MEDIAN_RULE)
                            : AVERAGE_RULE;
    m_classifiersToLoad = coder.decodeStrings("ClassifiersToLoad");
    m_preBuiltClassifiers = coder.decodeObjects<AbstractClassifier>("PreBuiltClassifiers");
    m_structure = coder.decodeObjectOfClass<InstancesDataset>("Structure");
    m_dontPrintModels = coder.decodeBool("DontPrintModels");
}

// ---- BatchPredictorVote --------------------------------------------------------------------------------

std::vector<std::vector<double>> BatchPredictorVote::distributionsForInstances(const InstancesDataset& data) {
    return distributionsForInstancesAverage(data);
}

// Gives each row what distributionForInstanceAverage computes for it, but asks a batch-capable
// member once for the whole dataset.
std::vector<std::vector<double>> BatchPredictorVote::distributionsForInstancesAverage(
    const InstancesDataset& data) {
    const auto n = static_cast<std::size_t>(data.numInstances());
    const auto k = static_cast<std::size_t>(std::max(data.numClasses(), 1L));
    const auto classAttribute = data.classAttribute();
    const bool numeric = classAttribute && classAttribute->isNumeric();
    std::vector<std::vector<double>> result(n, std::vector<double>(k, 0.0));
    // Counted per row, because a member may answer some rows and not others.
    std::vector<long> counted(n, 0);
    for (const auto& member : members()) {
        if (!member) continue;
        std::vector<std::optional<std::vector<double>>> rows(n);
        if (auto* batch = dynamic_cast<BatchPredictor*>(member.get())) {
            auto all = batch->distributionsForInstances(data);
            // Bounded by both sizes: rows for which the batch gave no entry stay empty and count
            // as abstentions.
            for (std::size_t j = 0; j < n && j < all.size(); ++j) rows[j] = std::move(all[j]);
        } else {
            // A member without batch prediction answers row by row.
            for (std::size_t j = 0; j < n; ++j)
                rows[j] = member->distributionForInstance(*data.instance(static_cast<long>(j)));
        }
        for (std::size_t j = 0; j < n; ++j) {
            const auto& d = rows[j];
            if (!d || d->empty() || (numeric && std::isnan((*d)[0]))) continue;
            for (std::size_t e = 0; e < k && e < d->size(); ++e) result[j][e] += (*d)[e];
            ++counted[j];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        // For a numeric class, one row with the predictions 2 and 4 becomes 3, and a row that
        // nobody answered is missing.
        if (!numeric) {
            normalizeIfPositive(result[i]);
        } else if (counted[i] == 0) {
            result[i][0] = Instance::missingValue();
        } else {
            for (double& v : result[i]) v /= static_cast<double>(counted[i]);
        }
    }
    return result;
}

}  // namespace norvatek
