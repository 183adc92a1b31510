// The segmentation tab in the main window: the sample dataset fills the variable browser, the general
// mixture model is set up and run from the options pane, and its files and segment tables are those of
// the library run alone; pictures of the pane and the options pane are saved for a person to look at.

#include "PressedAgain.h"
#include "Readability.h"
#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/segment/FiniteMixPreferencesPane.h"
#include "app/segment/SegmentationWindows.h"
#include "app/shell/MainWindow.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/DateFormat.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"
#include "segmentation/mixlib/MixLib.h"
#include "segmentwindows/Messages.h"
#include "segmentwindows/SegmentationResults.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QBarSeries>
#include <QBarSet>
#include <QScatterSeries>
#include <QLegend>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolTip>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace norvatek;
using norvatek::testing::saveScreenshot;
namespace fs = std::filesystem;
namespace msg = segmentwinmsg;

namespace {

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The application as runApplication builds it, without the event loop, with the sample dataset loaded.
// Records the status line's messages and passes them on to the main window's.
struct StatusRecorder : platform::StatusHandler {
    explicit StatusRecorder(std::shared_ptr<platform::StatusHandler> next) : next(std::move(next)) {}
    void setMessage(std::string_view text) override {
        messages.emplace_back(text);
        if (next) next->setMessage(text);
    }
    void clearMessage(std::string_view text) override {
        messages.emplace_back(text);
        if (next) next->clearMessage(text);
    }
    void startProgress() override {
        if (next) next->startProgress();
    }
    void stopProgress() override {
        if (next) next->stopProgress();
    }
    std::shared_ptr<platform::StatusHandler> next;
    std::vector<std::string> messages;
};

// The workbench's clock: 5 March 2014, noon UTC.
constexpr double kClock = 1394020800.0;

// The clock's day as the application writes it in the names of its files: the local day, so "5-Mar-14" in
// most zones but the 6th where noon UTC is already the next day.
std::string clockDay() {
    return platform::DateFormatter("d-MMM-yy").format(kClock);
}

struct SegmentWorkbench {
    VozazovStatAppDelegate delegate;
    MainWindow window;
    SegmentationPane* pane = nullptr;
    int finished = 0;

    SegmentWorkbench() {
        window.connectDelegate(delegate);
        addStatisticsWorkspace(window.modulePage(QStringLiteral("statistical_inference")));
        pane = window.modulePage(QStringLiteral("segmentation"))->findChild<SegmentationPane*>();
        if (pane) pane->mixModelPane()->controller().setClock([] { return kClock; });
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kSegmentationDidFinishNotification, [this](const platform::Notification&) { ++finished; });
        window.show();
        delegate.applicationDidFinishLaunching();
        QCoreApplication::processEvents();
        status = std::make_shared<StatusRecorder>(nullptr);
        status->next = platform::setStatusHandler(status);
    }
    ~SegmentWorkbench() {
        platform::setStatusHandler(status->next);
        platform::NotificationCenter::defaultCenter().removeObserver(this);
    }
    std::shared_ptr<StatusRecorder> status;

    QStringList browserRows() const {
        QStringList rows;
        for (int r = 0; r < pane->variablesBrowser()->count(); ++r) rows << pane->variablesBrowser()->item(r)->text();
        return rows;
    }
    // Selects these rows of the variable browser, as clicks with the command key would.
    void choose(const QStringList& names) {
        QListWidget* browser = pane->variablesBrowser();
        browser->clearSelection();
        for (int r = 0; r < browser->count(); ++r)
            if (names.contains(browser->item(r)->text())) browser->item(r)->setSelected(true);
    }
    // The general mixture model set up, defaults with cluster counts 2 and 3, OK.
    void setUpGeneralMixture() {
        pane->modelSelection()->button(1)->click();
        pane->setupModelButton()->click();
        MixLibOptionsPane* options = pane->mixModelPane();
        options->defaultButton()->click();
        options->stepper(QStringLiteral("numberClusterText"))->setValue(2);
        options->stepper(QStringLiteral("cluster1Text"))->setValue(2);
        options->stepper(QStringLiteral("cluster2Text"))->setValue(3);
        options->okButton()->click();
    }
    fs::path home() const { return platform::applicationHomeFolder(); }
};

using SegmentationWindowsTest = norvatek::testing::ShellTest;

