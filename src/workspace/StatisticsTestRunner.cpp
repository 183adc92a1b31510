/*
 * Carries out the runs of the statistics pane: it takes the names selected in the browsers,
 * computes a test or a table from them and writes the outcome into the results text.
 * statisticsModelSetup() routes the chosen test; survival and general tests pass through
 * dispatch() and createTextToDisplay(), while the variance designs fill m_anovaTable and end in
 * displayAnovaTable(). groupDataSet() is a separate path for contingency tables. The paths share
 * the m_testVariables lists, which have to be set before computing or writing. Computation is
 * handed off the interface thread once its columns are prepared.
 */
#include "workspace/StatisticsTestRunner.h"

#include "workspace/Messages.h"
#include "platform/Alert.h"
#include "platform/BackgroundWork.h"
#include "platform/FieldNumber.h"
#include "platform/NumberText.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "platform/TextLines.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace norvatek {

using platform::alert;
using platform::stringWithFormat;
namespace msg = workspacemsg;

namespace {

// These names are compared with the chosen test to pick its path. The two survival names must
// match the keys of the test dictionary exactly, since familyNames() adds only the three designs
// itself; a differing key would be run as a general test.
constexpr const char* kLogRank = "Survival: Log Rank-Mantel-Haenszel";
constexpr const char* kWilcoxon = "Survival: Wilcoxon-Gehan-Breslow-Peto-Peto";
constexpr const char* kOneWay = "Anova: One-Way";
constexpr const char* kFactorial = "Anova: Factorial";
constexpr const char* kNested = "Anova: Nested Design";

}  // namespace

// ---- Browsers ---------------------------------------------------------------------------------------

void BrowserSelection::setNames(std::vector<std::string> list) {
    // A new list always starts with nothing selected, and `selected` gets one flag per name.
    names = std::move(list);
    selected.assign(names.size(), false);
}

bool BrowserSelection::anySelected() const {
    return std::find(selected.begin(), selected.end(), true) != selected.end();
}

void BrowserSelection::selectAll() {
    selected.assign(names.size(), true);
}

// Replaces the earlier selection instead of adding to it. Chosen names that are not in the list
// are ignored.
void BrowserSelection::select(const std::vector<std::string>& chosen) {
    selected.assign(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i)
        selected[i] = std::find(chosen.begin(), chosen.end(), names[i]) != chosen.end();
}

std::vector<std::string> BrowserSelection::selectedNames() const {
    std::vector<std::string> out;
    // The second bound keeps the loop inside `selected` should it be shorter than `names`.
    for (std::size_t i = 0; i < names.size() && i < selected.size(); ++i)
        if (selected[i]) out.push_back(names[i]);
    return out;
}

// ---- Pop-up -----------------------------------------------------------------------------------------

StatisticsTestRunner::StatisticsTestRunner(DynamicStatisticsController& workspace) : m_workspace(workspace) {
    reloadBrowsers();
    selectTestStatistic();
}

// Selections in all three browsers are lost, because setNames() clears the flags.
void StatisticsTestRunner::reloadBrowsers() {
    using B = DynamicStatisticsController::Browser;
    sample1.setNames(m_workspace.browserRows(B::X));
    sample2.setNames(m_workspace.browserRows(B::Y));
    group.setNames(m_workspace.browserRows(B::Group));
}

// A dictionary without the family is no error: the nonparametric list is then empty, and the
// parametric one holds just the three designs.
std::vector<std::string> StatisticsTestRunner::familyNames(bool parametric) const {
    const auto& dictionary = m_workspace.testDictionary();
    const char* family = parametric ? "Parametric Statistics" : "Non Parametric Statistics";
    std::vector<std::string> names;
    if (dictionary.is_object() && dictionary.contains(family) && dictionary[family].is_object())
        for (const auto& item : dictionary[family].items()) names.push_back(item.key());
    // The analysis-of-variance designs are the pane's own runs, not the dispatcher's, so the test
    // catalogue does not list them; they belong to the parametric family.
    if (parametric)
        for (const char* name : {kOneWay, kFactorial, kNested})
            if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
    // Sorting last places the added designs among the catalogue's names.
    std::sort(names.begin(), names.end());
    return names;
}

