#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LocaleFree.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/NotificationCenter.h"
#include "platform/StatusLine.h"
#include "segmentation/SegmentationTestSupport.h"
#include "segmentation/finitemixture/SegmentationRun.h"

namespace norvatek {
namespace {

// Records the status line; a hook may act on a message (the stop button pressed during a fit).
struct StatusRecorder : platform::StatusHandler {
    void setMessage(std::string_view text) override {
        messages.emplace_back(text);
        if (onMessage) onMessage(std::string(text));
    }
    void clearMessage(std::string_view text) override { messages.emplace_back(text); }
    void startProgress() override { running = true; }
    void stopProgress() override { running = false; }
    std::vector<std::string> messages;
    bool running = false;
    std::function<void(const std::string&)> onMessage;
};

// A run with the home folder in a folder of its own, the alerts recorded and the status line watched.
struct RunHarness {
    RunHarness() {
        platform::setApplicationSupportFolder(support.folder());
        platform::setStatusHandler(status);
        alerts.setDefaultAnswer(0);
    }
    ~RunHarness() {
        platform::setStatusHandler(nullptr);
        platform::setApplicationSupportFolder("");
    }
    // The run's working folder (this instance's own inside Caches), relative to the support folder.
    static std::string home() {
        return "Caches/" + std::filesystem::path(platform::applicationHomeFolder()).filename().string();
    }
    std::string file(const std::string& name) { return support.read(home() + "/" + name); }
    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const auto& a : alerts.alerts()) result.push_back(a.title);
        return result;
    }

    testing::TempFolder support;
    std::shared_ptr<StatusRecorder> status = std::make_shared<StatusRecorder>();
    platform::RecordingAlerts alerts;
    ZoridStatDistributions statistics;
    SegmentationRun run{statistics};
};

// Faithful's rows as records "Observation", "eruptions", "waiting".
std::vector<SegmentRecord> faithfulRecords(long rows = 272) {
    const std::vector<double> x = testing::loadNumbers("faithful.txt");
    std::vector<SegmentRecord> records;
    for (long j = 0; j < rows; ++j)
        records.push_back({{"Observation", std::to_string(j + 1)},
                           {"eruptions", testing::fixedText(x[2 * j])},
                           {"waiting", testing::fixedText(x[2 * j + 1])}});
    return records;
}

FiniteMixOptions twoComponents() {
    FiniteMixOptions options;
    options.analysisModel = 2;
    options.ng0 = 2;
    options.covariance = 2;
    options.initialInt = 3;
    return options;
}

const std::vector<std::string> kVariables = {"eruptions", "waiting"};

TEST(SegmentationRun, FaithfulSegmentsComeBack) {
    RunHarness h;
    std::vector<SegmentRecord> records = faithfulRecords();
    records.push_back(records[4]);  // a second row of observation "5"
    records.back()["Income"] = "x";
    int notified = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &notified, "segmentationDidFinishNotification", [&](const platform::Notification&) { ++notified; });
    h.run.runModel(records, kVariables, twoComponents());
    platform::NotificationCenter::defaultCenter().removeObserver(&notified);
    EXPECT_EQ(h.titles(),
              (std::vector<std::string>{"Running Segmentation Model.", "Segmentation Completed"}));
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(h.statistics.nind(), 272);
    EXPECT_EQ(h.statistics.natt(), 2);
    EXPECT_EQ(h.status->messages.back(), "Segmentation Finished");
    EXPECT_FALSE(h.status->running);
    // Both rows of observation "5" carry its segment; the modeling data gain the segment as a third value.
    const auto keys = ZoridStatDistributions::getKeysDataSegments();
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 273u);
    EXPECT_EQ(*keys, h.statistics.segmentKeysData());
    EXPECT_EQ((*keys)[4].at("segment"), (*keys)[5].at("segment"));
    EXPECT_EQ((*keys)[5].at("Income"), "x");
    EXPECT_EQ(h.statistics.mixModelDict()[4].second.size(), 3u);
    EXPECT_EQ(std::to_string(static_cast<long>(h.statistics.mixModelDict()[4].second[2])),
              (*keys)[4].at("segment"));
    // The classification file: the value padded to the name's length, the segment to 7 characters.
    const std::string text = h.file("ZoridDataAndCompleteClassification.out");
    EXPECT_EQ(text.substr(0, text.find('\n')), "eruptions\twaiting\tSegment");
    EXPECT_NE(text.find("\n3.600000 \t79.000000\t" + (*keys)[0].at("segment") + "      \n"),
              std::string::npos);
    EXPECT_TRUE(ZoridStatDistributions::getAverageSegments());
    // The next run replaces the file and says so.
    h.alerts.clear();
    h.run.runModel(records, kVariables, twoComponents());
    EXPECT_TRUE(h.alerts.contains("Output File"));
}

