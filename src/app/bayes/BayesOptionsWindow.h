#pragma once
// The Bayes options window: one control per option of every Bayes model (check boxes, editable combo
// boxes, text fields, each carrying its tag), and the OK, refresh and cancel buttons. The controls show
// the options model and write their edits back into it.

#include "app/shell/ControlBinder.h"
#include "bayeswindows/BayesModelsOptionsController.h"

#include <QWidget>

#include <map>
#include <string>

class QPushButton;

namespace norvatek {

class BayesOptionsWindow : public QWidget {
    Q_OBJECT
public:
    // A separate top-level window over `model`, which outlives it.
    explicit BayesOptionsWindow(BayesModelsOptionsController& model, QWidget* parent = nullptr);
    ~BayesOptionsWindow() override;

    BayesModelsOptionsController& model() { return m_model; }
    // The control of an option (by its outlet name), or null.
    QWidget* control(const std::string& name) const;
    QPushButton* okButton() const { return m_ok; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The controls and the window follow the model.
    void showModel();

private:
    BayesModelsOptionsController& m_model;
    ControlBinder m_binder;
    std::map<std::string, QWidget*> m_controls;
    QPushButton* m_ok = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace norvatek
