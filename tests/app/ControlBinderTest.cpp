// The binder's lists: a marked list (a control's items are the rows of a list widget and its marks the
// selected rows, by position, both ways) and a browser (rows from the window, selected titles). Button
// groups, spin boxes and sliders, both ways.
#include "app/shell/ControlBinder.h"
#include "app/shell/ReportFiller.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>
#include <QtTest/QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

namespace norvatek::testing {
namespace {

TEST(ControlBinderTest, AMarkedListShowsTheItemsWithTheMarkedRowsSelectedAndTakesTheUsersSelectionBack) {
    ControlBoard board;
    ControlState& names = board.declare("names");
    names.items = {"Age", "Group", "Height"};
    names.marks = {true, false, true};
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    ControlBinder binder;
    binder.bind("names", &list, ControlBinder::Kind::Marked);

    binder.push(board, {});
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("Group"));
    EXPECT_EQ(list.selectedItems().size(), 2);
    EXPECT_TRUE(list.item(0)->isSelected() && list.item(2)->isSelected());

    list.item(0)->setSelected(false);
    list.item(1)->setSelected(true);
    binder.pull(board);
    EXPECT_EQ(names.marks, (std::vector<bool>{false, true, true}));

    // Fewer marks than rows: the rows without one are not selected.
    names.items = {"Sex", "Visit"};
    names.marks = {true};
    binder.push(board, {});
    ASSERT_EQ(list.count(), 2);
    EXPECT_TRUE(list.item(0)->isSelected());
    EXPECT_FALSE(list.item(1)->isSelected());
}

// A radio group with no row selected shows no button checked (it used to keep the last one), a column of
// check boxes shows its marks, and a spin box that stands for a stepper and its field is enabled only when
// the field is enabled and may be typed in.
TEST(ControlBinderTest, ButtonGroupsSpinBoxesAndSlidersShowTheBoardAndTakeTheEditsBack) {
    ControlBoard board;
    board.declare("rows").selected = 1;
    board.declare("cells").marks = {false, true};
    board.declare("stepper").value = 7;
    ControlState& field = board.declare("field");
    board.declare("slider").value = 50;
    QWidget rowsBox, cellsBox;
    QRadioButton row0(&rowsBox), row1(&rowsBox);
    QCheckBox cell0(&cellsBox), cell1(&cellsBox);
    QButtonGroup rows, cells;
    rows.addButton(&row0, 0);
    rows.addButton(&row1, 1);
    cells.setExclusive(false);
    cells.addButton(&cell0, 0);
    cells.addButton(&cell1, 1);
    QSpinBox spin;
    QSlider slider;
    slider.setRange(0, 100);
    ControlBinder binder;
    binder.bindRadio("rows", &rows, &rowsBox);
    binder.bindChecks("cells", &cells, &cellsBox);
    binder.bindSpin("stepper", "field", &spin);
    binder.bind("slider", &slider, ControlBinder::Kind::Slider);

    binder.push(board, {});
    EXPECT_TRUE(row1.isChecked());
    EXPECT_TRUE(!cell0.isChecked() && cell1.isChecked());
    EXPECT_EQ(spin.value(), 7);
    EXPECT_TRUE(spin.isEnabled());
    EXPECT_EQ(slider.value(), 50);

    board["rows"].selected.reset();
    field.editable = false;
    binder.push(board, {});
    EXPECT_FALSE(row0.isChecked() || row1.isChecked());
    EXPECT_FALSE(spin.isEnabled());
    field.editable = true;
    field.enabled = false;
    binder.push(board, {});
    EXPECT_FALSE(spin.isEnabled());

    row0.setChecked(true);
    cell0.setChecked(true);
    spin.setValue(9);
    slider.setValue(20);
    binder.pull(board);
    EXPECT_EQ(board["rows"].selected, 0);
    EXPECT_EQ(board["cells"].marks, (std::vector<bool>{true, true}));
    EXPECT_EQ(board["stepper"].value, 9);
    EXPECT_EQ(board["slider"].value, 20);
}

// A browser that shows the same rows again keeps its rows (and so the place the user scrolled to); only
// its selection follows the board. Other rows replace them.
TEST(ControlBinderTest, ABrowserKeepsItsRowsWhenTheyAreTheSameAndShowsTheSelectionByTitle) {
    ControlBoard board;
    ControlState& variables = board.declare("variables");
    std::vector<std::string> rows(200);
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = "v" + std::to_string(r);
    variables.selection = {"v3", "v150"};
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    ControlBinder binder;
    binder.bind("variables", &list, ControlBinder::Kind::Browser);
    const auto shownRows = [&rows](const std::string&) { return rows; };

    binder.push(board, shownRows);
    ASSERT_EQ(list.count(), 200);
    list.item(0)->setData(Qt::UserRole, 42);  // gone if the rows are made anew
    EXPECT_EQ(list.selectedItems().size(), 2);
    EXPECT_TRUE(list.item(150)->isSelected());

    variables.selection = {"v7"};
    binder.push(board, shownRows);
    EXPECT_EQ(list.item(0)->data(Qt::UserRole).toInt(), 42) << "the same rows are not made anew";
    ASSERT_EQ(list.selectedItems().size(), 1);
    EXPECT_EQ(list.selectedItems().front()->text(), QStringLiteral("v7"));

    rows = {"v7", "w"};
    binder.push(board, shownRows);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("w"));
    EXPECT_TRUE(list.item(0)->isSelected());
}

