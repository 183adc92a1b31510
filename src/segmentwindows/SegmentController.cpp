/*
 * Loads companies and their segments from a CSV file and lets the analyst step through them one
 * segment at a time. initializeSegmentData drives a load: it parses the file into m_segmentDict,
 * builds the stock and chart records, publishes them in a state common to all controllers and
 * rebuilds the browser lists. A confirmed refresh or the end of a segmentation run starts it
 * again. Stepping, also from a browser row, filters the common records into m_segmentData, so it
 * finds companies only after a load.
 */
#include "segmentwindows/SegmentController.h"

#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/NotificationCenter.h"
#include "platform/NumberText.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "segmentwindows/Messages.h"
#include "segmentwindows/SegmentationResults.h"
#include "segmentwindows/WindowControls.h"

#include <fmt/printf.h>

#include <cmath>
#include <limits>

namespace norvatek {

namespace msg = segmentwinmsg;

namespace {

// Stands both for a field the file gives as missing and for one past the end of a short row;
// chartValues refuses either by comparing with this exact text.
constexpr const char* kNotAvailable = "N/A";
// A full list with the symbol in front: the symbol, 54 values and the segment.
constexpr std::size_t kFullListSize = 56;

// One instance serves every controller in the process, and the latest load replaces its content.
// The two lists belong to the same load and are replaced together.
struct SegmentClassState {
    StockRecords records;
    std::vector<ChartRecord> charts;
};

SegmentClassState& segmentClassState() {
    static SegmentClassState state;
    return state;
}

// A value read as a number; a text that is no number reads 0.
double numberOrZero(const std::string& text) {
    const auto value = platform::readNumber(text, platform::NumberRule::Leading);
    return value ? *value : 0.0;
}

// csvSegmentParser splits at '\n', so a line ending in "\r\n" still carries its '\r' here. Left in
// place it would stick to the last field, the segment, which is later compared as text.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    return text.substr(start);
}

}  // namespace

// The length decides whether a segment is present. 55 values make 56 entries and the last one is
// the segment; 54 values make 55 entries, so "-1" is added as the segment. A much shorter row also
// gets just one "-1" and is not padded to full length.
std::vector<std::string> segmentRecordList(const std::string& symbol, const std::vector<std::string>& values) {
    std::vector<std::string> list;
    list.reserve(std::max(values.size() + 2, kFullListSize));
    list.push_back(symbol);
    list.insert(list.end(), values.begin(), values.end());
    if (list.size() < kFullListSize) list.emplace_back("-1");
    return list;
}

// Gives nothing when a charted position is missing or when position 4 or 26 is above 300; exactly
// 300 passes. Such a company stays in the table but counts in no chart. Text other than "N/A" that
// is no number is charted as 0.
std::optional<std::vector<double>> chartValues(const std::vector<std::string>& list) {
    const auto at = [&](std::size_t position) {
        return position < list.size() ? list[position] : std::string(kNotAvailable);
    };
    if (numberOrZero(at(4)) > 300.0 || numberOrZero(at(26)) > 300.0) return std::nullopt;
    std::vector<double> values;
    values.reserve(std::size(kChartPositions));
    for (std::size_t position : kChartPositions) {
        const std::string text = at(position);
        if (text == kNotAvailable) return std::nullopt;
        values.push_back(numberOrZero(text));
    }
    return values;
}

// Takes the last value as it was read: a row with the values 1, 2, 3 is written as its symbol and
// 3. A row without values keeps its comma, so each line has two columns.
std::string segmentFileText(const SegmentDict& dict) {
    std::string text = "symbol,segment\r\n";
    for (const auto& [symbol, values] : dict) {
        text += symbol;
        text.push_back(',');
        if (!values.empty()) text += values.back();
        text += "\r\n";
    }
    return text;
}

SegmentController::SegmentController() {
    if (const auto path = platform::resourcePath("SegmentData", "csv")) m_dataPath = *path;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kSegmentationDidFinishNotification, [this](const platform::Notification&) { tasksChanged(); });
}

// The observer's callback holds this controller's address, so it has to be removed before the
// object goes away.
SegmentController::~SegmentController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Appends to m_segmentDict without clearing it; initializeSegmentData does that first, or a reload
// would double the rows.
bool SegmentController::csvSegmentParser() {
    std::string reason;
    const auto text = platform::readTextFile(m_dataPath, &reason);
    if (!text) {
        platform::alert(msg::kSegmentDataUnreadable, platform::stringWithFormat(msg::kWriteFailedText, m_dataPath, reason));
        return false;
    }
    std::size_t start = 0;
    // Blank lines leave this flag set, so the header may follow them. After the first line with
    // content, a row named "symbol" is data.
    bool header = true;
    while (start < text->size()) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        const std::string line = trimmed(text->substr(start, end - start));
        start = end + 1;
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
            fields.push_back(trimmed(line.substr(from, comma - from)));
        // The rest after the last comma is added even when empty, so fields has at least one entry
        // and front() below is valid.
        fields.push_back(trimmed(line.substr(from)));
        // A first line whose symbol column is named "symbol" is the header.
        if (header && fields.front() == "symbol") {
            header = false;
            continue;
        }
        header = false;
        std::string symbol = fields.front();
        fields.erase(fields.begin());
        m_segmentDict.emplace_back(std::move(symbol), std::move(fields));
    }
    return true;
}

