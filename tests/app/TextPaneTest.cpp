// The text-analytics panel in the main window: it follows the workspace's dataset, its check boxes switch
// each other, the valence run fills the output view; the options window keeps evaluator and search
// compatible and announces OK. Pictures of the panel and the options window are saved for a person to
// look at.

#include "PressedAgain.h"
#include "ReportMask.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/shell/MainWindow.h"
#include "app/shell/Messages.h"
#include "app/shell/TabView.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/text/TextOptionsWindow.h"
#include "app/text/TextProcessPane.h"
#include "app/visual/AtlasCanvasView.h"
#include "app/visual/TextCloudViews.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "data/core/AttributeProperties.h"
#include "data/core/InstancesDataset.h"
#include "graphlayout/Word.h"
#include "graphlayout/WordCloud.h"
#include "platform/NotificationCenter.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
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
#include <QRadioButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QApplication>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <regex>

using namespace norvatek;
using norvatek::testing::saveScreenshot;
// The suite runs in every test run; under the virtual display of the screenshot run it also saves its pictures.
using Screenshot = norvatek::testing::ShellTest;

namespace {

using norvatek::testing::maskMeasured;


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

namespace {

using TextPanel = norvatek::testing::ShellTest;

// The panel of a shown main window with the review corpus (forty texts, classes pos and neg) loaded
// through its folder buttons, driven through its widgets.
class ReviewsPanel {
public:
    ReviewsPanel() {
        window.connectDelegate(delegate);
        window.resize(1366, 768);
        window.show();
        pane = textPane(window);
        pane->controller().services().chooseFolder = [] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, kPositiveReviews.parent_path().string()};
        };
        click("directoryButton");
        click("processDirectoryButton");
    }
    void click(const char* name) const {
        auto* button = qobject_cast<QPushButton*>(pane->control(name));
        ASSERT_TRUE(button && button->isEnabled()) << name;
        button->click();
    }
    void choose(const char* name, const char* title) const {
        auto* box = qobject_cast<QComboBox*>(pane->control(name));
        const int index = box->findText(QString::fromUtf8(title));
        ASSERT_GE(index, 0) << title;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void type(const char* name, const char* text) const {
        auto* field = qobject_cast<QLineEdit*>(pane->control(name));
        ASSERT_TRUE(field && field->isEnabled()) << name;
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(text));
    }
    void wordVectors() const {
        choose("textToWordAnagramsModel", "String To Word Vector");
        click("processTextButton");
    }
    // The names of the word vectors' attributes other than the class.
    static std::vector<std::string> words() {
        std::vector<std::string> names;
        if (const auto data = TextProcessController::getModelData())
            for (const auto& attribute : data->enumerateAttributes())
                if (attribute->name() != "__class__") names.push_back(attribute->name());
        return names;
    }
    std::string output() const { return pane->fileEditView()->toPlainText().toStdString(); }

    VozazovStatAppDelegate delegate;
    MainWindow window;
    TextProcessPane* pane = nullptr;
};

std::vector<std::string> nonEmpty(const std::vector<std::string>& options) {
    std::vector<std::string> out;
    for (const auto& option : options)
        if (!option.empty()) out.push_back(option);
    return out;
}

}  // namespace

namespace {

// The application as it starts, with its statistics workspace and the sample dataset, at 1366 x 768; the
// panel's folder is the review corpus.
class TextPanelInTheApplication {
public:
    TextPanelInTheApplication() {
        window.connectDelegate(delegate);
        addStatisticsWorkspace(window.modulePage(QStringLiteral("statistical_inference")));
        window.resize(1366, 768);
        window.show();
        delegate.applicationDidFinishLaunching();
        pane = textPane(window);
        pane->controller().services().chooseFolder = [] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, kPositiveReviews.parent_path().string()};
        };
    }
    QPushButton* button(const char* name) const { return qobject_cast<QPushButton*>(pane->control(name)); }

    VozazovStatAppDelegate delegate;
    MainWindow window;
    TextProcessPane* pane = nullptr;
};

}  // namespace

