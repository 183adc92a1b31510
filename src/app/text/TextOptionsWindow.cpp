/*
 * Builds a dialog of pop-ups, option widgets and buttons, the options coming from the controller's
 * own list, and keeps it in step with the controller. A user action takes one path: the widgets'
 * values are pulled into the controller's controls, the controller acts on them, and its state is
 * pushed back into the widgets. The binder finds widgets by the names they were bound under, so
 * binding comes before the first push. While a push is under way m_showing is set, and actions
 * that arrive then are dropped.
 */
#include "app/text/TextOptionsWindow.h"

#include "platform/Alert.h"
#include "textwindows/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace norvatek {
namespace {

QString labelOf(const char* name) { return QString::fromStdString(TextOptionsController::label(name)); }

const char kGreen[] = "background-color: #c8f0c8;";

}  // namespace

TextOptionsWindow::TextOptionsWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TextAnalysisPreferences"));
    setWindowTitle(tr("Words/N-Grams Selection Options"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    m_evaluator = new QComboBox(this);
    m_evaluator->setObjectName(QStringLiteral("evaluatorModel"));
    m_search = new QComboBox(this);
    m_search->setObjectName(QStringLiteral("searchAlgorithm"));
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("directionSearch"));
    top->addRow(tr("Evaluator"), m_evaluator);
    top->addRow(tr("Search algorithm"), m_search);
    top->addRow(tr("Search direction"), m_direction);
    layout->addLayout(top);

    m_optionsBox = new QGroupBox(tr("Options"), this);
    m_optionsBox->setObjectName(QStringLiteral("optionsBox"));
    auto* grid = new QGridLayout(m_optionsBox);
    // Labelled fields fill columns 0 and 1 and check boxes columns 2 and 3, so the two kinds count
    // their rows apart. A field, a check box and another field land in field row 0, check row 0
    // and field row 1.
    int fieldRow = 0, checkRow = 0;
    for (const auto& option : TextOptionsController::optionControls()) {
        QWidget* widget = nullptr;
        switch (option.kind) {
            case TextOptionControl::Kind::CheckBox:
                widget = new QCheckBox(labelOf(option.name), m_optionsBox);
                grid->addWidget(widget, checkRow++, 2, 1, 2);
                m_binder.bind(option.name, widget, ControlBinder::Kind::CheckBox);
                break;
            case TextOptionControl::Kind::ComboBox:
            case TextOptionControl::Kind::TextField: {
                const bool combo = option.kind == TextOptionControl::Kind::ComboBox;
                // The cast gives the two branches of the conditional a common type: QComboBox* and
                // QLineEdit* do not convert to each other.
                widget = combo ? static_cast<QWidget*>(new QComboBox(m_optionsBox)) : new QLineEdit(m_optionsBox);
                grid->addWidget(new QLabel(labelOf(option.name), m_optionsBox), fieldRow, 0);
                grid->addWidget(widget, fieldRow++, 1);
                m_binder.bind(option.name, widget, combo ? ControlBinder::Kind::PopUp : ControlBinder::Kind::Field);
                break;
            }
        }
        widget->setObjectName(QString::fromLatin1(option.name));
        widget->setProperty("tag", option.tag);
        m_options[option.name] = widget;
    }
    layout->addWidget(m_optionsBox);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_refresh = new QPushButton(tr("Reset"), this);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    for (const auto& [name, box] : {std::pair{"evaluatorModel", m_evaluator}, std::pair{"searchAlgorithm", m_search},
                                    std::pair{"directionSearch", m_direction}})
        m_binder.bind(name, box, ControlBinder::Kind::PopUp);
    for (const auto& [name, button] : {std::pair{"okButton", m_ok}, std::pair{"refreshButton", m_refresh},
                                       std::pair{"cancelButton", m_cancel}})
        m_binder.bind(name, button, ControlBinder::Kind::Button);

    // The callbacks are in place before windowDidLoad() below, so anything it reports through them
    // reaches the window.
    m_controller.hideWindow = [this] { hide(); };
    m_controller.closeWindow = [this] { close(); };
    m_controller.controlsChanged = [this] { showState(); };

    const auto userAction = [this](auto action) {
        // The scope object lives until the lambda returns, so it covers the final showState() as
        // well as the action.
        return [this, action] {
            if (m_showing) return;
            platform::UserActionScope scope;
            m_binder.pull(m_controller.controls());
            action();
            showState();
        };
    };
    // QComboBox::activated reports a choice made by the user, not an index set by code, so showing
    // the board does not start a change of evaluator.
    connect(m_evaluator, &QComboBox::activated, this, userAction([this] { m_controller.changeEvaluator(); }));
    connect(m_search, &QComboBox::activated, this, userAction([this] { m_controller.changeSearchAlgorithm(); }));
    connect(m_ok, &QPushButton::clicked, this, userAction([this] { m_controller.okOptions(); }));
    connect(m_cancel, &QPushButton::clicked, this, userAction([this] { m_controller.cancelOptions(); }));
    connect(m_refresh, &QPushButton::clicked, this, userAction([this] { m_controller.resetOptions(); }));

    m_controller.windowDidLoad();
    showState();
    m_binder.follow(m_controller.controls());
}

// Looks the name up with find(), so an unknown name gives null and adds no entry to the map.
QWidget* TextOptionsWindow::optionWidget(const std::string& name) const {
    const auto it = m_options.find(name);
    return it == m_options.end() ? nullptr : it->second;
}

// Changes the controller only, so the caller has to run showState() for the widgets to follow. The
// rows are set to 0 before selectedTitle() is read, and the defaults are set up last, once the
// model name, the evaluator and the search algorithm are known.
void TextOptionsWindow::setUpForWordSelection() {
    auto& c = m_controller;
    c.textModelName = textwindow::kAttributeSelection;
    c.control("evaluatorModel").selected = 0;
    c.control("searchAlgorithm").selected = 0;
    c.control("directionSearch").selected = 0;
    c.textEvaluator = c.control("evaluatorModel").selectedTitle();
    c.textSearchAlgorithm = c.control("searchAlgorithm").selectedTitle();
    c.defaultOptionsSetupModel();
}

// The flag keeps signals that the widgets send during the push from pulling half-updated values
// back into the controller. An option that is not highlighted gets an empty style sheet, which
// takes away the green of an earlier call.
void TextOptionsWindow::showState() {
    m_showing = true;
    m_binder.push(m_controller.controls(), {});
    for (const auto& [name, widget] : m_options)
        widget->setStyleSheet(m_controller.highlighted(name) ? QString::fromLatin1(kGreen) : QString());
    m_showing = false;
}

}  // namespace norvatek
