// The alerts that tell the user where to go next name tabs and buttons that exist, with the titles they
// show: every quoted title and every "... button" or "... tab" of these texts is found in the main window
// (or among the answers of the load question).

#include "ModelWindowWorkbench.h"
#include "ShellFixture.h"
#include "app/bayes/BayesModelsWindow.h"
#include "app/bigdata/BigDataPane.h"
#include "app/segment/SegmentationWindows.h"
#include "app/shell/Messages.h"
#include "app/shell/TabView.h"
#include "app/text/TextProcessPane.h"
#include "bayeswindows/Messages.h"
#include "bigdatawindows/Messages.h"
#include "segmentation/Messages.h"
#include "textwindows/Messages.h"
#include "workspace/Messages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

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

namespace {

// The texts of a family's message header, by constant: adjacent literals joined, "\\n" and "\\"" read.
std::vector<std::pair<std::string, QString>> headerTexts(const char* header) {
    const auto path = std::filesystem::path(NORVATEK_FIXTURES_DIR).parent_path().parent_path() / "src" / header;
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    const QString source = QString::fromStdString(content.str());
    std::vector<std::pair<std::string, QString>> texts;
    const QRegularExpression constant(QStringLiteral(R"re(constexpr const char\* (\w+) =((?:\s*"(?:[^"\\]|\\.)*")+);)re"));
    const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    for (auto it = constant.globalMatch(source); it.hasNext();) {
        const auto match = it.next();
        QString text;
        for (auto piece = literal.globalMatch(match.captured(2)); piece.hasNext();) text += piece.next().captured(1);
        text.replace(QLatin1String("\\n"), QLatin1String("\n")).replace(QLatin1String("\\\""), QLatin1String("\""));
        texts.emplace_back(match.captured(1).toStdString(), text);
    }
    return texts;
}

std::set<QString> buttonTitles(const std::vector<const QWidget*>& windows) {
    std::set<QString> titles;
    for (const QWidget* window : windows)
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            titles.insert(button->text().replace(QLatin1String("&&"), QLatin1String("&")).remove(QChar(0x2026)));
    return titles;
}

// The titles a text tells the user to click or push: "click Create Data button", "push Analyze & Mine Text to
// run", "Push the Run Button", "using the Run Classifier button".
QStringList namedButtons(const QString& text) {
    QStringList names;
    const QString title = QStringLiteral(R"re(([A-Z0-9][\w/-]*(?:\s+(?:&|[A-Z0-9][\w/-]*))*))re");
    const QRegularExpression told(QStringLiteral(R"re((?:[Cc]lick(?:ing)?|[Pp]ush|[Pp]ress)\s+(?:on\s+)?(?:the\s+)?)re") + title);
    const QRegularExpression button(QStringLiteral(R"re((?:\bthe|[Cc]lick(?:ing)?|[Pp]ush)\s+)re") + title +
                                    QStringLiteral(R"re(\s+[Bb]utton\b)re"));
    for (const auto* pattern : {&told, &button})
        for (auto it = pattern->globalMatch(text); it.hasNext();) {
            QString name = it.next().captured(1);
            name.remove(QRegularExpression(QStringLiteral(R"re(\s+Button$)re")));
            if (!names.contains(name)) names << name;
        }
    return names;
}

}  // namespace

// Every message of the text, segmentation and Bayes windows that tells the user to click or push a button
// names one that the window (or its options window) shows, or an answer of the alert itself. The text
// panel's button read "Process Text" where its alerts said "Analyze & Mine Text", the segmentation set-up
// said "Set Options" for OK, the Bayes set-up "Run the Segmentation. Push OK" after its OK had been pushed.
TEST_F(Messages, EveryButtonAWindowsMessagesNameIsThere) {
    norvatek::testing::ModelWindowWorkbench app;
    auto* text = app.window.findChild<TextProcessPane*>();
    auto* segmentation = app.window.modulePage(QStringLiteral("segmentation"));
    auto* bayes = app.window.findChild<BayesModelsWindow*>();
    auto* bigData = app.window.findChild<BigDataPane*>();
    ASSERT_TRUE(text && segmentation && bayes && bigData);
    text->textOptionsController();
    const std::set<QString> answers = {QStringLiteral("Ok"), QStringLiteral("OK"), QStringLiteral("Cancel"),
                                       QStringLiteral("Continue"), QStringLiteral("Retry")};
    const struct {
        const char* header;
        std::vector<const QWidget*> windows;
        bool answersCount;  // whether "push OK" may mean the alert's own answer
    } families[] = {{"textwindows/Messages.h", {text}, true},
                    {"segmentwindows/Messages.h", {segmentation}, true},
                    {"bayeswindows/Messages.h", {bayes}, false},
                    {"bigdatawindows/Messages.h", {bigData}, true}};
    int named = 0;
    for (const auto& family : families) {
        const auto texts = headerTexts(family.header);
        ASSERT_GT(texts.size(), 20u) << family.header;
        const std::set<QString> buttons = buttonTitles(family.windows);
        std::set<QString> tabs;
        for (const QWidget* window : family.windows)
            for (const QTabWidget* widget : window->findChildren<QTabWidget*>())
                for (int i = 0; i < widget->count(); ++i) tabs.insert(widget->tabText(i));
        for (const auto& [name, message] : texts) {
            // A view named by its title is a tab of the window.
            if (message.contains(QLatin1String("Output Viewer"))) {
                EXPECT_TRUE(tabs.contains(QStringLiteral("Output Viewer"))) << family.header << " " << name;
            }
            for (const QString& button : namedButtons(message)) {
                ++named;
                EXPECT_TRUE(buttons.contains(button) || (family.answersCount && answers.contains(button)))
                    << family.header << " " << name << " names \"" << button.toStdString() << "\"";
            }
        }
    }
    EXPECT_GE(named, 12);
    // The Bayes set-up's message comes after its options window's OK; it names the model window's Run.
    EXPECT_EQ(namedButtons(QString::fromUtf8(bayeswinmsg::kSetupText)), QStringList{QStringLiteral("Run")});
}

// The big-data pane's alerts send the user to controls and places the application has: every quoted title
// is a control or a label of the pane, a button of the statistics workspace or an answer of an alert, and
// every tab named is one. They sent the user to a "Descriptive Data module", a "Big Dataset folder" and a
// "ZoridFormat button" that do not exist.
TEST_F(Messages, TheBigDataPanesAlertsNameItsControlsAndPlaces) {
    norvatek::testing::ModelWindowWorkbench app;
    auto* bigData = app.window.findChild<BigDataPane*>();
    ASSERT_TRUE(bigData);
    std::set<QString> titles = buttonTitles({bigData, app.pane}), tabs;
    for (const QLabel* label : bigData->findChildren<QLabel*>()) titles.insert(label->text());
    for (const char* answer : {workspacemsg::kMakeZorid, workspacemsg::kSaveData, "Continue", "Cancel"})
        titles.insert(QString::fromUtf8(answer));
    for (const QTabWidget* widget : app.window.findChildren<QTabWidget*>())
        for (int i = 0; i < widget->count(); ++i)
            tabs.insert(widget->tabText(i).replace(QLatin1String("&&"), QLatin1String("&")));
    const QRegularExpression quoted(QStringLiteral("\"([^\"]+)\""));
    const QRegularExpression tab(QStringLiteral("[Tt]he ([A-Z][\\w.-]*(?: [A-Z][\\w.-]*)*) tab\\b"));
    const QRegularExpression place(
        QStringLiteral("([A-Z][\\w-]*(?: [A-Z][\\w-]*)*) (?:[Mm]odule|[Ff]older)\\b"));
    int named = 0;
    for (const auto& [name, message] : headerTexts("bigdatawindows/Messages.h")) {
        for (auto it = quoted.globalMatch(message); it.hasNext(); ++named) {
            const QString title = it.next().captured(1);
            EXPECT_TRUE(titles.contains(title)) << name << " names \"" << title.toStdString() << "\"";
        }
        for (auto it = tab.globalMatch(message); it.hasNext(); ++named) {
            const QString title = it.next().captured(1);
            EXPECT_TRUE(tabs.contains(title)) << name << " names the tab \"" << title.toStdString() << "\"";
        }
        for (auto it = place.globalMatch(message); it.hasNext();) {
            const QString where = it.next().captured(0);
            ADD_FAILURE() << name << " names \"" << where.toStdString()
                          << "\", which the application has not";
        }
    }
    EXPECT_GE(named, 20);
}
