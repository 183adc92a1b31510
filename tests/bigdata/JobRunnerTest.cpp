// The jobs over chunks: the same bytes on one thread, on all cores and from norvatek-job alone and under
// mpirun; a mergeable model of many chunks equals the model of all rows; a stop leaves no result; chunks
// run on the threads asked for, with BLAS on the cores left per thread.

#include "BlasLibraries.h"
#include "LocaleFree.h"
#include "bigdata/BigDataClasses.h"
#include "bigdata/BigDataTestSupport.h"
#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "bigdata/ChunkedCSVSource.h"
#include "bigdata/ClassifierJob.h"
#include "bigdata/CorrelationMatrixJob.h"
#include "bigdata/DistributedJob.h"
#include "bigdata/HeaderJob.h"
#include "bigdata/ScoringJob.h"
#include "bigdata/ScoringModel.h"
#include "bigdata/SummaryAttributes.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/trees/REPTree.h"
#include "data/DataErrors.h"
#include "data/DeviceNodes.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/io/CSVLoader.h"
#include "data/io/ZoridLoader.h"
#include "data/options/OptionValues.h"
#include "numerics/BlasThreads.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/Files.h"
#include "platform/KeyedArchive.h"
#include "platform/StatusLine.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <barrier>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace norvatek;
using namespace norvatek::testing;

namespace {

std::unique_ptr<ChunkedJob> jobNamed(const std::string& kind) {
    if (kind == "header") return std::make_unique<HeaderJob>();
    if (kind == "correlation") return std::make_unique<CorrelationMatrixJob>();
    if (kind == "classifier") return std::make_unique<ClassifierJob>();
    return std::make_unique<ScoringJob>();
}

std::string quoted(const std::string& word) { return "'" + word + "'"; }

// Keeps the last status line a job leaves.
struct LastStatus : platform::StatusHandler {
    std::string last;
    void setMessage(std::string_view text) override { last = text; }
    void clearMessage(std::string_view text) override { last = text; }
    void startProgress() override {}
    void stopProgress() override {}
};

// What norvatek-job did: whether it succeeded, and the lines it wrote to its error stream.
struct ConsoleRun {
    bool succeeded = false;
    std::vector<std::string> lines;
    long count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
};

// The job run by norvatek-job in three processes under mpirun, or alone as a plain command (without the
// variables a launcher sets); each "-name value" element becomes two arguments. The error stream goes to
// the file `errors`; `environment` holds variables set for the run ("NAME=value ..."). A run that has not
// ended after five minutes is killed and counts as failed: mpirun once stayed after its workers had
// aborted over a transport layer that does not exist, deaf to SIGTERM, and the suite waited on it.
ConsoleRun runConsole(bool underMpi, const std::string& kind, const std::vector<std::string>& options,
                      const std::string& errors, const std::string& environment = "") {
    const std::string limit = "timeout -k 10 300 ";
    std::string command = limit + "env -u OMPI_COMM_WORLD_SIZE -u PMIX_RANK -u PMI_RANK " + environment + " ";
    if (underMpi) command = limit + "env " + environment + " mpirun --oversubscribe -np 3 ";
    if (underMpi && ::geteuid() == 0) command += "--allow-run-as-root ";
    command += quoted(NORVATEK_JOB_PROGRAM) + " " + kind;
    for (const auto& option : options) {
        const auto blank = option.find(' ');
        command += " " + quoted(option.substr(0, blank));
        if (blank != std::string::npos) command += " " + quoted(option.substr(blank + 1));
    }
    ConsoleRun run;
    run.succeeded = std::system((command + " > /dev/null 2> " + quoted(errors)).c_str()) == 0;
    run.lines = readLines(errors);
    return run;
}

ConsoleRun runUnderMpi(const std::string& kind, const std::vector<std::string>& options, const std::string& errors,
                       const std::string& environment = "") {
    return runConsole(true, kind, options, errors, environment);
}

// Opens the input as `shares` processes of a run would, each on a thread of its own, their exchanges met at
// a barrier: each share's source and verdict.
struct SharedOpen {
    std::vector<ChunkedCSVSource> sources;
    std::vector<std::optional<std::string>> verdicts;
};

SharedOpen openInShares(const std::string& path, long chunkRows, int shares) {
    SharedOpen out;
    out.sources.resize(static_cast<std::size_t>(shares));
    out.verdicts.resize(static_cast<std::size_t>(shares));
    std::vector<std::vector<std::uint8_t>> handed(static_cast<std::size_t>(shares));
    std::barrier meet(shares);
    std::vector<std::thread> threads;
    for (int s = 0; s < shares; ++s)
        threads.emplace_back([&, s] {
            const IndexShares mine{s, shares, [&, s](std::vector<std::uint8_t> bytes) {
                                       handed[static_cast<std::size_t>(s)] = std::move(bytes);
                                       meet.arrive_and_wait();
                                       auto all = handed;
                                       meet.arrive_and_wait();
                                       return all;
                                   }};
            out.verdicts[static_cast<std::size_t>(s)] = out.sources[static_cast<std::size_t>(s)].open(path, chunkRows, &mine);
        });
    for (auto& thread : threads) thread.join();
    return out;
}

// Each chunk's file, rows and their lines, one chunk a line.
std::string chunksOf(const ChunkedCSVSource& source) {
    std::string out;
    for (long c = 0; c < source.numChunks(); ++c) {
        const auto chunk = source.chunk(c);
        out += chunk.file + ":";
        for (std::size_t r = 0; r < chunk.rows.size(); ++r)
            out += " " + std::to_string(chunk.lines[r]) + "=" + std::string(chunk.rows[r].substr(0, 20));
        out += "\n";
    }
    return out;
}

}  // namespace

TEST(JobRunner, SevenChunksGiveTheSameBytesOnOneThreadAllCoresAloneAndInThreeProcesses) {
    TempFolder folder;
    const std::string common = "-chunk-rows 29";
    const struct {
        const char* kind;
        std::vector<std::string> options;
        std::vector<std::string> files;
    } jobs[] = {
        {"header", {"-N 2,3", "-compute-quartiles"}, {"out"}},
        {"correlation", {"-N 2,3", "-class 11"}, {"out"}},
        {"classifier", {"-N 2,3,11", "-class 11", "-evaluation EVAL", "-total-folds 5", "-fold-number 2"}, {"out", "eval"}},
        {"scoring", {"-N 2,3,11", "-model MODEL"}, {"out"}},
    };
    for (const auto& job : jobs) {
        std::vector<std::vector<std::string>> contents;
        for (const std::string way : {"one", "all", "alone", "mpi"}) {
            const auto path = [&](const std::string& file) { return folder.path(std::string(job.kind) + "-" + way + "-" + file); };
            std::vector<std::string> options{"-i " + kTestData, "-o " + path("out"), common};
            for (auto option : job.options) {
                if (option.ends_with("EVAL")) option = "-evaluation " + path("eval");
                if (option.ends_with("MODEL")) option = "-model " + folder.path("classifier-one-out");
                options.push_back(option);
            }
            if (way == "mpi" || way == "alone") {
                ASSERT_TRUE(runConsole(way == "mpi", job.kind, options, folder.path("errors")).succeeded)
                    << job.kind << " " << way;
            } else {
                options.push_back(way == "one" ? "-threads 1" : "-threads 0");
                auto runner = jobNamed(job.kind);
                ASSERT_TRUE(runJob(*runner, options)) << job.kind << " " << way;
            }
            contents.emplace_back();
            for (const auto& file : job.files) contents.back().push_back(TempFolder::read(path(file)));
        }
        for (std::size_t f = 0; f < job.files.size(); ++f) {
            EXPECT_FALSE(contents[0][f].empty()) << job.kind;
            EXPECT_EQ(contents[1][f], contents[0][f]) << job.kind << " all cores " << job.files[f];
            EXPECT_EQ(contents[2][f], contents[0][f]) << job.kind << " alone " << job.files[f];
            EXPECT_EQ(contents[3][f], contents[0][f]) << job.kind << " three processes " << job.files[f];
        }
    }
    // The header carries quartiles; the scores have one line per row under the class labels.
    EXPECT_NE(TempFolder::read(folder.path("header-one-out")).find("firstQuartile_"), std::string::npos);
    const auto scores = readLines(folder.path("scoring-one-out"));
    ASSERT_EQ(scores.size(), 201u);
    // The labels as the CSV saver writes texts (a label that reads as a number is quoted).
    EXPECT_EQ(scores.front(), "\"1\",\"0\"");
    // Equal bytes alone would pass models that predict nothing (the chunks' trees once came back empty from
    // their archives: "0 correct, 0 incorrect, Kappa 1" and a score of "0,0" for every row). Every row is
    // scored with a distribution, and the held-out rows are classified.
    for (std::size_t r = 1; r < scores.size(); ++r) {
        double sum = 0;
        for (const auto& cell : splitCommas(scores[r])) sum += norvatek::testing::toDouble(cell);
        ASSERT_NEAR(sum, 1.0, 1e-9) << "row " << r << ": " << scores[r];
    }
    auto evaluation = readLines(folder.path("classifier-one-eval"));
    while (!evaluation.empty() && evaluation.back().empty()) evaluation.pop_back();
    ASSERT_FALSE(evaluation.empty());
    const auto metrics = splitCommas(evaluation.back());
    ASSERT_GE(metrics.size(), 8u);
    const double correct = norvatek::testing::toDouble(metrics[0]),
                 incorrect = norvatek::testing::toDouble(metrics[1]);
    EXPECT_EQ(correct + incorrect, norvatek::testing::toDouble(metrics[6]));
    EXPECT_EQ(correct + incorrect, 41.0);  // the second of five folds of each chunk of 29 rows
    EXPECT_GT(correct, incorrect);
    EXPECT_LT(norvatek::testing::toDouble(metrics[7]), 1.0);  // kappa
}

// The message passing is a module beside the program, loaded only when a launcher started it: the program
// runs alone without the module, and a launched one that cannot load it fails naming the module's path.
TEST(JobRunner, OnlyALaunchedRunNeedsTheMessagePassingModule) {
    TempFolder folder;
    const std::string program = folder.path("norvatek-job");
    std::filesystem::copy_file(NORVATEK_JOB_PROGRAM, program);
    const auto run = [&](const std::string& environment) {
        const std::string command = "env -u OMPI_COMM_WORLD_SIZE -u PMIX_RANK -u PMI_RANK " + environment + " " +
                                    quoted(program) + " header -i " + quoted(kTestData) + " -o " +
                                    quoted(folder.path("out")) + " 2> " + quoted(folder.path("errors"));
        return std::system(command.c_str()) == 0;
    };
    ASSERT_TRUE(run(""));
    ASSERT_TRUE(runConsole(false, "header", {"-i " + kTestData, "-o " + folder.path("beside")}, folder.path("errors2"))
                    .succeeded);
    EXPECT_EQ(TempFolder::read(folder.path("out")), TempFolder::read(folder.path("beside")));

    std::filesystem::remove(folder.path("out"));
    EXPECT_FALSE(run("OMPI_COMM_WORLD_SIZE=1"));
    const auto lines = readLines(folder.path("errors"));
    ASSERT_EQ(lines.size(), 1u);
    const auto module = std::filesystem::canonical(program).parent_path() / "norvatek-job-mpi.so";
    EXPECT_EQ(lines.front().rfind("Can't start the processes of the run through " + module.string() + ": ", 0), 0u)
        << lines.front();
    EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
}

