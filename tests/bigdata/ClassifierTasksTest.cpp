// The classifier map and reduce tasks and the evaluation tasks: training modes, held-out folds that the
// evaluation tests exactly, the wrappers, the reduce's choices, merged evaluations and the metrics dataset.

#include "bigdata/BigDataClasses.h"
#include "bigdata/ZoridClassifierEvaluationMapTask.h"
#include "bigdata/ZoridClassifierEvaluationReduceTask.h"
#include "bigdata/ZoridClassifierMapTask.h"
#include "bigdata/ZoridClassifierReduceTask.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/framework/AggregateableEvaluation.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "classifiers/framework/SingleClassifierEnhancer.h"
#include "classifiers/framework/Vote.h"
#include "classifiers/functions/SGD.h"
#include "classifiers/trees/REPTree.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/options/Environment.h"
#include "filters/Remove.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace norvatek;

namespace {

// Rows "id, class" with ids 0..n-1 and the class alternating yes, no.
std::shared_ptr<InstancesDataset> idRows(long n) {
    // Nominal values are stored as label indexes, so i % 2 gives "yes" (0) to even ids and "no"
    // (1) to odd ones.
    auto data = InstancesDataset::create(
        "ids", {AttributeProperties::numeric("id"), AttributeProperties::nominal("class", {"yes", "no"})});
    // The map task refuses data without a class index.
    data->setClassIndex(1);
    for (long i = 0; i < n; ++i) data->add(*Instance::make(1.0, {double(i), double(i % 2)}));
    return data;
}

// Turning the ids into a set drops duplicates and order, so tests that need the number of rows
// check a count as well.
std::set<long> idsOf(const std::vector<double>& ids) { return {ids.begin(), ids.end()}; }

// A learner that only notes the ids it learns from (row by row, or in one batch) and predicts "yes".
struct BatchRecorder : AbstractClassifier {
    // A build empties trained, whereas asked keeps growing for as long as the learner lives, so a
    // learner should serve one evaluation only.
    std::vector<double> trained, asked;
    std::string className() const override { return "BatchRecorder"; }
    void buildClassifier(const InstancesDataset& data) override {
        trained.clear();
        for (const auto& row : data.enumerateInstances()) trained.push_back(row->valueIndex(0));
    }
    std::optional<std::vector<double>> distributionForInstance(const Instance& row) override {
        asked.push_back(row.valueIndex(0));
        return std::vector<double>{1.0, 0.0};
    }
};
// The added interface is what makes the map task feed this learner row by row; the plain
// BatchRecorder gets its rows in one build.
struct RowRecorder : BatchRecorder, UpdateableClassifier {
    void updateClassifier(const Instance& row) override { trained.push_back(row.valueIndex(0)); }
};

}  // namespace

