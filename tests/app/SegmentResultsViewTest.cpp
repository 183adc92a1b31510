// The segment results view on the committed 12-company segment file: loading fills the table, the
// selector narrows it, a deletion is undone and redone, the segment file is saved, the symbol field
// completes and adds tokens, a finished segmentation refreshes a loaded view; and a picture of the table
// and the charts is saved for a person to look at.

#include "Readability.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/segment/SegmentResultsView.h"
#include "app/segment/SegmentationWindows.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"
#include "segmentwindows/Messages.h"
#include "segmentwindows/SegmentationResults.h"

#include <QAbstractItemModel>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QColumnView>
#include <QCompleter>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QUndoStack>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace norvatek;
using norvatek::testing::saveScreenshot;

namespace {

using SegmentResultsViewTest = norvatek::testing::ShellTest;
using Screenshot = norvatek::testing::ShellTest;

QStringList column(const QTableView* table, int c) {
    QStringList out;
    for (int r = 0; r < table->model()->rowCount(); ++r) out << table->model()->index(r, c).data().toString();
    return out;
}

QStringList offered(const SegmentResultsView& view) {
    QStringList out;
    const QAbstractItemModel* model = view.completer()->model();
    for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, 0).data().toString();
    return out;
}

void step(SegmentResultsView& view, int value) {
    view.segmentSelectorStepper()->setValue(value);
}

}  // namespace

TEST_F(SegmentResultsViewTest, LoadSelectEditSaveAndComplete) {
    SegmentController::resetClassState();
    SegmentResultsView view;
    view.show();
    // A segmentation that ends while the table is empty changes nothing.
    platform::NotificationCenter::defaultCenter().post(kSegmentationDidFinishNotification);
    QTableView* table = view.segTableView();
    EXPECT_EQ(table->model()->rowCount(), 0);

    view.loadDataButton()->click();
    ASSERT_EQ(table->model()->rowCount(), 12);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("ACME"));

    view.segmentSelectorText()->setText(QStringLiteral("2"));
    step(view, 2);
    EXPECT_EQ(column(table, 0), QStringList({"ACME", "acorn", "ECLR"}));
    step(view, 7);
    EXPECT_TRUE(alerts().contains("No Stocks with Segment: 7", segmentwinmsg::kNoStocksWithSegmentText));
    EXPECT_EQ(table->model()->rowCount(), 12);
    EXPECT_EQ(view.segmentSelectorStepper()->value(), -1);
    EXPECT_EQ(view.segmentSelectorText()->text(), QStringLiteral("-1"));
    view.segmentSelectorText()->clear();
    view.segmentSelectorStepper()->stepUp();
    EXPECT_EQ(column(table, 0), QStringList({"ACME", "acorn", "ECLR"}));

    // A row deleted, undone, redone.
    table->selectRow(1);
    ASSERT_TRUE(view.deleteSelectedSegmentData());
    EXPECT_EQ(column(table, 0), QStringList({"ACME", "ECLR"}));
    EXPECT_EQ(view.undoStack()->undoText(), QStringLiteral("Delete Stock"));
    view.undoStack()->undo();
    EXPECT_EQ(column(table, 0), QStringList({"ACME", "acorn", "ECLR"}));
    view.undoStack()->redo();
    EXPECT_EQ(column(table, 0), QStringList({"ACME", "ECLR"}));
    table->clearSelection();
    EXPECT_FALSE(view.deleteSelectedSegmentData());

    // The segment file: every company of the data with its segment, CR LF.
    const auto path = root() / "segments";
    ASSERT_TRUE(view.saveSegmentFile(QString::fromStdString(path.string())));
    std::ifstream in(path.string() + ".csv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().substr(0, 33), "symbol,segment\r\nACME,2\r\nacorn,2\r\n");

    // The symbol field: candidates ignoring case and diacritics; added tokens select their first row.
    QTest::keyClicks(view.tokenField(), "ac");
    EXPECT_EQ(offered(view), QStringList({"ACME", "acorn"}));
    view.tokenField()->clear();
    QTest::keyClicks(view.tokenField(), "ACM");
    EXPECT_EQ(offered(view), QStringList({"ACME"}));
    view.tokenField()->clear();
    QTest::sendKeyEvent(QTest::Click, view.tokenField(), Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier);
    EXPECT_EQ(offered(view), QStringList({"ECLR"}));
    view.tokenField()->setText(QStringLiteral("ACME, acorn, BETA"));
    view.addToStocklist();
    EXPECT_EQ(view.stockTable()->currentRow(), 0);
    EXPECT_EQ(view.stockTable()->selectedItems().size(), 1);
    EXPECT_TRUE(view.tokenField()->text().isEmpty());
    view.tokenField()->setText(QStringLiteral("KITE, ECLR"));
    view.addToStocklist();
    EXPECT_EQ(view.stockTable()->currentRow(), 3);
    EXPECT_EQ(view.stockTable()->count(), 5);

    // A finished segmentation reloads a view that holds records.
    platform::NotificationCenter::defaultCenter().post(kSegmentationDidFinishNotification);
    EXPECT_EQ(table->model()->rowCount(), 12);
    EXPECT_EQ(view.segmentSelectorStepper()->value(), -1);
}