// On one machine the processes take the shared-memory transport unless the user chose the transport layer
// (in the environment or the user's settings file); a layer that does not exist then fails the run, so a
// failure shows the choice was kept. A setting that only excludes other layers is no choice.
TEST(JobRunner, OnOneMachineATransportLayerTheUserChoseIsKept) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path(".openmpi"));
    const struct {
        const char* environment;
        const char* settings;
        bool succeeds;
    } cases[] = {
        {"OMPI_MCA_pml=nosuch", "", false},
        {"", "pml = nosuch\n", false},
        {"", "# pml = nosuch\npml_base_verbose = 0\n", true},
        {"", "pml=^nosuch,ucx\n", true},
    };
    ASSERT_TRUE(runUnderMpi("header", {"-i " + kTestData, "-o " + folder.path("default")}, folder.path("errors"))
                    .succeeded);
    for (const auto& c : cases) {
        folder.write(".openmpi/mca-params.conf", c.settings);
        std::filesystem::remove(folder.path("out"));
        const auto run = runUnderMpi("header", {"-i " + kTestData, "-o " + folder.path("out")}, folder.path("errors"),
                                     "HOME=" + quoted(folder.path("")) + " " + c.environment);
        EXPECT_EQ(run.succeeded, c.succeeds) << c.environment << c.settings;
        if (c.succeeds) {
            EXPECT_EQ(TempFolder::read(folder.path("out")), TempFolder::read(folder.path("default")));
        }
        else EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
    }
}

// norvatek-job loads the BLAS and LAPACK libraries on the first call into them: with a broken file under
// each library's name first on the loader's path, a header job still runs as before, a job whose model
// calls BLAS fails naming the library and writes nothing, and with the real libraries that job gives the
// bytes of the same job in this process (linked with them), alone and in three processes.
TEST(JobRunner, TheLinearAlgebraLibrariesAreLoadedOnFirstUse) {
    TempFolder folder;
    const std::string broken = folder.path("broken");
    std::filesystem::create_directory(broken);
    for (const char* library : kBlasLibraries) folder.write("broken/" + std::string(library), "");
    const auto run = [&](const std::string& kind, std::vector<std::string> options, const std::string& out) {
        options.insert(options.begin(), {"-i " + kTestData, "-o " + folder.path(out)});
        return runConsole(false, kind, options, folder.path("errors"), "LD_LIBRARY_PATH=" + quoted(broken)).succeeded;
    };
    ASSERT_TRUE(run("header", {}, "header"));
    ASSERT_TRUE(runConsole(false, "header", {"-i " + kTestData, "-o " + folder.path("header-linked")},
                           folder.path("errors2"))
                    .succeeded);
    EXPECT_EQ(TempFolder::read(folder.path("header")), TempFolder::read(folder.path("header-linked")));

    const std::vector<std::string> model{"-N 2,3,11", "-class 11", "-chunk-rows 29", "-W MultinomialLogisticRegression"};
    EXPECT_FALSE(run("classifier", model, "unloaded"));
    const auto lines = readLines(folder.path("errors"));
    const std::string failure = std::string("Can't load the linear algebra library ") + kBlasLibraries[0] + ": ";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.find(failure) != std::string::npos; }),
              1)
        << TempFolder::read(folder.path("errors"));
    EXPECT_FALSE(std::filesystem::exists(folder.path("unloaded")));

    auto options = model;
    options.insert(options.begin(), {"-i " + kTestData, "-o " + folder.path("in-process"), "-threads 1"});
    ClassifierJob job;
    ASSERT_TRUE(runJob(job, options));
    const auto expected = TempFolder::read(folder.path("in-process"));
    EXPECT_FALSE(expected.empty());
    for (const bool underMpi : {false, true}) {
        options = model;
        options.insert(options.begin(), {"-i " + kTestData, "-o " + folder.path("console")});
        ASSERT_TRUE(runConsole(underMpi, "classifier", options, folder.path("errors")).succeeded) << underMpi;
        EXPECT_EQ(TempFolder::read(folder.path("console")), expected) << underMpi;
    }
}

TEST(JobRunner, HelpListsEveryOptionOfTheJobAndItsTasks) {
    TempFolder folder;
    const struct {
        const char* kind;
        std::vector<std::string> synopses;
    } jobs[] = {
        {"header", {"-i <file or folder>", "-seed <integer>", "-N <range>", "-L <nominal label spec>",
                    "-default-label <spec>", "-format <date format>", "-F <separator>", "-compute-quartiles",
                    "-compression <number>", "-treat-zeros-as-missing"}},
        {"correlation", {"-N <range>", "-compute-quartiles", "-class <index>", "-ignore-missing", "-keep-class",
                         "-covariance"}},
        {"classifier", {"-N <range>", "-compression <number>", "-class <index>", "-evaluation <file>",
                        "-pred-frac <fraction>", "-W", "-force-batch", "-use-sampling", "-filter",
                        "-total-folds <num folds>", "-fold-number <fold num>"}},
        {"scoring", {"-L <nominal label spec>", "-model <file>"}},
    };
    for (const auto& job : jobs) {
        const std::string output = folder.path(std::string(job.kind) + "-help");
        std::string command = "timeout -k 10 300 mpirun -np 1 ";  // a hung launcher fails, as in runConsole
        if (::geteuid() == 0) command += "--allow-run-as-root ";
        command += quoted(NORVATEK_JOB_PROGRAM) + " " + job.kind + " -help 2> " + quoted(output);
        ASSERT_EQ(std::system(command.c_str()), 0) << job.kind;
        const auto lines = readLines(output);
        for (const auto& synopsis : job.synopses)
            EXPECT_EQ(std::count(lines.begin(), lines.end(), synopsis), 1) << job.kind << ": " << synopsis;
        // The seed the classifier task shares with the job is listed once, with the job's meaning.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "-seed <integer>"), 1) << job.kind;
    }
}