TEST_F(SegmentationWindowsTest, TheGeneralMixtureModelRunsFromTheTabOnTheSampleDataset) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    // Every variable but "Observation", sorted, all chosen.
    EXPECT_EQ(app.browserRows(), QStringList({"After", "Age", "Before", "Group", "Height", "Income", "Sex",
                                              "Status", "Time", "Visits", "Weight"}));
    EXPECT_EQ(app.pane->variablesBrowser()->selectedItems().size(), 11);
    EXPECT_FALSE(app.pane->mixModelPane()->okButton()->isEnabled());

    app.choose({"Height", "Weight", "Income"});
    alerts().clear();
    app.pane->modelSelection()->button(1)->click();
    app.pane->setupModelButton()->click();
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_EQ(alerts().last().title, msg::kSettingUpPreferences);
    EXPECT_TRUE(app.pane->mixModelPane()->okButton()->isEnabled());
    EXPECT_TRUE(app.pane->controller().mixModelSectionEnabled());
    EXPECT_FALSE(app.pane->controller().preferencesSectionEnabled());
    EXPECT_EQ(app.pane->sections()->currentWidget(), app.pane->mixModelPane());

    app.setUpGeneralMixture();
    EXPECT_TRUE(alerts().contains(msg::kOptionsSet, msg::kOptionsSetText));
    QPushButton* run = app.pane->mixModelPane()->runMixButton();
    ASSERT_TRUE(run->isEnabled());
    alerts().clear();
    run->click();  // "Ok" at "Running Segmentation Model"
    EXPECT_TRUE(alerts().contains(msg::kCompleted, msg::kCompletedText));
    EXPECT_EQ(app.finished, 1);
    EXPECT_EQ(platform::currentStatusMessage(), msg::kCompletedStatus);

    const fs::path data = app.home() / ("MixModel" + clockDay() + ".dat");
    const std::string dataText = fileText(data);
    EXPECT_EQ(std::count(dataText.begin(), dataText.end(), '\n'), 200);
    EXPECT_EQ(dataText.substr(0, dataText.find('\n') + 1), "178.0 20.6 90.1\r\n");  // Height, Income, Weight
    const std::string keys = fileText(app.home() / ("MixModel" + clockDay() + ".keys"));
    EXPECT_EQ(keys.substr(0, keys.find('\n') + 1),
              "Observation Group Sex Age Height Weight Income Before After Time Status Visits Segment\r\n");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '\n'), 201);

    // Per segment the averages of Height, Income and Weight and the share n_k / n, grouped from the keys
    // file as written (the library seeds its generator from the clock, so the segments differ run by run
    // and the expected values come from the file of this run).
    std::istringstream lines(keys);
    std::string line;
    std::getline(lines, line);
    std::map<int, std::vector<double>> sums;  // segment -> Height, Income, Weight sums, count
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::vector<double> row;
        for (double v; cells >> v;) row.push_back(v);
        ASSERT_EQ(row.size(), 13u) << line;
        auto& sum = sums.try_emplace(static_cast<int>(row[12]), 4, 0.0).first->second;
        sum[0] += row[4], sum[1] += row[6], sum[2] += row[5], sum[3] += 1;
    }
    const auto averages = MixLibOptionsController::getAverageSegments();
    ASSERT_NE(averages, nullptr);
    ASSERT_EQ(averages->size(), sums.size());
    ASSERT_GE(averages->size(), 2u);
    for (const auto& [segment, sum] : sums) {
        const auto& row = (*averages)[static_cast<std::size_t>(segment - 1)];
        ASSERT_EQ(row.size(), 5u);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(row[j], sum[j] / sum[3], 1e-12) << segment;
        EXPECT_NEAR(row[3], sum[3] / 200.0, 1e-12) << segment;
        EXPECT_EQ(row[4], segment);
    }

    // The library run alone on the same keyword file writes the same set of result files.
    const fs::path alone = app.home().parent_path() / "alone";
    fs::create_directories(alone);
    fs::copy_file(app.home() / ("modelData" + clockDay() + ".mxl"),
                  alone / ("modelData" + clockDay() + ".mxl"));
    MixLib library;
    library.setQuietMode(true);
    library.openModelFile((alone / ("modelData" + clockDay() + ".mxl")).string());
    EXPECT_EQ(library.xmodmix.size(), 200u);
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(alone)) {
        EXPECT_TRUE(fs::exists(app.home() / entry.path().filename())) << entry.path().filename();
        ++compared;
    }
    EXPECT_GT(compared, 10);

    // The pane shows the run: its non-empty files, a segment choice per segment, a slice per proportion.
    EXPECT_GT(app.pane->outputTable()->count(), 0);
    EXPECT_EQ(app.window.findChild<QComboBox*>(QStringLiteral("segmentSelectButton"))->count(),
              static_cast<int>(averages->size()));
    auto* pie = qobject_cast<QPieSeries*>(app.pane->chartView(0)->chart()->series().front());
    ASSERT_EQ(pie->count(), static_cast<int>(averages->size()));
    for (int s = 0; s < pie->count(); ++s) EXPECT_EQ(pie->slices()[s]->value(), (*averages)[static_cast<std::size_t>(s)][3]);
    EXPECT_FALSE(app.pane->outputTable()
                     ->findItems(QString::fromStdString("MixModel" + clockDay() + ".keys"), Qt::MatchExactly)
                     .isEmpty());
}

