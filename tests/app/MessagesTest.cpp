// The alerts that tell the user where to go next name tabs and buttons that exist, with the titles they
// show: every quoted title and every "... button" or "... tab" of these texts is found in the main window
// (or among the answers of the load question).

#include "ModelWindowWorkbench.h"
#include "ShellFixture.h"
#include "app/shell/Messages.h"
#include "app/shell/TabView.h"
#include "bayeswindows/Messages.h"
#include "segmentation/Messages.h"
#include "textwindows/Messages.h"
#include "workspace/Messages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRegularExpression>
#include <QTabWidget>

#include <set>

using namespace norvatek;
using Messages = norvatek::testing::ShellTest;

TEST_F(Messages, TheControlsAndTabsNamedByTheGuidingAlertsExist) {
    norvatek::testing::ModelWindowWorkbench app;
    std::set<QString> buttons, tabs;
    for (const QAbstractButton* button : app.window.findChildren<QAbstractButton*>())
        buttons.insert(button->text().replace(QLatin1String("&&"), QLatin1String("&")));
    for (const QTabWidget* widget : app.window.findChildren<QTabWidget*>())
        for (int i = 0; i < widget->count(); ++i)
            tabs.insert(widget->tabText(i).replace(QLatin1String("&&"), QLatin1String("&")));
    // The answers of the load question are buttons the user meets too.
    buttons.insert(QString::fromUtf8(workspacemsg::kKeepCsv));
    buttons.insert(QString::fromUtf8(workspacemsg::kMakeZorid));
    const char* texts[] = {shellmsg::kRegressionNoticeInfo, shellmsg::kSegmentationNoticeInfo,
                           shellmsg::kBayesianNoticeInfo,   bayeswinmsg::kFormatText,
                           textwindow::kSentimentDoneText,  segmentationmsg::kCompletedText};
    int named = 0;
    for (const char* text : texts) {
        const QString message = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        // A quoted title is a button's (a check box's) or a tab's.
        auto quoted = QRegularExpression(QStringLiteral("\"([^\"]+)\"")).globalMatch(message);
        while (quoted.hasNext()) {
            const QString title = quoted.next().captured(1);
            EXPECT_TRUE(buttons.contains(title) || tabs.contains(title)) << title.toStdString();
            ++named;
        }
        // "the Word Cloud button", "the Visualization tab", "click Set-up Model button".
        auto controls = QRegularExpression(QStringLiteral("(?:[Tt]he|[Cc]lick) ([A-Z][\\w.-]*(?: [A-Z][\\w.-]*)*) (button|tab)\\b"))
                            .globalMatch(message);
        while (controls.hasNext()) {
            const auto match = controls.next();
            const QString title = match.captured(1);
            if (match.captured(2) == QLatin1String("button"))
                EXPECT_TRUE(buttons.contains(title)) << title.toStdString();
            else
                EXPECT_TRUE(tabs.contains(title)) << title.toStdString();
            ++named;
        }
    }
    EXPECT_GE(named, 12);
}