TEST(JobRunner, NaiveBayesOfSevenChunksEqualsNaiveBayesOfAllRows) {
    registerBigDataClasses();
    TempFolder folder;
    // The nominal columns of the sample data: Group, Sex, Visits, Status.
    std::string text;
    for (const auto& line : readLines(kTestData)) {
        const auto cells = splitCommas(line);
        text += cells[1] + "," + cells[2] + "," + cells[11] + "," + cells[10] + "\n";
    }
    const std::string data = folder.write("nominal.csv", text);
    ClassifierJob job;
    ASSERT_TRUE(runJob(job, {"-i " + data, "-o " + folder.path("model"), "-chunk-rows 29", "-N first-last",
                             "-W NaiveBayes"}));
    EXPECT_TRUE(job.discarded().empty());
    const auto bytes = TempFolder::read(folder.path("model"));
    const auto scoring = platform::KeyedUnarchiver::unarchiveWithData<ScoringModel>(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    const auto merged = std::dynamic_pointer_cast<NaiveBayes>(scoring->getModel());
    ASSERT_NE(merged, nullptr);

    auto all = InstancesDataset::createFrom(*scoring->getHeader());
    CSVToZoridHeaderMapTask reader;
    reader.initParserOnly(std::vector<std::string>{"Group", "Sex", "Visits", "Status"});
    const auto lines = readLines(data);
    for (std::size_t r = 1; r < lines.size(); ++r) all->add(*DistributedJob::parseInstance(lines[r], reader, all, false));
    ASSERT_EQ(all->numInstances(), 200);
    NaiveBayes whole;
    whole.buildClassifier(*all);
    for (const auto& row : all->enumerateInstances()) {
        const auto expected = *whole.distributionForInstance(*row);
        const auto got = *merged->distributionForInstance(*row);
        for (std::size_t c = 0; c < expected.size(); ++c) EXPECT_NEAR(got[c], expected[c], 1e-12);
    }
}

// The job's learner by default, a reduced-error-pruning tree, on rows of which some lack x2: the pieces of
// those rows left a class weight a rounding below 0 at a leaf, the chunk's tree was refused when the job read
// it back ("ClassProbs" not probabilities), and the job failed and wrote nothing. It writes the tree, which
// reads back.
TEST(JobRunner, ADefaultTreeGrownFromPiecesOfRowsIsWrittenAndReadsBack) {
    registerBigDataClasses();
    TempFolder folder;
    platform::RecordingAlerts alerts;
    ClassifierJob job;
    ASSERT_TRUE(runJob(job, {"-i " NORVATEK_FIXTURES_DIR "/bigdata/PiecesOfRows.csv", "-o " + folder.path("model"),
                             "-threads 1"}));
    EXPECT_EQ(alerts.count(), 0u);
    const auto bytes = TempFolder::read(folder.path("model"));
    const auto scoring = platform::KeyedUnarchiver::unarchiveWithData<ScoringModel>(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_NE(scoring, nullptr);
    EXPECT_NE(scoring->getModel(), nullptr);
}

namespace {
// Asks for a stop the first time a job reports progress.
struct StopOnProgress : platform::StatusHandler {
    std::string last;
    void setMessage(std::string_view text) override {
        last = text;
        platform::requestStop();
    }
    void clearMessage(std::string_view text) override { last = text; }
    void startProgress() override {}
    void stopProgress() override {}
};
}  // namespace

TEST(JobRunner, AStopEndsTheJobWithAMessageAndNoResult) {
    TempFolder folder;
    auto status = std::make_shared<StopOnProgress>();
    const auto previous = platform::setStatusHandler(status);
    HeaderJob job;
    EXPECT_FALSE(runJob(job, {"-i " + kTestData, "-o " + folder.path("header"), "-chunk-rows 29", "-threads 1"}));
    platform::setStatusHandler(previous);
    platform::clearStopRequest();
    EXPECT_EQ(status->last, "Header job stopped; no result was written.");
    EXPECT_FALSE(std::filesystem::exists(folder.path("header")));

    platform::RecordingAlerts alerts;
    HeaderJob missing;
    EXPECT_FALSE(runJob(missing, {"-i " + folder.path("nothing.csv"), "-o " + folder.path("header")}));
    EXPECT_TRUE(alerts.contains("Big Data Job Error", "Can't read " + folder.path("nothing.csv") + "."));
}

namespace {
// Asks for a stop when the job starts to combine the chunks of its last step.
struct StopWhenCombining : platform::StatusHandler {
    explicit StopWhenCombining(std::string step) : step(std::move(step)) {}
    std::string step, last;
    void setMessage(std::string_view text) override {
        last = text;
        if (last.ends_with(step)) platform::requestStop();
    }
    void clearMessage(std::string_view text) override { last = text; }
    void startProgress() override {}
    void stopProgress() override {}
};
}  // namespace

// A stop asked for while the chunks are combined or the results made (an interrupt of a correlation of
// thousands of columns) was not heard: the job went on, wrote its result and succeeded.
TEST(JobRunner, AStopWhileTheChunksAreCombinedEndsTheJobWithAMessageAndNoResult) {
    TempFolder folder;
    const std::pair<const char*, const char*> cases[] = {{"header", "step 1 of 1: combining the chunks"},
                                                         {"correlation", "step 2 of 2: combining the chunks"}};
    for (const auto& [kind, step] : cases) {
        SCOPED_TRACE(kind);
        auto status = std::make_shared<StopWhenCombining>(step);
        const auto previous = platform::setStatusHandler(status);
        auto job = jobNamed(kind);
        const bool ran = runJob(*job, {"-i " + kTestData, "-o " + folder.path("out"), "-chunk-rows 29", "-threads 1"});
        platform::setStatusHandler(previous);
        platform::clearStopRequest();
        EXPECT_FALSE(ran);
        EXPECT_EQ(status->last, job->title() + " stopped; no result was written.");
        EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
    }
}

// A column of numbers whose missing values a peer wrote as "NA" became a string or nominal column without a
// word. The job says so once, a line per column, naming the first such cell's file, line and text and how
// to read it as missing, alone and under mpirun.
TEST(JobRunner, AColumnOfNumbersWithATextAmongThemIsSaidOnce) {
    TempFolder folder;
    const std::string data = folder.write("r.csv", "\"x\",\"y\",\"g\"\n1,NA,\"a\"\n2,3.5,\"b\"\nNA,4,\"a\"\n4,N/A,\"b\"\n");
    const auto line = [&](const std::string& column, const std::string& text, int at, const std::string& kind) {
        return column + " holds numbers and the text \"" + text + "\" (" + data + ", line " + std::to_string(at) +
               " is the first such): it is read as a " + kind + " column. To read \"" + text +
               "\" as a missing value, give it with -M.";
    };
    {
        platform::RecordingAlerts alerts;
        HeaderJob job;
        ASSERT_TRUE(runJob(job, {"-i " + data, "-o " + folder.path("header"), "-threads 1"}));
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_EQ(alerts.last().title, "Columns of Numbers Read as Labels");
        EXPECT_EQ(alerts.last().informativeText, line("x", "NA", 4, "string") + "\n" + line("y", "NA", 2, "nominal"));
    }
    const auto run = runUnderMpi("header", {"-i " + data, "-o " + folder.path("header")}, folder.path("errors"));
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(run.count("Columns of Numbers Read as Labels: " + line("x", "NA", 4, "string")), 1);
    // Read as missing, the columns are numbers, and nothing is said.
    platform::RecordingAlerts alerts;
    HeaderJob job;
    const std::string numbers = folder.write("numbers.csv", "x,y\n1,NA\n2,3\nNA,4\n");
    ASSERT_TRUE(runJob(job, {"-i " + numbers, "-o " + folder.path("header"), "-M NA", "-threads 1"}));
    EXPECT_TRUE(alerts.empty());
}

// A refusal that the first process decides (no result file named) reached none of the others, which went
// on to share out the input and waited there for ever: the run hung.
TEST(JobRunner, ARefusalOfTheFirstProcessEndsEveryProcessOfTheRun) {
    TempFolder folder;
    const auto run = runUnderMpi("header", {"-i " + kTestData}, folder.path("errors"));
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(run.count("Big Data Job Error: No result file given: name it with -o."), 1);
}

// A class position past the data's columns is known to be wrong only once the header is merged: the job
// fails there, naming the option and the value, and writes nothing (it once went on without a class).
TEST(JobRunner, AClassPositionPastTheColumnsFailsTheJobNamingIt) {
    TempFolder folder;
    for (const char* kind : {"classifier", "correlation"}) {
        SCOPED_TRACE(kind);
        platform::RecordingAlerts alerts;
        auto job = jobNamed(kind);
        EXPECT_FALSE(runJob(*job, {"-i " + kTestData, "-o " + folder.path("out"), "-class 13", "-threads 1"}));
        EXPECT_TRUE(alerts.contains("Illegal Option Value!", "The option -class cannot take the value 13: a whole "
                                                             "number from 1 to 12 is expected."));
        EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
    }
}

// A refused option or a failed run ends the console program with a failing status, its message said once
// in the run (not once per process or chunk) and no result written; an option the job does not know is
// refused by name. Refused values were once alerted and then ignored ("-threads 1e20", "-N 0-3", an empty
// "-compression"), or alerted once per chunk and process ("-F ab" six times), or passed over without a word
// ("-L 99:a", "-bogus 3"); a chunk with fewer rows than folds, or data that fill less than half of a model,
// ended with status 0 and a result.
TEST(JobRunner, TheConsoleProgramSaysARefusalOrAFailureOnceFailsAndWritesNothing) {
    TempFolder folder;
    const std::string model = folder.path("model");
    ClassifierJob trainer;
    ASSERT_TRUE(runJob(trainer, {"-i " + kTestData, "-o " + model, "-threads 1"}));
    const std::string other = folder.write("other.csv", "a,b,c\n1,2,3\n4,5,6\n");
    const std::string huge = folder.write("huge.csv", "x,y\n1,2\n3,1e309\n");
    // Faults in the last process's stretch of the file: every process says the same.
    std::string manyRows = "x,y\n";
    for (int r = 0; r < 400; ++r) manyRows += std::to_string(r) + ",1\n";
    const std::string lateNul = folder.write("late-nul.csv", manyRows + std::string("9,\0\n", 4));
    const std::string lateNames = folder.write("late-names.csv", std::string(500, '\n') + "\"x,y\n1,2\n");
    const std::string oneNumber = folder.write("one-number.csv", "a,b\n1,x\n2,y\n3,x\n");
    std::string reviewRows = "text,class\n";
    for (int r = 0; r < 100; ++r) reviewRows += r % 2 == 0 ? "\"good fine\",pos\n" : "\"bad sad\",neg\n";
    const std::string reviews = folder.write("reviews.csv", reviewRows);
    const struct {
        const char* kind;
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {"header", {"-threads 1e20"},
         "Illegal Option Value!: The option -threads cannot take the value 1e20: a whole number from 0 to 1024 is "
         "expected."},
        {"header", {"-N 0-3"}, "Range Error: Invalid range list at: 0-3"},
        {"header", {"-N abc"}, "Range Error: Invalid range list at: abc"},
        {"header", {"-N 99"}, "Range Error: Invalid range list at: 99"},
        {"header", {"-F ab"},
         "Stats Error: Field separator can only be a single character (exception being '\t'), defaulting back to ,!"},
        {"header", {"-compression"}, "Malformed Option!: No value given for -compression option."},
        {"header", {"-L 99:a"},
         "Illegal option: The option -L cannot take the value 99:a: it names no column of " + kTestData +
             " (columns are named, or counted from 1)."},
        {"header", {"-L 2:a:b"},
         "Illegal option: The option -L cannot take the value 2:a:b: a specification is the columns, one colon and "
         "the labels."},
        {"header", {"-bogus 3"}, "Illegal option: Header job has no option -bogus."},
        {"correlation", {"-compute-quartiles 3"}, "Illegal option: The option -compute-quartiles takes no value; 3 was given."},
        {"classifier", {"-W NoSuch"}, "Class Error: Can't find a class called NoSuch"},
        // The second chunk, one row, is mapped by the second process.
        {"classifier", {"-chunk-rows 199", "-total-folds 10", "-fold-number 1"},
         "Error in the data: Can't have more folds than instances!"},
        {"scoring", {"-i " + other, "-model " + model},
         "Scoring Map Error: More than 50% of the attributes that the model is expecting to see are either missing "
         "or have a type mismatch in the incoming data."},
        // An option given twice is refused, not read once and dropped once.
        {"header", {"-i " + kTestData, "-i " + other},
         "Illegal option: The option -i is given twice (-i " + kTestData + " and -i " + other +
             "): it takes one value, and a job does not choose between them."},
        {"header", {"-chunk-rows 5", "-chunk-rows 60"},
         "Illegal option: The option -chunk-rows is given twice (-chunk-rows 5 and -chunk-rows 60): it takes one "
         "value, and a job does not choose between them."},
        {"header", {"-o " + model},
         "Illegal option: The option -o is given twice (-o " + model + " and -o " + folder.path("out") +
             "): it takes one value, and a job does not choose between them."},
        {"scoring", {"-model " + model, "-model " + model},
         "Illegal option: The option -model is given twice (-model " + model + " and -model " + model +
             "): it takes one value, and a job does not choose between them."},
        {"header", {"-i " + huge},
         "Big Data Job Error: Chunk 1 of Header job failed: " + huge +
             ", line 3: the number 1e309 in column 2 (y) is beyond the range of a double"},
        {"header", {"-i " + lateNul},
         "Big Data Job Error: " + lateNul + ": the file is not text: line 402 holds a NUL byte, as binary data does"},
        {"header", {"-i " + lateNames},
         "Big Data Job Error: The header line of " + lateNames +
             " has a quoted field that is not closed: its columns cannot be named."},
        {"classifier", {"--", "-M 3"},
         "Illegal option: The options after -- (-M 3) are a learner's own, but no learner is named with -W: they "
         "would be dropped."},
        {"classifier", {"-i " + reviews, "-W NaiveBayesMultinomialText", "-filter StringToWordVector"},
         "Classifier Map Task Error: Base classifier is Aggregateable. In this case all filters must be "
         "StreamableFilters but StringToWordVector is not Streamable"},
        {"correlation", {"-i " + oneNumber}, "Correlation Matrix Reduce Error: Only one numeric attribute in the input data!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The job's options go before the learner's own, if any.
        auto options = c.options;
        const auto nested = std::find(options.begin(), options.end(), "--");
        std::vector<std::string> learner(nested, options.end());
        options.erase(nested, options.end());
        if (options.empty() || options.front().rfind("-i ", 0) != 0) options.push_back("-i " + kTestData);
        options.push_back("-o " + folder.path("out"));
        if (std::none_of(options.begin(), options.end(), [](const std::string& o) { return o.starts_with("-chunk-rows"); }))
            options.push_back("-chunk-rows 60");
        options.insert(options.end(), learner.begin(), learner.end());
        const auto run = runUnderMpi(c.kind, options, folder.path("errors"));
        EXPECT_FALSE(run.succeeded);
        EXPECT_EQ(run.count(c.message), 1);
        EXPECT_EQ(run.count("Correlation Matrix Reduce Error: Nothing to aggregate"), 0);
        for (const auto& line : run.lines) EXPECT_EQ(line.find("terminate called"), std::string::npos) << line;
        EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
    }

    // A message that every chunk raises (a row of another length in each) is said once in the run, under
    // mpirun and alone.
    std::string rows = "x,y\n";
    for (int chunk = 0; chunk < 6; ++chunk) rows += "1,2\n3\n";
    const std::string shortRows = folder.write("short.csv", rows);
    for (const bool underMpi : {true, false}) {
        const auto run = runConsole(underMpi, "header", {"-i " + shortRows, "-o " + folder.path("out"), "-chunk-rows 2"},
                                    folder.path("errors"));
        EXPECT_TRUE(run.succeeded) << underMpi;
        EXPECT_EQ(run.count("Stats Error: Expected 2  fields, but got 1  for row"), 1) << underMpi;
        EXPECT_EQ(run.count("Header job finished. 6 rows were left out: their number of fields differs from the header's."), 1)
            << underMpi;
    }
}

// A job that cannot do what it was asked fails with its reason, once, and writes nothing: an unknown
// learner or filter was once replaced by the default tree, a learner's refused option and a fold past the
// folds trained on every row, and a file whose every row is unreadable gave a header without columns.
TEST(JobRunner, AJobThatCannotDoWhatItWasAskedFailsOnceAndWritesNothing) {
    TempFolder folder;
    const std::string unclosedRow = folder.write("row.csv", "x,y\n\"1,2\n");
    const std::string unclosedNames = folder.write("names.csv", "\"x,y\n1,2\n");
    // Files the CSV loader refuses as not text.
    const std::string nul = folder.write("nul.csv", std::string("x,y\n1,2\n3,a\0b\n", 15));
    const std::string latin1 = folder.write("latin1.csv", "x,y\n1,caf\xe9\n");
    const std::string oneNumber = folder.write("one-number.csv", "a,b\n1,x\n2,y\n3,x\n");
    const std::string reviews = folder.write("reviews.csv", "text,class\n\"good fine\",pos\n\"bad sad\",neg\n"
                                                            "\"great love\",pos\n\"poor hate\",neg\n");
    const struct {
        const char* kind;
        std::vector<std::string> options;
        const char* title;
        std::string text;
        bool onlyAlert = false;  // the run shows no other alert
    } cases[] = {
        // Options for a learner with no learner named were dropped without a word.
        {"classifier", {"-i " + kTestData, "--", "-M 3"}, "Illegal option",
         "The options after -- (-M 3) are a learner's own, but no learner is named with -W: they would be dropped.",
         true},
        // The learner was trained without the filter, and the job succeeded.
        {"classifier", {"-i " + reviews, "-W NaiveBayesMultinomialText", "-filter StringToWordVector"},
         "Classifier Map Task Error",
         "Base classifier is Aggregateable. In this case all filters must be StreamableFilters but StringToWordVector "
         "is not Streamable",
         true},
        // A second alert, "Nothing to aggregate", followed the reason.
        {"correlation", {"-i " + oneNumber}, "Correlation Matrix Reduce Error",
         "Only one numeric attribute in the input data!", true},
        {"classifier", {"-i " + kTestData, "-W NoSuch"}, "Class Error", "Can't find a class called NoSuch"},
        {"classifier", {"-i " + kTestData, "-W REPTree -M nan"}, "Class Error",
         "Can't find a class called REPTree -M nan"},
        {"classifier", {"-i " + kTestData, "-W REPTree", "--", "-M nan"}, "Illegal Option Value!",
         "The option -M cannot take the value nan: a finite number from 0 to the largest number is expected."},
        {"classifier", {"-i " + kTestData, "-total-folds 5", "-fold-number 99"}, "Illegal Option Value!",
         "The option -fold-number cannot take the value 99: a whole number from -1 to 5 is expected."},
        {"classifier", {"-i " + kTestData, "-filter NoSuchFilter"}, "Class Error",
         "Can't find a class called NoSuchFilter"},
        {"header", {"-i " + unclosedRow}, "Big Data Job Error",
         unclosedRow + ": a double quote opened on line 2 is never closed"},
        {"header", {"-i " + unclosedNames}, "Big Data Job Error",
         "The header line of " + unclosedNames + " has a quoted field that is not closed: its columns cannot be "
                                                 "named."},
        {"header", {"-i " + nul}, "Big Data Job Error",
         nul + ": the file is not text: line 3 holds a NUL byte, as binary data does"},
        {"correlation", {"-i " + latin1}, "Big Data Job Error",
         latin1 + ": the file is not text: line 2 holds bytes that are not UTF-8"},
        // A blank learner's name trained the default tree; a date pattern whose quote never closes read no
        // date, and ran.
        {"classifier", {"-i " + kTestData, "-W  "}, "Illegal Option Value!",
         "The option -W cannot take the value \"\": the name of a learner is expected."},
        {"header", {"-i " + kTestData, "-format '"}, "Illegal Option Value!",
         "The option -format cannot take the value ': a date pattern whose quoted text is closed is expected "
         "(an apostrophe opens and closes a quoted text; two stand for one)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        platform::RecordingAlerts alerts;
        auto job = jobNamed(c.kind);
        auto options = c.options;
        // Before the learner's own options, if any.
        options.insert(std::find(options.begin(), options.end(), "--"), {"-o " + folder.path("out"), "-threads 1"});
        bool ran = false;
        try {
            ran = runJob(*job, options);
        } catch (const OptionValueError&) {
            // refused with the options, after its alert
        }
        EXPECT_FALSE(ran);
        std::size_t times = 0;
        for (const auto& alert : alerts.alerts()) times += alert.title == c.title && alert.informativeText == c.text;
        EXPECT_EQ(times, 1u);
        if (c.onlyAlert) {
            EXPECT_EQ(alerts.count(), 1u) << alerts.last().informativeText;
        }
        EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
    }
}

// A run writes all its result files or none: the classifier job wrote the model, then failed on the
// evaluation's path (a folder, a missing folder, a socket, a disk that filled), ending with status 1 and the
// earlier model gone; with one path named by both options it wrote the model, then the evaluation over it,
// and succeeded. Every path is now checked before the run, and the files are put in place together.
TEST(JobRunner, AClassifierRunWritesItsModelAndItsEvaluationTogetherOrNeither) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string model = folder.path("model");
    const std::string earlier = "an earlier model";
    fs::create_directories(folder.path("folder"));
    const std::string socketPath = folder.path("socket");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::string evaluation;
        std::string text;
    } cases[] = {
        {folder.path("folder"),
         "Can't write " + folder.path("folder") + ": it is a folder; name a file in it"},
        {folder.path("none/metrics"),
         "Can't write " + folder.path("none/metrics") + ": its folder " + folder.path("none") +
             " does not exist"},
        {socketPath, "Can't write " + socketPath + ": it is a socket, not a file"},
        {model, "The options -o and -evaluation name one file, " + model +
                    ": each result is written to a file of its own."},
        {folder.path("folder/../model"), "The options -o and -evaluation name one file, " +
                                             folder.path("folder/../model") +
                                             ": each result is written to a file of its own."},
    };
    const auto train = [&](const std::string& evaluation) {
        ClassifierJob job;
        return runJob(job, {"-i " + kTestData, "-o " + model, "-evaluation " + evaluation, "-threads 1"});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.evaluation);
        ASSERT_FALSE(platform::writeTextFileAtomically(model, earlier));
        platform::RecordingAlerts alerts;
        EXPECT_FALSE(train(c.evaluation));
        EXPECT_TRUE(alerts.contains("Big Data Job Error", c.text));
        EXPECT_TRUE(platform::readTextFile(model) == earlier);
    }
    // The disk fills while the files are put in place: neither replaces what was there.
    const std::string metrics = folder.path("metrics");
    platform::setWriteFailureForTesting(
        [&](const std::string& path) { return path == metrics ? std::optional<int>(ENOSPC) : std::nullopt; });
    {
        platform::RecordingAlerts alerts;
        EXPECT_FALSE(train(metrics));
        EXPECT_TRUE(alerts.contains("Big Data Job Error",
                                    "Can't write " + model + ", " + metrics + ": " + std::strerror(ENOSPC)));
    }
    platform::setWriteFailureForTesting({});
    EXPECT_TRUE(platform::readTextFile(model) == earlier);
    EXPECT_FALSE(fs::exists(metrics));
    EXPECT_TRUE(train(metrics));
    EXPECT_TRUE(platform::readTextFile(model) != earlier);
    EXPECT_TRUE(fs::exists(metrics));
    // The console program fails in every process, once, and leaves the files as they were.
    ASSERT_FALSE(platform::writeTextFileAtomically(model, earlier));
    const auto run = runUnderMpi("classifier",
                                 {"-i " + kTestData, "-o " + model, "-evaluation " + folder.path("folder")},
                                 folder.path("errors"));
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(run.count("Big Data Job Error: " + cases[0].text), 1);
    EXPECT_TRUE(platform::readTextFile(model) == earlier);
    ::close(listening);
}

// A job's result replaced its own input, and the run ended "finished": a header written over the data file,
// scores written over the model, a result written into the folder of CSV files the next run reads as data.
// The run is refused before it starts, naming both options, whether the names are one or a link leads from
// one to the other; in three processes the refusal is said once and nothing is written.
TEST(JobRunner, AResultNeverReplacesAnInputOfItsJob) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string rows = "x,y\n1,a\n2,b\n3,a\n4,b\n";
    const std::string data = folder.write("data.csv", rows);
    fs::create_symlink(data, folder.path("link.csv"));
    fs::create_hard_link(data, folder.path("hard.csv"));
    fs::create_directories(folder.path("files"));
    folder.write("files/a.csv", rows);
    folder.write("files/b.csv", rows);
    fs::create_symlink("../elsewhere.csv", folder.path("files/later.csv"));
    const std::string model = folder.path("model");
    {
        ClassifierJob trainer;
        ASSERT_TRUE(runJob(trainer, {"-i " + data, "-o " + model, "-W ZeroR", "-threads 1"}));
    }
    const std::string trained = TempFolder::read(model);
    const auto same = [](const std::string& input, const std::string& output, const std::string& path) {
        return fmt::format("The options {} and {} name one file, {}: a job's result never replaces its own input.",
                           input, output, path);
    };
    const auto among = [](const std::string& path, const std::string& folderPath) {
        return fmt::format("The option -o names {}, which is among the CSV files of the folder -i names ({}): "
                           "the next run over the folder would read the result as data. Write it outside the folder.",
                           path, folderPath);
    };
    const struct {
        const char* kind;
        std::vector<std::string> options;
        std::string refusal;
    } cases[] = {
        {"header", {"-i " + data, "-o " + data}, same("-i", "-o", data)},
        {"header", {"-i " + data, "-o " + folder.path("link.csv")}, same("-i", "-o", folder.path("link.csv"))},
        {"header", {"-i " + data, "-o " + folder.path("hard.csv")}, same("-i", "-o", folder.path("hard.csv"))},
        {"classifier", {"-i " + data, "-o " + folder.path("model2"), "-evaluation " + data},
         same("-i", "-evaluation", data)},
        {"scoring", {"-i " + data, "-o " + model, "-model " + model}, same("-model", "-o", model)},
        {"header", {"-i " + folder.path("files"), "-o " + folder.path("files/b.csv")},
         among(folder.path("files/b.csv"), folder.path("files"))},
        {"header", {"-i " + folder.path("files"), "-o " + folder.path("files/new.CSV")},
         among(folder.path("files/new.CSV"), folder.path("files"))},
        // A link in the folder leads to where the result would go.
        {"header", {"-i " + folder.path("files"), "-o " + folder.path("elsewhere.csv")},
         among(folder.path("elsewhere.csv"), folder.path("files"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        platform::RecordingAlerts alerts;
        auto job = jobNamed(c.kind);
        std::vector<std::string> options = c.options;
        options.push_back("-threads 1");
        EXPECT_FALSE(runJob(*job, options));
        EXPECT_TRUE(alerts.contains("Big Data Job Error", c.refusal)) << (alerts.empty() ? "" : alerts.last().informativeText);
        EXPECT_EQ(TempFolder::read(data), rows);
        EXPECT_EQ(TempFolder::read(folder.path("files/b.csv")), rows);
        EXPECT_EQ(TempFolder::read(model), trained);
        EXPECT_FALSE(fs::exists(folder.path("files/new.CSV")));
        EXPECT_FALSE(fs::exists(folder.path("elsewhere.csv")));
    }
    // A result the folder's reading does not take (no CSV file) may stand in it.
    HeaderJob beside;
    EXPECT_TRUE(runJob(beside, {"-i " + folder.path("files"), "-o " + folder.path("files/header.zorid")}));
    const auto run = runUnderMpi("header", {"-i " + data, "-o " + folder.path("link.csv")}, folder.path("errors"));
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(run.count("Big Data Job Error: " + same("-i", "-o", folder.path("link.csv"))), 1);
    EXPECT_EQ(TempFolder::read(data), rows);
}

// Every writer stages its file under a temporary name beside it. The jobs took "<target>.tmp-<pid>" without
// asking whether it was taken: a hard link planted there was written through (the file it shares overwritten,
// the job "finished"), a pipe planted there held the job in its open for ever, and a link there failed the
// run and was then removed. The jobs now stage as the savers do: a name taken is passed over, and whatever
// stands there is left as it was.
TEST(JobRunner, AnythingPlantedAtAResultsTemporaryNameIsPassedOverAndLeftAlone) {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string victim = folder.write("victim", "not to be written");
    const std::string target = folder.path("header");
    const std::string planted = target + ".tmp-" + std::to_string(::getpid());
    const struct {
        const char* what;
        std::function<void()> plant;
        char kind;
    } plants[] = {
        {"a hard link", [&] { fs::create_hard_link(victim, planted); }, 'f'},
        {"a symbolic link", [&] { fs::create_symlink(victim, planted); }, 'l'},
        {"a pipe", [&] { ASSERT_TRUE(makePipe(planted)); }, 'p'},
    };
    for (const auto& plant : plants) {
        SCOPED_TRACE(plant.what);
        fs::remove(target);
        plant.plant();
        const auto entries = std::distance(fs::directory_iterator(folder.path("")), fs::directory_iterator());
        // A reader and a writer of the pipe from the start: a job that opened it either way would not wait,
        // and bytes it wrote would show.
        std::optional<PipeReader> reader;
        int writer = -1;
        if (plant.kind == 'p') {
            reader.emplace(planted);
            writer = ::open(planted.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        }
        HeaderJob job;
        EXPECT_TRUE(runJob(job, {"-i " + kTestData, "-o " + target, "-threads 1"}));
        if (writer >= 0) ::close(writer);
        if (reader) {
            EXPECT_EQ(reader->bytes(), "");
        }
        EXPECT_EQ(TempFolder::read(victim), "not to be written");
        EXPECT_EQ(nodeKind(planted), plant.kind);
        EXPECT_EQ(nodeKind(target), 'f');
        EXPECT_TRUE(TempFolder::read(target).starts_with("@dataset"));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path("")), fs::directory_iterator()), entries + 1);
        fs::remove(planted);
    }
}

namespace {
// Keeps every status line said, from any thread; asks for a stop on one that holds `stopOn`.
struct StatusLines : platform::StatusHandler {
    explicit StatusLines(std::string stopOn = {}) : stopOn(std::move(stopOn)) {}
    std::mutex lock;
    std::vector<std::string> said;
    std::string stopOn;
    void setMessage(std::string_view text) override {
        {
            std::lock_guard guard(lock);
            said.emplace_back(text);
        }
        if (!stopOn.empty() && text.find(stopOn) != std::string_view::npos) platform::requestStop();
    }
    void clearMessage(std::string_view text) override { setMessage(text); }
    void startProgress() override {}
    void stopProgress() override {}
    long count(const std::string& text) {
        std::lock_guard guard(lock);
        return std::count(said.begin(), said.end(), text);
    }
    std::string last() {
        std::lock_guard guard(lock);
        return said.empty() ? std::string() : said.back();
    }
};
}  // namespace

// A job whose result is a named pipe nobody reads waited in its open for a reader, deaf to the stop request
// (an interrupt of norvatek-job only set a flag while open waited): it now says it waits for a reader and
// stops when asked, writing nothing.
TEST(JobRunner, AJobWaitingForAReaderOfItsPipeStopsWhenAsked) {
    TempFolder folder;
    const std::string pipe = folder.path("pipe");
    ASSERT_TRUE(makePipe(pipe));
    auto status = std::make_shared<StatusLines>("Waiting for a reader of " + pipe);
    const auto previous = platform::setStatusHandler(status);
    // Should the job wait on regardless, a reader comes after a while, so that the test ends failing.
    std::mutex lock;
    std::condition_variable ended;
    bool done = false, released = false;
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (ended.wait_for(guard, std::chrono::seconds(30), [&] { return done; })) return;
        released = true;
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (fd >= 0) ::close(fd);
    });
    HeaderJob job;
    const bool ran = runJob(job, {"-i " + kTestData, "-o " + pipe, "-threads 1"});
    {
        std::lock_guard guard(lock);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    platform::setStatusHandler(previous);
    platform::clearStopRequest();
    EXPECT_FALSE(released);
    EXPECT_FALSE(ran);
    EXPECT_EQ(status->count("Waiting for a reader of " + pipe), 1);
    EXPECT_EQ(status->last(), "Header job stopped; no result was written.");
    EXPECT_EQ(nodeKind(pipe), 'p');
}

