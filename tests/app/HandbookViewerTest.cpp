// The handbook viewer in its window: navigation by page labels and outline, search contexts, annotation
// editing with the mouse, the annotation panel, saving, the source list and its content views.
// Fixture: tests/fixtures/app/Handbook.pdf (pages i, ii, 1, 2; outline Handbook > Introduction, Means >
// Trimmed means; a link on page i) and its locked copy, made by make_handbook_fixture.py.

#include "ShellFixture.h"
#include "app/handbook/AnnotationPanel.h"
#include "app/handbook/HandbookViewer.h"
#include "app/handbook/PDFViewerController.h"
#include "app/handbook/SourceListViews.h"
#include "handbookwindows/PdfObjects.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"

#include <poppler-form.h>
#include <poppler-qt6.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <thread>

using namespace norvatek;
using handbook::PageRect;

namespace {

// Drives a shown handbook viewer as a user would, with mouse, keys, panel fields and list
// selections, and checks the outcome in the viewer, on the clipboard or in a file read back from
// disk. Tests that need a document start with open(), which copies a fixture into the temporary
// folder, so that edits and saves touch the copy alone. Page indexes count from 0 in the view,
// while the panel and the page labels use the reader's numbering. Tests that count notifications
// or beeps compare running totals, so the order of their steps is part of what they check.
class HandbookViewerTest : public norvatek::testing::ShellTest {
protected:
    // The base comes first because open() relies on its temporary folder. The viewer must be
    // exposed before a test sends it mouse events or asks for focus; if the wait fails, the fatal
    // assertion keeps the test body from running.
    void SetUp() override {
        ShellTest::SetUp();
        viewer = std::make_unique<HandbookViewer>();
        viewer->resize(1100, 800);
        viewer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.get()));
    }
    // The viewer goes before the base, the reverse of SetUp, so it is never alive after the base's
    // own tear-down.
    void TearDown() override {
        viewer.reset();
        ShellTest::TearDown();
    }

    // A copy of a fixture document in the temporary folder, opened in the viewer.
    QString open(const char* fixture) {
        // The target keeps the fixture's name. Overwriting is needed for a test that opens the
        // same fixture twice, since copy_file would otherwise throw on the existing target.
        const auto target = root() / fixture;
        std::filesystem::copy_file(std::filesystem::path(NORVATEK_FIXTURES_DIR) / "app" / fixture, target,
                                   std::filesystem::copy_options::overwrite_existing);
        const QString path = QString::fromStdString(target.string());
        viewer->openDocument(path, std::nullopt);
        return path;
    }
    PDFViewerController* view() const { return viewer->pdfView(); }
    // Reads column 0 of the selected rows. Callers compare the whole list, so a second selected
    // row fails them just as a wrong one does.
    QStringList selectedOutline() const {
        QStringList titles;
        for (auto* item : viewer->outlineView()->selectedItems()) titles << item->text(0);
        return titles;
    }
    // Turns a point in page space, where y grows upwards, into whole viewport pixels, where y
    // grows downwards. A negative page stands for the current one. The result depends on the scale
    // and the scroll position, so it must be taken after these are set.
    QPoint at(double x, double y, int page = -1) const {
        return view()->pageToView({x, y}, page < 0 ? view()->currentPage() : page).toPoint();
    }

    std::unique_ptr<HandbookViewer> viewer;
};

}  // namespace

TEST_F(HandbookViewerTest, PagesByLabelAndOutlineFollowsThePage) {
    open("Handbook.pdf");
    ASSERT_EQ(view()->pageCount(), 4);
    viewer->doGoToPagePanel();
    // The range is given in page labels: the first page is "i" and the last "2", although the
    // document has four pages.
    EXPECT_EQ(viewer->pageNumberPanelRange()->text(), QStringLiteral("Go to page (i to 2):"));
    viewer->pageNumberPanelText()->setText(QStringLiteral("1"));
    viewer->goToPageNumberEntered();
    EXPECT_EQ(view()->currentPage(), 2);  // the third page is labelled 1
    EXPECT_EQ(viewer->pageNumberView()->text(), QStringLiteral("1"));

    // No page carries the label "0", so the entry is refused with one beep and the field goes back
    // to the label of the page still shown.
    const int beeps = systemBeepCount();
    viewer->pageNumberView()->setText(QStringLiteral("0"));
    viewer->doGoToPage();
    EXPECT_EQ(systemBeepCount(), beeps + 1);
    EXPECT_EQ(viewer->pageNumberView()->text(), QStringLiteral("1"));  // restored
    // Label "2" belongs to the fourth page, which is index 3.
    viewer->pageNumberView()->setText(QStringLiteral("2"));
    viewer->doGoToPage();
    EXPECT_EQ(view()->currentPage(), 3);

    // One top-level entry, opened; its children closed.
    auto* top = viewer->outlineView()->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->isExpanded());
    EXPECT_FALSE(top->child(1)->isExpanded());
    // Page indexes with the one outline row expected for each. Index 1, labelled ii, keeps the row
    // of index 0. For index 3 the row is "Means", whose own children are closed.
    const struct {
        int page;
        const char* row;
    } follows[] = {{0, "Handbook"}, {1, "Handbook"}, {2, "Introduction"}, {3, "Means"}};
    for (const auto& f : follows) {
        view()->goToPage(f.page);
        EXPECT_EQ(selectedOutline(), QStringList{QString::fromLatin1(f.row)}) << f.page;
    }
    // Choosing an entry goes to its page; the history goes back.
    viewer->outlineView()->clearSelection();
    // The loop above ended on index 3. Selecting "Introduction" goes to index 2, which gives the
    // history a step that goBack() can undo to reach 3 again.
    top->child(0)->setSelected(true);
    EXPECT_EQ(view()->currentPage(), 2);
    view()->goBack();
    EXPECT_EQ(view()->currentPage(), 3);
}

