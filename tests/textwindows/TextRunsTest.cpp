// The text panel's loading, model choice, runs and files end to end on the review corpus (a folder with
// the sub-folders pos and neg): the folder becomes a text dataset, the word-vector run equals the filter
// run alone, the classifier runs equal the evaluation run alone, the word selection, the saved output, and
// the refusals.

#include "ReportMask.h"
#include "textwindows/TextWindowFixture.h"

#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "filters/Filter.h"
#include "platform/NotificationCenter.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "text/DMNBtext.h"
#include "text/SGDText.h"
#include "text/StringToWordVector.h"
#include "textwindows/Messages.h"
#include "workspace/DynamicStatisticsController.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using namespace norvatek;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

namespace fs = std::filesystem;

const fs::path kReviews = fs::path(NORVATEK_FIXTURES_DIR) / "text" / "reviews";

class TextRunsTest : public norvatek::testing::TextWindowFixture {
protected:
    void SetUp() override {
        TextWindowFixture::SetUp();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, textwindow::kTextDataLoaded, [this](const platform::Notification&) { ++m_posts; });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        TextWindowFixture::TearDown();
    }
    // A panel whose open panels choose `m_folder` and `m_file` and whose save panel answers `m_saveTo`.
    std::unique_ptr<TextProcessController> panel() {
        TextPanelServices services;
        services.chooseFolder = [this] { return OpenPanelResult{OpenPanelResult::Outcome::Chosen, m_folder}; };
        services.chooseFile = [this] { return OpenPanelResult{OpenPanelResult::Outcome::Chosen, m_file}; };
        services.saveFile = [this] { return m_saveTo; };
        auto p = std::make_unique<TextProcessController>(std::move(services));
        p->awakeFromNib();
        return p;
    }
    // The corpus read as the text dataset, as "Open Folder" and "Create Data" do.
    std::unique_ptr<TextProcessController> loadedCorpus() {
        m_folder = kReviews.string();
        auto p = panel();
        p->openTextDirectory();
        p->processDirectory();
        return p;
    }
    static void choose(TextProcessController& p, const char* popUp, const char* title) {
        ASSERT_TRUE(p.control(popUp).selectTitle(title)) << title;
    }
    std::unique_ptr<TextProcessController> wordVectors() {
        auto p = loadedCorpus();
        choose(*p, "textToWordAnagramsModel", "String To Word Vector");
        p->chooseTextToWordModel();
        p->processText();
        return p;
    }

    int m_posts = 0;
    std::string m_folder, m_file;
    std::optional<std::string> m_saveTo;
};

}  // namespace

TEST_F(TextRunsTest, TheCorpusFolderBecomesATextDatasetWithItsClasses) {
    auto p = loadedCorpus();
    const auto data = TextProcessController::getModelData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data, TextProcessController::rawTextData());
    EXPECT_EQ(data->numInstances(), 40);
    const auto classAttribute = data->attributeName("__class__");
    ASSERT_TRUE(classAttribute);
    EXPECT_EQ(classAttribute->numValues(), 2);
    EXPECT_EQ(m_posts, 1);
    EXPECT_TRUE(alerts().contains(textwindow::kDirectoryOpenedTitle));
    EXPECT_TRUE(alerts().contains(textwindow::kDataCreatedTitle, textwindow::kDataCreatedText));
    EXPECT_EQ(p->control("wordToKeepField").text, "300");
    EXPECT_TRUE(p->control("textToWordAnagramsModel").enabled);
    EXPECT_THAT(p->optionsDirectory(),
                ::testing::ElementsAre("-dir file://" + kReviews.string(), "-charset UTF8"));
    // The output view shows the texts just read.
    EXPECT_THAT(p->outputText(), StartsWith("\n\n============================================\n@dataset reviews\n\n"));
    EXPECT_THAT(p->outputText(),
                HasSubstr("\n@data\n\"This is the worst coffee-maker. It\u2019s slow noisy and unreliable in 2012?!\",neg\n"));

    // Choosing the dependent variable prepares the classifier chosen in the pop-up.
    p->control("dependentVariablePopUp").selectTitle("__class__");
    p->selectDependent();
    EXPECT_TRUE(p->control("runClassifierButton").enabled);
    EXPECT_EQ(std::count(p->browserRows().begin(), p->browserRows().end(), "__class__"), 0);
}