namespace {
// A tree learner that asks for a stop as it begins to learn, as an interrupt in the middle of a run would.
class StopsAsItLearns : public REPTree {
public:
    std::string className() const override { return "StopsAsItLearns"; }
    void buildClassifier(const InstancesDataset& data) override {
        platform::requestStop();
        REPTree::buildClassifier(data);
    }
};
}  // namespace

// An interrupt while the classifier job grew its trees printed "Tree growing stopped." once per chunk that
// was growing one (eight times on eight cores) and called the stop a failure of a chunk. The job now ends as
// any stopped job: one line saying so, no chunk failure, no model.
TEST(JobRunner, AStopWhileTreesGrowEndsTheJobOnceAndFailsNoChunk) {
    platform::ClassRegistry::add<StopsAsItLearns>();
    TempFolder folder;
    auto status = std::make_shared<StatusLines>();
    const auto previous = platform::setStatusHandler(status);
    platform::RecordingAlerts alerts;
    ClassifierJob job;
    const bool ran = runJob(job, {"-i " + kTestData, "-o " + folder.path("model"), "-W StopsAsItLearns",
                                  "-chunk-rows 5", "-threads 4"});
    platform::setStatusHandler(previous);
    platform::clearStopRequest();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(alerts.empty()) << alerts.last().informativeText;
    EXPECT_LE(status->count("Tree growing stopped."), 1);
    EXPECT_EQ(status->count("Classifier job stopped; no result was written."), 1);
    EXPECT_EQ(status->last(), "Classifier job stopped; no result was written.");
    EXPECT_FALSE(std::filesystem::exists(folder.path("model")));
}

