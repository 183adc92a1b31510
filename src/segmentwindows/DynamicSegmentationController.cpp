/*
 * Runs the segmentation pane: it follows the current dataset, keeps the choice of variables, and
 * turns the averages and labels of a finished run into pop-ups, output text and chart values. Two
 * notifications drive it. A data change refills the browser and the choice. A finished run goes
 * through the output list, the segment profiles, the variable pop-ups, the chart values and last
 * the drawing. The choice lives in one state shared by the whole program, which the class-level
 * getters read without needing a pane. The view is told of changes through callbacks, after the
 * fields it reads have been set.
 */
#include "segmentwindows/DynamicSegmentationController.h"

#include "data/text/UnicodeText.h"
#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "segmentwindows/Messages.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/Notifications.h"
#include "workspace/WorkspaceCsvReader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace norvatek {

namespace msg = segmentwinmsg;
namespace fs = std::filesystem;

namespace {

// `chosen` holds the titles selected at the last refill. `all` holds each title the browser showed
// when the dataset was loaded, and stands in when `chosen` is empty. `loaded` keeps the dataset's
// keys unsorted and with the hidden names, so that refreshTable can rebuild the browser from them.
struct ClassState {
    std::vector<std::string> chosen;
    std::vector<std::string> all;
    std::vector<std::string> loaded;
    std::shared_ptr<RowTable> modelData;
};

// The state is built at the first call and handed out by reference, so callers change it in place.
ClassState& classState() {
    static ClassState state;
    return state;
}

// The browser's names until the first dataset arrives; newDataLoaded replaces them. "identifier"
// is in the list but is filtered out by isHiddenInBrowser.
const std::vector<std::string>& companyRecordKeys() {
    static const std::vector<std::string> keys = {
        "identifier",     "name",          "marketCap",          "ltDebtEqtyPct",          "totDebtEqtyPct",
        "returnEqty5Yr", "returnEqtyCurrYear", "revenueIncomeGrowth5Yr", "stockSegment"};
    return keys;
}

bool isHiddenInBrowser(const std::string& name) {
    const std::string capitalized = capitalizeWords(name);
    return capitalized == "Identifier" || capitalized == "Observation";
}

// A segment number as the pop-up and the labels show it: whole numbers without a decimal point.
std::string numberText(double value) {
    // The finiteness test comes first because casting a NaN or an infinity to an integer is
    // undefined; the bound of 1e15 keeps the cast well inside the range of long long. So 3.0 takes
    // this branch and gives "3", while 2.5 fails the floor test and gives "2.5" below.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 1e15)
        return fmt::format("{}", static_cast<long long>(value));
    return fmt::format("{}", value);
}

// A cell read as a number for the charts; nothing for a missing value or a text.
std::optional<double> chartValue(const std::string& text) {
    if (text == "N/A" || isMissingText(text)) return std::nullopt;
    const std::optional<double> value = platform::readNumber(text, platform::NumberRule::Whole);
    // A NaN must not get through: computeScattergram orders the points with `<`, which gives no
    // valid order once a NaN is among them.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

// The row table is created once here and never replaced by another object; newDataLoaded only
// overwrites its contents.
DynamicSegmentationController::DynamicSegmentationController(SegmentationServices services)
    : m_services(std::move(services)),
      m_modelData(std::make_shared<RowTable>()),
      m_keyPathAttributes(companyRecordKeys()) {
    // A new pane starts with nothing chosen.
    classState().chosen.clear();
    classState().all.clear();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both observers capture `this`, so they must be removed before the pane is gone; the
    // destructor does that.
    center.addObserver(this, notifications::kDataDidChange, [this](const platform::Notification&) { newDataLoaded(); });
    center.addObserver(this, kSegmentationDidFinishNotification,
                       [this](const platform::Notification&) { segmentationFinished(); });
    // Fills the browser but leaves no row selected; rows become selected with a dataset, a refresh
    // or a call of setBrowserSelection.
    reloadBrowser();
}

// The shared table is let go only when it is still this pane's own. If another pane has woken
// since, its table stays published.
DynamicSegmentationController::~DynamicSegmentationController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (classState().modelData == m_modelData) classState().modelData.reset();
}

// Publishes this pane's table for getModelData, replacing that of a pane that woke earlier. The
// first drawing after this call sees `defaultChartInit` as Yes.
void DynamicSegmentationController::awakeFromNib() {
    classState().modelData = m_modelData;
    m_chart.defaultChartInit = ChartInit::Yes;
    setResultControlsEnabled(false);
    setSectionsEnabled(false, false);
}

// ---- Class-level getters ---------------------------------------------------------------------------------

std::shared_ptr<const RowTable> DynamicSegmentationController::getModelData() {
    // Null before a pane has woken, after the pane that published the table is destroyed, and
    // after resetClassState.
    return classState().modelData;
}

// With nothing chosen this shows an alert and still answers with all variables, so a caller can't
// tell the fallback from a real choice by the result. Use runVariables for the same answer without
// the alert.
std::vector<std::string> DynamicSegmentationController::getSegmentVariables() {
    if (!classState().chosen.empty()) return classState().chosen;
    platform::alert(msg::kNoVariablesSelected, msg::kNoVariablesSelectedText, {"Ok"});
    return classState().all;
}

// The variables in the order that result rows are read in: segmentationFinished matches column j
// of a row to entry j of this list.
std::vector<std::string> DynamicSegmentationController::runVariables() {
    return classState().chosen.empty() ? classState().all : classState().chosen;
}

const std::vector<std::string>& DynamicSegmentationController::chosenSegmentVariables() {
    return classState().chosen;
}

const std::vector<std::string>& DynamicSegmentationController::allSegmentVariables() {
    return classState().all;
}

const std::vector<std::string>& DynamicSegmentationController::loadedKeyVariables() {
    return classState().loaded;
}

// A living pane keeps its own table, but getModelData gives null until awakeFromNib publishes one
// again.
void DynamicSegmentationController::resetClassState() {
    classState() = ClassState{};
}

// ---- Following the current dataset -------------------------------------------------------------------------

void DynamicSegmentationController::newDataLoaded() {
    // A dataset without key variables gives an empty list, and with it an empty browser and an
    // empty choice.
    const auto keys = m_dataset.keyVariables();
    m_keyPathAttributes = keys ? *keys : std::vector<std::string>{};
    classState().loaded = m_keyPathAttributes;
    // The rows are copied into the existing table instead of swapping the pointer, so everyone who
    // got it from getModelData sees the new dataset.
    const auto rows = m_dataset.modelData();
    *m_modelData = rows ? *rows : RowTable();
    // The order matters: reloading clears the selection, selecting all fills it again, and only
    // then do the titles give the full sorted list without hidden names. The choice is written
    // directly here, so `kSegmentVariablesDidChange` is not posted.
    reloadBrowser();
    selectAllBrowserRows();
    classState().chosen = selectedTitles();
    classState().all = classState().chosen;
    cleanApplicationHomeDirectory();
    m_setupModelButtonEnabled = true;
    setSectionsEnabled(false, false);
    notify(m_view.browserChanged);
}

// ---- Variable browser and choices ----------------------------------------------------------------------------

void DynamicSegmentationController::reloadBrowser() {
    // Works on a copy, so `m_keyPathAttributes` keeps its order and its hidden names. The
    // selection is cleared because it holds row positions, which mean other names once the rows
    // change.
    std::vector<std::string> names = m_keyPathAttributes;
    sortLocalizedCaseInsensitive(names);
    std::erase_if(names, isHiddenInBrowser);
    m_browserRows = std::move(names);
    m_browserSelection.clear();
}

void DynamicSegmentationController::selectAllBrowserRows() {
    m_browserSelection.resize(m_browserRows.size());
    for (std::size_t i = 0; i < m_browserSelection.size(); ++i) m_browserSelection[i] = i;
}

// Keeps the selection in range, ascending and without duplicates; selectedTitles indexes the rows
// without a test and relies on this. With 4 rows, {3, 1, 3, 9} loses 9, is sorted to {1, 3, 3} and
// ends as {1, 3}. Sorting must come before `unique`, which drops only neighbouring equals. The
// shared choice does not change until rowSelected is called.
void DynamicSegmentationController::setBrowserSelection(std::vector<std::size_t> rows) {
    std::erase_if(rows, [&](std::size_t row) { return row >= m_browserRows.size(); });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    m_browserSelection = std::move(rows);
}

// Titles come in browser order, whatever the order of the clicks, so two equal selections compare
// equal in refillChosenVariables.
std::vector<std::string> DynamicSegmentationController::selectedTitles() const {
    std::vector<std::string> titles;
    titles.reserve(m_browserSelection.size());
    for (std::size_t row : m_browserSelection) titles.push_back(m_browserRows[row]);
    return titles;
}

// Posts only when the choice really differs, so observers are not woken by a repeated click. An
// empty selection is stored as such, and runVariables then falls back to all variables.
void DynamicSegmentationController::refillChosenVariables() {
    std::vector<std::string> chosen = selectedTitles();
    if (chosen == classState().chosen) return;
    classState().chosen = std::move(chosen);
    platform::NotificationCenter::defaultCenter().post(kSegmentVariablesDidChange);
}

void DynamicSegmentationController::rowSelected() {
    refillChosenVariables();
}

// Column 0 restores all loaded variables and selects them, column 1 clears the selection, and
// column 2 removes the selected variables and selects the rest. Another column changes nothing.
void DynamicSegmentationController::refreshTable(int column) {
    // Taken before the switch because reloadBrowser clears the selection.
    const std::vector<std::string> before = selectedTitles();
    switch (column) {
        case 0:
            m_keyPathAttributes = classState().loaded;
            reloadBrowser();
            selectAllBrowserRows();
            break;
        case 1:
            reloadBrowser();
            break;
        case 2:
            // Starts from the loaded names, not from the rows now shown, so names removed earlier
            // come back. With A, B, C and D loaded and B and D selected, the browser shows A and
            // C; selecting only A and repeating gives B, C and D.
            m_keyPathAttributes = classState().loaded;
            std::erase_if(m_keyPathAttributes, [&](const std::string& name) {
                return std::find(before.begin(), before.end(), name) != before.end();
            });
            reloadBrowser();
            selectAllBrowserRows();
            break;
        default:
            return;
    }
    refillChosenVariables();
    notify(m_view.browserChanged);
}

void DynamicSegmentationController::setSectionsEnabled(bool preferences, bool mixModel) {
    m_preferencesSectionEnabled = preferences;
    m_mixModelSectionEnabled = mixModel;
    notify(m_view.controlsChanged);
}

// Does not tell the view itself; callers follow it with a `controlsChanged` notice, directly or
// through setSectionsEnabled.
void DynamicSegmentationController::setResultControlsEnabled(bool enabled) {
    m_resultControlsEnabled = enabled;
    for (PopUpButton* popUp : {&m_variablesPopup1, &m_variablesPopup2, &m_segmentSelectButton})
        popUp->enabled = enabled;
}

void DynamicSegmentationController::setupModel() {
    // Brings the shared choice up to date with the browser before a model is set up on it.
    rowSelected();
    std::string text;
    if (m_modelSelection == 0) {
        setSectionsEnabled(true, false);
        text = platform::stringWithFormat(msg::kSetupFiniteMixtureText, msg::kFiniteMixtureModel,
                                          msg::kFiniteMixtureModel);
    } else {
        setSectionsEnabled(false, true);
        text = platform::stringWithFormat(msg::kSetupGeneralMixtureText, msg::kGeneralMixtureModel,
                                          msg::kGeneralMixtureModel);
    }
    platform::alert(msg::kSettingUpPreferences, text, {"Ok"});
}

// ---- Results ---------------------------------------------------------------------------------------------------

SegmentationResults DynamicSegmentationController::resultsOfSelectedModel() const {
    // A results source that is not set gives empty results instead of a call on an empty function.
    const auto& source = m_modelSelection == 1 ? m_services.mixtureModelResults : m_services.finiteMixtureResults;
    return source ? source() : SegmentationResults{};
}

void DynamicSegmentationController::listOutputFiles() {
    m_outputFilelist.clear();
    std::string folder;
    try {
        folder = platform::applicationHomeFolder();
    } catch (const NorvatekError&) {
        return;
    }
    std::error_code ec;
    // With the error code passed in, a folder that cannot be opened gives no entries instead of an
    // exception, and the list stays empty.
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder), ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code sizeError;
        if (name.starts_with(".") || !entry.is_regular_file(sizeError)) continue;
        // The error must be tested as well as the size: on failure `file_size` returns the largest
        // value of its type, which would pass as a non-empty file.
        if (entry.file_size(sizeError) > 0 && !sizeError) m_outputFilelist.push_back(name);
    }
    // The folder lists in no fixed order; the names in byte order keep the table and the first file shown
    // the same from run to run.
    std::sort(m_outputFilelist.begin(), m_outputFilelist.end());
}