TEST(ClassifierMapTask, IncrementalAndBatchFoldsAreTestedExactlyByTheEvaluation) {
    const auto data = idRows(23);
    // Row by row: five folds, fold 2 holds out the positions 1, 6, 11, ...
    auto learner = std::make_shared<RowRecorder>();
    ZoridClassifierMapTask train;
    train.setClassifier(learner);
    train.setTotalNumFolds(5);
    // Folds are numbered from 1, so fold 2 of 5 holds out the positions whose remainder by 5 is 1.
    // Of 23 rows that is five, which leaves 18 for training.
    train.setFoldNumber(2);
    ASSERT_TRUE(train.setup(*InstancesDataset::createFrom(*data)));
    EXPECT_TRUE(train.isIncremental());
    for (const auto& row : data->enumerateInstances()) train.processInstance(*row);
    train.finalizeTask();
    const std::set<long> heldOut{1, 6, 11, 16, 21};
    EXPECT_EQ(train.getNumTrainingInstances(), 18);
    // The loop would also pass for a learner that saw no rows at all; the count of 18 above rules
    // that out.
    for (double id : learner->trained) EXPECT_EQ(heldOut.count(long(id)), 0u) << id;

    ZoridClassifierEvaluationMapTask evaluate;
    evaluate.setClassifier(learner);
    evaluate.setTotalNumFolds(5);
    evaluate.setFoldNumber(2);
    ASSERT_TRUE(evaluate.setup(*data, std::nullopt, -1, 1, 0));
    for (const auto& row : data->enumerateInstances()) evaluate.processInstance(*row);
    evaluate.finalizeTask();
    // The evaluation must ask for exactly the rows that training left out: one more would test on
    // training data, one fewer would lose a test row.
    EXPECT_EQ(idsOf(learner->asked), heldOut);
    EXPECT_EQ(evaluate.numTestInstances(), 5);
    EXPECT_EQ(evaluate.getEvaluation()->numInstances(), 5);

    // In one batch the folds come from the shuffle of the seed, which the evaluation repeats.
    auto batch = std::make_shared<BatchRecorder>();
    ZoridClassifierMapTask batchTrain;
    batchTrain.setClassifier(batch);
    batchTrain.setTotalNumFolds(5);
    batchTrain.setFoldNumber(2);
    // The training task takes its seed as text and the evaluation below as the number 7. They must
    // agree, or the two shuffles would differ and tested rows could be among the trained ones.
    batchTrain.setSeed("7");
    ASSERT_TRUE(batchTrain.setup(*InstancesDataset::createFrom(*data)));
    EXPECT_FALSE(batchTrain.isIncremental());
    for (const auto& row : data->enumerateInstances()) batchTrain.processInstance(*row);
    batchTrain.finalizeTask();
    const auto trained = idsOf(batch->trained);
    ZoridClassifierEvaluationMapTask batchEvaluate;
    batchEvaluate.setClassifier(batch);
    batchEvaluate.setTotalNumFolds(5);
    batchEvaluate.setFoldNumber(2);
    batchEvaluate.setBatchTrainedIncremental(true);
    ASSERT_TRUE(batchEvaluate.setup(*data, std::nullopt, -1, 7, 0));
    for (const auto& row : data->enumerateInstances()) batchEvaluate.processInstance(*row);
    batchEvaluate.finalizeTask();
    const auto tested = idsOf(batch->asked);
    // Sizes that add up to 23, with no id in both sets, mean that each row was either trained on
    // or tested. The fold's members depend on the shuffle and are not spelled out.
    EXPECT_EQ(trained.size() + tested.size(), 23u);
    for (double id : tested) EXPECT_EQ(trained.count(id), 0u) << id;
    EXPECT_EQ(batchEvaluate.numTestInstances(), static_cast<long>(tested.size()));
}

TEST(ClassifierMapTask, TheDefaultTreeTrainsOnAllRowsInOneBatch) {
    registerBigDataClasses();
    ZoridClassifierMapTask task;
    EXPECT_EQ(task.getClassifier()->className(), "REPTree");
    const auto data = idRows(40);
    // The set-up sees the same 40 rows that are passed one by one afterwards. The count of 40
    // below shows that they are not taken twice.
    ASSERT_TRUE(task.setup(*data));
    EXPECT_FALSE(task.isIncremental());  // the tree learns only in batch
    for (const auto& row : data->enumerateInstances()) task.processInstance(*row);
    task.finalizeTask();
    EXPECT_EQ(task.getNumTrainingInstances(), 40);
    // Even ids are yes, odd ones no: a trained tree separates a few of them at least.
    double yes = 0;
    // Adds up the probability of "yes" over the 40 rows. A total of 0 or 40 would mean the same
    // certain answer for each row.
    for (const auto& row : data->enumerateInstances()) yes += (*task.getClassifier()->distributionForInstance(*row))[0];
    EXPECT_GT(yes, 0.0);
    EXPECT_LT(yes, 40.0);
}

