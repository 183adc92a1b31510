#include "classifiers/functions/FunctionsClasses.h"
#include "classifiers/functions/Messages.h"
#include "classifiers/functions/SGD.h"
#include "data/core/InstancesDataset.h"
#include "data/options/OptionValues.h"
#include "filters/NormalizeAttribute.h"
#include "filters/ReplaceMissingValues.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

struct Fixture {
    std::vector<std::array<double, 5>> rows;  // x0 x1 x2 y t
    struct Case {
        long loss;
        double lambda, rate;
        long epochs;
        double epsilon;
        std::array<double, 4> weights;
    };
    std::vector<Case> cases;
};

Fixture readFixture() {
    Fixture f;
    std::ifstream in(std::string(NORVATEK_FIXTURES_DIR) + "/classifiers/functions/sgd.txt");
    for (std::string kind; in >> kind;) {
        if (kind == "rows") {
            long n;
            in >> n;
        } else if (kind == "row") {
            std::array<double, 5> r{};
            for (auto& v : r) in >> v;
            f.rows.push_back(r);
        } else if (kind == "case") {
            Fixture::Case c{};
            in >> c.loss >> c.lambda >> c.rate >> c.epochs >> c.epsilon;
            f.cases.push_back(c);
        } else {
            for (auto& v : f.cases.back().weights) in >> v;
        }
    }
    return f;
}

std::shared_ptr<InstancesDataset> dataset(const Fixture& f, bool nominalClass) {
    auto data = InstancesDataset::create(
        "sgd", {Attr::numeric("x0"), Attr::numeric("x1"), Attr::numeric("x2"),
                nominalClass ? Attr::nominal("y", {"neg", "pos"}) : Attr::numeric("t")});
    data->setClassIndex(3);
    for (const auto& r : f.rows) data->add(*Instance::make(1, {r[0], r[1], r[2], nominalClass ? r[3] : r[4]}));
    return data;
}

// Built with no epochs, then trained on the rows in their order: scikit-learn's SGD with the weights
// started at 1, alpha = lambda / N, a constant rate and no shuffling.
TEST(SGD, MatchesThePeerForEveryLoss) {
    const auto f = readFixture();
    ASSERT_EQ(f.cases.size(), 7u);
    for (const auto& c : f.cases) {
        auto data = dataset(f, c.loss <= SGD::LOGLOSS);
        SGD sgd;
        Strings options = {"-F " + std::to_string(c.loss), "-E 0"};
        sgd.setOptions(options);
        sgd.setLambda(c.lambda);
        sgd.setLearningRate(c.rate);
        sgd.setEpsilon(c.epsilon);
        sgd.buildClassifier(*data);
        ASSERT_TRUE(sgd.normalizeFilter());
        EXPECT_FALSE(sgd.nominalToBinaryFilter());
        sgd.setEpochs(c.epochs);
        sgd.train(*data);
        const auto w = *sgd.getWeights();
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(w[static_cast<std::size_t>(j)], c.weights[static_cast<std::size_t>(j)], 1e-7) << c.loss;
        EXPECT_NEAR(w.back(), c.weights[3], 1e-7) << c.loss;
    }
}

