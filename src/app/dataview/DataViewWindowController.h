#pragma once
// The data view window: the rows of the current dataset in a table (one column per variable, values
// edited in place with undo and redo, rows inserted and removed), the variables in a browser where the
// user narrows the list, and the data file's text in an editable view that can be saved.
//
// The statistics workspace fills it: it hands over its own array controller, its undo stack and column
// keys and then calls loadSegmentationData with its rows (shared, not copied) and the data file's path.
// A cell edit goes through the array controller, which registers its undo step with the shared stack,
// so the window and the workspace keep one history. The application's menu shows an instance of its
// own, which stays empty.

#include "app/shell/AuxiliaryWindows.h"
#include "dataviewwindows/DataViewRows.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class QTabWidget;
class QPlainTextEdit;
class QUndoGroup;
class QUndoStack;

namespace norvatek {

class DataViewTableModel;
class ModelDataController;
class RowTable;

class DataViewWindowController : public QObject, public AuxiliaryWindowController {
    Q_OBJECT
public:
    // Variable filter of selectVariableMatrix (dataviewwindows/DataViewRows.h).
    using VariableFilter = dataview::VariableFilter;
    static constexpr VariableFilter AllVariables = dataview::AllVariables;
    static constexpr VariableFilter SelectedVariables = dataview::SelectedVariables;
    static constexpr VariableFilter AllExceptSelected = dataview::AllExceptSelected;

    DataViewWindowController();
    ~DataViewWindowController() override;

    QWidget* window() override { return m_window.get(); }

    // ---- Filling ---------------------------------------------------------------------------------------
    void setModelDataController(std::shared_ptr<ModelDataController> controller);
    const std::shared_ptr<ModelDataController>& modelDataController() const { return m_modelDataController; }
    // The undo stack that the window's edits and its Undo and Redo use: the window's own until another
    // is given (none gives the own one back).
    void setUndoStack(QUndoStack* stack);
    QStringList& keyPathAttributes() { return m_keyPathAttributes; }
    void setKeyPathAttributes(QStringList keys) { m_keyPathAttributes = std::move(keys); }
    // Shows the rows (one column per key of keyPathAttributes) and the text of the data file at `path`.
    void loadSegmentationData(std::shared_ptr<RowTable> rows, const QString& path);

    // ---- Actions ---------------------------------------------------------------------------------------
    void refreshTable();
    void deselectCells();
    void done();
    void saveModel();
    void openSavedModel();
    void clearOutput();
    void rowSelected();
    // Shows a text in the text view, a piece at a time when it is long (the view is read-only and the text
    // cannot be saved until it is whole).
    void displayOutputAndLog(const QString& text);
    // Passes the table's selected rows on to the shared array controller.
    void tableViewSelectionDidChange();

    // ---- Row collection (undoable) ---------------------------------------------------------------
    // `values` holds one text per column key of the rows, in their order.
    void insertObjectInStockDataAtIndex(std::vector<std::string> values, std::size_t index);
    void removeObjectFromStockDataAtIndex(std::size_t index);
    void changeKeyPath(std::size_t row, const std::string& key, const std::string& value);
    // The insert and delete buttons: a row of "." after the selected row (or at the end), and the
    // selected row.
    void insertRow();
    void deleteSelectedRow();

    // ---- State -----------------------------------------------------------------------------------------
    const std::shared_ptr<RowTable>& modelData() const { return m_modelData; }
    const QString& modelDataPath() const { return m_modelDataPath; }
    bool initialDataFlag() const { return m_initialDataFlag; }
    // The save panel; tests replace it. Answers the chosen path or nothing when cancelled.
    void setSavePanel(std::function<std::optional<QString>()> panel) { m_savePanel = std::move(panel); }

    QTableView* tableView() const { return m_tableView; }
    DataViewTableModel* tableModel() const { return m_tableModel; }
    QListWidget* variablesBrowser() const { return m_variablesBrowser; }
    QButtonGroup* selectVariableMatrix() const { return m_selectVariableMatrix; }
    QPlainTextEdit* fileEditView() const { return m_fileEditView; }
    QPushButton* saveFileButton() const { return m_saveFileButton; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QProgressBar* loadDataProgress() const { return m_loadDataProgress; }
    QUndoStack* undoStack() const;
    QTabWidget* tabView() const { return m_tabView; }

private:
    void buildWindow();
    void createTable();
    void reloadBrowser();
    // The text view is read-only and its text cannot be saved while a text goes into it.
    void beginFilling();
    void endFilling();
    void showDataFileText(std::optional<std::string> text, const std::string& reason);
    QStringList selectedBrowserTitles() const;
    std::optional<std::size_t> selectedRow() const;
    // Shows cell edits through the controller; one the window made (`own`) registers with its stack.
    void useController(std::shared_ptr<ModelDataController> controller, bool own);
    void useOwnController(std::shared_ptr<RowTable> rows);

    std::unique_ptr<QWidget> m_window;
    QTabWidget* m_tabView = nullptr;
    QTableView* m_tableView = nullptr;
    DataViewTableModel* m_tableModel = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QButtonGroup* m_selectVariableMatrix = nullptr;
    QListWidget* m_variablesBrowser = nullptr;
    QProgressBar* m_loadDataProgress = nullptr;
    QPlainTextEdit* m_fileEditView = nullptr;
    QPushButton* m_saveFileButton = nullptr;
    QPushButton* m_clearEditButton = nullptr;
    QPushButton* m_clearVariableSelection = nullptr;
    QUndoGroup* m_undoGroup = nullptr;
    QUndoStack* m_ownUndoStack = nullptr;

    std::shared_ptr<ModelDataController> m_modelDataController;
    bool m_ownsController = false;
    std::shared_ptr<RowTable> m_modelData;
    QStringList m_keyPathAttributes;
    QStringList m_fullKeyList;  // keyPathAttributes as loaded; the filter starts from it
    bool m_initialDataFlag = true;
    QString m_modelDataPath;
    // Counts the data file's readings: a file read off the interface thread is shown only when no later
    // reading or clearing came since it began.
    std::uint64_t m_reading = 0;
    std::function<std::optional<QString>()> m_savePanel;
};

// Registers the data view as the window of the application's "Data View" menu item.
void registerDataViewWindow();

}  // namespace norvatek
