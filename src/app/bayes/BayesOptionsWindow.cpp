/*
 * Builds a form from the option list of the options model and keeps the two in step through the
 * model's board. The constructor makes and binds a control for each option that is not a button,
 * installs the model's changed hook, shows the model once and only then starts following edits. A
 * button click copies the controls into the board and runs one model action. When the model calls
 * the hook, the board goes back into the controls and the window is shown or hidden to match the
 * model.
 */
#include "app/bayes/BayesOptionsWindow.h"

#include "platform/Alert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvatek {

namespace {

// The label beside a control, as its alerts name it.
QString labelFor(const std::string& name) { return QString::fromStdString(BayesModelsOptionsController::label(name)); }

}  // namespace

BayesOptionsWindow::BayesOptionsWindow(BayesModelsOptionsController& model, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model) {
    setObjectName(QStringLiteral("BayesOptionsPreferences"));
    setWindowTitle(tr("Bayes Model Options"));
    auto* layout = new QVBoxLayout(this);
    auto* optionsBox = new QGroupBox(tr("Model options"), this);
    optionsBox->setObjectName(QStringLiteral("optionsBox"));
    auto* grid = new QGridLayout(optionsBox);
    // Check boxes fill column 0 and labelled fields fill columns 1 and 2, each with its own row
    // count. For the options check box, text field, check box, the field lands in row 0 beside the
    // first box and the second box in row 1.
    int checkRow = 0, fieldRow = 0;
    for (const OptionWidget& option : m_model.widgets()) {
        QWidget* control = nullptr;
        switch (option.kind) {
            case OptionWidgetKind::CheckBox: {
                auto* box = new QCheckBox(labelFor(option.name), optionsBox);
                m_binder.bind(option.name, box, ControlBinder::Kind::CheckBox);
                grid->addWidget(box, checkRow++, 0);
                control = box;
                break;
            }
            case OptionWidgetKind::ComboBox: {
                auto* combo = new QComboBox(optionsBox);
                combo->setEditable(true);
                m_binder.bind(option.name, combo, ControlBinder::Kind::Combo);
                grid->addWidget(new QLabel(labelFor(option.name), optionsBox), fieldRow, 1);
                grid->addWidget(combo, fieldRow++, 2);
                control = combo;
                break;
            }
            case OptionWidgetKind::Button:
                // The continue leaves this pass of the loop, not just the switch: control is still
                // null here and the lines after the switch dereference it.
                continue;  // the window's own buttons, below the box
            case OptionWidgetKind::TextField: {
                auto* field = new QLineEdit(optionsBox);
                m_binder.bind(option.name, field, ControlBinder::Kind::Field);
                grid->addWidget(new QLabel(labelFor(option.name), optionsBox), fieldRow, 1);
                grid->addWidget(field, fieldRow++, 2);
                control = field;
                break;
            }
        }
        control->setObjectName(QString::fromStdString(option.name));
        control->setProperty("tag", static_cast<qlonglong>(option.tag));
        m_controls[option.name] = control;
    }
    layout->addWidget(optionsBox);

    auto* buttons = new QHBoxLayout;
    m_refresh = new QPushButton(tr("Defaults"), this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    for (QPushButton* button : {m_refresh, m_cancel, m_ok})
        m_binder.bind(button->objectName().toStdString(), button, ControlBinder::Kind::Button);
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    // The pull comes first so that the action reads what the controls show at the click. The scope
    // object lives until the lambda returns and so spans the pull and the action. Nothing is
    // pushed back here, since showModel runs when the model calls changed.
    auto act = [this](void (BayesModelsOptionsController::*action)()) {
        const platform::UserActionScope scope;
        m_binder.pull(m_model.board());
        (m_model.*action)();
    };
    // Each connection holds its own copy of act, which is a local of the constructor and is gone
    // by the time of a click.
    connect(m_ok, &QPushButton::clicked, this, [act] { act(&BayesModelsOptionsController::okOptions); });
    connect(m_cancel, &QPushButton::clicked, this, [act] { act(&BayesModelsOptionsController::cancelOptions); });
    connect(m_refresh, &QPushButton::clicked, this, [act] { act(&BayesModelsOptionsController::resetOptions); });

    // The model has one changed hook, so a second window over the same model would take it from
    // this one. Setting the hook does not call it, hence the direct showModel.
    m_model.changed = [this] { showModel(); };
    showModel();
    // An edit goes to the model at once (the binder follows the board): the models window may show the
    // options before the next action.
    m_binder.follow(m_model.board());
}

// The hook captures this window, and a change in the model after the window is gone would
// otherwise call into a destroyed object.
BayesOptionsWindow::~BayesOptionsWindow() { m_model.changed = nullptr; }

// Searches the option controls only. The three buttons below the box are not put in m_controls and
// are reached through their own accessors.
QWidget* BayesOptionsWindow::control(const std::string& name) const {
    const auto it = m_controls.find(name);
    return it == m_controls.end() ? nullptr : it->second;
}

void BayesOptionsWindow::showModel() {
    // The second argument would supply the rows of a browser list. No browser is bound in this
    // window, so it stays empty.
    m_binder.push(m_model.board(), {});
    // Controls found by tag are drawn on green; the others keep a clear background.
    for (const OptionWidget& option : m_model.widgets())
        m_controls.at(option.name)
            ->setStyleSheet(option.highlighted && option.kind != OptionWidgetKind::CheckBox
                                ? QStringLiteral("background-color: #b8f0b8;")
                                : QString());
    // Acts only when the model and the screen disagree. If the window is already shown and an
    // option changes, neither branch runs, so the window is not raised again and does not take the
    // focus.
    if (m_model.visible && !isVisible()) {
        show();
        raise();
        activateWindow();
    } else if (!m_model.visible && isVisible()) {
        hide();
    }
}

}  // namespace norvatek
