#pragma once
// The test runs of the statistics workspace without a window: the test pop-up and its family switch,
// the Sample 1, Sample 2 and Group browsers as the run reads them, the run of the selected test through
// the distribution object's dispatcher (or the analysis-of-variance designs), the contingency-table
// grouping, and the output view they all write into. A window mirrors these controls; tests set them
// directly.

#include "workspace/AnovaTables.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/ResultsText.h"
#include "workspace/WorkspaceContingencyTable.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

// A browser's names in the order listed, and which of them are selected.
struct BrowserSelection {
    std::vector<std::string> names;
    std::vector<bool> selected;

    void setNames(std::vector<std::string> list);
    bool anySelected() const;
    void selectAll();
    void select(const std::vector<std::string>& chosen);
    std::vector<std::string> selectedNames() const;
};

class StatisticsTestRunner {
public:
    explicit StatisticsTestRunner(DynamicStatisticsController& workspace);

    // ---- Controls ------------------------------------------------------------------------------------
    ChoiceList statisticPopup1;
    bool nonparametricButton = false;  // on: the parametric family
    std::string testStatisticTextField, variableToTestTextField;
    BrowserSelection sample1, sample2, group;
    bool contingencyTableButton = false;
    WorkspaceContingencyTable::Grouping groupingType = WorkspaceContingencyTable::Grouping::Count;
    bool groupingTypeEnabled = false, groupDataButtonEnabled = false;

    // The browsers as the workspace lists them now (selections cleared).
    void reloadBrowsers();
    // Called after a run changed the controls (selections, pop-up, enabling).
    std::function<void()> controlsChanged;

    // ---- Actions -------------------------------------------------------------------------------------
    // Fills the pop-up with the family of the switch, names in ascending order.
    void selectTestStatistic();
    // Runs the test selected in the pop-up.
    void statisticsModelSetup();
    void contingencyTable();
    void groupDataSet();
    void clearOutput() { m_output.clear(); }

    // ---- Analysis of variance ------------------------------------------------------------------------
    void prepareDataForOneWayAnovaTest();
    void prepareDataForFactorialAnovaTest(const std::optional<std::string>& factorA,
                                          const std::string& factorB, const std::string& dependent);
    void prepareDataForNestedAnovaTest(const std::string& treatments, const std::string& units,
                                       const std::string& dependent);
    void displayAnovaTable();

    // ---- State ---------------------------------------------------------------------------------------
    ResultsText& output() { return m_output; }
    const AnovaTable& anovaTable() const { return m_anovaTable; }
    const WorkspaceContingencyTable& contingency() const { return m_contingency; }
    const std::vector<std::map<std::string, std::string>>& modelDataContingency() const {
        return m_modelDataContingency;
    }
    const std::vector<std::string>& testVariablesX() const { return m_testVariablesX; }
    const std::vector<std::string>& testVariablesY() const { return m_testVariablesY; }
    const std::vector<std::string>& testVariablesGroup() const { return m_testVariablesGroup; }
    const std::vector<std::string>& observationVariables() const { return m_observationVariables; }
    // The parametric and non-parametric names the pop-up offers.
    std::vector<std::string> familyNames(bool parametric) const;

private:
    // False, after an alert naming the variable and its first cell that is no number, when one of the
    // variables chosen as samples of numbers holds texts.
    bool samplesAreNumbers(const std::string& test, const std::vector<std::string>& names);
    void runSurvival(const std::string& test);
    void runOneWay();
    void runTwoClassDesign(const std::string& test, bool nested);
    void runGeneral(const std::string& test);
    // The status line at the end of a run of `test`, with or without a result, said before its closing alert.
    void endStatus(const std::string& test, bool written);
    bool dispatch(const std::string& test, const std::optional<std::string>& groupName);
    // Runs `work`, which reads the current dataset's columns under `columns`, off the interface thread.
    void offInterfaceThread(const std::vector<std::string>& columns, const std::function<void()>& work);
    void createTextToDisplay(const std::string& test);
    std::string currentTest() const { return statisticPopup1.selectedItem().value_or(""); }
    void changed() const {
        if (controlsChanged) controlsChanged();
    }

    DynamicStatisticsController& m_workspace;
    ResultsText m_output;
    AnovaTable m_anovaTable;
    WorkspaceContingencyTable m_contingency;
    std::vector<std::map<std::string, std::string>> m_modelDataContingency;
    std::vector<std::string> m_testVariablesX, m_testVariablesY, m_testVariablesGroup, m_observationVariables;
    std::size_t m_resultsWritten = 0;  // results texts and tables written by the runs
};

}  // namespace norvatek
