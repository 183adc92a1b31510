// Saves a picture of the main window after launch, for a person to look at. Runs only when
// NORVATEK_SCREENSHOT_DIR names the folder to write to (scripts/test.sh sets it under a virtual display).

#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/handbook/AnnotationPanel.h"
#include "app/handbook/HandbookViewer.h"
#include "app/handbook/PDFViewerController.h"
#include "app/handbook/SourceListViews.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Notifications.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QPixmap>
#include <QtTest/QTest>

using namespace norvatek;
using norvatek::testing::saveScreenshot;
using Screenshot = norvatek::testing::ShellTest;

TEST_F(Screenshot, MainWindowAfterLaunch) {
    // Has to stand in the test body itself, because GTEST_SKIP returns from the function it is
    // expanded in; placed first, it leaves the window unbuilt.
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    VozazovStatAppDelegate delegate;
    MainWindow window;
    window.connectDelegate(delegate);
    window.resize(1200, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Set ahead of the launch call and the notification, so that a query made during either is
    // answered with true.
    setDatasetLoadedQuery([] { return true; });
    delegate.applicationDidFinishLaunching();
    platform::NotificationCenter::defaultCenter().post(notifications::kDataDidChange);
    // Runs the event loop for 200 ms, so that pending layout and painting are done before the
    // picture is taken.
    QTest::qWait(200);

    saveScreenshot(window, "norvatek-main-window.png");
    EXPECT_EQ(window.tabView()->currentWidget()->objectName(), QStringLiteral("welcome"));
}

TEST_F(Screenshot, HandbookWithAnnotationSelectedAndPanelOpen) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    MainWindow window;
    window.resize(1300, 820);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* viewer = window.findChild<HandbookViewer*>();
    ASSERT_NE(viewer, nullptr);
    window.tabView()->setCurrentWidget(window.modulePage(QStringLiteral("handbook_manuals")));
    // The first child of the first group is selected before the annotations are added, as they are
    // then looked up on page 0 of the view.
    viewer->selectNode(viewer->sourceList().contents().front()->children()[0]);
    viewer->newAnnotation(8);
    viewer->newAnnotation(10);
    // A borrowed pointer: the page's list keeps the annotation, so square is valid only while it
    // stays there. The label checked at the end expects this one to be the Square.
    auto* square = viewer->pdfView()->annotationsOfPage(0).front().get();
    viewer->pdfView()->setAnnotationBounds(square, {330, 560, 180, 70});
    viewer->pdfView()->annotationChanged();
    viewer->pdfView()->selectAnnotation(square);
    // Subtracting a negative y moves down: with the window's top right corner at (1299, 0), the
    // panel goes to (979, 120).
    viewer->localAnnotationPanel()->move(window.geometry().topRight() - QPoint(320, -120));
    QTest::qWait(300);
    saveScreenshot(window, "norvatek-handbook-annotation.png");
    saveScreenshot(*viewer->localAnnotationPanel(), "norvatek-handbook-panel.png");
    EXPECT_EQ(viewer->localAnnotationPanel()->_subtypeLabel->text(), QStringLiteral("Square"));
}

TEST_F(Screenshot, HandbookIconView) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    // Leaves the folder with three files and one subfolder, Images, before it is bookmarked.
    for (const char* name : {"Data.csv", "Notes.txt", "Report.pdf", "Images/a.png"}) writeFile(root() / "Folder" / name, "x");
    MainWindow window;
    window.resize(1300, 820);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* viewer = window.findChild<HandbookViewer*>();
    window.tabView()->setCurrentWidget(window.modulePage(QStringLiteral("handbook_manuals")));
    // The test selects nothing itself; the last check expects that adding a bookmark to a folder
    // is enough to bring up the icon view.
    viewer->addBookmark(QStringLiteral("Folder"), QString::fromStdString((root() / "Folder").string()));
    QTest::qWait(500);
    saveScreenshot(window, "norvatek-handbook-icons.png");
    EXPECT_EQ(viewer->currentView(), static_cast<QWidget*>(viewer->iconViewController()));
}
