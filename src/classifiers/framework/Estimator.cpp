/*
 * Supplies what estimators share: feeding dataset rows into addValue, building from options,
 * copying, comparing and archiving. An option-driven build starts in the first buildEstimator
 * overload, where setGeneralOptions fills a Builder with the data and the chosen indices before
 * the estimator's own setOptions reads the same list. The second overload then feeds rows directly
 * or through the addValues overloads, whose versions here end in addValue. Attribute, class and
 * class value positions count from 1 in the options and from 0 in the code.
 */
#include "classifiers/framework/Estimator.h"

#include "classifiers/framework/EstimatorUtils.h"
#include "classifiers/framework/Messages.h"
#include "platform/Files.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "data/io/ZoridParser.h"
#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/KeyedArchive.h"

#include <cmath>

namespace norvatek {

namespace {

// A native-format dataset from the -i option; a dataset without attributes when there is no readable one
// (the reader has said why).
std::shared_ptr<InstancesDataset> readBuildData(const std::optional<std::string>& path) {
    // The single space stays as the text when no path is given or the file cannot be read, so
    // those cases also go through the parser and its catch.
    std::string text = " ";
    if (path && !path->empty()) {
        if (auto contents = platform::readTextFile(*path)) text = std::move(*contents);
    }
    try {
        return ZoridParser::instancesScanner(text);
    } catch (const NorvatekError&) {
        return std::make_shared<InstancesDataset>();
    }
}

// A dataset without attributes fails this test for every index, which is how a failed read ends in
// the alert of setGeneralOptions.
bool validAttribute(const InstancesDataset& data, long index) {
    return index >= 0 && index < data.numAttributes();
}

}  // namespace

// This fallback alerts and returns, so feeding a dataset to an estimator that does not override it
// alerts once per row added.
void Estimator::addValue(double /*data*/, double /*weight*/) {
    platform::alert(classifiermsg::kEstimatorError, classifiermsg::kAddValueNotImplemented);
}

double Estimator::getProbability(double /*data*/) const {
    return 0.0;
}

void Estimator::addValues(const InstancesDataset& data, long attrIndex) {
    if (!validAttribute(data, attrIndex)) return;
    std::vector<double> minMax(2);
    // The range is passed on with a factor of 1; the five-argument overload below uses neither and
    // adds the rows as they stand.
    EstimatorUtils().getMinMax(data, attrIndex, &minMax);
    addValues(data, attrIndex, minMax[0], minMax[1], 1.0);
}

void Estimator::addValues(const InstancesDataset& data, long attrIndex, double /*min*/, double /*max*/,
                          double /*factor*/) {
    if (!validAttribute(data, attrIndex)) return;
    // Missing values are handed on here, unlike in addClassValues, so an overriding addValue has
    // to cope with NaN; DiscreteEstimator ignores it.
    for (const auto& row : data.enumerateInstances()) addValue(row->valueIndex(attrIndex), row->weight());
}

void Estimator::addValues(const InstancesDataset& data, long attrIndex, long classIndex, long classValue) {
    // Records that the values were chosen by class; equals compares this flag and the archive
    // keeps it.
    m_noClass = false;
    addClassValues(data, attrIndex, classIndex, classValue);
}

void Estimator::addValues(const InstancesDataset& data, long attrIndex, long classIndex, long classValue,
                          double /*min*/, double /*max*/) {
    addClassValues(data, attrIndex, classIndex, classValue);
}

void Estimator::addClassValues(const InstancesDataset& data, long attrIndex, long classIndex,
                               long classValue) {
    if (!validAttribute(data, attrIndex) || !validAttribute(data, classIndex)) return;
    const double wanted = static_cast<double>(classValue);
    for (const auto& row : data.enumerateInstances()) {
        const double value = row->valueIndex(attrIndex);
        // The class cell holds a label index as a double, so exact equality works, and a missing
        // class, being NaN, matches no class value.
        if (!std::isnan(value) && row->valueIndex(classIndex) == wanted) addValue(value, row->weight());
    }
}

double Estimator::getInstancesFromClass(const InstancesDataset& data, long attrIndex, long classIndex,
                                        double classValue, InstancesDataset& target) const {
    return EstimatorUtils().getInstancesFromClass(data, attrIndex, classIndex, classValue, target);
}

bool Estimator::setGeneralOptions(Builder& builder, Estimator* /*estimator*/,
                                  std::vector<std::string>& options) {
    if (Utilities::getFlag("h", options))
        platform::alert(classifiermsg::kEstimatorError, classifiermsg::kHelpRequested);

    // The data must be read first, because "last" and the range checks below depend on the number
    // of attributes.
    builder.m_instances = readBuildData(Utilities::getOption("i", options));
    InstancesDataset& data = *builder.m_instances;
    const long lastAttribute = data.numAttributes() - 1;

    const auto attribute = Utilities::getOption("a", options);
    if (!attribute || attribute->empty() || *attribute == "first") {
        builder.m_attrIndex = 0;
    } else if (*attribute == "last") {
        builder.m_attrIndex = lastAttribute;
    } else {
        // 0 is a position the data never have: the range check below says so.
        builder.m_attrIndex = integerOptionValue("a", *attribute, 0, kAnyInteger.second) - 1;
    }

    const auto classOption = Utilities::getOption("c", options);
    // The class defaults to the last attribute, whereas the estimated attribute above defaults to
    // the first.
    if (!classOption || classOption->empty() || *classOption == "last") {
        builder.m_classIndex = lastAttribute;
    } else if (*classOption == "first") {
        builder.m_classIndex = 0;
    } else {
        const long n = integerOptionValue("c", *classOption, -1, kAnyInteger.second);
        builder.m_classIndex = n == -1 ? lastAttribute : n - 1;
    }

    // This follows the class option because "last" needs the resolved class attribute to count its
    // labels: with 4 labels it gives index 3.
    const auto classValue = Utilities::getOption("v", options);
    if (classValue && !classValue->empty()) {
        if (*classValue == "first") {
            builder.m_classValueIndex = 0;
        } else if (*classValue == "last") {
            // The class attribute's last label (-1, all rows, when it has no labels).
            builder.m_classValueIndex = validAttribute(data, builder.m_classIndex)
                                            ? data.attributeIndex(builder.m_classIndex)->numValues() - 1
                                            : -1;
        } else {
            const long n = integerOptionValue("v", *classValue, -1, kAnyInteger.second);
            // Both -1 and 0 end as -1, which buildEstimator takes as no class restriction; 2
            // selects label index 1.
            builder.m_classValueIndex = n == -1 ? -1 : n - 1;
        }
    }

    data.setClassIndex(builder.m_classIndex);

    if (!validAttribute(data, builder.m_attrIndex)) {
        platform::alert(classifiermsg::kEstimatorError, classifiermsg::kAttributeIndexOutOfRange);
        return false;
    }
    return true;
}

void Estimator::buildEstimator(Estimator& estimator, std::vector<std::string>& options, bool isIncremental) {
    Builder builder;
    bool usable = false;
    try {
        usable = setGeneralOptions(builder, &estimator, options);
        // Runs even when the general options gave no usable attribute, so the estimator's own
        // options are still read before the leftover check below.
        estimator.setOptions(options);
    } catch (const OptionValueError&) {
        return;  // the refused value has been shown; nothing is built
    }
    Utilities::checkForRemainingOptions(options);
    if (!usable) return;
    buildEstimator(estimator, *builder.m_instances, builder.m_attrIndex, builder.m_classIndex,
                   builder.m_classValueIndex, isIncremental);
}

void Estimator::buildEstimator(Estimator& estimator, const InstancesDataset& data, long attrIndex,
                               long classIndex, long classValueIndex, bool isIncremental) {
    if (!validAttribute(data, attrIndex)) return;
    // Incremental building adds rows one at a time and does not consult the class arguments; only
    // the other two branches distinguish a class value from -1.
    if (isIncremental) {
        for (const auto& row : data.enumerateInstances())
            estimator.addValue(row->valueIndex(attrIndex), row->weight());
    } else if (classValueIndex == -1) {
        estimator.addValues(data, attrIndex);
    } else {
        estimator.addValues(data, attrIndex, classIndex, classValueIndex);
    }
}

std::shared_ptr<Estimator> Estimator::makeCopy(const Estimator& estimator) {
    // The copy is made through the keyed archive, so state that a subclass leaves out of
    // encodeWithCoder or initWithCoder does not reach it.
    return platform::copyByArchiving(estimator);
}

std::vector<std::shared_ptr<Estimator>> Estimator::makeCopies(const Estimator* estimator, long num) {
    std::vector<std::shared_ptr<Estimator>> copies;
    if (estimator == nullptr) {
        platform::alert(classifiermsg::kEstimatorError, classifiermsg::kNoModelEstimator);
        return copies;
    }
    // Each entry is a separate copy, so training one leaves the others alone; a num of 0 or less
    // gives an empty list.
    for (long i = 0; i < num; ++i) copies.push_back(makeCopy(*estimator));
    return copies;
}

bool Estimator::isKindOfMyClass(const Estimator& /*other*/) const {
    return true;
}

bool Estimator::equals(const platform::Object& other) const {
    const auto* estimator = dynamic_cast<const Estimator*>(&other);
    if (estimator == nullptr || !isKindOfMyClass(*estimator)) return false;
    // Only these base fields are compared, so two estimators of one kind with different learned
    // counts can still be equal here.
    return m_Debug == estimator->m_Debug && m_classValueIndex == estimator->m_classValueIndex &&
           m_noClass == estimator->m_noClass;
}

std::shared_ptr<Estimator> Estimator::forName(std::string_view className, std::vector<std::string>& options) {
    return Utilities::forName<Estimator>(className, &options);
}

std::vector<Option> Estimator::listOptions() const {
    return {Option(classifiermsg::kEstimatorDebugDescription, "D", 0, "-D")};
}

void Estimator::setOptions(std::vector<std::string>& options) {
    // A list without the flag turns debugging off rather than leaving the earlier setting.
    setDebug(Utilities::getFlag("D", options));
}

std::vector<std::string> Estimator::getOptions() const {
    if (m_Debug) return {"-D"};
    return {};
}

std::string Estimator::debugTipText() {
    return classifiermsg::kEstimatorDebugTipText;
}

void Estimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeBool(m_Debug, "Debug");
    coder.encodeDouble(m_classValueIndex, "classValue");
    coder.encodeBool(m_noClass, "noClass");
}

void Estimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    m_Debug = coder.decodeBool("Debug");
    // Archives lacking either of these two keys still decode: the class value falls back to -1 and
    // noClass to true.
    m_classValueIndex = coder.containsValueForKey("classValue") ? coder.decodeDouble("classValue") : -1.0;
    m_noClass = coder.containsValueForKey("noClass") ? coder.decodeBool("noClass") : true;
}

}  // namespace norvatek