TEST(ClassifierMapTask, OptionsWrappersAndRefusals) {
    // The options below name learners and filters as text, so the classes are registered first.
    registerBigDataClasses();
    platform::RecordingAlerts alerts;
    // Filters that need the whole batch: refused for a mergeable learner and for one learning row by row,
    // taken by a vote member learning in batch.
    const struct {
        // NaiveBayes is refused as a mergeable learner. With -force-vote merging no longer
        // matters, but a learner fed row by row still cannot wait for a filter that needs the
        // whole batch, so the message changes to Updateable.
        std::vector<std::string> options;
        const char* alert;
    } refused[] = {
        {{"-W NaiveBayes", "-filter Remove -R 1"},
         "Base classifier is Aggregateable. In this case all filters must be StreamableFilters but Remove is not "
         "Streamable"},
        {{"-W NaiveBayesUpdateable", "-force-vote", "-filter Remove -R 1"},
         "Base classifier is Updateable. In this case all filters must be StreamableFilters but Remove is not "
         "Streamable"},
    };
    for (const auto& c : refused) {
        ZoridClassifierMapTask task;
        // The table is const, so setOptions gets a copy of its own.
        auto options = c.options;
        task.setOptions(options);
        // Refused: a learner trained without the filter asked for would be a model nobody asked for.
        EXPECT_FALSE(task.setup(*idRows(4)));
        EXPECT_TRUE(alerts.contains("Classifier Map Task Error", c.alert)) << c.options[0];
    }
    ZoridClassifierMapTask batch;
    // The same learner and filter as in the second refused case; -force-batch is what makes them
    // acceptable.
    std::vector<std::string> options = {"-W NaiveBayesUpdateable", "-force-batch", "-force-vote", "-filter Remove -R 1",
                                        "-fold-number 2", "-total-folds 5"};
    batch.setOptions(options);
    ASSERT_TRUE(batch.setup(*idRows(4)));
    EXPECT_EQ(batch.getClassifier()->className(), "FilteredClassifier");
    ASSERT_TRUE(batch.setup(*idRows(4)));  // a second set-up wraps the learner, not the wrapper
    const auto& wrapper = dynamic_cast<const FilteredClassifier&>(*batch.getClassifier());
    // Had the second set-up wrapped the wrapper, the class found here would be FilteredClassifier
    // again.
    EXPECT_EQ(wrapper.getClassifier()->className(), "NaiveBayesUpdateable");
    EXPECT_EQ(dynamic_cast<const Remove&>(*wrapper.getFilter()).getAttributeIndices(), "1");
    const auto written = batch.getOptions();
    // After the set-up the options name the wrapper as the learner, not the NaiveBayesUpdateable
    // that was asked for.
    EXPECT_EQ(written.front(), "-W FilteredClassifier");
    // The filter comes back as one element with its own options in quotes, so the text differs
    // from the "-filter Remove -R 1" that went in.
    EXPECT_NE(std::find(written.begin(), written.end(), "-filter Remove  \"-R 1\""), written.end());
    EXPECT_NE(std::find(written.begin(), written.end(), "-fold-number 2"), written.end());

    // Emptied so that the matches below can only come from the set-ups that follow.
    alerts.clear();
    ZoridClassifierMapTask sampling;
    sampling.setUseReservoirSamplingWhenBatchLearning(true);
    sampling.setReservoirSampleSize(0);
    EXPECT_FALSE(sampling.setup(*idRows(4)));
    EXPECT_TRUE(alerts.contains("Classifier Evaluation Error", "Reservoir sampling requested, but no sample size set."));
    auto noClass = idRows(4);
    noClass->setClassIndex(-1);
    EXPECT_FALSE(ZoridClassifierMapTask().setup(*noClass));
    EXPECT_TRUE(alerts.contains("Classifier Evaluation Error", "No class index set in the data."));

    // A reservoir caps the batch at its size.
    ZoridClassifierMapTask sampled;
    sampled.setClassifier(std::make_shared<BatchRecorder>());
    sampled.setUseReservoirSamplingWhenBatchLearning(true);
    // The recorder learns in batch, the case in which the reservoir applies. Which five of the 30
    // rows end up in it is left open; only their number is fixed.
    sampled.setReservoirSampleSize(5);
    const auto data = idRows(30);
    ASSERT_TRUE(sampled.setup(*data));
    for (const auto& row : data->enumerateInstances()) sampled.processInstance(*row);
    sampled.finalizeTask();
    EXPECT_EQ(sampled.getNumTrainingInstances(), 5);
}

