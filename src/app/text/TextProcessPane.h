#pragma once
// The text-analytics panel of the "Bayesian, Big Data & Text" tab: its controls, the data table and the
// variable list, and the output view. The panel's logic is TextProcessController's; every widget is named
// after the control it shows and bound to it: before an action the controller's board takes the widgets'
// states, after it the widgets show the board.

#include "app/shell/ControlBinder.h"
#include "textwindows/TextProcessController.h"

#include <QWidget>

#include <array>
#include <map>
#include <memory>

class QButtonGroup;
class QListWidget;
class QPushButton;
class QTableView;
class QTextEdit;

namespace norvatek {

class RowTableModel;
class TextCloudViews;
class TextOptionsWindow;

class TextProcessPane : public QWidget {
    Q_OBJECT
public:
    // The panel reads `dataset` (the application's when null).
    explicit TextProcessPane(QWidget* parent = nullptr,
                             std::shared_ptr<const CurrentDataset> dataset = nullptr);
    ~TextProcessPane() override;

    TextProcessController& controller() { return m_controller; }
    // The widget that shows the control of this name, or none.
    QWidget* control(const std::string& name) const;
    QTableView* tableView() const { return m_tableView; }
    QListWidget* variablesBrowser() const { return m_browser; }
    QTextEdit* fileEditView() const { return m_output; }
    QButtonGroup* chooseFileFormat() const { return m_chooseFileFormat; }
    QButtonGroup* selectVariableMatrix() const { return m_selectVariableMatrix; }
    // The clouds, the sentiment table and the word-frequency chart.
    TextCloudViews* cloudViews() const { return m_clouds; }
    // The options window of the word selection, made on first use.
    TextOptionsWindow* textOptionsController();

    // Shows the controller's board in the widgets.
    void showControls();

private:
    TextPanelServices makeServices();
    // Three radio buttons in a widget of the control's name, which the binder enables and disables.
    QWidget* radioGroup(const char* name, const std::array<const char*, 3>& titles, Qt::Orientation orientation,
                        QButtonGroup*& group);
    QWidget* buildInput();
    QWidget* buildWordOptions();
    QWidget* buildModels();
    QWidget* buildData();
    void bindControls();
    void connectActions();
    void showTable();
    void appendOutput(const std::string& text);
    // The tag cloud text: each word in the font of its size class and the colour of its rank or group.
    void showTagCloud();
    // Runs a user action: the widgets' values first go into the controller, the state comes back after.
    template <typename Action>
    void act(Action action);

    TextProcessController m_controller;
    std::map<std::string, QWidget*> m_widgets;
    ControlBinder m_binder;
    QTableView* m_tableView = nullptr;
    RowTableModel* m_tableModel = nullptr;
    QListWidget* m_browser = nullptr;
    QTextEdit* m_output = nullptr;
    // The run, selection, save and view buttons, under the column of controls.
    QWidget* m_actions = nullptr;
    QButtonGroup* m_chooseFileFormat = nullptr;
    QButtonGroup* m_selectVariableMatrix = nullptr;
    QButtonGroup* m_validationMatrix = nullptr;
    TextOptionsWindow* m_optionsWindow = nullptr;
    TextCloudViews* m_clouds = nullptr;
    bool m_showing = false;
};

// Adds the panel to the "Bayesian, Big Data & Text" page, as a tab of the page's module tabs, reading
// `dataset` (the application's when null).
TextProcessPane* addTextProcessPane(QWidget* bayesianBigDataTextPage,
                                    std::shared_ptr<const CurrentDataset> dataset);

// Makes the application menu's "Text options" and 3-D viewer open the text module's own windows.
void registerTextMenuWindows();

}  // namespace norvatek
