/*
 * Checks what the two prediction calls do when a learner overrides just one of them, or neither,
 * and how learners are copied, configured, created by name and asked for optional abilities. Two
 * small learners override one call each, so calling the other runs the base class's default on top
 * of it. Tests that expect an alert create a recorder before the failing call and then read what
 * it caught. Tests that use datasets, copies or names register the classes first.
 */
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/BatchPredictor.h"
#include "classifiers/framework/Drawable.h"
#include "classifiers/framework/PartitionGenerator.h"
#include "classifiers/framework/UpdateableClassifier.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/options/OptionHandler.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Values = std::vector<double>;

// A learner that gives only a distribution, fixed by its one setting (archived, so copies carry it).
class DistributionOnly : public AbstractClassifier {
public:
    std::optional<std::vector<double>> distributionForInstance(const Instance&) override { return dist; }
    std::string className() const override { return "DistributionOnly"; }
    // The key is written just when a distribution is set, so a learner without one is restored
    // without one. Unset and empty must stay apart: an empty list predicts NaN below, an unset one
    // predicts 0 with an alert.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        if (dist) coder.encodeDoubles(*dist, "Dist");
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override {
        if (coder.containsValueForKey("Dist")) dist = coder.decodeDoubles("Dist");
    }
    std::optional<std::vector<double>> dist;
};

// A learner that gives only a prediction.
class PredictionOnly : public AbstractClassifier {
public:
    double classifyInstance(const Instance&) override { return prediction; }
    std::string className() const override { return "PredictionOnly"; }
    double prediction = 0;
};

// PredictionOnly is left out because no test here copies it or creates it by name.
void registerLearners() {
    registerDataClasses();
    platform::ClassRegistry::add<DistributionOnly>();
    platform::ClassRegistry::add<AbstractClassifier>();
}

// Builds a one-row dataset with the class as its second attribute. The row's class value 0 means
// the first label for a nominal class and the number 0 for a numeric one. Both learners ignore the
// row, so what matters is the kind of class and its number of labels.
std::shared_ptr<InstancesDataset> rows(std::shared_ptr<Attr> classAttribute) {
    auto ds = InstancesDataset::create("d", {Attr::numeric("x"), std::move(classAttribute)});
    ds->add(*Instance::make(1, {1, 0}));
    ds->setClassIndex(1);
    return ds;
}

TEST(AbstractClassifier, DefaultPredictionFromTheDistribution) {
    registerLearners();
    auto nominal = rows(Attr::nominal("c", {"a", "b", "c"}));
    auto numeric = rows(Attr::numeric("y"));
    struct Case {
        std::shared_ptr<InstancesDataset> data;
        std::optional<Values> dist;
        double expected;
    };
    // With a nominal class the index of the largest probability is predicted, even if the list
    // does not sum to 1, as in {0, 0, 0.3} giving 2. With nothing above zero the answer is NaN.
    // With a numeric class the single element is itself the prediction.
    const std::vector<Case> cases{
        {nominal, Values{0.2, 0.4, 0.4}, 1},  // the first of tied maxima
        {nominal, Values{0.0, 0.0, 0.3}, 2},
        {nominal, Values{0, 0, 0}, NAN},
        {nominal, Values{}, NAN},
        {numeric, Values{4.5}, 4.5},
    };
    for (const auto& c : cases) {
        DistributionOnly learner;
        learner.dist = c.dist;
        const double got = learner.classifyInstance(*c.data->instance(0));
        // NaN compares unequal even to itself, so EXPECT_EQ could not check these cases.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_EQ(got, c.expected);
    }
    platform::RecordingAlerts alerts;
    // No distribution at all gives 0 and not NaN. Comparing the whole alert list also fails the
    // test if a second alert is raised.
    DistributionOnly none;
    EXPECT_EQ(none.classifyInstance(*nominal->instance(0)), 0.0);
    EXPECT_EQ(alerts.alerts(), (std::vector<platform::AlertRequest>{
                                   {"Classifier Error", "Null distribution predicted!!", {"Ok"}}}));
}

TEST(AbstractClassifier, DefaultDistributionFromThePrediction) {
    registerLearners();
    auto nominal = rows(Attr::nominal("c", {"a", "b", "c"}));
    auto numeric = rows(Attr::numeric("y"));
    PredictionOnly learner;
    learner.prediction = 2;
    // Prediction 2 puts probability 1 at index 2 of the three labels.
    EXPECT_EQ(*learner.distributionForInstance(*nominal->instance(0)), (Values{0, 0, 1}));
    // A missing prediction still yields a list as long as the labels, but with no class chosen.
    learner.prediction = NAN;
    EXPECT_EQ(*learner.distributionForInstance(*nominal->instance(0)), (Values{0, 0, 0}));
    learner.prediction = 7.25;
    EXPECT_EQ(*learner.distributionForInstance(*numeric->instance(0)), (Values{7.25}));
    // A prediction that is no index of the class (a regression on the index, an edited model) predicts no
    // class; it is compared before it is converted (the conversion of these is undefined).
    for (const double outside : {-1.0, -7.5, 3.0, 1e300, -1e300, double(INFINITY)}) {
        // The bound is exclusive: 3.0 is already outside, as three labels have the indices 0 to 2.
        learner.prediction = outside;
        EXPECT_EQ(*learner.distributionForInstance(*nominal->instance(0)), (Values{0, 0, 0})) << outside;
    }
    // The fraction is cut off, not rounded: 1.75 selects index 1, where rounding would select 2.
    learner.prediction = 1.75;
    EXPECT_EQ(*learner.distributionForInstance(*nominal->instance(0)), (Values{0, 1, 0}));
}

