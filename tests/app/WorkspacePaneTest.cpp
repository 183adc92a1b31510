// The statistics workspace in the main window: launch loads the sample dataset into the table and opens
// the analytical tabs; the tables, the histogram variable and the browsers follow the controller; the
// import panel hands its fields over; and a picture of the pane is saved for a person to look at.

#include "ModelWindowWorkbench.h"
#include "Readability.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/dataview/DataViewTableModel.h"
#include "app/dataview/DataViewWindowController.h"
#include "app/shell/ElidedLabel.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Messages.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/shell/ZoridStatPreferences.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "app/workspace/TransformationPanelView.h"
#include "data/core/InstancesDataset.h"
#include "workspace/Messages.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

using namespace norvatek;
using norvatek::testing::saveScreenshot;

namespace {

// The application as runApplication builds it, without the event loop.
struct WorkspaceWorkbench {
    VozazovStatAppDelegate delegate;
    MainWindow window;
    DynamicStatisticsPane* pane = nullptr;

    WorkspaceWorkbench() {
        window.connectDelegate(delegate);
        pane = addStatisticsWorkspace(window.modulePage(QStringLiteral("statistical_inference")));
        window.show();
    }
    void launch() {
        delegate.applicationDidFinishLaunching();
        QCoreApplication::processEvents();
    }
    // The data view window of the show-data button, with "Age" chosen in the variables table.
    DataViewWindowController* showData() {
        pane->variablesTable()->selectRow(3);  // "Age"
        pane->findChild<QPushButton*>("showDataButton")->click();
        return pane->dataViewController();
    }
    // The column of the pane's data table under the title, or -1.
    int dataColumn(const QString& title) const {
        const QAbstractItemModel* table = pane->dataTable()->model();
        for (int c = 0; c < table->columnCount(); ++c)
            if (table->headerData(c, Qt::Horizontal).toString() == title) return c;
        return -1;
    }
    QString cell(QTableWidget* table, int row, int column) const {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    }
};

using WorkspacePaneTest = norvatek::testing::ShellTest;

}  // namespace

TEST_F(WorkspacePaneTest, LaunchShowsTheSampleDatasetAndOpensTheAnalyticalTabs) {
    WorkspaceWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    app.launch();

    EXPECT_TRUE(std::filesystem::is_regular_file(support() / "TestDataCSV.csv"));  // copied at launch
    EXPECT_EQ(app.pane->dataTable()->model()->rowCount(), 200);
    EXPECT_EQ(app.pane->dataTable()->model()->columnCount(), 12);
    EXPECT_EQ(app.pane->dataTable()->model()->headerData(3, Qt::Horizontal).toString(),
              QStringLiteral("Age"));
    EXPECT_EQ(app.pane->dataSetName()->fullText(), QStringLiteral("TestDataCSV.csv"));
    EXPECT_EQ(app.pane->dataSetSize()->text(), QStringLiteral("200"));
    EXPECT_EQ(app.pane->dataSetNumberVariables()->text(), QStringLiteral("12"));
    EXPECT_TRUE(app.window.preferences()->dataLoaded());
    EXPECT_TRUE(alerts().contains(shellmsg::kDataLoaded, shellmsg::kDataLoadedInfo));

    // The statistics table names all twelve statistics; counts are whole numbers.
    QTableWidget* statistics = app.pane->statisticsTable();
    ASSERT_EQ(statistics->rowCount(), 12);
    EXPECT_EQ(app.cell(statistics, 0, 0), QStringLiteral("Mean:"));
    EXPECT_EQ(app.cell(statistics, 0, 1), QStringLiteral("1.995"));  // mean(d$Group)
    EXPECT_EQ(app.cell(statistics, 1, 1), QString());                // no mode for a CSV dataset
    EXPECT_EQ(app.cell(statistics, 10, 1), QStringLiteral("200"));
    EXPECT_EQ(app.cell(statistics, 11, 1), QStringLiteral("0"));

    // Choosing a row of the variables table moves the histogram variable there.
    QTableWidget* variables = app.pane->variablesTable();
    ASSERT_EQ(variables->rowCount(), 12);
    EXPECT_EQ(app.cell(variables, 3, 0), QStringLiteral("3"));
    EXPECT_EQ(app.cell(variables, 3, 1), QStringLiteral("Age"));
    variables->selectRow(3);
    EXPECT_EQ(app.pane->histogramVariables()->currentText(), QStringLiteral("Age"));
    EXPECT_EQ(app.cell(statistics, 0, 1), QStringLiteral("45.985"));
    EXPECT_EQ(app.pane->findChild<QLineEdit*>("variableNameField")->text(), QStringLiteral("Age"));

    // The tab opens without a word.
    alerts().clear();
    TabView* tabs = app.window.tabView();
    tabs->selectTabViewItem(app.window.modulePage(QStringLiteral("statistical_inference")));
    EXPECT_EQ(tabs->currentWidget()->objectName(), QStringLiteral("statistical_inference"));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(WorkspacePaneTest, BrowserButtonsMoveTheSelectedVariables) {
    WorkspaceWorkbench app;
    app.launch();
    using Browser = DynamicStatisticsController::Browser;
    QListWidget* all = app.pane->browser(Browser::All);
    ASSERT_EQ(all->count(), 11);
    EXPECT_EQ(all->item(0)->text(), QStringLiteral("After"));  // sorted, the observation column left out
    all->item(1)->setSelected(true);
    app.pane->findChild<QPushButton*>("xVariablesButton")->click();
    EXPECT_EQ(app.pane->browser(Browser::X)->count(), 1);
    EXPECT_EQ(app.pane->browser(Browser::X)->item(0)->text(), QStringLiteral("Age"));
    EXPECT_EQ(all->count(), 10);
    app.pane->findChild<QPushButton*>("resetBrowserButton")->click();
    EXPECT_EQ(all->count(), 11);
    EXPECT_EQ(app.pane->browser(Browser::X)->count(), 0);
}

TEST_F(WorkspacePaneTest, TheImportPanelHandsItsFieldsToTheImport) {
    WorkspaceWorkbench app;
    app.launch();
    const auto file = root() / "trial.csv";
    std::ofstream(file) << "arm,dose\nA,1\nB,2\nA,4\n";
    alerts().clear();
    alerts().scriptAnswer(1);  // "Make Zorid"
    app.pane->controller().services().openFile = [&] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, file.string()};
    };
    app.pane->findChild<QPushButton*>("loadDataButton")->click();
    CsvImportPanel* panel = app.pane->importPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->fields(), CsvImportFields::openingValues());
    panel->resetButton()->click();
    EXPECT_EQ(panel->fields(), CsvImportFields::resetValues());
    panel->setFields(CsvImportFields::openingValues());
    alerts().setDefaultAnswer(1);  // "No" to saving
    panel->okButton()->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(DynamicStatisticsController::getZoridFormat(), "zorid");
    EXPECT_EQ(app.pane->dataTable()->model()->rowCount(), 3);
    EXPECT_EQ(app.pane->dataSetName()->fullText(), QStringLiteral("trial"));
    EXPECT_EQ(app.pane->histogramVariables()->count(), 2);  // "arm" (nominal) and "dose"
}