// Each run of the panel ends with its own one alert: the dataset it hands to the workspace is not
// announced a second time ("Data loaded." followed every run). A dataset loaded in the workspace still is.
TEST_F(TextPanel, OneRunShowsOneAlert) {
    TextPanelInTheApplication app;
    ASSERT_TRUE(alerts().contains(shellmsg::kDataLoaded));
    app.button("directoryButton")->click();
    const struct {
        const char* button;
        const char* model;
        const char* said;
    } runs[] = {{"processDirectoryButton", nullptr, textwindow::kDataCreatedTitle},
                {"processTextButton", "String To Word Vector", textwindow::kWordVectorDoneTitle}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.button);
        if (run.model) {
            auto* models = qobject_cast<QComboBox*>(app.pane->control("textToWordAnagramsModel"));
            const int index = models->findText(QString::fromLatin1(run.model));
            ASSERT_GE(index, 0);
            models->setCurrentIndex(index);
            emit models->activated(index);
        }
        alerts().clear();
        ASSERT_TRUE(app.button(run.button)->isEnabled());
        app.button(run.button)->click();
        ASSERT_EQ(alerts().count(), 1u) << alerts().last().title;
        EXPECT_EQ(alerts().last().title, run.said);
        // The workspace holds the panel's dataset all the same.
        EXPECT_EQ(DynamicStatisticsController::getZoridInstances(), TextProcessController::getModelData());
    }
}

// The panel's status line says what the panel did: choosing the folder replaces another window's message
// (it kept the Bayes window's), and each classifier run ends with its own text and an alert (the line and
// the alerts said nothing of it).
TEST_F(TextPanel, TheStatusLineAndAnAlertMarkTheEndOfEachStep) {
    TextPanelInTheApplication app;
    const auto line = [&app] { return app.window.msgTxtFieldObj()->text().toStdString(); };
    platform::clearMessage("Bayesian network search is over");
    app.button("directoryButton")->click();
    EXPECT_EQ(line(), platform::stringWithFormat(textwindow::kFolderChosenStatus, "reviews"));
    app.button("processDirectoryButton")->click();
    auto* models = qobject_cast<QComboBox*>(app.pane->control("textToWordAnagramsModel"));
    models->setCurrentIndex(models->findText(QStringLiteral("String To Word Vector")));
    emit models->activated(models->currentIndex());
    app.button("processTextButton")->click();
    auto* dependent = qobject_cast<QComboBox*>(app.pane->control("dependentVariablePopUp"));
    dependent->setCurrentIndex(dependent->findText(QStringLiteral("__class__")));
    emit dependent->activated(dependent->currentIndex());
    auto* classifiers = qobject_cast<QComboBox*>(app.pane->control("textProcessingModel"));
    for (const char* model :
         {"Naive Bayes Multinomial", "Stochastic Gradient Descent", "Discriminative Multinomial Naive Bayes"}) {
        SCOPED_TRACE(model);
        const int index = classifiers->findText(QString::fromLatin1(model));
        ASSERT_GE(index, 0);
        classifiers->setCurrentIndex(index);
        emit classifiers->activated(index);
        platform::clearMessage("Bayesian network search is over");
        alerts().clear();
        alerts().setDefaultAnswer(0);  // "Continue" to the capability question
        ASSERT_TRUE(app.button("runClassifierButton")->isEnabled());
        app.button("runClassifierButton")->click();
        EXPECT_EQ(line(), platform::stringWithFormat(textwindow::kTextRunFinishedStatus, model));
        ASSERT_FALSE(alerts().empty());
        EXPECT_EQ(alerts().last().title, platform::stringWithFormat(textwindow::kClassifierDoneTitle, model));
    }
}

