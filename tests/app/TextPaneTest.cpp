// The text-analytics panel in the main window: it follows the workspace's dataset, its check boxes switch
// each other, the valence run fills the output view; the options window keeps evaluator and search
// compatible and announces OK. Pictures of the panel and the options window are saved for a person to
// look at.

#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/text/TextOptionsWindow.h"
#include "app/text/TextProcessPane.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "textwindows/Messages.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/Notifications.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QtTest/QTest>

#include <filesystem>

using namespace norvatek;
using norvatek::testing::saveScreenshot;
// The suite runs in every test run; under the virtual display of the screenshot run it also saves its pictures.
using Screenshot = norvatek::testing::ShellTest;

namespace {

const std::filesystem::path kPositiveReviews =
    std::filesystem::path(NORVATEK_FIXTURES_DIR) / "text" / "reviews" / "pos";

TextProcessPane* textPane(MainWindow& window) {
    return window.modulePage(QStringLiteral("bayesian_bigdata_text"))->findChild<TextProcessPane*>();
}

// Brings the text panel to the front as a click on its tabs would; the module tab opens only once the
// workspace has a dataset.
void showTextPane(MainWindow& window, TextProcessPane& pane) {
    QWidget* page = window.modulePage(QStringLiteral("bayesian_bigdata_text"));
    page->findChild<QTabWidget*>()->setCurrentWidget(&pane);
    window.tabView()->setTabEnabled(window.tabView()->indexOf(page), true);
    ASSERT_TRUE(window.tabView()->selectTabViewItem(page));
}

}  // namespace

TEST_F(Screenshot, TextPanelFollowsTheWorkspaceAndRunsTheValenceAnalysis) {
    VozazovStatAppDelegate delegate;
    MainWindow window;
    window.connectDelegate(delegate);
    WorkspaceServices services;
    services.getDBPath = [] { return platform::resourcePath("TestData", "csv"); };
    DynamicStatisticsController workspace(std::move(services));
    window.resize(1366, 768);
    window.show();
    TextProcessPane* pane = textPane(window);
    ASSERT_NE(pane, nullptr);

    auto* tokenizer = qobject_cast<QComboBox*>(pane->control("tokenizerPopUp"));
    EXPECT_EQ(tokenizer->currentText(), QStringLiteral("Word"));
    EXPECT_FALSE(tokenizer->isEnabled());
    EXPECT_EQ(qobject_cast<QLineEdit*>(pane->control("maxSelectedAttributes"))->text(), QStringLiteral("All"));

    platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);
    showTextPane(window, *pane);
    auto* dependent = qobject_cast<QComboBox*>(pane->control("dependentVariablePopUp"));
    const auto keys = *DynamicStatisticsController::getKeyVariables();
    ASSERT_EQ(dependent->count(), static_cast<int>(keys.size()));
    EXPECT_TRUE(dependent->isEnabled());
    EXPECT_EQ(pane->variablesBrowser()->count(), static_cast<int>(keys.size()) - 1);
    EXPECT_TRUE(pane->variablesBrowser()->findItems(dependent->currentText(), Qt::MatchExactly).isEmpty());

    // IDF on while TF is on: TF goes off and counts on.
    auto* tf = qobject_cast<QCheckBox*>(pane->control("TFTransformButton"));
    auto* idf = qobject_cast<QCheckBox*>(pane->control("IDFTransformButton"));
    auto* counts = qobject_cast<QCheckBox*>(pane->control("wordCountButton"));
    tf->setEnabled(true);
    idf->setEnabled(true);
    tf->setChecked(true);
    QTest::mouseClick(idf, Qt::LeftButton);
    EXPECT_TRUE(idf->isChecked());
    EXPECT_FALSE(tf->isChecked());
    EXPECT_TRUE(counts->isChecked());

    // The valence run on the corpus's positive reviews.
    pane->controller().services().chooseFolder = [] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, kPositiveReviews.string()};
    };
    pane->chooseFileFormat()->button(2)->click();
    EXPECT_TRUE(alerts().contains(textwindow::kValenceCompletedTitle));
    const QString report = pane->fileEditView()->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Valence Analysis")));
    EXPECT_TRUE(report.contains(QStringLiteral("r00.txt")));
    EXPECT_EQ(qobject_cast<QComboBox*>(pane->control("textToWordAnagramsModel"))->currentText(),
              QStringLiteral("Sentiment Analysis"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(pane->control("directory"))->text().toStdString(), kPositiveReviews.string());
    QTest::qWait(50);
    saveScreenshot(window, "norvatek-text-panel-valence.png");

    // Done resets the panel and leaves the main window open.
    qobject_cast<QPushButton*>(pane->control("doneButton"))->click();
    EXPECT_TRUE(alerts().contains(textwindow::kDismissTitle));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(tokenizer->currentText(), QStringLiteral("Word"));
}

