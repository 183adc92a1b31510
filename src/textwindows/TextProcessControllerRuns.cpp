// The text-analytics panel's loading, model choice, runs and files: the text file and text folder loaders,
// the word-vector filter and the text learner runs, the classifiers of word-vector data, the word
// selection, and the stop-word, save and source-data operations.

#include "attributeselection/AttributeSelection_cmd.h"
#include "attributeselection/BestFirst.h"
#include "attributeselection/CfsSubsetEval.h"
#include "attributeselection/CorrelationAttributeEval.h"
#include "attributeselection/GainRatioAttributeEval.h"
#include "attributeselection/GreedyStepwise.h"
#include "attributeselection/InfoGainAttributeEval.h"
#include "attributeselection/OneRattributeEval.h"
#include "attributeselection/PrincipalComponents.h"
#include "attributeselection/Ranker.h"
#include "attributeselection/ReliefFAttributeEval.h"
#include "classifiers/bayes/NaiveBayesMultinomial.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/io/TextDirectoryConverter.h"
#include "data/io/ZoridLoader.h"
#include "data/options/OptionValues.h"
#include "filters/Filter.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "text/DMNBtext.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/SGDText.h"
#include "text/SentimentValence.h"
#include "text/StringToWordVector.h"
#include "text/TextUnits.h"
#include "text/WordTokenizer.h"
#include "textwindows/FieldNumbers.h"
#include "textwindows/Messages.h"
#include "textwindows/TextProcessController.h"
#include "workspace/WorkspaceCsvReader.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <regex>
#include <set>

namespace norvatek {
namespace {

using namespace textwindow;
namespace fs = std::filesystem;

bool isFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error) && !fs::is_directory(path, error);
}

// Tells the workspace to adopt the text module's dataset (there is nothing to adopt without one).
void postTextDataLoaded() {
    if (TextProcessController::getModelData())
        platform::NotificationCenter::defaultCenter().post(kTextDataLoaded);
}

// The class attribute named `title` of `dataset` when it is nominal with at least `minValues` values (and
// at most `maxValues`).
bool nominalClass(const InstancesDataset& dataset, const std::string& title, long minValues, long maxValues) {
    const auto attribute = dataset.attributeName(title);
    return attribute && attribute->isNominal() && attribute->numValues() >= minValues &&
           attribute->numValues() <= maxValues;
}

// Starts the indicator, asks the layout question and shows the open panel: the chosen entry, or none after
// "Cancel" (the indicator stopped, a cancelled panel said so).
std::optional<OpenPanelResult> askThenChoose(const char* title, const char* text,
                                             const std::function<OpenPanelResult()>& chooser) {
    platform::startProgress();
    if (platform::alert(title, text, {"Ok", "Cancel"}) != 0) {
        platform::stopProgress();
        return std::nullopt;
    }
    OpenPanelResult chosen = chooser ? chooser() : OpenPanelResult{OpenPanelResult::Outcome::Cancelled, {}};
    if (chosen.outcome != OpenPanelResult::Outcome::Chosen) {
        platform::alert(kCancelTitle, kCancelText);
        platform::stopProgress();
        return std::nullopt;
    }
    return chosen;
}

std::vector<std::string> utf8Words(const std::vector<std::u16string>& words) {
    std::vector<std::string> out;
    out.reserve(words.size());
    for (const auto& word : words) out.push_back(fromUnits(word));
    return out;
}

}  // namespace

// ---- Helpers -------------------------------------------------------------------------------------------------

std::optional<std::string> TextProcessController::dependentTitle() const {
    std::string title = m_controls.at("dependentVariablePopUp").selectedTitle();
    if (title.empty()) return std::nullopt;
    return title;
}

void TextProcessController::setWordVectorDefaults() {
    for (const char* name : {"wordToKeepField", "pruneRateField", "minFrequencyField", "prefixField",
                             "normalizationPopUp", "stemmerPopUp"})
        control(name).enabled = true;
    control("wordToKeepField").text = "300";
    control("pruneRateField").text = "10";
    control("minFrequencyField").text = "5";
    control("prefixField").text.clear();
    control("normalizationPopUp").selectTitle("Normalize All Data");
    control("stemmerPopUp").selectTitle("Lovins");
    control("learningRateField").text = "0.01";
    control("regularizationRateField").text = "0.0001";
}

// ---- Loading -------------------------------------------------------------------------------------------------