// The wheel over the options column at 1366 x 768 scrolls the column, also where a pop-up lies under the
// pointer (the stemmer went from Lovins to Porter while scrolling); a pop-up the user clicked into, which
// has the focus, turns with the wheel.
TEST_F(TextPanel, TheWheelScrollsTheOptionsAndTurnsOnlyAFocusedPopUp) {
    TextPanelInTheApplication app;
    app.button("directoryButton")->click();
    app.button("processDirectoryButton")->click();
    showTextPane(app.window, *app.pane);
    app.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window));
    auto* stemmer = qobject_cast<QComboBox*>(app.pane->control("stemmerPopUp"));
    ASSERT_TRUE(stemmer && stemmer->isVisible() && stemmer->isEnabled());
    ASSERT_EQ(stemmer->currentText(), QStringLiteral("Lovins"));
    QScrollArea* column = nullptr;
    for (QWidget* w = stemmer->parentWidget(); w && !column; w = w->parentWidget()) column = qobject_cast<QScrollArea*>(w);
    ASSERT_NE(column, nullptr);
    QScrollBar* bar = column->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the options fit without scrolling";
    const auto turn = [](QWidget* widget) {
        const QPointF inside = QRectF(widget->rect()).center();
        QWheelEvent wheel(inside, widget->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    };
    bar->setValue(0);
    turn(stemmer);
    EXPECT_EQ(stemmer->currentText(), QStringLiteral("Lovins"));
    EXPECT_GT(bar->value(), 0);

    const int scrolled = bar->value();
    stemmer->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(stemmer->hasFocus());
    turn(stemmer);
    EXPECT_NE(stemmer->currentText(), QStringLiteral("Lovins"));
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(TextPanel, EachValidationRowSendsWhatItsLabelSaysAndTheLearnersTakeTheirOwnOptions) {
    ReviewsPanel p;
    p.wordVectors();
    ASSERT_TRUE(alerts().contains(textwindow::kWordVectorDoneTitle));
    p.choose("dependentVariablePopUp", "__class__");
    p.type("pctSplitField", "60");
    const std::vector<std::string> report = {"-i", "-k", "-p first-last", "-distribution"};
    const struct {
        const char* label;
        const char* validation;
        const char* predictions;
    } rows[] = {{"Percentage split", "-split-percentage 60", "=== Predictions on test data ==="},
                {"Training set", "-no-cv", "=== Predictions on training data ==="},
                {"No validation", "-no-cv", "=== Predictions on training data ==="}};
    // Naive Bayes Multinomial reported a ten-fold cross-validation over every text, whatever the row.
    for (const char* model :
         {"Naive Bayes Multinomial", "Stochastic Gradient Descent", "Discriminative Multinomial Naive Bayes"}) {
        p.choose("textProcessingModel", model);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(model) + " / " + row.label);
            QRadioButton* radio = nullptr;
            for (auto* button : p.pane->control("validationMatrix")->findChildren<QRadioButton*>())
                if (button->text() == QString::fromUtf8(row.label)) radio = button;
            ASSERT_TRUE(radio && radio->isEnabled());
            QTest::mouseClick(radio, Qt::LeftButton);
            ASSERT_TRUE(radio->isChecked());
            alerts().clear();
            p.click("runClassifierButton");
            // The learner took its own options out of the array: the evaluation finds no option it
            // does not know, and receives the report and validation options alone.
            EXPECT_FALSE(alerts().contains("Conflicting Options Found!"));
            auto expected = report;
            expected.push_back(row.validation);
            // The split draws from a fixed seed (the panel shows none).
            if (std::string(row.label) == "Percentage split") expected.push_back("-s 1");
            EXPECT_EQ(nonEmpty(p.pane->controller().optionsWord()), expected);
            EXPECT_THAT(p.output(), ::testing::HasSubstr(row.predictions));
            EXPECT_THAT(p.output(), ::testing::Not(::testing::HasSubstr("Cross-Validation")));
            if (std::string(row.label) == "Percentage split") {
                // The same settings give the same split twice, whatever the process-wide generator holds.
                const std::string first = p.output();
                platform::random::seed(99);
                p.click("runClassifierButton");
                EXPECT_EQ(maskMeasured(p.output()), maskMeasured(first));
            }
        }
    }
}