// "CSV Options..." shows the panel with the options both roads read a file with; what it keeps reaches the
// reading of "Keep CSV" (R's "NA" missing) and the panel "Make Zorid" opens. The panel shows every field's
// whole text (the date format was cut).
TEST_F(WorkspacePaneTest, TheCsvOptionsReachBothRoads) {
    WorkspaceWorkbench app;
    app.launch();
    const auto file = root() / "airquality.csv";
    std::ofstream(file) << "Observation,Ozone,Wind\n1,41,7.4\n2,NA,8\n3,12,12.6\n";
    app.pane->controller().services().openFile = [&] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, file.string()};
    };
    app.pane->findChild<QPushButton*>("csvOptionsButton")->click();
    CsvImportPanel* panel = app.pane->importPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("CSV Options"));
    EXPECT_FALSE(panel->findChild<QLineEdit*>("_csvNominalField")->isEnabled());
    EXPECT_TRUE(panel->findChild<QLineEdit*>("_csvMissingValueField")->isEnabled());
    EXPECT_THAT(norvatek::testing::cutFields(*panel), ::testing::IsEmpty());
    saveScreenshot(*panel, "norvatek-csv-options.png");
    panel->findChild<QLineEdit*>("_csvMissingValueField")->setText(QStringLiteral("NA"));
    panel->okButton()->click();
    EXPECT_FALSE(panel->isVisible());

    alerts().clear();
    alerts().scriptAnswer(0);  // "Keep CSV"
    app.pane->findChild<QPushButton*>("loadDataButton")->click();
    EXPECT_EQ(app.pane->histogramVariables()->count(), 2);  // Ozone and Wind
    EXPECT_EQ(app.pane->dataTable()->model()->index(1, 1).data().toString(), QStringLiteral("."));

    alerts().scriptAnswer(1);  // "Make Zorid"
    app.pane->findChild<QPushButton*>("loadDataButton")->click();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("CSV Import Options"));
    EXPECT_EQ(panel->findChild<QLineEdit*>("_csvMissingValueField")->text(), QStringLiteral("NA"));
    EXPECT_TRUE(panel->findChild<QLineEdit*>("_csvNominalField")->isEnabled());
    EXPECT_THAT(norvatek::testing::cutFields(*panel), ::testing::IsEmpty());
    saveScreenshot(*panel, "norvatek-csv-import-options.png");
    panel->cancelButton()->click();
}

