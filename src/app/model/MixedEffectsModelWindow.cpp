/*
 * Lays out the mixed-effects window from ModelWindowPane's widget makers, which bind each control
 * by name. A user's action pulls the controls into the controller's board, calls one controller
 * method and shows the board again. The widgets are therefore built before attach, which fills
 * them for the first time.
 */
#include "app/model/MixedEffectsModelWindow.h"

#include "app/shell/ScrollableColumn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace norvatek {

MixedEffectsModelWindow::MixedEffectsModelWindow(QWidget* parent,
                                                 std::shared_ptr<const CurrentDataset> dataset)
    : ModelWindowPane(parent), m_controller(makeServices()) {
    m_controller.setCurrentDataset(std::move(dataset));
    setObjectName(QStringLiteral("mixMainView"));
    // Built in this order, which is the order of the tab chain.
    QWidget* modelColumn = buildModelColumn();
    QWidget* lists = buildBrowsers();
    QWidget* output = buildOutput("textMixedResultsView");
    arrangeColumns(modelColumn, lists, output);
    attach(m_controller);
}

QWidget* MixedEffectsModelWindow::buildModelColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    auto* form = new QFormLayout;
    // Each field under its label: the column is as narrow as its widest field, and gives the rest of its
    // room to a wide report and stays whole.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(tr("Model:"), modelPopUp("mixedEffectsModelSelectionPopup"));
    form->addRow(tr("Response:"), popUp("dependentVariable", [this] { m_controller.selectDependent(); }));
    form->addRow(tr("Maximum iterations:"), combo("maxIterCombo"));
    form->addRow(tr("EM iterations:"), combo("nemIterCombo"));
    layout->addLayout(form);
    // The button ids follow the order of the titles: EM is 0 and Newton-Raphson is 1.
    layout->addWidget(radio("algorithmMatrix", tr("Algorithm"), {tr("EM"), tr("Newton-Raphson")}));
    layout->addWidget(radio("estimationMatrix", tr("Criterion"),
                            {tr("Maximum likelihood"), tr("Restricted maximum likelihood")}));
    layout->addWidget(checkBox("interactionSelectButton", tr("Effects as formulas"),
                               [this] { m_controller.interractionTerms(); }));
    auto* formulas = new QFormLayout;
    formulas->addRow(tr("Fixed:"), field("fixedEffectsModelField"));
    formulas->addRow(tr("Random:"), field("randomEffectsModelField"));
    layout->addLayout(formulas);
    // Also creates the row of set-up and run buttons that arrangeColumns places under the
    // scrolling controls, so this column has to be built before the columns are arranged.
    addSetUpControls(layout, [this] { m_controller.regressionMixedModels(); });
    layout->addStretch(1);
    return column;
}

QWidget* MixedEffectsModelWindow::buildBrowsers() {
    // The base class's name is needed because this method hides the one it calls. List i takes
    // grid rows 2i and 2i + 1, so three lists fill rows 0 to 5; a fourth would collide with Remove
    // and Reset in row 6.
    return ModelWindowPane::buildBrowsers({
        {"fixedEffectsBrowser", "fixedEffectsSelectButton", tr("Fixed effects"),
         [this] { m_controller.fixedVariables(); }},
        {"randomEffectsBrowser", "randomEffectsSelectButton", tr("Random effects"),
         [this] { m_controller.randomVariables(); }},
        {"groupingEffectsBrowser", "groupEffectsSelectButton", tr("Grouping factors"),
         [this] { m_controller.groupVariables(); }},
    });
}

}  // namespace norvatek
