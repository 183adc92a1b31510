// The data view window: columns from the keys, the shared rows edited, inserted and removed with undo
// and redo, the variable filter, and the data file's text shown and saved.

#include "ModelWindowWorkbench.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/dataview/DataViewTableModel.h"
#include "app/dataview/DataViewWindowController.h"
#include "app/dataview/RowEditCommands.h"
#include "app/shell/ReportFiller.h"
#include "platform/StatusLine.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/RowTable.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QListWidget>
#include <QTableView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QUndoStack>
#include <QtTest/QTest>

#include <memory>

using namespace norvatek;
using norvatek::testing::saveScreenshot;

namespace {

class DataView : public norvatek::testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        rows = std::make_shared<RowTable>(std::vector<std::string>{"observation", "age", "first name"});
        rows->appendRow({"1", "34", "ann"});
        rows->appendRow({"2", "51", "bob"});
        rows->appendRow({"3", ".", "cy"});
        dataFile = root() / "people.txt";
        writeFile(dataFile, "observation age name\n1 34 ann\n2 51 bob\n3 . cy\n");
        view = std::make_unique<DataViewWindowController>();
    }
    void TearDown() override {
        view.reset();
        ShellTest::TearDown();
    }

    void load(const QStringList& keys) {
        view->setKeyPathAttributes(keys);
        view->loadSegmentationData(rows, QString::fromStdString(dataFile.string()));
    }

    QString shown(int row, int column) const {
        return view->tableModel()->index(row, column).data().toString();
    }
    QStringList browserKeys() const {
        QStringList keys;
        for (int i = 0; i < view->variablesBrowser()->count(); ++i)
            keys << view->variablesBrowser()->item(i)->text();
        return keys;
    }
    QStringList titles() const {
        QStringList result;
        for (int c = 0; c < view->tableModel()->columnCount(); ++c)
            result << view->tableModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return result;
    }

    std::shared_ptr<RowTable> rows;
    std::filesystem::path dataFile;
    std::unique_ptr<DataViewWindowController> view;
};

}  // namespace

TEST_F(DataView, StartsWithTheInitialKeysAndNoRows) {
    EXPECT_EQ(view->keyPathAttributes(), (QStringList{"identifier", "name", "var1", "var2", "var3", "var4",
                                                      "var5", "var6", "dependent"}));
    EXPECT_TRUE(view->initialDataFlag());
    EXPECT_EQ(view->tableModel()->rowCount(), 0);
    // The menu's own instance comes from the registered factory and stays empty.
    registerDataViewWindow();
    auto controller = makeAuxiliaryWindowController(AuxiliaryWindow::DataView);
    auto* dataView = dynamic_cast<DataViewWindowController*>(controller.get());
    ASSERT_NE(dataView, nullptr);
    EXPECT_EQ(dataView->tableModel()->rowCount(), 0);
    setAuxiliaryWindowFactory(AuxiliaryWindow::DataView, {});
}