TEST(ClassifierMapTask, IteratedLearnersShareTheirIterationsAmongTheMaps) {
    const struct {
        const char* maps;
        long iterations;
    } cases[] = {{"4", 3}, {"1", 10}, {"2", 10}, {"20", 1}};
    // The learner starts with ten iterations. Four maps give 10 / 4 = 2.5, taken as 3, and twenty
    // give 0.5, taken as 1, so that no map is left without work. One or two maps leave the ten
    // unchanged.
    for (const auto& c : cases) {
        auto env = std::make_shared<Environment>();
        env->addVariable(ZoridClassifierMapTask::TOTAL_NUMBER_OF_MAPS, c.maps);
        ZoridClassifierMapTask task;
        // The environment has to be in place before the learner: the number of iterations is read
        // right after setClassifier, with no set-up in between.
        task.setEnvironment(env);
        // The count is changed on the learner itself, so each case needs a new one.
        auto iterated = std::make_shared<IteratedSingleClassifierEnhancer>();
        task.setClassifier(iterated);
        EXPECT_EQ(iterated->getNumIterations(), c.iterations) << c.maps;
    }
}

TEST(ClassifierReduceTask, DropsAModelTrainedOnTooFewRowsThenMergesOrVotes) {
    registerBigDataClasses();
    const auto data = idRows(20);
    // Builds a new model on each call, so that no aggregate below works on one that an earlier
    // aggregate has used.
    const auto naiveBayes = [&] {
        auto model = std::make_shared<NaiveBayes>();
        model->buildClassifier(*data);
        return model;
    };
    ZoridClassifierReduceTask reduce;
    auto first = naiveBayes();
    // The model of 40 rows is dropped next to one of 100, which leaves the first model, returned
    // as the same object. The discarded list holds row counts, not positions.
    EXPECT_EQ(reduce.aggregate({first, naiveBayes()}, std::vector<long>{100, 40}, false), first);
    EXPECT_EQ(reduce.getDiscarded(), (std::vector<long>{40}));
    // 60 rows against 100 are enough to stay. The empty list also shows that the 40 of the
    // previous call is not carried over.
    reduce.aggregate({naiveBayes(), naiveBayes()}, std::vector<long>{100, 60}, false);
    EXPECT_TRUE(reduce.getDiscarded().empty());

    // Not every model merges: a vote of them all. Forced: a vote even of mergeable models.
    auto tree = std::make_shared<REPTree>();
    tree->buildClassifier(*data);
    // No row counts are passed, so no model is dropped and both reach the vote.
    const auto vote = std::dynamic_pointer_cast<Vote>(reduce.aggregate({naiveBayes(), tree}));
    ASSERT_NE(vote, nullptr);
    EXPECT_EQ(vote->preBuiltClassifiers().size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<Vote>(reduce.aggregate({naiveBayes(), naiveBayes()}, std::nullopt, true)),
              nullptr);

    platform::RecordingAlerts alerts;
    auto sgd = std::make_shared<SGD>();
    sgd->buildClassifier(*data);
    EXPECT_EQ(reduce.aggregate({sgd}), sgd);  // one mergeable model: itself, nothing to finalize
    EXPECT_TRUE(alerts.empty());
    // An empty list returns null and raises an alert, so callers have to check the result.
    EXPECT_EQ(reduce.aggregate({}), nullptr);
    EXPECT_TRUE(alerts.contains("Classifier Evaluation Error", "Nothing to aggregate."));
}

