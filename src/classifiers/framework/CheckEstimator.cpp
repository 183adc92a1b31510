/*
 * Puts an estimator through a series of tests on generated data and logs an answer for each. The
 * estimator that is set serves as a pattern: tests train fresh copies of it, so none of them sees
 * what an earlier one taught. A run first finds out which interfaces the estimator offers, then
 * tests nominal and numeric attributes apart, and these answers decide which further tests follow.
 * The training tests generate rows, draw test values from the attribute's range, train a copy and
 * ask it for probabilities. Some only have to get through this, while others compare two lists of
 * probabilities or two datasets.
 */
#include "classifiers/framework/CheckEstimator.h"

#include "classifiers/framework/Messages.h"
#include "classifiers/framework/NormalEstimator.h"
#include "classifiers/framework/PlainNumber.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "data/generators/TestInstances.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

using platform::stringWithFormat;

namespace {

// Both must equal the codes that getVectorOfAttrTypes returns, 1 for nominal and 0 for numeric,
// because the tests compare those codes with these names.
constexpr long NOMINAL = AttributeProperties::NOMINAL;
constexpr long NUMERIC = AttributeProperties::NUMERIC;

}  // namespace

// ---- AttrTypes -----------------------------------------------------------------------------------------

void AttrTypes::attrTypes(long kind) {
    // A flag is only ever switched on here, so calls with different codes add up to a set of
    // kinds. An unknown code changes nothing.
    switch (kind) {
        case 0:
            numeric = true;
            break;
        case 1:
            nominal = true;
            break;
        case 2:
            string = true;
            break;
        case 3:
            date = true;
            break;
        case 4:
            relational = true;
            break;
        default:
            break;
    }
}

// Nominal comes before numeric although its code is higher. Callers that take only the front entry
// therefore get nominal when both are set.
std::vector<long> AttrTypes::getVectorOfAttrTypes() const {
    std::vector<long> kinds;
    if (nominal) kinds.push_back(1);
    if (numeric) kinds.push_back(0);
    if (string) kinds.push_back(2);
    if (date) kinds.push_back(3);
    if (relational) kinds.push_back(4);
    return kinds;
}

// Answers the code of the single kind that is set. Several kinds or none raise an alert and give
// -1, so the order of the checks below the count does not matter.
long AttrTypes::getSetType() const {
    const int set = int(nominal) + int(numeric) + int(string) + int(date) + int(relational);
    if (set > 1) {
        platform::alert(classifiermsg::kEstimatorError, classifiermsg::kOnlyOneType);
        return -1;
    }
    if (relational) return 4;
    if (date) return 3;
    if (string) return 2;
    if (numeric) return 0;
    if (nominal) return 1;
    platform::alert(classifiermsg::kEstimatorError, classifiermsg::kNoTypeSet);
    return -1;
}

// ---- Options and logging ---------------------------------------------------------------------------------

CheckEstimator::CheckEstimator() : m_Estimator(std::make_shared<NormalEstimator>(0.000001)) {}

std::vector<Option> CheckEstimator::listOptions() const {
    std::vector<Option> options{
        Option("\tTurn on debugging output.", "D", 0, "-D"),
        Option("\tSilent mode - prints nothing to stdout.", "S", 0, "-S"),
        Option("\tThe number of instances in the datasets (default 100).", "N", 1, "-N <num>"),
        Option("\tFull name of the estimator analysed.", "W", 1, "-W")};
    if (m_Estimator) {
        // An entry with an empty name acts as a heading between the checker's own options and
        // those of the estimator.
        options.emplace_back("", "", 0, "\nOptions specific to estimator:\n");
        for (auto& option : m_Estimator->listOptions()) options.push_back(std::move(option));
    }
    return options;
}