TEST_F(TextRunsTest, CreateDataKeepsTheClassChosenForTheRuns) {
    auto p = loadedCorpus();
    EXPECT_EQ(p->control("dependentVariablePopUp").selectedTitle(), "__class__");
    // The workspace adopts the text dataset and tells every window: the class stays chosen.
    WorkspaceServices services;
    services.textModelData = [] { return TextProcessController::getModelData(); };
    DynamicStatisticsController workspace(std::move(services));
    workspace.textDataLoaded();
    EXPECT_EQ(p->control("dependentVariablePopUp").selectedTitle(), "__class__");

    // A sentiment run straight away.
    alerts().clear();
    choose(*p, "textToWordAnagramsModel", "Sentiment Analysis");
    p->chooseTextToWordModel();
    p->control("validationMatrix").selected = 1;
    p->processText();
    EXPECT_FALSE(alerts().contains(textwindow::kMissingDependentTitle));
    EXPECT_TRUE(alerts().contains(textwindow::kSentimentDoneTitle, textwindow::kSentimentDoneText));
}

TEST_F(TextRunsTest, LoadingRefusalsKeepTheEarlierDataset) {
    // One sub-folder only.
    writeFile(root() / "one" / "pos" / "a.txt", "good");
    m_folder = (root() / "one").string();
    auto p = panel();
    p->openTextDirectory();
    EXPECT_TRUE(alerts().contains(textwindow::kDirectoryErrorTitle, textwindow::kTwoSubfoldersText));

    // Create Data on a folder that gives no dataset: an alert, no notification, nothing replaced.
    auto earlier = loadedCorpus();
    const auto dataset = TextProcessController::getModelData();
    const int posts = m_posts;
    p->control("directory").text = (root() / "missing").string();
    p->processDirectory();
    EXPECT_EQ(m_posts, posts);
    EXPECT_EQ(TextProcessController::getModelData(), dataset);
    EXPECT_TRUE(alerts().contains(textwindow::kNoDatasetTitle, textwindow::kNoDatasetText));

    // Two sub-folders without text files: the folder is taken, but Create Data says there is no text.
    fs::create_directories(root() / "empty" / "pos");
    fs::create_directories(root() / "empty" / "neg");
    m_folder = (root() / "empty").string();
    p->openTextDirectory();
    EXPECT_TRUE(alerts().contains(textwindow::kDirectoryOpenedTitle));
    alerts().clear();
    p->processDirectory();
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, textwindow::kNoDatasetTitle);
    EXPECT_EQ(alerts().last().informativeText,
              "The sub-folders of " + m_folder +
                  " hold no text files: there is no text to process. Choose a "
                  "folder whose sub-folders hold the texts of each class.");
    EXPECT_EQ(m_posts, posts);
    EXPECT_EQ(TextProcessController::getModelData(), dataset);

    // A document that cannot be read as text refuses Create Data once, naming the file (a second alert said
    // to choose a folder), and the earlier dataset stays.
    writeFile(root() / "binary" / "pos" / "a.txt", std::string("ab\0cd", 5));
    writeFile(root() / "binary" / "neg" / "b.txt", "fine");
    m_folder = (root() / "binary").string();
    p->openTextDirectory();
    alerts().clear();
    p->processDirectory();
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().informativeText, "The document " + (root() / "binary" / "pos" / "a.txt").string() +
                                                   " cannot be read as text: it holds a NUL byte, as binary data does.");
    EXPECT_EQ(m_posts, posts);
    EXPECT_EQ(TextProcessController::getModelData(), dataset);

    // A text file that does not read keeps the earlier dataset too.
    m_file = (root() / "broken.zorid").string();
    writeFile(m_file, "@dataset d\n@variable a numeric\n@data\n1,2\n");
    p->openTextFile();
    EXPECT_EQ(TextProcessController::getModelData(), dataset);
    EXPECT_TRUE(alerts().contains(textwindow::kMissingModelDataBangTitle, textwindow::kUnreadableTextFileText));
}

