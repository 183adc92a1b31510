#include "TextTestSupport.h"

#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/TextClasses.h"
#include "text/WordTokenizer.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace norvatek::testing {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;
using Rows = std::vector<std::tuple<std::string, double, double>>;

// Documents (text, class index or NaN, weight): a number, a string and a nominal class "A"/"B".
std::shared_ptr<InstancesDataset> documents(const Rows& rows, Strings labels = {"A", "B"}) {
    auto data = InstancesDataset::create("docs", {Attr::numeric("n"), Attr::string("text"), Attr::nominal("class", labels)});
    data->setClassIndex(2);
    for (const auto& [t, c, w] : rows) {
        const double index = static_cast<double>(data->attributeIndex(1)->addStringValue(t));
        data->add(*Instance::make(w, {7.0, index, c}));
    }
    return data;
}

// A learner after setOptions with these options.
std::shared_ptr<NaiveBayesMultinomialText> learner(Strings options = {"-lowercase", "-stoplist"}) {
    auto model = std::make_shared<NaiveBayesMultinomialText>();
    model->setOptions(options);
    return model;
}

std::vector<double> classify(NaiveBayesMultinomialText& model, const std::string& text) {
    auto data = documents({{text, NAN, 1}});
    return *model.distributionForInstance(*data->instance(0));
}

double countOf(const NaiveBayesMultinomialText& model, long k, const std::string& word) {
    const auto& dictionary = model.m_probOfWordGivenClass()->at(NaiveBayesMultinomialText::classKey(k));
    const auto it = dictionary.find(word);
    return it == dictionary.end() ? -1 : it->second.m_count;
}

TEST(NaiveBayesMultinomialText, CountingPruningAndClassification) {
    // Three rows of A, one of B; "apple" in two A rows: 3 in A, pruned from B (1 < 3), B's total one lower.
    auto model = learner();
    model->buildClassifier(*documents({{"apple pie", 0, 1}, {"apple tart", 0, 1}, {"plum", 0, 1}, {"cherry", 1, 1}}));
    EXPECT_EQ(countOf(*model, 0, "apple"), 3.0);
    EXPECT_EQ(countOf(*model, 1, "apple"), -1.0);
    EXPECT_EQ(model->m_wordsPerClassField()->at(0), 3.0);
    EXPECT_EQ(model->m_wordsPerClassField()->at(1), 0.0);
    // Unknown words: the normalised class counts 4 and 2.
    auto p = classify(*model, "zebra quartz");
    EXPECT_NEAR(p[0], 2.0 / 3, 1e-15);
    EXPECT_NEAR(p[1], 1.0 / 3, 1e-15);
    // "apple": ln 4 + ln 3 - ln 3 against ln 2 + ln 1 (B has no word total).
    p = classify(*model, "apple");
    EXPECT_NEAR(p[0], 4.0 / 6, 1e-15);
    // Classifying adds to the running totals.
    EXPECT_EQ(model->m_totInputVector().at("apple").m_count, 3.0);

    // Digits only and too short: no words; presence against frequencies; weights.
    struct Case {
        Strings options;
        std::string text;
        double weight;
        double expected;  // count of "kiwi" in A after training (-1: absent)
    };
    for (const auto& c : std::vector<Case>{{{"-min-freq 0"}, "12345 ab", 1, -1},
                                           {{"-min-freq 0"}, "kiwi kiwi kiwi kiwi kiwi", 2, 2},
                                           {{"-min-freq 0", "-word-freq"}, "kiwi kiwi kiwi kiwi kiwi", 2, 11},
                                           {{"-min-freq 0", "-normalize"}, "kiwi lime pear fig", 1, 1.5},
                                           // Rows are scaled to the norm: four words of length 2 give 2 / 2 each.
                                           {{"-min-freq 0", "-normalize", "-norm 2"}, "kiwi lime pear fig", 1, 2}}) {
        auto m = learner(c.options);
        m->buildClassifier(*documents({{c.text, 0, c.weight}}));
        EXPECT_EQ(countOf(*m, 0, "kiwi"), c.expected) << c.text;
        if (c.text == "12345 ab") {
            EXPECT_TRUE(m->m_probOfWordGivenClass()->at("0").empty());
        }
    }

    // Periodic pruning at rate 2: after rows 2 and 4; a row without class does not advance the count.
    auto periodic = learner({"-prune-rate 2"});
    periodic->buildClassifier(*documents({{"melon", 0, 1}, {"grape", 0, 1}, {"skip", NAN, 1}, {"grape", 0, 1},
                                          {"grape melon", 0, 1}, {"grape", 0, 1}}));
    EXPECT_EQ(countOf(*periodic, 0, "melon"), -1.0);  // pruned after row 2 and again after row 4
    EXPECT_EQ(countOf(*periodic, 0, "grape"), 4.0);
    EXPECT_EQ(periodic->m_tField(), 6.0);
    auto unpruned = learner({});
    unpruned->buildClassifier(*documents({{"melon", 0, 1}, {"grape", 0, 1}, {"grape melon", 0, 1}}));
    EXPECT_EQ(countOf(*unpruned, 0, "melon"), 3.0);

    // Without a tokenizer only the class counts grow.
    NaiveBayesMultinomialText bare;
    bare.buildClassifier(*documents({{"apple", 0, 1}, {"apple", 0, 1}, {"apple", 0, 1}}));
    EXPECT_TRUE(bare.m_probOfWordGivenClass()->at("0").empty());
    EXPECT_EQ(bare.m_probOfClassField()->at(0), 4.0);
}