void StatisticsTestRunner::selectTestStatistic() {
    statisticPopup1.clear();
    // The flag is handed over as `parametric`: true lists the parametric family with the designs,
    // false the nonparametric one.
    statisticPopup1.items = familyNames(nonparametricButton);
    if (!statisticPopup1.items.empty()) statisticPopup1.selected = 0;
    changed();
}

// ---- Runs -------------------------------------------------------------------------------------------

void StatisticsTestRunner::statisticsModelSetup() {
    platform::UserActionScope scope;
    // A browser without a selection stands for all its names. The run methods therefore find an
    // empty selection only where the browser itself has no rows.
    for (auto* browser : {&sample1, &sample2, &group})
        if (!browser->anySelected()) browser->selectAll();
    const std::string test = currentTest();
    // A statistic to test that is no number ("1,5", "abc") is named, and no test runs with 0 or with its
    // leading digits in its place; an empty field is no statistic.
    if (!platform::trimBlanks(testStatisticTextField).empty() &&
        !platform::fieldNumber(testStatisticTextField, msg::kStatisticField)) {
        changed();
        return;
    }
    try {
        // A run can take long (Kendall's tau of 10^5 pairs, an exact test on a large table): the status line
        // says what runs, the stop button ends it, and a stopped run writes no result.
        const platform::StopScope running;
        const platform::BusyStatus status(stringWithFormat(msg::kTestRunning, test),
                                          stringWithFormat(msg::kTestRunEnded, test));
        // A refused or failed run returns normally, just like a successful one, so the count of
        // written results is what tells them apart afterwards.
        const std::size_t written = m_resultsWritten;
        if (test == kLogRank || test == kWilcoxon)
            runSurvival(test);
        else if (test == kOneWay)
            runOneWay();
        else if (test == kFactorial || test == kNested)
            runTwoClassDesign(test, test == kNested);
        else
            runGeneral(test);
        // "Finished" only when a result was written: a refused or failed run says so.
        platform::clearMessage(
            stringWithFormat(m_resultsWritten > written ? msg::kTestRunEnded : msg::kTestRunWithoutResult, test));
    } catch (const platform::StopRequestedError& stopped) {
        // The stop scope and the busy status have already been destroyed when this runs, so the
        // message about the stop is the later one. changed() below still follows.
        platform::clearMessage(stopped.what());
    }
    changed();
}

// Works on m_testVariablesX and m_testVariablesY, which the caller must have set. It answers
// whether the calculation left `failed` unset; showing the result or the failure is the caller's
// part.
bool StatisticsTestRunner::dispatch(const std::string& test, const std::optional<std::string>& groupName) {
    bool failed = false;
    // An empty field holds no statistic: a test that needs one (the coefficient of Pearson's significance
    // test, a known mean, a median) refuses to run, where 0 gave r = 0, p = 1 as "completed".
    std::optional<double> statistic;
    // The whole field has to be a number, not just its start; statisticsModelSetup() has already
    // turned away other texts.
    if (!platform::trimBlanks(testStatisticTextField).empty())
        statistic = platform::readNumber(testStatisticTextField, platform::NumberRule::Whole);
    std::optional<std::string> toTest;
    if (!variableToTestTextField.empty()) toTest = variableToTestTextField;
    // Every column handed to the calculation is listed, the group included, so that
    // offInterfaceThread() can prepare it before the helper thread reads it.
    std::vector<std::string> columns = m_testVariablesX;
    columns.insert(columns.end(), m_testVariablesY.begin(), m_testVariablesY.end());
    if (groupName) columns.push_back(*groupName);
    offInterfaceThread(columns, [&] {
        m_workspace.distributions().calculateTestStatistics(m_workspace.modelData(), test, m_testVariablesX,
                                                            m_testVariablesY, groupName, statistic, toTest,
                                                            failed);
    });
    return !failed;
}