TEST_F(SegmentResultsViewTest, TheFirstStepShowsTheFirstSegmentAndTheButtonsReachFileAndDatabase) {
    namespace msg = segmentwinmsg;
    SegmentController::resetClassState();
    SegmentResultsView view;
    view.show();
    QTableView* table = view.segTableView();
    // Loading ends with the word on how to go on; the first step of the empty selector shows segment 1.
    view.loadDataButton()->click();
    EXPECT_TRUE(alerts().contains(msg::kFinishedRefreshing, msg::kFinishedRefreshingText));
    EXPECT_EQ(platform::currentStatusMessage(), msg::kFinishedRefreshingStatus);
    EXPECT_TRUE(view.segmentSelectorText()->text().isEmpty());
    alerts().clear();
    view.segmentSelectorStepper()->stepUp();
    EXPECT_TRUE(alerts().empty()) << alerts().last().title;
    EXPECT_EQ(column(table, 0), QStringList({"BETA"}));
    EXPECT_EQ(view.segmentSelectorText()->text(), QStringLiteral("1"));
    view.segmentSelectorStepper()->stepUp();
    EXPECT_EQ(column(table, 0), QStringList({"ACME", "acorn", "ECLR"}));

    // Save Segments...: the panel's path with ".csv"; a cancelled panel writes nothing.
    const auto path = root() / "saved";
    view.setSavePanel([] { return std::optional<QString>(); });
    view.saveSegmentButton()->click();
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".csv"));
    view.setSavePanel([&path] { return std::optional<QString>(QString::fromStdString(path.string())); });
    view.saveSegmentButton()->click();
    std::ifstream in(path.string() + ".csv", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().substr(0, 41), "symbol,segment\r\nACME,2\r\nacorn,2\r\nBETA,1\r\n");

    // Refresh...: asked first; "Ok" rebuilds every row and says it finished.
    alerts().clear();
    view.refreshDataButton()->click();
    EXPECT_TRUE(alerts().contains(msg::kRefreshWithNewData, msg::kRefreshWithNewDataText));
    EXPECT_TRUE(alerts().contains(msg::kFinishedRefreshing, msg::kFinishedRefreshingText));
    EXPECT_EQ(table->model()->rowCount(), 12);

    // The stocks database: the application has none, and both buttons say so (deleting asks first).
    alerts().clear();
    view.saveAsButton()->click();
    EXPECT_TRUE(alerts().contains("Cannot Find the Stocks Database:'StocksDB.sqlite'."));
    alerts().clear();
    view.deleteRecordsButton()->click();
    EXPECT_TRUE(alerts().contains(msg::kDeleteRecords, msg::kDeleteRecordsText));
    EXPECT_TRUE(alerts().contains("Cannot Find the Stocks Database:'StocksDB.sqlite'."));
}

TEST_F(SegmentResultsViewTest, TheBrowserHoldsOneListPerSegmentAndAChoiceNarrowsTheTable) {
    SegmentController::resetClassState();
    SegmentResultsView view;
    view.show();
    QAbstractItemModel* lists = view.modelsBrowser()->model();
    EXPECT_EQ(lists->rowCount(), 0);
    view.loadDataButton()->click();
    ASSERT_EQ(lists->rowCount(), 5);
    const QModelIndex fourth = lists->index(3, 0);
    EXPECT_EQ(fourth.data().toString(), QStringLiteral("Seg_4"));
    ASSERT_EQ(lists->rowCount(fourth), 3);
    EXPECT_EQ(lists->index(0, 0, fourth).data().toString(), QStringLiteral("GLOB"));

    view.modelsBrowser()->setCurrentIndex(fourth);
    EXPECT_EQ(column(view.segTableView(), 0), QStringList({"GLOB", "HALO", "IRIS"}));
    EXPECT_EQ(view.segmentSelectorStepper()->value(), 4);
    EXPECT_EQ(platform::currentStatusMessage(), "Best Stocks for Segment: <Seg_4>");
    // A name of another list narrows to that list's segment.
    view.modelsBrowser()->setCurrentIndex(lists->index(1, 0, lists->index(4, 0)));
    EXPECT_EQ(column(view.segTableView(), 0), QStringList({"JADE", "KITE"}));
}

