#pragma once
// The finite-mixture preferences as a tabbed pane of the segmentation tab: one widget per control of the
// controller, named after it, showing the controller's state; a field with a stepper is one spin box. The
// tab bar asks the controller whether a tab may be opened; the Run button runs the finite mixture.

#include "segmentwindows/PreferenceController.h"

#include "app/shell/BrowserView.h"

#include <QString>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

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
    struct SpinRow {
        QSpinBox* box;
        TextField* field;
        Stepper* stepper;
        void (PreferenceController::*action)(int);
    };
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
    QPushButton* addButton(const char* name, const QString& title);
    void buildSetup();
    void buildStartingMethods();
    void buildCovarianceAndOutput();
    void buildBootstrapAndError();
    void buildExtraOptions();
    void showState();

    PreferenceController m_controller;
    ZoridStatDistributions m_statistics;  // the engine object the Run button acts on
    bool m_sectionEnabled = false;
    bool m_showing = false;
    std::vector<std::pair<QButtonGroup*, ChoiceMatrix*>> m_choices;
    std::vector<std::pair<std::vector<QCheckBox*>, CheckMatrix*>> m_checkColumns;
    std::vector<SpinRow> m_spins;
    std::vector<std::pair<QLineEdit*, TextField*>> m_fields;
    std::vector<std::pair<QCheckBox*, CheckBox*>> m_checks;
    std::vector<std::pair<QSlider*, Slider*>> m_sliders;
    std::vector<std::pair<QComboBox*, PopUpButton*>> m_combos;
    std::vector<std::pair<QPushButton*, Button*>> m_buttons;
    QLineEdit* m_inputFile = nullptr;
};

}  // namespace norvatek
