#include "TextTestSupport.h"

#include "classifiers/framework/AbstractClassifier.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "text/SentimentAnalysis.h"
#include "text/TextClasses.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace norvatek::testing {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

// Rows of two string attributes and a nominal class.
std::shared_ptr<InstancesDataset> texts(const std::vector<std::tuple<std::string, std::string, double>>& rows) {
    auto data = InstancesDataset::create("docs", {Attr::string("title"), Attr::string("body"), Attr::nominal("class", {"pos", "neg"})});
    data->setClassIndex(2);
    for (const auto& [a, b, c] : rows) {
        const double ia = static_cast<double>(data->attributeIndex(0)->addStringValue(a));
        const double ib = b.empty() ? NAN : static_cast<double>(data->attributeIndex(1)->addStringValue(b));
        data->add(*Instance::make(1.0, {ia, ib, c}));
    }
    return data;
}

std::map<std::string, double> counted(SentimentAnalysis& model, const std::string& a, const std::string& b = "") {
    auto data = texts({{a, b, 0}});
    model.tokenizeInstance(*data->instance(0), false);
    std::map<std::string, double> out;
    for (const auto& [word, count] : model.m_inputVector()) out[word] = count.m_count;
    return out;
}

std::shared_ptr<SentimentAnalysis> sentimentLearner() {
    auto model = std::make_shared<SentimentAnalysis>();
    Strings options{"-lowercase", "-stoplist", "-word-freq"};
    model->setOptions(options);
    return model;
}

TEST(SentimentAnalysis, CountsOpinionWordsStocksAndIdioms) {
    using Counts = std::map<std::string, double>;
    auto model = sentimentLearner();
    EXPECT_EQ(counted(*model, "A good day, not bad at all"), (Counts{{"+POSITIVE+", 1}, {"-NEGATIVE-", 1}, {"bad", 1}, {"good", 1}}));
    EXPECT_EQ(counted(*model, "=good= go=od"), (Counts{{"+POSITIVE+", 1}, {"good", 1}}));
    EXPECT_EQ(counted(*model, "123 3rd ab"), Counts{});
    // Two string attributes of a row add up.
    EXPECT_EQ(counted(*model, "good", "good news"), (Counts{{"+POSITIVE+", 2}, {"good", 2}}));

    // Idioms: found inside longer words, cut out, counted once, in the running totals only.
    model = sentimentLearner();
    // The second "lie in" stays and is tokenized: "lie" is a negative word.
    EXPECT_EQ(counted(*model, "we lie inside, we lie in bed"), (Counts{{"-NEGATIVE-", 1}, {"lie", 1}}));
    EXPECT_EQ(model->m_totInputVector().at("lie in").m_count, 1.0);
    EXPECT_EQ(model->m_totInputVector().at("+POSITIVE+").m_count, 1.0);
    EXPECT_EQ(std::count(model->m_posVector().begin(), model->m_posVector().end(), "lie in"), 1);
    // Capitalised idioms are never found.
    EXPECT_EQ(counted(*model, "happy as larry"), (Counts{{"+POSITIVE+", 1}, {"happy", 1}}));
    EXPECT_EQ(model->m_totInputVector().count("happy as Larry"), 0u);
    // A cut maps through lower-casing that changes the length: "İ" lowers to two units.
    EXPECT_EQ(counted(*model, "\xC4\xB0\xC4\xB0 lie in good"), (Counts{{"+POSITIVE+", 1}, {"good", 1}}));
    // A cut joins new neighbours: taking "lie in" out of "at olie indds" leaves the negative idiom "at odds".
    EXPECT_EQ(counted(*model, "at olie indds"), Counts{});
    EXPECT_EQ(model->m_totInputVector().at("at odds").m_count, 1.0);
    EXPECT_EQ(model->m_negVector().back(), "at odds");

    // A stock key that is a lexicon word counts as stock.
    const auto stocks = SentimentAnalysis::stockKeys();
    const auto indices = SentimentAnalysis::indexKeys();
    EXPECT_TRUE(stocks.count("aapl"));
    SentimentAnalysis::setExchangeKeys({"good"}, {"nasdaq"});
    model = sentimentLearner();
    EXPECT_EQ(counted(*model, "good nasdaq"), (Counts{{"good", 1}, {"nasdaq", 1}}));
    EXPECT_EQ(model->m_stockVector(), Strings{"good"});
    EXPECT_EQ(model->m_MKTIndexVector(), Strings{"nasdaq"});
    EXPECT_EQ(model->m_totInputVector().at("*STOCK*").m_count, 1.0);
    SentimentAnalysis::setExchangeKeys(stocks, indices);
}