void CheckEstimator::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused option leaves the checker as it was.
    const bool debug = Utilities::getFlag("D", options);
    const bool silent = Utilities::getFlag("S", options);
    // Each test builds that many rows: the count is bounded.
    const long numInstances = getIntegerOption("N", options, 1, 10000000).value_or(100);
    const auto name = Utilities::getOption("W", options);
    // The estimator name is required. Returning here, before the setters, keeps the previous
    // settings when it is missing.
    if (!name || name->empty()) {
        platform::alert(classifiermsg::kEstimatorError, classifiermsg::kNoEstimatorOption);
        return;
    }
    auto estimatorOptions = Utilities::partitionOptions(options).value_or(std::vector<std::string>{});
    // setDebug comes before setSilent because switching debugging on clears the silent flag; in
    // the other order -D would cancel a -S given with it.
    setDebug(debug);
    setSilent(silent);
    setNumInstances(numInstances);
    setEstimator(Estimator::forName(*name, estimatorOptions));
}

std::vector<std::string> CheckEstimator::getOptions() const {
    std::vector<std::string> options;
    if (m_Debug) options.push_back("-D");
    if (m_Silent) options.push_back("-S");
    options.push_back(stringWithFormat("-N %ld", m_NumInstances));
    if (m_Estimator) {
        options.push_back("-W " + m_Estimator->className());
        const auto own = m_Estimator->getOptions();
        if (!own.empty()) {
            options.push_back("--");
            options.insert(options.end(), own.begin(), own.end());
        }
    }
    return options;
}

// Debug reports go out through print, which drops everything while silent is on, so turning
// debugging on ends silent mode. Turning it off leaves the silent flag as it is.
void CheckEstimator::setDebug(bool debug) {
    m_Debug = debug;
    if (debug) m_Silent = false;
}

// Silent mode holds text back from the collected log as well as from the debug output, so m_Log
// has gaps for the time it was on.
void CheckEstimator::print(const std::string& text) {
    if (m_Silent) return;
    m_Log += text;
    platform::logDebug("{}", text);
}

// Without a post-processor the same dataset object is handed back, not a copy.
std::shared_ptr<InstancesDataset> CheckEstimator::process(std::shared_ptr<InstancesDataset> data) {
    return m_PostProcessor ? m_PostProcessor->process(std::move(data)) : data;
}

std::string CheckEstimator::probsToString(const std::vector<double>& probabilities) {
    std::string text = " ";
    for (double p : probabilities) text += plainNumber(p);
    return text;
}

// Tests train this copy and leave m_Estimator itself untrained, which keeps them independent of
// each other's order. An estimator must be set; doTests returns early when there is none.
std::shared_ptr<Estimator> CheckEstimator::freshCopy() {
    return Estimator::makeCopy(*m_Estimator);
}

// Both name tables are indexed by the kind codes 0 to 4, so their order must follow those codes.
// Nominal and numeric with class type 1 give " nominal & numeric attribute(s) (nominal class)". A
// class type outside 0 to 4 adds no class text.
std::string CheckEstimator::attributeSummary(const AttrTypes& attrTypes, long classType) const {
    static const char* kindNames[] = {" numeric", " nominal", " string", " date", " relational"};
    std::string text;
    for (long kind : attrTypes.getVectorOfAttrTypes())
        text += (text.empty() ? "" : " &") + std::string(kindNames[kind]);
    text += " attribute(s)";
    static const char* classNames[] = {" (numeric class)", " (nominal class)", " (string class)",
                                       " (date class)", " (relational class)"};
    if (classType >= 0 && classType <= 4) text += classNames[classType];
    return text;
}

// ---- Datasets and test values ----------------------------------------------------------------------------

std::shared_ptr<InstancesDataset> CheckEstimator::makeTestDataset(long seed, long numInstances, long numAttr,
                                                                  const AttrTypes& attrTypes, long numClasses,
                                                                  long classType, long classIndex) {
    TestInstances generator;
    generator.setSeed(seed);
    generator.setNumInstances(numInstances);
    // The attribute count applies to each kind that is set, not to the total: with numAttr 3 and
    // both nominal and numeric set, the generator is asked for 3 of each.
    generator.setNumNominal(attrTypes.nominal ? numAttr : 0);
    generator.setNumNumeric(attrTypes.numeric ? numAttr : 0);
    generator.setNumString(attrTypes.string ? numAttr : 0);
    generator.setNumDate(attrTypes.date ? numAttr : 0);
    generator.setNumRelational(attrTypes.relational ? numAttr : 0);
    generator.setNumClasses(numClasses);
    generator.setClassType(classType);
    generator.setClassIndex(classIndex);
    return process(generator.generate());
}