// When the file can't be read, the dictionary stays empty and the rebuild goes on, which publishes
// empty lists after the parser's alert.
void SegmentController::initializeSegmentData() {
    m_segmentDict.clear();
    csvSegmentParser();
    std::vector<ChartRecord> charts;
    m_segmentData.clear();
    std::size_t n = 0;
    for (const auto& [symbol, values] : m_segmentDict) {
        const std::vector<std::string> list = segmentRecordList(symbol, values);
        if (auto chart = chartValues(list)) charts.push_back({symbol, std::move(*chart)});
        auto record = std::make_shared<MixModelStock>();
        // Field numbers are positions in the list, with the symbol at 0. A short row's added "-1"
        // therefore also lands in the field at its position.
        for (int f = 0; f <= MixModelStock::RevenueIncomeGrowth5Yr; ++f)
            record->setValue(static_cast<MixModelStock::Field>(f), f < static_cast<int>(list.size()) ? list[f] : kNotAvailable);
        // The company's segment is the list's last value.
        record->setStockSegment(list.back());
        insertObject(std::move(record), n++);
    }
    SegmentClassState& state = segmentClassState();
    state.records.clear();
    // Copies each record, so right after a load a change to this controller's records does not
    // reach the common ones.
    for (const auto& record : m_segmentData) state.records.push_back(std::make_shared<MixModelStock>(*record));
    state.charts = std::move(charts);
    fillBrowser();
    changed();
    // Once the charts exist, the analyst is told how to go on from the refreshed records.
    if (m_chartsDrawn) {
        platform::alert(msg::kFinishedRefreshing, msg::kFinishedRefreshingText, {"Ok"});
        platform::clearMessage(msg::kFinishedRefreshingStatus);
    }
}

// Needs the full list in m_segmentData, so it runs before any step narrows it. The map orders
// segments by number, which puts Seg_2 before Seg_10; sorting the names as text would not.
void SegmentController::fillBrowser() {
    models.clear();
    _keysIdentifiers.clear();
    m_listSegments.clear();
    std::map<int, std::vector<std::string>> bySegment;
    for (const auto& record : m_segmentData) {
        // A segment is a whole number from 0 on; "-1" (no segment) and other texts belong to no list.
        const auto segment = platform::readNumber(record->stockSegment(), platform::NumberRule::Whole);
        // The range is tested before the cast because converting a double that int can't hold is
        // undefined. 2.5 fails the floor test and joins no list.
        if (segment && *segment >= 0 && *segment <= std::numeric_limits<int>::max() && *segment == std::floor(*segment))
            bySegment[static_cast<int>(*segment)].push_back(record->identifier());
    }
    for (auto& [segment, symbols] : bySegment) {
        const std::string name = "Seg_" + std::to_string(segment);
        _keysIdentifiers.push_back(name);
        m_listSegments[name] = segment;
        models[name] = std::move(symbols);
    }
}

std::vector<std::string> SegmentController::browserNames(const std::string& list) const {
    const auto it = models.find(list);
    if (it == models.end()) return {};
    // Sorts a copy; the lists in models keep the order of the records.
    std::vector<std::string> names = it->second;
    sortLocalizedCaseInsensitive(names);
    return names;
}

void SegmentController::rowSelected(const std::string& list) {
    const auto it = m_listSegments.find(list);
    if (it == m_listSegments.end()) return;
    // The text is set before the step because segmentStepperDidChange ignores its value while the
    // field is empty.
    segmentSelectorText = std::to_string(it->second);
    segmentStepperDidChange(it->second);
    platform::clearMessage(platform::stringWithFormat(msg::kBestStocksForSegment, list));
}

void SegmentController::tasksChanged() {
    // Before a first load there is nothing to refresh, so the end of a run is ignored.
    if (m_segmentData.empty()) return;
    platform::setMessage(msg::kSegmentsUpdating);
    m_modelRS = -1;
    initializeSegmentData();
    platform::clearMessage(msg::kSegmentsUpdated);
}

void SegmentController::updateSegmentStepper() {
    segmentSelectorStepper = m_modelRS;
    segmentSelectorText = std::to_string(m_modelRS);
}