// Callers capture locals by reference and use the results straight after the call, so they depend
// on the work being finished when this returns.
void StatisticsTestRunner::offInterfaceThread(const std::vector<std::string>& columns,
                                              const std::function<void()>& work) {
    // Must come before the work starts: converting a column to strings takes no lock, and this
    // thread may read the table at the same time.
    m_workspace.modelData().prepareColumns(columns);
    platform::runOffInterfaceThread(work);
}

// Stops at the first column that is not numeric, so the user gets one alert and not one per
// column. After false the caller just returns; an empty list passes.
bool StatisticsTestRunner::samplesAreNumbers(const std::string& test, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (const auto why = m_workspace.whyNotNumbers(name)) {
            alert(stringWithFormat(msg::kSampleNotNumbers, test), stringWithFormat(msg::kSampleNotNumbersInfo, *why));
            return false;
        }
    return true;
}

void StatisticsTestRunner::runSurvival(const std::string& test) {
    // Survival tests use every name of both sample browsers, so a narrower choice made there is
    // replaced.
    sample1.selectAll();
    sample2.selectAll();
    alert(msg::kSurvivalInterpretation, msg::kSurvivalInterpretationInfo, {"Ok"});
    m_testVariablesX = sample1.selectedNames();
    m_testVariablesY = sample2.selectedNames();
    // Since everything was just selected, this is reached only when the first sample browser has
    // no rows.
    if (m_testVariablesX.empty()) {
        alert(msg::kSurvivalNotSetUp, msg::kSurvivalNotSetUpInfo);
        return;
    }
    const auto groups = group.selectedNames();
    // Only the first selected group name is used; without one the test runs ungrouped.
    const std::optional<std::string> groupName =
        groups.empty() ? std::nullopt : std::optional<std::string>(groups.front());
    if (dispatch(test, groupName)) {
        createTextToDisplay(test);
    } else {
        // The status is set before the alert opens, so the line does not still announce a running
        // test behind it.
        endStatus(test, false);
        alert(stringWithFormat(msg::kSurvivalFailed, test), msg::kTestFailedInfo, {"Ok"});
    }
}

void StatisticsTestRunner::endStatus(const std::string& test, bool written) {
    platform::clearMessage(stringWithFormat(written ? msg::kTestRunEnded : msg::kTestRunWithoutResult, test));
}

void StatisticsTestRunner::runGeneral(const std::string& test) {
    // One sample is enough. With only the second one, createTextToDisplay() leaves out the part on
    // basic tests, as that part names a first variable.
    if (!sample1.anySelected() && !sample2.anySelected()) {
        alert(msg::kSelectVariables, msg::kSelectVariablesInfo);
        return;
    }
    m_testVariablesX = sample1.selectedNames();
    m_testVariablesY = sample2.selectedNames();
    // Both lists are checked before anything is computed, and the second check is skipped after a
    // failed first, so a single alert appears.
    if (!samplesAreNumbers(test, m_testVariablesX) || !samplesAreNumbers(test, m_testVariablesY)) return;
    // The line says how the run ended before the alert that says so ("Running- Please Wait" stood under
    // "completed!").
    if (dispatch(test, std::nullopt)) {
        createTextToDisplay(test);
        endStatus(test, true);
        alert(stringWithFormat(msg::kTestCompleted, test), msg::kTestCompletedInfo, {"Ok"});
    } else {
        endStatus(test, false);
        alert(stringWithFormat(msg::kTestFailed, test), msg::kTestFailedInfo, {"Ok"});
    }
}