// The separators and decimal mark set in the import panel of one "Make Zorid" are that file's: the next
// file, read by "Keep CSV" without a dialog, is read with the defaults (an ordinary comma file came as one
// column "Größe,gewicht,gruppe" that was not numeric). Options set in "CSV Options..." before it apply to
// it, and the status line then says which.
TEST_F(WorkspacePaneTest, TheImportPanelsSettingsStayWithTheirFile) {
    WorkspaceWorkbench app;
    app.launch();
    const auto german = root() / "german.csv";
    std::ofstream(german) << "Größe;gewicht;gruppe\n1,5;60;a\n1,7;72;b\n1,6;65;a\n";
    const auto plain = root() / "plain.csv";
    std::ofstream(plain) << "Größe,gewicht,gruppe\n1.5,60,a\n1.7,72,b\n1.6,65,a\n";
    std::filesystem::path chosen = german;
    app.pane->controller().services().openFile = [&] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, chosen.string()};
    };
    app.pane->controller().services().saveFile = [] { return std::optional<std::string>(); };
    const auto line = [&app] { return app.window.msgTxtFieldObj()->text().toStdString(); };

    alerts().scriptAnswer(1);  // "Make Zorid"
    app.pane->findChild<QPushButton*>("loadDataButton")->click();
    CsvImportPanel* panel = app.pane->importPanel();
    ASSERT_TRUE(panel->isVisible());
    panel->findChild<QLineEdit*>("_csvFieldSeparatorsField")->setText(QStringLiteral(";"));
    auto* decimal = panel->findChild<QComboBox*>("_csvDecimalMarkField");
    decimal->setCurrentIndex(decimal->findText(QStringLiteral(",")));
    alerts().setDefaultAnswer(1);  // "No" to saving
    panel->okButton()->click();
    alerts().setDefaultAnswer(0);
    ASSERT_EQ(DynamicStatisticsController::getZoridFormat(), "zorid");
    ASSERT_EQ(DynamicStatisticsController::getZoridInstances()->attributeToDoubleArray(0),
              (std::vector<double>{1.5, 1.7, 1.6}));

    chosen = plain;
    alerts().clear();
    alerts().scriptAnswer(0);  // "Keep CSV"
    app.pane->findChild<QPushButton*>("loadDataButton")->click();
    EXPECT_THAT(DynamicStatisticsController::getModelData()->keys(),
                ::testing::ElementsAre("Größe", "Gewicht", "Gruppe", "Observation"));
    EXPECT_EQ(app.pane->histogramVariables()->count(), 2);  // Größe and Gewicht
    const std::vector<double>* sizes = DynamicStatisticsController::getModelData()->numbers("Größe");
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(*sizes, (std::vector<double>{1.5, 1.7, 1.6}));
    EXPECT_EQ(line(), workspacemsg::kFinishedLoading);

    // Options set in "CSV Options..." for the next file: the load says it applied them.
    app.pane->findChild<QPushButton*>("csvOptionsButton")->click();
    ASSERT_TRUE(panel->isVisible());
    panel->findChild<QLineEdit*>("_csvMissingValueField")->setText(QStringLiteral("NA"));
    panel->okButton()->click();
    alerts().scriptAnswer(0);  // "Keep CSV"
    app.pane->findChild<QPushButton*>("loadDataButton")->click();
    EXPECT_EQ(app.pane->histogramVariables()->count(), 2);
    EXPECT_EQ(line(), platform::stringWithFormat(workspacemsg::kReadWithCsvOptions, "the usual ones", ".", "NA"));
}

