/*
 * Lays out the econometrics and time-series window and wires its widgets to the controller. Each
 * widget is created under the name of its control, and the closures only forward to a controller
 * method, so no model logic lives here. A control given no closure is read into the board when a
 * later action runs.
 */
#include "app/model/RegEconTimeSeriesView.h"

#include "app/shell/ScrollableColumn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

namespace norvatek {

using Role = ModelWindowFamily::ListRole;

RegEconTimeSeriesView::RegEconTimeSeriesView(QWidget* parent, std::shared_ptr<const CurrentDataset> dataset)
    : ModelWindowPane(parent), m_controller(makeServices()) {
    m_controller.setCurrentDataset(std::move(dataset));
    setObjectName(QStringLiteral("dizoMainView"));
    // Built in this order, which is the order of the tab chain.
    QWidget* modelColumn = buildModelColumn();
    QWidget* lists = buildBrowsers();
    QWidget* output = buildOutput("testDIZOResultsView");
    // buildModelColumn must have run by now: its addSetUpControls call creates the buttons that
    // are placed under the column here.
    arrangeColumns(modelColumn, lists, output);
    // Comes last because from here on the pane follows data changes, which needs the dataset set
    // and the widgets built.
    attach(m_controller);
}

QWidget* RegEconTimeSeriesView::buildModelColumn() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    auto* form = new QFormLayout;
    // Each field under its label: the column is as narrow as its widest field, and gives the rest of its
    // room to a wide report and stays whole.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(tr("Model:"),
                 popUp("dizoModelName", [this] { m_controller.setupDIZOEffectsModelAction(); }));
    form->addRow(tr("Response:"), popUp("dependentVariable", [this] { m_controller.selectDependent(); }));
    form->addRow(tr("Variant:"), combo("countDistributionCombo"));
    // Both bound variables share the response's action, so a change to any of the three runs the
    // same controller step.
    form->addRow(tr("Lower bound variable:"),
                 popUp("lowerVariable", [this] { m_controller.selectDependent(); }));
    form->addRow(tr("Upper bound variable:"),
                 popUp("upperVariable", [this] { m_controller.selectDependent(); }));
    form->addRow(checkBox("boundValuesSelectButton", tr("Use the bounds")));
    form->addRow(tr("Lower bound:"), field("lowerValueField"));
    form->addRow(tr("Upper bound:"), field("upperValueField"));
    form->addRow(tr("Quantile:"), combo("desiredQuantileCombo"));
    form->addRow(tr("Maximum iterations:"), combo("maxIterCombo"));
    form->addRow(checkBox("verboseButton", tr("Verbose output")));
    form->addRow(checkBox("robustSESelectButton", tr("Robust standard errors")));
    layout->addLayout(form);
    layout->addWidget(
        radio("algorithmMatrix", tr("Algorithm"), {tr("Quasi-Newton (BFGS)"), tr("Newton-Raphson")}));
    layout->addWidget(
        radio("estimationMatrix", tr("Estimates"), {tr("Standard errors"), tr("Confidence intervals")}));
    layout->addWidget(checkBox("interactionSelectButton", tr("Regressor effects as a formula"),
                               [this] { m_controller.interractionTerms(); }));
    layout->addWidget(field("regressorEffectsModelField"));
    addSetUpControls(layout, [this] { m_controller.regressionEconometricsModels(); });
    layout->addStretch(1);
    return column;
}

// Has the name of the base method but no parameter, and so hides it in this class; the qualified
// call is what reaches the base version, which adds the all-variables browser to these three
// lists.
QWidget* RegEconTimeSeriesView::buildBrowsers() {
    return ModelWindowPane::buildBrowsers({
        {"regressorsBrowser", "regressorsSelectButton", tr("Regressors"),
         [this] { m_controller.regressorVariables(); }},
        {"weightBrowser", "weightSelectButton", tr("Weights"), [this] { m_controller.weightVariables(); }},
        {"groupingEffectsBrowser", "groupEffectsSelectButton", tr("Grouping factors"),
         [this] { m_controller.groupVariables(); }},
    });
}

}  // namespace norvatek