// A final fit stopped by its iteration cap, normal or t, says so in its report and log, in the closing alert
// and on the status line (it said "Segmentation Completed" as after a converged fit); one that converges
// before its cap does not.
TEST(SegmentationRun, AFitStoppedByItsCapSaysSo) {
    for (const long df : {0L, 1L}) {
        for (const double cap : {3.0, 500.0}) {
            SCOPED_TRACE(std::to_string(df) + " " + std::to_string(cap));
            RunHarness h;
            FiniteMixOptions options = twoComponents();
            options.extraOptionsFlag = true;
            options.extraOptionsArray = {2};
            options.finalEMIterations = cap;
            if (df == 1) {  // t components of 10 degrees of freedom
                options.extraOptionsArray.push_back(9);
                options.tNUEstimationMethod = 0;
                options.tNUValueText = "10,10";
            }
            h.run.runModel(faithfulRecords(), kVariables, options);
            ASSERT_TRUE(h.alerts.contains("Segmentation Completed"));
            const bool capped = cap == 3.0;
            const std::string notice =
                "The EM iterations reached their cap without converging (fit of 2 components)";
            EXPECT_EQ(h.alerts.last().informativeText.starts_with(notice), capped)
                << h.alerts.last().informativeText;
            EXPECT_EQ(h.status->messages.back(),
                      capped ? "Segmentation Finished - the iterations reached their cap without converging"
                             : "Segmentation Finished");
            const std::string line =
                "  The EM iterations of the fit of 2 components reached their cap of 3 without "
                "converging: the estimates are those of the last iteration\n";
            EXPECT_EQ(h.file("zoridFMStandardOutput.out").find(line) != std::string::npos, capped);
            EXPECT_EQ(h.file("ZoridLogNumericComplete.out").find(line) != std::string::npos, capped);
        }
    }
}

TEST(SegmentationRun, PaddingOfTheClassificationFile) {
    RunHarness h;
    std::vector<SegmentRecord> records;
    for (long j = 0; j < 40; ++j)
        records.push_back({{"Observation", "e" + std::to_string(j)},
                           {"Income", j == 0 ? "12.5" : std::to_string(10 + (j * 7) % 13 + (j % 2) * 20)},
                           {"x", j == 0 ? "12.5" : std::to_string((j * 5) % 11 + (j % 2) * 30)}});
    h.run.runModel(records, std::vector<std::string>{"Income", "x"}, twoComponents());
    const std::string text = h.file("ZoridDataAndCompleteClassification.out");
    const std::string first =
        text.substr(text.find('\n') + 1, text.find('\n', text.find('\n') + 1) - text.find('\n') - 1);
    const auto keys = ZoridStatDistributions::getKeysDataSegments();
    ASSERT_TRUE(keys);
    EXPECT_EQ(first, "12.5  \t12.5\t" + (*keys)[0].at("segment") + "      ");
}

