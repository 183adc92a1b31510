#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace norvatek;


TEST(MainWindow, HasTitleAndTheSixModuleTabs) {
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Norvatek"));
    const QStringList expected = {"Welcome", "Handbook & Manuals", "Statistical Inference",
                                  "Regression & Econometrics", "Segmentation", "Bayesian, Big Data & Text"};
    ASSERT_EQ(window.tabView()->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(window.tabView()->tabText(i), expected[i]);
    EXPECT_EQ(window.tabView()->widget(0)->objectName(), QStringLiteral("welcome"));
}

TEST(MainWindow, StatusLineShowsMessagesOnGreenThenGrey) {
    MainWindow window;
    platform::startProgress();
    EXPECT_EQ(window.progressInd()->maximum(), 0);  // busy
    platform::setMessage("Finished Launching");
    EXPECT_EQ(window.msgTxtFieldObj()->text(), QStringLiteral("Finished Launching"));
    EXPECT_TRUE(window.msgTxtFieldObj()->styleSheet().contains("rgb(0, 255, 0)"));
    EXPECT_EQ(window.progressInd()->maximum(), 1);  // stopped
    platform::clearMessage("Ready");
    EXPECT_EQ(window.msgTxtFieldObj()->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(window.msgTxtFieldObj()->styleSheet().contains("rgb(128, 128, 128)"));
}

TEST(MainWindow, StopButtonAsksOnlyWhileAComputationRunsAndOkStops) {
    MainWindow window;
    platform::RecordingAlerts alerts;
    QTest::mouseClick(window.executionModelStopButton(), Qt::LeftButton);
    EXPECT_TRUE(alerts.empty());  // nothing running: nothing to ask
    {
        platform::StopScope computation;
        alerts.scriptAnswer(1);  // "Continue"
        window.stopModelExecution();
        EXPECT_FALSE(platform::stopRequested());
        alerts.scriptAnswer(0);  // "Ok"
        window.stopModelExecution();
        EXPECT_TRUE(platform::stopRequested());
        EXPECT_TRUE(platform::pollStopRequest());
    }
    ASSERT_EQ(alerts.count(), 2u);
    EXPECT_EQ(alerts.last().title, "Please Select Ok to stop, and Continue to continue.");
    EXPECT_EQ(alerts.last().buttons, (std::vector<std::string>{"Ok", "Continue"}));
    platform::clearStopRequest();
}