TEST_F(SegmentationWindowsTest, EveryCriterionOfThePopUpGivesSegments) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    app.choose({"Height", "Weight", "Income"});
    for (const char* criterion : {"ICL", "NEC"}) {
        app.setUpGeneralMixture();
        auto* popUp = app.pane->mixModelPane()->findChild<QComboBox*>(QStringLiteral("criterion1"));
        ASSERT_NE(popUp, nullptr);
        const int index = popUp->findText(QString::fromLatin1(criterion));
        ASSERT_GE(index, 0) << criterion;
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
        app.pane->mixModelPane()->okButton()->click();
        EXPECT_NE(fileText(app.home() / ("modelData" + clockDay() + ".mxl"))
                      .find(std::string("ListCriterion\n") + criterion),
                  std::string::npos)
            << criterion;
        alerts().clear();
        app.pane->mixModelPane()->runMixButton()->click();
        EXPECT_FALSE(alerts().contains("General Mixed Model Error!")) << criterion;
        EXPECT_TRUE(alerts().contains(msg::kCompleted, msg::kCompletedText)) << criterion;
        // The segments in the keys file are the criterion's own clusters, line by line.
        std::istringstream labels(fileText(app.home() / (std::string("ZoridGM") + criterion + "label.txt")));
        std::istringstream keys(fileText(app.home() / ("MixModel" + clockDay() + ".keys")));
        std::string line;
        std::getline(keys, line);
        int rows = 0;
        for (int label = 0; labels >> label; ++rows) {
            ASSERT_TRUE(std::getline(keys, line)) << criterion;
            EXPECT_EQ(line.substr(line.rfind(' ') + 1), std::to_string(label) + "\r") << criterion << " " << rows;
        }
        EXPECT_EQ(rows, 200) << criterion;
    }
}

TEST_F(SegmentationWindowsTest, ARunThatIsCancelledOrStoppedChangesNothingAndThePaneStaysUsable) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    app.choose({"Height", "Weight", "Income"});
    app.setUpGeneralMixture();
    QPushButton* run = app.pane->mixModelPane()->runMixButton();

    alerts().scriptAnswer(1);  // "Cancel" at "Running Segmentation Model"
    run->click();
    EXPECT_EQ(app.finished, 0);
    EXPECT_FALSE(fs::exists(app.home() / ("MixModel" + clockDay() + ".keys")));

    platform::setResponsivenessHook([] { platform::requestStop(); });
    run->click();
    platform::setResponsivenessHook({});
    EXPECT_EQ(platform::currentStatusMessage(), msg::kStopped);
    EXPECT_EQ(app.finished, 0);
    EXPECT_TRUE(run->isEnabled());

    run->click();
    EXPECT_EQ(app.finished, 1);
    EXPECT_TRUE(alerts().contains(msg::kCompleted));
}

// The general mixture set up by hand: "First number of clusters" typed and left with Tab moves its
// stepper, OK writes that number and the run fits that many clusters (the field showed 3 while the
// stepper, the keyword file and the fit kept 2). Each count's stepper shows its field's number ("Cluster
// counts tried" showed 1 beside a stepper at 0); a number out of the range is refused in the field, which
// says its range.
TEST_F(SegmentationWindowsTest, ATypedClusterCountIsTheOneUsed) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    app.choose({"Height", "Weight", "Income"});
    app.pane->modelSelection()->button(1)->click();
    app.pane->setupModelButton()->click();
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("segmentation")));
    MixLibOptionsPane* options = app.pane->mixModelPane();
    ASSERT_EQ(app.pane->sections()->currentWidget(), options);
    app.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app.window));
    const auto field = [options](const char* name) { return options->findChild<QLineEdit*>(name); };
    for (const auto& count : MixLibOptionsController::countControls()) {
        if (field(count.field)->text().isEmpty()) continue;
        EXPECT_EQ(QString::number(options->stepper(count.field)->value()), field(count.field)->text()) << count.field;
    }

    // Typed and left: the stepper follows; the stepper moved: the field follows.
    QLineEdit* first = field("cluster1Text");
    ASSERT_EQ(first->text(), QStringLiteral("2"));
    first->setFocus();
    first->selectAll();
    QTest::keyClicks(first, "3");
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(options->stepper(QStringLiteral("cluster1Text"))->value(), 3);
    options->stepper(QStringLiteral("cluster1Text"))->stepUp();
    EXPECT_EQ(first->text(), QStringLiteral("4"));
    options->stepper(QStringLiteral("cluster1Text"))->stepDown();
    EXPECT_EQ(first->text(), QStringLiteral("3"));

    // Beyond the range the keystroke is refused; below it the field, once left, shows the count again.
    QLineEdit* tried = field("numberClusterText");
    tried->setFocus();
    tried->selectAll();
    QTest::keyClicks(tried, "7");
    EXPECT_EQ(tried->text(), QStringLiteral("1"));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("A whole number from 1 to 3"));
    QToolTip::hideText();
    tried->selectAll();
    QTest::keyClicks(tried, "0");
    QTest::keyClick(tried, Qt::Key_Tab);
    EXPECT_EQ(tried->text(), QStringLiteral("1"));
    EXPECT_EQ(options->stepper(QStringLiteral("numberClusterText"))->value(), 1);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("A whole number from 1 to 3"));

    alerts().clear();
    options->okButton()->click();
    ASSERT_TRUE(alerts().contains(msg::kOptionsSet, msg::kOptionsSetText));
    EXPECT_NE(
        fileText(app.home() / ("modelData" + clockDay() + ".mxl")).find("NbNbCluster\n1\nListNbCluster\n3\n"),
        std::string::npos);
    options->runMixButton()->click();
    ASSERT_EQ(app.finished, 1);
    const auto averages = MixLibOptionsController::getAverageSegments();
    ASSERT_NE(averages, nullptr);
    EXPECT_EQ(averages->size(), 3u);
}