void TextProcessController::openTextFile() {
    const auto chosen = askThenChoose(kOpenTextFileTitle, kOpenTextFileText, m_services.chooseFile);
    if (!chosen) return;
    if (!isFile(chosen->path)) {
        platform::alert(kMissingModelDataBangTitle, kMissingTextFileText, {"Ok", "Cancel"});
        platform::stopProgress();
        return;
    }
    std::shared_ptr<InstancesDataset> dataset;
    {
        platform::StopScope running;
        platform::setMessage(platform::stringWithFormat(kTextRunStatus, "reading the text file"));
        try {
            ZoridLoader loader;
            loader.setSourceFile(chosen->path);
            dataset = loader.getDataSet();
        } catch (const platform::StopRequestedError&) {
            platform::clearMessage(kTextRunStoppedStatus);
            return;
        } catch (const NorvatekError&) {
            // The reader has shown its own alert; the alert below says the load was abandoned.
            dataset = nullptr;
        }
        platform::clearMessage("");
    }
    // A file that does not read leaves the data loaded before in place.
    if (!dataset) {
        platform::alert(kMissingModelDataBangTitle, kUnreadableTextFileText, {"Cancel"});
        platform::stopProgress();
        return;
    }
    m_instances = dataset;
    setClassModelData(dataset);
    setRawTextData(dataset);
    clearOutput();
    loadData();
    postTextDataLoaded();

    for (const char* name : {"directoryButton", "openTextFileButton", "processDirectoryButton", "runClassifierButton",
                             "attributeSelectionButton", "wordsSelectionOptions", "outputProbButton",
                             "lossFunctionPopUp", "textProcessingModel"})
        control(name).enabled = false;
    for (const char* name :
         {"saveFileButton", "clearEditButton", "refreshTableButton", "stopWordsControl", "variablePatternField",
          "patternGoButton", "characterSetField", "debugButton", "fileNameButton", "retainAttributeButton",
          "wordCountButton", "TFTransformButton", "IDFTransformButton", "lowerCaseButton", "ignoreStopListButton",
          "optimizeCountButton", "textToWordAnagramsModel", "processTextButton", "iterationsPopUp", "tokenizerPopUp",
          "minGramField", "maxGramField", "rangeField"})
        control(name).enabled = true;
    setWordVectorDefaults();
    auto& dependent = control("dependentVariablePopUp");
    dependent.fill(m_allVariableNames);
    dependent.enabled = true;
    const auto& names = m_keyPathAttributes;
    if (std::find(names.begin(), names.end(), kTextClassName) != names.end()) dependent.selectTitle(kTextClassName);
    platform::stopProgress();
    notifyControls();
    platform::alert(kDataReadyTitle, kDataReadyText);
    control("textProcessingModel").selected = 0;
    notifyControls();
}

void TextProcessController::openTextDirectory() {
    const auto picked = askThenChoose(kValenceLayoutTitle, kDirectoryLayoutText, m_services.chooseFolder);
    if (!picked) return;
    const OpenPanelResult& chosen = *picked;
    control("directory").text = chosen.path;
    notifyControls();
    std::error_code error;
    if (chosen.path.size() < 2) {
        platform::alert(kDirectoryErrorTitle, kDirectoryEmptyText);
        platform::stopProgress();
        return;
    }
    if (!fs::exists(chosen.path, error)) {
        platform::stopProgress();
        return;
    }
    if (!fs::is_directory(chosen.path, error)) {
        platform::alert(kDirectoryErrorTitle, kDirectoryEmptyText);
        platform::stopProgress();
        return;
    }
    long folders = 0;
    for (const auto& entry : fs::directory_iterator(chosen.path, error))
        if (entry.is_directory(error)) ++folders;
    if (folders < 2) {
        platform::alert(kDirectoryErrorTitle, kTwoSubfoldersText);
        platform::stopProgress();
        return;
    }
    for (const char* name : {"saveFileButton", "directoryButton", "processDirectoryButton", "debugButton",
                             "characterSetField", "fileNameButton", "retainAttributeButton"})
        control(name).enabled = true;
    control("characterSetField").selectTitle("UTF8");
    for (const char* name : {"clearEditButton", "refreshTableButton", "processTextButton", "textToWordAnagramsModel",
                             "runClassifierButton", "attributeSelectionButton", "wordsSelectionOptions",
                             "textProcessingModel"})
        control(name).enabled = false;
    notifyControls();
    platform::alert(kDirectoryOpenedTitle, kDirectoryOpenedText);
    platform::stopProgress();
}

void TextProcessController::processDirectory() {
    m_optionsDirectory = textoptions::directoryOptions(m_controls);
    platform::StopScope running;
    platform::setMessage(platform::stringWithFormat(kTextRunStatus, "reading the text folder"));
    TextDirectoryConverter loader;
    auto options = m_optionsDirectory;
    loader.setOptions(options);
    std::shared_ptr<InstancesDataset> dataset;
    try {
        dataset = loader.getDataSet();
    } catch (const platform::StopRequestedError&) {
        platform::clearMessage(kTextRunStoppedStatus);
        return;
    } catch (const NorvatekError&) {
        dataset = nullptr;
    }
    platform::clearMessage("");
    // Without a dataset nothing is announced: the data loaded before stays. A folder that is gone (or
    // lost its sub-folders) since it was chosen reads as a dataset without classes: nothing to use either.
    const auto classAttribute = dataset && dataset->classIndex() >= 0 ? dataset->classAttribute() : nullptr;
    if (!classAttribute || classAttribute->numValues() == 0) {
        platform::alert(kNoDatasetTitle, kNoDatasetText);
        return;
    }
    // Sub-folders without text files give a dataset without rows: nothing to process, and the data loaded
    // before stays.
    if (dataset->numInstances() == 0) {
        platform::alert(kNoDatasetTitle,
                        platform::stringWithFormat(kNoTextFilesText, control("directory").text));
        return;
    }
    setRawTextData(dataset);
    setClassModelData(dataset);
    control("textProcessingModel").enabled = true;
    control("processTextButton").enabled = false;
    clearOutput();
    loadData();
    postTextDataLoaded();

    for (const char* name :
         {"saveFileButton", "clearEditButton", "refreshTableButton", "directoryButton", "stopWordsControl",
          "variablePatternField", "patternGoButton", "characterSetField", "debugButton", "fileNameButton",
          "retainAttributeButton", "wordCountButton", "TFTransformButton", "IDFTransformButton", "lowerCaseButton",
          "ignoreStopListButton", "optimizeCountButton", "textToWordAnagramsModel", "iterationsPopUp",
          "tokenizerPopUp", "minGramField", "maxGramField", "rangeField", "processTextButton"})
        control(name).enabled = true;
    for (const char* name : {"runClassifierButton", "attributeSelectionButton", "wordsSelectionOptions",
                             "outputProbButton", "lossFunctionPopUp", "textProcessingModel"})
        control(name).enabled = false;
    setWordVectorDefaults();
    notifyControls();
    platform::alert(kDataCreatedTitle, kDataCreatedText);
}