TEST_F(HandbookViewerTest, LockedDocumentShowsNoOutlineAndTakesNoAnnotations) {
    open("HandbookLocked.pdf");
    EXPECT_TRUE(view()->isLocked());
    EXPECT_EQ(viewer->outlineView()->topLevelItemCount(), 0);
    // The same call makes a square in an unlocked document. Here it must leave no active
    // annotation and must not mark the document as edited.
    viewer->newAnnotation(8);
    EXPECT_EQ(view()->activeAnnotation(), nullptr);
    EXPECT_FALSE(viewer->hasUnsavedChanges());
}

TEST_F(HandbookViewerTest, SearchCollectsFramedContexts) {
    open("Handbook.pdf");
    viewer->searchFieldView()->setText(QStringLiteral("Mean"));
    viewer->doSearch();
    // The search goes on after doSearch() returns, so the results are read only once it has ended.
    // The wait lasts at most 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !viewer->isFinding(); }, 5000));
    // "means" on ii, "mean" on 1, and "Means", "Mean", "MEAN", "mean" on 2.
    ASSERT_EQ(viewer->searchResultCount(), 6);
    // The samples and their bold ranges are parallel lists under the same index. A range is a
    // start and a length within the finished sample, counted with the leading ellipsis (U+2026),
    // which is why mid() on the framed text must give the match itself.
    for (std::size_t i = 0; i < viewer->sampleStrings().size(); ++i) {
        const QString& sample = viewer->sampleStrings()[i];
        EXPECT_TRUE(sample.startsWith(QChar(0x2026)) && sample.endsWith(QChar(0x2026))) << sample.toStdString();
        EXPECT_FALSE(sample.contains(QLatin1Char('\n')));
        ASSERT_FALSE(viewer->sampleBold()[i].empty());
        for (const auto& [start, length] : viewer->sampleBold()[i])
            EXPECT_EQ(sample.mid(start, length).toLower(), QStringLiteral("mean"));
    }
    // The first sample of the last page reaches all of its spellings, each in bold.
    EXPECT_EQ(viewer->sampleBold()[2].size(), 4u);
}

TEST_F(HandbookViewerTest, MouseEditingMovesAndResizesInPageSpace) {
    open("Handbook.pdf");
    view()->setScaleFactor(1.0);  // one pixel per point, so pointer steps are whole points
    viewer->newAnnotation(8);
    Poppler::Annotation* square = view()->activeAnnotation();
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(view()->annotationBounds(square), (PageRect{20, 20, 200, 80}));  // page origin + (20, 20)
    // Known bounds make the pointer positions below easy to work out. The square is then
    // deselected, so that the press on it has to select it as well as start the drag.
    view()->setAnnotationBounds(square, {100, 100, 50, 40});
    view()->selectAnnotation(nullptr);
    QWidget* port = view()->viewport();

    // Dragging the handle 10 right and 5 down.
    const QPoint handle = at(146, 104);
    // The point lies 4 points in from the right and the bottom edge of {100, 100, 50, 40}, whose
    // lower right corner is (150, 100). One press both activates the square and takes hold of its
    // handle.
    QTest::mousePress(port, Qt::LeftButton, {}, handle);
    EXPECT_EQ(view()->activeAnnotation(), square);
    QTest::mouseMove(port, handle + QPoint(10, 5));
    QTest::mouseRelease(port, Qt::LeftButton, {}, handle + QPoint(10, 5));
    // The top left corner stays put. The right edge goes from 150 to 160 and the bottom from 100
    // to 95, while the top remains at 140, so the width becomes 60 and the height 45.
    EXPECT_EQ(view()->annotationBounds(square), (PageRect{100, 95, 60, 45}));

    // Moving keeps the size and rounds the origin; off the page it returns to where it was selected.
    const QPoint inside = at(110, 120);
    // (110, 120) is inside the square but away from its handle, so the drag moves it. 30 pixels
    // right and 20 up take the origin from (100, 95) to (130, 115).
    QTest::mousePress(port, Qt::LeftButton, {}, inside);
    QTest::mouseMove(port, inside + QPoint(30, -20));
    EXPECT_EQ(view()->annotationBounds(square), (PageRect{130, 115, 60, 45}));
    // The page's rectangle in view pixels gives its left edge. A pointer 4 pixels beyond that edge
    // is off the page wherever the page happens to lie in the viewport.
    const QRectF page = view()->pageRectToView(view()->pageBox(view()->currentPage()), view()->currentPage());
    QTest::mouseMove(port, QPoint(static_cast<int>(page.left()) - 4, inside.y()));
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(static_cast<int>(page.left()) - 4, inside.y()));
    EXPECT_EQ(view()->annotationBounds(square), (PageRect{100, 95, 60, 45}));

    // A click beside every annotation deselects; the delete key removes the active one.
    QTest::mouseClick(port, Qt::LeftButton, {}, at(400, 500));
    EXPECT_EQ(view()->activeAnnotation(), nullptr);
    QTest::mouseClick(port, Qt::LeftButton, {}, at(110, 120));
    ASSERT_EQ(view()->activeAnnotation(), square);
    // The count is taken before the key is pressed, because the page's list loses the annotation
    // then. The pointer to the square must not be followed after that.
    const auto before = view()->annotationsOfPage(view()->currentPage()).size();
    QTest::keyClick(view(), Qt::Key_Delete);
    EXPECT_EQ(view()->annotationsOfPage(view()->currentPage()).size(), before - 1);
    EXPECT_EQ(view()->activeAnnotation(), nullptr);
}