TEST(SGD, PredictionsTextsAndOptions) {
    registerFunctionsClasses();
    const auto f = readFixture();
    auto data = dataset(f, true);
    SGD sgd;
    EXPECT_EQ(sgd.toString(), "Stochastic Gradient Descent (SGD): No model built yet.\n");
    platform::random::seed(1);
    Strings options = {"-E 3"};
    sgd.setOptions(options);
    sgd.buildClassifier(*data);
    const std::string text = *sgd.toString();
    EXPECT_EQ(text.rfind("SGD:\n\nLoss function: Hinge loss (SVM)\n\ny =\n\n   ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6 + 3);
    EXPECT_NE(text.find(" (normalized) x1\n"), std::string::npos);

    // A score of 0: [1, 0] under hinge loss, [0.5, 0.5] under log loss. The bias 0 prints as " - 0".
    auto header = InstancesDataset::create("z", {Attr::numeric("x"), Attr::nominal("c", {"a", "b"})});
    header->setClassIndex(1);
    for (long loss : {SGD::HINGE, SGD::LOGLOSS}) {
        SGD zero;
        zero.setLossFunction([&] { SelectedTag s; s.selectedTag(loss, SGD::TAGS_SELECTION()); return s; }());
        zero.buildClassifier(*header);
        // Weights of 1 and a bias of 1: x = -1 scores exactly 0.
        const auto row = Instance::make(1, {-1, NAN});
        row->setDataset(header.get());
        const auto p = *zero.distributionForInstance(*row);
        EXPECT_EQ(p, loss == SGD::HINGE ? (std::vector<double>{1, 0}) : (std::vector<double>{0.5, 0.5}));
    }

    platform::RecordingAlerts alerts;
    SGD loss;
    Strings logLoss = {"-F 1"};
    loss.setOptions(logLoss);
    Strings invalid = {"-F 7"};
    EXPECT_THROW(loss.setOptions(invalid), OptionValueError);
    EXPECT_TRUE(alerts.contains("Illegal Option Value!",
                                "The option -F cannot take the value 7: a whole number from 0 to 4 is expected."));
    EXPECT_EQ(loss.lossCode(), SGD::LOGLOSS);
    EXPECT_EQ(loss.getOptions()[0], "-F 1");
    const auto written = loss.getOptions();
    EXPECT_EQ(Strings(written.begin(), written.begin() + 5),
              (Strings{"-F 1", "-L 0.010000", "-R 0.000100", "-E 500", "-C 0.001000"}));

    // Updating a learner never trained alerts and learns nothing.
    alerts.clear();
    SGD untrained;
    untrained.updateClassifier(*data->instance(0));
    EXPECT_TRUE(alerts.contains("Stochastic gradient descent (SGD) Error"));
    EXPECT_FALSE(untrained.getWeights());
}

TEST(SGD, AggregationCopiesAndStreaming) {
    registerFunctionsClasses();
    platform::RecordingAlerts alerts;
    const auto f = readFixture();
    auto data = dataset(f, false);
    SGD a, b;
    for (auto* m : {&a, &b}) {
        Strings options = {"-F 2", "-E 2"};
        m->setOptions(options);
    }
    platform::random::seed(3);
    a.buildClassifier(*data);
    b.buildClassifier(*data);
    b.setLearningRate(0.2);
    b.train(*data);
    const auto wa = *a.getWeights(), wb = *b.getWeights();
    SGD early = a;
    early.finalizeAggregation();
    EXPECT_TRUE(alerts.contains("Stochastic gradient descent (SGD) Error",
                                "Unable to finalize aggregation - haven't seen any models to aggregate"));
    EXPECT_EQ(*early.getWeights(), wa);
    ASSERT_TRUE(a.aggregate(b));
    a.finalizeAggregation();
    const auto mean = *a.getWeights();
    for (std::size_t i = 0; i < mean.size(); ++i) EXPECT_NEAR(mean[i], (wa[i] + wb[i]) / 2, 1e-15);

    // Copies keep the loss, the filters and the weights: they predict as their source.
    auto copy = std::dynamic_pointer_cast<SGD>(AbstractClassifier::makeCopy(b));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->lossCode(), SGD::SQUAREDLOSS);
    EXPECT_EQ(copy->getLearningRate(), 0.2);
    EXPECT_EQ(copy->getLambda(), 1e-4);
    for (const auto& row : data->enumerateInstances())
        EXPECT_EQ(*copy->distributionForInstance(*row), *b.distributionForInstance(*row));

    // Streaming: built on the empty header, the shrinkage divides by the update count.
    SGD stream;
    Strings options = {"-F 2"};
    stream.setOptions(options);
    stream.buildClassifier(*InstancesDataset::createFrom(*data, 0));
    EXPECT_FALSE(stream.normalizeFilter());
    EXPECT_EQ(*stream.getWeights(), std::vector<double>(5, 1.0));
    stream.updateClassifier(*data->instance(2));
    const auto& r = f.rows[2];
    const double z = r[4] - (r[0] + r[1] + r[2] + 1.0);
    const double shrink = 1 - 0.01 * 1e-4 / 1.0;
    const auto w = *stream.getWeights();
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(w[static_cast<std::size_t>(j)], shrink + 0.01 * z * r[static_cast<std::size_t>(j)], 1e-15);
    EXPECT_NEAR(w[4], 1 + 0.01 * z, 1e-15);
}

// 40 rows and 500 epochs poll the stop request several times: the training ends and leaves no model.
TEST(SGD, AStoppedTrainingLeavesNoModel) {
    auto data = dataset(readFixture(), true);
    SGD sgd;
    platform::requestStop();
    EXPECT_THROW(sgd.buildClassifier(*data), platform::StopRequestedError);
    platform::clearStopRequest();
    EXPECT_FALSE(sgd.getWeights());
    EXPECT_EQ(sgd.toString(), "Stochastic Gradient Descent (SGD): No model built yet.\n");
    sgd.buildClassifier(*data);
    EXPECT_TRUE(sgd.getWeights());
}

// Squared loss on numbers in the hundreds without normalising, at the default learning rate: each step
// overshoots more than the last until the weights are no numbers. That is a failed training, whichever road
// trains (a batch, or rows streamed into a learner set up on the header), with one alert naming the reason;
// normalised, the same rows fit.
TEST(SGD, WeightsThatLeaveTheFiniteNumbersAreAFailedTraining) {
    registerFunctionsClasses();
    auto data = InstancesDataset::create("scale", {Attr::numeric("x"), Attr::numeric("y")});
    data->setClassIndex(1);
    for (int i = 0; i < 200; ++i) data->add(*Instance::make(1, {150.0 + i % 40, 3.0 * (150.0 + i % 40) + (i % 5)}));
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed);
        platform::RecordingAlerts alerts;
        SGD sgd;
        Strings options = {"-F 2", "-N"};
        sgd.setOptions(options);
        if (streamed) {
            sgd.buildClassifier(*InstancesDataset::createFrom(*data, 0));
            for (const auto& row : data->enumerateInstances()) sgd.updateClassifier(*row);
        } else {
            sgd.buildClassifier(*data);
        }
        EXPECT_TRUE(sgd.diverged());
        EXPECT_TRUE(sgd.trainingFailed());
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, functionsmsg::kSGDDivergedTitle);
        EXPECT_NE(alerts.last().informativeText.find("the learning rate 0.01 is too large"), std::string::npos)
            << alerts.last().informativeText;
        EXPECT_FALSE(sgd.getWeights());
        EXPECT_FALSE(sgd.distributionForInstance(*data->instance(0)));
        EXPECT_EQ(sgd.toString(), "Stochastic Gradient Descent (SGD): No model built yet.\n");
    }
    // The evaluation of such a learner stops with the alert and reports nothing.
    platform::RecordingAlerts alerts;
    SGD diverging;
    Strings options = {"-F 2", "-N"};
    diverging.setOptions(options);
    AbstractClassifier runner;
    EXPECT_EQ(runner.runClassifier(diverging, data, {"-no-cv"}), "");
    EXPECT_TRUE(alerts.contains(functionsmsg::kSGDDivergedTitle));
    // Normalised, the rows fit; and a training after a failed one starts afresh.
    options = {"-F 2"};
    diverging.setOptions(options);
    diverging.buildClassifier(*data);
    EXPECT_FALSE(diverging.trainingFailed());
    const auto weights = diverging.getWeights();
    ASSERT_TRUE(weights);
    for (const double w : *weights) EXPECT_TRUE(std::isfinite(w));
}