TEST_F(Screenshot, TextOptionsWindowKeepsEvaluatorAndSearchCompatible) {
    MainWindow window;
    window.show();
    TextProcessPane* pane = textPane(window);
    ASSERT_NE(pane, nullptr);
    int posts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, textwindow::kTextModelsNotification, [&](const platform::Notification&) { ++posts; });

    auto* open = qobject_cast<QPushButton*>(pane->control("wordsSelectionOptions"));
    open->setEnabled(true);
    open->click();
    TextOptionsWindow* options = pane->textOptionsController();
    ASSERT_TRUE(options->isVisible());
    EXPECT_EQ(options->evaluatorModel()->currentText(), QStringLiteral("CFS Subset"));
    EXPECT_EQ(options->searchAlgorithm()->currentText(), QStringLiteral("Best First"));

    const auto choose = [](QComboBox* box, const char* title) {
        const int index = box->findText(QString::fromLatin1(title));
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    choose(options->evaluatorModel(), "Gain Ratio");
    EXPECT_EQ(options->searchAlgorithm()->currentText(), QStringLiteral("Ranker"));
    EXPECT_TRUE(options->optionWidget("numberSelectAttributes")->isEnabled());
    EXPECT_TRUE(options->optionWidget("missingAsSeparate")->isEnabled());
    QTest::qWait(20);
    saveScreenshot(*options, "norvatek-text-options-window.png");

    choose(options->searchAlgorithm(), "Best First");
    EXPECT_TRUE(alerts().contains(textwindow::kTextModelSetupTitle, textwindow::kRankingNeedsRankerText));
    EXPECT_EQ(options->searchAlgorithm()->currentText(), QStringLiteral("Ranker"));

    choose(options->evaluatorModel(), "CFS Subset");
    EXPECT_EQ(options->searchAlgorithm()->currentText(), QStringLiteral("Best First"));

    // Reset answered "Yes" puts the defaults back.
    auto* nodes = qobject_cast<QLineEdit*>(options->optionWidget("nonImprovingNodes"));
    QTest::keyClicks(nodes, QStringLiteral("7"));
    alerts().scriptAnswer(1);
    options->refreshButton()->click();
    EXPECT_EQ(nodes->text(), QStringLiteral("5"));

    options->okButton()->click();
    EXPECT_EQ(posts, 1);
    EXPECT_FALSE(options->isVisible());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(Screenshot, TextPanelWordVectorAndClassifierRuns) {
    MainWindow window;
    WorkspaceServices services;
    services.getDBPath = [] { return platform::resourcePath("TestData", "csv"); };
    DynamicStatisticsController workspace(std::move(services));
    window.resize(1366, 768);
    window.show();
    TextProcessPane* pane = textPane(window);
    ASSERT_NE(pane, nullptr);
    platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);
    showTextPane(window, *pane);
    pane->controller().services().chooseFolder = [] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, kPositiveReviews.parent_path().string()};
    };
    const auto click = [pane](const char* name) {
        auto* button = qobject_cast<QPushButton*>(pane->control(name));
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    };
    const auto choose = [pane](const char* name, const char* title) {
        auto* box = qobject_cast<QComboBox*>(pane->control(name));
        const int index = box->findText(QString::fromLatin1(title));
        ASSERT_GE(index, 0) << title;
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    click("directoryButton");
    click("processDirectoryButton");
    EXPECT_EQ(pane->tableView()->model()->rowCount(), 40);
    choose("textToWordAnagramsModel", "String To Word Vector");
    click("processTextButton");
    EXPECT_TRUE(alerts().contains(textwindow::kWordVectorDoneTitle));
    EXPECT_EQ(pane->tableView()->model()->rowCount(), 40);
    EXPECT_GT(pane->tableView()->model()->columnCount(), 10);
    EXPECT_FALSE(pane->fileEditView()->toPlainText().isEmpty());
    QTest::qWait(50);
    saveScreenshot(window, "norvatek-text-panel-word-vectors.png");

    choose("dependentVariablePopUp", "__class__");
    choose("textProcessingModel", "Discriminative Multinomial Naive Bayes");
    click("runClassifierButton");
    EXPECT_TRUE(pane->fileEditView()->toPlainText().contains(QStringLiteral("Estimation Statistics for: DMNBtext")));
    QTest::qWait(50);
    saveScreenshot(window, "norvatek-text-panel-classifier.png");
}
