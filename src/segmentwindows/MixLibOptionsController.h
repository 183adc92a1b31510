#pragma once
// The mixture-model options pane without its widgets: the kind of analysis, the numbers of clusters to
// try, up to two estimation strategies of up to two algorithms each, up to two model types and two
// selection criteria, the optional weight, partition and initialisation files, and a reference browser
// of every choice list. OK prepares the data file, stores the choices in the options dictionary and
// writes the keyword input file; Run hands that file to the mixture library, attaches each observation's
// segment, writes the keys file, averages the segments and announces the end of the run.
//
// The choice lists come from the resource "InitInfo" (type "dict") and the defaults from
// "InputModelsFile" (type "plist"). Every file of a run goes into the working folder, named with the day
// ("d-MMM-yy"), through a temporary file and a rename.

#include "segmentwindows/SegmentationResults.h"
#include "segmentwindows/WindowControls.h"
#include "workspace/RowTable.h"

#include "platform/JsonValue.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace norvatek {

class MixLib;

class MixLibOptionsController {
public:
    MixLibOptionsController();
    ~MixLibOptionsController();
    MixLibOptionsController(const MixLibOptionsController&) = delete;
    MixLibOptionsController& operator=(const MixLibOptionsController&) = delete;

    // The resources, the pop-ups and the property-list defaults; observes "DataDidChangeNotification".
    void awakeFromNib();
    // Called after every change of the state the window shows.
    void setControlsChangedHook(std::function<void()> hook) { m_controlsChanged = std::move(hook); }
    // The clock that dates the files (seconds since 1970); the system clock by default.
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }

    // ---- Actions ----------------------------------------------------------------------------------------
    void newDataLoaded();
    void okOptions();
    void cancelOptions();
    // With `fromButton` the fixed defaults of the sections; without, the property-list defaults.
    void defaultOptions(bool fromButton);
    void setupAnalysisOptions();
    void setGroupStrategiesOptions();
    void setAlgorithmOptions();
    void setCriterionModelOptions();
    void setOutputOptions() {}
    void modelSelectionDidChange(int row);
    void mixModelRun();
    // The nine steppers: each stores its value and shows it in the stepper and its field.
    void clustersStepperDidChange(int value);
    void cluster1StepperDidChange(int value);
    void cluster2StepperDidChange(int value);
    void cluster3StepperDidChange(int value);
    void strategiesStepperDidChange(int value);
    void strategy1AlgorithmStepperDidChange(int value);
    void strategy2AlgorithmStepperDidChange(int value);
    void criteriaStepperDidChange(int value);
    void numberModelsStepperDidChange(int value);

    // ---- Browser of the choice lists ----------------------------------------------------------------------
    const std::vector<std::string>& keysIdentifiers() const { return _keysIdentifiers; }
    // The list under the key selected in column 0, sorted by the user's locale without regard to case.
    std::vector<std::string> browserColumn1() const;
    std::optional<std::size_t> browserSelectedKey;
    // A row of column 1 was selected: a diagnostic line names it.
    void rowSelected(std::size_t row);

    // ---- Data file, keyword file, run ---------------------------------------------------------------------
    enum class Preparation { Refused, Prepared };
    // Prepares the data file; `Refused` (after its alert) when fewer than two variables are chosen. A
    // dataset without rows, or a data file that cannot be written, leaves `dataFile` without a path.
    Preparation mixModelSetup();
    void createModelingDataDict(const std::vector<std::string>& variables);
    enum class WriteOutcome { Written, Cancelled, Failed };
    // Writes the options snapshot and the keyword file and makes the latter `_selectedModel`.
    WriteOutcome writeModelFile();
    // The day's text of the file names ("5-Mar-14").
    std::string dateText() const;

    // ---- Class-level tables of the last run -------------------------------------------------------------
    static std::shared_ptr<const AverageSegmentsTable> getAverageSegments();
    static std::shared_ptr<const RowTable> getKeysDataSegments();
    static SegmentationResults results() { return {getAverageSegments(), getKeysDataSegments()}; }
    static void resetClassState();

    // ---- The state the window shows ---------------------------------------------------------------------
    platform::JsonValue models;
    platform::JsonValue defaultInputModels;
    platform::JsonValue activeInputModels;
    std::vector<std::string> strategyInitTypes, algorithms, stopRules;
    std::vector<std::string> _keysIdentifiers;
    int analysisModel = 0;  // also the selected row of the analysis-kind choice
    int modelGroups = 0, modelGroup1 = 0, modelGroup2 = 0, modelGroup3 = 0;
    int modelStrategies = 0, modelStrategy1 = 0, modelStrategy2 = 0;
    int modelCriteria = 0, modelModels = 0;
    // The steppers' own values (each mirrors its field after an update).
    int clustersStepper = 0, cluster1Stepper = 0, cluster2Stepper = 0, cluster3Stepper = 0;
    int strategiesStepper = 0, strategy1AlgorithmStepper = 0, strategy2AlgorithmStepper = 0;
    int criteriaStepper = 0, numberModelsStepper = 0;
    // Text fields.
    std::string entitiesText, variablesText;
    std::string numberClusterText, cluster1Text, cluster2Text, cluster3Text;
    std::string strategiesText, strategy1AlgorithmText, strategy2AlgorithmText;
    std::string numberCriteriaText, numberModelsText, qualitativeModalityText;
    std::string strategy1Algorithm1StopValue, strategy1Algorithm2StopValue, strategy2Algorithm1StopValue,
        strategy2Algorithm2StopValue;
    std::string strategy1Algorithm1Epsilon, strategy1Algorithm2Epsilon, strategy2Algorithm1Epsilon,
        strategy2Algorithm2Epsilon;
    // Pop-ups.
    PopUpButton strategy1InitType, strategy2InitType;
    PopUpButton strategy1Algorithm1, strategy1Algorithm2, strategy2Algorithm1, strategy2Algorithm2;
    PopUpButton strategy1Algorithm1StopRule, strategy1Algorithm2StopRule, strategy2Algorithm1StopRule,
        strategy2Algorithm2StopRule;
    PopUpButton model1, model2, criterion1, criterion2;
    // Path controls; `dataFile` only holds the data file the pane writes.
    PathControl weightFile, initFile, partitionFile, dataFile;
    bool okButtonEnabled = false, cancelButtonEnabled = false, defaultButtonEnabled = false,
         runMixButtonEnabled = false;
    bool progressSegmentAnimating = false;
    std::string dataPathString;
    std::string _selectedModel;

    // ---- The run's data ----------------------------------------------------------------------------------
    std::shared_ptr<const RowTable> segmentModelData;
    std::vector<std::string> segmentVariables;
    // Observation key -> the texts of its segmentation values; after a run its segment is appended.
    std::unordered_map<std::string, std::vector<std::string>> mixModelDict;
    std::string filePathModel;
    std::unique_ptr<MixLib> mixLibControl;
    // The seed of the next runs (none: each run seeds itself from the clock); the library writes the seed a
    // run used next to its result files.
    std::optional<std::uint64_t> mixtureSeed;

private:
    struct AlgorithmControls {
        PopUpButton& algorithm;
        PopUpButton& stopRule;
        std::string& stopValue;
        std::string& epsilon;
    };
    AlgorithmControls algorithmControls(int strategy, int algorithm);
    void loadPropertyListDefaults();
    void fillPopUps();
    void storeOptions();
    void storeStrategy(int strategy, const std::string& countText, const PopUpButton& initType);
    void updateClusters();
    void updateCluster1();
    void updateCluster2();
    void updateCluster3();
    void updateStrategies();
    void updateStrategy1();
    void updateStrategy2();
    void updateCriteria();
    void updateModels();
    std::string observationKey(std::size_t row) const;
    bool writeDataFile(const std::string& path);
    bool writeToKeysFile(const std::string& path);
    void findAveragesSegments();
    void attachSegments();
    void endRun(const char* status);
    bool reportWriteFailure(const std::string& path, const std::optional<std::string>& failure) const;
    void changed() const {
        if (m_controlsChanged) m_controlsChanged();
    }

    std::function<void()> m_controlsChanged;
    std::function<double()> m_clock;
    bool m_observing = false;
};

}  // namespace norvatek