TEST_F(SegmentationWindowsTest, WithoutDataTheOptionsRefuseToBeSet) {
    VozazovStatAppDelegate delegate;
    MainWindow window;
    auto* pane = window.modulePage(QStringLiteral("segmentation"))->findChild<SegmentationPane*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->setupModelButton()->isEnabled());
    // The section opened by hand: OK before any data has no variables to segment.
    pane->mixModelPane()->setSectionEnabled(true);
    pane->mixModelPane()->okButton()->click();
    EXPECT_TRUE(alerts().contains(msg::kTooFewVariables, msg::kTooFewVariablesText));
    EXPECT_FALSE(pane->mixModelPane()->runMixButton()->isEnabled());
}

// ---- Finite mixture --------------------------------------------------------------------------------------

// Whether a widget shows its control enabled: a column of buttons by its buttons.
bool shownEnabled(QWidget* widget) {
    const auto buttons = widget->findChildren<QAbstractButton*>();
    if (!qobject_cast<QAbstractButton*>(widget) && !buttons.isEmpty()) return buttons.front()->isEnabled();
    return widget->isEnabled();
}

// The row a column of buttons shows checked, -1 for none.
int checkedRow(QWidget* widget) {
    const auto buttons = widget->findChildren<QAbstractButton*>();
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked()) return i;
    return -1;
}

TEST_F(SegmentationWindowsTest, TheFiniteMixturePreferencesFollowTheAnalysis) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    app.pane->modelSelection()->button(0)->click();
    app.pane->setupModelButton()->click();
    FiniteMixPreferencesPane* prefs = app.pane->preferencesPane();
    EXPECT_EQ(app.pane->sections()->currentWidget(), prefs);
    EXPECT_TRUE(prefs->widgetNamed(QStringLiteral("okButton"))->isEnabled());
    EXPECT_EQ(qobject_cast<QLineEdit*>(prefs->widgetNamed(QStringLiteral("entitiesText")))->text(), "200");

    // Tabs that open, in the order Setup, Starting Methods, Covariance & Output, Bootstrap & Error,
    // Extra Options.
    const char* openTabs[] = {"10100", "10110", "11100", "11111", "10100", "10100", "10000"};
    QTabBar* bar = prefs->tabView()->tabBar();
    QWidget* setupRows = prefs->widgetNamed(QStringLiteral("setupMatrix"));
    for (int analysis = 0; analysis < 7; ++analysis) {
        SCOPED_TRACE(analysis);
        setupRows->findChildren<QRadioButton*>()[analysis]->click();
        for (const WidgetStateRow& row : widgetStateTable())
            for (const std::string& name : row.controls) {
                QWidget* widget = prefs->widgetNamed(QString::fromStdString(name));
                ASSERT_NE(widget, nullptr) << name;
                std::stringstream parts(row.cells[static_cast<std::size_t>(analysis)]);
                for (std::string part; std::getline(parts, part, ',');) {
                    part.erase(0, part.find_first_not_of(' '));
                    if (part == "E" || part == "D") {
                        EXPECT_EQ(shownEnabled(widget), part == "E") << name;
                    } else if (part.rfind("row ", 0) == 0) {
                        EXPECT_EQ(checkedRow(widget), std::stoi(part.substr(4))) << name;
                    } else if (part == "none" || part == "off") {
                        EXPECT_EQ(checkedRow(widget), -1) << name;
                    } else if (part == "first item" || part == "no item") {
                        EXPECT_EQ(qobject_cast<QComboBox*>(widget)->currentIndex(), part == "first item" ? 0 : -1) << name;
                    }
                }
            }
        std::string opened;
        for (int tab = 0; tab < bar->count(); ++tab) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            opened += prefs->tabView()->currentIndex() == tab ? '1' : '0';
            prefs->tabView()->selectTabViewItem(prefs->tabPage(kSetupTab));
        }
        EXPECT_EQ(opened, openTabs[analysis]);
    }

    // The K-means stepper of either tab moves both fields.
    auto* kmeans = qobject_cast<QSpinBox*>(prefs->widgetNamed(QStringLiteral("kmeansText")));
    auto* bootstrapKMeans = qobject_cast<QSpinBox*>(prefs->widgetNamed(QStringLiteral("bootstrapKMText")));
    kmeans->stepUp();
    EXPECT_EQ(bootstrapKMeans->value(), 11);
    bootstrapKMeans->setValue(25);
    EXPECT_EQ(kmeans->value(), 25);
    EXPECT_EQ(prefs->controller().kmeansText.text, "25");
    EXPECT_EQ(prefs->controller().bootstrapKMText.text, "25");
}

TEST_F(SegmentationWindowsTest, AFailedFiniteMixtureSetUpStartsOverAndTheWindowStays) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    app.pane->modelSelection()->button(0)->click();
    app.pane->setupModelButton()->click();
    FiniteMixPreferencesPane* prefs = app.pane->preferencesPane();
    prefs->widgetNamed(QStringLiteral("setupMatrix"))->findChildren<QRadioButton*>()[1]->click();
    alerts().clear();
    alerts().scriptAnswer(0);  // "Cancel" at "Select BootStrapping or Standard Error/Simple Analysis"
    alerts().scriptAnswer(0);  // "Ok" at "Setup Failed..."
    qobject_cast<QPushButton*>(prefs->widgetNamed(QStringLiteral("okButton")))->click();
    ASSERT_EQ(alerts().count(), 2u);
    EXPECT_EQ(alerts().last().title, msg::kSetupFailed);
    EXPECT_TRUE(app.window.isVisible());
    EXPECT_EQ(checkedRow(prefs->widgetNamed(QStringLiteral("setupMatrix"))), 2);
    EXPECT_TRUE(prefs->widgetNamed(QStringLiteral("okButton"))->isEnabled());
}