// Numbers with every class known train on one array of values; a row without a class sends the same rows
// through the filters' datasets instead. Both give the same model to the last bit, with missing values
// filled, the numbers normalised and the rows shuffled, for each loss, and predict alike.
// Steps that overshoot by less than it takes to leave the finite numbers still make the loss grow: two epochs
// at rate 1e-4 on the same rows end with weights near 1e120, a failed training with the reason, never a model.
// A descent that is kept says whether its last epoch still moved its loss.
TEST(SGD, ALossThatGrowsIsAFailedTrainingAndAKeptOneSaysWhetherItSettled) {
    registerFunctionsClasses();
    auto data = InstancesDataset::create("scale", {Attr::numeric("x"), Attr::numeric("y")});
    data->setClassIndex(1);
    for (int i = 0; i < 200; ++i) data->add(*Instance::make(1, {150.0 + i % 40, 3.0 * (150.0 + i % 40) + (i % 5)}));
    platform::RecordingAlerts alerts;
    SGD sgd;
    Strings options = {"-F 2", "-N", "-L 0.0001", "-E 2"};
    sgd.setOptions(options);
    sgd.buildClassifier(*data);
    EXPECT_TRUE(sgd.trainingFailed());
    EXPECT_FALSE(sgd.getWeights());
    ASSERT_TRUE(alerts.contains(functionsmsg::kSGDDivergedTitle));
    EXPECT_NE(alerts.last().informativeText.find("Over 2 epochs the mean loss grew from"), std::string::npos)
        << alerts.last().informativeText;

    struct Case {
        const char* epochs;
        std::size_t means;
        bool converged;
    };
    for (const Case& c : {Case{"-E 1", 2, false}, Case{"-E 3", 3, false}, Case{"-E 400", 400, true}}) {
        SCOPED_TRACE(c.epochs);
        options = {"-F 2", "-L 0.05", c.epochs};
        sgd.setOptions(options);
        sgd.buildClassifier(*data);
        ASSERT_FALSE(sgd.trainingFailed());
        EXPECT_EQ(sgd.epochLosses().size(), c.means);
        EXPECT_EQ(sgd.converged(), c.converged);
    }
}