bool DynamicSegmentationController::resultsHoldUnusableValue(const AverageSegmentsTable& averages) const {
    // A row holds one average for each run variable, then the proportion, then the segment number:
    // 3 variables need at least 5 values. An empty table passes this test and is caught later by
    // the count of segments.
    const std::size_t width = runVariables().size() + 2;
    for (const auto& row : averages) {
        if (row.size() < width) return true;
        for (double value : row)
            if (std::isnan(value)) return true;
    }
    return false;
}

void DynamicSegmentationController::segmentationFinished() {
    // The output files are listed and the first is shown before the results are judged, so the
    // engine's text can be read even when the run did not converge.
    listOutputFiles();
    notify(m_view.resultsChanged);
    if (!m_outputFilelist.empty()) displayOutputAndLog(0);

    // Emptied before the checks below, so a run that ends in an alert leaves no segments or
    // variables of the run before in the pop-ups.
    m_variablesPopup1.removeAllItems();
    m_variablesPopup2.removeAllItems();
    m_segmentSelectButton.removeAllItems();
    setResultControlsEnabled(true);
    m_segmentAveragesPropData.clear();
    notify(m_view.controlsChanged);

    const SegmentationResults results = resultsOfSelectedModel();
    const AverageSegmentsTable averages = results.averages ? *results.averages : AverageSegmentsTable{};
    if (resultsHoldUnusableValue(averages)) {
        notify(m_view.resultsChanged);
        platform::alert(msg::kNotConverged, msg::kNotConvergedText, {"Ok"});
        return;
    }
    const std::vector<std::string> variables = runVariables();
    for (const auto& row : averages) {
        SegmentProfile profile;
        // The width test above guarantees the two values after the averages. With 2 variables, the
        // row {4.5, 1.2, 0.3, 2} gives the averages 4.5 and 1.2, the proportion 0.3 and the
        // segment 2, shown as "2" in the pop-up.
        for (std::size_t j = 0; j < variables.size(); ++j) profile.averages[variables[j]] = row[j];
        profile.proportion = row[variables.size()];
        profile.segment = row[variables.size() + 1];
        m_segmentSelectButton.addItem(numberText(profile.segment));
        m_segmentAveragesPropData.push_back(std::move(profile));
    }
    // A pop-up button with items always shows one: the scattergram starts with the first segment.
    if (!m_segmentAveragesPropData.empty()) m_segmentSelectButton.selected = 0;
    m_segmentLabelsData = results.keys;

    // Results without averages also end here, since they were read as an empty table. The return
    // comes before the variable pop-ups are filled, so these stay empty.
    if (m_segmentAveragesPropData.size() < 2) {
        notify(m_view.resultsChanged);
        platform::alert(msg::kFewSegments, msg::kFewSegmentsText, {"Ok"});
        setSectionsEnabled(false, false);
        return;
    }
    // The pop-ups must be filled first, because the scattergram takes its two variables from their
    // selected titles; the drawing comes last, when the chart values are ready.
    loadVariablesForPlotting();
    updateCharts();
    plotSegments();
    setSectionsEnabled(false, false);
    notify(m_view.resultsChanged);
    // The run that posted the notification says that it completed, and where its results are: a second
    // success alert would only repeat it.
}

