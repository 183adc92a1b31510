/*
 * Runs the big data pane without a window: the tests fill its control fields, call the methods its
 * buttons would call, and check the report text, the alerts, the status line and the joined data.
 * A job started by mapReduceOk loads the master, adds the incoming rows and leaves the result in
 * the controller's static master dataset, which classifyMapReduce then trains on. So a
 * classification test needs a finished job first, and its fixture runs one in SetUp. Questions are
 * answered by a recorder of alerts that lives in the test's scope, with the first button unless an
 * answer was scripted. The report grows from run to run, so tests either clear it or cut off the
 * text that was there before.
 */
#include "LocaleFree.h"
#include "bigdatawindows/BigDataController.h"

#include "bigdatawindows/Messages.h"
#include "bigdata/ZoridClassifierMapTask.h"
#include "classifiers/functions/SGD.h"
#include "classifiers/framework/AggregateableEvaluation.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/io/ZoridLoader.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/StatusLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace norvatek {
namespace {

using namespace bigdatamsg;

const std::string kFixtures = std::string(NORVATEK_FIXTURES_DIR) + "/bigdatawindows/";

// Reads in binary so that line ends stay as they are and saved files can be compared byte for
// byte. A file that can't be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text between two marks of the report (the first occurrence of each).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const auto a = text.find(from);
    // A missing first mark gives an empty string, which lines() turns into no rows; a missing
    // second mark gives the text up to the end.
    if (a == std::string::npos) return {};
    // The second mark is sought behind the first, so an earlier occurrence of it does not matter.
    const auto b = text.find(to, a + from.size());
    return text.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

// Drops empty lines, so the size of the result is the number of printed rows whatever the spacing
// around the tables.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Gives each test a new pane, set to the 150-row master, and a temporary folder of its own. The
// services stand in for the save dialog and for the module that receives the joined data.
class BigDataPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("bigdatapane-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        pane.awakeFromNib();
        pane.controls().bigDataPath = kFixtures + "master150.zorid";
        pane.selectBigDataPath();
        // Options are reset after the path is chosen, so a test starts from the default fields and
        // changes just those it is about.
        pane.resetOptions();
        // The first service reads savePath when it is called, so a test can set the path after
        // SetUp and still have it used.
        pane.setServices({[this] { return savePath; },
                          [this](std::shared_ptr<InstancesDataset> d) { handedOver = std::move(d); },
                          {}});
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = (dir / name).string();
        // Binary mode keeps the CRLF of the CSV texts. The stream is a temporary, closed at the
        // end of this statement, so the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Switches the incoming data to CSV. The fields are set first and selectFormat is called last,
    // as when a user has changed the choice.
    void useCSV(const std::string& path) {
        pane.controls().zoridFormat = false;
        pane.controls().incomingDataPath = path;
        pane.selectFormat();
    }

    fs::path dir;
    BigDataController pane;
    // The answer of the save service; empty until a test sets it.
    std::optional<std::string> savePath;
    // Keeps the dataset the pane passes on, so that a test can compare it with the master.
    std::shared_ptr<InstancesDataset> handedOver;
};

// The native master of 150 rows and the incoming CSV of 50 (quoted fields, CRLF) join to the 200 rows of
// the sample data; the last attribute is the class when the class index is left empty.
TEST_F(BigDataPaneTest, SummaryJobPrintsTheCorrelationsOfAllRows) {
    platform::RecordingAlerts alerts;
    useCSV(kFixtures + "incoming50.csv");
    pane.controls().pca = true;
    pane.mapReduceOk();

    ASSERT_TRUE(BigDataController::bigDataLoadOK());
    EXPECT_TRUE(alerts.contains(kMasterFormatTitle));
    EXPECT_TRUE(alerts.contains(kProcessingCSVTitle));
    EXPECT_TRUE(alerts.contains(kClassIndexTitle));
    // One question for the master's format, one for the CSV and one for the empty class index. The
    // exact count shows that nothing else was reported.
    EXPECT_EQ(alerts.count(), 3u);
    const auto master = BigDataController::masterDataset();
    ASSERT_EQ(master->numInstances(), 200);
    // The joined rows have twelve attributes, so the last one has index 11.
    EXPECT_EQ(master->classIndex(), 11);
    // The text module gets its own copy of the joined rows.
    ASSERT_TRUE(handedOver);
    EXPECT_NE(handedOver, master);
    EXPECT_EQ(handedOver->numInstances(), 200);

    const std::string& report = pane.outputView();
    // R cor() of the 200 rows without the class, printed by sprintf("%9.7f") and a blank.
    const auto reference = lines(readAll(kFixtures + "correlation_reference.txt"));
    ASSERT_EQ(reference.size(), 11u);
    auto direct = lines(between(report, kDirectCorrelationHeading, kEndHeading));
    // Eleven rows of numbers and a twelfth for the class, which is left out of the correlations
    // and therefore prints its name alone.
    ASSERT_EQ(direct.size(), 12u);
    for (std::size_t k = 0; k < reference.size(); ++k) EXPECT_EQ(direct[k], reference[k]) << "row " << k;
    EXPECT_EQ(direct[11], "Visits ");

    // The map and row-reduce triangle holds the same numbers without the names.
    const auto triangle = lines(between(report, kAggregatedCorrelationHeading, kDirectCorrelationHeading));
    ASSERT_EQ(triangle.size(), 11u);
    for (std::size_t k = 0; k < reference.size(); ++k) {
        // Cuts off the attribute's name, up to the first blank, because the triangle prints
        // numbers alone.
        const std::string cells = reference[k].substr(reference[k].find(' ') + 1);
        std::istringstream expected(cells), got(triangle[k]);
        double e = 0, g = 0;
        long count = 0;
        while (expected >> e) {
            ASSERT_TRUE(got >> g) << "row " << k;
            // Both sides are rounded to seven decimals, so two nearly equal results can differ by
            // one unit in the last place, 1e-7. The extra hundredth absorbs the error of reading
            // decimals into doubles.
            EXPECT_NEAR(g, e, 1.01e-7) << "row " << k << " cell " << count++;
        }
    }
    EXPECT_NE(report.find(kPCAHeading), std::string::npos);
    EXPECT_EQ(platform::currentStatusMessage(), kFinishedProcessing);
    // The dependent variable can now be chosen among the master's attributes.
    EXPECT_TRUE(pane.enabled().dependent);
    EXPECT_EQ(pane.controls().dependentItems.size(), 12u);
}

// The correlation boxes do what their names say.
TEST_F(BigDataPaneTest, CorrelationBoxesKeepTheClassAndGiveCovariances) {
    // The boxes to tick, then the heading to look under and the number of rows expected: 12 with
    // the class, 11 without it.
    struct Case {
        bool keepClass, covariance;
        const char* heading;
        std::size_t rows;
        double first;  // the first diagonal entry
    };
    // A correlation's diagonal is 1. For the covariance it is the variance of 1 to 200 with the
    // divisor n - 1: 200 * 201 / 12 = 3350.
    const Case cases[] = {
        {true, false, kAggregatedCorrelationHeading, 12, 1.0},
        // R var(1:200) of the Observation column.
        {false, true, kAggregatedCovarianceHeading, 11, 3350.0},
    };
    for (const auto& k : cases) {
        platform::RecordingAlerts alerts;
        useCSV(kFixtures + "incoming50.csv");
        pane.controls().keepClass = k.keepClass;
        pane.controls().covariance = k.covariance;
        // between() takes the first occurrence of a heading, so without clearing, the second case
        // could read the first case's tables.
        pane.clearStats();
        pane.mapReduceOk();
        const auto triangle = lines(between(pane.outputView(), k.heading, kDirectCorrelationHeading));
        ASSERT_EQ(triangle.size(), k.rows);
        // The first row of the triangle holds one number, the diagonal entry.
        EXPECT_NEAR(testing::toDouble(triangle[0]), k.first, 1e-7);
        // The direct table prints correlations either way.
        EXPECT_EQ(lines(between(pane.outputView(), kDirectCorrelationHeading, kEndHeading))[0],
                  "Observation 1.0000000 ");
    }
}

TEST_F(BigDataPaneTest, OptionArraysFollowTheFieldsInTableOrder) {
    // A reference to the pane's own fields, so later assignments show in the next options call
    // without further steps.
    auto& c = pane.controls();
    c.incomingDataPath = "/in.csv";
    c.nominal = "first-last ";
    // A field of blanks yields no option, and neither does the empty enclosure below. The nominal
    // range, by contrast, keeps its trailing blank.
    c.string = "   ";
    c.dateAttributes = "3";
    c.dateFormat = "yyyy";
    c.enclosure = "";
    c.label = "2:a,b";
    c.zeroAsMissing = true;
    c.compression = true;
    c.compressionLevel = "50";
    // The -M and -F entries come from fields this test leaves alone. The whole vector is compared,
    // so the order of the options counts as well as their text.
    EXPECT_EQ(pane.headerOptions(),
              (std::vector<std::string>{"-file /in.csv", "-N first-last ", "-D 3", "-format yyyy", "-M ?", "-F ,",
                                        "-L 2:a,b", "-treat-zeros-as-missing", "-compression 50"}));

    struct Case {
        bool ignore, keep, covariance;
        std::vector<std::string> correlation, pca;
    };
    // The correlation options are empty while no box is ticked, but the filter's three numeric
    // options are present in both cases. Ignoring missing values reaches the correlation options
    // and not the filter's; -covariance goes to the front of the filter's list and -keep-class to
    // its end.
    const Case cases[] = {
        {false, false, false, {}, {"-R .95", "-A 5", "-M -1"}},
        {true, true, true, {"-ignore-missing", "-keep-class", "-covariance"},
         {"-covariance", "-R .95", "-A 5", "-M -1", "-keep-class"}},
    };
    for (const auto& k : cases) {
        c.ignoreMissing = k.ignore;
        c.keepClass = k.keep;
        c.covariance = k.covariance;
        EXPECT_EQ(pane.correlationOptions(), k.correlation);
        EXPECT_EQ(pane.pcaOptions(), k.pca);
    }
    c.pcaAttributes = ".8";
    c.pcaMaxAttributes = "3";
    c.pcaRetain = "2";
    // The loop left both boxes ticked; they are cleared so that the three numeric options stand
    // alone.
    c.covariance = c.keepClass = false;
    EXPECT_EQ(pane.pcaOptions(), (std::vector<std::string>{"-R .8", "-A 3", "-M 2"}));

    c.sampling = true;
    c.forceBatch = true;
    c.totalFolds = "4";
    // The first argument comes out as the sample size and the second as the seed, while the number
    // of folds is taken from its field.
    EXPECT_EQ(pane.trainerOptions(150, 7),
              (std::vector<std::string>{"-force-batch", "-use-sampling", "-sample-size  150", "-fold-number 0",
                                        "-total-folds 4", "-seed 7"}));
}

// A small nominal master for the loaders.
const char* kLabelMaster =
    "@DATASET labels\n@variable name {\"a,b\",c,d}\n@variable x numeric\n@variable y numeric\n\n@data\n"
    "\"a,b\",1,2\nc,2,3\nd,3,5\nc,4,4\n";

TEST_F(BigDataPaneTest, IncomingCSVHonoursSeparatorEnclosureAndMissingValues) {
    pane.controls().bigDataPath = write("labels.zorid", kLabelMaster);
    // One CSV text with its separator and what it should do to the four-row master: add rows, or
    // be refused as a whole.
    struct Case {
        const char* name;
        std::string csv;
        std::string separator;
        long rows;                  // master rows after the job; 4 when the file is refused
        std::vector<double> first;  // the first incoming row (label index, x, y)
        const char* alert;          // an alert the job shows, or nothing
    };
    // In the expected rows NaN marks a cell that has to arrive as missing.
    const double nan = std::nan("");
    // In the first case the quoted a,b is one field and the label with index 0. With the semicolon
    // as separator 5,5 is no number and becomes missing, as ? does, while d is label 2. An unknown
    // label and an empty cell also become missing without refusing the row. A short line or a
    // differing header refuses the file, so even the valid line before the short one is not added.
    const Case cases[] = {
        {"quoted comma", "name,x,y\r\n\"a,b\",5,6\r\nc,7,8\r\n", ",", 6, {0, 5, 6}, nullptr},
        {"separator", "name;x;y\nd;5,5;?\n", ";", 5, {2, nan, nan}, nullptr},
        {"unknown label", "name,x,y\nzz,5,\n", ",", 5, {nan, 5, nan}, nullptr},
        {"short line", "name,x,y\nc,1,2\nc,1\n", ",", 4, {}, kCSVDataError},
        {"other header", "name,x,z\nc,1,2\n", ",", 4, {}, kCSVDataError},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        platform::RecordingAlerts alerts;
        // The file is named after the case because the refusals quote its path.
        useCSV(write(std::string(k.name) + ".csv", k.csv));
        pane.controls().separator = k.separator;
        // Naming the class by index spares the job its class question, which is why two alerts are
        // expected further down and not three.
        pane.controls().classIndex = "0";
        pane.clearStats();
        pane.mapReduceOk();
        const auto master = BigDataController::masterDataset();
        ASSERT_TRUE(master);
        ASSERT_EQ(master->numInstances(), k.rows);
        if (k.alert) {
            EXPECT_TRUE(alerts.contains(k.csv.find("z") != std::string::npos
                                            ? "Column 3 of " + (dir / (std::string(k.name) + ".csv")).string() +
                                                  " is \"z\"; the master dataset's attribute is \"y\""
                                            : "Line 3 of " + (dir / (std::string(k.name) + ".csv")).string() +
                                                  " holds 2 fields; the master dataset has 3 attributes",
                                        k.alert));
            EXPECT_NE(pane.outputView().find("Map and Reduce has failed!"), std::string::npos);
            // A refused file adds no row, so there is nothing to compare.
            continue;
        }
        EXPECT_EQ(alerts.count(), 2u);  // the master's and the incoming data's questions
        // The master's own rows have the indexes 0 to 3, so the first incoming one is at 4.
        const auto& row = *master->instance(4);
        for (long j = 0; j < 3; ++j) {
            if (std::isnan(k.first[j])) {
                EXPECT_TRUE(row.isMissing(j)) << j;
            } else {
                EXPECT_EQ(row.valueIndex(j), k.first[j]) << j;
            }
        }
    }
}

TEST_F(BigDataPaneTest, QuestionsAndRefusalsOfTheJob) {
    // Scripts the buttons for one job and states how it should end: with a report, as failed, or
    // as cancelled. A case can expect none of the three, as the invalid class indexes do.
    struct Case {
        const char* name;
        std::string incoming;
        std::string classIndex;
        std::vector<int> answers;  // the buttons chosen, in order
        bool report;               // a report with the correlations
        long rows;
        const char* alert;
        bool failureReport;  // the job ends with the failure report
        bool cancelled;      // the job ends as cancelled: no failure is reported
    };
    // "Cancel" to any of the job's questions ends it as the user asked; it said "Map and Reduce has failed!"
    // and "Finished processing data with error!" after the master's question and the missing data's.
    const Case cases[] = {
        {"missing incoming, continue", "nowhere.csv", "", {0, 0, 0, 0}, true, 150, kMissingIncomingTitle, false, false},
        {"missing incoming, cancel", "nowhere.csv", "", {0, 0, 1}, false, 150, kMissingIncomingTitle, false, true},
        {"class index not a number", "incoming50.csv", "abc", {}, false, 200, kClassIndexInvalidTitle, false, false},
        {"class index too large", "incoming50.csv", "99", {}, false, 200, kClassIndexInvalidTitle, false, false},
        {"class question cancelled", "incoming50.csv", "", {0, 0, 1}, false, 200, kClassIndexTitle, false, true},
        {"master question cancelled", "incoming50.csv", "", {1}, false, 0, kMasterFormatTitle, false, true},
        {"incoming question cancelled", "incoming50.csv", "", {0, 1}, false, 0, kProcessingCSVTitle, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        platform::RecordingAlerts alerts;
        // Answers are used up in the order they are scripted, so they must be queued before the
        // job starts.
        for (int a : k.answers) alerts.scriptAnswer(a);
        useCSV(kFixtures + k.incoming);
        pane.controls().classIndex = k.classIndex;
        // The previous case may have left a report whose headings would satisfy the searches
        // below.
        pane.clearStats();
        pane.mapReduceOk();
        EXPECT_TRUE(alerts.contains(k.alert));
        EXPECT_EQ(pane.outputView().find(kEndHeading) != std::string::npos, k.report);
        // Zero means no check, as these jobs end at a question asked before the rows are joined.
        // The other cases show that joining comes before the class index is settled: with a wrong
        // index the master still has its 200 rows, though no report is printed.
        if (k.rows > 0) {
            EXPECT_EQ(BigDataController::masterDataset()->numInstances(), k.rows);
        }
        EXPECT_EQ(pane.outputView().find("Map and Reduce has failed!") != std::string::npos, k.failureReport);
        EXPECT_EQ(platform::currentStatusMessage() == kJobCancelled, k.cancelled);
        if (k.cancelled) {
            // Cancel is the last button of the question, and no further alert may follow it.
            EXPECT_EQ(alerts.last().buttons.back(), kCancel);  // the last alert is the question
        }
    }
}

TEST_F(BigDataPaneTest, StopDuringTheJobShowsNoReport) {
    useCSV(kFixtures + "incoming50.csv");
    // The stop button is pressed while the incoming data's question is up.
    const auto previous = platform::setAlertHandler([](const platform::AlertRequest& request) {
        if (request.title == kProcessingCSVTitle) platform::requestStop();
        return 0;
    });
    pane.mapReduceOk();
    // The handler belongs to the whole process; left in place it would answer the alerts of later
    // tests.
    platform::setAlertHandler(previous);
    EXPECT_EQ(platform::currentStatusMessage(), kStopped);
    EXPECT_TRUE(pane.outputView().empty());
    // A stop request may still be set after the job, but not together with a computation marked as
    // running.
    EXPECT_FALSE(platform::stopRequested() && platform::computationRunning());
}

// ---- Classification ----------------------------------------------------------------------------------------

class BigDataClassificationTest : public BigDataPaneTest {
protected:
    // The base SetUp comes first because it creates the pane and the folder used here. The job
    // then runs on 60 rows with the class at index 6, so each test starts with a loaded master and
    // a report to which its own run is added.
    void SetUp() override {
        BigDataPaneTest::SetUp();
        pane.controls().bigDataPath = kFixtures + "groups.zorid";
        // The incoming folder holds nothing: the job runs on the master alone.
        useCSV(dir.string());
        // Set after useCSV, which fills in the path but leaves the folder switch alone.
        pane.controls().csvFolder = true;
        pane.controls().classIndex = "6";
        // Answers the job's questions during SetUp and ends with it, so each test creates a
        // recorder of its own and sees none of these alerts.
        platform::RecordingAlerts alerts;
        pane.mapReduceOk();
        ASSERT_TRUE(BigDataController::bigDataLoadOK());
        ASSERT_EQ(BigDataController::masterDataset()->numInstances(), 60);
    }
    // Follows the order of the controls: the dependent is entered and selected before the model is
    // set and the run starts.
    void run(const std::string& dependent, const std::string& model) {
        pane.controls().dependent = dependent;
        pane.selectDependent();
        pane.controls().model = model;
        pane.classifyMapReduce();
    }
    // Counts how often a text occurs; each search resumes one character after the last hit.
    static long occurrences(const std::string& text, const std::string& what) {
        long n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(BigDataClassificationTest, GradientDescentNeedsTwoLabelsOrANumericClass) {
    struct Case {
        const char* dependent;
        const char* model;
        std::vector<const char*> losses;  // printed, in order; none: the model is refused
    };
    // Sex has two labels and is trained with both classification losses. Weight is numeric and
    // gets the three regression losses although no model is chosen. Group is refused, so the run
    // may neither train nor touch the report.
    const Case cases[] = {
        {"Sex", kSGDModel, {"Hinge Loss", "Log Loss (Logistic Regression"}},
        {"Weight", "", {"Squared Loss (Regression)", "Epsilon Insensitive Regression", "Huber Loss Regression"}},
        {"Group", kSGDModel, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.dependent);
        platform::RecordingAlerts alerts;
        // A copy and not a reference, because the run appends to the pane's text and the old
        // length is needed to cut out what was added.
        const std::string before = pane.outputString();
        run(k.dependent, k.model);
        if (k.losses.empty()) {
            EXPECT_TRUE(alerts.contains(kSGDErrorTitle));
            EXPECT_EQ(pane.outputString(), before);
            continue;
        }
        EXPECT_TRUE(alerts.contains(kFinishedRunTitle, kFinishedRunText));
        const std::string added = pane.outputString().substr(before.size());
        std::size_t at = 0;
        for (const char* loss : k.losses) {
            // Each search starts where the previous loss was found, which enforces the order. If
            // one is not found, the position stays at npos and the later ones fail as well.
            at = added.find(std::string("Stochastic Gradient Descent with ") + loss, at);
            EXPECT_NE(at, std::string::npos) << loss;
        }
        // One model text for each loss, so a loss that is announced but not trained would be
        // noticed.
        EXPECT_EQ(occurrences(added, "Stochastic Gradient Descent (SGD) Model:"), long(k.losses.size()));
    }
}

TEST_F(BigDataClassificationTest, TheSecondLossStartsFromAFreshLearner) {
    platform::RecordingAlerts alerts;
    run("Sex", kSGDModel);
    const std::string& report = pane.outputString();
    // The log-loss model is the last text of the run.
    const std::string mark = "Stochastic Gradient Descent (SGD) Model:\n ";
    // The last mark is used because the hinge-loss model is printed under the same heading before
    // it.
    std::string logLoss = report.substr(report.rfind(mark) + mark.size());
    ASSERT_EQ(logLoss.substr(logLoss.size() - 2), "\n\n");
    // The report ends the model with two line ends that are not part of the learner's own text.
    logLoss.resize(logLoss.size() - 2);
    // The log-loss model trained alone from a new learner over the same rows.
    const auto master = BigDataController::masterDataset();
    auto sgd = std::make_shared<SGD>();
    // This option picks the log loss, the second of the two the pane runs for a class of two
    // labels.
    std::vector<std::string> options{"-F 1"};
    sgd->setOptions(options);
    ZoridClassifierMapTask trainer;
    trainer.setClassifier(sgd);
    ASSERT_TRUE(trainer.setup(*InstancesDataset::createFrom(*master, 0)));
    // The rows go in one at a time in the master's order, after setup and before finalizeTask.
    // Gradient descent depends on the order of its rows, so another order could give other
    // weights.
    for (long i = 0; i < master->numInstances(); ++i) trainer.processInstance(*master->instance(i));
    trainer.finalizeTask();
    ASSERT_FALSE(logLoss.empty());
    // The texts must match exactly. Weights carried over from the hinge-loss run would change the
    // printed numbers.
    EXPECT_EQ(logLoss, trainer.getClassifier()->toString().value_or(""));
}

TEST_F(BigDataClassificationTest, AggregatedEvaluationRunsThreeRealFoldsByDefault) {
    platform::RecordingAlerts alerts;
    pane.controls().aggregate = true;
    // Zero is no usable number of folds: the pane says so by an alert and goes on with three.
    pane.controls().totalFolds = "0";
    const std::string before = pane.outputString();
    run("Group", kNaiveBayes);
    EXPECT_TRUE(alerts.contains(kFoldsTitle, kFoldsText));
    EXPECT_TRUE(alerts.contains(kFinishedRunTitle));
    const std::string added = pane.outputString().substr(before.size());
    EXPECT_NE(added.find("\n\nNaive Bayes Model:\n"), std::string::npos);
    EXPECT_NE(added.find(kDefaultIterations), std::string::npos);
    for (const char* fold : {"Processing fold: 1\n", "Processing fold: 2\n", "Processing fold: 3\n"})
        EXPECT_NE(added.find(fold), std::string::npos) << fold;
    EXPECT_EQ(added.find("Processing fold: 4"), std::string::npos);
    // Iterations are numbered from 0 here, so 0 and 2 are the first and the last of three, while
    // the folds above count from 1.
    for (const char* iteration : {"Incremental training (iteration 0):", "Incremental training (iteration 2):"})
        EXPECT_NE(added.find(iteration), std::string::npos) << iteration;
    // One aggregate over the three held-out folds tests every row once.
    ASSERT_TRUE(pane.totalEvaluation());
    // The held-out folds together make up the 60 rows. If each of the three folds were tested on
    // the whole data, the total would be 180.
    EXPECT_EQ(pane.totalEvaluation()->numInstances(), 60.0);
    EXPECT_NE(added.find("Aggregated evaluation over 3 folds:"), std::string::npos);
}

TEST_F(BigDataClassificationTest, RefusedRunsLeaveTheReport) {
    struct Case {
        const char* dependent;
        const char* model;
        const char* alert;
        const char* text;
    };
    // A run without a dependent is refused, and so is either form of naive Bayes with a numeric
    // one. The two forms give different texts, so the text is compared along with the title.
    const Case cases[] = {
        {"", kNaiveBayes, kMissingDependentTitle, kMissingDependentText},
        {"Weight", kNaiveBayes, kWrongDependentTitle, kBatchNeedsNominal},
        {"Weight", kNaiveBayesUpdateable, kWrongDependentTitle, kUpdateableNeedsNominal},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.alert);
        platform::RecordingAlerts alerts;
        const std::string before = pane.outputString();
        run(k.dependent, k.model);
        EXPECT_TRUE(alerts.contains(k.alert, k.text));
        EXPECT_FALSE(alerts.contains(kFinishedRunTitle));
        // The whole report is compared, so a refused run may not leave even a heading behind.
        EXPECT_EQ(pane.outputString(), before);
    }
}

TEST_F(BigDataClassificationTest, UpdateableNaiveBayesTrainsTwice) {
    platform::RecordingAlerts alerts;
    run("Group", kNaiveBayesUpdateable);
    // The run sets the type to incremental, yet the report also holds a batch-trained model,
    // followed up by two incremental iterations that count from 1.
    EXPECT_EQ(pane.classifierType(), kIncrementalClassifier);
    EXPECT_NE(pane.outputString().find("Batch trained classifier:\n"), std::string::npos);
    EXPECT_NE(pane.outputString().find("Incremental training (iteration 1):\n"), std::string::npos);
    EXPECT_NE(pane.outputString().find("Incremental training (iteration 2):\n"), std::string::npos);
}

// ---- Output, variables and saving -------------------------------------------------------------------------

TEST_F(BigDataClassificationTest, TheDependentLeavesTheBrowser) {
    pane.controls().dependent = "Group";
    pane.selectDependent();
    // The rows are in alphabetical order and leave out the dependent, Group. Choosing it also
    // enables the run button.
    EXPECT_EQ(pane.browserRows(), (std::vector<std::string>{"After", "Age", "Before", "Height", "Sex", "Weight"}));
    EXPECT_TRUE(pane.enabled().runButton);
    // Another choice brings the first one back.
    pane.controls().dependent = "Sex";
    pane.selectDependent();
    // Group returns to its alphabetical place between Before and Height, and Sex is gone in its
    // turn.
    EXPECT_EQ(pane.keyPathAttributes(),
              (std::vector<std::string>{"After", "Age", "Before", "Group", "Height", "Weight"}));
}

TEST_F(BigDataClassificationTest, SaveDataOnlyWritesALoadableFile) {
    platform::RecordingAlerts alerts;
    alerts.scriptAnswer(1);  // "Save Data Only"
    savePath = (dir / "saved.zorid").string();
    pane.saveOutput();
    const auto master = BigDataController::masterDataset();
    // The pane shows the same text that it writes: a header, then the dataset in its native form.
    // The loader below has to read the file with that header in front.
    const std::string expected = std::string(kSaveHeader) + master->toString();
    EXPECT_EQ(pane.outputView(), expected);
    EXPECT_EQ(readAll(*savePath), expected);
    EXPECT_EQ(platform::currentStatusMessage(), "Output saved to " + *savePath);
    ZoridLoader loader;
    loader.setSourceFile(*savePath);
    const auto back = loader.getDataSet();
    ASSERT_TRUE(back);
    back->setClassIndex(master->classIndex());  // the native format does not store the class
    // No message means equal headers; value_or turns that into the empty string, so a failure
    // prints the difference.
    EXPECT_EQ(master->equalHeadersMsg(*back).value_or(""), "");
    ASSERT_EQ(back->numInstances(), master->numInstances());
    // Rows are compared as exact doubles, so the printed text has to keep the full value of each
    // cell. A NaN would fail here, as it does not equal itself.
    for (long i = 0; i < master->numInstances(); ++i)
        EXPECT_EQ(back->instance(i)->toDoubleArray(), master->instance(i)->toDoubleArray()) << i;
}

TEST_F(BigDataClassificationTest, SavingRefusals) {
    // The choice is the button pressed in the save question. The text is null where the message is
    // checked by its beginning alone.
    struct Case {
        const char* name;
        int choice;
        bool clearFirst;
        std::string path;
        const char* text;  // the informative text of "Save Data Error!"
    };
    const std::string existing = (dir / "old.txt").string();
    const Case cases[] = {
        {"nothing to save", 2, true, existing, kOutputEmpty},
        {"unwritable folder", 0, false, (dir / "no" / "such" / "file.txt").string(), nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Written anew for each case, so the check at the end shows whether a refused save has
        // touched the file.
        std::ofstream(existing) << "earlier";
        platform::RecordingAlerts alerts;
        alerts.scriptAnswer(k.choice);
        // Cleared output leaves nothing to save; the refusal must come before the chosen file,
        // which exists, is opened for writing.
        if (k.clearFirst) pane.clearStats();
        savePath = k.path;
        pane.saveOutput();
        ASSERT_TRUE(alerts.contains(kSaveDataError));
        if (k.text) {
            EXPECT_TRUE(alerts.contains(kSaveDataError, k.text));
        } else {
            // A search backwards from position 0 can match at the start alone, so this tests the
            // beginning of the message and leaves its ending open.
            EXPECT_EQ(alerts.last().informativeText.rfind("The data was not saved: ", 0), 0u);
        }
        EXPECT_EQ(readAll(existing), "earlier");
        // A failed save must not create the folders missing from its path.
        EXPECT_FALSE(fs::exists(dir / "no"));
    }
}

TEST_F(BigDataClassificationTest, DoneResetsThePaneAfterOk) {
    platform::RecordingAlerts alerts;
    // The second button keeps the pane as it is; the first one confirms and empties the report,
    // the path and the option buttons' enabled state.
    alerts.scriptAnswer(1);
    pane.done();
    EXPECT_FALSE(pane.outputView().empty());
    alerts.scriptAnswer(0);
    pane.done();
    EXPECT_TRUE(alerts.contains(kDismissTitle, kDismissText));
    EXPECT_TRUE(pane.outputView().empty());
    EXPECT_TRUE(pane.controls().bigDataPath.empty());
    EXPECT_FALSE(pane.enabled().optionButtons);
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

// A learner that cannot take the data ends the run with the error in the report and an error alert.
TEST_F(BigDataPaneTest, AFailedRunSaysSo) {
    // The master has a string variable, which loads and joins without trouble and is refused
    // later, by the learner. The class c is the variable at index 2.
    pane.controls().bigDataPath = write(
        "strings.zorid",
        "@DATASET s\n@variable note string\n@variable x numeric\n@variable c {a,b}\n\n@data\n"
        "hello,1,a\nworld,2,b\nagain,3,a\nmore,4,b\n");
    useCSV(dir.string());
    pane.controls().csvFolder = true;
    pane.controls().classIndex = "2";
    platform::RecordingAlerts alerts;
    pane.mapReduceOk();
    ASSERT_TRUE(BigDataController::bigDataLoadOK());
    // Drops the job's questions, so the checks below see the alerts of the run alone.
    alerts.clear();
    pane.controls().dependent = "c";
    pane.controls().model = kNaiveBayes;
    pane.classifyMapReduce();
    EXPECT_TRUE(alerts.contains(kRunFailedTitle, kRunFailedText));
    // The learner's own message goes into the report, while the alert gives a general text.
    EXPECT_NE(pane.outputView().find("Variable type unknown to Naive Bayes"), std::string::npos);
    EXPECT_FALSE(alerts.contains(kFinishedRunTitle));
}

// A master file that is no native dataset: both alerts name it (neither said which file); a run asked for
// with no master says where to load one.
TEST_F(BigDataPaneTest, RefusalsNameTheFileOrTheControl) {
    // The word @dataset appears on the second line; the format wants it at the very start, so the
    // file is refused.
    const std::string notes = write("notes.zorid", "hello\n@dataset d\n");
    pane.controls().bigDataPath = notes;
    pane.selectBigDataPath();
    // Created after the path was chosen, so the count below covers loadZoridFormat alone: the
    // format question first, then the two refusals.
    platform::RecordingAlerts alerts;
    pane.loadZoridFormat();  // "Continue" to the format question
    ASSERT_EQ(alerts.count(), 3u);
    EXPECT_EQ(alerts.alerts()[1].title, "File may be empty or ill-formatted");
    EXPECT_EQ(alerts.alerts()[1].informativeText,
              "Please make sure the Dataset/File is available and in the right format: " + notes +
                  " does not begin with \"@dataset\" and the name of the dataset");
    EXPECT_EQ(alerts.alerts()[2].title, kMissingBigDataModel);
    EXPECT_EQ(alerts.alerts()[2].informativeText, "Check the dataset and try again: " + notes + " did not load.");

    alerts.clear();
    // With a dependent filled in, the run can't be refused for lack of one; what remains is the
    // absent master.
    pane.controls().dependent = "Weight";
    pane.classifyMapReduce();
    EXPECT_TRUE(alerts.contains(kMissingBigDataModel,
                                "Choose the master dataset first: \"Choose...\" beside \"Big data (master)\"."));
}

}  // namespace
}  // namespace norvatek