// The sample dataset's Height, Weight and Income, the finite mixture set up with g = 3, unrestricted
// covariances and automatic starts (the defaults), OK.
void setUpFiniteMixture(SegmentWorkbench& app) {
    app.choose({"Height", "Weight", "Income"});
    app.pane->modelSelection()->button(0)->click();
    app.pane->setupModelButton()->click();
    FiniteMixPreferencesPane* prefs = app.pane->preferencesPane();
    qobject_cast<QPushButton*>(prefs->widgetNamed(QStringLiteral("defaultButton")))->click();
    qobject_cast<QPushButton*>(prefs->widgetNamed(QStringLiteral("okButton")))->click();
}

QPushButton* finiteMixtureRun(SegmentWorkbench& app) {
    return qobject_cast<QPushButton*>(app.pane->preferencesPane()->widgetNamed(QStringLiteral("runPreferencesButton")));
}

// A typed number of the finite-mixture preferences that holds "1,5" or "abc" is named in one alert and the
// set-up is not taken, so nothing can run with 0 or with its leading digits; blanks around a number are no
// fault.
TEST_F(SegmentationWindowsTest, APreferenceThatHoldsNoNumberIsNamedAndTheSetUpIsNotTaken) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    app.choose({"Height", "Weight", "Income"});
    app.pane->modelSelection()->button(0)->click();
    app.pane->setupModelButton()->click();
    FiniteMixPreferencesPane* prefs = app.pane->preferencesPane();
    qobject_cast<QPushButton*>(prefs->widgetNamed(QStringLiteral("defaultButton")))->click();
    auto* ok = qobject_cast<QPushButton*>(prefs->widgetNamed(QStringLiteral("okButton")));
    const struct {
        const char* field;
        const char* label;
    } fields[] = {{"betaFlexibleSorText", msg::kFlexibleBetaField},
                  {"startToleranceText", msg::kStartToleranceField},
                  {"finalToleranceText", msg::kFinalToleranceField}};
    for (const auto& f : fields) {
        auto* edit = qobject_cast<QLineEdit*>(prefs->widgetNamed(QString::fromLatin1(f.field)));
        ASSERT_NE(edit, nullptr) << f.field;
        const QString kept = edit->text();
        for (const char* text : {"1,5", "abc"}) {
            SCOPED_TRACE(std::string(f.field) + " " + text);
            edit->setText(QString::fromLatin1(text));
            alerts().clear();
            ok->click();
            ASSERT_EQ(alerts().count(), 1u) << alerts().last().title;
            EXPECT_EQ(alerts().last().title, "Not a Number");
            EXPECT_EQ(alerts().last().informativeText,
                      std::string("The field \"") + f.label +
                          "\" needs a number, written with \".\" as its decimal point: \"" + text + "\" is not one.");
            EXPECT_FALSE(finiteMixtureRun(app)->isEnabled());
            EXPECT_TRUE(ok->isEnabled());
        }
        edit->setText(QStringLiteral(" ") + kept + QStringLiteral(" "));
    }
    alerts().clear();
    ok->click();
    EXPECT_FALSE(alerts().contains("Not a Number"));
    EXPECT_TRUE(finiteMixtureRun(app)->isEnabled());
}

// The option sections count the variables chosen in the browser as the choice changes: after a variable was
// dropped both said the count of the load until their OK.
TEST_F(SegmentationWindowsTest, TheOptionSectionsCountTheChosenVariablesBeforeTheirOk) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    const QStringList rows = app.browserRows();
    ASSERT_GE(rows.size(), 3);
    const auto shown = [&app] {
        QStringList counts;
        for (QWidget* section : {static_cast<QWidget*>(app.pane->preferencesPane()),
                                 static_cast<QWidget*>(app.pane->mixModelPane())}) {
            auto* field = section->findChild<QLineEdit*>(QStringLiteral("variablesText"));
            counts << (field ? field->text() : QStringLiteral("none"));
        }
        return counts;
    };
    const QString all = QString::number(rows.size());
    EXPECT_EQ(shown(), (QStringList{all, all}));
    app.choose(rows.mid(1));
    const QString fewer = QString::number(rows.size() - 1);
    EXPECT_EQ(shown(), (QStringList{fewer, fewer}));
    for (const int model : {0, 1}) {
        app.pane->modelSelection()->button(model)->click();
        app.pane->setupModelButton()->click();
        EXPECT_EQ(shown(), (QStringList{fewer, fewer})) << model;
    }
}