TEST(NaiveBayesMultinomialText, MatchesMultinomialNaiveBayesOnReviews) {
    // Probabilities from make_nb_text.py (scikit-learn MultinomialNB, alpha 1, class prior (1 + n_c)/(K + N)).
    const auto reference = nlohmann::json::parse(readWhole(fixturePath("reviews_nb_text.json")));
    auto data = documents({}, {"pos", "neg"});
    const auto files = reference["files"].get<Strings>();
    const auto classes = reference["classes"].get<std::vector<int>>();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const double index = static_cast<double>(data->attributeIndex(1)->addStringValue(readWhole(fixturePath("reviews/" + files[i]))));
        data->add(*Instance::make(1.0, {0.0, index, static_cast<double>(classes[i])}));
    }
    for (const auto& [key, options] : std::vector<std::pair<std::string, Strings>>{
             {"presence", {"-lowercase", "-min-freq 1"}}, {"counts", {"-lowercase", "-min-freq 1", "-word-freq"}}}) {
        auto model = learner(options);
        model->buildClassifier(*data);
        for (long r = 0; r < data->numInstances(); ++r) {
            const auto p = *model->distributionForInstance(*data->instance(r));
            const auto expected = reference[key][static_cast<std::size_t>(r)].get<std::vector<double>>();
            EXPECT_NEAR(p[0], expected[0], 1e-12) << key << " " << files[static_cast<std::size_t>(r)];
            EXPECT_NEAR(p[1], expected[1], 1e-12) << key << " " << files[static_cast<std::size_t>(r)];
        }
    }
}

TEST(NaiveBayesMultinomialText, Options) {
    platform::RecordingAlerts alerts;
    auto model = learner({});
    EXPECT_FALSE(model->getLowercaseTokens());
    EXPECT_FALSE(model->getUseStopList());
    EXPECT_EQ(model->getStopwords(), model->bigDataSupportURL());
    auto options = model->getOptions();
    ASSERT_EQ(options.size(), 6u);
    EXPECT_EQ(Strings(options.begin(), options.begin() + 4),
              (Strings{"-prune-rate 0", "-min-freq 3.000000", "-norm 1.000000", "-lnorm 2.000000"}));
    EXPECT_EQ(options[4].rfind("-tokenizer WordTokenizer", 0), 0u);
    EXPECT_EQ(options[5], "-stemmer EmptyStemmer");

    model = learner({"-lnorm 3", "-min-freq 2.5", "-stemmer PorterStemmer", "-tokenizer AlphabetTokenizer",
                     "-output-debug-info"});
    EXPECT_EQ(model->getLNorm(), 3.0);
    EXPECT_EQ(model->getNorm(), 1.0);
    EXPECT_EQ(model->getMinWordFrequency(), 2.0);
    EXPECT_EQ(model->getStemmer().className(), "PorterStemmer");
    EXPECT_EQ(model->getTokenizer()->className(), "WordTokenizer");
    EXPECT_EQ(model->getOptions().back(), "-output-debug-info");
    EXPECT_FALSE(alerts.contains("Conflicting Options Found!"));
    EXPECT_EQ(learner({"-stemmer Porter"})->getStemmer().className(), "EmptyStemmer");

    // An existing stop-word file switches the stop list on and replaces the built-in words.
    const auto path = std::filesystem::temp_directory_path() / "nb_text_stopwords.txt";
    std::ofstream(path) << "# mine\nbanana\n";
    model = learner({"-stopwords file://" + path.string()});
    EXPECT_TRUE(model->getUseStopList());
    options = model->getOptions();
    EXPECT_NE(std::find(options.begin(), options.end(), "-stopwords file://" + path.string()), options.end());
    model->buildClassifier(*documents({{"banana banana the the the", 0, 1}, {"banana the", 0, 1}}));
    EXPECT_EQ(countOf(*model, 0, "banana"), -1.0);
    EXPECT_EQ(countOf(*model, 0, "the"), 3.0);
    // An unreadable one: one alert, the row gives no words but its class count.
    std::ofstream(path, std::ios::binary) << "bad\xff\n";
    alerts.clear();
    model = learner({"-stopwords " + path.string()});
    model->buildClassifier(*documents({{"cherry cherry", 0, 1}, {"cherry", 0, 1}, {"cherry", 0, 1}}));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Estimator Error");
    EXPECT_EQ(countOf(*model, 0, "cherry"), 3.0);  // the first row counted no words
    EXPECT_EQ(model->m_probOfClassField()->at(0), 4.0);
    std::filesystem::remove(path);
}