TEST_F(HandbookViewerTest, ActivationPostsOnlyOnChange) {
    open("Handbook.pdf");
    int posts = 0;
    // The observer is registered under the address of the local counter, which its callback also
    // writes to. The centre is shared and outlives this test, so the observer has to be removed
    // before the counter goes out of scope.
    platform::NotificationCenter::defaultCenter().addObserver(
        &posts, kNewActiveAnnotationNotification, [&posts](const platform::Notification&) { ++posts; });
    viewer->newAnnotation(2);
    Poppler::Annotation* circle = view()->activeAnnotation();
    view()->setActiveAnnotation(nullptr);
    // One post is expected for making the circle and clearing it taken together.
    EXPECT_EQ(posts, 1);
    view()->setActiveAnnotation(circle);
    view()->setActiveAnnotation(circle);
    // Setting the same annotation a second time adds nothing: two calls raise the count by one
    // only.
    EXPECT_EQ(posts, 2);
    viewer->doTestMode();  // test mode clears the active annotation
    EXPECT_EQ(view()->activeAnnotation(), nullptr);
    EXPECT_EQ(posts, 3);
    platform::NotificationCenter::defaultCenter().removeObserver(&posts);
}

TEST_F(HandbookViewerTest, AnnotationPanelShowsAndEdits) {
    open("Handbook.pdf");
    viewer->showAnnotationPanel();
    AnnotationPanel* panel = viewer->localAnnotationPanel();
    ASSERT_NE(panel, nullptr);
    // With no active annotation the panel names no subtype, shows attribute page 12 and keeps its
    // flags disabled.
    EXPECT_EQ(panel->_subtypeLabel->text(), QString());
    EXPECT_EQ(panel->_attributesView->currentIndex(), 12);
    EXPECT_FALSE(panel->_displayFlag->isEnabled());

    int posts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &posts, kAnnotationPanelAnnotationDidChange, [&posts](const platform::Notification&) { ++posts; });
    viewer->newAnnotation(8);
    EXPECT_EQ(panel->_subtypeLabel->text(), QStringLiteral("Square"));
    // QLineEdit::setText does not report an end of editing, so the handler is called by hand with
    // its field. The panel then writes the stored value back with one decimal, which turns "2"
    // into "2.0".
    panel->_thickness->setText(QStringLiteral("2"));
    panel->setThickness(panel->_thickness);
    EXPECT_EQ(panel->_thickness->text(), QStringLiteral("2.0"));
    EXPECT_EQ(posts, 1);
    panel->_circleContents->setText(QStringLiteral("A note on the mean"));
    panel->setContents(panel->_circleContents);
    EXPECT_EQ(view()->activeAnnotation()->contents(), QStringLiteral("A note on the mean"));
    EXPECT_EQ(posts, 2);

    // A note keeps its border controls off; its window's open state is written with it.
    viewer->newAnnotation(10);
    EXPECT_EQ(panel->_subtypeLabel->text(), QStringLiteral("Text"));
    EXPECT_FALSE(panel->_hasBorder->isEnabled());
    EXPECT_FALSE(panel->_textIsOpen->isChecked());
    // As with the text fields, the box is set first and its handler is called with it. Checking
    // the box again afterwards shows that the panel's refresh kept the new state, and the object
    // record shows that it reached the document's data.
    panel->_textIsOpen->setChecked(true);
    panel->setIsOpen(panel->_textIsOpen);
    EXPECT_TRUE(panel->_textIsOpen->isChecked());
    EXPECT_TRUE(view()->objectRecord(view()->activeAnnotation())->open);
    EXPECT_EQ(posts, 3);
    // The link of page i goes to page 4 of 4.
    view()->goToPage(0);
    // The page's list owns the annotation and only a plain pointer is taken from it, so it is
    // valid as long as the annotation stays in the list.
    Poppler::Annotation* link = view()->annotationsOfPage(0).front().get();
    view()->selectAnnotation(link);
    EXPECT_EQ(panel->_subtypeLabel->text(), QStringLiteral("Link"));
    EXPECT_EQ(panel->_linkPage->text(), QStringLiteral("4"));
    const int beeps = systemBeepCount();
    // The panel counts pages from 1, so the valid range is 1 to 4 and these are the values just
    // outside either end. Each one beeps once and the field shows the stored page again.
    for (const char* page : {"5", "0"}) {
        panel->_linkPage->setText(QString::fromLatin1(page));
        panel->setLinkPage(panel->_linkPage);
        EXPECT_EQ(panel->_linkPage->text(), QStringLiteral("4")) << page;
    }
    EXPECT_EQ(systemBeepCount(), beeps + 2);
    EXPECT_EQ(posts, 3);  // a refused page posts nothing
    platform::NotificationCenter::defaultCenter().removeObserver(&posts);
}