TEST_F(SegmentationWindowsTest, TheFiniteMixtureRunsFromTheTabOnTheSampleDataset) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    setUpFiniteMixture(app);
    EXPECT_TRUE(alerts().contains(msg::kOptionsSet, msg::kOptionsSetText));
    EXPECT_EQ(app.pane->preferencesPane()->controller().variablesText.text, "3");
    QPushButton* run = finiteMixtureRun(app);
    ASSERT_TRUE(run->isEnabled());
    alerts().clear();
    run->click();  // "Ok" at "Running Segmentation Model."
    EXPECT_EQ(app.finished, 1);
    // One success alert, naming where the results are (the pane's own said "Output Viewer tab" after it).
    EXPECT_FALSE(alerts().contains(msg::kFinishedSuccessfully));
    EXPECT_EQ(alerts().count(), 2u);  // "Running Segmentation Model." and the run's completion
    EXPECT_EQ(alerts().last().title, "Segmentation Completed");
    EXPECT_EQ(alerts().last().informativeText,
              "View the results in the report below the options, the segments in the Segment Results tab and "
              "the plots in the Visualization tab");
    EXPECT_EQ(platform::currentStatusMessage(), "Segmentation Finished");
    ASSERT_FALSE(app.status->messages.empty());
    EXPECT_EQ(app.status->messages.front(), "Running the Segmentation Model: Please wait until the message of termination");

    // The table lists the non-empty files of the working folder; the first is shown.
    QStringList nonEmpty;
    for (const auto& entry : fs::directory_iterator(app.home()))
        if (entry.is_regular_file() && entry.file_size() > 0) nonEmpty << QString::fromStdString(entry.path().filename().string());
    nonEmpty.sort();
    QStringList listed;
    for (int r = 0; r < app.pane->outputTable()->count(); ++r) listed << app.pane->outputTable()->item(r)->text();
    EXPECT_EQ(listed, nonEmpty);
    EXPECT_TRUE(nonEmpty.contains("ZoridDataAndCompleteClassification.out"));
    EXPECT_TRUE(app.pane->textResultsView()->toPlainText().startsWith("\n\nOutput: " + nonEmpty.front()));

    // Three segments, the slices of the pie their proportions.
    auto* segments = app.window.findChild<QComboBox*>(QStringLiteral("segmentSelectButton"));
    ASSERT_EQ(segments->count(), 3);
    const auto& profiles = app.pane->controller().segmentAveragesPropData();
    ASSERT_EQ(profiles.size(), 3u);
    auto* pie = qobject_cast<QPieSeries*>(app.pane->chartView(0)->chart()->series().front());
    ASSERT_EQ(pie->count(), 3);
    double share = 0;
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(pie->slices()[s]->value(), profiles[static_cast<std::size_t>(s)].proportion);
        share += pie->slices()[s]->value();
    }
    EXPECT_NEAR(share, 1.0, 1e-12);
    // One bar set per chosen variable; the scattergram of Height against Income over the first segment.
    auto* bars = qobject_cast<QBarSeries*>(app.pane->chartView(1)->chart()->series().front());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->count(), 3);
    EXPECT_EQ(app.pane->chartView(2)->chart()->series().front()->type(), QAbstractSeries::SeriesTypeScatter);
    // The legend area stays empty until a bar is clicked; then it names every bar series in its colour,
    // and the next drawing empties it again.
    QChart* legendArea = app.pane->chartView(3)->chart();
    EXPECT_EQ(app.pane->chartView(3)->objectName(), QStringLiteral("legendView"));
    EXPECT_TRUE(legendArea->series().isEmpty());
    emit bars->barSets()[1]->clicked(0);
    legendArea = app.pane->chartView(3)->chart();
    ASSERT_EQ(legendArea->series().size(), 1);
    EXPECT_TRUE(legendArea->legend()->isVisible());
    EXPECT_FALSE(app.pane->chartView(1)->chart()->legend()->isVisible());
    const auto* entries = qobject_cast<QBarSeries*>(legendArea->series().front());
    ASSERT_EQ(entries->count(), 3);
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(entries->barSets()[v]->label(), bars->barSets()[v]->label());
        EXPECT_EQ(entries->barSets()[v]->color(), bars->barSets()[v]->color());
    }
    EXPECT_EQ(app.pane->chartView(1)->chart()->axes(Qt::Horizontal).front()->titleText(), bars->barSets()[1]->label());
    app.pane->controller().plotSegments();
    EXPECT_TRUE(app.pane->chartView(3)->chart()->series().isEmpty());
    bars = qobject_cast<QBarSeries*>(app.pane->chartView(1)->chart()->series().front());
    EXPECT_FALSE(alerts().contains(msg::kScattergramDataError) || alerts().contains(msg::kNoDataToPlot));

    // Each profile pairs the run's variables (Height, Income, Weight) with the engine's averages of them,
    // then its proportion and segment: the means of the mixture's components.
    const auto engine = ZoridStatDistributions::getAverageSegments();
    ASSERT_NE(engine, nullptr);
    for (std::size_t k = 0; k < profiles.size(); ++k) {
        const std::vector<double>& row = (*engine)[k];
        ASSERT_EQ(row.size(), 5u);
        EXPECT_EQ(profiles[k].averages, (std::map<std::string, double>{{"Height", row[0]}, {"Income", row[1]}, {"Weight", row[2]}}));
        EXPECT_EQ(profiles[k].proportion, row[3]);
        EXPECT_EQ(profiles[k].segment, row[4]);
    }

    // The classification file: per segment the averages and the number of its rows, as pandas groups them
    // (pd.read_csv(path, sep="\t", skipinitialspace=True).groupby("Segment")[["Height", "Income",
    // "Weight"]].mean() and .size()); the seeds of the default lists make the run the same every time.
    const std::map<int, std::array<double, 4>> pandas = {
        {0, {169.6927927927928, 25.256756756756758, 77.6990990990991, 111}},
        {1, {168.18588235294118, 59.930588235294124, 70.72235294117647, 85}},
        {2, {157.325, 106.22500000000001, 56.95, 4}}};
    std::ifstream file(app.home() / "ZoridDataAndCompleteClassification.out");
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "Height\tIncome\tWeight\tSegment");
    std::map<int, std::array<double, 4>> sums;
    while (std::getline(file, line)) {
        std::istringstream cells(line);
        double height = 0, income = 0, weight = 0;
        int segment = 0;
        ASSERT_TRUE(cells >> height >> income >> weight >> segment) << line;
        auto& sum = sums[segment];
        sum[0] += height, sum[1] += income, sum[2] += weight, sum[3] += 1;
    }
    ASSERT_EQ(sums.size(), pandas.size());
    for (const auto& [segment, expected] : pandas) {
        const auto& sum = sums.at(segment);
        EXPECT_EQ(sum[3], expected[3]) << segment;
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(sum[j] / sum[3], expected[j], 1e-12 * expected[j]) << segment;
    }
}