TEST_F(TextRunsTest, WordVectorsEqualTheFilterRunAlone) {
    auto p = wordVectors();
    const auto vectors = TextProcessController::getModelData();
    ASSERT_TRUE(vectors);
    EXPECT_NE(vectors, TextProcessController::rawTextData());
    EXPECT_EQ(p->m_Instances(), vectors);
    ASSERT_TRUE(vectors->attributeName("__class__"));
    EXPECT_EQ(vectors->classIndex(), vectors->attributeName("__class__")->index());
    EXPECT_TRUE(alerts().contains(textwindow::kWordVectorDoneTitle));
    EXPECT_FALSE(p->outputText().empty());

    // The same options through the filter alone give the same rows, normalisation included.
    StringToWordVector filter;
    auto options = p->optionsWord();
    EXPECT_THAT(options, ::testing::Contains("-normalize"));
    filter.setOptions(options);
    filter.setInputFormat(*TextProcessController::rawTextData());
    const auto alone = Filter::useFilter(*TextProcessController::rawTextData(), filter);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->toString(), vectors->toString());
    EXPECT_THAT(p->outputText(), ::testing::EndsWith(filter.toString()));
    EXPECT_THAT(p->outputText(), StartsWith(p->tagCloud().header));
    // The table shows the word vectors.
    EXPECT_EQ(p->modelData()->rowCount(), 40u);
    EXPECT_TRUE(p->control("wordsSelectionOptions").enabled);
}

TEST_F(TextRunsTest, ClassifierReportsEqualTheEvaluationRunAlone) {
    auto p = wordVectors();
    const auto vectors = TextProcessController::getModelData();
    choose(*p, "dependentVariablePopUp", "__class__");
    for (const char* model : {"Stochastic Gradient Descent", "Discriminative Multinomial Naive Bayes"}) {
        SCOPED_TRACE(model);
        choose(*p, "textProcessingModel", model);
        p->chooseModel();
        // Row 1: no validation, the predictions on the training rows.
        p->control("validationMatrix").selected = 1;
        // The learners shuffle their rows with the process-wide generator: both runs start from one seed.
        platform::random::seed(7);
        p->processClassifier();
        ASSERT_THAT(p->outputText(), HasSubstr("=== Predictions on training data ==="));
        EXPECT_FALSE(alerts().contains("Conflicting Options Found!")) << "the learner took its own options";
        ASSERT_THAT(p->outputText(), HasSubstr("Estimation Statistics for: " +
                                               std::string(model[0] == 'S' ? "SGDText" : "DMNBtext")));
        const auto options = p->optionsWord();
        std::string alone;
        if (std::string(model) == "Stochastic Gradient Descent") {
            SGDText learner;
            auto own = textoptions::sgdOptions(p->controls());
            learner.setOptions(own);
            platform::random::seed(7);
            alone = learner.runClassifier(learner, vectors, options);
        } else {
            DMNBtext learner;
            auto own = textoptions::dmnbOptions(p->controls());
            learner.setOptions(own);
            platform::random::seed(7);
            alone = learner.runClassifier(learner, vectors, options);
        }
        EXPECT_EQ(norvatek::testing::maskMeasured(p->outputText()), norvatek::testing::maskMeasured(alone));
    }
}