namespace {

// The value of a tag of a TIFF file's first directory, or nothing when the file or tag is not there.
std::optional<unsigned> tiffTag(const QByteArray& tiff, unsigned tag) {
    // The header takes 8 bytes: the byte order mark, a fixed number and, from byte 4, the offset
    // of the first directory. Anything shorter cannot be read further.
    if (tiff.size() < 8) return std::nullopt;
    const bool little = tiff.startsWith("II");
    // Puts a number of the given width together in the file's byte order. The bytes 01 03 give
    // 0x0301 (769) in a little-endian file and 0x0103 (259) in a big-endian one. It does not check
    // the range, so each caller must know that the bytes are there.
    const auto read = [&](qsizetype at, int bytes) -> unsigned {
        unsigned value = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<unsigned char>(tiff[at + (little ? i : bytes - 1 - i)]);
            value |= static_cast<unsigned>(byte) << (8 * i);
        }
        return value;
    };
    const qsizetype directory = read(4, 4);
    // The two bytes of the entry count must lie within the data before they are read.
    if (directory + 2 > tiff.size()) return std::nullopt;
    const unsigned entries = read(directory, 2);
    // Entries of 12 bytes follow the count. The second condition stops at an entry that is cut
    // off: with the directory at 8, entry 0 fills bytes 10 to 21 and needs at least 22 bytes of
    // data.
    for (unsigned e = 0; e < entries && directory + 2 + 12 * (e + 1) <= tiff.size(); ++e) {
        const qsizetype entry = directory + 2 + 12 * e;
        // An entry holds the tag, the type at 2, the count at 4 and the value at 8. Type 3 is a
        // 16-bit number at the start of the 4-byte value field; read as four bytes, a big-endian 5
        // would come out as 327680. The count is not looked at, so for data too long for the field
        // this returns its offset.
        if (read(entry, 2) == tag) return read(entry + 8, read(entry + 2, 2) == 3 ? 2 : 4);
    }
    return std::nullopt;
}

}  // namespace

TEST_F(HandbookViewerTest, CopyWithoutASelectionPutsThePageAsPdfThenTiff) {
    open("Handbook.pdf");
    view()->goToPage(2);
    // Clearing first makes sure that what is found afterwards comes from this key press.
    QApplication::clipboard()->clear();
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    // The clipboard owns this object and the second copy below replaces its contents, so
    // everything needed from it is read before then.
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // The order matters, because programs that paste often take the first format they know. Only
    // the first two are compared, so further formats may follow.
    EXPECT_EQ(copied->formats().mid(0, 2), QStringList({"application/pdf", "image/tiff"}));

    // The PDF is the one page, with its text.
    const auto single = Poppler::Document::loadFromData(copied->data(QStringLiteral("application/pdf")));
    ASSERT_TRUE(single);
    ASSERT_EQ(single->numPages(), 1);
    const auto shown = view()->document()->page(2);
    EXPECT_EQ(single->page(0)->text(QRectF()), shown->text(QRectF()));
    // Without this check two empty texts would also count as equal, and the comparison above would
    // prove nothing.
    EXPECT_FALSE(shown->text(QRectF()).isEmpty());
    EXPECT_EQ(single->page(0)->pageSizeF(), shown->pageSizeF());

    // The TIFF is that page's picture, compressed with LZW (compression code 5).
    const QByteArray tiff = copied->data(QStringLiteral("image/tiff"));
    EXPECT_EQ(tiffTag(tiff, 259), 5u);
    const QImage picture = QImage::fromData(tiff, "TIFF");
    // A point is 1/72 inch, so 144 dots per inch gives two pixels per point: a side of 100 points
    // becomes 200 pixels.
    EXPECT_EQ(picture.size(), shown->renderToImage(144, 144).size());

    // With a text selection the text alone is copied.
    view()->setCurrentSelection(PDFViewerController::Selection{2, {0, 0, 2000, 2000}});
    // The selection has to hold text, since a copy without any selected text puts the page on the
    // clipboard instead.
    ASSERT_FALSE(view()->selectionText().isEmpty());
    QTest::keyClick(view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), view()->selectionText());
}

// An annotation's number field that holds "1,5" or "abc" is named in one alert and the annotation keeps its
// value: the border was 0 wide, the text field's length 0 and the link's point at 0.
TEST_F(HandbookViewerTest, AnAnnotationNumberThatIsNoNumberIsNamedAndChangesNothing) {
    open("Handbook.pdf");
    viewer->showAnnotationPanel();
    AnnotationPanel* panel = viewer->localAnnotationPanel();
    ASSERT_NE(panel, nullptr);
    // Each case pairs a field with its handler through member pointers, so one loop covers three
    // kinds of annotation. The typed and shown texts differ where the panel reformats: "2" gains a
    // decimal and " 12 " loses its spaces.
    const struct {
        int kind;
        QLineEdit* AnnotationPanel::*field;
        void (AnnotationPanel::*edit)(QLineEdit*);
        const char* typed;
        const char* shown;
        const char* label;
    } cases[] = {
        {8, &AnnotationPanel::_thickness, &AnnotationPanel::setThickness, "2", "2.0", "Border"},
        {11, &AnnotationPanel::_maxLen, &AnnotationPanel::setMaxLen, " 12 ", "12", "Maximum length"},
        {6, &AnnotationPanel::_linkPointX, &AnnotationPanel::setLinkPointX, "10", "10", "X"},
    };
    int posts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &posts, kAnnotationPanelAnnotationDidChange, [&posts](const platform::Notification&) { ++posts; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        viewer->newAnnotation(c.kind);
        // A new link has no destination and its destination fields are off, so it is given one
        // before its point can be edited.
        if (c.kind == 6) {
            panel->_linkHasDestination->setChecked(true);
            panel->setLinkHasDestination(panel->_linkHasDestination);
        }
        QLineEdit* field = panel->*c.field;
        field->setText(QString::fromLatin1(c.typed));
        (panel->*c.edit)(field);
        // Fills the fields from the annotation again, so the text compared next is the stored
        // value and not just what was typed.
        panel->updateAnnotationSubtypeAndAttributes();
        ASSERT_EQ(field->text(), QString::fromLatin1(c.shown));
        // A comma as decimal point and plain letters are both refused. The alerts are cleared
        // before each try, so the count of one belongs to this edit alone.
        for (const char* text : {"1,5", "abc"}) {
            field->setText(QString::fromLatin1(text));
            alerts().clear();
            const int before = posts;
            (panel->*c.edit)(field);
            ASSERT_EQ(alerts().count(), 1u) << text;
            EXPECT_EQ(alerts().last().title, "Not a Number");
            EXPECT_EQ(alerts().last().informativeText,
                      std::string("The field \"") + c.label +
                          "\" needs a number, written with \".\" as its decimal point: \"" + text + "\" is not one.");
            EXPECT_EQ(posts, before) << text;
            // After a refusal the refill must bring back the earlier value, which proves that the
            // annotation itself was left alone.
            panel->updateAnnotationSubtypeAndAttributes();
            EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << text;
        }
    }
    platform::NotificationCenter::defaultCenter().removeObserver(&posts);
}

