// The main window fits the free area of its screen whatever the screen, the scale and the tab shown: its
// frame lies within that area, with the status line and Stop in view. On a laptop's 1366 x 768 and on
// 1920 x 1080 at scale 1.5 (1280 x 720 points) no module needs the window to scroll. scripts/test.sh runs
// this under a virtual display of both sizes (norvatek-screen-<w>x<h>-<tab>.png); on any other screen it
// checks the fit alone.

#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest/QTest>

#include <string>

using namespace norvatek;
using ScreenFit = norvatek::testing::ShellTest;
using norvatek::testing::saveScreenshot;

namespace {

std::string describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The widget's rectangle on the screen.
QRect onScreen(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

}  // namespace

TEST_F(ScreenFit, TheWindowFitsTheScreenAtEveryTab) {
    // The window as the application builds it: its size from the screen, the sample dataset loaded.
    VozazovStatAppDelegate delegate;
    MainWindow window(nullptr, MainWindow::Workspace::Own);
    window.connectDelegate(delegate);
    window.show();
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300);
    const QRect free = window.screen()->availableGeometry();
    const QSize points = window.screen()->size();
    const std::string screen = std::to_string(points.width()) + "x" + std::to_string(points.height());
    // Nothing needs to scroll on a screen of at least 1280 x 720 points (a small one scrolls instead).
    const bool roomy = points.width() >= 1280 && points.height() >= 720;
    const auto* area = window.findChild<QScrollArea*>(QStringLiteral("mainScrollArea"));
    ASSERT_NE(area, nullptr);

    const auto check = [&](const std::string& where) {
        SCOPED_TRACE(where + " on a screen of " + screen + " points, free " + describe(free));
        QTest::qWait(150);
        EXPECT_TRUE(free.contains(window.frameGeometry())) << describe(window.frameGeometry());
        EXPECT_TRUE(free.contains(onScreen(window.msgTxtFieldObj()))) << describe(onScreen(window.msgTxtFieldObj()));
        EXPECT_TRUE(free.contains(onScreen(window.executionModelStopButton())))
            << describe(onScreen(window.executionModelStopButton()));
        if (roomy) {
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                << "needs " << area->widget()->minimumSizeHint().width() << " of " << area->viewport()->width();
            EXPECT_FALSE(area->verticalScrollBar()->isVisible())
                << "needs " << area->widget()->minimumSizeHint().height() << " of " << area->viewport()->height();
        }
    };
    TabView* modules = window.tabView();
    for (int i = 0; i < modules->count(); ++i) {
        QWidget* page = modules->widget(i);
        modules->setCurrentWidget(page);
        const std::string module = page->objectName().toStdString();
        check(module);
        for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
            if (!tabs->isVisible()) continue;
            for (int k = 0; k < tabs->count(); ++k) {
                tabs->setCurrentIndex(k);
                check(module + " / " + tabs->tabText(k).toStdString());
            }
            if (tabs->parentWidget() && tabs->parentWidget()->parentWidget() == page) {
                tabs->setCurrentIndex(0);
            }
        }
        saveScreenshot(window, ("norvatek-screen-" + screen + "-" + module + ".png").c_str());
    }
}