void DynamicSegmentationController::displayOutputAndLog(std::size_t row) {
    if (row >= m_outputFilelist.size()) return;
    const std::string& name = m_outputFilelist[row];
    std::string reason;
    // A failure arrives in two ways, as an exception from finding the folder or as an empty result
    // with a reason; both end in the one alert below.
    std::optional<std::string> bytes;
    try {
        bytes = platform::readTextFile((fs::u8path(platform::applicationHomeFolder()) / fs::u8path(name)).string(),
                                       &reason);
    } catch (const NorvatekError& error) {
        reason = error.what();
    }
    if (!bytes) {
        platform::alert(platform::stringWithFormat(msg::kMissingOutput, reason), msg::kMissingOutputText, {"Ok"});
        return;
    }
    // The engines write UTF-8; a file in another 8-bit set is read byte for byte.
    const std::string chunk =
        platform::stringWithFormat(msg::kOutputHeader, name) + decodeUtf8OrLatin1(std::move(*bytes));
    // The text grows with each file shown until clearOutput; the view is handed only the new part
    // to append.
    m_outputText += chunk;
    if (m_view.outputAppended) m_view.outputAppended(chunk);
}

void DynamicSegmentationController::clearOutput() {
    m_outputText.clear();
    notify(m_view.outputCleared);
}