TEST_F(HandbookViewerTest, SavedAnnotationsComeBackWithKindsBoundsAndContents) {
    const QString path = open("Handbook.pdf");
    view()->setScaleFactor(1.0);
    view()->goToPage(1);
    viewer->newAnnotation(8);
    Poppler::Annotation* square = view()->activeAnnotation();
    // The new square starts at {20, 20, 200, 80}, so (60, 60) is inside it. Moving 40 pixels right
    // and 30 up at scale 1 gives the origin (60, 50).
    const QPoint grab = at(60, 60);
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, grab);
    QTest::mouseMove(view()->viewport(), grab + QPoint(40, -30));
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, grab + QPoint(40, -30));
    const PageRect squareBounds = view()->annotationBounds(square);
    EXPECT_EQ(squareBounds, (PageRect{60, 50, 200, 80}));
    viewer->localAnnotationPanel()->_circleContents->setText(QStringLiteral("Square contents"));
    viewer->localAnnotationPanel()->setContents(viewer->localAnnotationPanel()->_circleContents);
    viewer->newAnnotation(10);
    const PageRect noteBounds = view()->annotationBounds(view()->activeAnnotation());
    // The note's contents are set on the annotation itself and the square's through the panel, so
    // the save is checked for both ways.
    view()->activeAnnotation()->setContents(QStringLiteral("Note contents"));
    EXPECT_TRUE(viewer->hasUnsavedChanges());
    ASSERT_TRUE(viewer->saveDocument());
    EXPECT_FALSE(viewer->hasUnsavedChanges());

    // A second controller reads the file from disk, so nothing the viewer still holds in memory
    // can make the checks pass.
    PDFViewerController reopened;
    ASSERT_TRUE(reopened.setDocumentPath(path));
    const auto& annotations = reopened.annotationsOfPage(1);
    ASSERT_EQ(annotations.size(), 2u);
    const struct {
        Poppler::Annotation::SubType kind;
        PageRect bounds;
        const char* contents;
    } expected[] = {{Poppler::Annotation::AGeom, squareBounds, "Square contents"},
                    {Poppler::Annotation::AText, noteBounds, "Note contents"}};
    // The annotations are expected in the order they were made. Bounds are compared with a small
    // tolerance, because a PDF stores its numbers as decimal text and may round them.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(annotations[i]->subType(), expected[i].kind);
        const PageRect b = reopened.annotationBounds(annotations[i].get());
        EXPECT_NEAR(b.x, expected[i].bounds.x, 1e-3);
        EXPECT_NEAR(b.y, expected[i].bounds.y, 1e-3);
        EXPECT_NEAR(b.width, expected[i].bounds.width, 1e-3);
        EXPECT_NEAR(b.height, expected[i].bounds.height, 1e-3);
        EXPECT_EQ(annotations[i]->contents(), QString::fromLatin1(expected[i].contents));
    }
}