TEST_F(TextRunsTest, LearnerRunsSelectionAndSave) {
    auto p = loadedCorpus();
    choose(*p, "dependentVariablePopUp", "__class__");
    for (const char* model : {"Naive Bayes Multinomial Text", "Sentiment Analysis"}) {
        SCOPED_TRACE(model);
        choose(*p, "textToWordAnagramsModel", model);
        p->chooseTextToWordModel();
        p->control("validationMatrix").selected = 1;
        p->processText();
        EXPECT_FALSE(p->outputText().empty());
    }
    EXPECT_TRUE(alerts().contains(textwindow::kSentimentDoneTitle, textwindow::kSentimentDoneText));
    EXPECT_FALSE(p->m_PosVector().empty()) << "the scorer's lists are copied for the clouds";
    EXPECT_EQ(p->control("wordToKeepField").text, "3000");

    // Info Gain with Ranker on the word vectors: the first rows of the ranking.
    auto w = wordVectors();
    choose(*w, "dependentVariablePopUp", "__class__");
    AttributeSelectionSettings settings;
    settings.evaluatorModel = "Info Gain Attribute";
    settings.searchAlgorithm = "Ranker";
    settings.threshold = -1.7976931348623157e308;
    settings.numberSelectAttributes = -1;
    w->services().optionsWindowSettings = [settings] { return std::optional(settings); };
    platform::NotificationCenter::defaultCenter().post(textwindow::kTextModelsNotification);
    EXPECT_TRUE(w->control("attributeSelectionButton").enabled);
    w->control("maxSelectedAttributes").text = "5";
    const int application = 0;  // the main window's application controller
    w->appControl = &application;
    w->selectAttributes();
    EXPECT_THAT(w->outputText(), StartsWith("%Attribute Selection Results: \n%+++++++++++++\n\n"));
    // The line says the selection has finished (it was left blank, with no word).
    EXPECT_EQ(platform::currentStatusMessage(),
              platform::stringWithFormat(textwindow::kTextRunFinishedStatus, textwindow::kWordSelection));
    const std::string selection = w->outputText();
    const auto data = selection.find("%Data with words or n-grams in the order of selection \n");
    ASSERT_NE(data, std::string::npos);
    // The first five rows of the ranking, then the class.
    long variables = 0;
    for (auto at = selection.find("\n@variable", data); at != std::string::npos; at = selection.find("\n@variable", at + 1))
        ++variables;
    EXPECT_EQ(variables, 6);
    EXPECT_THAT(selection.substr(data), HasSubstr("@variable __class__"));

    // Save: the output view with the dataset of the chosen variables, read back whole.
    m_saveTo = (root() / "saved.txt").string();
    const std::string before = w->outputText();
    w->saveModel();
    const std::string saved = readFile(*m_saveTo);
    EXPECT_THAT(saved, StartsWith("%OutPut\n%+++++++++++++\n\n" + before +
                                  "%String To Word Vector Transformed Dataset\n%+++++++++++++\n\n@dataset"));
    EXPECT_EQ(saved, w->outputText());
    EXPECT_EQ(platform::currentStatusMessage(), "Output and data saved to " + *m_saveTo);

    // Without the application-controller reference the selection runs with the driver's defaults.
    w->appControl = nullptr;
    w->selectAttributes();
    EXPECT_THAT(w->outputText(), HasSubstr("CFS Subset Evaluator"));
    EXPECT_THAT(w->outputText(), HasSubstr("Greedy Stepwise"));
    EXPECT_THAT(w->outputText(), Not(HasSubstr("Information Gain")));
}

TEST_F(TextRunsTest, SourceDataReadsUtf8Files) {
    const std::string path = (root() / "rows.txt").string();
    writeFile(path, "name,value\ncaf\xc3\xa9,1\n");
    TextProcessController p;
    p.loadSegmentationData(std::make_shared<RowTable>(), path);
    p.openSavedModel();
    EXPECT_EQ(p.outputText(), "%ORIGINAL DATASET\n%+++++++++++++\n\nname,value\ncaf\xc3\xa9,1\n");
}