TEST(SentimentAnalysis, SettingsArchiveAndTraining) {
    registerTextClasses();
    platform::RecordingAlerts alerts;
    SentimentAnalysis fresh;
    EXPECT_TRUE(fresh.getUseWordFrequencies());
    fresh.setPoswords(std::nullopt);
    EXPECT_TRUE(alerts.contains("Positive Words File Error", "Please enter the path of the positive words"));
    fresh.setStemmer("porterstemmer");
    EXPECT_EQ(fresh.getStemmer().className(), "EmptyStemmer");

    auto model = sentimentLearner();
    model->buildClassifier(*texts({{"good great fine", "", 0}, {"good nice", "", 0}, {"bad awful", "", 1}}));
    EXPECT_EQ(model->m_probOfWordGivenClass()->at("0").at("+POSITIVE+").m_count, 6.0);  // 1 + 3 + 2
    const auto p = *model->distributionForInstance(*texts({{"good", "", NAN}})->instance(0));
    EXPECT_GT(p[0], p[1]);
    auto copy = AbstractClassifier::makeCopy(*model);
    ASSERT_EQ(copy->className(), "SentimentAnalysis");
    EXPECT_EQ(*copy->distributionForInstance(*texts({{"good", "", NAN}})->instance(0)), p);
    // A clone carries the model, the settings, the running totals and the word lists.
    auto clone = model->clone();
    EXPECT_EQ(clone->m_totInputVector().at("+POSITIVE+").m_count, 6.0);
    EXPECT_EQ(clone->m_posVector(), model->m_posVector());
    EXPECT_EQ(*clone->distributionForInstance(*texts({{"good", "", NAN}})->instance(0)), p);

    // An unreadable stop-word file: one alert, and the row counts nothing.
    const auto path = std::filesystem::temp_directory_path() / "sentiment_stopwords.txt";
    std::ofstream(path, std::ios::binary) << "bad\xff\n";
    auto unreadable = sentimentLearner();
    Strings withFile{"-stopwords " + path.string(), "-word-freq"};
    unreadable->setOptions(withFile);
    alerts.clear();
    EXPECT_EQ(counted(*unreadable, "good"), (std::map<std::string, double>{}));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Estimator Error");
    std::filesystem::remove(path);
}

TEST(SentimentAnalysis, Report) {
    EXPECT_EQ(*SentimentAnalysis().toString(), "Sentiment Analysis: No model built yet.\n");
    auto model = sentimentLearner();
    Strings options{"-lowercase", "-stoplist", "-word-freq", "-min-freq 1"};
    model->setOptions(options);
    // Class pos: 1 + 6 negative words, the Laplace 1 positive; class neg: 1 + 2 positive, the Laplace 1 negative.
    model->buildClassifier(*texts({{"bad awful terrible worse sad poor", "", 0}, {"good great", "", 1}}));
    const auto probe = texts({{"good bad", "", NAN}});
    const auto before = *model->distributionForInstance(*probe->instance(0));
    const auto report = *model->toString();
    EXPECT_EQ(*model->toString(), report);  // the model is not changed by its report
    EXPECT_EQ(*model->distributionForInstance(*probe->instance(0)), before);
    EXPECT_NE(report.find("neg        \t  1.000000\t  3.000000\t  0.500000\t        75\t\n"), std::string::npos) << report;
    EXPECT_NE(report.find("pos        \t  7.000000\t  1.000000\t -0.750000\t        13\t\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Sentiment score = ( 4.000000 - 8.000000) / (4.000000 + 8.000000) :\n"), std::string::npos);
    const auto& network = model->m_netDict()["Network"];
    EXPECT_EQ(network["neg"]["positive"].get<float>(), 3.0f);
    EXPECT_EQ(network["neg"]["positivity"].get<float>(), 75.0f);
    EXPECT_EQ(network["pos"]["NegativeNodes"].size(), 6u);  // each negative word counts 1 + 1 there
    EXPECT_EQ(network["neg"]["PositiveNodes"].size(), 2u);
    EXPECT_EQ(model->reportedClassMaps().at("0").count("+POSITIVE+"), 0u);
    EXPECT_EQ(model->m_probOfWordGivenClass()->at("0").count("+POSITIVE+"), 1u);

    // A saved model, a copy and a clone report the same opinion words per class (they once listed none,
    // where the original listed 6 and 2), and keep the running totals of the tag cloud.
    const auto restored = platform::copyByArchiving<SentimentAnalysis>(*model);
    const auto copied = AbstractClassifier::makeCopy(*model);
    const auto cloned = model->clone();
    const std::vector<std::pair<std::string, const SentimentAnalysis*>> copies{
        {"archive", restored.get()},
        {"copy", dynamic_cast<const SentimentAnalysis*>(copied.get())},
        {"clone", cloned.get()}};
    for (const auto& [how, copy] : copies) {
        SCOPED_TRACE(how);
        ASSERT_TRUE(copy);
        EXPECT_EQ(*copy->toString(), report);
        EXPECT_EQ(copy->m_netDict(), model->m_netDict());
        EXPECT_EQ(copy->m_posVector(), model->m_posVector());
        EXPECT_EQ(copy->m_negVector(), model->m_negVector());
        std::map<std::string, double> totals, original;
        for (const auto& [word, count] : copy->m_totInputVector()) totals[word] = count.m_count;
        for (const auto& [word, count] : model->m_totInputVector()) original[word] = count.m_count;
        EXPECT_EQ(totals, original);
    }

    // No tags at all.
    model = sentimentLearner();
    model->buildClassifier(*texts({{"plain words only", "", 0}}));
    EXPECT_NE(model->toString()->find("No positive or negative words found in input data."), std::string::npos);
    EXPECT_FALSE(model->m_netDict().contains("sentiment"));
}

}  // namespace
}  // namespace norvatek::testing