TEST_F(HandbookViewerTest, WidgetsLinksAndActionsAreWrittenIntoTheDocument) {
    const QString path = open("Handbook.pdf");
    viewer->showAnnotationPanel();
    AnnotationPanel* panel = viewer->localAnnotationPanel();
    view()->goToPage(1);
    // Sets the text and then calls the handler with the same field, as setText alone does not
    // report an end of editing.
    const auto edit = [](QLineEdit* field, const char* text, auto slot) {
        field->setText(QString::fromUtf8(text));
        slot(field);
    };

    // A button: named, made a check box whose on state is "Yes", on a black background.
    viewer->newAnnotation(0);
    ASSERT_NE(view()->activeAnnotation(), nullptr);
    EXPECT_EQ(panel->_subtypeLabel->text(), QStringLiteral("Widget (Button)"));
    EXPECT_TRUE(panel->_buttonFieldName->isEnabled());
    edit(panel->_buttonFieldName, "Agree", [&](QLineEdit* f) { panel->setFieldName(f); });
    // The combo box rows follow the values of the control type enumeration, so the constant serves
    // as the row index.
    panel->_controlType->setCurrentIndex(pdfobjects::CheckBox);
    panel->setButtonType(panel->_controlType);
    edit(panel->_onValue, "Yes", [&](QLineEdit* f) { panel->setOnValue(f); });
    panel->_buttonHasBGColor->setChecked(true);
    panel->setHasBackgroundColor(panel->_buttonHasBGColor);
    EXPECT_TRUE(panel->_buttonBGColor->isEnabled());
    EXPECT_EQ(panel->_buttonFieldName->text(), QStringLiteral("Agree"));
    // The unique name is kept because it finds this annotation's record again in the saved file,
    // whatever is made active in the meantime.
    const std::string button = view()->activeAnnotation()->uniqueName().toStdString();

    // A text field of at most 12 characters, centred; its mouse-up action goes to page 2, x unspecified.
    viewer->newAnnotation(11);
    EXPECT_EQ(panel->_subtypeLabel->text(), QStringLiteral("Widget (Text)"));
    edit(panel->_textFieldName, "Name", [&](QLineEdit* f) { panel->setFieldName(f); });
    edit(panel->_maxLen, "12", [&](QLineEdit* f) { panel->setMaxLen(f); });
    panel->_textAlignment->setCurrentIndex(1);
    panel->setAlignment(panel->_textAlignment);
    panel->_actionType->setCurrentIndex(1);
    panel->setActionType(panel->_actionType);
    EXPECT_EQ(panel->_actionView->currentIndex(), 0);
    const int beeps = systemBeepCount();
    // Page 9 is past the end of the four-page document, so it beeps and the field returns to the
    // page it showed before.
    edit(panel->_gotoPage, "9", [&](QLineEdit* f) { panel->setActionPage(f); });
    EXPECT_EQ(systemBeepCount(), beeps + 1);
    EXPECT_EQ(panel->_gotoPage->text(), QStringLiteral("2"));  // the annotation's own page, from the new action
    // The panel's page 3 is stored as index 2, which the saved record is checked for below.
    edit(panel->_gotoPage, "3", [&](QLineEdit* f) { panel->setActionPage(f); });
    // Switching x off leaves the coordinate unspecified, not zero. The field shows a disabled "0",
    // but the saved target must have no x at all, while its y is 0.
    panel->_hasGotoPointX->setChecked(false);
    panel->setHasActionPointX(panel->_hasGotoPointX);
    EXPECT_FALSE(panel->_hasGotoPointX->isChecked());
    EXPECT_FALSE(panel->_gotoPointX->isEnabled());
    EXPECT_EQ(panel->_gotoPointX->text(), QStringLiteral("0"));
    const std::string text = view()->activeAnnotation()->uniqueName().toStdString();

    viewer->newAnnotation(1);
    EXPECT_EQ(panel->_subtypeLabel->text(), QStringLiteral("Widget (Choice)"));
    EXPECT_FALSE(panel->_choiceFieldName->text().isEmpty());

    // A link to page 1 at (10, 20).
    viewer->newAnnotation(6);
    EXPECT_EQ(panel->_subtypeLabel->text(), QStringLiteral("Link"));
    EXPECT_FALSE(panel->_linkPage->isEnabled());
    panel->_linkHasDestination->setChecked(true);
    panel->setLinkHasDestination(panel->_linkHasDestination);
    EXPECT_TRUE(panel->_linkPage->isEnabled());
    edit(panel->_linkPage, "1", [&](QLineEdit* f) { panel->setLinkPage(f); });
    edit(panel->_linkPointX, "10", [&](QLineEdit* f) { panel->setLinkPointX(f); });
    edit(panel->_linkPointY, "20", [&](QLineEdit* f) { panel->setLinkPointY(f); });
    EXPECT_EQ(panel->_linkPage->text(), QStringLiteral("1"));
    const std::string link = view()->activeAnnotation()->uniqueName().toStdString();

    // A square that the renderer makes, with a URL action, and a circle that resets two fields.
    viewer->newAnnotation(8);
    panel->_actionType->setCurrentIndex(4);
    panel->setActionType(panel->_actionType);
    edit(panel->_actionURL, "https://example.org/means", [&](QLineEdit* f) { panel->setActionURL(f); });
    const std::string square = view()->activeAnnotation()->uniqueName().toStdString();
    viewer->newAnnotation(2);
    panel->_actionType->setCurrentIndex(3);
    panel->setActionType(panel->_actionType);
    // The names are one text separated by commas. "Agree, Name" must reach the file as the two
    // names "Agree" and "Name", without the space.
    edit(panel->_resetText, "Agree, Name", [&](QLineEdit* f) { panel->setResetFields(f); });
    panel->_resetExclude->setChecked(true);
    panel->setResetExclude(panel->_resetExclude);
    EXPECT_EQ(panel->_resetText->text(), QStringLiteral("Agree, Name"));
    const std::string circle = view()->activeAnnotation()->uniqueName().toStdString();
    // A choice widget made and deleted leaves neither its annotation nor its field.
    viewer->newAnnotation(1);
    // Seven are the button, the text field, two choice widgets, the link, the square and the
    // circle. Deleting the active one, the second choice, leaves six.
    EXPECT_EQ(view()->annotationsOfPage(1).size(), 7u);
    view()->deleteActiveAnnotation();
    EXPECT_EQ(view()->activeAnnotation(), nullptr);
    EXPECT_EQ(view()->annotationsOfPage(1).size(), 6u);
    ASSERT_TRUE(viewer->saveDocument());

    // What the saved file holds, read as PDF objects and by the renderer.
    pdfobjects::PdfDocument saved(readFile(path.toStdString()));
    const auto b = saved.record(button);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->field, pdfobjects::FieldKind::Button);
    EXPECT_EQ(b->fieldName, "Agree");
    EXPECT_EQ(b->controlType, pdfobjects::CheckBox);
    EXPECT_EQ(b->onValue, "Yes");
    EXPECT_EQ(b->background, (pdfobjects::Rgb{0, 0, 0}));
    const auto t = saved.record(text);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->maxLength, 12);
    EXPECT_EQ(t->alignment, 1);
    EXPECT_EQ(t->action.kind, pdfobjects::ActionKind::GoTo);
    EXPECT_EQ(t->action.target.page, 2);
    EXPECT_FALSE(t->action.target.x);
    EXPECT_EQ(t->action.target.y, 0.0);
    // The link's page "1" in the panel is index 0 in the file.
    EXPECT_EQ(saved.record(link)->destination, (pdfobjects::GoToTarget{0, 10.0, 20.0}));
    EXPECT_EQ(saved.record(square)->action.url, "https://example.org/means");
    const auto c = saved.record(circle);
    EXPECT_EQ(c->action.kind, pdfobjects::ActionKind::ResetForm);
    EXPECT_EQ(c->action.fields, (std::vector<std::string>{"Agree", "Name"}));
    EXPECT_TRUE(c->action.exclude);

    auto reopened = Poppler::Document::load(path);
    ASSERT_TRUE(reopened);
    QStringList fields;
    for (const auto& field : reopened->page(1)->formFields()) fields << field->fullyQualifiedName();
    EXPECT_TRUE(fields.contains(QStringLiteral("Agree")) && fields.contains(QStringLiteral("Name"))) << fields.join(", ").toStdString();
    // The first choice widget keeps its field, so exactly one name with "Choice" must remain.
    EXPECT_EQ(fields.filter(QStringLiteral("Choice")).size(), 1) << fields.join(", ").toStdString();
    // Searching the raw bytes would also show a field object that is still written out although no
    // page or form refers to it.
    EXPECT_EQ(readFile(path.toStdString()).find("Choice 2"), std::string::npos) << "no field is left behind";
    EXPECT_TRUE(alerts().empty());
}