void CheckEstimator::addMissing(InstancesDataset& data, long level, bool attributeMissing, bool classMissing,
                                long attrIndex) {
    // The level is a percentage. A draw lies between 0 and 99, so level 20 hits about one row in
    // five, level 100 hits every row and level 0 none. Class and attribute are drawn separately,
    // so a row can lose one, both or neither. The rows are changed in place.
    const long classIndex = data.classIndex();
    for (const auto& row : data.enumerateInstances()) {
        if (classMissing && classIndex >= 0 && static_cast<long>(platform::random::nextBounded(100)) < level)
            row->setMissing(classIndex);
        if (attributeMissing && static_cast<long>(platform::random::nextBounded(100)) < level)
            row->setMissing(attrIndex);
    }
}

// Returns how many rows have a value for the attribute; missing ones are skipped. If all are
// missing, both bounds stay NaN, which makeTestValueList answers with an empty list. A null target
// raises an alert, but the count is still returned.
long CheckEstimator::getMinimumMaximum(const InstancesDataset& data, long attrIndex,
                                       std::vector<double>* minMax) {
    long count = 0;
    double min = NAN, max = NAN;
    for (const auto& row : data.enumerateInstances()) {
        const double v = row->valueIndex(attrIndex);
        if (std::isnan(v)) continue;
        if (count == 0 || v < min) min = v;
        if (count == 0 || v > max) max = v;
        ++count;
    }
    if (!minMax) {
        platform::alert(classifiermsg::kErrorInData, classifiermsg::kMinMaxProgramError);
        return count;
    }
    // Truncation goes towards zero, so a smallest value of -3.7 becomes -3 and a largest of 8.9
    // becomes 8. Test values drawn from these bounds can thus miss the outer edges of the data.
    minMax->assign({std::trunc(min), std::trunc(max)});
    return count;
}

std::vector<double> CheckEstimator::makeTestValueList(long numValues, const InstancesDataset& data,
                                                      long attrIndex, long attrType) {
    std::vector<double> minMax;
    // This call always fills both entries, with NaN when there are no values, so reading them by
    // index below is within range.
    getMinimumMaximum(data, attrIndex, &minMax);
    return makeTestValueList(numValues, minMax[0], minMax[1], attrType);
}

std::vector<double> CheckEstimator::makeTestValueList(long numValues, double minValue, double maxValue,
                                                      long attrType) {
    std::vector<double> values;
    // NaN bounds mean the attribute had no known value, so there is no range to draw from.
    if (std::isnan(minValue) || std::isnan(maxValue)) return values;
    const double range = maxValue - minValue;
    for (long i = 0; i < numValues; ++i) {
        if (attrType == NOMINAL) {
            // With no range to draw from every value is the minimum.
            const auto span = static_cast<std::uint64_t>(std::max(range, 0.0));
            values.push_back(minValue +
                             (span > 0 ? static_cast<double>(platform::random::nextBounded(span)) : 0.0));
        } else if (attrType == NUMERIC) {
            // The draw is scaled to the range: with bounds -10 and 8 the range is 18, and a draw
            // of 0.5 gives -1. Kinds other than nominal and numeric match neither branch and leave
            // the list empty.
            values.push_back(minValue + platform::random::nextDouble() * range);
        }
    }
    return values;
}