void DynamicSegmentationController::cleanApplicationHomeDirectory() {
    std::string folder;
    try {
        folder = platform::applicationHomeFolder();
    } catch (const NorvatekError&) {
        return;
    }
    // The callback raises one alert each time it is called, naming the entry, the folder and the
    // reason.
    platform::emptyFolder(folder, [&](const std::string& name, const std::string& reason) {
        platform::alert(platform::stringWithFormat(msg::kUnableToClean, name, folder, reason), "", {"Ok"});
    });
}

// ---- Charts ----------------------------------------------------------------------------------------------------

void DynamicSegmentationController::loadVariablesForPlotting() {
    for (const std::string& variable : runVariables()) {
        m_variablesPopup1.addItem(variable);
        m_variablesPopup2.addItem(variable);
    }
    if (!m_variablesPopup1.selected && !m_variablesPopup1.items.empty()) m_variablesPopup1.selected = 0;
    // Moves the second pop-up to the variable after the first one's when it has no selection or
    // the same one, so that the scattergram starts with two different axes. With 3 variables and
    // the first pop-up at 0, the second goes to 1. With a single variable, 0 + 1 is not below 1
    // and it is left as it is.
    const bool distinct = m_variablesPopup2.selected && m_variablesPopup2.selected != m_variablesPopup1.selected;
    if (!distinct && m_variablesPopup1.selected && *m_variablesPopup1.selected + 1 < m_variablesPopup2.items.size())
        m_variablesPopup2.selected = *m_variablesPopup1.selected + 1;
}

