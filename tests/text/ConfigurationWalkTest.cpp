// The word-vector filter in every configuration its class-valued options can take (each tokenizer and
// each stemmer the library registers) and in the settings that change its dictionary or its values, inside
// a filtered multinomial naive Bayes as the text panel runs it. Copies carry the filter's options and what
// its first batch fixed, so a saved model and the fold learners of a cross-validation predict as the
// original: a copy came back with the default options and no dictionary, answered the class prior for every
// document (alerting "No upper limit has been specified for range" on each), and a cross-validation gave
// the same result whatever the filter's options. A tokenizer or stemmer added later is walked without a
// new test.

#include "LocaleFree.h"
#include "TextTestSupport.h"
#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/framework/ConfigurationWalk.h"
#include "classifiers/framework/DataInvariants.h"
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/FilteredClassifier.h"
#include "filters/FilterCases.h"
#include "platform/Alert.h"
#include "text/ITokenizer.h"
#include "text/Stemmer.h"
#include "text/StringToWordVector.h"
#include "text/TextClasses.h"

#include <gtest/gtest.h>

#include <set>

namespace norvatek::testing {
namespace {

using Strings = std::vector<std::string>;

// The review corpus: a string attribute and the class.
std::shared_ptr<InstancesDataset> reviews() {
    auto data = InstancesDataset::create(
        "reviews", {AttributeProperties::string("text"), AttributeProperties::nominal("class", {"pos", "neg"})});
    data->setClassIndex(1);
    for (const auto& name : reviewNames()) {
        const double text = static_cast<double>(data->attributeIndex(0)->addStringValue(readWhole(fixturePath("reviews/" + name))));
        data->add(*Instance::make(1.0, {text, name.rfind("pos", 0) == 0 ? 0.0 : 1.0}));
    }
    return data;
}

std::shared_ptr<AbstractClassifier> wordLearner(const Strings& filterOptions) {
    auto filter = std::make_shared<StringToWordVector>();
    auto options = filterOptions;
    filter->setOptions(options);
    auto learner = std::make_shared<FilteredClassifier>();
    learner->setFilter(filter);
    learner->setClassifier(AbstractClassifier::forName("NaiveBayesMultinomial", {}));
    return learner;
}

}  // namespace

TEST(WordVectorConfigurations, EveryTokenizerStemmerAndSettingComesBack) {
    registerTextClasses();
    registerBayesClasses();
    const auto data = reviews();
    ASSERT_GT(data->numInstances(), 20);
    std::vector<Strings> configurations{{},
                                        {"-word-count", "-lowercase"},
                                        {"-word-keep 3"},
                                        {"-word-count", "-tft", "-idft"},
                                        {"-word-count", "-filter-type 1"},
                                        {"-lowercase", "-stoplist", "-min-freq 2"},
                                        {"-optimize", "-prefix w_"}};
    const auto tokenizers = registeredOf<ITokenizer>();
    const auto stemmers = registeredOf<Stemmer>();
    ASSERT_GE(tokenizers.size(), 4u);
    ASSERT_GE(stemmers.size(), 4u);
    for (const auto& tokenizer : tokenizers)
        configurations.push_back({"-lowercase", "-tokenizer " + tokenizer});
    for (const auto& stemmer : stemmers) configurations.push_back({"-lowercase", "-stemmer " + stemmer});
    for (const auto& options : configurations) {
        std::string name;
        for (const auto& o : options) name += o + " ";
        SCOPED_TRACE(name);
        expectConfigurationComesBack([&] { return wordLearner(options); }, *data);
    }
}

// Options given after the input format, as the command-style runs give them, filter as options given
// before it.
TEST(WordVectorConfigurations, OptionsGivenAfterTheInputFormatFilterAsOptionsGivenBefore) {
    registerTextClasses();
    const auto data = reviews();
    const auto rowsOf = [&](Filter& filter) {
        std::vector<std::vector<double>> rows;
        const auto out = Filter::useFilter(*data, filter);
        EXPECT_TRUE(out);
        if (out) {
            for (const auto& row : out->enumerateInstances()) rows.push_back(row->toDoubleArray());
        }
        return rows;
    };
    for (const Strings& given : {Strings{"-word-count", "-lowercase"}, Strings{"-word-keep 3"},
                                 Strings{"-lowercase", "-stoplist", "-min-freq 2"}}) {
        SCOPED_TRACE(given.front());
        platform::RecordingAlerts alerts;
        StringToWordVector before;
        auto options = given;
        before.setOptions(options);
        before.setInputFormat(*data);
        StringToWordVector after;
        after.setInputFormat(*data);
        options = given;
        after.setOptions(options);
        EXPECT_EQ(rowsOf(after), rowsOf(before));
        EXPECT_EQ(after.getOutputFormat()->numAttributes(), before.getOutputFormat()->numAttributes());
        EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    }
}

// Every filter of the text library, applied alone to the reviews: a row whose weight is not a number, infinite
// or below 0 is refused by name and leaves an archive that reads back (the word-vector filter took such a
// weight into its sums and its archive was refused), and rows of weight 0 change no other row's words.
TEST(WordVectorConfigurations, EveryTextFilterRefusesBadWeightsAndLeavesOutRowsOfWeightZero) {
    registerTextClasses();
    const auto data = reviews();
    long walked = 0;
    for (const auto& name : registeredOf<Filter>()) {
        const auto made = platform::ClassRegistry::createAs<Filter>(name);
        if (!std::dynamic_pointer_cast<StringToWordVector>(made)) continue;
        ++walked;
        for (const Strings& options : {Strings{}, Strings{"-word-count", "-tft", "-idft"}}) {
            SCOPED_TRACE(name + (options.empty() ? "" : " " + options.front()));
            const auto make = [&](const InstancesDataset& d) {
                auto filter = platform::ClassRegistry::createAs<Filter>(name);
                auto given = options;
                filter->setOptions(given);
                filter->setInputFormat(d);
                return filter;
            };
            expectFilterRefusesBadWeights(name, make, *data);
            expectFilterLeavesOutRowsOfWeightZero(name, make, *data);
        }
    }
    EXPECT_GE(walked, 1);
}

// The text learners on the reviews, as the text panel runs them: the same walk.
TEST(WordVectorConfigurations, EveryTextLearnerRepeatsAndComesBack) {
    registerTextClasses();
    registerBayesClasses();
    const auto data = reviews();
    const std::vector<std::pair<const char*, Strings>> cases{
        {"NaiveBayesMultinomialText", {}}, {"NaiveBayesMultinomialText", {"-lowercase", "-word-freq", "-normalize"}},
        {"SGDText", {}}, {"SGDText", {"-lowercase", "-S 7"}}, {"DMNBtext", {}}, {"DMNBtext", {"-word-count"}}};
    for (const auto& [name, options] : cases) {
        SCOPED_TRACE(name);
        expectConfigurationComesBack(
            [&] {
                auto learner = platform::ClassRegistry::createAs<AbstractClassifier>(name);
                auto given = options;
                learner->setOptions(given);
                return learner;
            },
            *data);
    }
}

// The report of a copy is the report of its original, before and after the original reported.
TEST(WordVectorConfigurations, ACopyReportsAsItsOriginal) {
    registerTextClasses();
    const auto data = reviews();
    platform::RecordingAlerts alerts;
    StringToWordVector filter;
    Strings options{"-lowercase", "-word-count"};
    filter.setOptions(options);
    filter.setInputFormat(*data);
    ASSERT_TRUE(Filter::useFilter(*data, filter));
    const auto before = platform::copyByArchiving(filter);
    const std::string report = filter.toString();
    EXPECT_NE(report.find("pos"), std::string::npos);
    EXPECT_EQ(before->toString(), report);
    EXPECT_EQ(platform::copyByArchiving(filter)->toString(), report);
}

// A cross-validation copies its learner for every fold: the filter's options decide the result.
TEST(WordVectorConfigurations, ACrossValidationFollowsTheFiltersOptions) {
    registerTextClasses();
    registerBayesClasses();
    const auto data = reviews();
    std::set<std::string> results;
    for (const Strings& options : {Strings{"-word-count", "-lowercase"}, Strings{}, Strings{"-word-keep 3"}}) {
        platform::RecordingAlerts alerts;
        platform::random::seed(5);
        auto learner = wordLearner(options);
        Evaluation evaluation;
        evaluation.evaluation(*data);
        ASSERT_TRUE(evaluation.crossValidateModel(*learner, *data, 5, nullptr));
        results.insert(testing::fixedText(evaluation.correct()) + " " +
                       testing::fixedText(evaluation.meanAbsoluteError()));
        EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    }
    EXPECT_EQ(results.size(), 3u);
}

}  // namespace norvatek::testing