TEST_F(TextPanel, TheNGramTokenizerGivesWordVectorsOfItsSizesAndARunWithoutWordsSaysSo) {
    ReviewsPanel p;
    // Each run's table puts the tokenizer back to its first item: every run chooses it again.
    const auto run = [&p, this](const char* min, const char* max) {
        p.choose("textToWordAnagramsModel", "String To Word Vector");
        p.choose("tokenizerPopUp", "N-Gram");
        p.type("minGramField", min);
        p.type("maxGramField", max);
        alerts().clear();
        p.click("processTextButton");
    };
    const struct {
        const char* min;
        const char* max;
    } sizes[] = {{"1", "1"}, {"1", "2"}, {"2", "2"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::string(size.min) + "-" + size.max);
        run(size.min, size.max);
        EXPECT_TRUE(alerts().contains(textwindow::kWordVectorDoneTitle));
        const auto words = ReviewsPanel::words();
        ASSERT_FALSE(words.empty());
        // Pairs of words hold a blank: none at size 1, some where the sizes reach 2.
        const long pairs = std::count_if(words.begin(), words.end(),
                                         [](const std::string& w) { return w.find(' ') != std::string::npos; });
        if (std::string(size.max) == "1") {
            EXPECT_EQ(pairs, 0);
        } else {
            EXPECT_GT(pairs, 0);
        }
    }
    const auto kept = TextProcessController::getModelData();

    // A size that is no number is refused naming its field, and nothing is replaced.
    run("x", "3");
    EXPECT_TRUE(alerts().contains("Not a Number"));
    EXPECT_THAT(alerts().last().informativeText, ::testing::HasSubstr("\"Minimum n-gram\""));
    EXPECT_FALSE(alerts().contains(textwindow::kWordVectorDoneTitle));
    EXPECT_EQ(TextProcessController::getModelData(), kept);

    // Sizes that give no n-gram at all: the run says so instead of announcing success.
    run("3", "2");
    EXPECT_TRUE(alerts().contains(textwindow::kNoWordsTitle, textwindow::kNoWordsText));
    EXPECT_FALSE(alerts().contains(textwindow::kWordVectorDoneTitle));
    EXPECT_EQ(TextProcessController::getModelData(), kept);
}