// ---- Model choice --------------------------------------------------------------------------------------------

namespace {
void enableCommon(TextProcessController& panel) {
    for (const char* name : {"clearEditButton", "refreshTableButton", "directoryButton", "stopWordsControl",
                             "ownStopListButton", "variablePatternField", "patternGoButton", "characterSetField",
                             "debugButton", "fileNameButton", "retainAttributeButton", "rangeField"})
        panel.control(name).enabled = true;
}

void setField(TextProcessController& panel, const char* name, bool enabled, const char* value) {
    auto& state = panel.control(name);
    state.enabled = enabled;
    if (!state.items.empty())
        state.selectTitle(value);
    else
        state.text = value;
}
}  // namespace

void TextProcessController::chooseTextToWordModel() {
    enableCommon(*this);
    const std::string model = control("textToWordAnagramsModel").selectedTitle();
    const bool sentiment = model == kSentimentAnalysisModel;
    if (model == "String To Word Vector" || model == "Naive Bayes Multinomial Text" || sentiment) {
        for (const char* name : {"directoryButton", "openTextFileButton", "processDirectoryButton", "outputProbButton",
                                 "lossFunctionPopUp", "attributeSelectionButton", "wordsSelectionOptions"})
            control(name).enabled = false;
        for (const char* name : {"wordCountButton", "TFTransformButton", "IDFTransformButton", "lowerCaseButton",
                                 "ignoreStopListButton", "optimizeCountButton", "processTextButton", "iterationsPopUp",
                                 "tokenizerPopUp", "minGramField", "maxGramField", "dependentVariablePopUp"})
            control(name).enabled = true;
        setField(*this, "wordToKeepField", true, sentiment ? "3000" : "300");
        setField(*this, "pruneRateField", true, "10");
        setField(*this, "minFrequencyField", true, "5");
        setField(*this, "prefixField", true, "");
        setField(*this, "normalizationPopUp", true, sentiment ? "Don't Normalize" : "Normalize All Data");
        setField(*this, "stemmerPopUp", true, "Lovins");
        setField(*this, "learningRateField", false, "0.01");
        setField(*this, "regularizationRateField", model == "String To Word Vector", "0.0001");
        if (sentiment) {
            control("run_NetTreeButton").enabled = true;
            control("run_WordsCloudButton").enabled = true;
        }
    }
    control("textProcessingModel").enabled = false;
    control("runClassifierButton").enabled = false;
    control("processTextButton").enabled = true;
    control("textToWordAnagramsModel").enabled = true;
    notifyControls();
}

void TextProcessController::chooseModel() {
    const std::string model = control("textProcessingModel").selectedTitle();
    const bool sgd = model == "Stochastic Gradient Descent";
    if (model != "Naive Bayes Multinomial" && !sgd && model != "Discriminative Multinomial Naive Bayes") {
        platform::stopProgress();
        platform::alert(kNotImplementedTitle, kNotImplementedText);
        return;
    }
    enableCommon(*this);
    control("attributeSelectionButton").enabled = false;
    control("wordsSelectionOptions").enabled = true;
    for (const char* name : {"directoryButton", "openTextFileButton", "processDirectoryButton"})
        control(name).enabled = false;
    for (const char* name : {"wordCountButton", "ignoreStopListButton", "processTextButton", "iterationsPopUp",
                             "dependentVariablePopUp"})
        control(name).enabled = true;
    for (const char* name : {"TFTransformButton", "IDFTransformButton", "lowerCaseButton", "optimizeCountButton",
                             "outputProbButton", "lossFunctionPopUp", "tokenizerPopUp", "minGramField",
                             "maxGramField"})
        control(name).enabled = sgd;
    setField(*this, "wordToKeepField", sgd, "300");
    setField(*this, "pruneRateField", sgd, "10");
    setField(*this, "minFrequencyField", sgd, "5");
    setField(*this, "prefixField", sgd, "");
    setField(*this, "normalizationPopUp", sgd, "Normalize All Data");
    setField(*this, "stemmerPopUp", sgd, "Lovins");
    setField(*this, "learningRateField", sgd, "0.01");
    setField(*this, "regularizationRateField", sgd, "0.0001");
    if (!sgd) control("iterationsPopUp").selected = 0;
    control("runClassifierButton").enabled = true;
    control("textProcessingModel").enabled = true;
    notifyControls();
}