TEST(ClassifierReduceTask, MergedLinearModelsAverageTheirWeights) {
    registerBigDataClasses();
    const auto data = idRows(60);
    std::vector<std::shared_ptr<AbstractClassifier>> models;
    std::vector<std::vector<double>> weights;
    for (long chunk = 0; chunk < 3; ++chunk) {
        ZoridClassifierMapTask task;
        // Each chunk trains a learner of its own on 20 rows; chunk 1, for example, takes rows 20
        // to 39.
        task.setClassifier(std::make_shared<SGD>());
        ASSERT_TRUE(task.setup(*data));
        ASSERT_TRUE(task.isIncremental());
        for (long i = chunk * 20; i < chunk * 20 + 20; ++i) task.processInstance(*data->instance(i));
        task.finalizeTask();
        models.push_back(task.getClassifier());
        // The weights are copied before the merge, so the expected mean rests on values that
        // merging cannot have altered.
        weights.push_back(*dynamic_cast<const SGD&>(*models.back()).getWeights());
    }
    // With equal counts none of the three models is dropped, and the plain mean of their weights
    // is what the merged model must hold.
    const auto merged = ZoridClassifierReduceTask().aggregate(models, std::vector<long>{20, 20, 20}, false);
    ASSERT_NE(merged, nullptr);
    const auto mean = *dynamic_cast<const SGD&>(*merged).getWeights();
    for (std::size_t k = 0; k < mean.size(); ++k)
        EXPECT_NEAR(mean[k], (weights[0][k] + weights[1][k] + weights[2][k]) / 3, 1e-12) << k;
}

namespace {
// Rows "guess, class" whose guess a stub learner returns as its prediction.
std::shared_ptr<InstancesDataset> guessRows(const std::vector<std::pair<int, int>>& pairs) {
    auto data = InstancesDataset::create("guesses", {AttributeProperties::nominal("guess", {"yes", "no"}),
                                                     AttributeProperties::nominal("class", {"yes", "no"})});
    data->setClassIndex(1);
    for (const auto& [guess, actual] : pairs) data->add(*Instance::make(1.0, {double(guess), double(actual)}));
    return data;
}
// Never trained and without state, so one instance can serve the three chunks and the reference
// alike. The unequal probabilities, 0.8 for "yes" and 0.7 for "no", make the error measures depend
// on more than right or wrong guesses.
struct Guesser : AbstractClassifier {
    std::string className() const override { return "Guesser"; }
    std::optional<std::vector<double>> distributionForInstance(const Instance& row) override {
        return row.valueIndex(0) == 0 ? std::vector<double>{0.8, 0.2} : std::vector<double>{0.3, 0.7};
    }
};
}  // namespace

