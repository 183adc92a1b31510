#pragma once
// The transformation panel of the workspace pane: the method, expression and discretize boxes, the
// method pop-up, the expression field, the dependent of a discretization, the binning settings and the
// run button. The panel's model decides; the view shows it after every action.

#include "workspace/TransformationPanel.h"

#include <QGroupBox>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace norvatek {

class TransformationPanelView : public QGroupBox {
    Q_OBJECT
public:
    // `variables` is the pane's variables table: its selected rows are the variables transformed.
    TransformationPanelView(DynamicStatisticsController& workspace, QTableWidget* variables, QWidget* parent);
    ~TransformationPanelView() override;
    TransformationPanel& panel() { return m_panel; }

private:
    void act(const std::function<void()>& action);
    void pull();
    void push();
    QCheckBox* box(const char* name, const QString& title, std::function<void()> action = {});

    TransformationPanel m_panel;
    QTableWidget* m_variables = nullptr;
    QCheckBox *m_transform = nullptr, *m_expression = nullptr, *m_discretize = nullptr, *m_equalFrequency = nullptr,
              *m_optimize = nullptr, *m_makeBinary = nullptr, *m_invert = nullptr;
    QComboBox *m_methods = nullptr, *m_dependent = nullptr;
    QLineEdit *m_expressionField = nullptr, *m_maxBins = nullptr, *m_weightBins = nullptr;
    QPushButton* m_run = nullptr;
    QLabel* m_note = nullptr;
};

}  // namespace norvatek