void TextProcessController::wordsSelectionOptions() {
    control("attributeSelectionButton").enabled = true;
    control("wordsSelectionOptions").enabled = true;
    platform::stopProgress();
    notifyControls();
}

void TextProcessController::gatherOptions() {
    // A notification from an options window the panel did not open leaves its settings alone.
    if (!m_services.optionsWindowSettings) return;
    auto settings = m_services.optionsWindowSettings();
    if (!settings) return;
    m_selection = *settings;
    control("attributeSelectionButton").enabled = true;
    control("wordsSelectionOptions").enabled = true;
    platform::stopProgress();
    notifyControls();
}

// ---- Runs ----------------------------------------------------------------------------------------------------

void TextProcessController::processText() {
    platform::StopScope running;
    clearOutput();
    control("run_NetTreeButton").enabled = false;
    control("run_WordsCloudButton").enabled = true;
    control("show_CloudInWindowButton").enabled = false;
    m_optionsWord.clear();
    const std::string model = control("textToWordAnagramsModel").selectedTitle();
    platform::setMessage(platform::stringWithFormat(kTextRunStatus, model));
    try {
        if (model == "Naive Bayes Multinomial Text")
            runTextLearner(TextModel::NaiveBayesText);
        else if (model == "String To Word Vector")
            runWordVector();
        else if (model == kSentimentAnalysisModel)
            runTextLearner(TextModel::SentimentAnalysis);
        else
            postTextDataLoaded();
    } catch (const platform::StopRequestedError&) {
        platform::clearMessage(kTextRunStoppedStatus);
        notifyControls();
        return;
    } catch (const OptionValueError&) {
        // A typed value the model refuses: its own alert has said which; the run ends without a result.
        platform::clearMessage("");
        notifyControls();
        return;
    }
    platform::clearMessage("");
    notifyControls();
}

void TextProcessController::runTextLearner(TextModel model) {
    const bool sentiment = model == TextModel::SentimentAnalysis;
    const auto title = dependentTitle();
    if (!title) {
        platform::alert(kMissingDependentTitle, kDependentText);
        return;
    }
    const auto raw = rawTextData();
    const auto attribute = raw ? raw->attributeName(*title) : nullptr;
    if (!attribute) {
        platform::alert(kWrongOrMissingDependentTitle, kDependentText);
        return;
    }
    if (!nominalClass(*raw, *title, 2, std::numeric_limits<long>::max())) {
        platform::alert(kWrongDependentTitle, std::string(sentiment ? "Sentiment Analysis" : "Naive Bayes Multinomial") +
                                                  kNominalDependentTail);
        return;
    }
    std::shared_ptr<NaiveBayesMultinomialText> learner;
    if (sentiment) {
        m_sentimentAnalysis = std::make_shared<SentimentValence>();
        learner = m_sentimentAnalysis;
    } else {
        if (!m_naiveBayesText) m_naiveBayesText = std::make_shared<NaiveBayesMultinomialText>();
        learner = m_naiveBayesText;
    }
    // The model reads a copy: a run that fails or is stopped leaves the loaded data as it was.
    auto data = raw->copy();
    data->setClassIndex(attribute->index());
    textoptions::appendLearnerOptions(m_controls, model, m_optionsWord);
    learner->setTokenizer(std::make_shared<WordTokenizer>());
    auto options = m_optionsWord;
    learner->setOptions(options);
    m_optionsWord = options;
    textoptions::appendEvaluationOptions(m_controls, m_optionsWord);
    const std::string report = learner->runClassifier(*learner, data, m_optionsWord);
    if (platform::stopRequested()) throw platform::StopRequestedError();
    raw->setClassIndex(attribute->index());

    if (sentiment) {
        auto& scorer = *m_sentimentAnalysis;
        m_netDict = scorer.m_netDict();
        m_probOfWordGivenClass = nlohmann::ordered_json::object();
        if (const auto& words = scorer.m_probOfWordGivenClass())
            for (const auto& [key, map] : *words) {
                auto& entry = m_probOfWordGivenClass[key];
                entry = nlohmann::ordered_json::object();
                for (const auto& [word, count] : map) entry[word] = count.m_count;
            }
        m_posVector = scorer.m_posVector();
        m_negVector = scorer.m_negVector();
        m_stockVector = scorer.m_stockVector();
        m_mktIndexVector = scorer.m_MKTIndexVector();
        m_posIndex = {m_posVector.begin(), m_posVector.end()};
        m_negIndex = {m_negVector.begin(), m_negVector.end()};
        m_stockIndex = {m_stockVector.begin(), m_stockVector.end()};
    }
    createTagCloud();
    displayOutputAndLog(report);
    if (!sentiment && m_services.selectTab) m_services.selectTab(1);

    control("processTextButton").enabled = false;
    control("textToWordAnagramsModel").enabled = true;
    control("dependentVariablePopUp").enabled = true;
    control("attributeSelectionButton").enabled = false;
    control("textProcessingModel").enabled = true;
    control("wordsSelectionOptions").enabled = false;
    control("runClassifierButton").enabled = false;
    if (sentiment) {
        for (const char* name : {"textCloudViewSite", "textCloudViewSentiment", "textCloudViewModel",
                                 "run_NetTreeButton", "run_WordsCloudButton", "show_CloudInWindowButton"})
            control(name).enabled = true;
        control("show_CloudInWindowButton").on = false;
    }
    notifyControls();
    if (sentiment)
        platform::alert(kSentimentDoneTitle, kSentimentDoneText);
    else
        platform::alert(kNBTextDoneTitle, std::string("Naive Bayes Multinomial Text") + kRunDoneNote);
    platform::stopProgress();
    postTextDataLoaded();
}

