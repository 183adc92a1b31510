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
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace norvatek {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

QString labelOf(const char* name) {
    // "numberSelectAttributes" -> "Number select attributes"
    QString label;
    for (const char* c = name; *c; ++c) {
        if (std::isupper(static_cast<unsigned char>(*c)) && c != name) label += QLatin1Char(' ');
        label += QChar::fromLatin1(c == name ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c)))
                                             : static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
    }
    return label;
}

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
    int fieldRow = 0, checkRow = 0;
    for (const auto& option : TextOptionsController::optionControls()) {
        QWidget* widget = nullptr;
        switch (option.kind) {
            case TextOptionControl::Kind::CheckBox: {
                auto* box = new QCheckBox(labelOf(option.name), m_optionsBox);
                connect(box, &QCheckBox::toggled, this, [this, name = option.name](bool on) {
                    if (!m_showing) m_controller.control(name).on = on;
                });
                grid->addWidget(box, checkRow++, 2, 1, 2);
                widget = box;
                break;
            }
            case TextOptionControl::Kind::ComboBox: {
                auto* combo = new QComboBox(m_optionsBox);
                for (const auto& item : option.items) combo->addItem(qt(item));
                connect(combo, &QComboBox::currentIndexChanged, this, [this, name = option.name](int index) {
                    if (!m_showing) m_controller.control(name).selected = index;
                });
                grid->addWidget(new QLabel(labelOf(option.name), m_optionsBox), fieldRow, 0);
                grid->addWidget(combo, fieldRow++, 1);
                widget = combo;
                break;
            }
            case TextOptionControl::Kind::TextField: {
                auto* field = new QLineEdit(m_optionsBox);
                connect(field, &QLineEdit::textEdited, this, [this, name = option.name](const QString& text) {
                    m_controller.control(name).text = text.toStdString();
                });
                grid->addWidget(new QLabel(labelOf(option.name), m_optionsBox), fieldRow, 0);
                grid->addWidget(field, fieldRow++, 1);
                widget = field;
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

    m_controller.hideWindow = [this] { hide(); };
    m_controller.closeWindow = [this] { close(); };
    m_controller.controlsChanged = [this] { showState(); };

    const auto userAction = [this](auto action) {
        return [this, action] {
            if (m_showing) return;
            platform::UserActionScope scope;
            pullState();
            action();
            showState();
        };
    };
    connect(m_evaluator, &QComboBox::activated, this, userAction([this] { m_controller.changeEvaluator(); }));
    connect(m_search, &QComboBox::activated, this, userAction([this] { m_controller.changeSearchAlgorithm(); }));
    connect(m_direction, &QComboBox::activated, this,
            [this](int index) { m_controller.control("directionSearch").selected = index; });
    connect(m_ok, &QPushButton::clicked, this, userAction([this] { m_controller.okOptions(); }));
    connect(m_cancel, &QPushButton::clicked, this, userAction([this] { m_controller.cancelOptions(); }));
    connect(m_refresh, &QPushButton::clicked, this, userAction([this] { m_controller.resetOptions(); }));

    m_controller.windowDidLoad();
    showState();
}

QWidget* TextOptionsWindow::optionWidget(const std::string& name) const {
    const auto it = m_options.find(name);
    return it == m_options.end() ? nullptr : it->second;
}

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

void TextOptionsWindow::pullState() {
    m_controller.control("evaluatorModel").selected = m_evaluator->currentIndex();
    m_controller.control("searchAlgorithm").selected = m_search->currentIndex();
    m_controller.control("directionSearch").selected = m_direction->currentIndex();
}

void TextOptionsWindow::showState() {
    m_showing = true;
    const auto fillPopUp = [this](QComboBox* box, const char* name) {
        const QSignalBlocker block(box);
        const auto& state = m_controller.control(name);
        if (box->count() != static_cast<int>(state.items.size())) {
            box->clear();
            for (const auto& item : state.items) box->addItem(qt(item));
        }
        box->setCurrentIndex(state.selected);
        box->setEnabled(state.enabled);
    };
    fillPopUp(m_evaluator, "evaluatorModel");
    fillPopUp(m_search, "searchAlgorithm");
    fillPopUp(m_direction, "directionSearch");
    for (const auto& option : TextOptionsController::optionControls()) {
        QWidget* widget = m_options[option.name];
        const auto& state = m_controller.control(option.name);
        const QSignalBlocker block(widget);
        widget->setEnabled(state.enabled);
        if (auto* box = qobject_cast<QCheckBox*>(widget)) box->setChecked(state.on);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->setCurrentIndex(state.selected);
        if (auto* field = qobject_cast<QLineEdit*>(widget)) field->setText(qt(state.text));
        widget->setStyleSheet(m_controller.highlighted(option.name) ? QString::fromLatin1(kGreen) : QString());
    }
    m_ok->setEnabled(m_controller.control("okButton").enabled);
    m_refresh->setEnabled(m_controller.control("refreshButton").enabled);
    m_showing = false;
}

}  // namespace norvatek