TEST(AbstractClassifier, ALearnerWithNeitherPredictionGetsOneAlertAndMissing) {
    registerLearners();
    auto nominal = rows(Attr::nominal("c", {"a", "b"}));
    // With neither call overridden, the two defaults depend on each other. The call entered first
    // must end that loop with one alert, answering NaN for a prediction and nullopt for a
    // distribution.
    AbstractClassifier learner;
    platform::RecordingAlerts alerts;
    EXPECT_TRUE(std::isnan(learner.classifyInstance(*nominal->instance(0))));
    EXPECT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Classifier Error");
    alerts.clear();
    EXPECT_FALSE(learner.distributionForInstance(*nominal->instance(0)).has_value());
    EXPECT_EQ(alerts.count(), 1u);
    // The guard resets: a later call reports again instead of staying silent or looping.
    alerts.clear();
    EXPECT_TRUE(std::isnan(learner.classifyInstance(*nominal->instance(0))));
    EXPECT_EQ(alerts.count(), 1u);
}

TEST(AbstractClassifier, CopiesShareNoState) {
    registerLearners();
    DistributionOnly model;
    model.dist = Values{0.1, 0.9};
    auto copies = AbstractClassifier::makeCopies(&model, 3);
    // A fatal check, since the lines below dereference the result and index into it.
    ASSERT_TRUE(copies.has_value());
    ASSERT_EQ(copies->size(), 3u);
    // The cast to a reference throws if a copy came back as another type than the model's, which
    // fails the test.
    auto& first = dynamic_cast<DistributionOnly&>(*(*copies)[0]);
    // The change must show neither in a sibling copy nor in the model, both still at {0.1, 0.9}.
    first.dist = Values{1, 0};
    EXPECT_EQ(*dynamic_cast<DistributionOnly&>(*(*copies)[1]).dist, (Values{0.1, 0.9}));
    EXPECT_EQ(*model.dist, (Values{0.1, 0.9}));
    EXPECT_NE((*copies)[1].get(), (*copies)[2].get());

    platform::RecordingAlerts alerts;
    EXPECT_FALSE(AbstractClassifier::makeCopies(nullptr, 2).has_value());
    EXPECT_TRUE(alerts.contains("Classifier Error", "No model classifier set"));
}

TEST(AbstractClassifier, OptionsAndCreationByName) {
    registerLearners();
    AbstractClassifier learner;
    std::vector<std::string> options{"-output-debug-info", "-do-not-check-capabilities"};
    learner.setOptions(options);
    EXPECT_EQ(options.size(), 2u);  // read from a copy
    EXPECT_TRUE(learner.getDebug());
    EXPECT_TRUE(learner.getDoNotCheckCapabilities());
    // The capabilities flag is on here but is not listed among the options, so options read back
    // from a learner do not carry it.
    EXPECT_EQ(learner.getOptions(), (std::vector<std::string>{"-output-debug-info"}));
    std::vector<std::string> none;
    learner.setOptions(none);  // an absent debug flag leaves debugging on; the other flag goes off
    EXPECT_TRUE(learner.getDebug());
    EXPECT_FALSE(learner.getDoNotCheckCapabilities());

    // Creation by name applies the options.
    auto made = AbstractClassifier::forName("DistributionOnly", {"-do-not-check-capabilities"});
    ASSERT_TRUE(made);
    EXPECT_EQ(made->className(), "DistributionOnly");
    EXPECT_TRUE(made->getDoNotCheckCapabilities());
    platform::RecordingAlerts alerts;
    // An unknown name gives a null pointer and an alert, so callers of forName have to test the
    // result.
    EXPECT_EQ(AbstractClassifier::forName("NoSuchLearner", {}), nullptr);
    EXPECT_TRUE(alerts.contains("Class Error"));
}

TEST(AbstractClassifier, AbilitiesAreOnlyThoseALearnerOffers) {
    AbstractClassifier plain;
    // The casts start from the general Classifier type, as code holding some learner would ask for
    // an ability. A pointer cast answers null when the object lacks that base. OptionHandler is
    // among them although the learner has setOptions and getOptions of its own.
    const Classifier* learner = &plain;
    EXPECT_EQ(dynamic_cast<const UpdateableClassifier*>(learner), nullptr);
    EXPECT_EQ(dynamic_cast<const BatchPredictor*>(learner), nullptr);
    EXPECT_EQ(dynamic_cast<const Aggregateable*>(learner), nullptr);
    EXPECT_EQ(dynamic_cast<const Drawable*>(learner), nullptr);
    EXPECT_EQ(dynamic_cast<const PartitionGenerator*>(learner), nullptr);
    EXPECT_EQ(dynamic_cast<const OptionHandler*>(learner), nullptr);
}

}  // namespace
}  // namespace norvatek