void TextProcessController::runWordVector() {
    const auto raw = rawTextData();
    if (!raw) {
        platform::alert(kNoDatasetTitle, kNoDatasetText);
        return;
    }
    m_optionsWord = textoptions::wordVectorOptions(m_controls);
    auto filter = std::make_shared<StringToWordVector>();
    auto options = m_optionsWord;
    filter->setOptions(options);
    filter->setInputFormat(*raw);
    auto vectors = Filter::useFilter(*raw, *filter);
    if (platform::stopRequested()) throw platform::StopRequestedError();
    if (!vectors) return;
    // Without a single word there is nothing to classify or select: the text data stays the panel's.
    if (filter->m_DictionaryField().empty()) {
        platform::stopProgress();
        platform::alert(kNoWordsTitle, kNoWordsText);
        return;
    }
    m_stringToWord = filter;

    // The class of the word vectors is found by name in the word vectors themselves.
    if (auto loaderClass = vectors->attributeName(kTextClassName)) {
        vectors->setClassIndex(loaderClass->index());
    } else {
        const auto title = dependentTitle();
        if (!title) {
            m_instances = vectors;
            setClassModelData(vectors);
            platform::alert(kMissingDependentTitle, kDependentText);
            return;
        }
        if (auto named = vectors->attributeName(*title)) vectors->setClassIndex(named->index());
    }
    m_instances = vectors;
    setClassModelData(vectors);
    // The table takes the word vectors before the report is shown: filling the table writes the data into
    // the output view, which would otherwise replace the report.
    loadData();
    const std::string report = filter->toString();
    createTagCloud();
    displayOutputAndLog(report);

    m_netDict = filter->m_netDict();
    m_probOfWordGivenClass = nlohmann::ordered_json::object();
    for (const auto& [key, words] : filter->m_probOfWordGivenClass()) {
        auto& entry = m_probOfWordGivenClass[key];
        entry = nlohmann::ordered_json::object();
        for (const auto& [word, weight] : words) entry[word] = weight;
    }
    m_posVector = utf8Words(filter->m_posVector());
    m_negVector = utf8Words(filter->m_negVector());
    m_posIndex = {m_posVector.begin(), m_posVector.end()};
    m_negIndex = {m_negVector.begin(), m_negVector.end()};

    control("processTextButton").enabled = false;
    control("textToWordAnagramsModel").enabled = true;
    control("dependentVariablePopUp").enabled = true;
    control("attributeSelectionButton").enabled = false;
    control("textProcessingModel").enabled = false;
    control("wordsSelectionOptions").enabled = true;
    control("runClassifierButton").enabled = false;
    for (const char* name : {"textCloudViewSite", "textCloudViewSentiment", "textCloudViewModel"})
        control(name).enabled = true;
    control("run_NetTreeButton").enabled = false;
    control("show_CloudInWindowButton").enabled = false;
    control("show_CloudInWindowButton").on = false;
    notifyControls();
    platform::alert(kWordVectorDoneTitle, std::string("String to Word Vector") + kRunDoneNote);
    platform::stopProgress();
    postTextDataLoaded();
}

