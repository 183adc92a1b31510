#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/MultipleClassifiersCombiner.h"
#include "classifiers/framework/OneR.h"
#include "classifiers/framework/SingleClassifierEnhancer.h"
#include "classifiers/framework/ZeroR.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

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
    Strings options{"-W OneR", "--", "-B 3"};
    single.setOptions(options);
    EXPECT_EQ(bucketOf(single.getClassifier()), 3);
    EXPECT_EQ(single.getOptions(), (Strings{"-W OneR", "--", "-B 3"}));
    // Fed back, the options give the same base classifier and leave nothing behind.
    Strings again = single.getOptions();
    SingleClassifierEnhancer copy;
    copy.setOptions(again);
    EXPECT_EQ(bucketOf(copy.getClassifier()), 3);
    for (const auto& element : again) EXPECT_TRUE(element.empty()) << element;

    RandomizableMultipleClassifiersCombiner combiner;
    Strings specs{"-B \"OneR -B 3\"", "-B ZeroR", "-S 7"};
    combiner.setOptions(specs);
    ASSERT_EQ(combiner.getClassifiers().size(), 2u);
    EXPECT_EQ(bucketOf(combiner.getClassifier(0)), 3);
    EXPECT_EQ(combiner.getClassifier(1)->className(), "ZeroR");
    EXPECT_EQ(combiner.getOptions(), (Strings{"-S 7", "-B OneR  \"-B 3\"", "-B ZeroR  "}));
    EXPECT_EQ(combiner.getClassifierSpec(5), "");
    Strings roundTrip = combiner.getOptions();
    RandomizableMultipleClassifiersCombiner restored;
    restored.setOptions(roundTrip);
    EXPECT_EQ(restored.getSeed(), 7);
    EXPECT_EQ(bucketOf(restored.getClassifier(0)), 3);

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
    Strings without{"-W OneR"};
    iterated.setOptions(without);
    EXPECT_EQ(iterated.getNumIterations(), 10);
    auto data = InstancesDataset::create("d", {AttributeProperties::nominal("c", {"a", "b"})});
    iterated.buildClassifier(*data);
    ASSERT_EQ(iterated.classifiers().size(), 10u);
    EXPECT_NE(iterated.classifiers()[0], iterated.classifiers()[1]);
    EXPECT_EQ(iterated.classifiers()[0]->toString(), "OneR: No model built yet.");

    iterated.setClassifier(nullptr);
    platform::RecordingAlerts alerts;
    iterated.buildClassifier(*data);
    EXPECT_TRUE(alerts.contains("Error in Iterated Classifier", "A base classifier has not been specified!"));
}

}  // namespace
}  // namespace norvatek