TEST_F(HandbookViewerTest, FailedWriteIsReportedAndLeavesTheFileWhole) {
    const QString path = open("Handbook.pdf");
    const std::string before = readFile(path.toStdString());
    viewer->newAnnotation(8);
    // Files may grow to no more than 1 KB while saving: the write fails part way.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without special rights.
    tiny.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &tiny);
    const bool saved = viewer->saveDocument();
    // The limit and the signal handler are restored before the expectations, so that files written
    // later, by this test or others, are not held to 1 KB.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(alerts().contains("Handbook Save Error"));
    EXPECT_TRUE(viewer->hasUnsavedChanges());
    EXPECT_EQ(readFile(path.toStdString()), before);
}

TEST_F(HandbookViewerTest, SourceListShowsEntriesInTheirViews) {
    auto& list = viewer->sourceList();
    const auto& top = list.contents();
    ASSERT_GE(top.size(), 2u);
    auto places = top.back();
    ASSERT_EQ(places->nodeTitle(), "MY FOLDERS");
    QTreeView* tree = viewer->testOutlineView();
    // The cast relies on the tree being backed by a QStandardItemModel. Group rows are at the top
    // level, so the last row is the "MY FOLDERS" entry checked above.
    auto* model = static_cast<QStandardItemModel*>(tree->model());
    const QModelIndex placesRow = model->index(model->rowCount() - 1, 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(placesRow).center());
    EXPECT_TRUE(tree->selectionModel()->selectedIndexes().isEmpty());  // not selectable

    // A tests handbook entry opens the copy at its page.
    const auto tests = top.front();
    viewer->selectNode(tests->children()[1]);
    EXPECT_EQ(viewer->currentView(), viewer->fileViewController());
    EXPECT_TRUE(view()->documentPath().endsWith(QStringLiteral("NorvatekTests.pdf")));
    EXPECT_EQ(view()->currentPage(), 1);
    // The home folder shows as icons; two entries empty the content area.
    viewer->selectNode(places->children()[0]);
    EXPECT_EQ(viewer->currentView(), viewer->iconViewController());
    // The Select flag adds to the present selection instead of replacing it. Together with the
    // home folder this makes two selected entries, for which no content view is shown.
    tree->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select);
    EXPECT_EQ(viewer->currentView(), nullptr);

    // Bookmarks: an empty name is "Untitled", a typed address without scheme gets one.
    tree->selectionModel()->clearSelection();
    viewer->addBookmark(QString(), QStringLiteral("https://example.org"));
    // A new bookmark goes to the end of the top level, so back() is now the bookmark and no longer
    // the folders group. An address that has its scheme is kept as typed.
    EXPECT_EQ(list.contents().back()->nodeTitle(), "Untitled");
    EXPECT_EQ(list.contents().back()->urlString(), "https://example.org");
}

TEST_F(HandbookViewerTest, FileViewOpensAtItsPageAndBooksOnePageDocuments) {
    const auto distributions = platform::resourcePath("NorvatekDistributions", "pdf");
    const auto manual = platform::resourcePath("NorvatekManual", "pdf");
    // Both resources are optionals that are dereferenced below, so a missing one has to stop the
    // test here.
    ASSERT_TRUE(distributions && manual);
    FileViewController file;
    // The page number is set before the address, because loading the document is what goes to it.
    // It is an index from 0, as the view's current page confirms.
    file.setPageNumber(QStringLiteral("5"));
    file.setUrl(QString::fromStdString(*distributions));
    EXPECT_EQ(file.distributionRelationView()->currentPage(), 5);
    EXPECT_TRUE(file.distributionRelationView()->displaysPageBreaks());
    file.setPageNumber(QStringLiteral("0"));
    file.setUrl(QString::fromStdString(*manual));
    // A document of one page is shown without page breaks, though the same view displayed them for
    // the longer document just before.
    EXPECT_EQ(file.distributionRelationView()->pageCount(), 1);
    EXPECT_FALSE(file.distributionRelationView()->displaysPageBreaks());
    // A file that cannot be opened must leave the view empty instead of still showing the previous
    // document.
    file.setUrl(QString::fromStdString((root() / "missing.pdf").string()));
    EXPECT_EQ(file.distributionRelationView()->document(), nullptr);
}