void TextProcessController::processClassifier() {
    platform::StopScope running;
    clearOutput();
    m_optionsWord.clear();
    const std::string model = control("textProcessingModel").selectedTitle();
    const auto title = dependentTitle();
    const auto data = m_instances;
    std::string report;
    const auto dependent = [&]() -> std::shared_ptr<AttributeProperties> {
        return data && title ? data->attributeName(*title) : nullptr;
    };
    platform::setMessage(platform::stringWithFormat(kTextRunStatus, model));
    try {
        if (model == "Naive Bayes Multinomial") {
            if (!title) {
                platform::alert(kMissingDependentTitle, kDependentText);
                return;
            }
            if (!data || !nominalClass(*data, *title, 2, std::numeric_limits<long>::max())) {
                platform::alert(kWrongDependentTitle, std::string("Naive Bayes Multinomial") + kNominalDependentTail);
                return;
            }
            data->setClassIndex(dependent()->index());
            if (!m_naiveBayes) m_naiveBayes = std::make_shared<NaiveBayesMultinomial>();
            m_optionsWord = m_naiveBayes->getOptions();
            report = m_naiveBayes->runClassifier(*m_naiveBayes, data, m_optionsWord);
        } else if (model == "Stochastic Gradient Descent") {
            // Without a dependent variable there is nothing to check the class against.
            if (!title) {
                platform::alert(kMissingDependentTitle, kDependentText);
                return;
            }
            if (!data || !nominalClass(*data, *title, 2, 2)) {
                platform::alert(kWrongDependentTitle, kSgdDependentText);
                return;
            }
            if (!m_sgdText) m_sgdText = std::make_shared<SGDText>();
            // The learner takes its own options out of the array; the evaluation receives what remains,
            // with its own options after it.
            m_optionsWord = textoptions::sgdOptions(m_controls);
            m_sgdText->setOptions(m_optionsWord);
            textoptions::appendEvaluationOptions(m_controls, m_optionsWord);
            data->setClassIndex(dependent()->index());
            report = m_sgdText->runClassifier(*m_sgdText, data, m_optionsWord);
        } else if (model == "Discriminative Multinomial Naive Bayes") {
            if (!title || !data || !nominalClass(*data, *title, 2, std::numeric_limits<long>::max())) {
                platform::alert(kWrongDependentTitle,
                                std::string("Discriminative Multinomial Naive Bayes") + kNominalDependentTail + ". " +
                                    kDmnbCapabilityText);
                return;
            }
            if (platform::alert(kCapabilityCheckTitle, kDmnbCapabilityText, {"Continue", "Cancel"}) != 0) return;
            if (!m_dmnbText) m_dmnbText = std::make_shared<DMNBtext>();
            m_optionsWord = textoptions::dmnbOptions(m_controls);
            data->setClassIndex(dependent()->index());
            m_dmnbText->setOptions(m_optionsWord);
            textoptions::appendEvaluationOptions(m_controls, m_optionsWord);
            report = m_dmnbText->runClassifier(*m_dmnbText, data, m_optionsWord);
        }
    } catch (const platform::StopRequestedError&) {
        platform::clearMessage(kTextRunStoppedStatus);
        return;
    } catch (const OptionValueError&) {
        // A typed value the model refuses: its own alert has said which; the run ends without a result.
        platform::clearMessage("");
        return;
    }
    if (platform::stopRequested()) {
        platform::clearMessage(kTextRunStoppedStatus);
        return;
    }
    platform::clearMessage("");
    displayOutputAndLog(report);
    postTextDataLoaded();
    for (const char* name : {"directoryButton", "saveFileButton", "clearEditButton", "refreshTableButton",
                             "runClassifierButton", "textProcessingModel"})
        control(name).enabled = true;
    for (const char* name : {"processDirectoryButton", "textToWordAnagramsModel", "processTextButton"})
        control(name).enabled = false;
    notifyControls();
}

// ---- Word selection ----------------------------------------------------------------------------------------

std::shared_ptr<InstancesDataset> TextProcessController::newStructure(const std::vector<std::string>& names) const {
    const auto source = getModelData();
    if (!source) return nullptr;
    AttributeList attributes;
    std::vector<long> sources;
    long classPosition = -1;
    for (const auto& name : names)
        for (long a = 0; a < source->numAttributes(); ++a) {
            const auto& attribute = source->attributeIndex(a);
            if (attribute->name() != name) continue;
            if (a == source->classIndex()) classPosition = static_cast<long>(attributes.size());
            attributes.push_back(attribute->copy());
            sources.push_back(a);
        }
    if (classPosition < 0 && source->classIndex() >= 0) {
        classPosition = static_cast<long>(attributes.size());
        attributes.push_back(source->attributeIndex(source->classIndex())->copy());
        sources.push_back(source->classIndex());
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) attributes[i]->setIndex(static_cast<long>(i));
    auto subset = InstancesDataset::create(source->relationName(), attributes, source->numInstances());
    subset->setClassIndex(classPosition);
    for (const auto& row : source->enumerateInstances()) {
        // Values are copied in double precision: nothing is lost on the way.
        std::vector<double> values;
        values.reserve(sources.size());
        for (long position : sources) values.push_back(row->valueIndex(position));
        subset->add(*Instance::make(row->weight(), std::move(values)));
    }
    return subset;
}

// Steps 2 to 7 of a selection: the dependent variable, the evaluator and search chosen in the options and the
// folds; false after the alert that ends the run.
bool TextProcessController::configureSelection(AttributeSelection_cmd& driver, std::shared_ptr<ASEvaluation>& evaluator,
                                               std::string& evaluatorTitle) {
    const auto title = dependentTitle();
    if (!title) {
        platform::alert(kMissingDependentTitle, kDependentText);
        return false;
    }
    const auto data = m_instances;
    const auto dependent = data ? data->attributeName(*title) : nullptr;
    if (!dependent) {
        platform::alert(kWrongOrMissingDependentTitle, kDependentText);
        return false;
    }
    data->setClassIndex(dependent->index());
    const auto& s = m_selection;
    const std::string& e = s.evaluatorModel;
    const bool nominalChecked =
        e == "Correlation Attribute" || e == "Gain Ratio" || e == "Info Gain Attribute" || e == "One R";
    if (e == "CFS Subset")
        evaluator = std::make_shared<CfsSubsetEval>();
    else if (e == "Correlation Attribute")
        evaluator = std::make_shared<CorrelationAttributeEval>();
    else if (e == "Gain Ratio")
        evaluator = std::make_shared<GainRatioAttributeEval>();
    else if (e == "Info Gain Attribute")
        evaluator = std::make_shared<InfoGainAttributeEval>();
    else if (e == "One R")
        evaluator = std::make_shared<OneRattributeEval>();
    else if (e == "Principal Components")
        evaluator = std::make_shared<PrincipalComponents>();
    else if (e == "Relief Attribute")
        evaluator = std::make_shared<ReliefFAttributeEval>();
    auto evaluatorOptions = textoptions::evaluatorOptions(s);
    if (!evaluator || !evaluatorOptions) {
        platform::alert(kEvaluatorErrorTitle, kEvaluatorErrorText);
        return false;
    }
    if (nominalChecked && !(dependent->isNominal() && dependent->numValues() >= 2)) {
        const std::string name = e == "Correlation Attribute" ? "Correlation Evaluator"
                                 : e == "Gain Ratio"          ? "Gain Ratio Evaluator"
                                 : e == "One R"               ? "One R Evaluator"
                                                              : "Information Gain Evaluator";
        platform::alert(kWrongDependentTitle, name + kNominalDependentTail);
        return false;
    }
    std::shared_ptr<ASSearch> search;
    if (s.searchAlgorithm == "Ranker")
        search = std::make_shared<Ranker>();
    else if (s.searchAlgorithm == "Greedy Stepwise")
        search = std::make_shared<GreedyStepwise>();
    else if (s.searchAlgorithm == "Best First")
        search = std::make_shared<BestFirst>();
    auto searchOptions = textoptions::searchOptions(s, data->numAttributes());
    if (search) search->setOptions(searchOptions);
    evaluator->setOptions(*evaluatorOptions);

    driver.setEvaluator(evaluator);
    if (search) driver.setSearch(search);
    long folds = textwindow::fieldInteger(control("iterationsPopUp").selectedTitle());
    if (folds < 1) {
        if (platform::alert(kDefaultFoldsTitle, kDefaultFoldsText, {"Continue", "Cancel"}) != 0) return false;
        folds = 10;
    }
    driver.setFolds(folds);
    evaluatorTitle = e;
    return true;
}

