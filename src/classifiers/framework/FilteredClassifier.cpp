/*
 * Trains a base classifier on filtered rows and passes each later row through the same filter
 * before the base sees it. Training checks the input, filters the rows, refuses output without a
 * class or without rows, keeps the filtered header and only then trains the base.
 * FilteredClassifier fits its filter to the training data, while AggregateableFilteredClassifier
 * takes one already constructed, so that base models trained apart can be merged. The Updateable
 * kinds also learn row by row and insist on a base that can do so. Single rows share the filter's
 * output queue, which has to be empty before a row goes in, or an older row would come out in its
 * place.
 */
#include "classifiers/framework/FilteredClassifier.h"

#include "classifiers/framework/Drawable.h"
#include "classifiers/framework/Messages.h"
#include "classifiers/framework/PartitionGenerator.h"
#include "filters/OptionElements.h"
#include "data/core/InstancesDataset.h"
#include "data/core/RowsThatWeigh.h"
#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "filters/AllFilter.h"
#include "filters/DiscretizeSupervised.h"
#include "filters/Filter.h"
#include "filters/Preconstructed.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <cmath>
#include <filesystem>

namespace norvatek {

using namespace classifiermsg;
using platform::stringWithFormat;

namespace {

std::string filterSpec(const Filter& filter) {
    // The class name comes first and the options after it, the layout setOptions takes apart when
    // it reads -F.
    return stringWithFormat("%@ %@", filter.className(), Utilities::joinOptions(filter.getOptions()));
}

// A withheld row's answer: no class (zeros), or a missing value for a numeric class.
std::vector<double> noPrediction(const Instance& instance) {
    const auto classAttribute = instance.classAttribute();
    if (classAttribute && !classAttribute->isNominal()) return {Instance::missingValue()};
    // For three classes this is {0, 0, 0}, which Evaluation counts as unclassified rather than as
    // class 0. Without a class attribute the vector is empty.
    return std::vector<double>(static_cast<std::size_t>(classAttribute ? classAttribute->numValues() : 0),
                               0.0);
}

// One row through a filter whose formats are set: the filtered row, or nothing.
std::shared_ptr<Instance> throughFilter(Filter& filter, const Instance& row) {
    // False means the filter has no row to hand out yet, or dropped it. Otherwise the one-row
    // batch is closed before its row is fetched.
    if (!filter.input(row)) return nullptr;
    filter.batchFinished();
    return filter.output();
}

// Why the filter's output leaves the base learner nothing to learn, or nothing: a base learner given no class
// or no rows trained a model of nothing (or wrote through its empty tables) and the evaluation printed
// statistics of it, so the output is checked before the base sees it.
std::optional<std::string> filteredDataFault(const InstancesDataset& rows, const InstancesDataset& filtered,
                                             const Filter& filter, const AbstractClassifier* base) {
    const std::string learner = base ? base->className() : std::string();
    // The message names the class attribute of the unfiltered rows, so those must have one; both
    // callers check takesClassAttributeOf first.
    if (filtered.classIndex() < 0)
        return stringWithFormat(kFilterRemovesClass, filter.className(), rows.classAttribute()->name(), learner);
    // Empty output is a fault only if rows went in; an empty input is not blamed on the filter.
    if (rows.numInstances() > 0 && filtered.numInstances() == 0)
        return stringWithFormat(kFilterLeavesNoRows, filter.className(), rows.numInstances(), learner);
    return std::nullopt;
}

}  // namespace

// ---- FilteredClassifier --------------------------------------------------------------------------------

FilteredClassifier::FilteredClassifier() : m_Filter(std::make_shared<DiscretizeSupervised>()) {
    // Gives m_Classifier a value from the start, so getters that describe the base have an object
    // to ask before a real learner is set.
    m_Classifier = std::make_shared<AbstractClassifier>();
}

std::string FilteredClassifier::globalInfo() {
    return "Runs a classifier of any kind on data passed through a filter of any kind. As with the "
           "classifier, "
           "the filter's structure is based on the training data alone; rows to classify later are passed "
           "through the same filter without changing its structure.";
}

std::string FilteredClassifier::getFilterSpec() const {
    return m_Filter ? filterSpec(*m_Filter) : std::string();
}

// Fits the filter and then the base to the training rows. The outcome is read from the
// training-failed flag and the stored header, not from a return value.
void FilteredClassifier::buildClassifier(const InstancesDataset& data) {
    // The old flag and header go first, so that a return at one of the checks below cannot leave
    // the header of an earlier training behind to be taken for a current model.
    setTrainingFailed(false);
    m_FilteredInstances.reset();
    if (!m_Classifier) {
        failTraining(kFilteredClassifierError, kNoBaseClassifiers);
        return;
    }
    if (!m_Filter) {
        failTraining(kFilteredClassifierError, kNoFilterSet);
        return;
    }
    if (!takesClassAttributeOf(data, kFilteredClassifierError)) return;
    if (!takesRowsOf(data, kFilteredClassifierError)) return;
    if (!takesRowWeightsOf(data, kFilteredClassifierError)) return;
    // Rows without a class, and rows of weight 0 (which count as removed, for the filter too), are left out.
    const RowsThatWeigh weighed(data);
    // A copy in either case: the next line deletes rows, and the caller's data is const.
    auto rows = weighed.leftOutRows() ? weighed.copy() : data.copy();
    rows->deleteWithMissingClass();
    // The format is set after the deletion, so the filter adapts to the same rows the base will
    // learn from and not to those left out.
    m_Filter->setInputFormat(*rows);
    const auto filtered = Filter::useFilter(*rows, *m_Filter);
    if (!filtered) {
        // The filter has shown why it could not filter the rows.
        setTrainingFailed(true);
        return;
    }
    if (const auto fault = filteredDataFault(*rows, *filtered, *m_Filter, m_Classifier.get())) {
        failTraining(kFilteredClassifierError, *fault);
        return;
    }
    // Only the structure is kept, not the filtered rows. Its presence is what
    // distributionForInstance and toString take as the sign of a trained model, so it is set after
    // the last check.
    m_FilteredInstances = filtered->stringFreeStructure();
    m_Classifier->buildClassifier(*filtered);
}

// Passes one row through the trained filter. Null means there is no filtered row, either because
// the filter removed it or because of a problem already shown by an alert; callers do not tell the
// two apart.
std::shared_ptr<Instance> FilteredClassifier::filterInstance(const Instance& instance) {
    if (!m_Filter) return nullptr;
    // A row left over from before would be returned by output() as if it were this one, so nothing
    // is fed in until the queue is empty.
    if (m_Filter->numPendingOutput() > 0) {
        platform::alert(kFilteredClassifierError, kFilterQueueNotEmpty);
        return nullptr;
    }
    if (m_Filter->input(instance)) {
        m_Filter->batchFinished();
        return m_Filter->output();
    }
    // The batch is closed although no row came out, so the next row starts a new one. A filter
    // that declares it may remove rows is taken at its word and null is returned quietly; for
    // another filter the missing row is reported.
    m_Filter->batchFinished();
    if (!m_Filter->mayRemoveInstanceAfterFirstBatchDone())
        platform::alert(kFilteredClassifierError, kFilterNotImmediate);
    return nullptr;
}

// Separates two kinds of no answer: nullopt when there is no model at all, and noPrediction when a
// model exists but this row was filtered out or the base gave nothing. The qualified
// trainingFailed call asks the AbstractClassifier version, whatever a nearer class defines.
std::optional<std::vector<double>> FilteredClassifier::distributionForInstance(const Instance& instance) {
    // A refused training leaves no model to answer from; nor does one read back from its archive, which
    // holds no filtered header (it asked its unset filter and answered with an alert for every row).
    if (AbstractClassifier::trainingFailed() || !m_FilteredInstances) return std::nullopt;
    const auto filtered = filterInstance(instance);
    // The answer is sized from the unfiltered row's class, which is the one the caller knows.
    if (!filtered || !m_Classifier) return noPrediction(instance);
    // A base classifier that gives no distribution makes no prediction either.
    auto distribution = m_Classifier->distributionForInstance(*filtered);
    return distribution ? distribution : noPrediction(instance);
}

// A dynamic_cast of a null pointer is null, so a missing base counts as not drawable, just like
// one without the Drawable interface. Nothing is shown here, whereas graph() alerts in the same
// case.
long FilteredClassifier::graphType() const {
    const auto* drawable = dynamic_cast<const Drawable*>(m_Classifier.get());
    return drawable ? drawable->graphType() : Drawable::drawable_NOT_DRAWABLE;
}

std::optional<std::string> FilteredClassifier::graph() const {
    if (const auto* drawable = dynamic_cast<const Drawable*>(m_Classifier.get())) return drawable->graph();
    platform::alert(kFilteredClassifierError, stringWithFormat(kCannotBeGraphed, getClassifierSpec()));
    return std::nullopt;
}

// The partition is a by-product of ordinary training, so this only checks that the base can
// partition and then builds. A refused base leaves the present model untouched.
void FilteredClassifier::generatePartition(const InstancesDataset& data) {
    if (!dynamic_cast<PartitionGenerator*>(m_Classifier.get())) {
        platform::alert(kFilteredClassifierError, stringWithFormat(kCannotPartition, getClassifierSpec()));
        return;
    }
    buildClassifier(data);
}

// Asks the base which of its partition elements the filtered row belongs to. It returns nullopt
// only for a base that cannot partition, or when that base itself gives nullopt.
std::optional<std::vector<double>> FilteredClassifier::getMembershipValues(const Instance& instance) {
    auto* generator = dynamic_cast<PartitionGenerator*>(m_Classifier.get());
    if (!generator) {
        platform::alert(kFilteredClassifierError, stringWithFormat(kCannotPartition, getClassifierSpec()));
        return std::nullopt;
    }
    const auto filtered = filterInstance(instance);
    // A row without a filtered form gets one missing value per element, so the result keeps the
    // length callers expect: four elements give four missing values. The lower bound of 0 keeps a
    // negative count from becoming a huge size.
    if (!filtered)
        return std::vector<double>(static_cast<std::size_t>(std::max(generator->numElements(), 0L)),
                                   Instance::missingValue());
    return generator->getMembershipValues(*filtered);
}

long FilteredClassifier::numElements() const {
    const auto* generator = dynamic_cast<const PartitionGenerator*>(m_Classifier.get());
    if (!generator) {
        platform::alert(kFilteredClassifierError, stringWithFormat(kCannotPartition, getClassifierSpec()));
        return 0;
    }
    return generator->numElements();
}

std::optional<std::string> FilteredClassifier::toString() const {
    if (!m_FilteredInstances) return std::string("FilteredClassifier: No model built yet.");
    return stringWithFormat(
        "FilteredClassifier using %@  on data filtered through %@ \n\nFiltered Header\n %@ \n\nClassifier "
        "Model\n %@",
        getClassifierSpec(), getFilterSpec(), m_FilteredInstances->toString(),
        m_Classifier ? m_Classifier->toString().value_or("") : std::string());
}

std::vector<Option> FilteredClassifier::listOptions() const {
    std::vector<Option> options{
        Option("\tFull class name of filter to use, followed\n\tby filter options.\n\teg: "
               "\"Remove -V -R 1,2\"",
               "F", 1, "-F  <filter specification>")};
    for (auto& option : SingleClassifierEnhancer::listOptions()) options.push_back(std::move(option));
    if (m_Filter) {
        // An entry without a name or arguments, used only as a heading above the filter's own
        // options.
        options.emplace_back("", "", 0,
                             stringWithFormat("\nOptions specific to classifier:%@", m_Filter->className()));
        for (auto& option : m_Filter->listOptions()) options.push_back(std::move(option));
    }
    return options;
}

void FilteredClassifier::setOptions(std::vector<std::string>& options) {
    // The filter's class name and options are checked before the base takes its options: a refused filter
    // leaves the learner as it was. What follows "--" is the base learner's, so -F is looked for before it
    // only.
    std::vector<std::string> ahead = options;
    // Works on the copy, cutting off the part from "--" on. The caller's list stays whole for the
    // base, which reads its own share of it later.
    Utilities::partitionOptions(ahead);
    const auto given = Utilities::getOption("F", ahead);
    std::string optionText = given.value_or("");
    // No -F and an empty -F both select the default filter.
    if (optionText.empty()) optionText = defaultFilterString();
    auto elements = optionElements(optionText);
    if (elements.empty()) {
        platform::alert(kFilteredClassifierError, kInvalidFilterSpec);
        return;
    }
    // The first element is the class name and the rest are its options. The name is copied and
    // then blanked so that the filter does not meet it as an option: for "Remove -R 1" the filter
    // is given "", "-R" and "1".
    const std::string name = elements.front();
    elements.front().clear();
    auto filter = Utilities::forName<Filter>(name, &elements);
    if (!filter) refuseUnknownClass(name);
    SingleClassifierEnhancer::setOptions(options);
    // Called for its effect on the list, not its result: -F was read from the copy above, and if
    // it stayed in the caller's list, checkForRemainingOptions would find it left over.
    if (given) Utilities::getOption("F", options);
    // The filter is replaced only after the base has taken its options, so both change together
    // or, on an earlier return, neither does.
    setFilter(std::move(filter));
    Utilities::checkForRemainingOptions(options);
}

std::vector<std::string> FilteredClassifier::getOptions() const {
    std::vector<std::string> options{"-F " + getFilterSpec()};
    // The filter's entry stays ahead of the base's, because setOptions looks for -F only before
    // "--".
    for (auto& option : SingleClassifierEnhancer::getOptions()) options.push_back(std::move(option));
    return options;
}

void FilteredClassifier::encodeWithCoder(platform::KeyedArchiver& coder) const {
    SingleClassifierEnhancer::encodeWithCoder(coder);
    coder.encodeObject(m_Filter.get(), "Filter");
    // The header has to travel with the filter: without it a model read back would have a trained
    // base but distributionForInstance would decline to answer.
    coder.encodeObject(m_FilteredInstances.get(), "FilteredInstances");
}

// Reads the keys encodeWithCoder writes, the base class part first. A key renamed on one side only
// would lose that object.
void FilteredClassifier::initWithCoder(platform::KeyedUnarchiver& coder) {
    SingleClassifierEnhancer::initWithCoder(coder);
    m_Filter = coder.decodeObjectOfClass<Filter>("Filter");
    m_FilteredInstances = coder.decodeObjectOfClass<InstancesDataset>("FilteredInstances");
}

// ---- FilteredClassifierUpdateable -------------------------------------------------------------------------

FilteredClassifierUpdateable::FilteredClassifierUpdateable() {
    // The base constructor has already set a plain learner and a supervised discretizer, and both
    // are replaced here. The direct assignment skips the check in setClassifier, so the class
    // named here has to implement UpdateableClassifier itself.
    m_Classifier = platform::ClassRegistry::createAs<AbstractClassifier>("NaiveBayesUpdateable");
    m_Filter = std::make_shared<AllFilter>();
}

std::string FilteredClassifierUpdateable::globalInfo() {
    return stringWithFormat(
        "%@\nIncremental version: only takes incremental classifiers as base classifiers (i.e., "
        "they have to implement the %@interface).",
        FilteredClassifier::globalInfo(), "UpdateableClassifier");
}

// A null pointer fails the cast too and is refused with the same alert. After a refusal the
// previous classifier stays in place.
void FilteredClassifierUpdateable::setClassifier(std::shared_ptr<AbstractClassifier> classifier) {
    if (!dynamic_cast<UpdateableClassifier*>(classifier.get())) {
        platform::alert(kFilteredUpdateableError,
                        stringWithFormat(kMustBeDerivedFrom, "UpdateableClassifier"));
        return;
    }
    m_Classifier = std::move(classifier);
}

// Learns from one more row without refitting the filter. A missing filter or a base that cannot be
// updated makes it return without an alert; a row the filter drops is passed over.
void FilteredClassifierUpdateable::updateClassifier(const Instance& instance) {
    auto* updateable = dynamic_cast<UpdateableClassifier*>(m_Classifier.get());
    if (!m_Filter || !updateable) return;
    if (m_Filter->numPendingOutput() > 0) {
        platform::alert(kFilteredUpdateableError, kFilterQueueNotEmpty);
        return;
    }
    // Closing the batch and fetching the row leaves the queue empty for the next call, which the
    // check above depends on.
    if (m_Filter->input(instance)) {
        m_Filter->batchFinished();
        if (const auto filtered = m_Filter->output()) updateable->updateClassifier(*filtered);
    } else if (m_Filter->numPendingOutput() > 0) {
        platform::alert(kFilteredUpdateableError, kFilterQueueNotEmpty);
    }
}

// ---- AggregateableFilteredClassifier
// ------------------------------------------------------------------------

AggregateableFilteredClassifier::AggregateableFilteredClassifier() {
    // Only the learner gets a default. The filter stays unset, so one has to arrive through
    // setPreConstructedFilter or a path before training.
    m_Classifier = platform::ClassRegistry::createAs<AbstractClassifier>("NaiveBayes");
}

// Accepts an object that is both a Filter and a PreconstructedFilter and reports itself
// constructed. Null fails the casts and is refused. After a refusal the filter set before stays in
// use.
void AggregateableFilteredClassifier::setPreConstructedFilter(std::shared_ptr<platform::Object> filter) {
    auto asFilter = std::dynamic_pointer_cast<Filter>(filter);
    const auto* preconstructed = dynamic_cast<const PreconstructedFilter*>(filter.get());
    if (!asFilter || !preconstructed) {
        platform::alert(kFilterErrorUpper, kAggregateFilterError);
        return;
    }
    // This class never fits the filter to its training data, so a filter that is not ready now
    // would not become ready later.
    if (!preconstructed->isConstructed()) {
        platform::alert(kFilterErrorLower, stringWithFormat(kNotInitialized, filter->className()));
        return;
    }
    m_preConstructedFilter = std::move(asFilter);
}

// Reads the filter from m_pathToFilter and hands it to setPreConstructedFilter, which decides
// whether it will do. On failure it only alerts and leaves the present filter alone.
void AggregateableFilteredClassifier::loadFilter() {
    std::error_code ec;
    // The error_code overload makes an unreadable path come back as false instead of throwing.
    if (!std::filesystem::is_regular_file(m_pathToFilter, ec)) {
        platform::alert(kFilterErrorLower, stringWithFormat(kFilterFileMissing, m_pathToFilter));
        return;
    }
    std::shared_ptr<platform::Codable> root;
    try {
        root = platform::KeyedUnarchiver::unarchiveObjectWithFile(m_pathToFilter);
    } catch (const std::exception&) {
        // A file that exists but cannot be decoded is reported just like a missing one; the
        // exception ends here, so training can go on to its own checks.
        platform::alert(kFilterErrorLower, stringWithFormat(kFilterFileMissing, m_pathToFilter));
        return;
    }
    setPreConstructedFilter(root);
}

// Trains the base on rows passed through the ready-made filter. It follows the same order as
// FilteredClassifier::buildClassifier but does not take out rows whose class is missing.
void AggregateableFilteredClassifier::buildClassifier(const InstancesDataset& data) {
    setTrainingFailed(false);
    m_filteredInstances.reset();
    // A path is read again at each training and a filter loaded from it replaces one set by hand.
    // If loading fails, training continues with the filter already held, or is refused below when
    // there is none.
    if (!m_pathToFilter.empty()) loadFilter();
    if (!m_Classifier) {
        failTraining(kFilterErrorLower, kNoBaseClassifierSet);
        return;
    }
    if (!m_preConstructedFilter) {
        failTraining(kFilterErrorLower, kNoFilterSet);
        return;
    }
    if (!takesClassAttributeOf(data, kFilterErrorLower)) return;
    if (!takesRowsOf(data, kFilterErrorLower)) return;
    if (!takesRowWeightsOf(data, kFilterErrorLower)) return;
    // Rows of weight 0 count as removed, for the filter too.
    const RowsThatWeigh rows(data);
    // No setInputFormat call comes first, unlike in FilteredClassifier: the filter brings its
    // formats along, and keeping them is what makes models trained on separate data comparable.
    const auto filtered = Filter::useFilter(*rows, *m_preConstructedFilter);
    if (!filtered) {
        // Only the flag is set here, with no message of its own, whereas the other refusals go
        // through failTraining and name a reason.
        setTrainingFailed(true);
        return;
    }
    if (const auto fault = filteredDataFault(*rows, *filtered, *m_preConstructedFilter, m_Classifier.get())) {
        failTraining(kFilterErrorLower, *fault);
        return;
    }
    m_filteredInstances = filtered->stringFreeStructure();
    m_Classifier->buildClassifier(*filtered);
}

// Stricter than FilteredClassifier: a row that yields no filtered row gives an alert and nullopt,
// not an answer of zeros. It needs a filter and a base but does not ask for the filtered header.
std::optional<std::vector<double>> AggregateableFilteredClassifier::distributionForInstance(
    const Instance& instance) {
    if (!m_preConstructedFilter || !m_Classifier) return std::nullopt;
    const auto filtered = throughFilter(*m_preConstructedFilter, instance);
    if (!filtered) {
        platform::alert(kFilterErrorLower, kFilterNotAvailable);
        return std::nullopt;
    }
    return m_Classifier->distributionForInstance(*filtered);
}

// Merges the other model's base into this one and returns this, or null when refused. The filters
// are not compared, so the caller has to make sure both models were trained through the same one;
// otherwise their bases describe different attributes.
AggregateableFilteredClassifier* AggregateableFilteredClassifier::aggregateClassifier(
    const AggregateableFilteredClassifier& other) {
    auto* own = dynamic_cast<Aggregateable*>(m_Classifier.get());
    if (!own) {
        platform::alert(kFilterErrorLower, kCannotAggregate);
        return nullptr;
    }
    // Comparing class names keeps, for example, a tree from being merged into a Bayes model.
    if (!other.m_Classifier || other.m_Classifier->className() != m_Classifier->className()) {
        platform::alert(kFilterErrorLower, kNotSameType);
        return nullptr;
    }
    own->aggregate(*other.m_Classifier);
    return this;
}

// Entry point for callers that hold only a platform::Object. It checks the outer type, while
// aggregateClassifier checks the learners inside.
bool AggregateableFilteredClassifier::aggregate(const platform::Object& other) {
    const auto* classifier = dynamic_cast<const AggregateableFilteredClassifier*>(&other);
    if (!classifier) {
        platform::alert(kFilterErrorLower, kNotSameType);
        return false;
    }
    return aggregateClassifier(*classifier) != nullptr;
}

// To be called once after the last aggregate, so that the base can complete its merged model. A
// base that cannot aggregate is passed over without an alert.
void AggregateableFilteredClassifier::finalizeAggregation() {
    if (auto* own = dynamic_cast<Aggregateable*>(m_Classifier.get())) own->finalizeAggregation();
}

std::string AggregateableFilteredClassifier::getFilterSpec() const {
    if (!m_preConstructedFilter) return {};
    return filterSpec(*m_preConstructedFilter);
}

std::optional<std::string> AggregateableFilteredClassifier::toString() const {
    if (!m_filteredInstances) return std::string(unbuiltText());
    return stringWithFormat("%@ using %@  on data filtered through %@ \n\n Filtered Header\n %@ %@",
                            modelName(), getClassifierSpec(), getFilterSpec(),
                            m_filteredInstances->toString(),
                            m_Classifier ? m_Classifier->toString().value_or("") : std::string());
}

std::vector<Option> AggregateableFilteredClassifier::listOptions() const {
    std::vector<Option> options{Option("\tPath to pre-constructed filter to use.", "load-filter", 1,
                                       "-load-filter <path to serialized pre-constructed filter>")};
    for (auto& option : SingleClassifierEnhancer::listOptions()) options.push_back(std::move(option));
    return options;
}

// Leaving out -load-filter clears the path, so a filter set by hand is then used as it is. The
// file is not opened here but at the next training, and a wrong path therefore shows up only then.
void AggregateableFilteredClassifier::setOptions(std::vector<std::string>& options) {
    m_pathToFilter = Utilities::getOption("load-filter", options).value_or("");
    SingleClassifierEnhancer::setOptions(options);
}

std::vector<std::string> AggregateableFilteredClassifier::getOptions() const {
    std::vector<std::string> options{"-load-filter " + m_pathToFilter};
    for (auto& option : SingleClassifierEnhancer::getOptions()) options.push_back(std::move(option));
    return options;
}

void AggregateableFilteredClassifier::encodeWithCoder(platform::KeyedArchiver& coder) const {
    SingleClassifierEnhancer::encodeWithCoder(coder);
    // The filter itself is stored as well as its path, so a model read back can classify without
    // the file. Training it again does read the path once more.
    coder.encodeObject(m_preConstructedFilter.get(), "PreConstructedFilter");
    coder.encodeString(m_pathToFilter, "PathToFilter");
    coder.encodeObject(m_filteredInstances.get(), "FilteredInstances");
}

void AggregateableFilteredClassifier::initWithCoder(platform::KeyedUnarchiver& coder) {
    SingleClassifierEnhancer::initWithCoder(coder);
    m_preConstructedFilter = coder.decodeObjectOfClass<Filter>("PreConstructedFilter");
    m_pathToFilter = coder.decodeString("PathToFilter");
    m_filteredInstances = coder.decodeObjectOfClass<InstancesDataset>("FilteredInstances");
}

// ---- AggregateableFilteredClassifierUpdateable
// ---------------------------------------------------------------

AggregateableFilteredClassifierUpdateable::AggregateableFilteredClassifierUpdateable() {
    // Replaces the NaiveBayes the base constructor set, which setClassifier would refuse here if
    // it lacked the updateable interface.
    m_Classifier = platform::ClassRegistry::createAs<AbstractClassifier>("NaiveBayesUpdateable");
}

// The refused class is named in the alert, with an empty name for null, and the present classifier
// is kept.
void AggregateableFilteredClassifierUpdateable::setClassifier(
    std::shared_ptr<AbstractClassifier> classifier) {
    if (!dynamic_cast<UpdateableClassifier*>(classifier.get())) {
        platform::alert(
            kFilterErrorLower,
            stringWithFormat(kMustBeUpdateable, classifier ? classifier->className() : std::string()));
        return;
    }
    m_Classifier = std::move(classifier);
}

// Row-by-row learning through the ready-made filter, under the same queue rule as
// FilteredClassifierUpdateable. The filter does not adapt to the new row.
void AggregateableFilteredClassifierUpdateable::updateClassifier(const Instance& instance) {
    auto* updateable = dynamic_cast<UpdateableClassifier*>(m_Classifier.get());
    if (!m_preConstructedFilter || !updateable) return;
    if (m_preConstructedFilter->numPendingOutput() > 0) {
        platform::alert(kFilterErrorLower, kFilterQueueNotEmpty);
        return;
    }
    // If the filter gives no row, the base is left alone. The branch after it alerts only when the
    // row was held back in the queue, where it would block the next call.
    if (m_preConstructedFilter->input(instance)) {
        m_preConstructedFilter->batchFinished();
        if (const auto filtered = m_preConstructedFilter->output()) updateable->updateClassifier(*filtered);
    } else if (m_preConstructedFilter->numPendingOutput() > 0) {
        platform::alert(kFilterErrorLower, kFilterQueueNotEmpty);
    }
}

}  // namespace norvatek