// Options set in "CSV Options..." for a spreadsheet's file (";" between the fields, "," as the decimal mark)
// are that file's: "Make Zorid" of faithful.csv after it made one nominal column "eruptions","waiting" of
// 256 values, saying only "Please check the data and the variables". Its panel opens with the usual options
// for another file, and with the file's own for that file, and the line names the options an import applied.
TEST_F(WorkspacePaneTest, CsvOptionsBelongToTheFileTheyWereSetFor) {
    WorkspaceWorkbench app;
    app.launch();
    const auto sheet = root() / "sheet.csv";
    std::ofstream(sheet) << "Observation;eruptions;waiting\n1;3,6;79\n2;1,8;54\n3;3,333;74\n";
    const auto faithful = root() / "faithful.csv";
    std::ofstream(faithful) << "\"eruptions\",\"waiting\"\n3.6,79\n1.8,54\n3.333,74\n";
    std::filesystem::path chosen = sheet;
    app.pane->controller().services().openFile = [&] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, chosen.string()};
    };
    app.pane->controller().services().saveFile = [] { return std::optional<std::string>(); };
    const auto line = [&app] { return app.window.msgTxtFieldObj()->text().toStdString(); };
    CsvImportPanel* panel = app.pane->importPanel();
    auto* separators = panel->findChild<QLineEdit*>("_csvFieldSeparatorsField");
    auto* decimal = panel->findChild<QComboBox*>("_csvDecimalMarkField");

    app.pane->findChild<QPushButton*>("csvOptionsButton")->click();
    separators->setText(QStringLiteral(";"));
    decimal->setCurrentIndex(decimal->findText(QStringLiteral(",")));
    panel->okButton()->click();
    alerts().scriptAnswer(0);  // "Keep CSV"
    app.pane->findChild<QPushButton*>("loadDataButton")->click();
    EXPECT_EQ(app.pane->histogramVariables()->count(), 2);
    const std::string sheetLine = platform::stringWithFormat(workspacemsg::kReadWithCsvOptions, "\";\"", ",", "?");
    EXPECT_EQ(line(), sheetLine);

    chosen = faithful;
    alerts().scriptAnswer(1);  // "Make Zorid"
    app.pane->findChild<QPushButton*>("loadDataButton")->click();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(separators->text(), QString());
    EXPECT_EQ(decimal->currentText(), QStringLiteral("."));
    alerts().setDefaultAnswer(1);  // "No" to saving
    panel->okButton()->click();
    alerts().setDefaultAnswer(0);
    ASSERT_EQ(DynamicStatisticsController::getZoridInstances()->numAttributes(), 2);
    EXPECT_EQ(DynamicStatisticsController::getZoridInstances()->attributeToDoubleArray(1),
              (std::vector<double>{79, 54, 74}));
    EXPECT_EQ(line(), workspacemsg::kFinishedLoadingText);

    chosen = sheet;
    alerts().scriptAnswer(1);
    app.pane->findChild<QPushButton*>("loadDataButton")->click();
    EXPECT_EQ(separators->text(), QStringLiteral(";"));
    alerts().setDefaultAnswer(1);
    panel->okButton()->click();
    alerts().setDefaultAnswer(0);
    EXPECT_EQ(DynamicStatisticsController::getZoridInstances()->attributeToDoubleArray(1),
              (std::vector<double>{3.6, 1.8, 3.333}));
    EXPECT_EQ(line(), sheetLine);
}

// The pane offers a variable only when every cell it holds is a number or missing, wherever a cell that is
// no number stands; a file that is refused says what was found, and the pane keeps showing the rows before.
TEST_F(WorkspacePaneTest, ALoadOffersOnlyNumericVariablesAndARefusedFileKeepsTheTable) {
    WorkspaceWorkbench app;
    app.launch();
    const auto load = [&](const std::string& name, const std::string& contents) {
        const auto file = root() / name;
        std::ofstream(file, std::ios::binary) << contents;
        alerts().clear();
        app.pane->controller().services().openFile = [file] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, file.string()};
        };
        app.pane->findChild<QPushButton*>("loadDataButton")->click();  // "Keep CSV", then the header notice
    };
    load("cells.csv", "Observation,a,b,c\n1,1,abc,1\n2,2,3,2\n3,3,4,x9\n4,4,5,4\n");
    ASSERT_EQ(app.pane->histogramVariables()->count(), 1);
    EXPECT_EQ(app.pane->histogramVariables()->itemText(0), QStringLiteral("A"));
    // The texts stay in the tests' list, to group the rows by.
    EXPECT_EQ(app.pane->browser(DynamicStatisticsController::Browser::All)->count(), 3);
    EXPECT_TRUE(alerts().contains("Some variables are left out of the statistics and charts",
                                  std::string("B: holds \"abc\" in row 1, which is not a number. To read \"abc\" "
                                              "as a missing value, enter it in the missing-value field of the CSV "
                                              "import options.\nC: holds \"x9\" in row 3, which is not a number. To "
                                              "read \"x9\" as a missing value, enter it in the missing-value field "
                                              "of the CSV import options.") +
                                      workspacemsg::kLeftOutStillTested));

    load("picture.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    EXPECT_EQ(alerts().last().title, "Opening Data was not successful");
    EXPECT_EQ(alerts().last().informativeText,
              "Data was not properly installed or did not load: the file is not text (it holds NUL bytes, as "
              "binary data does)");
    load("ragged.csv", "Observation,a\n1,2\n2,3,4\n");
    EXPECT_EQ(alerts().last().informativeText,
              "Error must be probably due to inadequate formatting: wrong number of values. Read 3, expected 2 "
              "(line 3), in the file " + (root() / "ragged.csv").string());
    EXPECT_EQ(app.pane->dataTable()->model()->rowCount(), 4);
    EXPECT_EQ(app.pane->dataSetName()->fullText(), QStringLiteral("cells.csv"));
    EXPECT_EQ(app.pane->histogramVariables()->count(), 1);
}