// A kill between the renames of the model and of its evaluation can leave the new model beside the earlier
// evaluation. The evaluation names the model it was made with by its cksum (the check sum and size the
// system's cksum prints), so that a mixed pair shows.
TEST(JobRunner, AClassifiersEvaluationNamesTheModelItBelongsTo) {
    TempFolder folder;
    const std::string model = folder.path("model"), evaluation = folder.path("evaluation");
    const auto cksum = [&](const std::string& file) {
        const std::string out = folder.path("cksum");
        EXPECT_EQ(std::system(("cksum < '" + file + "' > '" + out + "'").c_str()), 0);
        std::string line = TempFolder::read(out);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '-')) line.pop_back();
        return line;  // "<check sum> <size>"
    };
    const auto named = [&] {
        const auto lines = readLines(evaluation);
        return lines.empty() ? std::string() : lines.front();
    };
    ClassifierJob first;
    ASSERT_TRUE(runJob(first, {"-i " + kTestData, "-o " + model, "-evaluation " + evaluation, "-W REPTree",
                               "-threads 1"}));
    EXPECT_EQ(named(), "% The evaluation of the model whose cksum is " + cksum(model) + ".");
    // The evaluation still reads as a dataset of its metrics.
    ZoridLoader loader;
    loader.setSourceFile(evaluation);
    EXPECT_EQ(loader.getDataSet()->numInstances(), 1);
    // A second run killed between the renames: its model beside the first run's evaluation.
    ClassifierJob second;
    ASSERT_TRUE(runJob(second, {"-i " + kTestData, "-o " + folder.path("model2"), "-W ZeroR", "-threads 1"}));
    ASSERT_FALSE(platform::copyFileAtomically(folder.path("model2"), model));
    EXPECT_NE(named(), "% The evaluation of the model whose cksum is " + cksum(model) + ".");
}

// The header job's result holds the names and labels of the CSV file; one holding a character the native
// reader ends a line at (U+0085, U+2028, U+2029) was written as it stood, and the file then could not be
// read back. It is refused as the native saver refuses it, and nothing is written.
TEST(JobRunner, AHeaderWhoseTextsTheNativeFormatCannotHoldIsNotWritten) {
    TempFolder folder;
    const std::string out = folder.path("header.zorid");
    const auto lineEnd = [](const std::string& where, const std::string& character) {
        return where + " holds the character " + character +
               ", which ends a line in this format wherever it stands, so the file could not be read back: "
               "nothing was saved. Save it as CSV, or replace the character.";
    };
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"a,b\n1,\"x\xE2\x80\xA8y\"\n2,z\n", lineEnd("A label of the variable b", "U+2028")},
        {"a,b\n1,\"\xE2\x80\xA9\"\n", lineEnd("A label of the variable b", "U+2029")},
        {"\"n\xC2\x85m\",b\n1,2\n", lineEnd("The name of variable 1", "U+0085")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_FALSE(platform::writeTextFileAtomically(out, "earlier"));
        const std::string data = folder.write("data.csv", c.text);
        platform::RecordingAlerts alerts;
        HeaderJob job;
        EXPECT_FALSE(runJob(job, {"-i " + data, "-o " + out, "-threads 1"}));
        EXPECT_TRUE(alerts.contains("Big Data Job Error", "Can't write " + out + ": " + c.reason));
        EXPECT_EQ(platform::readTextFile(out), "earlier");
    }
}