// The answers keep the order of the values, which is what lets the comparing tests check two
// estimators with a plain comparison of the lists. Both must be asked with the same values.
std::vector<double> CheckEstimator::testWithTestValues(Estimator& estimator,
                                                       const std::vector<double>& values) {
    std::vector<double> probabilities;
    for (double v : values) probabilities.push_back(estimator.getProbability(v));
    return probabilities;
}

bool CheckEstimator::compareDatasets(const InstancesDataset& data1, const InstancesDataset& data2) {
    bool same = true;
    // A difference raises an alert and marks the result, but the comparison goes on, so one call
    // can report several kinds of change.
    const auto differ = [&](const char* text) {
        platform::alert(classifiermsg::kErrorInData, text);
        same = false;
    };
    if (!data1.equalHeaders(data2)) differ(classifiermsg::kHeaderModified);
    if (data1.numInstances() != data2.numInstances()) {
        differ(classifiermsg::kInstanceCountChanged);
        // Rows are paired by position below, and with unequal counts one of the two lookups could
        // run past its end.
        return false;
    }
    for (long i = 0; i < data1.numInstances(); ++i) {
        const auto& a = *data1.instance(i);
        const auto& b = *data2.instance(i);
        for (long j = 0; j < a.numAttributes() && j < b.numAttributes(); ++j) {
            const double x = a.valueIndex(j), y = b.valueIndex(j);
            // Missing values are NaN, and NaN never equals itself. The first part catches a value
            // that is missing on one side only; the second compares numbers only when both are
            // there, so two missing values count as equal.
            if (std::isnan(x) != std::isnan(y) || (!std::isnan(x) && x != y))
                differ(classifiermsg::kInstancesChanged);
        }
        if (a.weight() != b.weight()) differ(classifiermsg::kWeightsChanged);
    }
    return same;
}

// ---- The tests -------------------------------------------------------------------------------------------

void CheckEstimator::doTests() {
    if (!m_Estimator) {
        println("\n=== No estimator set ===");
        return;
    }
    println(stringWithFormat("\n=== Check on Estimator: %@ ===\n", m_Estimator->className()));
    m_ClasspathProblems = false;
    // The interface checks come before the class tests because their answers, stored in estTypes,
    // decide whether the weight test and the incremental test are run. Only a nominal class is
    // tested, and the kinds found to work are passed on to the split test.
    canTakeOptions();
    EstTypes estTypes;
    estTypes.incremental = incrementalEstimator();
    estTypes.weighted = weightedInstancesHandler();
    estTypes.supervised = false;
    const AttrTypes handled = testsPerClassType(NOMINAL, estTypes);
    canSplitUpClass(handled, NOMINAL);
}

bool CheckEstimator::canTakeOptions() {
    print("options...");
    // Every estimator takes options.
    if (m_Debug) {
        println("\n=== Full report ===");
        for (const auto& option : m_Estimator->listOptions())
            println(option.synopsis() + "\n" + option.description());
        println("");
    }
    answer(true);
    return true;
}

// The answer comes from the estimator's type alone; nothing is trained. Whether adding rows singly
// really matches a batch is left to incrementingEquality.
bool CheckEstimator::incrementalEstimator() {
    print("incremental estimator...");
    const bool yes = dynamic_cast<IncrementalEstimator*>(m_Estimator.get()) != nullptr;
    answer(yes);
    return yes;
}

// This too looks only at the type. The test that weights change the results is instanceWeights.
bool CheckEstimator::weightedInstancesHandler() {
    print("weighted instances estimator...");
    const bool yes = dynamic_cast<WeightedInstancesHandler*>(m_Estimator.get()) != nullptr;
    answer(yes);
    return yes;
}