TEST_F(HandbookViewerTest, IconViewShowsTheFolderAskedForLast) {
    const auto slow = root() / "slow", fast = root() / "fast";
    for (const auto& [folder, names] : {std::pair{slow, std::vector<std::string>{"a.txt"}},
                                        std::pair{fast, std::vector<std::string>{"b.txt", ".hidden", "c"}}})
        for (const auto& name : names) writeFile(folder / name, "x");
    int listings = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &listings, kReceivedContentNotification, [&listings](const platform::Notification&) { ++listings; });
    IconViewController icons;
    // Only the slow folder is held up, by 300 ms, so its listing ends after that of the folder
    // asked for later. The path is captured by value, so the lister does not depend on this test's
    // variables.
    icons.setLister([slowPath = slow.string()](const std::string& folder) {
        if (folder == slowPath) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return IconViewController::gatherContents(folder);
    });
    icons.setUrl(QString::fromStdString(slow.string()));
    icons.setUrl(QString::fromStdString(fast.string()));
    // 600 ms is well past the 300 ms delay, so the outdated listing has time to arrive and would
    // show up in the checks if it were accepted.
    QTest::qWait(600);
    QStringList shown = icons.icons();
    // The order of the icons is not under test, so the names are sorted before they are compared.
    // The hidden file must be absent.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"b.txt", "c"}));
    // The listing that was overtaken posts nothing; one notification stands for two requests.
    EXPECT_EQ(listings, 1);
    icons.setUrl(QString::fromStdString((root() / "no such folder").string()));
    // A folder that does not exist still ends in a notification, with an empty list that replaces
    // the icons shown before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listings == 2; }, 2000));
    EXPECT_TRUE(icons.icons().isEmpty());
    platform::NotificationCenter::defaultCenter().removeObserver(&listings);
}

TEST(SourceListCells, Geometry) {
    // The title is centred by height: (20 - 16) / 2 = 2 puts it at y 22. It starts 21 to the right
    // of the bounds and is 19 narrower than they are.
    EXPECT_EQ(ImageAndTextCell::titleRectForBounds({10, 20, 100, 20}, 16), (PageRect{31, 22, 81, 16}));
    // A group's text keeps the full width and is centred only by height: (20 - 14) / 2 = 3, so y
    // becomes 23.
    EXPECT_EQ(ImageAndTextCell::groupTextRect({10, 20, 90, 20}, 14), (PageRect{10, 23, 90, 14}));
    // The middle of the bounds is at 10 + 10 / 2 = 15. The two lines start half a unit above and
    // below it and lie directly against each other.
    const auto [first, second] = ImageAndTextCell::separatorLines({0, 10, 50, 10});
    EXPECT_EQ(first, (PageRect{0, 14.5, 50, 1}));
    EXPECT_EQ(second, (PageRect{0, 15.5, 50, 1}));
}

// A save leaves the document saved once pending events have run: the annotation panel's field that had the
// focus reported the end of its editing as the focus left it and its unchanged text was taken again, which
// marked the document edited. A value still being typed when the user saves is saved with the document.
TEST_F(HandbookViewerTest, ASavedDocumentStaysSavedWhenTheFocusLeavesThePanel) {
    const QString path = open("Handbook.pdf");
    view()->goToPage(1);
    viewer->newAnnotation(8);
    AnnotationPanel* panel = viewer->localAnnotationPanel();
    ASSERT_NE(panel, nullptr);
    QLineEdit* contents = panel->_circleContents;
    // The window is activated first, since a widget gets the keyboard focus only in the active
    // window. Focus may arrive later through the event loop, so the result is waited for and
    // returned to the caller.
    const auto focusIn = [&](QWidget* window, QWidget* widget) {
        window->activateWindow();
        widget->setFocus();
        return QTest::qWaitFor([widget] { return widget->hasFocus(); }, 2000);
    };
    struct Case {
        const char* typed;   // typed into the contents field before the save, nothing when empty
        const char* saved;   // the contents the saved file holds
    };
    // The order matters, as both rounds use the same annotation: the empty case has to run while
    // its contents are still empty.
    for (const Case c : {Case{"", ""}, Case{"Trimmed", "Trimmed"}}) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(focusIn(panel, contents));
        // Key events leave the text in the field with its editing not yet ended, so the save
        // itself has to take the value over.
        QTest::keyClicks(contents, QString::fromLatin1(c.typed));
        ASSERT_TRUE(viewer->saveDocument());
        EXPECT_FALSE(viewer->hasUnsavedChanges());
        // Moving the focus to the page view ends the editing in the panel's field. The short wait
        // lets the events that follow run before the document is checked again.
        ASSERT_TRUE(focusIn(viewer.get(), view()));
        QTest::qWait(50);
        EXPECT_FALSE(viewer->hasUnsavedChanges());
        EXPECT_FALSE(viewer->window()->isWindowModified());

        // The file is read afresh in each round, so the contents compared are those of the save
        // just made.
        PDFViewerController reopened;
        ASSERT_TRUE(reopened.setDocumentPath(path));
        const auto& annotations = reopened.annotationsOfPage(1);
        ASSERT_EQ(annotations.size(), 1u);
        EXPECT_EQ(annotations[0]->contents(), QString::fromLatin1(c.saved));
    }
}
