/*
 * Lays out the text panel, registers its controls by name in m_widgets and ties them to the
 * controller's board through the binder. A click or choice goes through act(), which pulls the
 * widgets into the board, runs a controller method and pushes the board back. The controller
 * reports changes to the table, the output and the clouds through view hooks. In the constructor
 * the builders and the cloud views fill m_widgets before bindControls() and connectActions() read
 * it, and the hooks are set before awakeFromNib(). One text view takes the output: appendOutput()
 * adds to it, showTagCloud() rewrites it.
 */
#include "app/text/TextProcessPane.h"

#include "app/shell/FileDialogs.h"
#include "app/shell/PanelChoice.h"
#include "app/shell/ReadableTables.h"
#include "app/shell/ScrollableColumn.h"
#include "app/shell/TextTables.h"
#include "app/shell/WindowRun.h"
#include "app/text/TextOptionsWindow.h"
#include "app/visual/TextCloudViews.h"
#include "app/workspace/RowTableModel.h"
#include "platform/Alert.h"
#include "textwindows/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <limits>

namespace norvatek {
namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// An action that arrives while showControls() is pushing is dropped: the widgets are then half
// updated, and a pull would write their old values over the board. The scope object lasts until
// the function returns, so it covers the closing showControls() too. The template can be defined
// here because it is private and used in this file alone.
template <typename Action>
void TextProcessPane::act(Action action) {
    if (m_showing) return;
    platform::UserActionScope scope;
    m_binder.pull(m_controller.controls());
    action();
    showControls();
}

// Runs while m_controller is being initialised, before the members declared after it,
// m_optionsWindow among them. The lambdas therefore just capture this and read members when a
// service is called.
TextPanelServices TextProcessPane::makeServices() {
    TextPanelServices services;
    services.chooseFolder = [this] {
        return panelChoice(chooseFolder(this, tr("Choose a Folder of Text Files")));
    };
    services.chooseFile = [this] { return panelChoice(chooseFileToOpen(this, tr("Choose a File"))); };
    services.saveFile = [this]() -> std::optional<std::string> {
        const QString path = chooseFileToSave(this, tr("Save the Output"));
        // An empty path from the dialog becomes nullopt, so the controller sees that there is no
        // file instead of a file with an empty name.
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    // Only the panel's own options window is read: one opened elsewhere does not change its settings.
    services.optionsWindowSettings = [this]() -> std::optional<AttributeSelectionSettings> {
        if (!m_optionsWindow) return std::nullopt;
        return m_optionsWindow->controller().settings();
    };
    return services;
}

TextProcessPane::TextProcessPane(QWidget* parent, std::shared_ptr<const CurrentDataset> dataset)
    : QWidget(parent), m_controller(makeServices()) {
    // The dataset is handed over before awakeFromNib() and the first showTable(), so both work
    // with the right data.
    m_controller.setCurrentDataset(std::move(dataset));
    setObjectName(QStringLiteral("textProcessPane"));
    takePartInRuns(this);
    auto* layout = new QHBoxLayout(this);
    // The tab around the pane is its frame: the room goes to the controls and the clouds.
    layout->setContentsMargins(2, 2, 2, 2);

    // The column is made without a parent; setWidget() below hands it to the scroll area, which
    // then owns it.
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->addWidget(buildInput());
    columnLayout->addWidget(buildWordOptions());
    // This call also creates m_actions, which is laid out below the scroll area further down, so
    // it has to come before that.
    columnLayout->addWidget(buildModels());
    columnLayout->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    // The size hint is read after the builders have filled the column, so it takes their controls
    // into account. A column that asks for 300 pixels gives a minimum width of 324.
    scroll->setMinimumWidth(column->sizeHint().width() + 24);
    new WheelScrollsColumn(scroll);
    // The buttons that run the models and show their results stay in view however far the controls scroll.
    auto* controls = new QVBoxLayout;
    controls->addWidget(scroll, 1);
    controls->addWidget(m_actions);
    layout->addLayout(controls);

    // The data and the report one over the other, the pictures beside them: under the data table's dozen
    // rows a small screen has no height left for a word cloud.
    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* dataAndReport = new QSplitter(Qt::Vertical, split);
    dataAndReport->addWidget(buildData());
    m_output = new QTextEdit(dataAndReport);
    m_output->setObjectName(QStringLiteral("fileEditView"));
    m_output->setReadOnly(true);
    dataAndReport->addWidget(m_output);
    split->addWidget(dataAndReport);
    // The cloud views get act() as a callback, so actions they pass to it follow the same pull,
    // run and push as the pane's own buttons.
    m_clouds = new TextCloudViews(
        m_controller, [this](std::function<void()> action) { act(action); }, split);
    split->addWidget(m_clouds);
    // The pictures start at the width their word cloud needs; the data and the report take the rest.
    split->setCollapsible(1, false);
    split->setStretchFactor(0, 1);
    // QSplitter raises a size of 0 to the minimum width for a part that cannot collapse, so
    // setCollapsible(1, false) has to come first. Without it the 0 would fold the pictures away.
    split->setSizes({1, 0});
    // Takes the clouds' controls into the map before bindControls() goes through it, so they are
    // bound with the rest. std::map::merge leaves a name alone that the pane already holds, so the
    // pane's own widget wins over a duplicate.
    m_widgets.merge(m_clouds->controlWidgets());
    layout->addWidget(split, 1);

    TextPanelViewHooks hooks;
    hooks.controlsChanged = [this] { showControls(); };
    hooks.tableChanged = [this] { showTable(); };
    hooks.outputAppended = [this](const std::string& text) { appendOutput(text); };
    hooks.outputCleared = [this] { m_output->clear(); };
    hooks.tagCloudShown = [this] { showTagCloud(); };
    // The clouds get at the hooks before they are moved into the controller; after the move the
    // local object can no longer be relied on.
    m_clouds->addHooks(hooks);
    m_controller.setViewHooks(std::move(hooks));
    // Both calls need m_widgets complete: a control registered later would stay unbound, and
    // connectActions() would throw on a name that is not there yet.
    bindControls();
    connectActions();
    m_controller.awakeFromNib();
    // The table and the widgets are filled once by hand, so the pane shows the controller's
    // starting state whether or not a hook has fired.
    showTable();
    showControls();
    m_binder.follow(m_controller.controls());
}

TextProcessPane::~TextProcessPane() = default;

// A radio group is found as the widget that holds its buttons, not as one of the buttons. Those
// have the group's name plus their row as object name and are not in the map.
QWidget* TextProcessPane::control(const std::string& name) const {
    const auto it = m_widgets.find(name);
    return it == m_widgets.end() ? nullptr : it->second;
}

// Each button's id in the group is its row, 0 to 2, and its object name is the control's name with
// that row, such as validationMatrix1 for the second button. The new group is returned through the
// reference and belongs to the holder, so the pointer is good as long as the holder lives. The
// array type fixes the titles at three, which the loop relies on.
QWidget* TextProcessPane::radioGroup(const char* name, const std::array<const char*, 3>& titles,
                                     Qt::Orientation orientation, QButtonGroup*& group) {
    auto* holder = new QWidget;
    holder->setObjectName(QString::fromLatin1(name));
    m_widgets[name] = holder;
    auto* layout = new QBoxLayout(
        orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, holder);
    layout->setContentsMargins(0, 0, 0, 0);
    group = new QButtonGroup(holder);
    for (int row = 0; row < 3; ++row) {
        auto* radio = new QRadioButton(tr(titles[static_cast<std::size_t>(row)]), holder);
        radio->setObjectName(QString::fromLatin1(name) + QString::number(row));
        group->addButton(radio, row);
        layout->addWidget(radio);
    }
    return holder;
}

QWidget* TextProcessPane::buildInput() {
    auto* box = new QGroupBox(tr("Text Input"));
    auto* layout = new QGridLayout(box);
    // The radio buttons span rows 0 to 2 over both columns, which is why the folder field starts
    // at row 3.
    layout->addWidget(radioGroup("chooseFileFormat",
                                 {"Folder of text files", "Single text file", "Valence analysis of a folder"},
                                 Qt::Vertical, m_chooseFileFormat),
                      0, 0, 3, 2);
    // The name serves as object name and as key in m_widgets. The binder uses the same key for the
    // controller's board and connectActions() looks buttons up by it, so a renamed control has to
    // change in all these places.
    const auto button = [&](const char* name, const QString& title) {
        auto* b = new QPushButton(title, box);
        b->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = b;
        return b;
    };
    const auto field = [&](const char* name) {
        auto* f = new QLineEdit(box);
        f->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = f;
        return f;
    };
    layout->addWidget(new QLabel(tr("Folder"), box), 3, 0);
    layout->addWidget(field("directory"), 3, 1);
    layout->addWidget(button("directoryButton", tr("Open Folder")), 4, 0);
    layout->addWidget(button("openTextFileButton", tr("Open Text File")), 4, 1);
    layout->addWidget(button("processDirectoryButton", tr("Create Data")), 5, 0);
    // Qt reads a single ampersand in a button title as the mark of a shortcut letter, so it is
    // doubled to show one.
    layout->addWidget(button("processTextButton", tr("Analyze && Mine Text")), 5, 1);
    auto* charset = new QComboBox(box);
    charset->setObjectName(QStringLiteral("characterSetField"));
    m_widgets["characterSetField"] = charset;
    layout->addWidget(new QLabel(tr("Encoding"), box), 6, 0);
    layout->addWidget(charset, 6, 1);
    layout->addWidget(new QLabel(tr("Stop words"), box), 7, 0);
    layout->addWidget(field("stopWordsControl"), 7, 1);
    layout->addWidget(button("stopWordsButton", tr("Choose Stop Words")), 8, 1);
    return box;
}

// The fields, the pop-ups and the check boxes share one running row count, so a new field or
// pop-up moves everything after it down without other changes.
QWidget* TextProcessPane::buildWordOptions() {
    auto* box = new QGroupBox(tr("Words and N-Grams"));
    auto* layout = new QGridLayout(box);
    int row = 0;
    const std::pair<const char*, const char*> fields[] = {
        {"wordToKeepField", "Words to keep"},
        {"pruneRateField", "Prune rate"},
        {"minFrequencyField", "Minimum frequency"},
        {"prefixField", "Prefix"},
        {"normField", "Norm"},
        {"lnormField", "L-norm"},
        {"minGramField", "Minimum n-gram"},
        {"maxGramField", "Maximum n-gram"},
    };
    for (const auto& [name, title] : fields) {
        auto* f = new QLineEdit(box);
        f->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = f;
        layout->addWidget(new QLabel(tr(title), box), row, 0);
        layout->addWidget(f, row++, 1);
    }
    const std::pair<const char*, const char*> popUps[] = {{"normalizationPopUp", "Normalization"},
                                                          {"stemmerPopUp", "Stemmer"},
                                                          {"tokenizerPopUp", "Tokenizer"}};
    for (const auto& [name, title] : popUps) {
        auto* p = new QComboBox(box);
        p->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = p;
        layout->addWidget(new QLabel(tr(title), box), row, 0);
        layout->addWidget(p, row++, 1);
    }
    const std::pair<const char*, const char*> checks[] = {
        {"fileNameButton", "File names"},        {"retainAttributeButton", "Keep attributes"},
        {"wordCountButton", "Word counts"},      {"TFTransformButton", "TF transform"},
        {"IDFTransformButton", "IDF transform"}, {"lowerCaseButton", "Lower case"},
        {"ignoreStopListButton", "Stop list"},   {"ownStopListButton", "Own stop list"},
        {"optimizeCountButton", "Per class"},    {"debugButton", "Debug"},
    };
    int index = 0;
    for (const auto& [name, title] : checks) {
        auto* c = new QCheckBox(tr(title), box);
        c->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = c;
        // The check boxes go in pairs below the fields and pop-ups. With 8 fields and 3 pop-ups
        // row is 11, so the check box of index 3 goes to row 11 + 1 = 12, column 1.
        layout->addWidget(c, row + index / 2, index % 2);
        ++index;
    }
    return box;
}

QWidget* TextProcessPane::buildModels() {
    auto* box = new QGroupBox(tr("Models"));
    auto* layout = new QGridLayout(box);
    int row = 0;
    // The helpers hold row by reference and raise it with the second addWidget(), so a label and
    // its widget share a row and the next call starts below them.
    const auto popUp = [&](const char* name, const char* title) {
        auto* p = new QComboBox(box);
        p->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = p;
        layout->addWidget(new QLabel(tr(title), box), row, 0);
        layout->addWidget(p, row++, 1);
    };
    const auto field = [&](const char* name, const char* title) {
        auto* f = new QLineEdit(box);
        f->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = f;
        layout->addWidget(new QLabel(tr(title), box), row, 0);
        layout->addWidget(f, row++, 1);
    };
    popUp("textToWordAnagramsModel", "Text model");
    popUp("textProcessingModel", "Classifier");
    popUp("iterationsPopUp", "Iterations");
    popUp("lossFunctionPopUp", "Loss function");
    field("learningRateField", "Learning rate");
    field("regularizationRateField", "Regularization");
    field("pctSplitField", "Percentage split");
    field("rangeField", "Range");
    field("maxSelectedAttributes", "Words to select");
    // Row 0 splits the data by the percentage above; the other rows evaluate on the training data.
    layout->addWidget(radioGroup("validationMatrix", {"Percentage split", "Training set", "No validation"},
                                 Qt::Horizontal, m_validationMatrix),
                      row++, 0, 1, 2);
    const std::pair<const char*, const char*> checks[] = {{"outputProbButton", "Output probabilities"},
                                                          {"preserveOrderButton", "Preserve order"}};
    for (const auto& [name, title] : checks) {
        auto* c = new QCheckBox(tr(title), box);
        c->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = c;
        layout->addWidget(c, row++, 0, 1, 2);
    }
    const std::pair<const char*, const char*> buttons[] = {
        {"runClassifierButton", "Run Classifier"},
        {"attributeSelectionButton", "Select Words/N-Grams"},
        {"wordsSelectionOptions", "Selection Options"},
        {"saveFileButton", "Save"},
        {"clearEditButton", "Clear"},
        {"run_NetTreeButton", "3-D View"},
        {"run_WordsCloudButton", "Word Cloud"},
        {"doneButton", "Done"}};
    // The action buttons are made here but are not part of the returned box. Their parent is the
    // pane, and the constructor places them outside the scrolling column.
    m_actions = new QWidget(this);
    auto* grid = new QGridLayout(m_actions);
    grid->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    for (const auto& [name, title] : buttons) {
        auto* b = new QPushButton(tr(title), m_actions);
        b->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = b;
        // The eight buttons fill four rows of two: index 5, the 3-D view, goes to row 2, column 1.
        grid->addWidget(b, index / 2, index % 2);
        ++index;
    }
    return box;
}

// The table view is not put in m_widgets, so the binder does not handle it; showTable() gives it
// its model. The list, the radio group, the pop-up, the pattern field and the buttons are
// registered and bound like the other controls.
QWidget* TextProcessPane::buildData() {
    auto* box = new QWidget;
    auto* layout = new QGridLayout(box);
    m_tableView = new QTableView(box);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->horizontalHeader()->setSectionsMovable(true);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    showRowsWhole(m_tableView);
    showNumbersWhole(m_tableView);
    // The table spans six rows on the left while the controls use rows 0 to 3 on the right. The
    // stretch on column 0 gives it the extra width when the pane grows.
    layout->addWidget(m_tableView, 0, 0, 6, 1);
    layout->setColumnStretch(0, 1);

    m_browser = new QListWidget(box);
    m_browser->setObjectName(QStringLiteral("variablesBrowser"));
    m_browser->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The variable names in bold blue.
    QFont bold = m_browser->font();
    bold.setBold(true);
    m_browser->setFont(bold);
    // palette() returns a copy, as font() does above, so the changed copy has to be set back on
    // the list to have an effect.
    QPalette blue = m_browser->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    m_browser->setPalette(blue);
    m_widgets["variablesBrowser"] = m_browser;
    layout->addWidget(m_browser, 0, 1);

    layout->addWidget(radioGroup("selectVariableMatrix", {"All", "Selected", "All but selected"},
                                 Qt::Horizontal, m_selectVariableMatrix),
                      1, 1);

    auto* dependent = new QComboBox(box);
    dependent->setObjectName(QStringLiteral("dependentVariablePopUp"));
    m_widgets["dependentVariablePopUp"] = dependent;
    auto* form = new QFormLayout;
    form->addRow(tr("Dependent"), dependent);
    auto* pattern = new QLineEdit(box);
    pattern->setObjectName(QStringLiteral("variablePatternField"));
    m_widgets["variablePatternField"] = pattern;
    form->addRow(tr("Name contains"), pattern);
    layout->addLayout(form, 2, 1);
    auto* row = new QHBoxLayout;
    // The button titled "All Variables" has the name cancelButton, so what the user reads differs
    // from the key used to look it up.
    for (const auto& [name, title] :
         {std::pair{"patternGoButton", "Go"}, std::pair{"refreshTableButton", "Refresh"},
          std::pair{"cancelButton", "All Variables"}}) {
        auto* b = new QPushButton(tr(title), box);
        b->setObjectName(QString::fromLatin1(name));
        m_widgets[name] = b;
        row->addWidget(b);
    }
    layout->addLayout(row, 3, 1);
    return box;
}

// Names are looked up with at(), which throws if no builder registered them. A widget of another
// class makes qobject_cast return null, and Qt then makes no connection, so the class used here
// has to match the one the builder created.
void TextProcessPane::connectActions() {
    const auto clicked = [this](const char* name, auto action) {
        connect(qobject_cast<QPushButton*>(m_widgets.at(name)), &QPushButton::clicked, this,
                [this, action] { act(action); });
    };
    // The buttons that run: one run at a time, which ends (and the controls come back) before the panel
    // shows its outcome.
    const auto runs = [clicked](const char* name, auto run) { clicked(name, [run] { runOneAtATime(run); }); };
    clicked("refreshTableButton", [this] { m_controller.refreshTable(); });
    clicked("patternGoButton", [this] { m_controller.selectPattern(); });
    clicked("cancelButton", [this] { m_controller.deselectCells(); });
    clicked("doneButton", [this] { m_controller.done(); });
    // Every click runs the set-up again, so the evaluator, the search algorithm and the direction
    // go back to their first rows even if the window was open with others. The set-up changes the
    // options controller alone, hence showState() before the window appears. raise() brings a
    // window that is already open to the front. The panel's controller is called last, when
    // optionsWindowSettings has a window to read.
    clicked("wordsSelectionOptions", [this] {
        auto* window = textOptionsController();
        window->setUpForWordSelection();
        window->showState();
        window->show();
        window->raise();
        m_controller.wordsSelectionOptions();
    });
    clicked("openTextFileButton", [this] { m_controller.openTextFile(); });
    clicked("directoryButton", [this] { m_controller.openTextDirectory(); });
    // These four go through runs(), so act() has pulled the widgets before runOneAtATime() is
    // entered, and the board is shown again once it has returned.
    runs("processDirectoryButton", [this] { m_controller.processDirectory(); });
    runs("processTextButton", [this] { m_controller.processText(); });
    runs("runClassifierButton", [this] { m_controller.processClassifier(); });
    runs("attributeSelectionButton", [this] { m_controller.selectAttributes(); });
    clicked("saveFileButton", [this] { m_controller.saveModel(); });
    clicked("clearEditButton", [this] { m_controller.clearOutput(); });
    clicked("stopWordsButton", [this] { m_controller.loadOwnStopWords(); });
    m_clouds->connectButtons(qobject_cast<QPushButton*>(m_widgets.at("run_NetTreeButton")),
                             qobject_cast<QPushButton*>(m_widgets.at("run_WordsCloudButton")));
    // activated reports the user's choice and not an index set by code, so pushing the board into
    // the pop-up does not choose a model again.
    connect(qobject_cast<QComboBox*>(m_widgets.at("textToWordAnagramsModel")), &QComboBox::activated, this,
            [this] { act([this] { m_controller.chooseTextToWordModel(); }); });
    connect(qobject_cast<QComboBox*>(m_widgets.at("textProcessingModel")), &QComboBox::activated, this,
            [this] { act([this] { m_controller.chooseModel(); }); });

    // clicked is used and not toggled, because toggled would also fire when the binder sets the
    // check mark from the board.
    connect(qobject_cast<QCheckBox*>(m_widgets.at("IDFTransformButton")), &QCheckBox::clicked, this,
            [this] { act([this] { m_controller.wordIDFTransformSelection(); }); });
    connect(qobject_cast<QCheckBox*>(m_widgets.at("TFTransformButton")), &QCheckBox::clicked, this,
            [this] { act([this] { m_controller.wordTFTransformSelection(); }); });
    connect(qobject_cast<QComboBox*>(m_widgets.at("dependentVariablePopUp")), &QComboBox::activated, this,
            [this] { act([this] { m_controller.selectDependent(); }); });
    // Its third row starts the valence run.
    connect(m_chooseFileFormat, &QButtonGroup::idClicked, this,
            [this] { act([this] { runOneAtATime([this] { m_controller.chooseFileFormat(); }); }); });
}

// The kind of each binding follows from the widget's class, so a control added to m_widgets by a
// builder or by the cloud views needs no entry here unless it is a radio group.
void TextProcessPane::bindControls() {
    const std::map<std::string, QButtonGroup*> radios = {{"chooseFileFormat", m_chooseFileFormat},
                                                         {"selectVariableMatrix", m_selectVariableMatrix},
                                                         {"validationMatrix", m_validationMatrix}};
    for (const auto& [name, widget] : m_widgets) {
        using Kind = ControlBinder::Kind;
        // Radio groups are told by name before the class tests: their holder is a plain QWidget,
        // which would otherwise reach the last branch and be bound as a button.
        if (const auto radio = radios.find(name); radio != radios.end())
            m_binder.bindRadio(name, radio->second, widget);
        else if (qobject_cast<QCheckBox*>(widget))
            m_binder.bind(name, widget, Kind::CheckBox);
        else if (qobject_cast<QLineEdit*>(widget))
            m_binder.bind(name, widget, Kind::Field);
        else if (qobject_cast<QComboBox*>(widget))
            m_binder.bind(name, widget, Kind::PopUp);
        else if (qobject_cast<QListWidget*>(widget))
            m_binder.bind(name, widget, Kind::Browser);
        else
            m_binder.bind(name, widget, Kind::Button);
    }
}

// The pane is the window's parent, so the window is destroyed with it, and later calls return the
// same one. Until the first call m_optionsWindow is null, and the optionsWindowSettings service
// answers with nullopt.
TextOptionsWindow* TextProcessPane::textOptionsController() {
    if (!m_optionsWindow) {
        m_optionsWindow = new TextOptionsWindow(this);
        // Its OK sets up the word selection: held while a run goes on, as the panel's own set-up is.
        takePartInRuns(m_optionsWindow);
    }
    return m_optionsWindow;
}

// While the flag is set, act() ignores whatever the widgets signal during the push. The second
// argument supplies the rows of the variable list, which are asked of the controller at the time
// of the push.
void TextProcessPane::showControls() {
    m_showing = true;
    m_binder.push(m_controller.controls(), [this](const std::string&) { return m_controller.browserRows(); });
    m_showing = false;
}

// The view gets the new model before the old one is deleted, so it does not point at a destroyed
// model in between. On the first call old is null and the delete does nothing. setModel() also
// gives the view a new selection model, so the selected cells are lost and a connection to the
// former selection model would have to be made again.
void TextProcessPane::showTable() {
    auto* old = m_tableModel;
    m_tableModel = new RowTableModel(m_controller.modelData(), this);
    m_tableView->setModel(m_tableModel);
    delete old;
}

// textCursor() returns a copy, which is moved to the end so that the text is added there wherever
// the user has left the caret.
void TextProcessPane::appendOutput(const std::string& text) {
    QTextCursor cursor = m_output->textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    QFont font = m_output->font();
    font.setBold(true);
    font.setPointSize(12);
    format.setFont(font);
    format.setForeground(Qt::blue);
    // The start is noted before the insertion, which moves the cursor to the end of the new text.
    // The loop below then covers the lines from one to the other, including an unfinished last
    // line that the new text continues.
    const int start = cursor.position();
    cursor.insertText(qt(text), format);
    // A row of a table (fields apart by a tab or a run of blanks: the valence table, a classifier's
    // matrix) stays on one line, read sideways where the view is narrower; prose and word lists wrap.
    // Wrapped, a row put its last column on a line of its own.
    for (QTextBlock block = m_output->document()->findBlock(start);
         block.isValid() && block.position() <= cursor.position(); block = block.next()) {
        const QString line = block.text();
        // A line needs a tab or three blanks in a row to count as a table row: "a   b" is kept on
        // one line, while "a  b" with two blanks still wraps.
        if (!line.contains(QLatin1Char('\t')) && !line.contains(QLatin1String("   "))) continue;
        // Starting from the block's own format keeps its other settings; only the line breaking
        // changes.
        QTextBlockFormat row = block.blockFormat();
        row.setNonBreakableLines(true);
        QTextCursor(block).setBlockFormat(row);
    }
    // A long word in a table of words (a classifier's frequencies by class) pushed its numbers out of their
    // columns: each column starts where the widest cell before it ends.
    alignTextTables(*m_output->document(), std::numeric_limits<qreal>::max(), 0.0);
    // The view's own caret has not moved so far. Setting this cursor on the view puts the caret at
    // the end, and ensureCursorVisible() then scrolls the new text into sight.
    cursor.movePosition(QTextCursor::End);
    m_output->setTextCursor(cursor);
    m_output->ensureCursorVisible();
}

// The cloud replaces all earlier output, unlike appendOutput(), which adds to it.
void TextProcessPane::showTagCloud() {
    // The seven tag colours, by rank or by opinion group: green, yellow, purple, white, orange, red, blue.
    static const QColor colours[] = {
        Qt::green, Qt::yellow, QColor(128, 0, 128), Qt::white, QColor(255, 165, 0), Qt::red, Qt::blue};
    const TagCloudText& cloud = m_controller.tagCloud();
    m_output->clear();
    QTextCursor cursor(m_output->document());
    QTextCharFormat header;
    header.setForeground(Qt::blue);
    header.setFont(QFont(QStringLiteral("Helvetica"), 14));
    cursor.insertText(qt(cloud.header), header);
    for (const auto& tag : cloud.tags) {
        QTextCharFormat format;
        // The remainder keeps the index inside the seven colours, which then repeat: index 7 is
        // green again and index 8 yellow.
        format.setForeground(colours[cloud.colorIndex(tag) % 7]);
        format.setFont(QFont(QStringLiteral("Helvetica"), TagCloudText::fontSize(tag.bucket)));
        // Black at 204 of 255 is four fifths opaque, so even a white word stands out on a white
        // page.
        format.setBackground(QColor(0, 0, 0, 204));
        // The two blanks are inserted in the tag's own format, so the dark background runs on from
        // one word to the next.
        cursor.insertText(qt(tag.tagname + "  "), format);
    }
    // The empty format is passed on purpose: without one the footer would take on the colour, size
    // and background of the last tag.
    cursor.insertText(QString::fromLatin1(TagCloudText::kFooter), QTextCharFormat());
}

// The menu windows are registered even when there is no page, in which case no pane is made and
// null is returned. Otherwise the pane belongs to the tabs, and the caller must not delete it
// through the returned pointer while expecting the tab to stay.
TextProcessPane* addTextProcessPane(QWidget* page, std::shared_ptr<const CurrentDataset> dataset) {
    registerTextMenuWindows();
    if (!page) return nullptr;
    // The page's module tabs, made by the first module that needs them.
    auto* tabs =
        page->findChild<QTabWidget*>(QStringLiteral("bayesianBigDataTextTabs"), Qt::FindDirectChildrenOnly);
    // The tab widget is found by its object name among the page's direct children, so a second
    // call adds its tab beside the first. A page without a layout gets one here, since the tabs
    // are added through it.
    if (!tabs) {
        tabs = new QTabWidget(page);
        tabs->setObjectName(QStringLiteral("bayesianBigDataTextTabs"));
        if (!page->layout()) new QVBoxLayout(page);
        page->layout()->addWidget(tabs);
    }
    auto* pane = new TextProcessPane(tabs, std::move(dataset));
    tabs->addTab(pane, QObject::tr("Text Analytics"));
    return pane;
}

}  // namespace norvatek
