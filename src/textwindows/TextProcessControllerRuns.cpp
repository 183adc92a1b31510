// The text-analytics panel's model choice and runs: the word-vector filter and the text learner runs, and
// the classifiers of word-vector data.

#include "classifiers/bayes/NaiveBayesMultinomial.h"
#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"
#include "data/options/OptionValues.h"
#include "filters/Filter.h"
#include "platform/Alert.h"
#include "platform/FieldNumber.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/TextLines.h"
#include "text/DMNBtext.h"
#include "text/NaiveBayesMultinomialText.h"
#include "text/SGDText.h"
#include "text/SentimentValence.h"
#include "text/StringToWordVector.h"
#include "text/TextUnits.h"
#include "text/WordTokenizer.h"
#include "textwindows/Messages.h"
#include "textwindows/TextProcessController.h"

#include <filesystem>
#include <limits>

namespace norvatek {
namespace {

using namespace textwindow;
namespace fs = std::filesystem;

// The class attribute named `title` of `dataset` when it is nominal with at least `minValues` values (and
// at most `maxValues`).
bool nominalClass(const InstancesDataset& dataset, const std::string& title, long minValues, long maxValues) {
    const auto attribute = dataset.attributeName(title);
    return attribute && attribute->isNominal() && attribute->numValues() >= minValues &&
           attribute->numValues() <= maxValues;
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

bool TextProcessController::numberFieldsHold() {
    for (const auto& [name, label] : kNumberFields) {
        if (!m_controls.contains(name)) continue;
        const std::string& text = control(name).text;
        // The words to select may also be all of them, as the field shows at first.
        if (std::string_view(name) == "maxSelectedAttributes" && platform::trimBlanks(text) == kAll) continue;
        if (!platform::fieldIsBlankOrNumber(text, label)) return false;
    }
    return true;
}

void TextProcessController::processText() {
    if (!numberFieldsHold()) {
        platform::clearMessage("");
        return;
    }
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
    // A run that said nothing of its own end (the workspace says that it took the data handed over) ends
    // with a word, not a blank line.
    if (platform::statusMessageBusy())
        platform::clearMessage(platform::stringWithFormat(kTextRunFinishedStatus, model));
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
    // A run that gave no report has said why in its one alert (texts of which none has a label, an option
    // refused): it leaves no model, cloud or output, and claims no success.
    if (report.empty()) return;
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

bool TextProcessController::holdsWordVectors() const {
    if (!m_instances || m_instances->numAttributes() == 0) return false;
    for (long a = 0; a < m_instances->numAttributes(); ++a)
        if (a != m_instances->classIndex() && m_instances->attributeIndex(a)->isString()) return false;
    return true;
}

void TextProcessController::processClassifier() {
    // The classifiers take the words of a word-vector run: before one, the step to take first, and nothing
    // else.
    if (!holdsWordVectors()) {
        platform::alert(kWordVectorsFirstTitle, kClassifyWordVectorsFirstText);
        return;
    }
    if (!numberFieldsHold()) {
        platform::clearMessage("");
        return;
    }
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
    // A run refused before it starts (its alert says why) leaves no "is running" on the line.
    const platform::BusyStatus busy(platform::stringWithFormat(kTextRunStatus, model), "");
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
            // The validation the panel shows is the one run, as for the other two learners: without these
            // options every choice gave a ten-fold cross-validation over all the texts.
            textoptions::appendEvaluationOptions(m_controls, m_optionsWord);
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
    // The end of the run is said on the line and in an alert, as the other text runs say theirs; a run
    // whose learner gave no report (its own alert said why) claims no success.
    const bool reported = !report.empty();
    displayOutputAndLog(report);
    postTextDataLoaded();
    for (const char* name : {"directoryButton", "saveFileButton", "clearEditButton", "refreshTableButton",
                             "runClassifierButton", "textProcessingModel"})
        control(name).enabled = true;
    for (const char* name : {"processDirectoryButton", "textToWordAnagramsModel", "processTextButton"})
        control(name).enabled = false;
    notifyControls();
    // Said last: the workspace, which takes the data handed over, says its own load has finished.
    platform::clearMessage(platform::stringWithFormat(reported ? kTextRunFinishedStatus : kTextRunNoResultStatus,
                                                      model));
    if (reported && !model.empty())
        platform::alert(platform::stringWithFormat(kClassifierDoneTitle, model), kClassifierDoneText);
}

}  // namespace norvatek