// Reads the browser's present selection, not the stored choice, and keeps only names that were
// there when the dataset was loaded.
void DynamicSegmentationController::selectionPlot() {
    m_chart.selectedVariables.clear();
    const auto& all = classState().all;
    for (const std::string& title : selectedTitles())
        if (std::find(all.begin(), all.end(), title) != all.end()) m_chart.selectedVariables.push_back(title);
    if (m_chart.selectedVariables.empty())
        platform::alert(msg::kSelectProfilingVariables, msg::kSelectProfilingVariablesText, {"Ok"});
}

void DynamicSegmentationController::updateCharts() {
    // Runs before the test for data, so an empty selection raises its own alert even when there
    // are no segments to draw.
    selectionPlot();
    if (m_segmentAveragesPropData.empty()) {
        platform::alert(msg::kNoDataToPlot, msg::kNoDataToPlotText, {"Ok"});
        return;
    }
    m_chart.segmentLabels.clear();
    m_chart.dataForChart.clear();
    for (const SegmentProfile& profile : m_segmentAveragesPropData) {
        m_chart.segmentPortion = profile.proportion;
        m_chart.dataForChart.push_back(profile.proportion);
        m_chart.segmentLabels.push_back("Seg_" + numberText(profile.segment));
    }
    m_chart.numberOfSegments = static_cast<double>(m_chart.segmentLabels.size());

    m_chart.histogramPointsValue.clear();
    // Starting from the infinities lets the first average replace both bounds. When no variable is
    // selected they stay infinite and become 0 below.
    double max = -std::numeric_limits<double>::infinity();
    double min = std::numeric_limits<double>::infinity();
    for (const std::string& variable : m_chart.selectedVariables) {
        std::vector<ChartPoint> points;
        for (std::size_t n = 0; n < m_segmentAveragesPropData.size(); ++n) {
            const auto found = m_segmentAveragesPropData[n].averages.find(variable);
            // A variable that was not part of the run has no average and is drawn as 0; that 0
            // also counts towards the common minimum and maximum.
            const double average = found == m_segmentAveragesPropData[n].averages.end() ? 0.0 : found->second;
            // The horizontal place is the segment's position in the list, from 0, not its segment
            // number; `segmentLabels` has the same order.
            points.push_back({static_cast<double>(n), average});
            max = std::max(max, average);
            min = std::min(min, average);
        }
        m_chart.histogramPointsValue.emplace_back(variable, std::move(points));
    }
    m_chart.histogramValueMax = std::isfinite(max) ? max : 0.0;
    m_chart.histogramValueMin = std::isfinite(min) ? min : 0.0;
    computeScattergram();
}