// A column's kind is decided from all its chunks, as one chunk of every row decides it: a column of labels
// whose later chunks held numbers kept only the labels of its first chunks ({u} of 100 rows at 50 rows a
// chunk, {u,0,1,2} of 200 in one chunk), and one of numbers with a text far on was numeric or string by
// where the chunks were cut.
TEST(JobRunner, AColumnsKindDoesNotDependOnWhereTheChunksAreCut) {
    TempFolder folder;
    std::string labelsFirst = "x,y\n", numbersFirst = "x,y\n";
    for (int r = 0; r < 100; ++r) labelsFirst += std::to_string(r) + ",u\n";
    for (int r = 0; r < 100; ++r) labelsFirst += std::to_string(r) + "," + std::to_string(r % 3) + "\n";
    for (int r = 0; r < 100; ++r) numbersFirst += std::to_string(r) + "," + std::to_string(r % 3) + "\n";
    numbersFirst += "100,t\n";
    const struct {
        std::string path;
        std::string labels;  // of y, when nominal
    } files[] = {{folder.write("labels-first.csv", labelsFirst), "u|0|1|2"},
                 {folder.write("numbers-first.csv", numbersFirst), ""}};
    for (const auto& file : files) {
        std::optional<std::string> first;
        for (const long chunkRows : {10000L, 50L, 7L, 1L}) {
            SCOPED_TRACE(file.path + " " + std::to_string(chunkRows));
            platform::RecordingAlerts alerts;
            HeaderJob job;
            ASSERT_TRUE(runJob(job, {"-i " + file.path, "-o " + folder.path("header"), "-threads 1",
                                     "-chunk-rows " + std::to_string(chunkRows)}));
            for (const auto& alert : alerts.alerts())
                EXPECT_EQ(alert.title, "Columns of Numbers Read as Labels");
            const auto y = CSVToZoridHeaderReduceTask::stripSummaryAtts(job.header())->attributeName("y");
            ASSERT_TRUE(y);
            if (file.labels.empty()) {
                EXPECT_TRUE(y->isString());
            } else {
                ASSERT_TRUE(y->isNominal());
                std::string labels;
                for (long k = 0; k < y->numValues(); ++k) labels += (k ? "|" : "") + y->value(k);
                EXPECT_EQ(labels, file.labels);
            }
            const auto header = platform::readTextFile(folder.path("header"));
            if (!first) first = header;
            EXPECT_EQ(header, first);
        }
    }
}

// A cell is a number as the CSV loader reads one: "nan" is a text (a job once read it as a number), the
// infinities as the savers and other programs write them ("Infinity", "inf", "-Inf") are numbers, and a
// number beyond the range of a double refuses the file (the job once took "1e309" for a label).
TEST(JobRunner, CellsAreReadAsTheCsvLoaderReadsThem) {
    TempFolder folder;
    const std::string data =
        folder.write("cells.csv", "x,y,z,w,v\n1,inf,nan,Infinity,abc\n2,-inf,4,5,x9\n3,3,nan,-Infinity,1e5\n");
    CSVLoader loader;
    loader.setFile(data);
    const auto loaded = loader.getDataSet();
    ASSERT_TRUE(loaded);
    HeaderJob job;
    ASSERT_TRUE(runJob(job, {"-i " + data, "-o " + folder.path("header"), "-threads 1"}));
    const auto& read = *job.header();
    for (long i = 0; i < loaded->numAttributes(); ++i) {
        SCOPED_TRACE(loaded->attributeIndex(i)->name());
        EXPECT_EQ(read.attributeIndex(i)->isNumeric(), loaded->attributeIndex(i)->isNumeric());
    }
    EXPECT_TRUE(read.attributeIndex(3)->isNumeric());
    EXPECT_TRUE(read.attributeIndex(1)->isNumeric());
    EXPECT_FALSE(read.attributeIndex(2)->isNumeric());
}

// A chunk in which a column has no value adds nothing to that column's quartiles (the job once failed with
// "Partial quantile estimator for attribute 'y' is nil" with small chunks and succeeded with large ones);
// a column without any value has no quartiles, which the job says.
TEST(JobRunner, AColumnWithoutValuesInAChunkHasTheQuartilesOfTheOtherChunks) {
    TempFolder folder;
    const std::string data = folder.write("gaps.csv", "x,y,z\n1,,\n2,,\n3,4,\n4,5,\n5,6,\n6,7,\n7,8,\n");
    std::vector<std::vector<double>> quartiles;
    for (const std::string rows : {"100", "2"}) {
        SCOPED_TRACE(rows);
        auto status = std::make_shared<LastStatus>();
        const auto previous = platform::setStatusHandler(status);
        platform::RecordingAlerts alerts;
        HeaderJob job;
        const bool ran = runJob(job, {"-i " + data, "-o " + folder.path("header"), "-compute-quartiles",
                                      "-chunk-rows " + rows, "-threads 1"});
        platform::setStatusHandler(previous);
        ASSERT_TRUE(ran);
        EXPECT_TRUE(alerts.empty());
        EXPECT_EQ(status->last, "Header job finished. Columns without a value, so without quartiles: z.");
        const auto y = job.header()->attributeName(summary::summaryName("y"));
        ASSERT_TRUE(y);
        quartiles.emplace_back();
        for (const char* metric : {"firstQuartile", "median", "thirdQuartile"})
            quartiles.back().push_back(summary::valueFromAttribute(y.get(), metric));
        EXPECT_FALSE(std::isnan(quartiles.back()[1]));
    }
    EXPECT_EQ(quartiles[1], quartiles[0]);
}

// 20,000 timestamps near 1.7e9 with a spread of about 1,000 seconds: the header's deviation is the data's in
// any chunks, on one thread or four, with quartiles or without, and in three processes. Chunks were combined
// by their sums and sums of squares, which cancel there: 996.77 where the data have 998.78.
TEST(JobRunner, TheDeviationOfValuesFarFromZeroIsThatOfTheData) {
    TempFolder folder;
    std::string text = "t\n";
    std::vector<double> values;
    for (int k = 0; k < 20000; ++k) {
        // A fixed spread of whole seconds: (k * 7919) mod 3463 runs over 0..3462.
        values.push_back(1.7e9 + static_cast<double>((k * 7919) % 3463));
        text += fmt::format("{:.0f}\n", values.back());
    }
    const std::string data = folder.write("times.csv", text);
    long double mean = 0, squares = 0;
    for (double v : values) mean += v;
    mean /= values.size();
    for (double v : values) squares += (v - mean) * (v - mean);
    const double sd = static_cast<double>(std::sqrt(squares / (values.size() - 1)));
    const auto stdDevIn = [](const std::string& header) {
        const auto at = header.find("stdDev_");
        return at == std::string::npos
                   ? NAN
                   : summary::readNumber(header.substr(at + 7, header.find_first_of(",}", at) - at - 7));
    };
    for (const std::string threads : {"1", "4"})
        for (const char* quartiles : {"", "-compute-quartiles"}) {
            SCOPED_TRACE(threads + " threads " + quartiles);
            HeaderJob job;
            std::vector<std::string> options{"-i " + data, "-o " + folder.path("header"), "-chunk-rows 777",
                                             "-threads " + threads};
            if (*quartiles) options.push_back(quartiles);
            ASSERT_TRUE(runJob(job, options));
            EXPECT_NEAR(stdDevIn(TempFolder::read(folder.path("header"))), sd, 1e-6);
        }
    const auto run = runUnderMpi(
        "header", {"-i " + data, "-o " + folder.path("processes"), "-chunk-rows 777"}, folder.path("errors"));
    ASSERT_TRUE(run.succeeded);
    EXPECT_NEAR(stdDevIn(TempFolder::read(folder.path("processes"))), sd, 1e-6);
}

// An infinite value is missing to every summary, as the descriptive statistics count it. The jobs read "Inf"
// as a number and summed it: a = (Inf, 2, 4) had the count 3, the sum inf, the mean nan and the deviation 0;
// with Inf and -Inf the sum dropped them but the count kept them; the correlation job printed nan. The
// figures are those of the finite values in any chunks, in one process or three, and the correlations of a
// file with infinite cells are those of the file with the same cells empty.
TEST(JobRunner, InfinitiesAreMissingToEverySummary) {
    TempFolder folder;
    const std::string data = folder.write("inf.csv", "a,b,c,z\nInf,Inf,Inf,\n2,-Inf,-Inf,\n4,2,,\n");
    const struct {
        const char* column;
        double count, sum, mean, stdDev, missing;
    } expected[] = {{"a", 2, 6, 3, 1.414214, 1}, {"b", 1, 2, 2, 0, 2}, {"c", 0, 0, NAN, NAN, 3}};
    std::string first;
    for (const std::string rows : {"1", "2", "100"}) {
        SCOPED_TRACE(rows);
        auto status = std::make_shared<LastStatus>();
        const auto previous = platform::setStatusHandler(status);
        HeaderJob job;
        const bool ran = runJob(job, {"-i " + data, "-o " + folder.path("header"), "-compute-quartiles",
                                      "-chunk-rows " + rows, "-threads 1"});
        platform::setStatusHandler(previous);
        ASSERT_TRUE(ran);
        EXPECT_EQ(status->last, "Header job finished. Columns without a value, so without quartiles: c, z.");
        for (const auto& column : expected) {
            SCOPED_TRACE(column.column);
            const auto s = job.header()->attributeName(summary::summaryName(column.column));
            ASSERT_TRUE(s);
            EXPECT_EQ(summary::valueFromAttribute(s.get(), "missing"), column.missing);
            if (column.count == 0) {
                EXPECT_FALSE(summary::valueFromAttribute(s.get(), "count") > 0);
                continue;
            }
            EXPECT_EQ(summary::valueFromAttribute(s.get(), "count"), column.count);
            EXPECT_EQ(summary::valueFromAttribute(s.get(), "sum"), column.sum);
            EXPECT_EQ(summary::valueFromAttribute(s.get(), "mean"), column.mean);
            EXPECT_NEAR(summary::valueFromAttribute(s.get(), "stdDev"), column.stdDev, 1e-6);
        }
        if (first.empty()) first = TempFolder::read(folder.path("header"));
        EXPECT_EQ(TempFolder::read(folder.path("header")), first);
    }
    const auto run = runUnderMpi(
        "header", {"-i " + data, "-o " + folder.path("processes"), "-compute-quartiles", "-chunk-rows 1"},
        folder.path("errors"));
    ASSERT_TRUE(run.succeeded);
    EXPECT_EQ(TempFolder::read(folder.path("processes")), first);

    // R's airquality, its first ten rows, with some cells infinite, and the same cells empty.
    const std::string rows[] = {"41,190,7.4", "36,118,8", "12,149,12.6", "18,313,11.5", "{},{},14.3",
                                "28,{},14.9", "23,299,8.6", "19,99,{}", "{},19,20.1", "{},194,8.6"};
    const char* cells[] = {"Inf", "-Inf", "Inf", "Inf", "-Inf", "Inf"};
    std::string infinite = "Ozone,Solar.R,Wind\n", empty = infinite;
    int next = 0;
    for (const std::string& row : rows) {
        std::string withInf, withEmpty;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row.compare(i, 2, "{}") == 0) {
                withInf += cells[next++ % 6];
                ++i;
                continue;
            }
            withInf += row[i];
            withEmpty += row[i];
        }
        infinite += withInf + "\n";
        empty += withEmpty + "\n";
    }
    const std::string withInfinities = folder.write("infinite.csv", infinite);
    const std::string withGaps = folder.write("empty.csv", empty);
    for (const std::vector<std::string>& own : {std::vector<std::string>{}, {"-ignore-missing"}}) {
        SCOPED_TRACE(own.empty() ? "means in place of missing values" : "missing values ignored");
        std::string results[2];
        for (int k = 0; k < 2; ++k) {
            CorrelationMatrixJob job;
            std::vector<std::string> options{"-i " + (k == 0 ? withInfinities : withGaps),
                                             "-o " + folder.path("matrix"), "-chunk-rows 3", "-threads 1"};
            options.insert(options.end(), own.begin(), own.end());
            ASSERT_TRUE(runJob(job, options));
            results[k] = TempFolder::read(folder.path("matrix"));
        }
        EXPECT_EQ(results[0].find("nan"), std::string::npos) << results[0];
        EXPECT_EQ(results[0], results[1]);
    }
}

