/*
 * Keeps a set of Qt controls in step with a panel model that holds the state. A user action goes
 * through act(), which copies the widgets into m_panel with pull(), calls the model, then shows
 * the outcome with push(). The run button takes the same path and adds the selected rows of the
 * variables table. A data change only pushes, so the model's state then replaces what the widgets
 * show.
 */
#include "app/workspace/TransformationPanelView.h"

#include "app/shell/WindowRun.h"

#include "platform/Alert.h"
#include "platform/NotificationCenter.h"
#include "workspace/Notifications.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace norvatek {
namespace {

// setChecked() emits toggled when the state changes, and toggled starts act() for the boxes that
// have an action. Without the blocker a push() could call the model again from within itself.
void showControl(QCheckBox* box, const PanelControl& control) {
    const QSignalBlocker blocker(box);
    box->setEnabled(control.enabled);
    box->setChecked(control.on);
}

void showControl(QLineEdit* field, const PanelControl& control) {
    field->setEnabled(control.enabled);
    field->setText(QString::fromStdString(control.text));
}

void showControl(QComboBox* popUp, const ChoiceList& list, bool enabled) {
    const QSignalBlocker blocker(popUp);
    popUp->clear();
    for (const auto& item : list.items) popUp->addItem(QString::fromStdString(item));
    // A combo box selects its first item by itself once items are added, so "nothing selected" has
    // to be set as -1. With three items and selected = 2 the last one shows.
    popUp->setCurrentIndex(list.selected ? static_cast<int>(*list.selected) : -1);
    popUp->setEnabled(enabled);
}

// The reverse of showControl() for a pop-up: index -1 becomes an empty selection. The items are
// not read back.
void take(ChoiceList& list, const QComboBox* popUp) {
    const int index = popUp->currentIndex();
    if (index >= 0)
        list.selected = static_cast<std::size_t>(index);
    else
        list.selected.reset();
}

}  // namespace