TEST(SegmentationRun, RefusalsAndEndings) {
    struct Case {
        const char* name;
        std::vector<SegmentRecord> records;
        std::vector<std::string> variables;
        std::function<void(FiniteMixOptions&, RunHarness&)> change;
        std::vector<std::string> titles;
        std::string status;  // the last status line ("" when the run did not start)
    };
    std::vector<SegmentRecord> many;
    for (long j = 0; j < 5001; ++j)
        many.push_back(
            {{"Observation", std::to_string(j)}, {"a", std::to_string(j % 7)}, {"b", std::to_string(j % 5)}});
    std::vector<SegmentRecord> text = faithfulRecords(10);
    text[3]["waiting"] = "seventy";
    const Case cases[] = {
        {"one variable",
         faithfulRecords(10),
         {"eruptions"},
         {},
         {"Select at Least 2 Numerical Segmentation Variables"},
         ""},
        {"a value that is not a number", text, kVariables, {}, {"Segmentation Failed"}, ""},
        {"cancelled at the start",
         faithfulRecords(10),
         kVariables,
         [](auto&, RunHarness& h) { h.alerts.scriptAnswer(1); },
         {"Running Segmentation Model."},
         "Segmentation Cancelled"},
        {"5001 entities",
         many,
         {"a", "b"},
         {},
         {"Running Segmentation Model.", "Segmentation Failed"},
         "Segmentation Failed"},
        // A refusal says why once: an alert that blamed the data's format ("ERROR as the segmentation data
        // may be missing or in the wrong format") followed each.
        {"a setup that fails",
         faithfulRecords(20),
         kVariables,
         [](auto& o, RunHarness&) { o.covariance = 7; },
         {"Running Segmentation Model.",
          "Review the number of variables, data size, number of segments, number of "
          "iterations.etc. You may also be using unvailable opton"},
         "Segmentation Failed"},
        // Fewer entities than free parameters: said so, not "No stable starting solution could be found".
        {"fewer entities than parameters",
         faithfulRecords(6),
         kVariables,
         {},
         {"Running Segmentation Model.", "Segmentation Data Refused"},
         "Segmentation Failed"},
        {"11 segments",
         faithfulRecords(),
         kVariables,
         [](auto& o, RunHarness&) { o.ng0 = 11; },
         {"Running Segmentation Model.", "Review the number of segments"},
         "Segmentation Failed"},
        // An error of the fit itself: the line says so under both of its alerts.
        {"a start grouping that leaves a segment empty",
         faithfulRecords(),
         kVariables,
         [](auto& o, RunHarness& h) {
             std::string zeros;
             for (int i = 0; i < 272; ++i) zeros += "0 ";
             o.initialInt = 1;
             o.inputOptionsFile = h.support.write("start.txt", zeros);
         },
         {"Running Segmentation Model.", "Reduce the number of segments or review the starting method",
          "Segmentation Failed!"},
         "Segmentation Failed - Review the model or the data"},
        {"stopped during the fit",
         faithfulRecords(),
         kVariables,
         [](auto&, RunHarness& h) {
             h.status->onMessage = [](const std::string& m) {
                 if (m.rfind("Fitting", 0) == 0) platform::requestStop();
             };
         },
         {"Running Segmentation Model."},
         "Stopped by the user."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunHarness h;
        FiniteMixOptions options = twoComponents();
        if (c.change) c.change(options, h);
        // The line as each alert comes: a run that fails never says it has finished under its alerts.
        platform::clearMessage("");
        std::vector<std::string> lineAtAlerts;
        auto previous = std::make_shared<platform::AlertHandler>();
        *previous = platform::setAlertHandler([&lineAtAlerts, previous](const platform::AlertRequest& request) {
            lineAtAlerts.push_back(platform::currentStatusMessage());
            return (*previous)(request);
        });
        h.run.runModel(c.records, c.variables, options);
        platform::setAlertHandler(*previous);
        if (c.status != "Stopped by the user.") {
            EXPECT_THAT(lineAtAlerts, ::testing::Not(::testing::Contains("Segmentation Finished")));
        }
        EXPECT_EQ(h.titles(), c.titles);
        if (!c.status.empty()) {
            EXPECT_EQ(h.status->messages.back(), c.status);
        }
        EXPECT_FALSE(h.status->running);
        EXPECT_FALSE(
            std::filesystem::exists(h.support.path(h.home() + "/ZoridDataAndCompleteClassification.out")));
    }
    // The refusals name what they refuse: the parameters the entities cannot determine, the limit of
    // segments.
    {
        RunHarness h;
        h.run.runModel(faithfulRecords(6), kVariables, twoComponents());
        EXPECT_TRUE(h.alerts.contains("Segmentation Data Refused",
                                      "A mixture of 2 components of this covariance structure has 11 free parameters, "
                                      "more than the 6 entities of the data can determine."));
        FiniteMixOptions eleven = twoComponents();
        eleven.ng0 = 11;
        h.run.runModel(faithfulRecords(), kVariables, eleven);
        EXPECT_TRUE(h.alerts.contains("Review the number of segments",
                                      "Norvatek Error in Segmentation: 15 - Number of clusters too big for this "
                                      "compilation: 11 segments were asked for; at most 10 can be fitted."));
    }
    // The alert of the value names the observation, the value and the variable.
    RunHarness h;
    h.run.runModel(text, kVariables, twoComponents());
    ASSERT_EQ(h.alerts.count(), 1u);
    EXPECT_EQ(h.alerts.last().informativeText,
              "Observation 4: the value \"seventy\" of waiting is not a number.");
}

TEST(SegmentationRun, UnwritableClassificationFileKeepsThePreviousLists) {
    RunHarness first;
    first.run.runModel(faithfulRecords(), kVariables, twoComponents());
    const auto before = ZoridStatDistributions::getKeysDataSegments();
    ASSERT_TRUE(before);
    RunHarness h;
    std::filesystem::create_directories(h.support.path(h.home() + "/ZoridDataAndCompleteClassification.out/x"));
    h.run.runModel(faithfulRecords(), kVariables, twoComponents());
    EXPECT_TRUE(h.alerts.contains("Input or Output Error", "Unable to print classification file footer"));
    EXPECT_EQ(ZoridStatDistributions::getKeysDataSegments(), before);
}

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> folderContents(const testing::TempFolder& folder,
                                                  const std::string& name) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(name)))
        files[entry.path().filename().string()] = folder.read(name + "/" + entry.path().filename().string());
    return files;
}