// What the user types reaches a followed board at once: a showing the controller asks for between two
// actions (new data loaded) keeps it instead of putting back the text the board held. Showing the board
// writes nothing back, and edits made after the binder is gone go nowhere.
TEST(ControlBinderTest, AFollowedBoardTakesEachEditAsItIsMade) {
    ControlBoard board;
    board.declare("nameField").text = "first";
    board.declare("useBox");
    ControlState& kind = board.declare("kindPopUp");
    kind.setItems({"A", "B"});
    kind.selectIndex(0);
    QLineEdit field;
    QCheckBox box;
    QComboBox popUp;
    auto binder = std::make_unique<ControlBinder>();
    binder->bind("nameField", &field, ControlBinder::Kind::Field);
    binder->bind("useBox", &box, ControlBinder::Kind::CheckBox);
    binder->bind("kindPopUp", &popUp, ControlBinder::Kind::PopUp);
    binder->push(board, {});
    binder->follow(board);

    field.setText("typed");
    box.setChecked(true);
    popUp.setCurrentIndex(1);
    EXPECT_EQ(board.at("nameField").text, "typed");
    EXPECT_TRUE(board.at("useBox").on);
    EXPECT_EQ(board.at("kindPopUp").selected, 1);

    board["kindPopUp"].setItems({"A", "B", "C"});  // new data: the list changes, the field is left alone
    board["kindPopUp"].selectIndex(2);
    binder->push(board, {});
    EXPECT_EQ(field.text(), QStringLiteral("typed"));
    EXPECT_EQ(popUp.currentIndex(), 2);
    EXPECT_EQ(board.at("kindPopUp").selected, 2);

    binder.reset();
    field.setText("after");
    EXPECT_EQ(board.at("nameField").text, "typed");
}


// The prediction lines of a cross-validation, about `bytes` long, as the output view is given them.
std::string predictionReport(std::size_t bytes) {
    std::string report;
    for (int line = 0; report.size() < bytes; ++line)
        report += "Inst " + std::to_string(line) + "   actual 172.5   predicted 171.9   error -0.6\n";
    return report;
}

// A read-only view bound as the output of a board that holds `report`.
struct BoundOutputView {
    explicit BoundOutputView(const std::string& report) {
        board.declare("testResultsView").text = report;
        view.setReadOnly(true);
        binder.bind("testResultsView", &view, ControlBinder::Kind::Output);
    }
    ControlBoard board;
    QPlainTextEdit view;
    ControlBinder binder;
};

