// The text learners keep their counts in arrays indexed by word number and show ordered word maps as
// views. These tests train them on the review corpus under options that reach every path (presence and
// frequencies, normalising, weights, periodic pruning, stemming, three classes, a row without class,
// updates after the build, merging of models) and compare everything they show - the report, the archived
// word tables, the running totals, the probabilities to the last bit - with the transcript the learners
// wrote when each of them kept one ordered map per class (text_learner_transcripts.txt). To write the
// transcript anew: NORVATEK_WRITE_TRANSCRIPTS=1 text_tests --gtest_filter='TextLearnerTranscripts.*'.

#include "TextTestSupport.h"

#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/KeyedArchive.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/SGDText.h"
#include "text/SentimentAnalysis.h"
#include "text/TextClasses.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <fmt/format.h>

namespace norvatek::testing {
namespace {

using Attr = AttributeProperties;
using Strings = std::vector<std::string>;

// Some of the reviews, classes cycling through three labels (SGD: two), weights cycling through 1, 0.3 and 2.7 (sums that depend on their order),
// the fifth row without class; then a few texts of their own.
std::shared_ptr<InstancesDataset> corpus(long classes) {
    Strings labels = {"pos", "neg", "mixed"};
    labels.resize(static_cast<std::size_t>(classes));
    auto data = InstancesDataset::create("docs", {Attr::numeric("n"), Attr::string("text"), Attr::nominal("class", labels)});
    data->setClassIndex(2);
    Strings names;
    for (const auto& name : reviewNames())
        if (name.find('0') != std::string::npos || name.find('5') != std::string::npos) names.push_back(name);
    const double weights[] = {1.0, 0.3, 2.7};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const double index = static_cast<double>(data->attributeIndex(1)->addStringValue(readWhole(fixturePath("reviews/" + names[i]))));
        const double c = i == 4 ? NAN : static_cast<double>(i % static_cast<std::size_t>(classes));
        data->add(*Instance::make(weights[i % 3], {static_cast<double>(i), index, c}));
    }
    for (const std::string text : {"Zebra quartz zebra - a wholly unseen text!", "good good good movie, bad plot",
                                   "Élan, naïve café, Straße; ÉLAN again"}) {
        const double index = static_cast<double>(data->attributeIndex(1)->addStringValue(text));
        data->add(*Instance::make(1.0, {0.0, index, 0.0}));
    }
    return data;
}

std::string number(double v) { return fmt::format("{:.17g}", v); }

std::string words(const WordCountMap& map, bool withWeights) {
    std::string out;
    for (const auto& [word, count] : map)
        out += word + "=" + number(count.m_count) + (withWeights ? "/" + number(count.m_weight) : "") + " ";
    return out + "\n";
}

std::string distributions(Classifier& model, const InstancesDataset& data) {
    std::string out;
    for (long r = 0; r < data.numInstances(); ++r) {
        const auto p = model.distributionForInstance(*data.instance(r));
        if (!p) return out + "none\n";
        for (const double v : *p) out += number(v) + " ";
        out += "\n";
    }
    return out;
}

// The archive without the parts that name memory (object numbers stay, as they count objects).
std::string archived(const platform::Codable& model, const Strings& keys) {
    const auto tree = platform::KeyedArchiver::archivedTree(model);
    std::string out;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& node) {
        if (node.is_object()) {
            for (const auto& [key, value] : node.items()) {
                if (std::find(keys.begin(), keys.end(), key) != keys.end()) out += key + ": " + value.dump() + "\n";
                visit(value);
            }
        } else if (node.is_array()) {
            for (const auto& value : node) visit(value);
        }
    };
    visit(tree);
    return out;
}

template <class Learner>
std::shared_ptr<Learner> trained(const Strings& options, const InstancesDataset& data) {
    auto model = std::make_shared<Learner>();
    Strings copy = options;
    model->setOptions(copy);
    model->buildClassifier(data);
    return model;
}

// A model's report, its archived tables (`keys`, none for a decoded model) and its distributions for the
// rows. The rows are classified first: classifying fills the lists of words met that the sentiment report
// shows, so the parts are taken in this order, not as one expression whose operands each compiler may
// evaluate in another order.
template <class Learner>
std::string shown(Learner& model, const InstancesDataset& data, const Strings& keys) {
    const std::string probabilities = distributions(model, data);
    const std::string tables = keys.empty() ? std::string() : archived(model, keys);
    return *model.toString() + tables + probabilities;
}

