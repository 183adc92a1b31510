/*
 * Checks how learners that wrap other learners pass options to them, report those options back and
 * fall back to defaults. Options travel as a list of strings that setOptions reads and getOptions
 * writes, and several tests feed the output of one object into another to show that nothing is
 * lost. The last test covers option values outside their range, which must throw, raise one alert
 * and leave the learner's settings unchanged. OneR's bucket size serves as the visible sign that
 * an option arrived at the base learner.
 */
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/MultipleClassifiersCombiner.h"
#include "classifiers/framework/OneR.h"
#include "classifiers/framework/SingleClassifierEnhancer.h"
#include "classifiers/framework/ZeroR.h"
#include "classifiers/regression/LogisticRegression.h"
#include "classifiers/trees/REPTree.h"
#include "data/options/OptionValues.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace norvatek {
namespace {

using Strings = std::vector<std::string>;

class MetaClassifiers : public ::testing::Test {
protected:
    void SetUp() override {
        registerDataClasses();
        registerClassifierFrameworkClasses();
    }
};

// Gives -1 when the classifier is null or not a OneR, so a wrong base learner fails the comparison
// instead of crashing the test.
long bucketOf(const std::shared_ptr<AbstractClassifier>& classifier) {
    const auto oneR = std::dynamic_pointer_cast<OneR>(classifier);
    return oneR ? oneR->getMinBucketSize() : -1;
}

TEST_F(MetaClassifiers, Defaults) {
    EXPECT_EQ(SingleClassifierEnhancer().getClassifier()->className(), "ZeroR");
    IteratedSingleClassifierEnhancer iterated;
    EXPECT_EQ(iterated.getNumIterations(), 10);
    EXPECT_TRUE(iterated.classifiers().empty());
    EXPECT_TRUE(MultipleClassifiersCombiner().getClassifiers().empty());
    EXPECT_EQ(RandomizableMultipleClassifiersCombiner().getSeed(), 1);
}

// A base classifier's options reach it, however they are written.
TEST_F(MetaClassifiers, BaseClassifierOptions) {
    SingleClassifierEnhancer single;
    // What follows the "--" belongs to the base learner, so -B 3 here sets OneR's bucket size.
    Strings options{"-W OneR", "--", "-B 3"};
    single.setOptions(options);
    EXPECT_EQ(bucketOf(single.getClassifier()), 3);
    EXPECT_EQ(single.getOptions(), (Strings{"-W OneR", "--", "-B 3"}));
    // Fed back, the options give the same base classifier and leave nothing behind.
    Strings again = single.getOptions();
    SingleClassifierEnhancer copy;
    copy.setOptions(again);
    EXPECT_EQ(bucketOf(copy.getClassifier()), 3);
    // Parsing blanks the elements it has consumed and keeps them in the list, so a non-empty one
    // would be an option nobody read.
    for (const auto& element : again) EXPECT_TRUE(element.empty()) << element;

    RandomizableMultipleClassifiersCombiner combiner;
    // In this combiner -B introduces a member, while the -B inside the quotes is OneR's own bucket
    // option.
    Strings specs{"-B \"OneR -B 3\"", "-B ZeroR", "-S 7"};
    combiner.setOptions(specs);
    ASSERT_EQ(combiner.getClassifiers().size(), 2u);
    EXPECT_EQ(bucketOf(combiner.getClassifier(0)), 3);
    EXPECT_EQ(combiner.getClassifier(1)->className(), "ZeroR");
    // The seed comes first, whatever the order given. Two spaces separate a member's name from its
    // options, and they remain even when there are none, as for ZeroR.
    EXPECT_EQ(combiner.getOptions(), (Strings{"-S 7", "-B OneR  \"-B 3\"", "-B ZeroR  "}));
    // An index past the two members yields an empty text, not a failure.
    EXPECT_EQ(combiner.getClassifierSpec(5), "");
    Strings roundTrip = combiner.getOptions();
    RandomizableMultipleClassifiersCombiner restored;
    restored.setOptions(roundTrip);
    EXPECT_EQ(restored.getSeed(), 7);
    EXPECT_EQ(bucketOf(restored.getClassifier(0)), 3);

    // Options left out return to their defaults instead of keeping earlier values: the two members
    // give way to a single ZeroR and the seed goes from 7 back to 1.
    Strings noB;
    combiner.setOptions(noB);
    ASSERT_EQ(combiner.getClassifiers().size(), 1u);
    EXPECT_EQ(combiner.getClassifier(0)->className(), "ZeroR");
    EXPECT_EQ(combiner.getSeed(), 1);
}

TEST_F(MetaClassifiers, IteratedCopies) {
    IteratedSingleClassifierEnhancer iterated;
    Strings options{"-I 4", "-W OneR"};
    iterated.setOptions(options);
    EXPECT_EQ(iterated.getNumIterations(), 4);
    // Without -I the count returns to 10; the earlier 4 does not persist.
    Strings without{"-W OneR"};
    iterated.setOptions(without);
    EXPECT_EQ(iterated.getNumIterations(), 10);
    auto data = InstancesDataset::create("d", {AttributeProperties::nominal("c", {"a", "b"})});
    iterated.buildClassifier(*data);
    // The build makes one separate copy of the base learner per iteration but trains none of them,
    // which is why a copy still reports that it has no model.
    ASSERT_EQ(iterated.classifiers().size(), 10u);
    EXPECT_NE(iterated.classifiers()[0], iterated.classifiers()[1]);
    EXPECT_EQ(iterated.classifiers()[0]->toString(), "OneR: No model built yet.");

    // A null base learner is accepted here and reported only when the build needs it.
    iterated.setClassifier(nullptr);
    platform::RecordingAlerts alerts;
    iterated.buildClassifier(*data);
    EXPECT_TRUE(alerts.contains("Error in Iterated Classifier", "A base classifier has not been specified!"));
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

// Option values that once made a learner write through a null pointer, overflow the heap or make
// 10^20 copies are refused before anything is set, naming the option and the value.
TEST(LearnerOptionValues, OutOfDomainValuesAreRefusedAndTheLearnerKeepsItsSettings) {
    const struct {
        // A factory, so that each case starts from a fresh learner with default settings.
        std::function<std::shared_ptr<AbstractClassifier>()> make;
        Strings options;
        const char* text;
    } cases[] = {
        {[] { return std::make_shared<IteratedSingleClassifierEnhancer>(); },
         {"-I 99999999999999999999"},
         "The option -I cannot take the value 99999999999999999999: a whole number from 1 to 10000 is expected."},
        {[] { return std::make_shared<LogisticRegression>(); },
         {"-M -1"},
         "The option -M cannot take the value -1: a whole number from 1 to 100000 is expected."},
        {[] { return std::make_shared<LogisticRegression>(); },
         {"-W nan"},
         "The option -W cannot take the value nan: a finite number from 0 to 1 is expected."},
        {[] { return std::make_shared<REPTree>(); },
         {"-N 99999999999999999999"},
         "The option -N cannot take the value 99999999999999999999: a whole number from 1 to 100000 is expected."},
        {[] { return std::make_shared<REPTree>(); },
         {"-N 1e20"},
         "The option -N cannot take the value 1e20: a whole number from 1 to 100000 is expected."},
        {[] { return std::make_shared<REPTree>(); },
         {"-M 1e400"},
         "The option -M cannot take the value 1e400: a finite number from 0 to the largest number is expected."},
    };
    // The values fail for different reasons: 1e20 is whole but above the limit of 100000, 1e400
    // exceeds the largest double (about 1.8e308), and nan is no finite number. The message must
    // quote the value as it was written, not as it was parsed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto learner = c.make();
        const Strings before = learner->getOptions();
        platform::RecordingAlerts alerts;
        // setOptions modifies the list it is given, so it works on a copy of the constant case.
        Strings options = c.options;
        EXPECT_THROW(learner->setOptions(options), OptionValueError);
        // Stops the test here if there is no alert, since the next checks read the last one.
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Illegal Option Value!");
        EXPECT_EQ(alerts.last().informativeText, c.text);
        EXPECT_EQ(learner->getOptions(), before);
    }
}

}  // namespace
}  // namespace norvatek
