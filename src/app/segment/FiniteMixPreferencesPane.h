#pragma once
// The finite-mixture preferences as a tabbed pane of the segmentation tab: one widget per control of the
// controller, named after it and bound to the control of that name on the controller's board; a field
// with a stepper is one spin box. Every edit goes to the board as it is made, so that the controller's
// state is the pane's at any moment (a data change that shows the board again loses nothing typed). The
// tab bar asks the controller whether a tab may be opened; the Run button runs the finite mixture.

#include "segmentwindows/PreferenceController.h"

#include "app/shell/BrowserView.h"
#include "app/shell/ControlBinder.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;

namespace norvatek {

class FiniteMixPreferencesPane : public BrowserView {
    Q_OBJECT
public:
    explicit FiniteMixPreferencesPane(QWidget* parent = nullptr);
    ~FiniteMixPreferencesPane() override;

    PreferenceController& controller() { return m_controller; }
    // Whether the section is open for input (the segmentation pane's set-up decides).
    void setSectionEnabled(bool enabled);
    // The widget showing a control, by the control's name (a field with a stepper: its spin box).
    QWidget* widgetNamed(const QString& name) const;
    // The page of a tab, by its identifier.
    QWidget* tabPage(const char* identifier) const;

    bool tabViewShouldSelectTabViewItem(TabView* tabView, QWidget* item) override;

private:
    QWidget* addPage(const char* identifier, const QString& title);
    void addChoice(QFormLayout* form, const char* name, const QString& label,
                   const std::vector<QString>& titles);
    std::vector<QCheckBox*> addCheckColumn(QFormLayout* form, const char* name, const QString& label,
                                           const std::vector<QString>& titles);
    void addSpin(QFormLayout* form, const char* field, const char* stepper, const QString& label,
                 void (PreferenceController::*action)(int), int maximum);
    void addField(QFormLayout* form, const char* name, const QString& label, bool readOnly = false);
    QCheckBox* addCheck(QFormLayout* form, const char* name, const QString& title);
    void addSlider(QFormLayout* form, const char* name, QCheckBox* method);
    void addCombo(QFormLayout* form, const char* name, const QString& label);
    QPushButton* addButton(QWidget* parent, const char* name, const QString& title,
                           std::function<void()> action);
    void buildSetup();
    void buildStartingMethods();
    void buildCovarianceAndOutput();
    void buildBootstrapAndError();
    void buildExtraOptions();
    // The widget of a control, under the control's name.
    void name(const char* control, QWidget* widget);
    // The edits to the board, the action, the board shown.
    void act(const std::function<void()>& action);
    void showState();

    PreferenceController m_controller;
    ZoridStatDistributions m_statistics;  // the engine object the Run button acts on
    ControlBinder m_binder;
    std::map<QString, QWidget*> m_named;
    std::vector<QWidget*> m_section;  // the pages and the button row, open only with the section
    QLineEdit* m_inputFile = nullptr;
};

}  // namespace norvatek