AttrTypes CheckEstimator::testsPerClassType(long classType, const EstTypes& estTypes) {
    AttrTypes handled;
    // String, date and relational attributes are not tried here, so their flags stay off and the
    // loop below never meets them.
    handled.nominal = canEstimate(AttrTypes(NOMINAL), estTypes.supervised, classType);
    handled.numeric = canEstimate(AttrTypes(NUMERIC), estTypes.supervised, classType);
    for (long kind : handled.getVectorOfAttrTypes()) {
        // Each kind is tested alone, so that an answer in the log can be tied to one kind of
        // attribute.
        const AttrTypes one(kind);
        if (estTypes.weighted) instanceWeights(one, classType);
        if (classType == NOMINAL) canHandleNClasses(one, 4);
        canHandleClassAsNthAttribute(one, 4, 0, classType, 1);
        canHandleZeroTraining(one, classType);
        // All values missing is tried only after 20 percent has passed, and the variable ends up
        // with the answer for the harder case. datasetIntegrity later uses it to decide whether it
        // may blank out every value.
        bool attributeMissing = canHandleMissing(one, classType, true, false, 20);
        if (attributeMissing) attributeMissing = canHandleMissing(one, classType, true, false, 100);
        bool classMissing = canHandleMissing(one, classType, false, true, 20);
        if (classMissing) classMissing = canHandleMissing(one, classType, false, true, 100);
        correctBuildInitialisation(one, classType);
        datasetIntegrity(one, classType, attributeMissing, classMissing);
        if (estTypes.incremental) incrementingEquality(one, classType);
    }
    return handled;
}

bool CheckEstimator::runBasicTest(const AttrTypes& attrTypes, long numAtts, long attrIndex, long classType,
                                  long classIndex, long missingLevel, bool attributeMissing,
                                  bool classMissing, long numTrain, long numTest, long numClasses) {
    // Test values are drawn for one kind only, the first of the set, or numeric if the set is
    // empty.
    const long kind =
        attrTypes.getVectorOfAttrTypes().empty() ? NUMERIC : attrTypes.getVectorOfAttrTypes().front();
    auto train = makeTestDataset(42, numTrain, numAtts, attrTypes, numClasses, classType, classIndex);
    // Without training rows there is no minimum or maximum to read, and drawing from the data
    // would give an empty list. The fixed bounds -10 and 8 still provide values to ask for.
    const auto values = numTrain == 0 ? makeTestValueList(numTest, -10, 8, kind)
                                      : makeTestValueList(numTest, *train, attrIndex, kind);
    // Values are removed only after the test values are drawn. At level 100 the attribute would
    // otherwise have no range left, and the estimator would be asked nothing.
    if (missingLevel > 0) addMissing(*train, missingLevel, attributeMissing, classMissing, attrIndex);
    const auto estimator = freshCopy();
    estimator->addValues(*train, attrIndex);
    // The probabilities are not looked at: the test is that training and asking run to the end.
    testWithTestValues(*estimator, values);
    answer(true);
    return true;
}

bool CheckEstimator::canEstimate(const AttrTypes& attrTypes, bool /*supervised*/, long classType) {
    print("basic estimation" + attributeSummary(attrTypes, classType) + "...");
    return runBasicTest(attrTypes, 1, 0, classType, -1, 0, false, false, m_NumInstances, m_NumInstances, 2);
}

bool CheckEstimator::canHandleNClasses(const AttrTypes& attrTypes, long numClasses) {
    print("more than two class problems" + attributeSummary(attrTypes, NOMINAL) + "...");
    return runBasicTest(attrTypes, 1, 0, NOMINAL, -1, 0, false, false, m_NumInstances, m_NumInstances,
                        numClasses);
}

bool CheckEstimator::canHandleClassAsNthAttribute(const AttrTypes& attrTypes, long numAtts, long attrIndex,
                                                  long classType, long classIndex) {
    // The index counts from 0 and the text from 1, so class index 1 is logged as "class attribute
    // as 2. attribute", while -1 stands for the last attribute.
    const std::string label = classIndex == -1
                                  ? "class attribute as last attribute"
                                  : stringWithFormat("class attribute as %ld. attribute", classIndex + 1);
    print(label + attributeSummary(attrTypes, classType) + "...");
    return runBasicTest(attrTypes, numAtts, attrIndex, classType, classIndex, 0, false, false, m_NumInstances,
                        m_NumInstances, 2);
}