// The variables table highlights the variable whose statistics are shown: after a new dataset (whose rows
// are other variables) and after a choice in "Statistics of".
TEST_F(WorkspacePaneTest, TheHighlightedVariableIsTheOneShownAfterANewDataset) {
    WorkspaceWorkbench app;
    app.launch();
    const auto load = [&](const std::string& path) {
        app.pane->controller().services().openFile = [path] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, path};
        };
        app.pane->findChild<QPushButton*>("loadDataButton")->click();  // "Keep CSV"
    };
    QTableWidget* table = app.pane->variablesTable();
    const auto highlighted = [table] {
        QStringList names;
        for (const QModelIndex& row : table->selectionModel()->selectedRows())
            names << table->item(row.row(), 1)->text();
        return names;
    };
    const auto shown = [&app] { return app.pane->histogramVariables()->currentText(); };

    load(std::string(NORVATEK_FIXTURES_DIR) + "/app/mtcars_aliased.csv");
    const auto wt = table->findItems(QStringLiteral("Wt"), Qt::MatchExactly);
    ASSERT_EQ(wt.size(), 1);
    table->selectRow(wt.front()->row());
    EXPECT_EQ(shown(), QStringLiteral("Wt"));
    load(std::string(NORVATEK_FIXTURES_DIR) + "/app/sleepstudy.csv");
    ASSERT_EQ(shown(), QStringLiteral("Reaction"));
    EXPECT_EQ(highlighted(), QStringList{QStringLiteral("Reaction")});
    EXPECT_EQ(table->currentRow(), table->findItems(QStringLiteral("Reaction"), Qt::MatchExactly).front()->row());

    // A choice in "Statistics of" moves the highlight with it.
    auto* combo = app.pane->histogramVariables();
    const int days = combo->findText(QStringLiteral("Days"));
    ASSERT_GE(days, 0);
    combo->setCurrentIndex(days);
    emit combo->activated(days);
    EXPECT_EQ(highlighted(), QStringList{QStringLiteral("Days")});
    EXPECT_EQ(app.pane->controller().variableNameField(), "Days");
}

// The transformation panel's expression mode from its widgets: the expression changes every other numeric
// variable, and with the invert box ticked the selected variable alone.
TEST_F(WorkspacePaneTest, TheInvertBoxTurnsTheExpressionOntoTheSelectedVariable) {
    norvatek::testing::ModelWindowWorkbench app;
    app.importSample(alerts());
    alerts().setDefaultAnswer(1);  // "No" to saving the transformed dataset
    QTableWidget* table = app.pane->variablesTable();
    auto* panel = app.pane->findChild<TransformationPanelView*>();
    ASSERT_NE(panel, nullptr);
    const auto column = [](const char* name) {
        const auto data = DynamicStatisticsController::getZoridInstances();
        std::vector<double> values;
        const long index = data->attributeName(name)->index();
        for (long r = 0; r < data->numInstances(); ++r) values.push_back(data->instance(r)->valueIndex(index));
        return values;
    };
    const auto times = [](std::vector<double> values, double factor, double plus) {
        for (double& v : values) v = v * factor + plus;
        return values;
    };
    const auto run = [&](const char* expression, bool invert) {
        table->selectRow(table->findItems(QStringLiteral("Height"), Qt::MatchExactly).front()->row());
        panel->findChild<QCheckBox*>(QStringLiteral("transformButton"))->setChecked(true);
        panel->findChild<QCheckBox*>(QStringLiteral("expressionButton"))->setChecked(true);
        panel->findChild<QCheckBox*>(QStringLiteral("invertButton"))->setChecked(invert);
        panel->findChild<QLineEdit*>(QStringLiteral("expressionField"))->setText(QString::fromLatin1(expression));
        QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("runTransformationButton")), Qt::LeftButton);
    };
    const auto height = column("Height"), weight = column("Weight"), group = column("Group");

    run("X*2", false);
    EXPECT_EQ(column("Height"), height);
    EXPECT_EQ(column("Weight"), times(weight, 2, 0));
    EXPECT_EQ(column("Group"), group);  // nominal: no number to change

    run("X+1", true);
    EXPECT_EQ(column("Height"), times(height, 1, 1));
    EXPECT_EQ(column("Weight"), times(weight, 2, 0));
}

TEST_F(WorkspacePaneTest, ALargeFileLoadsIntoTheLazyTable) {
    WorkspaceWorkbench app;
    app.launch();
    const auto file = root() / "large.csv";
    {
        std::ofstream out(file);
        out << "Observation";
        for (int c = 0; c < 20; ++c) out << ",v" << c;
        out << '\n';
        for (int r = 1; r <= 100000; ++r) {
            out << r;
            for (int c = 0; c < 20; ++c) out << ',' << (r * 7 + c * 13) % 1000 / 10.0;
            out << '\n';
        }
    }
    app.pane->controller().setFilePathModel(file.string());
    app.pane->findChild<QPushButton*>("refreshDataButton")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(app.pane->dataTable()->model()->rowCount(), 100000);
    EXPECT_EQ(app.pane->dataTable()->model()->columnCount(), 21);
    EXPECT_EQ(app.pane->dataSetSize()->text(), QStringLiteral("100000"));
    EXPECT_EQ(app.pane->histogramVariables()->count(), 20);
}