// A report of megabytes goes into the output view a piece at a time: the window handles its events while
// the rest follows, until the whole report is shown. A report that extends the one shown (a second run
// added without clearing) keeps the lines already in the view and adds only its new end; "End" puts the
// cursor at the end once it is there.
TEST(ControlBinderTest, ALongReportIsShownAPieceAtATimeWhileTheWindowGoesOn) {
    const std::string report = predictionReport(4u * 1024 * 1024);
    BoundOutputView output(report);
    ControlBoard& board = output.board;
    QPlainTextEdit& view = output.view;
    ControlBinder& binder = output.binder;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(0);

    binder.push(board, {});
    const ReportFiller* filler = ReportFiller::of(&view);
    ASSERT_FALSE(filler->complete());
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("Inst 0   actual 172.5")));
    EXPECT_LT(view.document()->characterCount(), static_cast<int>(report.size()));
    QTRY_VERIFY_WITH_TIMEOUT(filler->complete(), 60000);
    EXPECT_GT(ticks, 1);
    EXPECT_EQ(view.toPlainText().toStdString(), report);
    EXPECT_EQ(view.textCursor().position(), 0);

    // The same report and more: the lines shown stay (the first block keeps its mark), the end follows.
    view.document()->firstBlock().setUserState(7);
    board["testResultsView"].text = report + "\nSecond run\n";
    board["testResultsView"].selected = board["testResultsView"].text.size();
    binder.push(board, {});
    QTRY_VERIFY_WITH_TIMEOUT(filler->complete(), 60000);
    EXPECT_EQ(view.document()->firstBlock().userState(), 7);
    EXPECT_EQ(view.toPlainText().toStdString(), report + "\nSecond run\n");
    EXPECT_EQ(view.textCursor().position(), view.document()->characterCount() - 1);

    // Another report replaces it whole; a short one is there at once.
    board["testResultsView"].text = "Other report\n";
    board["testResultsView"].selected.reset();
    binder.push(board, {});
    EXPECT_EQ(view.toPlainText(), QStringLiteral("Other report\n"));
    EXPECT_EQ(view.document()->firstBlock().userState(), -1);
}

// A second report that comes while the first is still going into the view: one that extends it shows
// whole after the lines already in, one that replaces it shows whole on its own, in the font the window
// gave the view.
TEST(ControlBinderTest, AReportComingWhileAnotherIsStillFillingTheViewShowsWhole) {
    const std::string report = predictionReport(4u * 1024 * 1024);
    const struct {
        const char* name;
        std::string second;
    } cases[] = {{"extended", report + "\nSecond run\n"}, {"replaced", "Other run\n" + report}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoundOutputView output(report);
        ControlBoard& board = output.board;
        QPlainTextEdit& view = output.view;
        ControlBinder& binder = output.binder;
        QFont font = view.font();
        font.setPointSize(11);
        font.setFamily(QStringLiteral("Monospace"));
        view.setFont(font);

        binder.push(board, {});
        const ReportFiller* filler = ReportFiller::of(&view);
        QCoreApplication::processEvents();
        ASSERT_FALSE(filler->complete());
        board["testResultsView"].text = c.second;
        binder.push(board, {});
        QTRY_VERIFY_WITH_TIMEOUT(filler->complete(), 60000);
        EXPECT_EQ(view.toPlainText().toStdString(), c.second);
        EXPECT_EQ(view.document()->defaultFont().toString(), font.toString());
    }
}

// A report replaced by another: its document goes, whether or not a word of it was chosen with a double or
// triple click (the view keeps a cursor of that choice in it), and the view shows the new report, where a
// double click chooses a word of the new report. The text of the old one never returns.
TEST(ControlBinderTest, AReplacedReportGoesEvenWithAWordOfItChosenAndTheViewGoesOnWithTheNewOne) {
    const std::string report = predictionReport(1024 * 1024);
    const struct {
        const char* name;
        int clicks;
    } cases[] = {{"untouched", 0}, {"a word chosen", 2}, {"a line chosen", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoundOutputView output(report);
        ControlBoard& board = output.board;
        QPlainTextEdit& view = output.view;
        ControlBinder& binder = output.binder;
        view.resize(600, 300);
        view.show();
        binder.push(board, {});
        const ReportFiller* filler = ReportFiller::of(&view);
        QTRY_VERIFY_WITH_TIMEOUT(filler->complete(), 60000);
        const QPoint inFirstWord(view.cursorRect(QTextCursor(view.document())).center() + QPoint(6, 0));
        if (c.clicks >= 2) QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, inFirstWord);
        if (c.clicks == 3) QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, inFirstWord);
        EXPECT_EQ(view.textCursor().hasSelection(), c.clicks > 0);
        const QPointer<QTextDocument> first = view.document();

        board["testResultsView"].text = "Other report\n" + report;
        binder.push(board, {});
        QTRY_VERIFY_WITH_TIMEOUT((QThreadPool::globalInstance()->waitForDone(), first.isNull()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(filler->complete(), 60000);
        EXPECT_EQ(view.toPlainText().toStdString(), "Other report\n" + report);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, inFirstWord);
        EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("Other"));
    }
}

}  // namespace
}  // namespace norvatek::testing