TEST(JobRunner, RowsOfAnotherLengthAreLeftOutByEveryStepAndCounted) {
    // y = 2x on the rows the header reads; "5,1,7" and "9" have three fields and one. Read as (5, 1) and
    // (9, missing) by the correlation step, they would pull the correlation below 1.
    TempFolder folder;
    const std::string data = folder.write("short.csv", "x,y\n1,2\n2,4\n3,6\n5,1,7\n4,8\n9\n6,12\n7,14\n");
    for (const std::string kind : {"header", "correlation"}) {
        auto job = jobNamed(kind);
        auto status = std::make_shared<LastStatus>();
        const auto previous = platform::setStatusHandler(status);
        platform::RecordingAlerts alerts;
        const bool ran =
            runJob(*job, {"-i " + data, "-o " + folder.path(kind), "-chunk-rows 3", "-threads 1"});
        platform::setStatusHandler(previous);
        ASSERT_TRUE(ran) << kind;
        EXPECT_EQ(status->last, job->title() +
                                    " finished. 2 rows were left out: their number of fields differs "
                                    "from the header's.");
        EXPECT_FALSE(alerts.empty()) << kind;  // each row was named as it was left out
    }
    const auto lines = readLines(folder.path("correlation"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NEAR(norvatek::testing::toDouble(lines[4].substr(lines[4].find('\t') + 1)), 1.0, 1e-12)
        << lines[4];

    // A file with its header and no rows says so instead of finding nothing to aggregate.
    platform::RecordingAlerts alerts;
    const std::string empty = folder.write("empty.csv", "x,y\n\n");
    HeaderJob header;
    EXPECT_FALSE(runJob(header, {"-i " + empty, "-o " + folder.path("none")}));
    EXPECT_TRUE(
        alerts.contains("Big Data Job Error",
                        "The file " + empty + " has a header and no rows: there is nothing to summarise."));
    for (const auto& alert : alerts.alerts()) EXPECT_NE(alert.informativeText, "Nothing to aggregate");
    EXPECT_FALSE(std::filesystem::exists(folder.path("none")));
}

TEST(JobRunner, AFileRemovedWhileTheJobRunsIsNamedAsTheCause) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path("in"));
    const std::string rows = "a,b\n1,2\n3,4\n5,6\n";
    for (const char* name : {"in/one.csv", "in/two.csv"}) folder.write(name, rows);
    ChunkedCSVSource source;
    ASSERT_FALSE(source.open(folder.path("in"), 2));
    ASSERT_EQ(source.numChunks(), 4);
    EXPECT_EQ(source.chunk(0).rows.size(), 2u);
    // Once read as no rows, which the header job then reported as headers of different sizes.
    std::filesystem::remove(folder.path("in/two.csv"));
    try {
        source.chunk(3);
        ADD_FAILURE() << "the chunk of a removed file was read";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "the file " + folder.path("in/two.csv") +
                                                 " can no longer be read whole: it was removed or changed while "
                                                 "the job ran");
    }
}

// The rows of a file are found wherever its reading in blocks cuts it: a row longer than a block, blank
// lines, carriage returns and a last row without a line feed; a byte that is not UTF-8 far into the file
// is named by its line.
TEST(JobRunner, ChunksHoldTheRowsOfTheFileWhateverTheLengthOfItsLines) {
    TempFolder folder;
    std::string text = "a,b\r\n";
    std::vector<std::string> rows;
    std::vector<long> lines;
    long line = 1;
    for (int r = 0; r < 40; ++r) {
        std::string row = std::to_string(r) + "," + (r == 17 ? std::string(5'000'000, 'x') : std::to_string(r * r));
        text += (r % 7 == 3 ? " \n" : "") + row + (r % 2 ? "\r\n" : "\n");
        line += r % 7 == 3 ? 2 : 1;
        rows.push_back(row);
        lines.push_back(line);
    }
    text += "40,1600";
    rows.push_back("40,1600");
    lines.push_back(line + 1);
    const std::string path = folder.write("long.csv", text);
    // Alone, and as the processes of a run that each index a stretch of the file (the long line holds the
    // stretches of several).
    for (const int shares : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(shares);
        const auto opened = openInShares(path, 3, shares);
        for (int s = 0; s < shares; ++s) {
            const auto& source = opened.sources[static_cast<std::size_t>(s)];
            ASSERT_FALSE(opened.verdicts[static_cast<std::size_t>(s)]);
            EXPECT_EQ(source.names(), (std::vector<std::string>{"a", "b"}));
            ASSERT_EQ(source.numChunks(), 14);
            for (long c = 0; c < source.numChunks(); ++c) {
                const auto chunk = source.chunk(c);
                const auto first = rows.begin() + 3 * c;
                EXPECT_EQ(std::vector<std::string>(chunk.rows.begin(), chunk.rows.end()),
                          std::vector<std::string>(first, std::min(first + 3, rows.end())))
                    << c;
                EXPECT_EQ(chunk.lines,
                          std::vector<long>(lines.begin() + 3 * c, lines.begin() + std::min<long>(3 * c + 3, 41)))
                    << c;
            }
        }
    }
    text.insert(text.size() - 4, "\xe9");
    const std::string latin1 = folder.write("latin1.csv", text);
    for (const int shares : {1, 4})
        for (const auto& verdict : openInShares(latin1, 3, shares).verdicts)
            EXPECT_EQ(verdict, latin1 + ": the file is not text: line " + std::to_string(lines.back()) +
                                   " holds bytes that are not UTF-8")
                << shares;
}

// The processes of a run, each indexing its stretch of a folder's bytes, come to the chunks of one process
// reading it all, and to its verdict on the first thing wrong: blank lines before a header, a file with a
// header alone, lines without a line feed at the end, stretches that end inside a line or hold none.
TEST(JobRunner, ProcessesIndexingTheirStretchesOfTheInputFindTheChunksAndFaultsOfOneReadingItAll) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path("good"));
    std::string a = "\n  \n\t\n";
    a += "p,q\r\n";
    for (int r = 0; r < 23; ++r) a += (r % 5 == 2 ? "\n \r\n" : "") + std::to_string(r) + "," + std::string(r % 9, 'y') + "\n";
    folder.write("good/a.csv", a);
    folder.write("good/b.csv", "p,q\n\n\n");
    folder.write("good/c.csv", "p,q\r\n1,2\r\n\r\n3,4\r\n5,6");
    folder.write("good/d.csv", "p,q\n" + std::string(3000, 'z') + ",1\n7,8\n");
    std::string e = "p,q\n";
    for (int r = 0; r < 1000; ++r) e += (r % 37 == 0 ? "\n" : "") + std::to_string(r) + ",1\n";
    folder.write("good/e.csv", e);
    // Carriage returns alone end the lines, and quoted fields hold line breaks of every kind, some of them
    // over hundreds of lines: a stretch that begins inside one is read again from where its record ends.
    std::string f = "p,q\r";
    for (int r = 0; r < 300; ++r) {
        std::string field = "\"";
        for (int k = 0; k < (r % 29 == 0 ? 400 : r % 3); ++k)
            field += std::string(k % 4 == 0 ? "\r\n" : k % 4 == 1 ? "\r" : "\n") + (k % 5 == 0 ? "" : "w");
        f += std::to_string(r) + "," + field + "\"" + (r % 2 ? "\r" : "\n") + (r % 11 == 0 ? "\r\n \n" : "");
    }
    folder.write("good/f.csv", f);
    folder.write("good/g.csv", "p,\"q\nr\"\r\"1\n\n\",2\r\n3,\"\r\"");
    for (const long chunkRows : {1L, 2L, 7L, 130L, 320L, 10000L}) {
        const auto alone = openInShares(folder.path("good"), chunkRows, 1);
        ASSERT_FALSE(alone.verdicts[0]);
        const std::string expected = chunksOf(alone.sources[0]);
        for (const int shares : {2, 3, 7, 40}) {
            const auto opened = openInShares(folder.path("good"), chunkRows, shares);
            for (int s = 0; s < shares; ++s) {
                ASSERT_FALSE(opened.verdicts[static_cast<std::size_t>(s)]) << chunkRows << " " << shares;
                EXPECT_EQ(chunksOf(opened.sources[static_cast<std::size_t>(s)]), expected) << chunkRows << " " << shares;
            }
        }
    }

    // The first fault in file order wins wherever it lies: a NUL byte at the end of the first file, before
    // the second's empty file.
    std::string rows = "x,y\n";
    for (int r = 0; r < 400; ++r) rows += std::to_string(r) + ",1\n";
    std::filesystem::create_directories(folder.path("bad"));
    folder.write("bad/1.csv", rows + std::string("9,\0\n", 4));
    folder.write("bad/2.csv", "");
    std::filesystem::create_directories(folder.path("empty"));
    folder.write("empty/1.csv", rows);
    folder.write("empty/2.csv", "\n \n");
    const struct {
        std::string path;
        std::string verdict;
    } faults[] = {
        {folder.path("bad"), folder.path("bad/1.csv") + ": the file is not text: line 402 holds a NUL byte, as binary data does"},
        {folder.path("empty"), "The file " + folder.path("empty/2.csv") + " has no header line."},
        {folder.write("blank.csv", "\n\n"), "The file " + folder.path("blank.csv") + " has no header line."},
        {folder.write("names.csv", "x,y\n\n"),
         "The file " + folder.path("names.csv") + " has a header and no rows: there is nothing to summarise."},
        // The loader refuses such a file too: the quote would take every later line into its field.
        {folder.write("unclosed.csv", rows + "3,\"4\r5,6\n7,8\n"),
         folder.path("unclosed.csv") + ": a double quote opened on line 402 is never closed"},
        // Blank lines before the record were counted twice (line 6 alone, 5 in two processes).
        {folder.write("blanks-then-unclosed.csv", "x,y\n\n\n1,\"2\n3,4\n"),
         folder.path("blanks-then-unclosed.csv") + ": a double quote opened on line 4 is never closed"},
        {folder.write("blank-runs-then-unclosed.csv", "x,y\r\n1,2\r\n \r\n\t\r\r\n\n3,\"4\r\n5,6\r\n"),
         folder.path("blank-runs-then-unclosed.csv") + ": a double quote opened on line 7 is never closed"},
    };
    for (const auto& fault : faults)
        for (const int shares : {1, 2, 3, 50})
            for (const auto& verdict : openInShares(fault.path, 7, shares).verdicts)
                EXPECT_EQ(verdict, fault.verdict) << shares;
    // The loader names the same lines.
    const std::pair<const char*, int> lines[] = {{"blanks-then-unclosed.csv", 4}, {"blank-runs-then-unclosed.csv", 7}};
    for (const auto& [file, line] : lines) {
        platform::RecordingAlerts alerts;
        CSVLoader loader;
        loader.setFile(folder.path(file));
        EXPECT_THROW(loader.getDataSet(), ParseError);
        ASSERT_EQ(alerts.count(), 1u);
        EXPECT_NE(alerts.alerts().front().informativeText.find(
                      fmt::format("a double quote opened on line {} is never closed", line)),
                  std::string::npos)
            << alerts.alerts().front().informativeText;
    }
}