// A field of the panel that needs a number and holds "1,5" or "abc" is named in one alert and nothing runs
// (the prune rate "1,5" was read as 1 and the run went on with none); the options window's OK refuses such a
// field and stays open.
TEST_F(TextPanel, ANumberFieldThatHoldsOtherTextIsNamedAndNothingRuns) {
    ReviewsPanel p;
    p.wordVectors();
    p.choose("dependentVariablePopUp", "__class__");
    const std::string before = p.output();
    const auto notANumber = [](const std::string& label, const char* text) {
        return "The field \"" + label + "\" needs a number, written with \".\" as its decimal point: \"" + text +
               "\" is not one.";
    };
    const struct {
        const char* field;
        const char* label;
        const char* run;
    } cases[] = {
        {"pruneRateField", "Prune rate", "processTextButton"},
        {"wordToKeepField", "Words to keep", "processTextButton"},
        {"minFrequencyField", "Minimum frequency", "processTextButton"},
        {"normField", "Norm", "processTextButton"},
        {"maxGramField", "Maximum n-gram", "processTextButton"},
        {"learningRateField", "Learning rate", "runClassifierButton"},
        {"regularizationRateField", "Regularization", "runClassifierButton"},
        {"pctSplitField", "Percentage split", "runClassifierButton"},
        {"maxSelectedAttributes", "Words to select", "attributeSelectionButton"},
    };
    for (const auto& c : cases) {
        auto* field = qobject_cast<QLineEdit*>(p.pane->control(c.field));
        ASSERT_NE(field, nullptr) << c.field;
        const QString kept = field->text();
        for (const char* text : {"1,5", "abc"}) {
            SCOPED_TRACE(std::string(c.field) + " " + text);
            field->setText(QString::fromLatin1(text));
            alerts().clear();
            auto* button = qobject_cast<QPushButton*>(p.pane->control(c.run));
            ASSERT_NE(button, nullptr);
            button->setEnabled(true);
            button->click();
            ASSERT_EQ(alerts().count(), 1u) << alerts().last().title;
            EXPECT_EQ(alerts().last().title, "Not a Number");
            EXPECT_EQ(alerts().last().informativeText, notANumber(c.label, text));
            EXPECT_EQ(p.output(), before);
        }
        field->setText(kept);
    }

    p.click("wordsSelectionOptions");
    TextOptionsWindow* options = p.pane->textOptionsController();
    ASSERT_TRUE(options && options->isVisible());
    auto* nodes = qobject_cast<QLineEdit*>(options->optionWidget("nonImprovingNodes"));
    ASSERT_TRUE(nodes && nodes->isEnabled());
    int posts = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, textwindow::kTextModelsNotification, [&](const platform::Notification&) { ++posts; });
    for (const char* text : {"1,5", "abc"}) {
        nodes->setText(QString::fromLatin1(text));
        alerts().clear();
        options->okButton()->click();
        ASSERT_EQ(alerts().count(), 1u) << text;
        EXPECT_EQ(alerts().last().informativeText, notANumber("Non improving nodes", text));
        EXPECT_TRUE(options->isVisible()) << text;
        EXPECT_EQ(posts, 0) << text;
    }
    nodes->setText(QStringLiteral(" 5 "));
    options->okButton()->click();
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(posts, 1);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// One run at a time: Analyze & Mine Text pressed again while a word-vector run goes on (at its first poll of
// the stop button, where a click waiting its turn is delivered) starts nothing. The run and set-up controls
// are disabled meanwhile, and after the one run they show the panel's state.
TEST_F(TextPanel, ARunPressedAgainWhileItRunsStartsNothing) {
    ReviewsPanel p;
    p.choose("textToWordAnagramsModel", "String To Word Vector");
    auto* run = qobject_cast<QPushButton*>(p.pane->control("processTextButton"));
    const char* names[] = {"processTextButton", "textToWordAnagramsModel", "wordToKeepField",
                           "clearEditButton", "dependentVariablePopUp"};
    std::vector<QWidget*> controls;
    for (const char* name : names) controls.push_back(p.pane->control(name));
    const auto status = std::make_shared<norvatek::testing::StatusCounted>("is running");
    const auto previous = platform::setStatusHandler(status);
    {
        norvatek::testing::PressedAgain again(
            norvatek::testing::PressedAgain::At::FirstPoll, [run] { run->click(); }, controls);
        EXPECT_EQ(again.enabledNow(), std::vector<bool>(controls.size(), true));
        run->click();
        EXPECT_TRUE(again.pressed());
        EXPECT_EQ(again.enabledWhileRunning(), std::vector<bool>(controls.size(), false));
    }
    platform::setStatusHandler(previous);
    EXPECT_EQ(status->times, 1);
    for (const char* name : names)
        EXPECT_EQ(p.pane->control(name)->isEnabled(), p.pane->controller().control(name).enabled) << name;
    EXPECT_FALSE(run->isEnabled());  // a word-vector run leaves its button off
}

// A stopped word selection is a stop: Stop, confirmed while the selection searches, ends it with the status
// line saying so and no alert (the selection driver ended the stopped search itself, and the panel went on to
// "Attribute Selection Error" and "Attribute Selection has Failed" under a blank line). A finished selection
// leaves a blank status line and no alert.
TEST_F(TextPanel, AStoppedWordSelectionIsAStop) {
    ReviewsPanel p;
    p.wordVectors();
    p.click("wordsSelectionOptions");
    p.pane->textOptionsController()->okButton()->click();
    alerts().clear();
    const auto previous = platform::setResponsivenessHook([] { platform::requestStop(); });
    p.click("attributeSelectionButton");
    platform::setResponsivenessHook(previous);
    EXPECT_TRUE(alerts().empty()) << alerts().last().title;
    EXPECT_EQ(platform::currentStatusMessage(), textwindow::kTextRunStoppedStatus);

    p.click("attributeSelectionButton");
    EXPECT_TRUE(alerts().empty()) << alerts().last().title;
    // A finished selection says so (the line was left blank).
    EXPECT_EQ(platform::currentStatusMessage(),
              platform::stringWithFormat(textwindow::kTextRunFinishedStatus, textwindow::kWordSelection));
    EXPECT_THAT(p.output(), ::testing::HasSubstr("%Attribute Selection Results"));
}