bool CheckEstimator::canHandleZeroTraining(const AttrTypes& attrTypes, long classType) {
    print("handle zero training instances" + attributeSummary(attrTypes, classType) + "...");
    return runBasicTest(attrTypes, 1, 0, classType, -1, 0, false, false, 0, m_NumInstances, 2);
}

bool CheckEstimator::canHandleMissing(const AttrTypes& attrTypes, long classType, bool attributeMissing,
                                      bool classMissing, long missingLevel) {
    // The label is put together from the flags: level 100 with only the attribute flag gives "100%
    // missing attribute values". Levels below 100 are not named, so the 20 percent run is logged
    // as plain "missing".
    std::string label = missingLevel == 100 ? "100% " : "";
    label += "missing";
    if (attributeMissing) label += " attribute";
    if (attributeMissing && classMissing) label += " and";
    if (classMissing) label += " class";
    label += " values";
    print(label + attributeSummary(attrTypes, classType) + "...");
    return runBasicTest(attrTypes, 1, 0, classType, -1, missingLevel, attributeMissing, classMissing,
                        m_NumInstances, m_NumInstances, 2);
}

bool CheckEstimator::correctBuildInitialisation(const AttrTypes& attrTypes, long classType) {
    print("correct initialisation during buildEstimator" + attributeSummary(attrTypes, classType) + "...");
    const auto data1 = makeTestDataset(42, m_NumInstances, 2, attrTypes, 2, classType, -1);
    // The second dataset differs in seed and in attribute count, so anything kept from it has a
    // chance to show in the later answers.
    const auto data2 = makeTestDataset(84, m_NumInstances, 3, attrTypes, 2, classType, -1);
    const long kind = attrTypes.getVectorOfAttrTypes().front();
    // One list of values, taken from the dataset that both estimators learn, serves both sides.
    // The kind set must not be empty, since its front entry is read without a check.
    const auto values = makeTestValueList(m_NumInstances, *data1, 1, kind);
    const auto first = freshCopy();
    first->addValues(*data1, 1);
    const auto second = freshCopy();
    second->addValues(*data2, 2);
    // The second estimator learns the other data first and then the same column as the first one.
    // The two agree only if the earlier values leave no trace in the probabilities.
    second->addValues(*data1, 1);
    // Estimators add to what they hold: a second build on other data answers differently.
    const bool same = testWithTestValues(*first, values) == testWithTestValues(*second, values);
    if (!same) {
        if (m_Debug) {
            println(stringWithFormat("\n=== Full report ===\n\nFirst build estimator\n %@\n\n",
                                     first->toString()));
            println(stringWithFormat("\nSecond build estimator\n %@\n\n", second->toString()));
        }
        platform::alert(classifiermsg::kSettingUpTests, classifiermsg::kBuildResultsDiffer);
    }
    answer(same);
    return same;
}

bool CheckEstimator::datasetIntegrity(const AttrTypes& attrTypes, long classType, bool attributeMissing,
                                      bool classMissing) {
    print("estimator doesn't alter original datasets" + attributeSummary(attrTypes, classType) + "...");
    const auto data = makeTestDataset(42, m_NumInstances, 1, attrTypes, 2, classType, -1);
    // Values are removed before the copy is made, so both datasets start with the same gaps. Only
    // the gaps that the estimator got through earlier are used, and then at level 100, in every
    // row.
    if (attributeMissing || classMissing) addMissing(*data, 100, attributeMissing, classMissing, 0);
    auto given = std::make_shared<InstancesDataset>();
    given->instances(*data);
    // The copy goes to the estimator while data stays out of its reach as an argument, and the
    // comparison then shows whether training changed header, values or weights.
    freshCopy()->addValues(*given, 0);
    const bool same = compareDatasets(*data, *given);
    answer(same);
    return same;
}

