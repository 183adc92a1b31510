#pragma once
// The big-data pane of the "Bayesian, Big Data & Text" tab: the widgets of BigDataController, named after
// its outlets and bound to the controller's board. Every action hands the widgets' states to the board,
// runs the controller's action and shows the board again (enabled controls, combo boxes, browser, output).

#include "app/shell/ControlBinder.h"
#include "bigdatawindows/BigDataController.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;

namespace norvatek {

class BigDataPane : public QWidget {
    Q_OBJECT
public:
    explicit BigDataPane(QWidget* parent = nullptr);
    ~BigDataPane() override;

    BigDataController& controller() { return m_controller; }
    // The save panel; tests replace it.
    void setSavePathChooser(std::function<std::optional<std::string>()> chooser);
    // Hands the joined rows to the text module once a summary job has loaded them.
    void setTextModelDataHandOff(std::function<void(std::shared_ptr<InstancesDataset>)> handOff);

public slots:
    void selectBigDataPath();
    void selectFormat();
    void resetOptions();
    void mapReduceOk();
    void classifyMapReduce();
    void selectDependent();
    void saveOutput();
    void clearStats();
    void done();

private:
    // The widgets made and bound to the controls of their outlet names.
    QLineEdit* field(QWidget* parent, const char* name, int width = 0);
    QCheckBox* box(QWidget* parent, const char* name, const QString& title);
    QPushButton* button(QWidget* parent, const char* name, const QString& title);
    QComboBox* combo(QWidget* parent, const char* name, bool editable);
    QGroupBox* buildData(QWidget* parent);
    QGroupBox* buildCsvOptions(QWidget* parent);
    QGroupBox* buildAnalysis(QWidget* parent);
    QGroupBox* buildClassification(QWidget* parent);
    QWidget* buildOptions();
    QLayout* buildResults();
    // Widgets -> controls, the action, controls -> widgets.
    template <class Action>
    void act(Action action);
    void refresh();

    BigDataController m_controller;
    BigDataController::Services m_services;
    ControlBinder m_binder;
};

// Adds the pane as the "Big Data" tab of the page's module tabs (made by the first module that needs
// them); returns it.
BigDataPane* addBigDataPane(QWidget* bayesianBigDataTextPage);

}  // namespace norvatek