void TextProcessController::selectAttributes() {
    platform::StopScope running;
    AttributeSelection_cmd driver;
    driver.attributeSelection();
    std::shared_ptr<ASEvaluation> evaluator;
    // The evaluator that actually runs: the chosen one in the application, where the main window has set
    // the application-controller reference; without it the driver's own defaults (subset evaluation with
    // a greedy stepwise search, 10 folds, seed 1) on the dataset's class as it stands.
    std::string e = "CFS Subset";
    if (appControl && !configureSelection(driver, evaluator, e)) return;
    const auto data = m_instances;
    if (!data || data->classIndex() < 0 || data->classIndex() >= data->numAttributes()) {
        platform::alert(kWrongOrMissingDependentTitle, kDependentText);
        return;
    }
    const auto dependent = data->classAttribute();
    const bool nominalChecked =
        e == "Correlation Attribute" || e == "Gain Ratio" || e == "Info Gain Attribute" || e == "One R";
    std::string message;
    if (!dependent->isNominal() && nominalChecked) message = kDiscretizeText;
    if (dependent->isString()) message = kStringClassText;
    if (!message.empty()) {
        platform::alert(kSelectionErrorTitle, message, {"Cancel"});
        return;
    }
    platform::setMessage(platform::stringWithFormat(kTextRunStatus, "the word selection"));
    try {
        driver.selectAttributes(data);
    } catch (const platform::StopRequestedError&) {
        platform::clearMessage(kTextRunStoppedStatus);
        return;
    }
    platform::clearMessage("");
    const auto selected = driver.selectedAttributes();
    if (!selected || selected->empty()) {
        platform::alert(kSelectionFailedTitle, kSelectionFailedText, {"Cancel"});
        return;
    }
    std::vector<std::string> names;
    if (e == "Principal Components") {
        std::set<std::string> seen;
        if (const auto& ranked = std::static_pointer_cast<PrincipalComponents>(evaluator)->getAttributesRankedPC())
            for (const auto& [key, list] : *ranked)
                for (const auto& name : list)
                    if (seen.insert(name).second) names.push_back(name);
    } else if (e == "CFS Subset") {
        if (driver.m_selectedAttributeSet)
            for (long position : *driver.m_selectedAttributeSet)
                if (position >= 0 && position < data->numAttributes())
                    names.push_back(data->attributeIndex(position)->name());
    } else {
        long n = textwindow::fieldInteger(control("maxSelectedAttributes").text);
        const long setSize = driver.m_selectedAttributeSet ? static_cast<long>(driver.m_selectedAttributeSet->size()) : 0;
        n = n < 1 ? setSize : std::min(n, data->numAttributes());
        // The first n rows of the ranking, best first, as the report's heading says.
        if (driver.m_attributeRanking) {
            const auto& ranking = *driver.m_attributeRanking;
            for (long row = 0; row < std::min<long>(n, ranking.getRowDimension()); ++row) {
                const long position = static_cast<long>(ranking.get(row, 0));
                if (position >= 0 && position < data->numAttributes())
                    names.push_back(data->attributeIndex(position)->name());
            }
        } else if (driver.m_selectedAttributeSet) {
            for (long position : *driver.m_selectedAttributeSet)
                if (static_cast<long>(names.size()) < n && position >= 0 && position < data->numAttributes())
                    names.push_back(data->attributeIndex(position)->name());
        }
    }
    const auto subset = newStructure(names);
    clearOutput();
    displayOutputAndLog("%Attribute Selection Results: \n%+++++++++++++\n\n" + driver.toResultsString());
    displayOutputAndLog("%Data with words or n-grams in the order of selection \n%+++++++++++++\n\n" +
                        (subset ? subset->toString() : std::string()));
    control("attributeSelectionButton").enabled = true;
    control("wordsSelectionOptions").enabled = true;
    control("dependentVariablePopUp").enabled = true;
    control("runClassifierButton").enabled = false;
    notifyControls();
}