// Offers two layouts: one dependent column split by a class variable when a group name is known,
// otherwise each selected column taken as a sample of its own.
void StatisticsTestRunner::runOneWay() {
    // The browser's choice comes first, then the names kept from an earlier run or grouping, and
    // last those of the workspace.
    if (group.anySelected())
        m_testVariablesGroup = group.selectedNames();
    else if (m_testVariablesGroup.empty())
        m_testVariablesGroup = m_workspace.testVariablesGroup();
    if (!m_testVariablesGroup.empty()) {
        // alert() answers the position of the pressed button, so 1 is Cancel. The group names set
        // above are kept even then.
        if (alert(msg::kOneWayByClass,
                  stringWithFormat(msg::kOneWayByClassInfo, m_testVariablesGroup.front()),
                  {msg::kOkContinue, msg::kCancel}) == 1)
            return;
        m_testVariablesX = sample1.selectedNames();
        // Only the first selected column is the dependent variable, so the others need not be
        // numeric.
        if (!m_testVariablesX.empty() && !samplesAreNumbers(kOneWay, {m_testVariablesX.front()})) return;
        if (!m_testVariablesX.empty())
            prepareDataForFactorialAnovaTest(std::nullopt, m_testVariablesGroup.front(),
                                             m_testVariablesX.front());
        else
            alert(msg::kOneWayNoDependent, msg::kOneWayNoDependentInfo, {"Ok"});
        // The class layout ends here even when no dependent was found; it does not fall through to
        // the comparison by columns.
        return;
    }
    if (alert(msg::kOneWayByColumns, msg::kOneWayByColumnsInfo, {msg::kOkContinue, msg::kCancel}) == 1)
        return;
    m_testVariablesX = sample1.selectedNames();
    // Here every selected column takes part, so all are checked. With fewer than two the check is
    // skipped, and the alert below names the real obstacle.
    if (m_testVariablesX.size() >= 2 && !samplesAreNumbers(kOneWay, m_testVariablesX)) return;
    if (m_testVariablesX.size() >= 2)
        prepareDataForOneWayAnovaTest();
    else
        alert(msg::kOneWayTwoColumns, msg::kOneWayTwoColumnsInfo);
}

void StatisticsTestRunner::runTwoClassDesign(const std::string&, bool nested) {
    const auto chosen = group.selectedNames();
    // Two or more selected names replace the kept ones; a single one does not, and the names of
    // the earlier run or the workspace are used. Only the first two count in the end.
    if (chosen.size() >= 2)
        m_testVariablesGroup = chosen;
    else if (m_testVariablesGroup.size() < 2 && m_workspace.testVariablesGroup().size() >= 2)
        m_testVariablesGroup = m_workspace.testVariablesGroup();
    if (m_testVariablesGroup.size() < 2) {
        alert(nested ? msg::kNestedTwoClasses : msg::kFactorialTwoClasses, msg::kTwoClassesInfo);
        return;
    }
    // These refer into m_testVariablesGroup, so that list must not change until the table is
    // computed. For a nested design the order matters: the first name is the treatments, the
    // second the units within them.
    const std::string& A = m_testVariablesGroup[0];
    const std::string& B = m_testVariablesGroup[1];
    if (alert(msg::kInOrderGiven,
              stringWithFormat(nested ? msg::kNestedSelected : msg::kFactorialSelected, A, B),
              {msg::kOkContinue, msg::kCancel}) == 1)
        return;
    m_testVariablesX = sample1.selectedNames();
    if (m_testVariablesX.empty()) {
        alert(nested ? msg::kNestedNoDependent : msg::kFactorialNoDependent, msg::kTwoClassesInfo);
        return;
    }
    // Further selected columns are not read by these designs, so just the first is checked.
    if (!samplesAreNumbers(nested ? kNested : kFactorial, {m_testVariablesX.front()})) return;
    if (nested)
        prepareDataForNestedAnovaTest(A, B, m_testVariablesX.front());
    else
        prepareDataForFactorialAnovaTest(A, B, m_testVariablesX.front());
}

// ---- Results text -----------------------------------------------------------------------------------