// One run at a time in the segmentation tab: Run Model pressed again while the run asks whether to go on (a
// nested event loop, where a double click's second press is delivered) starts nothing, for the general
// mixture and for the finite mixture. Run Model, the set-up and the variables are disabled meanwhile and
// Stop is not; after the one run the set-up and the variables are enabled again.
TEST_F(SegmentationWindowsTest, RunModelPressedAgainWhileItRunsStartsNothing) {
    using norvatek::testing::PressedAgain;
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    const struct {
        const char* what;
        std::function<QPushButton*()> setUp;
    } cases[] = {{"general mixture",
                  [&app] {
                      app.choose({"Height", "Weight", "Income"});
                      app.setUpGeneralMixture();
                      return app.pane->mixModelPane()->runMixButton();
                  }},
                 {"finite mixture", [&app] {
                      setUpFiniteMixture(app);
                      return finiteMixtureRun(app);
                  }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton* run = c.setUp();
        const std::vector<QWidget*> controls = {run, app.pane->setupModelButton(),
                                                app.pane->variablesBrowser(),
                                                app.window.executionModelStopButton()};
        const int finished = app.finished;
        {
            PressedAgain again(
                PressedAgain::At::FirstQuestion, [run] { run->click(); }, controls);
            const auto before = again.enabledNow();
            EXPECT_EQ(before, std::vector<bool>(controls.size(), true));
            run->click();
            EXPECT_TRUE(again.pressed());
            EXPECT_EQ(again.enabledWhileRunning(), (std::vector<bool>{false, false, false, true}));
            // A finished run closes its section, Run Model with it, until the next set-up.
            EXPECT_EQ(again.enabledNow(), (std::vector<bool>{false, true, true, true}));
        }
        EXPECT_EQ(app.finished, finished + 1);
    }
}

TEST_F(SegmentationWindowsTest, AStoppedFiniteMixtureRunLeavesNoFileAndThePaneUsable) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    setUpFiniteMixture(app);
    platform::setResponsivenessHook([] { platform::requestStop(); });
    finiteMixtureRun(app)->click();
    platform::setResponsivenessHook({});
    EXPECT_EQ(platform::currentStatusMessage(), msg::kStopped);
    EXPECT_EQ(app.finished, 0);
    EXPECT_TRUE(fs::is_empty(app.home()));
    ASSERT_TRUE(finiteMixtureRun(app)->isEnabled());
    finiteMixtureRun(app)->click();
    EXPECT_EQ(app.finished, 1);
    EXPECT_TRUE(fs::exists(app.home() / "ZoridDataAndCompleteClassification.out"));
}

