#pragma once
// The segment results view without its widgets: the companies of a segmentation as company records, a
// segment selector that narrows them to one segment, the chart values per company and the segment file.
// The segment data come from a CSV file (by default the application resource "SegmentData"): one line per
// company, its symbol, 54 values and its segment. A "segmentationDidFinishNotification" rebuilds the
// records when the view holds some.

#include "segmentwindows/MixModelStock.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvatek {

using StockRecords = std::vector<std::shared_ptr<MixModelStock>>;

// The segment data of every company, in the file's order: symbol -> its values (segment last).
using SegmentDict = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The 14 positions (in the list with the symbol in front) whose values the charts show, in their order.
inline constexpr std::size_t kChartPositions[14] = {4, 10, 11, 12, 13, 22, 24, 31, 33, 36, 37, 38, 42, 43};

// One company's chart values: its symbol and the 14 values.
struct ChartRecord {
    std::string symbol;
    std::vector<double> values;
};

// The list of a company with its symbol in front and its segment last (-1 appended when the list holds
// no segment, that is when it has 55 entries or fewer with the symbol). Positions past its end read "N/A".
std::vector<std::string> segmentRecordList(const std::string& symbol, const std::vector<std::string>& values);
// The chart values of such a list: present when positions 4 and 26 are at most 300 (a text that is no
// number reads 0) and none of the 14 values is "N/A".
std::optional<std::vector<double>> chartValues(const std::vector<std::string>& list);
// The segment file: "symbol,segment", then "symbol,last value" per company; lines end with CR LF.
std::string segmentFileText(const SegmentDict& dict);

class SegmentController {
public:
    SegmentController();
    ~SegmentController();
    SegmentController(const SegmentController&) = delete;
    SegmentController& operator=(const SegmentController&) = delete;

    // The CSV file read by the segment data source.
    void setSegmentDataPath(std::string path) { m_dataPath = std::move(path); }
    // Called after the records or the selector changed.
    void setChangedHook(std::function<void()> hook) { m_changed = std::move(hook); }
    // Called when a record is inserted or removed at an index (the view registers the inverse for undo).
    struct ListHooks {
        std::function<void(std::size_t index)> inserted;
        std::function<void(std::size_t index, std::shared_ptr<MixModelStock> record)> removed;
    };
    void setListHooks(ListHooks hooks) { m_listHooks = std::move(hooks); }

    // Fills the segment dictionary from the data file; false (after an alert) when it cannot be read.
    bool csvSegmentParser();
    // Rebuilds the records, the permanent lists and the chart values from the data source.
    void initializeSegmentData();
    // "segmentationDidFinishNotification": a rebuild, unless the view holds no records.
    void tasksChanged();
    // The selector: with an empty field the last segment that had companies (the first segment of the
    // records before any had), else `value`.
    void segmentStepperDidChange(int value);
    // The refresh question: "Ok" rebuilds from the data source (and says it finished), "Cancel" changes
    // nothing. A rebuild once the charts are drawn ends with "Finished Refreshing Data".
    bool loadSavedModel();  // true when the records were rebuilt
    // A row of the table was selected (charts already drawn): the status line says so.
    void tableViewSelectionDidChange();
    void setChartsDrawn(bool drawn) { m_chartsDrawn = drawn; }
    // The stocks database is only looked for: false (after an alert naming it) when the application has
    // none. Deleting asks first and, with the database there, announces the change; no record changes.
    bool doSaveAs();
    bool doDelete();
    // Writes the segment file through a temporary file; an alert when it cannot be written, the old file
    // then left as it was.
    bool writeToTheFile(const std::string& path) const;

    // ---- The browser of named company lists ------------------------------------------------------------
    // Filled at every rebuild from the records: one list per segment, named "Seg_" and its number (in
    // ascending order), holding the symbols of the segment's companies; a company without a segment is in
    // no list.
    const std::vector<std::string>& keysIdentifiers() const { return _keysIdentifiers; }
    // The names of a list, sorted by the user's locale without regard to case; none for an unknown list.
    std::vector<std::string> browserNames(const std::string& list) const;
    // A list chosen in the browser's first column: the table shows the companies of its segment, as the
    // segment selector would, and the status line names the list.
    void rowSelected(const std::string& list);

    // The rows; the view's edits go through these two (each tells the list hooks).
    void insertObject(std::shared_ptr<MixModelStock> record, std::size_t index);
    void removeObject(std::size_t index);

    const SegmentDict& segmentDict() const { return m_segmentDict; }
    const StockRecords& segmentData() const { return m_segmentData; }
    const StockRecords& selectedSegmentData() const { return m_selectedSegmentData; }
    int modelRS() const { return m_modelRS; }
    int modelRSTmp() const { return m_modelRSTmp; }
    std::string segmentSelectorText;
    int segmentSelectorStepper = 0;

    // The records and chart values of the last rebuild (class-level, as the charts read them).
    static const StockRecords& permanentModelData();
    static const std::vector<ChartRecord>& permanentSegmentDict();
    static void resetClassState();

private:
    void updateSegmentStepper();
    void fillBrowser();
    void changed() const {
        if (m_changed) m_changed();
    }

    std::string m_dataPath;
    std::function<void()> m_changed;
    ListHooks m_listHooks;
    SegmentDict m_segmentDict;
    StockRecords m_segmentData;
    StockRecords m_selectedSegmentData;
    std::map<std::string, std::vector<std::string>> models;
    std::vector<std::string> _keysIdentifiers;
    std::map<std::string, int> m_listSegments;  // list name -> its segment
    int m_modelRS = -1;
    int m_modelRSTmp = -1;
    bool m_chartsDrawn = false;
};

}  // namespace norvatek