// Collects the rows of the chosen segment as x and y pairs and keeps their ranges for the axes.
// All three columns must be found in the key table, otherwise no point is collected and the alert
// follows.
void DynamicSegmentationController::computeScattergram() {
    const std::string x = m_variablesPopup1.titleOfSelectedItem();
    const std::string y = m_variablesPopup2.titleOfSelectedItem();
    const int segment = integerValue(m_segmentSelectButton.titleOfSelectedItem());
    std::vector<ChartPoint> points;
    if (m_segmentLabelsData) {
        const RowTable& keys = *m_segmentLabelsData;
        const auto xc = keys.columnIndex(x);
        const auto yc = keys.columnIndex(y);
        const auto sc = keys.columnIndex(kSegmentKey);
        if (xc && yc && sc)
            for (std::size_t r = 0; r < keys.rowCount(); ++r) {
                const auto xv = chartValue(keys.value(r, *xc));
                const auto yv = chartValue(keys.value(r, *yc));
                // A row with a missing or non-numeric x or y is left out whole. Both segment
                // values pass through integerValue, so numbers are compared, not texts.
                if (xv && yv && integerValue(keys.value(r, *sc)) == segment) points.push_back({*xv, *yv});
            }
    }
    // Leaves the values of the last scattergram as they were, since the chart fields are written
    // only below this test.
    if (points.empty()) {
        platform::alert(msg::kScattergramDataError, msg::kScattergramDataErrorText, {"Ok"});
        return;
    }
    // These are iterators into `points`, so the bounds and the count must be read before the
    // vector is moved into the chart at the end.
    const auto [xMin, xMax] = std::minmax_element(points.begin(), points.end(),
                                                  [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; });
    const auto [yMin, yMax] = std::minmax_element(points.begin(), points.end(),
                                                  [](const ChartPoint& a, const ChartPoint& b) { return a.y < b.y; });
    m_chart.scatterValueXMin = xMin->x;
    m_chart.scatterValueXMax = xMax->x;
    m_chart.scatterValueYMin = yMin->y;
    m_chart.scatterValueYMax = yMax->y;
    m_chart.scatterXVariable = x;
    m_chart.scatterYVariable = y;
    m_chart.numberOfPoints = static_cast<double>(points.size());
    m_chart.scatterPointsValue = std::move(points);
}

void DynamicSegmentationController::plotSegments() {
    // The legend area is drawn anew at every drawing: a bar legend shown by a click goes.
    m_chart.barLegend.clear();
    notify(m_view.chartsChanged);
    // Changed only after the view has been told, so that the first drawing can still see Yes;
    // later ones find No until awakeFromNib sets it again.
    if (m_chart.defaultChartInit == ChartInit::Yes) m_chart.defaultChartInit = ChartInit::No;
}

// The drawing follows even when updateCharts stopped at an alert; the view then gets the chart
// values left from before. The progress callback is tested each time because calling an empty
// function would throw.
void DynamicSegmentationController::refreshGraphs() {
    if (m_view.progressChanged) m_view.progressChanged(true);
    updateCharts();
    plotSegments();
    if (m_view.progressChanged) m_view.progressChanged(false);
}

}  // namespace norvatek