// ---- Files -------------------------------------------------------------------------------------------------

void TextProcessController::loadOwnStopWords() {
    if (platform::alert(kStopWordsFormatTitle, kStopWordsFormatText, {"Ok", "Cancel"}) != 0) {
        platform::stopProgress();
        return;
    }
    const OpenPanelResult chosen =
        m_services.chooseFile ? m_services.chooseFile() : OpenPanelResult{OpenPanelResult::Outcome::Cancelled, {}};
    if (chosen.outcome != OpenPanelResult::Outcome::Chosen) return;
    control("stopWordsControl").text = chosen.path;
    notifyControls();
    if (!isFile(chosen.path)) {
        if (platform::alert(kMissingStopWordsTitle, kMissingStopWordsText, {"Ok", "Cancel"}) != 0)
            platform::stopProgress();
    }
}

void TextProcessController::saveModel() {
    if (platform::alert("", kSaveOnlySelectedText, {"Ok", "Cancel"}) != 0) return;
    std::string text = "%OutPut\n%+++++++++++++\n\n" + m_output;
    const auto subset = newStructure(m_keyPathAttributes);
    if (!subset) {
        platform::alert(kSaveErrorTitle, kSaveNoDatasetText);
        platform::stopProgress();
        return;
    }
    refreshTable();
    text += "%String To Word Vector Transformed Dataset\n%+++++++++++++\n\n";
    clearOutput();
    displayOutputAndLog(text);
    displayOutputAndLog(subset->toString());
    if (m_output.size() < 16) {
        platform::alert(kSaveErrorTitle, kSaveEmptyViewText);
        platform::stopProgress();
        return;
    }
    const auto target = m_services.saveFile ? m_services.saveFile() : std::nullopt;
    if (!target) return;
    // Written whole or not at all: a failed write leaves any earlier file as it was.
    if (auto failure = platform::writeTextFileAtomically(*target, m_output)) {
        platform::alert(kSaveErrorTitle, platform::stringWithFormat(kSaveFailedText, *failure));
        platform::stopProgress();
        return;
    }
    for (const char* name :
         {"saveFileButton", "clearEditButton", "refreshTableButton", "directoryButton", "stopWordsControl",
          "variablePatternField", "patternGoButton", "characterSetField", "debugButton", "fileNameButton",
          "retainAttributeButton", "wordCountButton", "TFTransformButton", "IDFTransformButton", "lowerCaseButton",
          "ignoreStopListButton", "optimizeCountButton", "processTextButton", "iterationsPopUp", "textProcessingModel"})
        control(name).enabled = true;
    setWordVectorDefaults();
    for (const char* name : {"outputProbButton", "lossFunctionPopUp", "run_NetTreeButton", "show_CloudInWindowButton"})
        control(name).enabled = false;
    platform::stopProgress();
    notifyControls();
}

void TextProcessController::openSavedModel() {
    std::string text = "%ORIGINAL DATASET\n%+++++++++++++\n\n";
    clearOutput();
    if (!m_modelDataPath) {
        platform::alert(kSaveErrorTitle, kOpeningNotSuccessfulText);
        platform::stopProgress();
        return;
    }
    if (*m_modelDataPath == kInstancesMarker) {
        toString(std::nullopt);
        return;
    }
    if (isFile(*m_modelDataPath)) {
        std::string reason;
        auto bytes = platform::readTextFile(*m_modelDataPath, &reason);
        if (!bytes) {
            platform::alert(kSaveErrorTitle, platform::stringWithFormat(kOpeningFailedWithErrorText, reason));
            platform::stopProgress();
            return;
        }
        // Files this program writes are UTF-8; older ones may be in the 8-bit NeXTSTEP set.
        toString(text + decodeDataFile(std::move(*bytes)));
        return;
    }
    toString(text);
}

void TextProcessController::toString(const std::optional<std::string>& text) {
    if (text) {
        displayOutputAndLog(*text);
        return;
    }
    const auto dataset = getModelData();
    if (!dataset) return;
    std::string header = "\n\n============================================\n@dataset " +
                         Utilities::quote(dataset->relationName()) + "\n\n";
    for (const auto& attribute : dataset->enumerateAttributes()) header += attribute->toString() + "\n";
    header += "\n@data\n";
    displayOutputAndLog(header);
    stringWithoutHeader();
}

std::string TextProcessController::decodeRowText(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size() && text[i + 1] == '~') {
            out += '"';
            ++i;
        } else if (text[i] == '~') {
            out += '\'';
        } else {
            out += text[i];
        }
    }
    static const std::regex lineBreak("nnn", std::regex::icase);
    return std::regex_replace(out, lineBreak, "\n");
}

void TextProcessController::stringWithoutHeader() {
    const auto dataset = getModelData();
    if (!dataset) return;
    // One append of all rows: the view lays its text out once.
    std::string rows;
    for (const auto& row : dataset->enumerateInstances()) rows += decodeRowText(row->toString()) + "\n";
    displayOutputAndLog(rows);
}

}  // namespace norvatek