// With the field at "3" a step to 4 selects segment 4. With an empty field, no earlier hit and
// segments 2 and 5 loaded, 2 is selected whatever the value. at() finds its key because
// fillBrowser enters each name in both containers.
void SegmentController::segmentStepperDidChange(int value) {
    // An empty field stands for the last segment that had companies; before there is one, for the first
    // segment of the records, so that the first step after a load shows companies rather than none of -1.
    if (!segmentSelectorText.empty())
        m_modelRS = value;
    else if (m_modelRSTmp != -1 || _keysIdentifiers.empty())
        m_modelRS = m_modelRSTmp;
    else
        m_modelRS = m_listSegments.at(_keysIdentifiers.front());
    updateSegmentStepper();
    // Filters the common full list, since m_segmentData may already be narrowed to the segment of
    // the previous step.
    const StockRecords& all = segmentClassState().records;
    const std::string wanted = std::to_string(m_modelRS);
    m_selectedSegmentData.clear();
    for (const auto& record : all)
        if (record->stockSegment() == wanted) m_selectedSegmentData.push_back(record);
    if (!m_selectedSegmentData.empty()) {
        m_modelRSTmp = m_modelRS;
        // From here on the rows are the common records themselves and no longer copies, so a
        // change to one shows in every controller that holds it.
        m_segmentData = m_selectedSegmentData;
    } else {
        m_segmentData = all;
        const std::string message = fmt::sprintf(msg::kNoStocksWithSegment, static_cast<long>(m_modelRS));
        platform::clearMessage(message);
        platform::alert(message, msg::kNoStocksWithSegmentText, {"Ok"});
        // Reset only after the message has used the refused number. m_modelRSTmp keeps the last
        // segment that had companies, so emptying the field returns to it.
        m_modelRS = -1;
        updateSegmentStepper();
    }
    changed();
}

bool SegmentController::loadSavedModel() {
    platform::setMessage(msg::kRefreshingData);
    // The alert returns the index of the button, 0 for "Ok". The method's true means the analyst
    // agreed, not that the file could be read.
    if (platform::alert(msg::kRefreshWithNewData, msg::kRefreshWithNewDataText, {"Ok", "Cancel"}) != 0) {
        platform::clearMessage(msg::kStockProfiles);
        return false;
    }
    // A refresh the analyst asked for ends with the rebuild's own word on how to go on.
    m_chartsDrawn = true;
    initializeSegmentData();
    return true;
}

void SegmentController::tableViewSelectionDidChange() {
    if (!m_chartsDrawn) return;
    platform::setMessage(msg::kStockUpdate);
    platform::clearMessage(msg::kStockProfiles);
}

namespace {
// Whether the application holds its stocks database; an alert naming it when not.
bool stocksDatabaseFound() {
    if (platform::resourcePath("StocksDB", "sqlite")) return true;
    platform::alert(platform::stringWithFormat(msg::kNoStocksDatabase, "StocksDB.sqlite"), "", {"Ok"});
    return false;
}
}  // namespace

bool SegmentController::doSaveAs() {
    return stocksDatabaseFound();
}

// False means the database is missing. Cancel returns true as well, so the result does not tell
// whether the notification was posted.
bool SegmentController::doDelete() {
    if (platform::alert(msg::kDeleteRecords, msg::kDeleteRecordsText, {"Ok", "Cancel"}) != 0) return true;
    if (!stocksDatabaseFound()) return false;
    platform::NotificationCenter::defaultCenter().post(msg::kSectorDataStateDidChangeNotification);
    return true;
}

// Writes every row of the last load, whatever segment is selected at the moment.
bool SegmentController::writeToTheFile(const std::string& path) const {
    if (const auto failure = platform::writeTextFileAtomically(path, segmentFileText(m_segmentDict))) {
        platform::alert(msg::kWriteFailed, platform::stringWithFormat(msg::kWriteFailedText, path, *failure));
        return false;
    }
    return true;
}

// An index past the end appends. The hook runs after the insertion and gets the corrected index,
// so the record is already at that place.
void SegmentController::insertObject(std::shared_ptr<MixModelStock> record, std::size_t index) {
    index = std::min(index, m_segmentData.size());
    m_segmentData.insert(m_segmentData.begin() + static_cast<std::ptrdiff_t>(index), std::move(record));
    if (m_listHooks.inserted) m_listHooks.inserted(index);
}

void SegmentController::removeObject(std::size_t index) {
    if (index >= m_segmentData.size()) return;
    // Held here so that the hook can still receive the record after the erase. The common records
    // are untouched, and a later step can bring it back.
    auto record = m_segmentData[index];
    m_segmentData.erase(m_segmentData.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_listHooks.removed) m_listHooks.removed(index, std::move(record));
}

// The reference stays valid across loads, but its content changes with each one.
const StockRecords& SegmentController::permanentModelData() {
    return segmentClassState().records;
}

const std::vector<ChartRecord>& SegmentController::permanentSegmentDict() {
    return segmentClassState().charts;
}

// Empties the lists in place, so references handed out earlier see them empty; rows held by a
// controller stay.
void SegmentController::resetClassState() {
    segmentClassState() = SegmentClassState{};
}

}  // namespace norvatek