template <class Learner>
std::string bayesTranscript(const Strings& options) {
    const auto data = corpus(3);
    std::string out = "== " + Learner().className() + " " + Utilities::joinOptions(options) + "\n";
    const Strings keys = {"ProbOfWordGivenClass", "ProbOfClass", "WordsPerClass"};
    auto model = trained<Learner>(options, *data);
    out += shown(*model, *data, keys);
    out += "totals " + words(model->m_totInputVector(), false);
    // Rows added after the build, then a merge with a model of the first half.
    model->updateClassifier(*data->instance(0));
    model->updateClassifier(*data->instance(data->numInstances() - 1));
    out += shown(*model, *data, keys);
    auto half = InstancesDataset::createFrom(*data, 0);
    for (long r = 0; r < data->numInstances() / 2; ++r) half->add(*data->instance(r));
    auto other = trained<Learner>(options, *half);
    if (model->aggregate(*other)) {
        model->finalizeAggregation();
        out += shown(*model, *data, keys);
    }
    // A decoded model answers as its source.
    const auto tree = platform::KeyedArchiver::archivedTree(*model);
    auto decoded = std::dynamic_pointer_cast<Learner>(platform::KeyedUnarchiver(tree).decodeTopObject());
    out += shown(*decoded, *data, {});
    return out;
}

std::string sgdTranscript(const Strings& options) {
    const auto data = corpus(2);
    std::string out = "== SGDText " + Utilities::joinOptions(options) + "\n";
    auto model = trained<SGDText>(options, *data);
    out += *model->toString() + words(*model->getDictionary(), true) + "bias " + number(model->bias()) + "\n";
    out += distributions(*model, *data);
    model->updateClassifier(*data->instance(1));
    out += words(*model->getDictionary(), true) + distributions(*model, *data);
    auto other = trained<SGDText>(options, *data);
    if (model->aggregate(*other)) {
        model->finalizeAggregation();
        const std::string probabilities = distributions(*model, *data);
        out += *model->toString() + words(*model->getDictionary(), true) + probabilities;
    }
    const auto tree = platform::KeyedArchiver::archivedTree(*model);
    auto decoded = std::dynamic_pointer_cast<SGDText>(platform::KeyedUnarchiver(tree).decodeTopObject());
    out += shown(*decoded, *data, {});
    // The same object built again under other cleaning settings cleans the tokens anew.
    model->setLowercaseTokens(!model->getLowercaseTokens());
    model->setStemmer("LovinsStemmer");
    model->buildClassifier(*data);
    out += shown(*model, *data, {});
    // Settings changed after the build apply to the rows classified next.
    model->setLowercaseTokens(!model->getLowercaseTokens());
    model->setStemmer("PorterStemmer");
    out += distributions(*model, *data);
    return out;
}

std::string transcript() {
    std::string out;
    for (const Strings& options : std::vector<Strings>{{"-lowercase", "-stoplist"},
                                                       {"-min-freq 1", "-word-freq"},
                                                       {"-lowercase", "-word-freq", "-normalize", "-norm 2", "-lnorm 1", "-min-freq 2"},
                                                       {"-prune-rate 4", "-min-freq 2", "-stemmer PorterStemmer"}})
        out += bayesTranscript<NaiveBayesMultinomialText>(options);
    out += bayesTranscript<SentimentAnalysis>({"-lowercase", "-min-freq 1"});
    for (const Strings& options : std::vector<Strings>{{"-epochs 5", "-min-freq 1", "-S 3"},
                                                       {"-epochs 4", "-loss-function 1", "-word-freq", "-normalize", "-S 2"},
                                                       {"-epochs 3", "-prune-rate 6", "-min-freq 2", "-lowercase", "-output-probs"},
                                                       {"-epochs 2", "-min-freq 1", "-stemmer PorterStemmer", "-S 5"}})
        out += sgdTranscript(options);
    return out;
}

TEST(TextLearnerTranscripts, ModelsAndProbabilitiesAsWithOrderedMaps) {
    registerTextClasses();
    const std::string path = fixturePath("text_learner_transcripts.txt");
    const std::string text = transcript();
    if (std::getenv("NORVATEK_WRITE_TRANSCRIPTS")) {
        std::ofstream(path, std::ios::binary) << text;
        GTEST_SKIP() << "wrote " << path;
    }
    const std::string expected = readWhole(path);
    ASSERT_FALSE(expected.empty());
    // Line by line, so that a difference shows where it starts.
    std::istringstream a(text), b(expected);
    std::string lineA, lineB;
    for (long line = 1; std::getline(b, lineB); ++line) {
        ASSERT_TRUE(std::getline(a, lineA)) << "transcript ends before line " << line;
        ASSERT_EQ(lineA, lineB) << "line " << line;
    }
    EXPECT_FALSE(std::getline(a, lineA)) << "transcript longer than expected";
}

}  // namespace
}  // namespace norvatek::testing