// A run that fails on a full disk, that is stopped, or whose classification file cannot take its place,
// leaves the earlier run's files as they were (and its lists), and no file of its own beside them.
TEST(SegmentationRun, AFailedOrStoppedRunLeavesTheEarlierRunsFilesAsTheyWere) {
    RunHarness h;
    h.run.runModel(faithfulRecords(), kVariables, twoComponents());
    const auto lists = ZoridStatDistributions::getKeysDataSegments();
    ASSERT_TRUE(lists);
    const auto before = folderContents(h.support, h.home());
    ASSERT_TRUE(before.count("ZoridDataAndCompleteClassification.out"));
    const std::string report = h.support.path(h.home() + "/zoridFMStandardOutput.out");
    std::vector<SegmentRecord> records;
    long ng0 = 3;
    std::string startFile;
    struct Case {
        const char* what;
        std::function<void()> fail;  // makes the next run fail
        std::string alert;           // the text of the alert that says so, none for a stop
    };
    const Case cases[] = {
        // A full disk shows as the report is flushed (injected: no small file system can be mounted here
        // without privileges).
        {"a full disk",
         [&] {
             platform::setWriteFailureForTesting([&](const std::string& path) {
                 return path == report ? std::optional<int>(ENOSPC) : std::nullopt;
             });
         },
         "The files of the run could not be written (" + testing::systemMessage(ENOSPC) +
             "); the run has no result."},
        {"a stop",
         [&] {
             h.status->onMessage = [](const std::string& m) {
                 if (m.rfind("Fitting", 0) == 0) platform::requestStop();
             };
         },
         ""},
        // Runs refused, or ended by an error of the fit: such a run once replaced some of the earlier run's
        // files and kept its classification, a mixed set.
        {"too few entities", [&] { records = faithfulRecords(6); }, ""},
        {"11 segments", [&] { ng0 = 11; }, ""},
        {"a start grouping that leaves a segment empty",
         [&] {
             std::string zeros;
             for (int i = 0; i < 272; ++i) zeros += "0 ";
             startFile = h.support.write("start.txt", zeros);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.alerts.clear();
        records = faithfulRecords();
        ng0 = 3;
        startFile.clear();
        c.fail();
        FiniteMixOptions three = twoComponents();
        three.ng0 = ng0;
        if (!startFile.empty()) {
            three.ng0 = 2;
            three.initialInt = 1;
            three.inputOptionsFile = startFile;
        }
        h.run.runModel(records, kVariables, three);
        platform::setWriteFailureForTesting({});
        h.status->onMessage = nullptr;
        platform::clearStopRequest();
        EXPECT_EQ(h.alerts.contains("Input or Output Error", c.alert), !c.alert.empty());
        EXPECT_FALSE(h.alerts.contains("Segmentation Completed"));
        EXPECT_EQ(folderContents(h.support, h.home()), before);
        EXPECT_EQ(ZoridStatDistributions::getKeysDataSegments(), lists);
    }
}

}  // namespace
}  // namespace norvatek