// A table of words and their frequencies by class (Naive Bayes Multinomial Text) keeps its columns: a long
// word pushed its numbers past the next tab, under another class's heading. Every cell of a column starts
// where the column does, on every row, past the widest cell before it.
TEST_F(TextPanel, ATableOfWordsKeepsItsColumns) {
    TextPanelInTheApplication app;
    showTextPane(app.window, *app.pane);
    for (const char* name : {"directoryButton", "processDirectoryButton"}) app.button(name)->click();
    auto* models = qobject_cast<QComboBox*>(app.pane->control("textToWordAnagramsModel"));
    models->setCurrentIndex(models->findText(QStringLiteral("Naive Bayes Multinomial Text")));
    emit models->activated(models->currentIndex());
    app.button("processTextButton")->click();
    QTextDocument* document = app.pane->fileEditView()->document();
    const auto startOf = [&](const QTextBlock& block, int position) {
        document->documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineForTextPosition(position);
        EXPECT_TRUE(line.isValid()) << block.text().toStdString();
        return line.isValid() ? line.cursorToX(position) : 0.0;
    };
    QTextBlock block = document->begin();
    while (block.isValid() && !block.text().startsWith(QStringLiteral("The frequency of a word given the class")))
        block = block.next();
    ASSERT_TRUE(block.isValid()) << document->toPlainText().toStdString();
    while (block.isValid() && !block.text().contains(QLatin1Char('\t'))) block = block.next();
    std::vector<qreal> columns;
    int rows = 0;
    qreal longest = 0;
    for (; block.isValid() && block.text().contains(QLatin1Char('\t')); block = block.next()) {
        const QString text = block.text();
        std::vector<int> tabs;
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == QLatin1Char('\t')) tabs.push_back(i);
        if (columns.empty())
            for (const int tab : tabs) columns.push_back(startOf(block, tab + 1));
        ++rows;
        longest = std::max(longest, startOf(block, static_cast<int>(text.indexOf(QLatin1Char('\t')))));
        for (std::size_t i = 0; i < tabs.size() && i < columns.size(); ++i) {
            EXPECT_NEAR(startOf(block, tabs[i] + 1), columns[i], 1.0) << text.toStdString() << ", column " << i + 1;
            EXPECT_LT(startOf(block, tabs[i]), columns[i]) << text.toStdString() << ", column " << i + 1;
        }
    }
    EXPECT_GT(rows, 50);
    EXPECT_GT(longest, 80.0) << "a word long enough to pass the first of the default stops, 80 px apart";
}

// After Sentiment Analysis the classifiers and the word selection are offered, but its texts are no words
// yet: Run Classifier and Select Words/N-Grams each end in one alert that names the step to take first (they
// were refused as "the attribute "text" is a string attribute"). After String To Word Vector they run.
TEST_F(TextPanel, AfterSentimentAnalysisTheWordRunsNameTheStepFirst) {
    ReviewsPanel p;
    p.choose("textToWordAnagramsModel", "Sentiment Analysis");
    p.click("processTextButton");
    p.choose("textProcessingModel", "Naive Bayes Multinomial");
    p.click("wordsSelectionOptions");
    p.pane->textOptionsController()->okButton()->click();
    const struct {
        const char* button;
        const char* text;
    } runs[] = {{"runClassifierButton", textwindow::kClassifyWordVectorsFirstText},
                {"attributeSelectionButton", textwindow::kSelectWordVectorsFirstText}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.button);
        alerts().clear();
        p.click(run.button);
        ASSERT_EQ(alerts().count(), 1u) << alerts().last().title;
        EXPECT_EQ(alerts().last().title, textwindow::kWordVectorsFirstTitle);
        EXPECT_EQ(alerts().last().informativeText, run.text);
    }

    p.wordVectors();
    p.click("wordsSelectionOptions");
    p.pane->textOptionsController()->okButton()->click();
    alerts().clear();
    p.click("attributeSelectionButton");
    EXPECT_TRUE(alerts().empty()) << alerts().last().title;
    EXPECT_THAT(p.output(), ::testing::HasSubstr("%Attribute Selection Results"));
}