TEST(ClassifierEvaluationTasks, MergedChunksEqualOneEvaluationAndTheMetricsRow) {
    // guess/actual: yes/yes x5, yes/no x2, no/yes x3, no/no x6.
    std::vector<std::pair<int, int>> pairs;
    // Sixteen rows, of which 5 + 3 = 8 are really "yes" and 2 + 6 = 8 really "no"; these are the
    // class counts {8, 8} and the total 16 passed as priors below.
    for (const auto& [guess, actual, times] : std::vector<std::tuple<int, int, int>>{{0, 0, 5}, {0, 1, 2}, {1, 0, 3}, {1, 1, 6}})
        for (int t = 0; t < times; ++t) pairs.emplace_back(guess, actual);
    const auto data = guessRows(pairs);
    auto guesser = std::make_shared<Guesser>();
    std::vector<std::shared_ptr<Evaluation>> parts;
    for (long chunk = 0; chunk < 3; ++chunk) {
        ZoridClassifierEvaluationMapTask task;
        task.setClassifier(guesser);
        // Each chunk gets the priors of the whole data. Its own class counts would differ, and the
        // relative error, which is measured against the priors, would no longer match the single
        // evaluation.
        ASSERT_TRUE(task.setup(*data, std::vector<double>{8, 8}, 16, 1, 1.0));
        // The pairs lie grouped by kind, so taking every third row gives each chunk a mixture. The
        // chunks get 6, 5 and 5 rows.
        for (long i = chunk; i < data->numInstances(); i += 3) task.processInstance(*data->instance(i));
        task.finalizeTask();
        parts.push_back(task.getEvaluation());
    }
    const auto merged = ZoridClassifierEvaluationReduceTask().aggregate(parts);
    ASSERT_NE(merged, nullptr);
    // The reference sees the 16 rows in one pass with the same priors, so a difference can only
    // come from splitting and merging.
    AggregateableEvaluationWithPriors whole;
    whole.evaluation(*data);
    whole.setPriors(std::vector<double>{8, 8}, 16);
    for (const auto& row : data->enumerateInstances()) whole.evaluateModelOnceAndRecordPrediction(*guesser, *row);
    EXPECT_EQ(merged->confusionMatrix(), whole.confusionMatrix());
    EXPECT_DOUBLE_EQ(merged->meanAbsoluteError(), whole.meanAbsoluteError());
    EXPECT_DOUBLE_EQ(merged->relativeAbsoluteError(), whole.relativeAbsoluteError());
    // The area under the curve needs the single predictions and not just the confusion counts, so
    // the merge has to bring those along too.
    EXPECT_DOUBLE_EQ(merged->areaUnderROC(0), whole.areaUnderROC(0));
    EXPECT_DOUBLE_EQ(merged->kappa(), whole.kappa());

    const auto metrics = ZoridClassifierEvaluationReduceTask::evaluationResultsToInstances(*merged);
    // Eight overall measures come first and then eight for each of the two classes: 8 + 2 * 8 =
    // 24. That is why the "yes" block starts at index 8 and the "no" block ends at 23.
    ASSERT_EQ(metrics->numAttributes(), 24);
    ASSERT_EQ(metrics->numInstances(), 1);
    // Looks a measure up by its attribute name, so these checks do not depend on the column order;
    // the index checks further down do.
    const auto value = [&](const std::string& name) { return metrics->instance(0)->valueIndex(metrics->attributeName(name)->index()); };
    // The right guesses are the 5 yes/yes and the 6 no/no rows.
    EXPECT_EQ(value("Correctly classified instances"), 11);
    EXPECT_EQ(value("Total number of instances"), 16);
    // sklearn.metrics.matthews_corrcoef([1]*5+[0]*2+[1]*3+[0]*6, [1]*5+[1]*2+[0]*3+[0]*6)
    EXPECT_NEAR(value("yes_MCC"), 0.3779644730092272, 1e-12);
    // Swapping the classes exchanges the two kinds of hits and the two kinds of errors, so both
    // get (5 * 6 - 2 * 3) / sqrt(7 * 8 * 8 * 9) = 24 / sqrt(4032).
    EXPECT_NEAR(value("no_MCC"), 0.3779644730092272, 1e-12);
    EXPECT_EQ(metrics->attributeIndex(8)->name(), "yes_TPRate");
    EXPECT_EQ(metrics->attributeIndex(23)->name(), "no_PRC Area");

    // A numeric class has no labels and therefore no columns for each class; seven overall
    // measures remain.
    auto numeric = InstancesDataset::create("n", {AttributeProperties::numeric("x"), AttributeProperties::numeric("y")});
    numeric->setClassIndex(1);
    AggregateableEvaluation plain;
    plain.evaluation(*numeric);
    EXPECT_EQ(ZoridClassifierEvaluationReduceTask::evaluationResultsToInstances(plain)->numAttributes(), 7);

    platform::RecordingAlerts alerts;
    EXPECT_EQ(ZoridClassifierEvaluationReduceTask().aggregate({}), nullptr);
    EXPECT_TRUE(alerts.contains("Classifier Evaluation Error", "Nothing to aggergate!"));
    ZoridClassifierEvaluationMapTask unset;
    // The set-up succeeds without a learner, and the alert comes only when the task is finalized.
    ASSERT_TRUE(unset.setup(*data, std::nullopt, -1, 1, 0));
    unset.finalizeTask();
    EXPECT_TRUE(alerts.contains("Classifier Evaluation Error", "No Classifier has been set!"));
}