// sleepstudy's Reaction and Days in three segments, on a small laptop screen and on a larger one: the
// Averages chart shows each segment's label whole (it showed "S...") with room above its tallest bar (which
// touched the top), and for each segment the scattergram's axes hold every point whole inside the plot
// (they ended at the outermost points, which were cut in half), labelled at more than one tick.
TEST_F(SegmentationWindowsTest, TheChartsShowTheirLabelsWholeAndHoldTheirData) {
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    auto* workspace = app.window.findChild<DynamicStatisticsPane*>();
    ASSERT_NE(workspace, nullptr);
    alerts().scriptAnswer(0);  // "Keep CSV"
    workspace->controller().services().openFile = [] {
        return OpenPanelResult{OpenPanelResult::Outcome::Chosen, NORVATEK_FIXTURES_DIR "/app/sleepstudy.csv"};
    };
    workspace->findChild<QPushButton*>("loadDataButton")->click();
    app.choose({"Reaction", "Days"});
    app.pane->modelSelection()->button(0)->click();
    app.pane->setupModelButton()->click();
    FiniteMixPreferencesPane* prefs = app.pane->preferencesPane();
    qobject_cast<QPushButton*>(prefs->widgetNamed(QStringLiteral("defaultButton")))->click();
    qobject_cast<QPushButton*>(prefs->widgetNamed(QStringLiteral("okButton")))->click();
    finiteMixtureRun(app)->click();
    ASSERT_EQ(app.finished, 1);
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("segmentation")));
    QWidget* page = app.pane->chartView(0)->parentWidget();
    app.pane->sections()->setCurrentWidget(page);
    auto* segments = app.window.findChild<QComboBox*>(QStringLiteral("segmentSelectButton"));
    ASSERT_GE(segments->count(), 2);

    for (const QSize size : {QSize(1366, 768), QSize(1400, 900)}) {
        app.window.resize(size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
        for (int segment = 0; segment < segments->count(); ++segment) {
            SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()) + ", segment " +
                         std::to_string(segment));
            segments->setCurrentIndex(segment);
            app.window.findChild<QPushButton*>(QStringLiteral("mixModelRefreshButton"))->click();
            QTest::qWait(200);
            EXPECT_THAT(norvatek::testing::elidedTexts(*page), ::testing::IsEmpty());
            EXPECT_THAT(norvatek::testing::overlappingLabels(*page), ::testing::IsEmpty());

            // The tallest average stands below the top of the plot.
            QChart* bars = app.pane->chartView(1)->chart();
            auto* averages = qobject_cast<QBarSeries*>(bars->series().front());
            double tallest = 0;
            for (const QBarSet* set : averages->barSets())
                for (int i = 0; i < set->count(); ++i) tallest = std::max(tallest, set->at(i));
            EXPECT_GE(bars->mapToPosition(QPointF(0, tallest), averages).y() - bars->plotArea().top(), 5.0);

            // Every point whole inside the scattergram's plot; numbers at two ticks or more below it.
            QChart* scatter = app.pane->chartView(2)->chart();
            auto* points = qobject_cast<QScatterSeries*>(scatter->series().front());
            const double half = points->markerSize() / 2;
            const QRectF inside = scatter->plotArea().adjusted(half, half, -half, -half);
            for (const QPointF& point : points->points())
                EXPECT_TRUE(inside.contains(scatter->mapToPosition(point, points))) << point.x() << ", " << point.y();
            int ticks = 0;
            for (const auto& [text, item] : norvatek::testing::detail::chartTexts(*app.pane->chartView(2))) {
                bool number = false;
                text.toDouble(&number);
                if (number && item->sceneBoundingRect().top() >= scatter->plotArea().bottom()) ++ticks;
            }
            EXPECT_GE(ticks, 2);
        }
        saveScreenshot(app.window, size.width() == 1366 ? "norvatek-segmentation-charts-1366x768.png"
                                                        : "norvatek-segmentation-charts-1400x900.png");
    }
}

using Screenshot = norvatek::testing::ShellTest;

// The main window at a laptop's size, on screen, with the segmentation tab in front.
bool showSegmentationTab(SegmentWorkbench& app) {
    app.window.resize(1300, 820);
    if (!QTest::qWaitForWindowExposed(&app.window)) return false;
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("segmentation")));
    return true;
}

}  // namespace

TEST_F(Screenshot, SegmentationPaneAndMixtureOptions) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    ASSERT_TRUE(showSegmentationTab(app));
    app.choose({"Height", "Weight", "Income"});
    app.setUpGeneralMixture();
    app.pane->mixModelPane()->runMixButton()->click();
    QTest::qWait(100);
    saveScreenshot(app.window, "norvatek-segmentation-pane.png");
    app.pane->mixModelPane()->tabView()->setCurrentIndex(1);
    QTest::qWait(50);
    saveScreenshot(*app.pane->mixModelPane(), "norvatek-mixture-options.png");
}

TEST_F(Screenshot, FiniteMixturePreferencesOutputAndCharts) {
    NORVATEK_SKIP_WITHOUT_SCREENSHOTS();
    SegmentWorkbench app;
    ASSERT_NE(app.pane, nullptr);
    ASSERT_TRUE(showSegmentationTab(app));
    setUpFiniteMixture(app);
    FiniteMixPreferencesPane* prefs = app.pane->preferencesPane();
    app.pane->sections()->setCurrentWidget(prefs);
    QTest::qWait(50);
    saveScreenshot(*prefs, "norvatek-finite-mixture-setup.png");
    prefs->tabView()->selectTabViewItem(prefs->tabPage(kStartingMethodsTab));
    QTest::qWait(50);
    saveScreenshot(*prefs, "norvatek-finite-mixture-starts.png");
    finiteMixtureRun(app)->click();
    QTest::qWait(100);
    saveScreenshot(app.window, "norvatek-finite-mixture-output.png");
    app.pane->sections()->setCurrentIndex(app.pane->sections()->indexOf(app.pane->chartView(0)->parentWidget()));
    // A click on a bar shows the legend of the averages in the legend area.
    auto* bars = qobject_cast<QBarSeries*>(app.pane->chartView(1)->chart()->series().front());
    ASSERT_NE(bars, nullptr);
    emit bars->barSets().front()->clicked(0);
    QTest::qWait(100);
    saveScreenshot(app.window, "norvatek-finite-mixture-charts.png");
}
