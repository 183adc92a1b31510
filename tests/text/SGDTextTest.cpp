#include "TextTestSupport.h"

#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"
#include "text/SGDText.h"
#include "text/TextClasses.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace norvatek::testing {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

// Documents (text, class index or NaN, weight): a string and a nominal class "neg"/"pos".
std::shared_ptr<InstancesDataset> sgdDocuments(const std::vector<std::tuple<std::string, double, double>>& rows) {
    auto data = InstancesDataset::create("docs", {Attr::string("text"), Attr::nominal("class", {"neg", "pos"})});
    data->setClassIndex(1);
    for (const auto& [t, c, w] : rows) {
        const double index = static_cast<double>(data->attributeIndex(0)->addStringValue(t));
        data->add(*Instance::make(w, {index, c}));
    }
    return data;
}

std::shared_ptr<SGDText> sgdLearner(Strings options) {
    auto model = std::make_shared<SGDText>();
    model->setOptions(options);
    return model;
}

// The fixture of make_sgd_text.py, in its file order.
std::shared_ptr<InstancesDataset> referenceRows(const nlohmann::json& reference) {
    std::vector<std::tuple<std::string, double, double>> rows;
    for (const auto& row : reference["rows"])
        rows.emplace_back(row[0].get<std::string>(), row[1].is_null() ? NAN : row[1].get<double>(), row[2].get<double>());
    return sgdDocuments(rows);
}

TEST(SGDText, MatchesReferenceOfTheRules) {
    const auto reference = nlohmann::json::parse(readWhole(fixturePath("sgd_text_reference.json")));
    auto data = referenceRows(reference);
    // The one shuffle of a build with seed 7 puts the rows in this order (the reference trains in it).
    platform::random::seed(7);
    auto shuffled = data->copy();
    shuffled->randomize();
    std::vector<std::string> order;
    for (long r = 0; r < shuffled->numInstances(); ++r) order.push_back(*shuffled->instance(r)->stringValueIndex(0));
    ASSERT_EQ(order, reference["order"].get<Strings>());

    for (const auto& [key, options] : reference["cases"].items()) {
        auto given = options["options"].get<Strings>();
        given.push_back("-S 7");
        auto model = sgdLearner(given);
        model->buildClassifier(*data);
        const auto dictionary = *model->getDictionary();
        ASSERT_EQ(dictionary.size(), options["dictionary"].size()) << key;
        for (const auto& [word, entry] : options["dictionary"].items()) {
            ASSERT_TRUE(dictionary.count(word)) << key << " " << word;
            EXPECT_NEAR(dictionary.at(word).m_count, entry[0].get<double>(), 1e-12) << key << " " << word;
            EXPECT_NEAR(dictionary.at(word).m_weight, entry[1].get<double>(), 1e-12) << key << " " << word;
        }
        EXPECT_NEAR(model->bias(), options["bias"].get<double>(), 1e-12) << key;
        for (long r = 0; r < data->numInstances(); ++r) {
            const auto p = *model->distributionForInstance(*data->instance(r));
            const auto expected = options["distributions"][static_cast<std::size_t>(r)].get<std::vector<double>>();
            EXPECT_NEAR(p[0], expected[0], 1e-12) << key << " row " << r;
            EXPECT_NEAR(p[1], expected[1], 1e-12) << key << " row " << r;
        }
    }
}

TEST(SGDText, TheSeedOptionSeedsTheShuffle) {
    // Whatever the process-wide generator holds, one seed option gives one model; another seed another order.
    const auto reference = nlohmann::json::parse(readWhole(fixturePath("sgd_text_reference.json")));
    auto data = referenceRows(reference);
    auto build = [&](std::uint64_t processSeed, const std::string& seedOption) {
        platform::random::seed(processSeed);
        auto model = sgdLearner({"-epochs 1", seedOption});
        model->buildClassifier(*data);
        std::vector<double> weights{model->bias()};
        const auto dictionary = *model->getDictionary();
        for (const auto& [word, entry] : dictionary) weights.push_back(entry.m_weight);
        return weights;
    };
    const auto first = build(11, "-S 5");
    EXPECT_EQ(build(12345, "-S 5"), first);
    EXPECT_NE(build(11, "-S 6"), first);
    // One learner built twice on the same rows gives the model of the first build (its bias carried over,
    // so that the text panel's second run of a split gave another model).
    auto model = sgdLearner({"-epochs 2", "-S 5"});
    const auto weightsOf = [&] {
        model->buildClassifier(*data);
        std::vector<double> weights{model->bias()};
        const auto dictionary = *model->getDictionary();
        for (const auto& [word, entry] : dictionary) weights.push_back(entry.m_weight);
        return weights;
    };
    const auto once = weightsOf();
    EXPECT_EQ(weightsOf(), once);
}