TEST(NaiveBayesMultinomialText, ReportArchiveAndCopies) {
    registerTextClasses();
    EXPECT_EQ(*NaiveBayesMultinomialText().toString(), "NaiveBayesMultinomialText: No model built yet.\n");
    auto model = learner({"-min-freq 1"});
    model->buildClassifier(*documents({{"red green blue", 0, 1}, {"red red green blue", 1, 1.5}, {"red", 0, 1}}));
    EXPECT_EQ(*model->toString(),
              "Dictionary size: 6\n\n"
              "The independent probability of a class\n--------------------------------------\n"
              "A\t 3\nB\t 2.5\n"
              "\nThe frequency of a word given the class\n-----------------------------------------\n"
              "\t         A\t         B\t\n"
              "blue\t  7.389056\t  7.389056\tblue\n"
              "green\t  7.389056\t  7.389056\tgreen\n"
              "red\t 20.085537\t  7.389056\tred\n"
              "blue\t  7.389056\t  7.389056\tblue\n"
              "green\t  7.389056\t  7.389056\tgreen\n"
              "red\t 20.085537\t  7.389056\tred\n");

    // Archive: fractional settings kept, header and totals carried, so the decoded model classifies alike.
    model->setMinWordFrequency(2.5);
    model->setNorm(0.5);
    auto decoded = platform::copyByArchiving(*model);
    EXPECT_EQ(decoded->getMinWordFrequency(), 2.5);
    EXPECT_EQ(decoded->getNorm(), 0.5);
    EXPECT_EQ(classify(*decoded, "red blue"), classify(*model, "red blue"));
    // Archives holding these two as whole numbers read as doubles.
    auto tree = platform::KeyedArchiver::archivedTree(*model);
    tree["$objects"][0]["MinWordP"] = 2;
    tree["$objects"][0]["Norm"] = 0;
    const auto fromIntegers = std::dynamic_pointer_cast<NaiveBayesMultinomialText>(platform::KeyedUnarchiver(tree).decodeTopObject());
    ASSERT_TRUE(fromIntegers);
    EXPECT_EQ(fromIntegers->getMinWordFrequency(), 2.0);
    EXPECT_EQ(fromIntegers->getNorm(), 0.0);
    auto copy = std::dynamic_pointer_cast<NaiveBayesMultinomialText>(AbstractClassifier::makeCopy(*model));
    ASSERT_TRUE(copy);
    EXPECT_EQ(classify(*copy, "green"), classify(*model, "green"));
    // Deep: training the copy leaves the source alone.
    copy->updateClassifier(*documents({{"green green", 1, 1}})->instance(0));
    EXPECT_EQ(countOf(*model, 1, "green"), 2.0);
    EXPECT_EQ(countOf(*copy, 1, "green"), 3.0);

    // Untrained: the framework's alert.
    platform::RecordingAlerts alerts;
    NaiveBayesMultinomialText untrained;
    untrained.classifyInstance(*documents({{"red", NAN, 1}})->instance(0));
    EXPECT_TRUE(alerts.contains("Classifier Error", "Null distribution predicted!!"));
}

TEST(NaiveBayesMultinomialText, Aggregation) {
    platform::RecordingAlerts alerts;
    // Two models trained on separate headers with the same class attribute merge.
    auto first = learner({"-min-freq 1"});
    first->buildClassifier(*documents({{"alpha beta", 0, 1}, {"gamma", 1, 1}}));
    auto second = learner({"-min-freq 1"});
    second->buildClassifier(*documents({{"alpha", 0, 1}, {"delta", 1, 2}}));
    ASSERT_TRUE(first->aggregate(*second));
    EXPECT_EQ(*first->m_probOfClassField(), (std::vector<double>{4, 5}));
    EXPECT_EQ(countOf(*first, 0, "alpha"), 4.0);  // 2 + 2
    EXPECT_EQ(countOf(*first, 0, "delta"), 1.0);
    // Totals recomputed from the merged dictionaries: A holds alpha 4, beta 2, gamma 1, delta 1.
    EXPECT_EQ(first->m_wordsPerClassField()->at(0), 8.0);
    EXPECT_EQ(first->m_numModelsField(), 1);

    auto other = learner({"-min-freq 1"});
    other->buildClassifier(*documents({{"alpha", 0, 1}}, {"A", "C"}));
    EXPECT_FALSE(first->aggregate(*other));
    EXPECT_FALSE(NaiveBayesMultinomialText().aggregate(*second));
    NaiveBayesMultinomialText().finalizeAggregation();
    first->finalizeAggregation();
    EXPECT_FALSE(first->aggregate(*second));
    EXPECT_EQ(alerts.count(), 4u);
    EXPECT_TRUE(alerts.contains("Estimator Error", "Can't aggregate - class attribute in data headers does not match"));
    EXPECT_TRUE(alerts.contains("Estimator Error", "No model built yet, can't aggregate"));
    EXPECT_TRUE(alerts.contains("Estimator Error", "Unable to finalize aggregation - haven't seen any models to aggregate"));
    EXPECT_TRUE(alerts.contains("Estimator Error", "Can't aggregate further - model has already been aggregated and finalized"));
}

}  // namespace
}  // namespace norvatek::testing
