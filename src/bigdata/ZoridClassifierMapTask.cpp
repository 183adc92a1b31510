/*
 * Trains a classifier on the rows of one chunk. Options or setters choose the learner, filters,
 * folds and sampling; setup() then wraps the learner with its filters and must succeed before rows
 * arrive through processInstance(). An incremental learner is updated row by row, while for a
 * batch learner the rows wait in m_trainingHeader or the reservoir until finalizeTask() shuffles
 * them, takes out the held-out fold and builds the model. m_baseClassifier keeps the learner as it
 * was given and m_classifier is what gets trained, possibly a wrapper around it.
 */
#include "bigdata/ZoridClassifierMapTask.h"

#include "bigdata/DistributedJob.h"
#include "bigdata/Messages.h"
#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "classifiers/framework/SingleClassifierEnhancer.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "classifiers/trees/REPTree.h"
#include "data/Messages.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/options/Environment.h"
#include "data/options/OptionValues.h"
#include "filters/MakePreconstructedFilter.h"
#include "filters/MultiFilter.h"
#include "filters/OptionElements.h"
#include "filters/Preconstructed.h"
#include "filters/ReservoirSample.h"
#include "filters/StreamableFilter.h"
#include "platform/Alert.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <fmt/printf.h>

#include <algorithm>
#include <charconv>