TEST(SGDText, RulesOfOneUpdate) {
    // Log loss, z = 0: (0.5, 0.5); codes 2 to 4 answer 0 or 1.
    auto data = sgdDocuments({{"zulu", NAN, 1}});
    for (long code : {1, 2, 3, 4}) {
        auto model = sgdLearner({"-loss-function " + std::to_string(code)});
        EXPECT_EQ(*model->distributionForInstance(*data->instance(0)),
                  code == 1 ? (std::vector<double>{0.5, 0.5}) : (std::vector<double>{1, 0})) << code;
        model->setBias(0.5);
        if (code != 1) {
            EXPECT_EQ(*model->distributionForInstance(*data->instance(0)), (std::vector<double>{0, 1}));
        }
    }
    // A missing class changes nothing; with 0 epochs the model holds no words and scores with the bias.
    auto model = sgdLearner({"-epochs 0"});
    model->buildClassifier(*sgdDocuments({{"alpha bravo", 0, 1}, {"alpha", 1, 1}}));
    EXPECT_EQ(model->getDictionarySize(), 0);
    EXPECT_EQ(*model->distributionForInstance(*data->instance(0)), (std::vector<double>{1, 0}));
    const double t = model->m_tField();
    model->updateClassifier(*sgdDocuments({{"alpha", NAN, 1}})->instance(0));
    EXPECT_EQ(model->m_tField(), t);
    // A word met once in each of two rows is pruned at the end (count 2 < 3); short and digit tokens never count.
    platform::random::seed(1);
    model = sgdLearner({"-epochs 1"});
    model->buildClassifier(*sgdDocuments({{"charlie delta ab 12345", 0, 1}, {"charlie delta", 1, 1}, {"delta", 1, 1}}));
    EXPECT_EQ(model->getDictionary()->count("charlie"), 0u);
    EXPECT_EQ(model->getDictionary()->count("delta"), 1u);
    EXPECT_EQ(model->getDictionary()->size(), 1u);
}

// The classifier scores one class against one other: it trained on a class of three values (every later value
// counted as the second) and of one, and answered two-entry distributions. Such a class is refused, naming its
// values; the model is left untrained.
TEST(SGDText, AClassOfOtherThanTwoValuesIsRefused) {
    for (const std::vector<std::string>& labels : {std::vector<std::string>{"neg", "pos", "other"},
                                                   std::vector<std::string>{"only"}}) {
        SCOPED_TRACE(labels.size());
        auto data = InstancesDataset::create("docs", {Attr::string("text"), Attr::nominal("class", labels)});
        data->setClassIndex(1);
        for (const auto& [t, c] : std::vector<std::pair<std::string, double>>{{"alpha bravo", 0}, {"charlie delta", 0}}) {
            const double index = static_cast<double>(data->attributeIndex(0)->addStringValue(t));
            data->add(*Instance::make(1.0, {index, c}));
        }
        platform::RecordingAlerts alerts;
        auto model = sgdLearner({});
        model->buildClassifier(*data);
        EXPECT_TRUE(model->trainingFailed());
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "SGD Text Error");
        EXPECT_EQ(alerts.last().informativeText, "SGDText learns a nominal class of two values; the class \"class\" has " +
                                                     std::to_string(labels.size()) + " values.");
        EXPECT_EQ(model->getDictionarySize(), 0);
    }
}