TEST_F(DataView, LoadBuildsOneColumnPerKeyAndShowsTheDataFile) {
    // Every spelling of the observation key is the one observation column.
    load({"observation", "OBSERVATION", "age", "first name", "Observation"});
    EXPECT_EQ(view->tableModel()->columnIdentifiers(), (QStringList{"Observation", "age", "first name"}));
    // Each other column titled with its name as the variables list writes it: "Solar.R" was "Solar.r".
    EXPECT_EQ(titles(), (QStringList{"Observation", "age", "first name"}));
    load({"Ozone", "Solar.R", "pH"});
    EXPECT_EQ(titles(), (QStringList{"Observation", "Ozone", "Solar.R", "pH"}));
    EXPECT_TRUE(browserKeys().contains(QStringLiteral("Solar.R")));
    load({"observation", "OBSERVATION", "age", "first name", "Observation"});
    ASSERT_EQ(view->tableModel()->rowCount(), 3);
    EXPECT_EQ(shown(0, 0), QStringLiteral("1"));  // the rows' own "observation" key
    EXPECT_EQ(shown(1, 1), QStringLiteral("51"));
    EXPECT_EQ(shown(2, 2), QStringLiteral("cy"));
    EXPECT_EQ(shown(2, 1), QStringLiteral("."));
    EXPECT_FALSE(view->initialDataFlag());
    EXPECT_EQ(view->modelData(), rows);  // shared, not copied
    // Only the first row ends selected, and the shared controller knows it.
    EXPECT_EQ(view->modelDataController()->selectionIndexes(), (std::vector<std::size_t>{0}));
    EXPECT_EQ(view->tableView()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(browserKeys(), (QStringList{"age", "first name", "observation", "OBSERVATION", "Observation"}));
    EXPECT_EQ(
        view->fileEditView()->toPlainText(),
        QStringLiteral(
            "% ORIGINAL DATASET\n%+++++++++++++\n\nobservation age name\n1 34 ann\n2 51 bob\n3 . cy\n"));
    EXPECT_TRUE(alerts().empty());

    // A column whose identifier capitalizes to "Identifier" shows the observation.
    load({"identifier", "age"});
    EXPECT_EQ(view->tableModel()->columnIdentifiers(), (QStringList{"Observation", "identifier", "age"}));
    EXPECT_EQ(shown(1, 1), QStringLiteral("2"));
}

TEST_F(DataView, EditInsertAndDeleteRowsWithUndoAndRedo) {
    load({"observation", "age", "first name"});
    QUndoStack& undo = *view->undoStack();

    // An edit in the table changes the shared rows.
    ASSERT_TRUE(view->tableModel()->flags(view->tableModel()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(view->tableModel()->flags(view->tableModel()->index(0, 0)) & Qt::ItemIsEditable);
    ASSERT_TRUE(
        view->tableModel()->setData(view->tableModel()->index(0, 1), QStringLiteral("35"), Qt::EditRole));
    EXPECT_EQ(*rows->value(0, "age"), "35");
    EXPECT_EQ(undo.undoText(), QStringLiteral("Edit"));
    undo.undo();
    EXPECT_EQ(*rows->value(0, "age"), "34");
    undo.redo();
    EXPECT_EQ(*rows->value(0, "age"), "35");

    // Insert at index 1, then undo and redo.
    view->insertObjectInStockDataAtIndex({"9", "20", "dee"}, 1);
    ASSERT_EQ(rows->rowCount(), 4u);
    EXPECT_EQ(*rows->value(1, "first name"), "dee");
    EXPECT_EQ(shown(1, 2), QStringLiteral("dee"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Insert Stock"));
    undo.undo();
    EXPECT_EQ(rows->rowCount(), 3u);
    EXPECT_EQ(*rows->value(1, "first name"), "bob");
    undo.redo();
    EXPECT_EQ(*rows->value(1, "first name"), "dee");

    // Delete the first row; undo puts it back at the same index.
    const RowTable before = *rows;
    view->removeObjectFromStockDataAtIndex(0);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Delete Stock"));
    EXPECT_EQ(rows->rowCount(), 3u);
    EXPECT_EQ(*rows->value(0, "first name"), "dee");
    undo.undo();
    EXPECT_EQ(*rows, before);
    undo.redo();
    EXPECT_EQ(*rows->value(0, "first name"), "dee");

    // Undoing everything gives the rows as loaded.
    while (undo.canUndo()) undo.undo();
    EXPECT_EQ(rows->rowCount(), 3u);
    EXPECT_EQ(*rows->value(0, "age"), "34");
    EXPECT_EQ(*rows->value(1, "first name"), "bob");

    // The buttons' row: missing values numbered after the last row, below the selected row.
    view->tableView()->setCurrentIndex(view->tableModel()->index(0, 1));
    view->insertRow();
    EXPECT_EQ(rows->rowCount(), 4u);
    EXPECT_EQ(*rows->value(1, "observation"), "4");
    EXPECT_EQ(*rows->value(1, "age"), ".");
    view->tableView()->setCurrentIndex(view->tableModel()->index(1, 1));
    view->deleteSelectedRow();
    EXPECT_EQ(rows->rowCount(), 3u);
    EXPECT_EQ(*rows->value(1, "first name"), "bob");
}

TEST_F(DataView, EditsReachTheWorkspacesCurrentDataset) {
    const auto csv = root() / "small.csv";
    writeFile(csv, "a,b\n1,2\n3,4\n");
    WorkspaceServices services;
    services.getDBPath = [&] { return std::optional<std::string>(csv.string()); };
    // The workspace's undo manager is the window's stack, as the statistics pane shares its own.
    services.registerUndo = [this](const std::string& name, std::function<void()> undo,
                                   std::function<void()> redo) {
        registerDoneStep(*view->undoStack(), name, std::move(undo), std::move(redo));
    };
    DynamicStatisticsController workspace(std::move(services));
    workspace.csvMixModelParser();  // the first load, as at launch
    const auto controller = DynamicStatisticsController::getModelDataController();
    const auto keys = DynamicStatisticsController::getKeyVariables();
    ASSERT_TRUE(controller && keys);
    ASSERT_EQ(controller->content()->rowCount(), 2u);

    view->setModelDataController(controller);
    QStringList keyList;
    for (const std::string& key : *keys) keyList << QString::fromStdString(key);
    view->setKeyPathAttributes(keyList);
    const auto path = DynamicStatisticsController::getModelDataPath();
    view->loadSegmentationData(controller->content(), path ? QString::fromStdString(*path) : QString());
    EXPECT_EQ(view->modelDataController(), controller);
    EXPECT_TRUE(view->fileEditView()->toPlainText().endsWith(QStringLiteral("a,b\n1,2\n3,4\n")));

    const std::size_t b = *controller->content()->columnIndex(keys->at(1));
    view->changeKeyPath(1, keys->at(1), "40");
    EXPECT_EQ(DynamicStatisticsController::getModelData()->value(1, b), "40");
    EXPECT_EQ(view->undoStack()->count(), 1);  // registered once
    view->undoStack()->undo();
    EXPECT_EQ(DynamicStatisticsController::getModelData()->value(1, b), "4");
}

// The data view left open over a load shows the new dataset: its columns, variables and file text, where it
// showed the new rows under the old headers, the old variable list and the old file's text.
TEST_F(DataView, AViewLeftOpenOverALoadShowsTheNewDataset) {
    norvatek::testing::ModelWindowWorkbench app;  // the sample dataset, loaded at launch
    app.pane->findChild<QPushButton*>(QStringLiteral("showDataButton"))->click();
    DataViewWindowController* shown = app.pane->dataViewController();
    ASSERT_TRUE(shown && shown->window()->isVisible());
    ASSERT_EQ(shown->tableModel()->rowCount(), 200);
    const std::string cars = std::string(NORVATEK_FIXTURES_DIR) + "/app/mtcars_aliased.csv";
    app.keepCsv(alerts(), cars);
    ASSERT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 32u);
    EXPECT_EQ(shown->tableModel()->rowCount(), 32);
    EXPECT_EQ(shown->tableModel()->columnIdentifiers(), (QStringList{"Observation", "Mpg", "Hp", "Wt", "Wt2"}));
    QStringList variables;
    for (int i = 0; i < shown->variablesBrowser()->count(); ++i) variables << shown->variablesBrowser()->item(i)->text();
    EXPECT_EQ(variables, (QStringList{"Hp", "Mpg", "Observation", "Wt", "Wt2"}));
    EXPECT_TRUE(shown->fileEditView()->toPlainText().endsWith(QString::fromStdString(readFile(cars))));
}

TEST_F(DataView, VariableFilter) {
    load({"observation", "age", "first name"});
    QButtonGroup& filter = *view->selectVariableMatrix();
    view->variablesBrowser()->item(0)->setSelected(true);  // age
    filter.button(DataViewWindowController::SelectedVariables)->setChecked(true);
    view->refreshTable();
    EXPECT_EQ(view->keyPathAttributes(), (QStringList{"age"}));
    EXPECT_EQ(browserKeys(), (QStringList{"age"}));
    EXPECT_EQ(view->tableModel()->columnCount(), 3);  // the table's columns stay

    view->variablesBrowser()->item(0)->setSelected(true);
    filter.button(DataViewWindowController::AllExceptSelected)->setChecked(true);
    view->refreshTable();
    EXPECT_EQ(view->keyPathAttributes(), (QStringList{"observation", "first name"}));

    view->variablesBrowser()->clearSelection();
    filter.button(DataViewWindowController::SelectedVariables)->setChecked(true);
    view->refreshTable();
    EXPECT_TRUE(browserKeys().isEmpty());

    view->deselectCells();
    EXPECT_EQ(filter.checkedId(), DataViewWindowController::AllVariables);
    EXPECT_EQ(view->keyPathAttributes(), (QStringList{"observation", "age", "first name"}));
}

TEST_F(DataView, SavesTheTextAndReadsItBackEqual) {
    load({"observation", "age"});
    const auto target = root() / "saved.txt";
    view->setSavePanel([&] { return std::optional<QString>(QString::fromStdString(target.string())); });

    // 15 characters are refused, 16 are saved.
    view->displayOutputAndLog(QStringLiteral("123456789012345"));
    view->saveModel();
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Save Data Error!");
    EXPECT_EQ(alerts().last().informativeText,
              "It appears the Output Results View is empty! ENter the data in the texviwer first");
    EXPECT_FALSE(std::filesystem::exists(target));
    view->displayOutputAndLog(QStringLiteral("1234567890123456"));
    view->saveModel();
    EXPECT_EQ(readFile(target), "1234567890123456");
    EXPECT_EQ(platform::currentStatusMessage(), "Data saved to " + target.string());

    // The data file's text with an edit and a non-ASCII letter, saved as UTF-8 and read back equal.
    alerts().clear();
    view->openSavedModel();
    view->fileEditView()->appendPlainText(QStringLiteral("4 27 Zoë"));
    const QString text = view->fileEditView()->toPlainText();
    view->saveModel();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(QString::fromStdString(readFile(target)), text);
    // Shown again as a data file, the saved text comes back whole: UTF-8 is read as UTF-8, not as 8-bit
    // NeXTSTEP text, which would garble every non-ASCII letter that was saved.
    view->loadSegmentationData(rows, QString::fromStdString(target.string()));
    EXPECT_EQ(view->fileEditView()->toPlainText(),
              QStringLiteral("% ORIGINAL DATASET\n%+++++++++++++\n\n") + text);
    // A file in the 8-bit set is still read as such: 0xE9 is not UTF-8.
    writeFile(root() / "latin.txt", "caf\xE9\n");
    view->loadSegmentationData(rows, QString::fromStdString((root() / "latin.txt").string()));
    EXPECT_EQ(view->fileEditView()->toPlainText().size(), 35 + 5);
    EXPECT_FALSE(view->fileEditView()->toPlainText().contains(QChar(0xFFFD)));

    // A failed write is reported, and the previous file stays.
    view->setSavePanel([&] {
        return std::optional<QString>(QString::fromStdString((root() / "no/such/dir/x.txt").string()));
    });
    view->saveModel();
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Save Data Error!");
    EXPECT_TRUE(
        QString::fromStdString(alerts().last().informativeText).startsWith("The data was not saved: "));

    // A cancelled panel does nothing.
    alerts().clear();
    view->setSavePanel([] { return std::optional<QString>(); });
    view->saveModel();
    EXPECT_TRUE(alerts().empty());
}

// A data file of megabytes: the window shows its header at once and the file's text as the window goes on
// handling its events (the file is read off the interface thread, then goes into the view a piece at a
// time), until it is whole; the text cannot be edited or saved before. Clear while it goes in leaves the
// view empty for good. (The whole file was formatted into the view in one step: 5 s at 10^5 rows, over 17
// minutes at 6 x 10^5.)
TEST_F(DataView, ALongDataFileShowsAtOnceAndFillsAsTheWindowGoesOn) {
    std::string file = "observation,height,weight\n";
    for (int i = 1; file.size() < 6u * 1024 * 1024; ++i)
        file += std::to_string(i) + "," + std::to_string(150 + i % 40) + "." + std::to_string(i % 10) + "," +
                std::to_string(50 + i % 35) + "\n";
    const auto long_ = root() / "long.csv";
    writeFile(long_, file);
    const QString header = QStringLiteral("% ORIGINAL DATASET\n%+++++++++++++\n\n");
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(0);
    const ReportFiller* filler = ReportFiller::of(view->fileEditView());

    for (const bool clearing : {false, true}) {
        SCOPED_TRACE(clearing ? "cleared while filling" : "filled");
        view->setKeyPathAttributes({"observation", "age"});
        view->loadSegmentationData(rows, QString::fromStdString(long_.string()));
        EXPECT_TRUE(view->fileEditView()->toPlainText().startsWith(header));
        EXPECT_LT(view->fileEditView()->document()->characterCount(), static_cast<int>(file.size()));
        EXPECT_TRUE(view->fileEditView()->isReadOnly());
        EXPECT_FALSE(view->saveFileButton()->isEnabled());
        if (clearing) {
            QTRY_VERIFY_WITH_TIMEOUT(view->fileEditView()->document()->characterCount() > header.size() + 1, 20000);
            for (QPushButton* button : view->window()->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("Clear")) button->click();
            QThreadPool::globalInstance()->waitForDone();
            QTest::qWait(100);
            EXPECT_TRUE(view->fileEditView()->toPlainText().isEmpty());
            EXPECT_FALSE(view->fileEditView()->isReadOnly());
            continue;
        }
        ticks = 0;
        QTRY_VERIFY_WITH_TIMEOUT(filler->complete() && !view->fileEditView()->isReadOnly(), 60000);
        EXPECT_GT(ticks, 1);
        EXPECT_EQ(view->fileEditView()->toPlainText(), header + QString::fromStdString(file));
        EXPECT_TRUE(view->saveFileButton()->isEnabled());
    }
    EXPECT_TRUE(alerts().empty());
}

TEST_F(DataView, UnreadableDataFileAsksAndKeepsOrClearsTheText) {
    load({"observation", "age"});
    const QString previous = view->fileEditView()->toPlainText();
    const QString missing = QString::fromStdString((root() / "gone.txt").string());

    alerts().scriptAnswer(0);  // "Cancel": the text stays
    view->setKeyPathAttributes({"observation", "age"});
    view->loadSegmentationData(rows, missing);
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "Opening Data was not successful");
    EXPECT_TRUE(QString::fromStdString(alerts().last().informativeText)
                    .startsWith("Data was not properly installed or did not load with Error:"));
    EXPECT_EQ(alerts().last().buttons, (std::vector<std::string>{"Cancel", "Ok"}));
    EXPECT_EQ(view->fileEditView()->toPlainText(), previous);
    EXPECT_EQ(view->tableModel()->rowCount(), 3);  // the table is loaded all the same

    alerts().scriptAnswer(1);  // "Ok": the two header lines alone
    view->openSavedModel();
    EXPECT_EQ(view->fileEditView()->toPlainText(), QStringLiteral("% ORIGINAL DATASET\n%+++++++++++++\n\n"));
}

using Screenshot = norvatek::testing::ShellTest;

TEST_F(Screenshot, DataViewWindow) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    auto rows =
        std::make_shared<RowTable>(std::vector<std::string>{"Observation", "height", "weight", "group"});
    for (int i = 1; i <= 30; ++i)
        rows->appendRow({std::to_string(i), std::to_string(150 + (i * 7) % 40),
                         std::to_string(50 + (i * 11) % 35), i % 3 == 0 ? "control" : "treated"});
    const auto file = root() / "sample.csv";
    writeFile(file, "Observation,height,weight,group\n1,157,61,treated\n");
    DataViewWindowController view;
    view.setKeyPathAttributes({"Observation", "height", "weight", "group"});
    view.loadSegmentationData(rows, QString::fromStdString(file.string()));
    view.showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
    QTest::qWait(200);
    saveScreenshot(*view.window(), "norvatek-data-view.png");
    EXPECT_TRUE(alerts().empty());
}