TEST_F(TextPanel, ARankerWithTheDefaultThresholdReportsNoThreshold) {
    ReviewsPanel p;
    p.wordVectors();
    p.choose("dependentVariablePopUp", "__class__");
    p.click("wordsSelectionOptions");
    TextOptionsWindow* options = p.pane->textOptionsController();
    ASSERT_TRUE(options && options->isVisible());
    const int index = options->evaluatorModel()->findText(QStringLiteral("Info Gain Attribute"));
    ASSERT_GE(index, 0);
    options->evaluatorModel()->setCurrentIndex(index);
    emit options->evaluatorModel()->activated(index);
    ASSERT_EQ(options->searchAlgorithm()->currentText(), QStringLiteral("Ranker"));
    options->okButton()->click();
    p.click("attributeSelectionButton");
    const std::string report = p.output();
    EXPECT_THAT(report, ::testing::HasSubstr("Attribute ranking."));
    EXPECT_THAT(report, ::testing::Not(::testing::HasSubstr("Threshold for discarding attributes")));
}

// The word cloud of a valence run is in view whole in the window as it opens, at 1366 x 768 and at 1400 x 900,
// round or square: every word of it lies within the part of the cloud canvas the panel shows (it was a
// 70 px strip at the foot of the panel until the splitters were dragged), and the window stays within the
// screen.
TEST_F(TextPanel, TheWordCloudOfARunIsInViewWhole) {
    for (const QSize screen : {QSize(1366, 768), QSize(1400, 900)}) {
        SCOPED_TRACE(std::to_string(screen.width()) + " x " + std::to_string(screen.height()));
        alerts().clear();
        TextPanelInTheApplication app;
        app.window.resize(screen);
        app.pane->controller().services().chooseFolder = [] {
            return OpenPanelResult{OpenPanelResult::Outcome::Chosen, kPositiveReviews.string()};
        };
        showTextPane(app.window, *app.pane);
        app.pane->chooseFileFormat()->button(2)->click();
        ASSERT_TRUE(alerts().contains(textwindow::kValenceCompletedTitle));
        auto* shape = qobject_cast<QComboBox*>(app.pane->control("textCloudViewModel"));
        for (const char* title : {"Circular", "Rectangular"}) {
            SCOPED_TRACE(title);
            if (shape->currentText() != QLatin1String(title)) {
                shape->setCurrentIndex(shape->findText(QLatin1String(title)));
                emit shape->activated(shape->currentIndex());
            }
            QTest::qWait(100);
            TextCloudViews& clouds = *app.pane->cloudViews();
            const WordCloud* cloud = clouds.lastWordCloud();
            ASSERT_NE(cloud, nullptr);
            ASSERT_FALSE(cloud->placedWords().empty());
            EXPECT_TRUE(clouds.tagsViewer()->isVisible());
            const QRect inView = clouds.tagsViewer()->visibleRegion().boundingRect();
            for (const auto& word : cloud->placedWords()) {
                const ATPoint p = word->getPosition();
                const ATSize d = word->getDimension();
                EXPECT_TRUE(QRectF(inView).contains(QRectF(p.x, p.y, d.width, d.height)))
                    << word->getWord() << " at " << p.x << ", " << p.y << "; in view " << inView.width()
                    << " x " << inView.height() << " from " << inView.x() << ", " << inView.y();
            }
            EXPECT_LE(app.window.width(), screen.width());
            EXPECT_LE(app.window.height(), screen.height());
            saveScreenshot(app.window, ("norvatek-text-panel-cloud-" + std::string(title) + "-" +
                                        std::to_string(screen.width()) + "x" + std::to_string(screen.height()) +
                                        ".png")
                                           .c_str());
        }
    }
}