TEST(SGDText, OptionsReportArchiveAndAggregation) {
    registerTextClasses();
    platform::RecordingAlerts alerts;
    auto model = sgdLearner({});
    auto options = model->getOptions();
    EXPECT_EQ(Strings(options.begin(), options.begin() + 11),
              (Strings{"-loss-function 0", "-learning-rate 0.010000", "-lambda 0.000100", "-epochs 30", "-prune-rate 0",
                       "-min-freq 3.000000", "-min-coeff 0.001000", "-norm 1.000000", "-lnorm 2.000000",
                       "-tokenizer WordTokenizer", "-stemmer EmptyStemmer"}));
    EXPECT_TRUE(alerts.empty());
    model = sgdLearner({"-loss-function 4", "-stemmer PorterStemmer", "-output-debug-info"});
    EXPECT_FALSE(alerts.contains("Conflicting Options Found!"));
    EXPECT_EQ(model->m_lossField(), 4);
    EXPECT_EQ(model->getStemmer().className(), "PorterStemmer");

    // Report: loss code 3 reports log loss; words in dictionary order; the bias last.
    platform::random::seed(3);
    model = sgdLearner({"-loss-function 3", "-epochs 2", "-min-freq 1"});
    auto data = sgdDocuments({{"echo foxtrot", 0, 1}, {"golf", 1, 1}});
    model->buildClassifier(*data);
    // Coefficients written by doubleToString (width 12, 4 decimals), each word followed by its count.
    const auto report = *model->toString();
    EXPECT_EQ(report, "Stochastic Gradient Descent (SGD) Text:\n\nLoss function: Log loss (logistic regression)\n\n"
                      "Dictionary size: 3\n\nclass = \n\n"
                      "        0.9824 echo1.000000\n"
                      " +      0.9824 foxtrot1.000000\n"
                      " +      1.0054 golf1.000000\n"
                      " -      0.0122");
    EXPECT_EQ(*SGDText().toString(), "Stochastic Gradient Descent(SGD) Text: No model built yet.\n");

    // A copy (through the archive) keeps counts and coefficients and scores as its source, calibration too.
    auto copy = std::dynamic_pointer_cast<SGDText>(AbstractClassifier::makeCopy(*model));
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy->toString(), report);
    EXPECT_EQ(*copy->distributionForInstance(*data->instance(0)), *model->distributionForInstance(*data->instance(0)));
    platform::random::seed(3);
    auto calibrated = sgdLearner({"-output-probs", "-epochs 3", "-min-freq 1"});
    calibrated->buildClassifier(*data);
    const auto probabilities = *calibrated->distributionForInstance(*data->instance(0));
    EXPECT_GT(probabilities[0], 0.0);
    EXPECT_LT(probabilities[0], 1.0);
    auto calibratedCopy = std::dynamic_pointer_cast<SGDText>(AbstractClassifier::makeCopy(*calibrated));
    EXPECT_EQ(*calibratedCopy->distributionForInstance(*data->instance(0)), probabilities);
    // Calibration on without a calibration model: the hinge answer.
    auto late = sgdLearner({"-min-freq 1"});
    late->setOutputProbsForSVM(true);
    late->updateClassifier(*data->instance(0));
    const auto hinge = *late->distributionForInstance(*data->instance(0));
    EXPECT_TRUE(hinge == (std::vector<double>{1, 0}) || hinge == (std::vector<double>{0, 1}));

    // Aggregation: sums, then the mean over the models at finalization.
    alerts.clear();
    auto other = std::dynamic_pointer_cast<SGDText>(AbstractClassifier::makeCopy(*model));
    other->setBias(model->bias() + 1.0);
    const auto before = *model->getDictionary();
    ASSERT_TRUE(model->aggregate(*other));
    model->finalizeAggregation();
    EXPECT_NEAR(model->getDictionary()->at("echo").m_weight, before.at("echo").m_weight, 1e-15);
    EXPECT_NEAR(model->bias(), other->bias() - 0.5, 1e-15);
    model->finalizeAggregation();
    EXPECT_FALSE(SGDText().aggregate(*other));
    EXPECT_EQ(alerts.count(), 2u);
    EXPECT_TRUE(alerts.contains("SGD Text Error", "Unable to finalize aggregation - haven't seen any models to aggregate"));
    EXPECT_TRUE(alerts.contains("SGD Text Error", "No model built yet, can't aggregate"));
}

}  // namespace
}  // namespace norvatek::testing
