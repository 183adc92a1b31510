// Saves a picture of the main window after launch, for a person to look at. Runs only when
// NORVATEK_SCREENSHOT_DIR names the folder to write to (scripts/test.sh sets it under a virtual display).

#include "ShellFixture.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Notifications.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QtTest/QTest>

using namespace norvatek;
using Screenshot = norvatek::testing::ShellTest;

TEST_F(Screenshot, MainWindowAfterLaunch) {
    const QString folder = qEnvironmentVariable("NORVATEK_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "NORVATEK_SCREENSHOT_DIR is not set";
    VozazovStatAppDelegate delegate;
    MainWindow window;
    window.connectDelegate(delegate);
    window.resize(1200, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    setDatasetLoadedQuery([] { return true; });
    delegate.applicationDidFinishLaunching();
    platform::NotificationCenter::defaultCenter().post(notifications::kDataDidChange);
    QTest::qWait(200);

    const QString path = QDir(folder).filePath(QStringLiteral("norvatek-main-window.png"));
    const QPixmap picture = window.grab();
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(path));
    std::printf("screenshot: %s\n", qPrintable(path));
    EXPECT_EQ(window.tabView()->currentWidget()->objectName(), QStringLiteral("welcome"));
}