TEST(SGD, TheArrayOfValuesTrainsAsTheFilteredRows) {
    const auto f = readFixture();
    for (const bool nominal : {true, false}) {
        auto direct = dataset(f, nominal);
        direct->instance(3)->setMissing(1);
        direct->instance(7)->setMissing(0);
        auto general = InstancesDataset::createFrom(*direct, 0);
        for (const auto& row : direct->enumerateInstances()) general->add(*row);
        auto unlabelled = Instance::make(1, {0.5, 0.5, 0.5, 0.0});
        general->add(*unlabelled);
        general->instance(general->numInstances() - 1)->setClassMissing();
        for (const long loss : nominal ? std::vector<long>{SGD::HINGE, SGD::LOGLOSS}
                                       : std::vector<long>{SGD::SQUAREDLOSS, SGD::HUBER}) {
            SGD a, b;
            for (SGD* sgd : {&a, &b}) {
                SelectedTag tag;
                tag.selectedTag(loss, SGD::TAGS_SELECTION());
                sgd->setLossFunction(tag);
                sgd->setEpochs(7);
                sgd->setSeed(3);
            }
            a.buildClassifier(*direct);
            b.buildClassifier(*general);
            EXPECT_EQ(*a.getWeights(), *b.getWeights()) << loss;
            const auto probe = Instance::make(1, {0.2, Instance::missingValue(), 1.5, 0.0});
            probe->setDataset(direct.get());
            EXPECT_EQ(*a.distributionForInstance(*probe), *b.distributionForInstance(*probe)) << loss;
        }
    }
}

// A row is predicted from the values the trained filters give it (missing values filled, then
// normalized), whether or not the row is made anew by each filter: the score is that of the filters' row.
TEST(SGD, APredictionIsTheScoreOfTheFiltersRow) {
    const auto f = readFixture();
    auto data = dataset(f, false);
    data->instance(2)->setMissing(0);
    data->instance(5)->setMissing(2);
    SGD sgd;
    SelectedTag tag;
    tag.selectedTag(SGD::SQUAREDLOSS, SGD::TAGS_SELECTION());
    sgd.setLossFunction(tag);
    sgd.setEpochs(5);
    sgd.buildClassifier(*data);
    ASSERT_TRUE(sgd.getWeights());
    const auto weights = *sgd.getWeights();
    const double missing = Instance::missingValue();
    for (const auto& values : std::vector<std::vector<double>>{
             {0.2, missing, 1.5, 0.0}, {missing, missing, missing, 3.0}, {-4.0, 2.5, 0.125, missing}}) {
        auto probe = Instance::make(1, values);
        probe->setDataset(data.get());
        std::shared_ptr<Instance> row = probe;
        for (Filter* filter : {static_cast<Filter*>(sgd.replaceMissingFilter().get()),
                               static_cast<Filter*>(sgd.normalizeFilter().get())}) {
            ASSERT_TRUE(filter->input(*row));
            row = filter->output();
            ASSERT_TRUE(row);
        }
        double score = 0.0;
        for (long a = 0; a + 1 < static_cast<long>(weights.size()); ++a)
            if (a != data->classIndex() && !row->isMissing(a)) score += row->valueIndex(a) * weights[static_cast<std::size_t>(a)];
        score += weights.back();
        EXPECT_EQ(*sgd.distributionForInstance(*probe), std::vector<double>{score});
    }
}

}  // namespace
}  // namespace norvatek