namespace norvatek {
namespace {

// Such filters get separate treatment: setFiltersToUse and getFiltersToUse leave them out, and
// determineWrapperClassifierToUse takes them as they are.
bool isPreconstructed(const Filter& filter) { return dynamic_cast<const PreconstructedFilter*>(&filter) != nullptr; }

// The most folds, and the largest reservoir, the options may ask for.
constexpr long kMaxFolds = 100000;
constexpr long kMaxSampleSize = 100000000;

// The integer value of a text, or nothing.
std::optional<long> integerOf(std::string_view text) {
    // The whole text must be the number: "12" gives 12, while "12a", " 12", "+12", an empty text
    // and a value too large for long give nothing.
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// Both pointers start on the same REPTree. m_baseClassifier is initialised from m_classifier, so
// m_classifier has to be declared first in the class.
ZoridClassifierMapTask::ZoridClassifierMapTask()
    : m_classifier(std::make_shared<REPTree>()),
      m_baseClassifier(m_classifier),
      m_trainingHeader(std::make_shared<InstancesDataset>()) {}

ZoridClassifierMapTask::~ZoridClassifierMapTask() = default;

std::vector<Option> ZoridClassifierMapTask::listOptions() const {
    return {
        Option("\tThe fully qualified base classifier to use. Classifier options\n\t can be supplied after a '--'", "W",
               1, "-W"),
        Option("\tForce batch learning for Updateable classifiers.", "force-batch", 0, "-force-batch"),
        Option("\tForce Vote-based ensemble creation (i.e. ignore\n\t a classifier's Aggregateable status and create "
               "a final Vote\n\t ensemble)",
               "force-vote", 0, "-force-vote"),
        Option("\tUse reservoir sampling for batch learning use-sampling", "use-sampling", 0, "-use-sampling"),
        Option("\tSpecify a filter to pre-process the data with.\n\tFor Aggregateable classifiers the filter must be a "
               "StreamableFilter,\n\t meaning that the output format produced by the filter must be able to\n\t be "
               "determined directly from the input data format (this makes the data format\n\t compatible across map "
               "tasks). Many unsupervised attribute-based\n\t filters are StreamableFilters. If a Vote ensemble is "
               "being produced,\n\t this constraint does not apply and any filter may be used.\n\tThis option may be "
               "supplied multiple times in order to apply more\n\t than one filter.",
               "filter", 1, "-filter"),
        Option("\tSample size if reservoir sampling is being used", "sample-size", 1, "-sample-size<num instances>"),
        Option("\tTraining fold to use (default = -1, i.e. use all the data)", "fold-number", 1,
               "-fold-number <fold num>"),
        Option("\tTotal number of folds. Use in conjunction with -fold-number (default = 1, i.e. use all the data)",
               "total-folds", 1, "-total-folds <num folds>"),
        Option("\tRandom seed for fold generation.", "seed", 1, "-seed <integer>"),
    };
}

void ZoridClassifierMapTask::setOptions(std::vector<std::string>& options) {
    // Every value is read and checked before any is set: a refused one leaves the task as it was, and the
    // run that gave the options goes no further.
    std::shared_ptr<AbstractClassifier> classifier;
    const auto className = Utilities::getOption("W", options);
    // A blank name names no learner: the default one would be trained in its place.
    if (className && platform::trimWhiteSpace(*className).empty()) {
        const std::string text =
            platform::stringWithFormat(datamsg::kIllegalOptionValueText, "W", "\"" + *className + "\"",
                                       bigdatamsg::kExpectedLearnerName);
        platform::alert(datamsg::kIllegalOptionValue, text, {"Ok"});
        throw OptionValueError(datamsg::kIllegalOptionValue, text);
    }
    if (!DistributedJobConfig::isEmpty(className)) {
        auto classifierOptions = Utilities::partitionOptions(options).value_or(std::vector<std::string>{});
        classifier = AbstractClassifier::forName(*className, classifierOptions);
        // The registry has said that it knows no such learner; another trained in its place would be a
        // model nobody asked for.
        if (!classifier) refuseUnknownClass(*className);
    } else if (const auto nested = Utilities::partitionOptions(options)) {
        // Options after "--" are a learner's own; with no learner named they would be dropped unread.
        std::string given;
        // Blank elements are skipped and the rest joined with single spaces: "-M", "", "2" become
        // "-M 2". If only blanks follow the "--", the text stays empty and nothing is refused.
        for (const auto& element : *nested)
            if (!element.empty()) given += (given.empty() ? "" : " ") + element;
        if (!given.empty()) {
            const std::string text = fmt::sprintf(bigdatamsg::kNestedWithoutLearner, given);
            platform::alert(bigdatamsg::kIllegalOption, text, {"Ok"});
            throw OptionValueError(bigdatamsg::kIllegalOption, text);
        }
    }
    const bool forceBatch = Utilities::getFlag("force-batch", options);
    const auto fold = getIntegerOption("fold-number", options, -1, kMaxFolds);
    // Fewer than 2 folds is no cross-validation.
    const auto folds = getIntegerOption("total-folds", options, 0, kMaxFolds);
    // -1 (or 0) is no fold; a fold past the folds would hold nothing out.
    const long foldCount = std::max(folds.value_or(m_totalFolds), 1L);
    // The call is made for its refusal: fold 4 with 3 folds fails against the range -1 to 3.
    // Without -total-folds the number of folds already set on the task is the limit, raised to 1
    // if it is lower.
    if (fold && *fold > foldCount) integerOptionValue("fold-number", std::to_string(*fold), -1, foldCount);
    const bool useSampling = Utilities::getFlag("use-sampling", options);
    const bool forceVote = Utilities::getFlag("force-vote", options);
    // The reservoir is kept in memory: its size is bounded (below 1 the task refuses to sample).
    const auto size = getIntegerOption("sample-size", options, kAnyInteger.first, kMaxSampleSize);
    const auto seed = Utilities::getOption("seed", options);
    // A seed naming an environment variable is read when the variable is known (seedValue).
    if (!DistributedJobConfig::isEmpty(seed) && seed->find('$') == std::string::npos)
        integerOptionValue("seed", *seed, kAnyInteger.first, kAnyInteger.second);
    std::vector<std::shared_ptr<Filter>> filters;
    // The option may be repeated. Each call has to take the occurrence it finds out of the list,
    // since the loop ends only when none is left.
    for (auto optionText = Utilities::getOption("filter", options); !DistributedJobConfig::isEmpty(optionText);
         optionText = Utilities::getOption("filter", options)) {
        // "Remove -R 1" as written by hand, or "Remove  \"-R 1\"" as getFilterSpec writes it.
        auto parts = optionElements(*optionText);
        if (parts.empty()) {
            platform::alert(bigdatamsg::kClassifierEvaluationError, bigdatamsg::kInvalidFilterSpec, {"Ok"});
            break;
        }
        const std::string name = parts.front();
        // The name's place is blanked, not removed: "Remove -R 1" hands on "", "-R" and "1".
        parts.front().clear();
        auto filter = Utilities::forName<Filter>(name, &parts);
        if (!filter) refuseUnknownClass(name);
        filters.push_back(std::move(filter));
    }

    // Nothing on the task has changed before this point. The fold, fold count, sample size, seed
    // and learner keep their earlier values when their option is absent, but the three flags are
    // switched off when absent. Filters are appended, so a second call adds to those of the first.
    if (classifier) setClassifier(classifier);
    setForceBatchLearningForUpdateableClassifiers(forceBatch);
    if (fold) setFoldNumber(*fold);
    if (folds) setTotalNumFolds(*folds);
    setUseReservoirSamplingWhenBatchLearning(useSampling);
    setForceVotedEnsembleCreation(forceVote);
    if (size) setReservoirSampleSize(*size);
    if (!DistributedJobConfig::isEmpty(seed)) setSeed(*seed);
    for (auto& filter : filters) m_filtersToUse.push_back(std::move(filter));
}

// A flag and its value share one element, as in "-fold-number -1". The learner's own options come
// last, after "--", which keeps them apart from the task's. The name and options are read from
// m_classifier, so once setup() has wrapped the learner they are those of the wrapper.
std::vector<std::string> ZoridClassifierMapTask::getOptions() const {
    std::vector<std::string> out{"-W " + m_classifier->className()};
    if (m_forceBatchForUpdateable) out.emplace_back("-force-batch");
    if (m_forceVotedEnsemble) out.emplace_back("-force-vote");
    out.push_back(fmt::sprintf("-fold-number %ld", m_foldNumber));
    out.push_back(fmt::sprintf("-total-folds %ld", m_totalFolds));
    if (m_useReservoirSampling) {
        out.emplace_back("-use-sampling");
        out.push_back(fmt::sprintf("-sample-size  %ld", m_sampleSize));
    }
    out.push_back("-seed " + m_seed);
    for (const auto& filter : m_filtersToUse) out.push_back("-filter " + getFilterSpec(*filter));
    out.emplace_back("--");
    for (auto& option : m_classifier->getOptions()) out.push_back(std::move(option));
    return out;
}

std::string ZoridClassifierMapTask::getFilterSpec(const Filter& filter) {
    return filter.className() + "  " + Utilities::joinOptions(filter.getOptions());
}

void ZoridClassifierMapTask::setClassifier(std::shared_ptr<AbstractClassifier> classifier) {
    // Shares the iterations of an ensemble among the map tasks, which needs m_env to be set before
    // this call. With 5 maps the divisor is 4, so 100 iterations become 25; 3 iterations over 9
    // maps would give 0 and are raised to 1. The number is changed on the learner passed in, so
    // setting the same object again divides it again.
    if (auto* iterated = dynamic_cast<IteratedSingleClassifierEnhancer*>(classifier.get()); iterated && m_env) {
        const auto maps = m_env->getVariableValue(TOTAL_NUMBER_OF_MAPS);
        const auto count = maps && !maps->empty() ? integerOf(*maps) : std::nullopt;
        // A count below 1 says nothing about how to share the iterations.
        if (count && *count >= 1) {
            const long divisor = *count > 1 ? *count - 1 : *count;
            iterated->setNumIterations(std::max(1L, iterated->getNumIterations() / divisor));
        }
    }
    // setup() may later replace m_classifier by a wrapper; m_baseClassifier keeps the bare learner
    // to build that wrapper from.
    m_classifier = classifier;
    m_baseClassifier = std::move(classifier);
}

// Replaces the whole list, including any preconstructed filter added before, so
// addPreconstructedFilterToUse has to be called after this. Null entries are dropped.
void ZoridClassifierMapTask::setFiltersToUse(const std::vector<std::shared_ptr<Filter>>& filters) {
    m_filtersToUse.clear();
    for (const auto& f : filters)
        if (f && !isPreconstructed(*f)) m_filtersToUse.push_back(f);
}

std::vector<std::shared_ptr<Filter>> ZoridClassifierMapTask::getFiltersToUse() const {
    std::vector<std::shared_ptr<Filter>> out;
    for (const auto& f : m_filtersToUse)
        if (!isPreconstructed(*f)) out.push_back(f);
    return out;
}

// Goes to the front, so that it runs before the other filters; of several added this way, the last
// one added runs first.
void ZoridClassifierMapTask::addPreconstructedFilterToUse(std::shared_ptr<Filter> filter) {
    m_filtersToUse.insert(m_filtersToUse.begin(), std::move(filter));
}

// Rows added here bypass the reservoir and the row counters and go straight into the data a batch
// learner is trained on. setup() replaces m_trainingHeader, so they have to be added after it.
void ZoridClassifierMapTask::addToTrainingHeader(const InstancesDataset& rows) {
    for (const auto& row : rows.enumerateInstances()) m_trainingHeader->add(*row);
}

void ZoridClassifierMapTask::addToTrainingHeaderInstance(const Instance& row) { m_trainingHeader->add(row); }

// Asks the learner that is really trained, wrapper included. This is why
// determineWrapperClassifierToUse picks an updateable wrapper for an updateable base: with a plain
// one the rows would be collected for batch training.
bool ZoridClassifierMapTask::isIncremental() const {
    return dynamic_cast<const UpdateableClassifier*>(m_classifier.get()) && !m_forceBatchForUpdateable;
}

// The seed is kept as text so that it can name a variable, which is replaced here if an
// environment is set. An empty text, or one that is still no integer after that, gives 1.
long ZoridClassifierMapTask::seedValue() const {
    if (m_seed.empty()) return 1;
    std::string text = m_seed;
    if (m_env) text = m_env->substitute(text).value_or(text);
    return integerOf(text).value_or(1);
}

bool ZoridClassifierMapTask::determineWrapperClassifierToUse(const InstancesDataset& header) {
    // Without filters the learner is trained bare, and one that continues its training is kept as
    // it is, since a new wrapper would take its place in m_classifier.
    if (m_continueTrainingUpdateable || m_filtersToUse.empty()) return true;
    // Wrapping starts from the bare learner, so a second setup() does not put a wrapper around the
    // previous wrapper.
    const auto& base = m_baseClassifier;
    const bool baseUpdateable = dynamic_cast<const UpdateableClassifier*>(base.get()) && !m_forceBatchForUpdateable;
    // In this branch the learner is not Aggregateable, or a vote is forced. The filters then need
    // not be preconstructed, and a batch learner may use any filter.
    if (!dynamic_cast<const Aggregateable*>(base.get()) || m_forceVotedEnsemble) {
        // An updateable learner gets its rows one at a time, so a filter that cannot work on a
        // stream of rows is refused before anything is wrapped.
        if (baseUpdateable)
            for (const auto& f : m_filtersToUse)
                if (!dynamic_cast<const StreamableFilter*>(f.get())) {
                    platform::alert(bigdatamsg::kClassifierMapTaskError,
                                    fmt::sprintf(bigdatamsg::kUpdateableNeedsStreamable, f->className()), {"Ok"});
                    return false;
                }
        std::shared_ptr<FilteredClassifier> wrapper = baseUpdateable ? std::make_shared<FilteredClassifierUpdateable>()
                                                                     : std::make_shared<FilteredClassifier>();
        wrapper->setClassifier(base);
        if (m_filtersToUse.size() == 1) {
            wrapper->setFilter(m_filtersToUse.front());
        } else {
            // Several filters are applied in the order of the list.
            auto chain = std::make_shared<MultiFilter>();
            chain->setFilters(m_filtersToUse);
            wrapper->setFilter(chain);
        }
        m_classifier = wrapper;
        return true;
    }
    // For an Aggregateable learner each filter must be preconstructed: those that are go in
    // unchanged, streamable ones are converted, and any other ends the setup with an alert.
    // m_classifier is assigned only at the end, so a refusal leaves it as it was.
    std::vector<std::shared_ptr<Filter>> ready;
    for (const auto& f : m_filtersToUse) {
        if (isPreconstructed(*f)) {
            ready.push_back(f);
        } else if (dynamic_cast<const StreamableFilter*>(f.get())) {
            auto made = std::make_shared<MakePreconstructedFilter>();
            made->makePreconstructedFilter(f);
            ready.push_back(made);
        } else {
            platform::alert(bigdatamsg::kClassifierMapTaskError,
                            fmt::sprintf(bigdatamsg::kAggregateableNeedsStreamable, f->className()), {"Ok"});
            return false;
        }
    }
    std::shared_ptr<Filter> filter = ready.front();
    // The chain is a MultiFilter, which is converted as a whole even though its members are ready,
    // because the wrapper takes one preconstructed filter. A single filter needs no second
    // conversion.
    if (ready.size() > 1) {
        auto chain = std::make_shared<MultiFilter>();
        chain->setFilters(ready);
        auto made = std::make_shared<MakePreconstructedFilter>();
        made->makePreconstructedFilter(chain);
        filter = made;
    }
    // The format is set from the header alone, before the wrapper gets the filter, so the filter's
    // output format does not depend on the rows of this chunk.
    filter->setInputFormat(header);
    std::shared_ptr<AggregateableFilteredClassifier> wrapper =
        baseUpdateable ? std::make_shared<AggregateableFilteredClassifierUpdateable>()
                       : std::make_shared<AggregateableFilteredClassifier>();
    wrapper->setClassifier(base);
    wrapper->setPreConstructedFilter(filter);
    m_classifier = wrapper;
    return true;
}

bool ZoridClassifierMapTask::setup(const InstancesDataset& header) {
    if (!m_baseClassifier) {
        platform::alert(bigdatamsg::kClassifierEvaluationError, bigdatamsg::kNoClassifierConfigured, {"Ok"});
        return false;
    }
    m_trainingHeader = InstancesDataset::createFrom(header);
    if (m_trainingHeader->classIndex() < 0) {
        platform::alert(bigdatamsg::kClassifierEvaluationError, bigdatamsg::kNoClassIndex, {"Ok"});
        return false;
    }
    // A learner that cannot take the filters asked for is not trained without them.
    if (!determineWrapperClassifierToUse(header)) return false;
    // An incremental learner starts from the header. A batch learner is trained at the end: built on an
    // empty header here it would only complain about having no rows (a tree's pruning folds do). And a
    // learner that is to go on training keeps what it has learned.
    // A learner that refuses the header (after its alert) takes no rows: the chunk fails.
    if (isIncremental() && !m_continueTrainingUpdateable) {
        m_classifier->buildClassifier(header);
        if (m_classifier->trainingFailed()) return false;
    }
    // The sample size is checked even for an incremental learner, although processInstance feeds
    // the reservoir only for batch learning. Without sampling, the reset drops a reservoir left by
    // an earlier setup().
    if (m_useReservoirSampling) {
        if (m_sampleSize < 1) {
            platform::alert(bigdatamsg::kClassifierEvaluationError, bigdatamsg::kNoSampleSize, {"Ok"});
            return false;
        }
        m_reservoir = std::make_shared<ReservoirSample>();
        m_reservoir->setSampleSize(m_sampleSize);
        m_reservoir->setRandomSeed(seedValue());
        m_reservoir->setInputFormat(*m_trainingHeader);
    } else {
        m_reservoir.reset();
    }
    // m_numInstances has to start at 0 for each chunk, because its remainder decides which rows
    // are held out.
    m_numTrainingInstances = 0;
    m_numInstances = 0;
    return true;
}

void ZoridClassifierMapTask::processInstance(const Instance& row) {
    if (!isIncremental()) {
        if (m_reservoir) m_reservoir->input(row);
        else m_trainingHeader->add(row);
    } else {
        // With 3 folds and fold 2, rows 1, 4 and 7, counted from 0, are held out; the evaluation
        // task tests exactly these when it streams the same rows in the same order. The counter
        // below therefore advances for held-out rows too.
        const bool heldOut = m_totalFolds >= 2 && m_foldNumber >= 1 && m_numInstances % m_totalFolds == m_foldNumber - 1;
        if (!heldOut) {
            dynamic_cast<UpdateableClassifier&>(*m_classifier).updateClassifier(row);
            ++m_numTrainingInstances;
        }
    }
    ++m_numInstances;
}

bool ZoridClassifierMapTask::finalizeTask() {
    // An incremental learner has already seen its rows, so there is nothing left to build.
    if (isIncremental()) return true;
    if (m_reservoir) {
        // The sample is drawn out only after the end of the input has been signalled; the loop
        // then moves it into m_trainingHeader until output() returns null.
        m_reservoir->batchFinished();
        while (auto row = m_reservoir->output()) m_trainingHeader->add(*row);
    }
    m_trainingHeader->compactify();
    // The shuffle and the folds come from the task's seed, as the evaluation of the same chunk draws them.
    platform::random::seed(static_cast<std::uint64_t>(seedValue()));
    // The shuffle must come directly after the seeding and before the folds are cut. The
    // evaluation takes the same steps, and another order or an extra random draw in between would
    // let training rows slip into its test fold.
    m_trainingHeader->randomize();
    const bool folds = m_totalFolds >= 2;
    // Stratifying spreads the class labels evenly over the folds, which needs a nominal class;
    // with a numeric class the shuffled order is cut as it is.
    if (folds && m_trainingHeader->classAttribute()->isNominal()) m_trainingHeader->stratify(m_totalFolds);
    // Fold 3 of 10 asks for index 2 and trains on the other nine folds. A fold below 1, or fewer
    // than 2 folds, trains on all the rows.
    auto training = folds && m_foldNumber >= 1 ? m_trainingHeader->trainCVRand(m_totalFolds, m_foldNumber - 1)
                                               : m_trainingHeader;
    if (!training) return false;
    m_numTrainingInstances = training->numInstances();
    m_classifier->buildClassifier(*training);
    return true;
}

}  // namespace norvatek