TEST_F(WorkspacePaneTest, ShowDataSharesTheRowsWithTheDataViewWindow) {
    WorkspaceWorkbench app;
    app.launch();
    DataViewWindowController* view = app.showData();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->modelData(), DynamicStatisticsController::getModelDataController()->content());
    EXPECT_EQ(view->modelDataPath().toStdString(), (support() / "TestDataCSV.csv").string());
    EXPECT_EQ(platform::currentStatusMessage(),
              "Loading data  finished- Please Check the data and the variables");

    // An edit in the data view shows at once in the main table and in every statistic.
    QAbstractItemModel* table = app.pane->dataTable()->model();
    const int age = app.dataColumn(QStringLiteral("Age"));
    ASSERT_GE(age, 0);
    view->changeKeyPath(0, "Age", "1045");
    EXPECT_EQ(table->index(0, age).data().toString(), QStringLiteral("1045"));
    EXPECT_EQ(app.cell(app.pane->statisticsTable(), 0, 1), QStringLiteral("50.985"));  // (9197 + 1000) / 200

    // A text typed into the numeric column is refused with its alert; the cell keeps its number.
    alerts().clear();
    const QModelIndex cell = view->tableModel()->index(1, view->tableModel()->columnIdentifiers().indexOf("Age"));
    ASSERT_TRUE(cell.isValid());
    const QString before = cell.data().toString();
    EXPECT_FALSE(view->tableModel()->setData(cell, QStringLiteral("abc"), Qt::EditRole));
    EXPECT_EQ(cell.data().toString(), before);
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, "The value is not a number");
    // An emptied cell is a missing value: one fewer present, the count of missing values one up.
    EXPECT_TRUE(view->tableModel()->setData(cell, QString(), Qt::EditRole));
    EXPECT_EQ(cell.data().toString(), QStringLiteral("."));
    EXPECT_EQ(app.pane->controller().missingField(), "1");
}

// Window > Data View shows the current dataset: the workspace's data view, the window "Show Data..." shows
// (the menu showed a window of its own, empty).
TEST_F(WorkspacePaneTest, TheWindowMenusDataViewShowsTheCurrentDataset) {
    WorkspaceWorkbench app;
    app.launch();
    QAction* item = app.window.menuItem(QStringLiteral("Data View"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    DataViewWindowController* view = app.pane->dataViewController();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->window()->isVisible());
    EXPECT_EQ(view->modelData(), DynamicStatisticsController::getModelDataController()->content());
    EXPECT_EQ(view->tableModel()->rowCount(), 200);
    EXPECT_EQ(view->modelDataPath().toStdString(), (support() / "TestDataCSV.csv").string());
    EXPECT_EQ(app.delegate.dataViewController(), nullptr);
}

// A standard deviation beyond the double range shows "inf" in its cell (which was empty).
TEST_F(WorkspacePaneTest, AnOverflowingStandardDeviationShowsInf) {
    WorkspaceWorkbench app;
    app.launch();
    const auto file = root() / "huge.csv";
    std::ofstream(file) << "Observation,a\n1,1.7e308\n2,-1.7e308\n";  // deviation sqrt(2) x 1.7e308
    app.pane->controller().services().openFile = [file] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, file.string()};
    };
    app.pane->findChild<QPushButton*>("loadDataButton")->click();  // "Keep CSV"
    QTableWidget* statistics = app.pane->statisticsTable();
    ASSERT_EQ(app.cell(statistics, 3, 0), QStringLiteral("Standard Deviation:"));
    EXPECT_EQ(app.cell(statistics, 3, 1), QStringLiteral("inf"));
    EXPECT_EQ(app.cell(statistics, 0, 1), QStringLiteral("0"));  // the mean
}