TEST(JobRunner, AChunkWhoseTrainingFailsLeavesNoModel) {
    // Gradient descent with the squared loss refuses the nominal class Status in every chunk: the job ends
    // with the chunk named and writes no model (the chunks' empty models used to be merged and written).
    TempFolder folder;
    platform::RecordingAlerts alerts;
    ClassifierJob job;
    EXPECT_FALSE(runJob(job, {"-i " + kTestData, "-o " + folder.path("model"), "-chunk-rows 29", "-N 2,3,11",
                              "-class 11", "-threads 1", "-W SGD", "--", "-F 2"}));
    EXPECT_TRUE(alerts.contains("Stochastic gradient descent (SGD) Error",
                                "The squared, epsilon-insensitive and Huber losses learn a numeric class; the class "
                                "\"Status\" is not numeric."));
    EXPECT_TRUE(alerts.contains("Big Data Job Error",
                                "The classifier could not be trained on the rows of chunk 1 (see the message "
                                "before); no model was written."));
    EXPECT_FALSE(std::filesystem::exists(folder.path("model")));
}

// A learner given a class of a kind it does not learn says so before it trains, and norvatek-job ends with
// that message and a failure, writing no model: the regressions once trained on a nominal class ("Classifier
// job finished.", every distribution [0,0,0]) and naive Bayes on a numeric one.
TEST(JobRunner, ALearnerRefusesAClassItDoesNotLearnAndTheProgramFailsWithItsMessage) {
    TempFolder folder;
    const struct {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"-N 2,3,11", "-class 11", "-W LinearRegression"},
         "Linear Regression Error: LinearRegression learns a numeric class; the class \"Status\" is not numeric."},
        {{"-N 2,3,11", "-class 11", "-W PaceRegression"},
         "Pace Regression Error: PaceRegression learns a numeric class; the class \"Status\" is not numeric."},
        {{"-class 5", "-W NaiveBayes"},
         "Naive Bayes Error: NaiveBayes learns a nominal class; the class \"Height\" is not nominal."},
        {{"-class 5", "-W LogisticRegression"},
         "Logistic Regression Error: LogisticRegression learns a nominal class; the class \"Height\" is not "
         "nominal."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto options = c.options;
        options.insert(options.begin(), {"-i " + kTestData, "-o " + folder.path("model"), "-chunk-rows 60"});
        const auto run = runUnderMpi("classifier", options, folder.path("errors"));
        EXPECT_FALSE(run.succeeded);
        EXPECT_EQ(run.count(c.message), 1);
        EXPECT_FALSE(std::filesystem::exists(folder.path("model")));
    }
}

// A chunk's model of fewer than half the largest chunk's rows is left out of the combined model, and the job
// says which and why in its closing line (a 600-row file beside one of 2,400 vanished from the model without
// a word while the evaluation counted 3,000 rows), in this process and under mpirun.
TEST(JobRunner, AChunkModelLeftOutOfTheCombinedModelIsSaid) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path("two"));
    for (const auto& [name, rows] : {std::pair{"a.csv", 2400}, std::pair{"b.csv", 600}}) {
        std::string text = "x,y,class\n";
        for (int r = 0; r < rows; ++r) text += fmt::format("{},{},{}\n", r % 17, r % 5, (r % 17 + r % 5) % 2 ? "p" : "q");
        folder.write(std::string("two/") + name, text);
    }
    const std::string said =
        "Classifier job finished. The model of chunk 2, learnt from 600 rows, is left out of the combined model: "
        "fewer than half the 2400 rows of the largest chunk's (the evaluation still counts its rows).";
    const std::vector<std::string> options = {"-i " + folder.path("two"), "-o " + folder.path("model"), "-W NaiveBayes",
                                              "-evaluation " + folder.path("metrics")};
    auto status = std::make_shared<LastStatus>();
    const auto previous = platform::setStatusHandler(status);
    ClassifierJob job;
    EXPECT_TRUE(runJob(job, options));
    platform::setStatusHandler(previous);
    EXPECT_EQ(status->last, said);
    EXPECT_EQ(job.discarded(), (std::vector<long>{600}));
    const auto run = runUnderMpi("classifier", options, folder.path("errors"));
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(run.count(said), 1);
}

// A numeric class is evaluated against its prior mean: the job's priors for it were refused ("Evaluation
// with Priors Error"), its relative errors came out "?" and the job ended with status 0. They are the
// absolute and root squared errors over those of the mean, whose figures R gives for the sample's Height:
// mean(abs(y - mean(y))) 7.6853 and sqrt(mean((y - mean(y))^2)) 9.3916864833.
TEST(JobRunner, ANumericClassIsEvaluatedAgainstItsPriorMean) {
    TempFolder folder;
    platform::RecordingAlerts alerts;
    ClassifierJob job;
    ASSERT_TRUE(runJob(job, {"-i " + kTestData, "-o " + folder.path("model"), "-class 5", "-W LinearRegression",
                             "-chunk-rows 60", "-evaluation " + folder.path("metrics")}));
    EXPECT_TRUE(alerts.empty()) << alerts.last().title << ": " << alerts.last().informativeText;
    auto metrics = readLines(folder.path("metrics"));
    while (!metrics.empty() && metrics.back().empty()) metrics.pop_back();
    ASSERT_FALSE(metrics.empty());
    const auto values = splitCommas(metrics.back());
    ASSERT_EQ(values.size(), 7u) << metrics.back();
    EXPECT_NEAR(norvatek::testing::toDouble(values[4]), 100 * norvatek::testing::toDouble(values[2]) / 7.6853,
                1e-9);
    EXPECT_NEAR(norvatek::testing::toDouble(values[5]),
                100 * norvatek::testing::toDouble(values[3]) / 9.3916864833, 1e-9);
    EXPECT_EQ(values[6], "200");
}

// The text learners and the word-vector filter are made by their class names (they were "Can't find a class
// called ..."), and what they learn travels between the steps: the filter read back from its archive once
// had no dictionary, and its model scored every row 0.5, 0.5. Each learns reviews of two kinds apart, in
// this process and in three under mpirun.
TEST(JobRunner, TheTextLearnersAndTheWordVectorFilterAreMadeByTheirNames) {
    TempFolder folder;
    const char* good[] = {"good", "great", "fine", "happy", "love"};
    const char* bad[] = {"bad", "awful", "sad", "hate", "poor"};
    std::string rows = "text,class\n";
    for (int r = 0; r < 80; ++r) {
        const char* const* words = r % 2 == 0 ? good : bad;
        rows += fmt::format("\"{} {} {} and {}\",{}\n", words[r % 5], words[(r / 2) % 5], words[(r / 3) % 5],
                            words[(r / 7) % 5], r % 2 == 0 ? "pos" : "neg");
    }
    const std::string data = folder.write("reviews.csv", rows);
    const std::vector<std::vector<std::string>> learners = {
        {"-W NaiveBayesMultinomialText"},
        {"-W SGDText", "-force-batch"},
        {"-W DMNBtext", "-filter StringToWordVector", "-force-batch"},
        {"-W NaiveBayesMultinomial", "-filter StringToWordVector", "-force-batch"},
    };
    for (const auto& learner : learners) {
        for (const bool underMpi : {false, true}) {
            SCOPED_TRACE(learner.front() + (underMpi ? " under mpirun" : " alone"));
            std::vector<std::string> options = {"-i " + data, "-o " + folder.path("model"), "-S 1", "-chunk-rows 40",
                                                "-evaluation " + folder.path("metrics")};
            options.insert(options.end(), learner.begin(), learner.end());
            if (underMpi) {
                ASSERT_TRUE(runUnderMpi("classifier", options, folder.path("errors")).succeeded);
            } else {
                ClassifierJob job;
                ASSERT_TRUE(runJob(job, options));
            }
            auto metrics = readLines(folder.path("metrics"));
            while (!metrics.empty() && metrics.back().empty()) metrics.pop_back();
            ASSERT_FALSE(metrics.empty());
            const auto values = splitCommas(metrics.back());
            ASSERT_GE(values.size(), 2u);
            EXPECT_GE(norvatek::testing::toDouble(values[0]), 76)
                << metrics.back();  // correctly classified of 80
        }
    }
}

namespace {

// A job whose chunks note the thread that maps them and the BLAS threads meanwhile. Each chunk waits
// (at most ten seconds) until a second thread has taken a chunk too, so that one thread alone cannot map
// all of them before the others start.
class ThreadsJob : public ChunkedJob {
public:
    int numPhases() const override { return 1; }
    Bytes mapChunk(int /*phase*/, const DataChunk& chunk) override {
        std::unique_lock lock(m_mutex);
        m_threads.insert(std::this_thread::get_id());
        m_blasThreads.push_back(numerics::blasThreads());
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_threads.size() > 1; });
        return Bytes{static_cast<std::uint8_t>(chunk.index)};
    }
    bool reducePhase(int /*phase*/, const std::vector<Bytes>& /*partials*/) override { return true; }
    std::vector<ResultFile> results() const override { return {}; }
    std::string title() const override { return "Threads job"; }

    std::set<std::thread::id> m_threads;
    std::vector<int> m_blasThreads;

protected:
    std::vector<Option> ownOptions() const override { return {}; }
    void readJobOptions(std::vector<std::string>& /*options*/) override {}
    std::vector<std::string> jobOptions() const override { return {}; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

}  // namespace

TEST(JobRunner, ChunksRunOnTheThreadsAskedForWithBlasOnTheCoresLeftPerThread) {
    const bool blasHasThreads = [] {
        const int before = numerics::blasThreads();
        numerics::setBlasThreads(3);
        const bool controlled = numerics::blasThreads() == 3;
        numerics::setBlasThreads(before);
        return controlled;
    }();
    numerics::setBlasThreads(8);
    ThreadsJob job;
    job.setInput(kTestData);
    job.setChunkRows(29);
    ASSERT_FALSE(job.prepare().has_value());
    std::vector<long> chunks{0, 2, 4, 6};
    const auto mapped = mapChunks(job, 0, chunks, 4, 8, [] { return false; }, {});
    EXPECT_FALSE(mapped.stopped);
    for (std::size_t k = 0; k < chunks.size(); ++k) {
        EXPECT_TRUE(mapped.mapped[k]);
        EXPECT_EQ(mapped.partials[k], ChunkedJob::Bytes{static_cast<std::uint8_t>(chunks[k])});
    }
    EXPECT_GT(job.m_threads.size(), 1u);
    // Four threads of ours on eight cores leave two BLAS threads each; the setting comes back afterwards.
    for (const int threads : job.m_blasThreads) EXPECT_EQ(threads, blasHasThreads ? 2 : 1);
    EXPECT_EQ(numerics::blasThreads(), blasHasThreads ? 8 : 1);
}
