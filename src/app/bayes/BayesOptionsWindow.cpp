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

// The label beside a control: its outlet name in words ("maxNrOfParents" -> "Max nr of parents").
QString labelFor(const std::string& name) {
    QString text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = c >= 'A' && c <= 'Z';
        const bool afterLower = i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z';
        if (i == 0)
            text += QChar(c).toUpper();
        else if (upper && afterLower)
            text += QLatin1Char(' ') + QChar(c).toLower();
        else
            text += QChar(c);
    }
    return text;
}

}  // namespace

BayesOptionsWindow::BayesOptionsWindow(BayesModelsOptionsController& model, QWidget* parent)
    : QWidget(parent, Qt::Window), m_model(model) {
    setObjectName(QStringLiteral("BayesOptionsPreferences"));
    setWindowTitle(tr("Bayes Model Options"));
    auto* layout = new QVBoxLayout(this);
    auto* optionsBox = new QGroupBox(tr("Model options"), this);
    optionsBox->setObjectName(QStringLiteral("optionsBox"));
    auto* grid = new QGridLayout(optionsBox);
    int checkRow = 0, fieldRow = 0;
    for (const OptionWidget& option : m_model.widgets()) {
        QWidget* control = nullptr;
        const QString name = QString::fromStdString(option.name);
        switch (option.kind) {
            case OptionWidgetKind::CheckBox: {
                auto* box = new QCheckBox(labelFor(option.name), optionsBox);
                connect(box, &QCheckBox::toggled, this, [this, n = option.name](bool on) {
                    if (!m_showing) m_model.widget(n).on = on;
                });
                grid->addWidget(box, checkRow++, 0);
                control = box;
                break;
            }
            case OptionWidgetKind::ComboBox: {
                auto* combo = new QComboBox(optionsBox);
                combo->setEditable(true);
                connect(combo, &QComboBox::currentTextChanged, this, [this, n = option.name](const QString& text) {
                    if (!m_showing) m_model.widget(n).text = text.toStdString();
                });
                grid->addWidget(new QLabel(labelFor(option.name), optionsBox), fieldRow, 1);
                grid->addWidget(combo, fieldRow++, 2);
                control = combo;
                break;
            }
            case OptionWidgetKind::TextField: {
                auto* field = new QLineEdit(optionsBox);
                connect(field, &QLineEdit::textEdited, this, [this, n = option.name](const QString& text) {
                    m_model.widget(n).text = text.toStdString();
                });
                grid->addWidget(new QLabel(labelFor(option.name), optionsBox), fieldRow, 1);
                grid->addWidget(field, fieldRow++, 2);
                control = field;
                break;
            }
        }
        control->setObjectName(name);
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
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    auto act = [this](void (BayesModelsOptionsController::*action)()) {
        const platform::UserActionScope scope;
        (m_model.*action)();
    };
    connect(m_ok, &QPushButton::clicked, this, [act] { act(&BayesModelsOptionsController::okOptions); });
    connect(m_cancel, &QPushButton::clicked, this, [act] { act(&BayesModelsOptionsController::cancelOptions); });
    connect(m_refresh, &QPushButton::clicked, this, [act] { act(&BayesModelsOptionsController::resetOptions); });

    m_model.changed = [this] { showModel(); };
    showModel();
}

BayesOptionsWindow::~BayesOptionsWindow() { m_model.changed = nullptr; }

QWidget* BayesOptionsWindow::control(const std::string& name) const {
    const auto it = m_controls.find(name);
    return it == m_controls.end() ? nullptr : it->second;
}

void BayesOptionsWindow::showModel() {
    m_showing = true;
    for (const OptionWidget& option : m_model.widgets()) {
        QWidget* control = m_controls.at(option.name);
        control->setEnabled(option.enabled);
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->setChecked(option.on);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            QStringList items;
            for (const auto& item : option.items) items << QString::fromStdString(item);
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
            if (shown != items) {
                combo->clear();
                combo->addItems(items);
            }
            combo->setCurrentText(QString::fromStdString(option.text));
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            if (field->text().toStdString() != option.text) field->setText(QString::fromStdString(option.text));
        }
        // Controls found by tag are drawn on green; the others keep a clear background.
        control->setStyleSheet(option.highlighted && option.kind != OptionWidgetKind::CheckBox
                                   ? QStringLiteral("background-color: #b8f0b8;")
                                   : QString());
    }
    m_ok->setEnabled(m_model.okEnabled);
    m_cancel->setEnabled(m_model.cancelEnabled);
    m_refresh->setEnabled(m_model.refreshEnabled);
    m_showing = false;
    if (m_model.visible && !isVisible()) {
        show();
        raise();
        activateWindow();
    } else if (!m_model.visible && isVisible()) {
        hide();
    }
}

}  // namespace norvatek