// The statistics table of a variable holding infinities shows the moments of its finite values and counts
// the infinities missing, as it does for "." (R: x <- c(2, 5, 7, 8); mean(x) 5.5, sd(x) 2.645751311). It
// was empty, said "Missing: 0" and showed a note cut at the panel's edge.
TEST_F(WorkspacePaneTest, InfiniteValuesAreMissingInTheStatisticsTable) {
    WorkspaceWorkbench app;
    app.launch();
    const auto file = root() / "infinities.csv";
    std::ofstream(file) << "Observation,b,c\n1,2,2\n2,Infinity,.\n3,5,5\n4,-Infinity,.\n5,7,7\n6,8,8\n";
    app.pane->controller().services().openFile = [file] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, file.string()};
    };
    app.pane->findChild<QPushButton*>("loadDataButton")->click();  // "Keep CSV"
    QTableWidget* statistics = app.pane->statisticsTable();
    QTableWidget* variables = app.pane->variablesTable();
    for (const QString& name : {QStringLiteral("B"), QStringLiteral("C")}) {
        SCOPED_TRACE(name.toStdString());
        for (int row = 0; row < variables->rowCount(); ++row)
            if (app.cell(variables, row, 1) == name) variables->selectRow(row);
        ASSERT_EQ(app.pane->findChild<QLineEdit*>("variableNameField")->text(), name);
        ASSERT_EQ(app.cell(statistics, 0, 0), QStringLiteral("Mean:"));
        EXPECT_EQ(app.cell(statistics, 0, 1), QStringLiteral("5.5"));
        EXPECT_EQ(app.cell(statistics, 3, 1), QStringLiteral("2.645751311"));
        EXPECT_EQ(app.pane->findChild<QLineEdit*>("sampleSizeField")->text(), QStringLiteral("6"));
        EXPECT_EQ(app.pane->findChild<QLineEdit*>("missingField")->text(), QStringLiteral("2"));
        EXPECT_FALSE(app.pane->findChild<QLabel*>("statisticsNote")->isVisible());
    }
}

// The workspace's file dialogs start in the user's home folder, then in the folder of the file last chosen
// in any dialog, also after a new start (they started in the folder the program was started from).
TEST_F(WorkspacePaneTest, FileDialogsStartInTheHomeFolderThenWhereTheLastFileWasChosen) {
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto homeFolder = root() / "home";
    std::filesystem::create_directories(homeFolder);
    qputenv("HOME", QByteArray::fromStdString(homeFolder.string()));
    qunsetenv("XDG_DATA_HOME");  // the kept folders then lie in the new home, as on a first start
    const auto data = root() / "data";
    writeFile(data / "trial.csv", "Observation,a\n1,2\n2,5\n");
    // Answers the next dialog with `path` (cancels it when empty) and says where it started.
    const auto answerNextDialog = [](const std::filesystem::path& path) {
        auto started = std::make_shared<QString>();
        QTimer::singleShot(0, [started, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            *started = dialog->directory().absolutePath();
            if (path.empty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QString::fromStdString(path.string()));
            static_cast<QDialog*>(dialog)->accept();
        });
        return started;
    };
    {
        WorkspaceWorkbench app;
        app.launch();
        alerts().scriptAnswer(0);  // "Keep CSV"
        auto started = answerNextDialog(data / "trial.csv");
        app.pane->findChild<QPushButton*>("loadDataButton")->click();
        EXPECT_EQ(started->toStdString(), homeFolder.string());
        EXPECT_EQ(app.pane->dataSetName()->fullText(), QStringLiteral("trial.csv"));

        started = answerNextDialog({});
        EXPECT_EQ(app.pane->controller().services().saveFile(), std::nullopt);
        EXPECT_EQ(started->toStdString(), data.string());
    }
    WorkspaceWorkbench again;
    auto started = answerNextDialog({});
    again.pane->controller().services().openFile();
    EXPECT_EQ(started->toStdString(), data.string());
    qputenv("HOME", home);
    if (!dataHome.isEmpty()) qputenv("XDG_DATA_HOME", dataHome);
}