void StatisticsTestRunner::createTextToDisplay(const std::string& test) {
    // Reads the dictionary that the calculation filled, so it belongs directly after a successful
    // dispatch(), before another test runs.
    const auto& dict = m_workspace.distributions().statisticsDict();
    const auto entry = [&](const std::string& key) {
        // A missing entry gives an empty text, so its place in the block is a bare line break and
        // not an error.
        return dict.is_object() && dict.contains(key) ? ResultsText::describe(dict.at(key)) : std::string();
    };
    std::vector<TextPiece> pieces{{"Statistics and Analysis Output\n", TextStyle::Heading}};
    if (!m_testVariablesX.empty()) {
        pieces.push_back({stringWithFormat("Diagnosis and Student Test: %@\n", test), TextStyle::Heading});
        pieces.push_back({stringWithFormat("Note: univariate statistics for Variable or Sample: %@\n",
                                           m_testVariablesX.front()),
                          TextStyle::Body});
        if (!m_testVariablesY.empty())
            pieces.push_back({stringWithFormat("  and Correlation/Covariance between %@ and %@\n",
                                               m_testVariablesX.front(), m_testVariablesY.front()),
                              TextStyle::Body});
        pieces.push_back({entry("Diagnosis and Basic Tests") + "\n", TextStyle::Body});
    }
    pieces.push_back({stringWithFormat("Statistics for: %@\n", test), TextStyle::Heading});
    pieces.push_back({entry(test) + "\n", TextStyle::Body});
    // writeBlock() sets the separator after the first piece, so the general heading has to stay at
    // the front of the list.
    m_output.writeBlock(pieces, ResultsText::kResultsSeparator);
    // statisticsModelSetup() compares this count; without the step a successful run would be
    // reported as one without a result.
    ++m_resultsWritten;
    groupDataButtonEnabled = true;
}

// ---- Analysis of variance ---------------------------------------------------------------------------

void StatisticsTestRunner::prepareDataForOneWayAnovaTest() {
    // The table is filled on the other thread and read only after the call has returned, so
    // m_anovaTable needs no lock.
    offInterfaceThread(m_testVariablesX, [&] {
        m_anovaTable = AnovaTables::oneWayByColumns(m_workspace.modelData(), m_testVariablesX);
    });
    displayAnovaTable();
}

void StatisticsTestRunner::prepareDataForFactorialAnovaTest(const std::optional<std::string>& factorA,
                                                            const std::string& factorB,
                                                            const std::string& dependent) {
    // Without a first factor this is a one-way analysis with `factorB` as the class; runOneWay()
    // calls it that way.
    if (!factorA) {
        if (factorB.empty()) {
            alert(msg::kMissingClassification, msg::kMissingClassificationInfo);
            return;
        }
        offInterfaceThread({factorB, dependent}, [&] {
            m_anovaTable = AnovaTables::oneWayByClass(m_workspace.modelData(), factorB, dependent);
        });
    } else {
        // The result goes into a local first. If twoWay() gives no table, m_anovaTable keeps its
        // earlier contents and nothing is written, so the run ends as one without a result.
        std::optional<AnovaTable> table;
        offInterfaceThread({*factorA, factorB, dependent}, [&] {
            table = AnovaTables::twoWay(m_workspace.modelData(), *factorA, factorB, dependent);
        });
        if (!table) return;
        m_anovaTable = std::move(*table);
    }
    displayAnovaTable();
}

void StatisticsTestRunner::prepareDataForNestedAnovaTest(const std::string& treatments,
                                                         const std::string& units,
                                                         const std::string& dependent) {
    offInterfaceThread({treatments, units, dependent}, [&] {
        m_anovaTable = AnovaTables::nested(m_workspace.modelData(), treatments, units, dependent);
    });
    displayAnovaTable();
}

