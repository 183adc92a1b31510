// The segmentation tab in the main window: the sample dataset fills the variable browser, the general
// mixture model is set up and run from the options pane, and its files and segment tables are those of
// the library run alone; pictures of the pane and the options pane are saved for a person to look at.

#include "ShellFixture.h"
#include "app/segmentation/SegmentationWindows.h"
#include "app/shell/MainWindow.h"
#include "app/shell/VozazovStatAppDelegate.h"
#include "app/workspace/DynamicStatisticsPane.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"
#include "segmentation/mixlib/MixLib.h"
#include "segmentwindows/Messages.h"
#include "segmentwindows/SegmentationResults.h"

#include <QAbstractButton>
#include <QButtonGroup>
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
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace norvatek;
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
struct Workbench {
    VozazovStatAppDelegate delegate;
    MainWindow window;
    SegmentationPane* pane = nullptr;
    int finished = 0;

    Workbench() {
        window.connectDelegate(delegate);
        addStatisticsWorkspace(window.modulePage(QStringLiteral("statistical_inference")));
        pane = window.modulePage(QStringLiteral("segmentation"))->findChild<SegmentationPane*>();
        // 5 March 2014, noon UTC.
        if (pane) pane->mixModelPane()->controller().setClock([] { return 1394020800.0; });
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kSegmentationDidFinishNotification, [this](const platform::Notification&) { ++finished; });
        window.show();
        delegate.applicationDidFinishLaunching();
        QCoreApplication::processEvents();
    }
    ~Workbench() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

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
    Workbench app;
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

    const fs::path data = app.home() / "MixModel5-Mar-14.dat";
    const std::string dataText = fileText(data);
    EXPECT_EQ(std::count(dataText.begin(), dataText.end(), '\n'), 200);
    EXPECT_EQ(dataText.substr(0, dataText.find('\n') + 1), "178.0 20.6 90.1\r\n");  // Height, Income, Weight
    const std::string keys = fileText(app.home() / "MixModel5-Mar-14.keys");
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
    fs::copy_file(app.home() / "modelData5-Mar-14.mxl", alone / "modelData5-Mar-14.mxl");
    MixLib library;
    library.setQuietMode(true);
    library.openModelFile((alone / "modelData5-Mar-14.mxl").string());
    EXPECT_EQ(library.xmodmix.size(), 200u);
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(alone)) {
        EXPECT_TRUE(fs::exists(app.home() / entry.path().filename())) << entry.path().filename();
        ++compared;
    }
    EXPECT_GT(compared, 10);

    // The pane lists the run's non-empty files.
    EXPECT_GT(app.pane->outputTable()->count(), 0);
    EXPECT_FALSE(app.pane->outputTable()->findItems(QStringLiteral("MixModel5-Mar-14.keys"), Qt::MatchExactly).isEmpty());
}

TEST_F(SegmentationWindowsTest, ARunThatIsCancelledOrStoppedChangesNothingAndThePaneStaysUsable) {
    Workbench app;
    ASSERT_NE(app.pane, nullptr);
    app.choose({"Height", "Weight", "Income"});
    app.setUpGeneralMixture();
    QPushButton* run = app.pane->mixModelPane()->runMixButton();

    alerts().scriptAnswer(1);  // "Cancel" at "Running Segmentation Model"
    run->click();
    EXPECT_EQ(app.finished, 0);
    EXPECT_FALSE(fs::exists(app.home() / "MixModel5-Mar-14.keys"));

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

using Screenshot = norvatek::testing::ShellTest;

void saveWidget(QWidget& widget, const QString& folder, const char* name) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(name));
    const QPixmap picture = widget.grab();
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(path));
    std::printf("screenshot: %s\n", qPrintable(path));
}

}  // namespace

TEST_F(Screenshot, SegmentationPaneAndMixtureOptions) {
    const QString folder = qEnvironmentVariable("NORVATEK_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "NORVATEK_SCREENSHOT_DIR is not set";
    Workbench app;
    ASSERT_NE(app.pane, nullptr);
    app.window.resize(1300, 820);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.window));
    app.window.tabView()->setCurrentWidget(app.window.modulePage(QStringLiteral("segmentation")));
    app.choose({"Height", "Weight", "Income"});
    app.setUpGeneralMixture();
    app.pane->mixModelPane()->runMixButton()->click();
    QTest::qWait(100);
    saveWidget(app.window, folder, "norvatek-segmentation-pane.png");
    app.pane->mixModelPane()->tabView()->setCurrentIndex(1);
    QTest::qWait(50);
    saveWidget(*app.pane->mixModelPane(), folder, "norvatek-mixture-options.png");
}