bool CheckEstimator::incrementingEquality(const AttrTypes& attrTypes, long classType) {
    print("incremental training produces the same results as batch training" +
          attributeSummary(attrTypes, classType) + "...");
    const auto data = makeTestDataset(42, m_NumInstances, 2, attrTypes, 2, classType, -1);
    const auto values = makeTestValueList(m_NumInstances, *data, 0, attrTypes.getVectorOfAttrTypes().front());
    const auto batch = freshCopy();
    batch->addValues(*data, 0);
    const auto incremental = freshCopy();
    // Each value is added with weight 1, in row order.
    for (const auto& row : data->enumerateInstances()) incremental->addValue(row->valueIndex(0), 1);
    const auto batchResults = testWithTestValues(*batch, values);
    const auto incrementalResults = testWithTestValues(*incremental, values);
    // The lists are compared exactly, without a tolerance, so a rounding difference in the last
    // digit also counts as unequal. That is why the debug report says a difference may be
    // acceptable.
    const bool same = batchResults == incrementalResults;
    if (!same && m_Debug) {
        println("\n=== Full Report ===");
        println(
            "Results differ between batch and incrementally built models.\nDepending on the estimator, this "
            "may be OK");
        println("Here are the results:\n");
        println(stringWithFormat("batch built results\n %@", probsToString(batchResults)));
        println(stringWithFormat("incrementally built results\n %@", probsToString(incrementalResults)));
        println("Here are the datasets:\n");
        println(stringWithFormat("=== Train Dataset ===\n %@ \n", data->toString()));
    }
    answer(same);
    return same;
}

bool CheckEstimator::instanceWeights(const AttrTypes& attrTypes, long classType) {
    print("estimator uses instance weights" + attributeSummary(attrTypes, classType) + "...");
    const auto data = makeTestDataset(42, 2 * m_NumInstances, 1, attrTypes, 2, classType, -1);
    const auto values = makeTestValueList(m_NumInstances, *data, 0, attrTypes.getVectorOfAttrTypes().front());
    const auto plain = freshCopy();
    plain->addValues(*data, 0);
    // These answers must be taken before the weights change, because the loops below alter the
    // rows of the same dataset.
    const auto before = testWithTestValues(*plain, values);
    for (const auto& row : data->enumerateInstances()) row->setWeight(0);
    // With 100 instances set there are 200 rows and 100 draws. Each draw gives a random row a
    // weight from 1 to 10, and a row drawn twice keeps the later weight, so at most half of the
    // rows end up with a weight above 0.
    for (long i = 0; i < data->numInstances() / 2; ++i) {
        const auto row = static_cast<long>(
            platform::random::nextBounded(static_cast<std::uint64_t>(data->numInstances())));
        data->instance(row)->setWeight(static_cast<double>(platform::random::nextBounded(10) + 1));
    }
    const auto weighted = freshCopy();
    weighted->addValues(*data, 0);
    // An estimator that answers the same whatever the weights does not use them.
    const bool uses = testWithTestValues(*weighted, values) != before;
    if (!uses) platform::alert(classifiermsg::kSettingUpForTests, classifiermsg::kEvalFail);
    answer(uses);
    return uses;
}

void CheckEstimator::canSplitUpClass(const AttrTypes& attrTypes, long classType) {
    for (long kind : attrTypes.getVectorOfAttrTypes()) {
        // Test values can be made only for these two kinds; for others the list would be empty and
        // nothing would be asked.
        if (kind != NOMINAL && kind != NUMERIC) continue;
        const AttrTypes one(kind);
        print("split per class type " + attributeSummary(one, classType) + "...");
        const auto data = makeTestDataset(42, m_NumInstances, 3, one, 2, classType, 1);
        const auto values = makeTestValueList(m_NumInstances, *data, 0, kind);
        const auto estimator = freshCopy();
        // The class position passed here has to match the one the dataset was built with, which is
        // index 1 of the generator call above. As in runBasicTest, the probabilities are not
        // compared with anything.
        estimator->addValues(*data, 0, 1, 1);
        testWithTestValues(*estimator, values);
        answer(true);
    }
}

}  // namespace norvatek