TEST_F(SegmentResultsViewTest, TheChartsShowTheSegmentsAndClicksToggleTheirTitles) {
    SegmentController::resetClassState();
    SegmentResultsView view;
    view.show();
    view.loadDataButton()->click();
    const SegmentChartData& data = view.chartData();
    // The committed file: segments 1 to 5 with 1, 3, 3, 3 and 2 companies.
    EXPECT_EQ(data.segmentLabels, (std::vector<std::string>{"Seg_1", "Seg_2", "Seg_3", "Seg_4", "Seg_5"}));
    EXPECT_EQ(data.sliceLabel(0), " 8%");
    EXPECT_EQ(data.sliceLabel(1), "25%");
    ASSERT_NE(view.chart(0), nullptr);
    EXPECT_EQ(view.chart(0)->title(), QStringLiteral("Segment Proportion"));
    view.pieSliceClicked(1);
    EXPECT_EQ(view.chart(0)->title(), QStringLiteral("Seg_2"));
    view.pieSliceClicked(1);
    EXPECT_EQ(view.chart(0)->title(), QStringLiteral("Segment Proportion"));
    view.barClicked(0);
    EXPECT_EQ(view.chart(1)->axes(Qt::Horizontal).front()->titleText(), QStringLiteral("Change52WeekHigh"));
    view.barClicked(0);
    EXPECT_EQ(view.chart(1)->axes(Qt::Horizontal).front()->titleText(), QStringLiteral("Segments"));
}

TEST_F(Screenshot, SegmentResultsTableAndCharts) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    SegmentController::resetClassState();
    SegmentResultsView view;
    view.resize(1200, 900);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.loadDataButton()->click();
    view.segmentSelectorText()->setText(QStringLiteral("4"));
    view.segmentSelectorStepper()->setValue(4);
    QTest::qWait(100);
    saveScreenshot(view, "norvatek-segment-results.png");
}

// After "Load Segments" in the main window on a small laptop screen and a middling one: every title and
// label of the four charts whole, none over another (the segments read "S...", the value axis "Stock V...",
// the change axis "Cha..."); the pie's legend names every segment (Seg_5 was missing) and every slice
// shows its share (one had none). The charts scroll where the window is too small for all four.
TEST_F(SegmentResultsViewTest, TheChartsShowEveryLabelWholeOnASmallScreen) {
    SegmentController::resetClassState();
    VozazovStatAppDelegate delegate;
    MainWindow window;
    window.connectDelegate(delegate);
    addStatisticsWorkspace(window.modulePage(QStringLiteral("statistical_inference")));
    window.show();
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* pane = window.modulePage(QStringLiteral("segmentation"))->findChild<SegmentationPane*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(window.tabView()->selectTabViewItem(window.modulePage(QStringLiteral("segmentation"))));
    SegmentResultsView* view = pane->segmentResults();
    pane->sections()->setCurrentWidget(view);
    view->loadDataButton()->click();
    auto* pages = view->findChild<QTabWidget*>(QStringLiteral("segmentResultsPages"));
    pages->setCurrentIndex(1);
    for (const QSize size : {QSize(1366, 768), QSize(1400, 900)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        window.resize(size);
        QTest::qWait(300);
        // The charts grow to what their titles need, a layout at a time.
        (void)QTest::qWaitFor([view] { return norvatek::testing::elidedTexts(*view).empty(); }, 3000);
        EXPECT_LE(window.width(), size.width());
        EXPECT_THAT(norvatek::testing::elidedTexts(*view), ::testing::IsEmpty());
        EXPECT_THAT(norvatek::testing::overlappingLabels(*view), ::testing::IsEmpty());
        // The pie: a legend line per segment, inside the legend, and a share on every slice.
        auto* pieView = view->findChild<QChartView*>(QStringLiteral("chartPieView"));
        const QRectF legend = pieView->chart()->legend()->sceneBoundingRect();
        QStringList named, shares;
        for (const auto& [text, item] : norvatek::testing::detail::chartTexts(*pieView)) {
            if (text.startsWith(QStringLiteral("Seg_")) && legend.contains(item->sceneBoundingRect())) named << text;
            if (text.endsWith(QLatin1Char('%'))) shares << text.trimmed();
        }
        named.sort();
        shares.sort();
        EXPECT_EQ(named, QStringList({"Seg_1", "Seg_2", "Seg_3", "Seg_4", "Seg_5"}));
        EXPECT_EQ(shares, QStringList({"17%", "25%", "25%", "25%", "8%"}));
        saveScreenshot(window, size.width() == 1366 ? "norvatek-segment-results-charts-1366x768.png"
                                                    : "norvatek-segment-results-charts-1400x900.png");
    }
}