TransformationPanelView::TransformationPanelView(DynamicStatisticsController& workspace, QTableWidget* variables,
                                                 QWidget* parent)
    : QGroupBox(tr("Transformations"), parent), m_panel(workspace), m_variables(variables) {
    setObjectName(QStringLiteral("transformationPanel"));
    auto* layout = new QVBoxLayout(this);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("transformationNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    auto* modes = new QGridLayout;
    m_transform = box("transformButton", tr("Method"), [this] { m_panel.transformationSelection(); });
    m_expression = box("expressionButton", tr("Expression"), [this] { m_panel.transformationExpression(); });
    m_discretize = box("discretizeButton", tr("Discretize"), [this] { m_panel.discretizationSelection(); });
    // Without an action, toggling this box calls nothing; its state reaches the model with the
    // pull() of the next action. The three binning boxes work the same way.
    m_invert = box("invertButton", tr("Invert selection"));
    modes->addWidget(m_transform, 0, 0);
    modes->addWidget(m_expression, 0, 1);
    modes->addWidget(m_discretize, 0, 2);
    modes->addWidget(m_invert, 1, 0);
    layout->addLayout(modes);

    auto* form = new QFormLayout;
    m_methods = new QComboBox(this);
    m_methods->setObjectName(QStringLiteral("transformationPopuButton"));
    // activated is emitted for the user's choice only, not for setCurrentIndex(), so refilling the
    // pop-up in push() does not lead back here.
    connect(m_methods, &QComboBox::activated, this, [this] { act([this] { m_panel.selectTransformationMethod(); }); });
    form->addRow(tr("Method:"), m_methods);
    m_expressionField = new QLineEdit(this);
    m_expressionField->setObjectName(QStringLiteral("expressionField"));
    form->addRow(tr("Expression:"), m_expressionField);
    m_dependent = new QComboBox(this);
    m_dependent->setObjectName(QStringLiteral("dependentDiscretize"));
    form->addRow(tr("Dependent:"), m_dependent);
    m_maxBins = new QLineEdit(this);
    m_maxBins->setObjectName(QStringLiteral("maxBins"));
    form->addRow(tr("Bins:"), m_maxBins);
    m_weightBins = new QLineEdit(this);
    m_weightBins->setObjectName(QStringLiteral("weightBins"));
    form->addRow(tr("Weight per bin:"), m_weightBins);
    layout->addLayout(form);
    auto* binning = new QGridLayout;
    m_equalFrequency = box("equalFrequencyButton", tr("Equal frequency"));
    m_optimize = box("optimizeButton", tr("Optimize bins"));
    m_makeBinary = box("makeBinaryButton", tr("Binary attributes"));
    binning->addWidget(m_equalFrequency, 0, 0);
    binning->addWidget(m_optimize, 0, 1);
    binning->addWidget(m_makeBinary, 1, 0);
    layout->addLayout(binning);
    m_run = new QPushButton(tr("Transform"), this);
    m_run->setObjectName(QStringLiteral("runTransformationButton"));
    connect(m_run, &QPushButton::clicked, this, [this] {
        act([this] {
            // Stays empty when there is no table or no fully selected row; the model is called all
            // the same.
            std::vector<std::size_t> rows;
            if (m_variables)
                for (const QModelIndex& index : m_variables->selectionModel()->selectedRows())
                    rows.push_back(static_cast<std::size_t>(index.row()));
            // selectedRows() promises no order: rows picked as 4, then 1 are passed on as {1, 4}.
            std::sort(rows.begin(), rows.end());
            runOneAtATime([&] { m_panel.runTransformationMethod(rows); });
        });
    });
    layout->addWidget(m_run);
    // The panel's model follows the data changes first; then the view shows it.
    platform::NotificationCenter::defaultCenter().addObserver(this, notifications::kDataDidChange,
                                                              [this](const platform::Notification&) { push(); });
    // push() touches every control, so all of them must exist by now.
    push();
}

TransformationPanelView::~TransformationPanelView() {
    // The observer's lambda holds this, so it has to go before the object does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

QCheckBox* TransformationPanelView::box(const char* name, const QString& title, std::function<void()> action) {
    auto* check = new QCheckBox(title, this);
    check->setObjectName(QString::fromLatin1(name));
    // Fires on switching off as well as on. The action takes no argument, so the new state reaches
    // the model only through the pull() in act().
    if (action) connect(check, &QCheckBox::toggled, this, [this, action = std::move(action)] { act(action); });
    return check;
}

// pull() comes first so that the action works on what the user sees, and push() last so that
// whatever the model changed in other controls shows. The scope lives until push() has returned.
void TransformationPanelView::act(const std::function<void()>& action) {
    const platform::UserActionScope scope;
    pull();
    action();
    push();
}

void TransformationPanelView::pull() {
    const std::pair<QCheckBox*, PanelControl*> boxes[] = {
        {m_transform, &m_panel.transformButton},   {m_expression, &m_panel.expressionButton},
        {m_discretize, &m_panel.discretizeButton}, {m_invert, &m_panel.invertButton},
        {m_equalFrequency, &m_panel.equalFrequencyButton}, {m_optimize, &m_panel.optimizeButton},
        {m_makeBinary, &m_panel.makeBinaryButton}};
    // Only the on state is read back; enabled goes from model to widget alone. A new box needs an
    // entry here as well as a line in push(), or the model's old value overwrites the user's
    // click.
    for (const auto& [widget, control] : boxes) control->on = widget->isChecked();
    m_panel.expressionField.text = m_expressionField->text().toStdString();
    m_panel.maxBins.text = m_maxBins->text().toStdString();
    m_panel.weightBins.text = m_weightBins->text().toStdString();
    take(m_panel.transformationPopup, m_methods);
    take(m_panel.dependentDiscretize, m_dependent);
}

void TransformationPanelView::push() {
    showControl(m_transform, m_panel.transformButton);
    showControl(m_expression, m_panel.expressionButton);
    showControl(m_discretize, m_panel.discretizeButton);
    showControl(m_invert, m_panel.invertButton);
    showControl(m_equalFrequency, m_panel.equalFrequencyButton);
    showControl(m_optimize, m_panel.optimizeButton);
    showControl(m_makeBinary, m_panel.makeBinaryButton);
    showControl(m_expressionField, m_panel.expressionField);
    showControl(m_maxBins, m_panel.maxBins);
    showControl(m_weightBins, m_panel.weightBins);
    showControl(m_methods, m_panel.transformationPopup, m_panel.popupEnabled);
    showControl(m_dependent, m_panel.dependentDiscretize, m_panel.dependentEnabled);
    m_run->setEnabled(m_panel.runTransformationButton.enabled);
    m_note->setText(QString::fromStdString(m_panel.note));
    // A hidden label takes no room in the layout.
    m_note->setVisible(!m_panel.note.empty());
}

}  // namespace norvatek