// Common end of all the designs. An empty table is refused with an alert and leaves the result
// count alone, which the status line then reflects.
void StatisticsTestRunner::displayAnovaTable() {
    if (m_anovaTable.empty()) {
        alert(msg::kNoAnovaTable, msg::kNoAnovaTableInfo);
        return;
    }
    m_output.writeBlock(AnovaTables::tableText(m_anovaTable, currentTest(), m_testVariablesX),
                        ResultsText::kTableSeparator);
    ++m_resultsWritten;
    groupDataButtonEnabled = true;
}

// ---- Contingency tables -----------------------------------------------------------------------------

void StatisticsTestRunner::contingencyTable() {
    if (contingencyTableButton) {
        // False makes selectTestStatistic() list the nonparametric family, so it has to be set
        // before that call.
        nonparametricButton = false;
        groupingTypeEnabled = true;
        groupDataButtonEnabled = true;
        selectTestStatistic();
    } else {
        // Switching off only disables the controls; the list of tests stays as it was.
        groupingTypeEnabled = false;
        groupDataButtonEnabled = false;
    }
    changed();
}

void StatisticsTestRunner::groupDataSet() {
    platform::UserActionScope scope;
    // With nothing selected all names are taken, which passes the next check only if the browser
    // holds exactly two. With three classes the user is asked to choose.
    if (!group.anySelected()) group.selectAll();
    const auto chosen = group.selectedNames();
    if (chosen.size() != 2) {
        alert(msg::kSelectTwoForGrouping, msg::kSelectTwoForGroupingInfo);
        changed();
        return;
    }
    // Stays empty unless averages are wanted. prepareColumns() passes over a key that names no
    // column, so it can be listed below in either case.
    std::string dependent;
    if (groupingType == WorkspaceContingencyTable::Grouping::Averages) {
        sample1.selectAll();
        if (!sample1.anySelected()) {
            alert(msg::kAveragesNeedDependent, msg::kAveragesNeedDependentInfo);
            changed();
            return;
        }
        m_observationVariables = sample1.selectedNames();
        dependent = m_observationVariables.front();
    }
    m_testVariablesGroup = chosen;
    {
        // The inner block ends the stop scope and the busy status as soon as the table is built,
        // before any of the alerts below can open.
        const platform::StopScope running;
        const platform::BusyStatus status(msg::kGroupingRunning, msg::kGroupingEnded);
        offInterfaceThread({chosen[0], chosen[1], dependent}, [&] {
            m_contingency = WorkspaceContingencyTable::group(m_workspace.modelData(), chosen[0], chosen[1],
                                                             groupingType, dependent);
        });
    }
    // From here the list names the columns of the new table, not the sample browser's choice; the
    // run methods set it again before they compute.
    m_testVariablesX = m_contingency.columnKeys();
    m_modelDataContingency = m_contingency.rowDictionaries();
    // The table needs at least two rows. By this point m_contingency already holds the new table,
    // even if it is refused.
    if (m_modelDataContingency.size() < 2) {
        alert(msg::kContingencyInsufficient, msg::kContingencyInsufficientInfo);
        changed();
        return;
    }
    std::string heading;
    if (contingencyTableButton) {
        heading = stringWithFormat("Contingency Table for Variables: %@ and %@:\n", chosen[0], chosen[1]);
    } else {
        const auto list = [](const std::vector<std::string>& names) {
            return ResultsText::describe(nlohmann::ordered_json(names));
        };
        heading = stringWithFormat("Table for Variables: %@ and %@:\n", list(m_testVariablesX),
                                   list(m_testVariablesY));
    }
    if (m_contingency.empty()) {
        alert(msg::kNoContingencyTable, msg::kNoContingencyTableInfo);
        return;
    }
    // Grouping does not raise m_resultsWritten, as it runs outside statisticsModelSetup(), which
    // compares that count.
    m_output.writeBlock(m_contingency.tableText(heading), ResultsText::kTableSeparator);
    groupDataButtonEnabled = true;
    changed();
}

}  // namespace norvatek