TEST_F(WorkspacePaneTest, ACellEditIsOneStepOfOneHistoryUndoneAndRedoneFromEitherWindow) {
    WorkspaceWorkbench app;
    app.launch();
    DataViewWindowController* view = app.showData();
    ASSERT_NE(view, nullptr);
    QUndoStack& history = *app.pane->undoStack();
    EXPECT_EQ(view->undoStack(), &history);

    QAbstractItemModel* table = app.pane->dataTable()->model();
    const int paneAge = app.dataColumn(QStringLiteral("Age"));
    const QModelIndex cell =
        view->tableModel()->index(0, view->tableModel()->columnIdentifiers().indexOf("Age"));
    ASSERT_GE(paneAge, 0);
    ASSERT_TRUE(cell.isValid());
    // The cell in both windows and the mean of "Age" in the statistics table.
    const auto shown = [&] {
        return QStringList{cell.data().toString(), table->index(0, paneAge).data().toString(),
                           app.cell(app.pane->statisticsTable(), 0, 1)};
    };
    const QStringList original{"45", "45", "45.985"};
    const QStringList edited{"1045", "1045", "50.985"};  // (9197 + 1000) / 200
    ASSERT_EQ(shown(), original);

    ASSERT_TRUE(view->tableModel()->setData(cell, QStringLiteral("1045"), Qt::EditRole));
    EXPECT_EQ(shown(), edited);
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(history.undoText(), QStringLiteral("Edit"));

    // The pane's Undo and Redo, then the data view's buttons, step through the same one edit.
    QAction* paneUndo = nullptr;
    QAction* paneRedo = nullptr;
    for (QAction* action : app.pane->actions()) {
        if (action->shortcut() == QKeySequence(QKeySequence::Undo)) paneUndo = action;
        if (action->shortcut() == QKeySequence(QKeySequence::Redo)) paneRedo = action;
    }
    ASSERT_TRUE(paneUndo && paneRedo);
    const auto viewButton = [&](const QString& text) {
        for (QPushButton* button : view->window()->findChildren<QPushButton*>())
            if (button->text() == text) return button;
        return static_cast<QPushButton*>(nullptr);
    };
    ASSERT_TRUE(viewButton(QStringLiteral("Undo")) && viewButton(QStringLiteral("Redo")));
    const std::pair<std::function<void()>, QStringList> steps[] = {
        {[&] { paneUndo->trigger(); }, original},
        {[&] { paneRedo->trigger(); }, edited},
        {[&] { viewButton(QStringLiteral("Undo"))->click(); }, original},
        {[&] { viewButton(QStringLiteral("Redo"))->click(); }, edited},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].first();
        EXPECT_EQ(shown(), steps[i].second) << "step " << i;
        EXPECT_EQ(history.count(), 1) << "step " << i;
    }
    EXPECT_EQ(app.pane->dataSetSize()->text(), QStringLiteral("200"));

    // Reading the file again replaces the rows, and with them the steps that named them.
    app.pane->findChild<QPushButton*>("refreshDataButton")->click();
    EXPECT_EQ(history.count(), 0);
    EXPECT_EQ(table->index(0, paneAge).data().toString(), QStringLiteral("45"));
}

TEST_F(WorkspacePaneTest, ScreenshotOfThePaneWithTheSampleDataset) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    WorkspaceWorkbench app;
    app.window.resize(1366, 768);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.launch();
    app.window.tabView()->selectTabViewItem(app.window.modulePage(QStringLiteral("statistical_inference")));
    app.pane->variablesTable()->selectRow(3);
    QTest::qWait(200);
    saveScreenshot(app.window, "norvatek-statistics-workspace.png");
}

namespace {

// Counts the selection changes of every list and table of the application's windows.
struct SelectionChanges : QObject {
    SelectionChanges() {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->selectionModel())
                connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                        [this, view] { ++counts[norvatek::testing::detail::nameOf(view)]; });
    }
    std::map<std::string, int> counts;
};

// Records what the status line says.
struct StatusSaid : platform::StatusHandler {
    void setMessage(std::string_view text) override { said.emplace_back(text); }
    void clearMessage(std::string_view text) override { said.emplace_back(text); }
    void startProgress() override {}
    void stopProgress() override {}
    std::vector<std::string> said;
};

}  // namespace

// A dataset of 5,000 variables made native froze every window for minutes (about the cube of the
// variables): the text panel, not even in view, selected its variable list's rows one by one, each change
// signalled, and so did other lists. Every list is filled and its selection set in one step: each list's
// selection changes as often for 5,000 variables as for five. The status line says what happens.
TEST_F(WorkspacePaneTest, AWideDatasetIsListedInOneStepInEveryWindow) {
    norvatek::testing::ModelWindowWorkbench app;
    const auto write = [this](const char* name, int columns) {
        const auto file = root() / name;
        std::ofstream out(file);
        for (int c = 0; c < columns; ++c) out << (c ? "," : "") << name[0] << c;
        out << "\n";
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < columns; ++c) out << (c ? "," : "") << (r * 7 + c) % 11;
            out << "\n";
        }
        return file.string();
    };
    app.importCsv(alerts(), write("few.csv", 5), "");
    std::map<std::string, int> narrow;
    {
        const SelectionChanges changes;
        app.importCsv(alerts(), write("narrow.csv", 5), "");
        narrow = changes.counts;
    }
    const SelectionChanges changes;
    const auto status = std::make_shared<StatusSaid>();
    const auto previous = platform::setStatusHandler(status);
    app.importCsv(alerts(), write("wide.csv", 5000), "");
    platform::setStatusHandler(previous);
    ASSERT_EQ(DynamicStatisticsController::getZoridInstances()->numAttributes(), 5000);
    EXPECT_EQ(app.pane->browser(DynamicStatisticsController::Browser::All)->count(), 5000);
    for (const auto& [list, count] : changes.counts) EXPECT_LE(count, narrow[list] + 1) << list;
    EXPECT_THAT(status->said, ::testing::Contains(std::string(workspacemsg::kStartLoadingZorid)));
    EXPECT_THAT(status->said,
                ::testing::Contains(platform::stringWithFormat(workspacemsg::kListingVariables, 5001L)));
    EXPECT_EQ(status->said.back(), workspacemsg::kFinishedLoadingText);
}