TEST_F(TextRunsTest, StoppedRunsSaySoAndChangeNothing) {
    auto p = loadedCorpus();
    const auto raw = TextProcessController::getModelData();
    const int posts = m_posts;
    alerts().clear();
    // The stop button, pressed as soon as a run lets the interface handle its events (which it does at
    // most every 50 ms: the pauses make sure the first poll of each run gets there).
    const auto previous = platform::setResponsivenessHook([] { platform::requestStop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    choose(*p, "textToWordAnagramsModel", "String To Word Vector");
    p->chooseTextToWordModel();
    p->processText();
    EXPECT_EQ(platform::currentStatusMessage(), textwindow::kTextRunStoppedStatus);
    EXPECT_EQ(TextProcessController::getModelData(), raw);
    EXPECT_EQ(m_posts, posts);
    EXPECT_FALSE(alerts().contains(textwindow::kWordVectorDoneTitle));

    platform::setResponsivenessHook(previous);
    p->processText();
    const auto vectors = TextProcessController::getModelData();
    ASSERT_NE(vectors, raw);
    const std::string shown = vectors->toString();
    platform::setResponsivenessHook([] { platform::requestStop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    choose(*p, "dependentVariablePopUp", "__class__");
    choose(*p, "textProcessingModel", "Stochastic Gradient Descent");
    p->chooseModel();
    p->processClassifier();
    platform::setResponsivenessHook(previous);
    EXPECT_EQ(platform::currentStatusMessage(), textwindow::kTextRunStoppedStatus);
    EXPECT_EQ(p->m_Instances(), vectors);
    EXPECT_EQ(vectors->toString(), shown);
}

// Texts of which none has a label leave nothing to learn: the text learners' runs and the classifiers on the
// word vectors end with the evaluation's one alert and claim nothing. The text learners went on to draw their
// clouds and said "executed successfully" after the refusal.
TEST_F(TextRunsTest, TextsWithoutALabelEndTheRunWithOneAlert) {
    const auto unlabel = [](InstancesDataset& data) {
        const long c = data.attributeName("__class__")->index();
        for (const auto& row : data.enumerateInstances()) row->setMissing(c);
    };
    auto p = loadedCorpus();
    choose(*p, "dependentVariablePopUp", "__class__");
    unlabel(*TextProcessController::rawTextData());
    for (const char* model : {"Naive Bayes Multinomial Text", "Sentiment Analysis"}) {
        SCOPED_TRACE(model);
        alerts().clear();
        choose(*p, "textToWordAnagramsModel", model);
        p->chooseTextToWordModel();
        p->processText();
        ASSERT_EQ(alerts().count(), 1u) << alerts().last().title;
        EXPECT_EQ(alerts().last().title, "Evaluation Error");
        EXPECT_THAT(alerts().last().informativeText, HasSubstr("The class \"__class__\" is missing in every row"));
        EXPECT_EQ(p->outputText(), "");
    }

    auto w = wordVectors();
    choose(*w, "dependentVariablePopUp", "__class__");
    unlabel(*w->m_Instances());
    alerts().clear();
    choose(*w, "textProcessingModel", "Naive Bayes Multinomial");
    w->chooseModel();
    w->processClassifier();
    ASSERT_EQ(alerts().count(), 1u) << alerts().last().title;
    EXPECT_EQ(alerts().last().title, "Evaluation Error");
    EXPECT_THAT(alerts().last().informativeText, HasSubstr("The class \"__class__\" is missing in every row"));
}

TEST_F(TextRunsTest, RunsRefuseWrongInput) {
    auto p = wordVectors();
    // No dependent variable: every classifier says so before anything runs.
    for (const char* model : {"Stochastic Gradient Descent", "Naive Bayes Multinomial"}) {
        alerts().clear();
        choose(*p, "textProcessingModel", model);
        p->chooseModel();
        p->control("dependentVariablePopUp").selected = -1;
        p->processClassifier();
        EXPECT_TRUE(alerts().contains(textwindow::kMissingDependentTitle, textwindow::kDependentText)) << model;
    }

    // A number field that holds other text: one alert names the field, and the run ends with the data as it
    // was.
    alerts().clear();
    const auto vectors = TextProcessController::getModelData();
    p->control("pruneRateField").text = "12abc";
    EXPECT_NO_THROW(p->processText());
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Not a Number");
    EXPECT_THAT(alerts().last().informativeText, HasSubstr("\"Prune rate\" needs a number"));
    EXPECT_EQ(TextProcessController::getModelData(), vectors);
    EXPECT_EQ(platform::currentStatusMessage(), "");
    p->control("pruneRateField").text = "";

    // An unknown classifier.
    p->control("textProcessingModel").items.push_back("Support Vectors");
    p->control("textProcessingModel").selectTitle("Support Vectors");
    p->chooseModel();
    EXPECT_TRUE(alerts().contains(textwindow::kNotImplementedTitle, textwindow::kNotImplementedText));

    // A folder chosen as stop-word file stays in the control after the alert.
    m_file = root().string();
    auto q = panel();
    q->loadOwnStopWords();
    EXPECT_TRUE(alerts().contains(textwindow::kMissingStopWordsTitle, textwindow::kMissingStopWordsText));
    EXPECT_EQ(q->control("stopWordsControl").text, root().string());
}

TEST_F(TextRunsTest, GradientDescentNeedsABinaryClass) {
    m_file = (root() / "three.zorid").string();
    writeFile(m_file, "@dataset three\n@variable w numeric\n@variable tone {a,b,c}\n@data\n"
                      "1,a\n2,b\n3,c\n4,a\n5,b\n6,c\n");
    auto p = panel();
    p->openTextFile();
    ASSERT_TRUE(p->m_Instances());
    choose(*p, "textProcessingModel", "Stochastic Gradient Descent");
    p->chooseModel();
    p->control("dependentVariablePopUp").selectTitle("tone");
    p->processClassifier();
    EXPECT_TRUE(alerts().contains(textwindow::kWrongDependentTitle, textwindow::kSgdDependentText));
    // The other two accept three classes.
    alerts().clear();
    choose(*p, "textProcessingModel", "Discriminative Multinomial Naive Bayes");
    p->chooseModel();
    p->control("dependentVariablePopUp").selectTitle("tone");
    alerts().scriptAnswer(1);  // "Cancel" at the capability question
    p->processClassifier();
    EXPECT_FALSE(alerts().contains(textwindow::kWrongDependentTitle));
    EXPECT_TRUE(alerts().contains(textwindow::kCapabilityCheckTitle));
}

TEST_F(TextRunsTest, SubsetsKeepDoublesAndTheClass) {
    AttributeList list;
    list.push_back(AttributeProperties::numeric("a"));
    list.push_back(AttributeProperties::numeric("b"));
    list.push_back(AttributeProperties::nominal("label", {"x", "y"}));
    auto data = InstancesDataset::create("d", list);
    data->setClassIndex(2);
    data->add(*Instance::make(2.5, {0.1, 7, 1}));
    TextProcessController::setClassModelData(data);
    TextProcessController p;
    const auto subset = p.newStructure({"b", "a", "missing"});
    ASSERT_TRUE(subset);
    ASSERT_EQ(subset->numAttributes(), 3);
    EXPECT_EQ(subset->attributeIndex(0)->name(), "b");
    EXPECT_EQ(subset->attributeIndex(2)->name(), "label");
    EXPECT_EQ(subset->classIndex(), 2);
    EXPECT_EQ(subset->instance(0)->valueIndex(1), 0.1) << "no rounding through single precision";
    EXPECT_EQ(subset->instance(0)->weight(), 2.5);
}

TEST_F(TextRunsTest, RowTextsDecodeTheirMarkers) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {{"say ~~hi~~", "say \"hi\""},
                          {"it~s", "it's"},
                          {"~~~", "\"'"},
                          {"aNnNb", "a\nb"},
                          {"plain", "plain"}};
    for (const auto& k : cases) EXPECT_EQ(TextProcessController::decodeRowText(k.stored), k.shown) << k.stored;
}

TEST_F(TextRunsTest, TagCloudSizesFallWithTheRankAndTagsFollowWordOrder) {
    // Every word that occurs at all: the small corpus then has more words than the larger limits.
    auto p = loadedCorpus();
    choose(*p, "textToWordAnagramsModel", "String To Word Vector");
    p->chooseTextToWordModel();
    p->control("minFrequencyField").text = "1";
    p->processText();
    const long words = static_cast<long>(p->m_DictionaryOfWords().size());
    ASSERT_GT(words, 50);
    const auto tagAtRank = [&](long rank) {
        const auto& tags = p->tagCloud().tags;
        return *std::find_if(tags.begin(), tags.end(), [rank](const TagRecord& t) { return t.index == rank; });
    };
    struct Case {
        const char* limit;
        long tags;
        std::vector<std::pair<long, int>> rankAndSize;
    };
    const Case cases[] = {
        {"3", 3, {{0, 34}, {1, 30}, {2, 26}}},
        {"50", 50, {{0, 34}, {7, 30}, {48, 10}, {49, 34}}},
        {"0", 0, {}},
        {"", 0, {}},
        {"400", std::min(words, 300L), {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.limit);
        p->control("wordToKeepField").text = k.limit;
        p->createTagCloud();
        const auto& cloud = p->tagCloud();
        EXPECT_EQ(static_cast<long>(cloud.tags.size()), k.tags);
        for (const auto& [rank, size] : k.rankAndSize) EXPECT_EQ(TagCloudText::fontSize(tagAtRank(rank).bucket), size);
        EXPECT_TRUE(std::is_sorted(cloud.tags.begin(), cloud.tags.end(),
                                   [](const TagRecord& a, const TagRecord& b) { return a.tagname < b.tagname; }));
        EXPECT_THAT(cloud.header, HasSubstr(std::string("top ") + (*k.limit ? k.limit : "0") + " Tags"));
        EXPECT_THAT(p->outputText(), StartsWith(cloud.header));
    }
    // Counts fall with the rank, and the colours run through the seven by rank.
    p->control("wordToKeepField").text = "20";
    p->createTagCloud();
    EXPECT_GE(tagAtRank(0).tagCount, tagAtRank(19).tagCount);
    EXPECT_EQ(p->tagCloud().colorIndex(tagAtRank(8)), 1);
}

TEST_F(TextRunsTest, SentimentTagsShowEveryWordInItsGroupColour) {
    auto p = loadedCorpus();
    choose(*p, "dependentVariablePopUp", "__class__");
    choose(*p, "textToWordAnagramsModel", "Sentiment Analysis");
    p->chooseTextToWordModel();
    p->control("validationMatrix").selected = 1;
    p->processText();
    p->control("wordToKeepField").text = "0";
    p->createTagCloud();
    const auto& cloud = p->tagCloud();
    EXPECT_EQ(cloud.tags.size(), p->m_DictionaryOfWords().size());
    EXPECT_FALSE(cloud.tags.empty());
    EXPECT_THAT(cloud.header, HasSubstr("Sentiment Words and Tags Cloud"));
    const auto positive = std::find_if(cloud.tags.begin(), cloud.tags.end(),
                                       [](const TagRecord& t) { return t.sentiment == 0; });
    ASSERT_NE(positive, cloud.tags.end());
    EXPECT_EQ(cloud.colorIndex(*positive), 0);  // green
    for (const auto& tag : cloud.tags) EXPECT_NE(tag.tagname, "+POSITIVE+");
}

TEST_F(TextRunsTest, TheWorkspaceAdoptsTheWordVectors) {
    WorkspaceServices services;
    services.textModelData = [] { return TextProcessController::getModelData(); };
    DynamicStatisticsController workspace(std::move(services));
    auto p = wordVectors();
    const auto vectors = TextProcessController::getModelData();
    EXPECT_EQ(DynamicStatisticsController::getZoridInstances(), vectors);
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 40u);
}
