#pragma once
// The text-analytics panel without its widgets: the panel's record (controls, choice lists, variables,
// the rows of its table), the class-level text dataset that the other modules read, the variable choices
// and the valence run over a folder of text files. The window (src/app/text) shows this state and calls
// these operations from its actions; everything runs on the interface thread.

#include "textwindows/CloudCharts.h"
#include "textwindows/TextControl.h"
#include "textwindows/TextOptionArrays.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/RowTable.h"

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace norvatek {

class ASEvaluation;
class AttributeSelection_cmd;
class DMNBtext;
class InstancesDataset;
class NaiveBayesMultinomial;
class NaiveBayesMultinomialText;
class SGDText;
class SentimentValence;
class StringToWordVector;

// One word of the tag cloud text.
struct TagRecord {
    std::string tagname;
    double tagCount = 0;
    long index = 0;   // frequency rank, 0 for the most frequent word
    long bucket = 0;  // size class
    std::optional<int> sentiment;  // colour index of the word's opinion group (sentiment runs only)
};

// The tag cloud text: a header, the tags in word order, a closing line.
struct TagCloudText {
    std::string header;
    std::vector<TagRecord> tags;
    bool bySentiment = false;  // colours by opinion group instead of by rank
    static constexpr const char* kFooter = "\n==========================================\n\n";
    // The font size of a size class and the colour index of a tag.
    static int fontSize(long bucket);
    int colorIndex(const TagRecord& tag) const;
};

// What the panel asks of the window and the application.
struct TextPanelServices {
    std::function<OpenPanelResult()> chooseFolder;  // an open panel that chooses one folder
    std::function<void()> hideWindow;               // hides the window that holds the panel (unused: see done)
    std::function<OpenPanelResult()> chooseFile;    // an open panel that chooses one file
    std::function<std::optional<std::string>()> saveFile;  // a save panel: the destination, or none
    // The settings shown in the panel's own options window, or none when it has not made one.
    std::function<std::optional<AttributeSelectionSettings>()> optionsWindowSettings;
    std::function<void(int)> selectTab;             // selects a tab of the pane's tab view
};

// Calls to the window after the state changed (each may be empty).
struct TextPanelViewHooks {
    std::function<void()> controlsChanged;            // enabled states, items, texts, the variable list
    std::function<void()> tableChanged;               // rows and columns
    std::function<void(const std::string&)> outputAppended;  // text appended to the output view
    std::function<void()> outputCleared;
    std::function<void()> tagCloudShown;  // the output view now shows the tag cloud text alone
    // Clears the cloud canvas and draws the cloud of that shape ("Circular", "Rectangular", "Helix") of the
    // word counts in it.
    std::function<void(const std::string& shape)> drawCloud;
    // Opens the cloud window with the word counts and draws the cloud of that shape there; the window names
    // the number of words to keep.
    std::function<void(const std::string& shape, long wordsToKeep)> showCloudWindow;
    // Draws the word-frequency chart; `newGraph` asks for a new graph rather than an update.
    std::function<void(bool newGraph)> drawFrequencyChart;
    // Draws the sentiment table of these rows (site name to sentiment record).
    std::function<void(const nlohmann::ordered_json& sites)> drawSentimentTable;
};

class TextProcessController {
public:
    explicit TextProcessController(TextPanelServices services = {});
    ~TextProcessController();
    TextProcessController(const TextProcessController&) = delete;
    TextProcessController& operator=(const TextProcessController&) = delete;
    // The current dataset this window reads when "DataDidChangeNotification" arrives (none given: the
    // application's).
    void setCurrentDataset(std::shared_ptr<const CurrentDataset> dataset) { m_dataset = DatasetSource(std::move(dataset)); }

    void setViewHooks(TextPanelViewHooks hooks) { m_view = std::move(hooks); }
    TextPanelServices& services() { return m_services; }

    // ---- Class-level state ---------------------------------------------------------------------------
    // The text module's dataset (the text or word-vector dataset last loaded or produced), possibly none.
    static std::shared_ptr<InstancesDataset> getModelData();
    static void setClassModelData(std::shared_ptr<InstancesDataset> dataset);
    // The text dataset as loaded, before the word-vector filter.
    static std::shared_ptr<InstancesDataset> rawTextData();
    static void setRawTextData(std::shared_ptr<InstancesDataset> dataset);

    // ---- Fixed choice lists --------------------------------------------------------------------------
    static const std::vector<std::string>& textClassifierModels();
    static const std::vector<std::string>& textProcessingModels();
    static const std::vector<std::string>& searchAlgorithms();
    static const std::vector<std::string>& evaluatorModels();
    static const std::vector<std::string>& lossFunctions();
    static const std::vector<std::string>& tokenizerNames();
    static const std::vector<std::string>& normalizationNames();
    static const std::vector<std::string>& stemmerNames();
    static const std::vector<std::string>& iterationChoices();
    static const std::vector<std::string>& searchDirections();
    // The text encodings offered ("NSStringEncoding" resource keys, in file order).
    static std::vector<std::string> characterSets();

    // ---- Controls ------------------------------------------------------------------------------------
    // The state of the control with this outlet name; an InternalError when the panel has none of that name.
    TextControl& control(const std::string& name) { return m_controls[name]; }
    TextControls& controls() { return m_controls; }
    const TextControls& controls() const { return m_controls; }

    // ---- Life cycle and small actions ----------------------------------------------------------------
    void awakeFromNib();
    void resetAll();
    // "DataDidChangeNotification": the workspace's dataset and variables.
    void newDataLoaded();
    // Shows the workspace's rows in the panel's table.
    void processTextFileData();
    // The input-kind matrix: row 0 a folder, row 1 a file, row 2 the valence run.
    void chooseFileFormat();
    void wordIDFTransformSelection();
    void wordTFTransformSelection();
    // Asks whether to dismiss and resets the panel. The panel lives in the main window, so it is never
    // closed here: closing it would close the whole application window.
    void done();

    // ---- Table and variables -------------------------------------------------------------------------
    void loadSegmentationData(std::shared_ptr<RowTable> rows, std::optional<std::string> path);
    void refreshData();
    void loadData();
    void refreshTable();
    void selectPattern();
    void selectDependent();
    void deselectCells();

    // The rows shown (keys: the table's columns, "Observation" first).
    const std::shared_ptr<RowTable>& modelData() const { return m_modelData; }
    const std::optional<std::string>& modelDataPath() const { return m_modelDataPath; }
    const std::vector<std::string>& keyPathAttributes() const { return m_keyPathAttributes; }
    const std::vector<std::string>& keyPathAttributesTable() const { return m_keyPathAttributesTable; }
    const std::vector<std::string>& allVariableNames() const { return m_allVariableNames; }
    bool initialDataFlag() const { return m_initialDataFlag; }
    const std::shared_ptr<InstancesDataset>& m_Instances() const { return m_instances; }

    // The variable browser, the board's "variablesBrowser": its rows (the chosen variables as last loaded,
    // in case-insensitive order) and the titles of its selected rows.
    const std::vector<std::string>& browserRows() const { return m_controls.at(kBrowser).items; }
    const std::vector<std::string>& browserSelection() const { return m_controls.at(kBrowser).selection; }
    void setBrowserSelection(std::vector<std::string> titles) { m_controls[kBrowser].selection = std::move(titles); }
    void selectAllBrowserRows() { m_controls[kBrowser].selection = browserRows(); }

    // ---- Valence run ---------------------------------------------------------------------------------
    // The third row of the input-kind matrix: asks, then runs over a folder of text files.
    void startValenceAnalysis();
    // The run itself; true when it produced its report.
    bool openValenceFile();

    // ---- Loading -------------------------------------------------------------------------------------
    // A text file in the native format whose last field is the class.
    void openTextFile();
    // Chooses a folder whose sub-folders are the classes.
    void openTextDirectory();
    // "Create Data": reads the chosen folder into a dataset of one text attribute and a nominal class.
    void processDirectory();
    const OptionArray& optionsDirectory() const { return m_optionsDirectory; }

    // ---- Model choice --------------------------------------------------------------------------------
    void chooseTextToWordModel();
    void chooseModel();
    // The panel's side of opening the options window: the selection buttons become available.
    void wordsSelectionOptions();
    // "TextModelsNotification": copies the options window's settings.
    void gatherOptions();
    const AttributeSelectionSettings& selectionSettings() const { return m_selection; }

    // ---- Runs ----------------------------------------------------------------------------------------
    // "Analyze & Mine Text": the word-vector filter, the text naive Bayes learner or the sentiment scorer.
    void processText();
    // Whether every field of the panel that needs a number holds one or nothing; the first that holds other
    // text ("1,5", "abc") is named in an alert, and the run does not go on.
    bool numberFieldsHold();
    // Whether the working data holds words or n-grams (a word-vector run's, or a file of them): no text
    // attribute among its predictors. The classifiers and the word selection need them.
    bool holdsWordVectors() const;
    // Classifies the word-vector data with the chosen classifier.
    void processClassifier();
    // Selects the most informative words of the word-vector data: with the chosen evaluator and search when
    // `appControl` is set, else with the selection driver's defaults.
    void selectAttributes();
    // The text dataset restricted to the named attributes (the class always kept, values unchanged).
    std::shared_ptr<InstancesDataset> newStructure(const std::vector<std::string>& names) const;
    // The options of the last run that neither the model nor the evaluation read.
    const OptionArray& optionsWord() const { return m_optionsWord; }
    const nlohmann::ordered_json& m_ProbOfWordGivenClass() const { return m_probOfWordGivenClass; }

    // ---- Files ---------------------------------------------------------------------------------------
    void loadOwnStopWords();
    void saveModel();
    void openSavedModel();
    // Appends the text, or without one the text dataset in the native format with its rows decoded.
    void toString(const std::optional<std::string>& text);
    void stringWithoutHeader();
    // A stored row text with its markers decoded ("~~" a double quote, "~" an apostrophe, "nnn" a line
    // break).
    static std::string decodeRowText(std::string text);

    // ---- Clouds --------------------------------------------------------------------------------------
    // Collects the word counts of the model just run and shows the most frequent as the tag cloud text.
    void createTagCloud();
    const TagCloudText& tagCloud() const { return m_tagCloud; }
    // Word counts of the last run, most frequent first.
    const std::vector<std::pair<std::string, double>>& m_DictionaryOfWords() const { return m_dictionaryOfWords; }

    // The shape pop-up (and the valence run): the cloud is drawn anew, then the chart and the table.
    void chooseCloud();
    // The site and measure pop-ups: the chart gets a new graph; the cloud stays as it is.
    void chooseSite();
    void chooseSentiment();
    // Draws the cloud when asked to, then the word-frequency chart and the sentiment table.
    void chooseCloudViewModel();
    // Chooses the chart's words for the selected measure and site and draws the chart; without words it
    // says so and the chart keeps its last drawing.
    void plotFrequency();
    const FrequencyChart& frequencyChart() const { return m_frequencyChart; }
    const std::vector<std::string>& m_MKTIndexVector() const { return m_mktIndexVector; }

    // ---- Output view ---------------------------------------------------------------------------------
    // Appends to the output view (never clears it).
    void displayOutputAndLog(const std::string& text);
    void clearOutput();
    const std::string& outputText() const { return m_output; }

    // ---- Text results --------------------------------------------------------------------------------
    const nlohmann::ordered_json& m_NetDict() const { return m_netDict; }
    const std::vector<std::string>& m_PosVector() const { return m_posVector; }
    const std::vector<std::string>& m_NegVector() const { return m_negVector; }
    const std::vector<std::string>& m_StockVector() const { return m_stockVector; }
    const std::shared_ptr<SentimentValence>& m_SentimentAnalysis() const { return m_sentimentAnalysis; }

    // The application-controller reference, filled by the main window (no code of the panel sets it); the
    // word selection uses the options window's choices only when it is set.
    const void* appControl = nullptr;

    // The layout-kernel and drawing parameters fixed at creation.
    const std::string& defaultChartInit() const { return m_defaultChartInit; }
    const std::string& defaultCloudInit() const { return m_defaultCloudInit; }

private:
    DatasetSource m_dataset;
    bool configureSelection(AttributeSelection_cmd& driver, std::shared_ptr<ASEvaluation>& evaluator,
                            std::string& evaluatorTitle);
    void notifyControls();
    void notifyTable();
    void reloadBrowser();
    // Refills the dependent pop-up with every variable of a new dataset. The text loaders' class
    // "__class__" is chosen when offered, else the variable chosen before when still offered, else the
    // first: a load never takes away the class that the text runs need.
    void refillDependentPopUp();
    // The workspace's dataset's class attribute name, when it has one (asking shows the dataset's alert).
    std::optional<std::string> classNameOfInstances() const;
    // The cell text of one value (labels for nominal and string values, "nan" for a missing one).
    static std::string cellText(const InstancesDataset& dataset, long row, long attribute);
    void addWordsToList(std::vector<std::string>& list, std::unordered_set<std::string>& index,
                        const std::vector<std::string>& words);

    // The text module's dataset (the text or word-vector dataset last loaded or produced), one for the
    // whole program: the loaders, the word-vector run and the big-data pane set it, the workspace reads it.
    static std::shared_ptr<InstancesDataset> classModelData;

    TextPanelServices m_services;
    TextPanelViewHooks m_view;
    static constexpr const char* kBrowser = "variablesBrowser";
    TextControls m_controls;

    std::shared_ptr<InstancesDataset> m_instances;
    std::shared_ptr<RowTable> m_modelData;
    std::optional<std::string> m_modelDataPath;
    std::vector<std::string> m_keyPathAttributes;
    std::vector<std::string> m_keyPathAttributesTable;
    std::vector<std::string> m_allVariableNames;
    bool m_initialDataFlag = true;

    std::string m_output;
    std::shared_ptr<SentimentValence> m_sentimentAnalysis;
    platform::JsonValue m_netDict = platform::JsonValue::object();
    std::vector<std::string> m_posVector, m_negVector, m_stockVector, m_mktIndexVector;
    std::unordered_set<std::string> m_posIndex, m_negIndex, m_stockIndex;
    std::string m_defaultChartInit;
    std::string m_defaultCloudInit;

    // Runs' helpers.
    void runTextLearner(TextModel model);
    void runWordVector();
    std::optional<std::string> dependentTitle() const;
    void setWordVectorDefaults();
    // Tells the workspace to adopt the text module's dataset (there is nothing to adopt without one).
    static void postTextDataLoaded();
    void afterLoad();

    TagCloudText m_tagCloud;
    FrequencyChart m_frequencyChart;
    std::vector<std::pair<std::string, double>> m_dictionaryOfWords;
    OptionArray m_optionsDirectory;
    OptionArray m_optionsWord;
    AttributeSelectionSettings m_selection;
    platform::JsonValue m_probOfWordGivenClass = platform::JsonValue::object();
    std::shared_ptr<StringToWordVector> m_stringToWord;
    std::shared_ptr<NaiveBayesMultinomialText> m_naiveBayesText;
    std::shared_ptr<NaiveBayesMultinomial> m_naiveBayes;
    std::shared_ptr<SGDText> m_sgdText;
    std::shared_ptr<DMNBtext> m_dmnbText;
};

}  // namespace norvatek
