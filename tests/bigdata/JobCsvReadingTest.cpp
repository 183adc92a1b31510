// A job reads a CSV file as the CSV loader reads it: one table of files, each read by both roads, the
// loader and the header job (whose reader every later step of a job shares), which must agree on the
// columns' names, kinds, labels and figures.

#include "bigdata/BigDataTestSupport.h"
#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "bigdata/ClassifierJob.h"
#include "bigdata/HeaderJob.h"
#include "bigdata/ScoringJob.h"
#include "bigdata/SummaryAttributes.h"
#include "data/core/AttributeProperties.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/PresentValues.h"
#include "data/io/CSVLoader.h"
#include "platform/Alert.h"
#include "platform/Files.h"
#include "workspace/WorkspaceCsvReader.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace norvatek;
using namespace norvatek::testing;

namespace {

using Strings = std::vector<std::string>;

// What a road made of a file: the columns' names, and per column its kind with its labels (nominal) or the
// count and sum of its values (numeric; an infinite value is missing to a summary, as a missing one is).
struct Reading {
    Strings names;
    Strings columns;
    bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading) {
    for (std::size_t i = 0; i < reading.names.size(); ++i)
        out << "[" << reading.names[i] << "] " << (i < reading.columns.size() ? reading.columns[i] : "") << "; ";
    return out;
}

std::string nominalColumn(const AttributeProperties& attribute) {
    Strings labels;
    for (long i = 0; i < attribute.numValues(); ++i) labels.push_back(attribute.value(i));
    return fmt::format("nominal {{{}}}", fmt::join(labels, "|"));
}

std::string numericColumn(double count, double sum) { return fmt::format("numeric count {} sum {}", count, sum); }

Reading byLoader(const std::string& file, Strings options) {
    CSVLoader loader;
    loader.setOptions(options);
    loader.setFile(file);
    const auto data = loader.getDataSet();
    Reading reading;
    for (long a = 0; a < data->numAttributes(); ++a) {
        const auto& attribute = *data->attributeIndex(a);
        reading.names.push_back(attribute.name());
        if (attribute.isNumeric()) {
            double count = 0, sum = 0;
            for (long r = 0; r < data->numInstances(); ++r)
                if (isPresentValue(data->instance(r)->valueIndex(a))) {
                    ++count;
                    sum += data->instance(r)->valueIndex(a);
                }
            reading.columns.push_back(numericColumn(count, sum));
        } else {
            reading.columns.push_back(attribute.isNominal() ? nominalColumn(attribute) : "string");
        }
    }
    return reading;
}

Reading byJob(const std::string& file, const Strings& options, const TempFolder& folder,
              long chunkRows = 10000) {
    HeaderJob job;
    Strings given = options;
    given.insert(given.end(), {"-i " + file, "-o " + folder.path("header.zorid"), "-threads 1",
                               "-chunk-rows " + std::to_string(chunkRows)});
    if (!runJob(job, given)) return {};
    const auto data = CSVToZoridHeaderReduceTask::stripSummaryAtts(job.header());
    Reading reading;
    for (long a = 0; a < data->numAttributes(); ++a) {
        const auto& attribute = *data->attributeIndex(a);
        reading.names.push_back(attribute.name());
        if (attribute.isNumeric()) {
            const auto s = job.header()->attributeName(summary::summaryName(attribute.name()));
            reading.columns.push_back(numericColumn(summary::valueFromAttribute(s.get(), "count"),
                                              summary::valueFromAttribute(s.get(), "sum")));
        } else {
            reading.columns.push_back(attribute.isNominal() ? nominalColumn(attribute) : "string");
        }
    }
    return reading;
}

}  // namespace

// The job once kept a byte-order mark in the first column's name (scoring then called the column "missing
// from incoming data"), kept the quotes of a quoted name with blanks around it, and split 'a,b' into two
// fields whatever -E said, leaving the row out. Both roads now make one reading of each file.
TEST(JobCsvReading, TheJobReadsEveryFileAsTheLoaderDoes) {
    TempFolder folder;
    const struct {
        const char* what;
        std::string text;
        Strings options;
        Reading expected;
    } cases[] = {
        {"a byte-order mark before the first name", "\xEF\xBB\xBF" "a,b\n1,2\n3,4\n", {},
         {{"a", "b"}, {numericColumn(2, 4), numericColumn(2, 6)}}},
        {"a quoted name with blanks around it", " \" spaced \" ,b\n1,2\n3,4\n", {},
         {{" spaced ", "b"}, {numericColumn(2, 4), numericColumn(2, 6)}}},
        {"apostrophes enclose a separator (-E)", "a,b,c\n'a,b',2,x\n'c',3,y\n", {"-E '"},
         {{"a", "b", "c"}, {"nominal {a,b|c}", numericColumn(2, 5), "nominal {x|y}"}}},
        {"apostrophes enclose by default too", "a,b,c\n'a,b',2,x\n'c',3,y\n", {},
         {{"a", "b", "c"}, {"nominal {a,b|c}", numericColumn(2, 5), "nominal {x|y}"}}},
        {"blanks around fields", "a , b\n 1 , x \n2,y\n", {},
         {{"a", "b"}, {numericColumn(2, 3), "nominal {x|y}"}}},
        {"a quoted number is a number", "a,b\n\"7\",1\n8,2\n", {},
         {{"a", "b"}, {numericColumn(2, 15), numericColumn(2, 3)}}},
        {"a quoted question mark is a text", "a,b\n\"?\",1\nx,2\n", {},
         {{"a", "b"}, {"nominal {?|x}", numericColumn(2, 3)}}},
        {"doubled quotes and escapes", "a,b\n\"say \"\"hi\"\"\",1\n\"x\\ty\",2\n", {},
         {{"a", "b"}, {"nominal {say \"hi\"|x\ty}", numericColumn(2, 3)}}},
        {"empty fields are missing values", "a,b\n1,\n,2\n3,4\n", {},
         {{"a", "b"}, {numericColumn(2, 4), numericColumn(2, 6)}}},
        {"carriage returns end lines", "a,b\r\n1,x\r\n2,y\r\n", {},
         {{"a", "b"}, {numericColumn(2, 3), "nominal {x|y}"}}},
        // A data frame library writes its row index under an empty name: the column is named by its place.
        {"an empty name", ",a\n0,1\n1,3\n", {}, {{"Var_0", "a"}, {numericColumn(2, 1), numericColumn(2, 4)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::RecordingAlerts alerts;
        // Nothing is said but that a column of numbers holds a text, and that by both roads or neither.
        const auto notes = [&alerts] {
            long said = 0;
            for (const auto& alert : alerts.alerts())
                if (alert.title == "Columns of Numbers Read as Labels") ++said;
                else ADD_FAILURE() << alert.title << ": " << alert.informativeText;
            alerts.clear();
            return said;
        };
        const std::string file = folder.write("data.csv", c.text);
        EXPECT_EQ(byLoader(file, c.options), c.expected);
        const long byTheLoader = notes();
        EXPECT_EQ(byJob(file, c.options, folder), c.expected);
        EXPECT_EQ(notes(), byTheLoader);
    }
}

// norvatek-job run in three processes under mpirun; each "-name value" element becomes two arguments. True
// when it succeeded.
bool underMpirun(const std::string& kind, const Strings& options) {
    const auto quoted = [](const std::string& word) { return "'" + word + "'"; };
    std::string command = "timeout -k 10 300 mpirun --oversubscribe -np 3 ";
    if (::geteuid() == 0) command += "--allow-run-as-root ";
    command += quoted(NORVATEK_JOB_PROGRAM) + " " + kind;
    for (const auto& option : options) {
        const auto blank = option.find(' ');
        command += " " + quoted(option.substr(0, blank));
        if (blank != std::string::npos) command += " " + quoted(option.substr(blank + 1));
    }
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

// The titles of the alerts raised, in order.
Strings titlesOf(const platform::RecordingAlerts& alerts) {
    Strings titles;
    for (const auto& alert : alerts.alerts()) titles.push_back(alert.title);
    return titles;
}

// One table of files, read alike by every road: the loader, the workspace's reader, the header job at chunks
// of 1 to 10^4 rows, alone and under mpirun, and the training and scoring jobs, which score each record once.
// The jobs read their files a line feed at a time: a file of carriage returns had "a header and no rows", one
// of mixed line ends lost its other rows without a word, and a quoted field holding a line break was cut
// into rows (misread labels, and more scores than records). They split fields at commas alone (a file of
// semicolons, tabs or blanks was one nominal column, a spreadsheet's semicolons and decimal commas "Not one
// row ... could be read"), summed infinities, gave a column empty over a whole chunk a label no row holds,
// and did not name "NA" among labels as the loader names it.
TEST(JobCsvReading, EveryRoadReadsTheRecordsOfEveryFileAtEveryChunkSize) {
    TempFolder folder;
    const struct {
        const char* what;
        std::string text;
        long rows;
    } files[] = {
        {"line feeds", "n,t,c\n1,x,a\n2,y,b\n3,z,a\n4,w,b\n", 4},
        {"carriage returns", "n,t,c\r1,x,a\r2,y,b\r3,z,a\r4,w,b\r", 4},
        {"carriage returns and line feeds", "n,t,c\r\n1,x,a\r\n2,y,b\r\n3,z,a\r\n4,w,b", 4},
        {"mixed line ends and blank lines", "n,t,c\n1,x,a\r2,y,b\r\n\r\n3,z,a\n \r4,w,b\r", 4},
        {"quoted line breaks",
         "n,t,c\n1,\"two\nlines\",a\n2,\"x\r\ny\",b\n3,\"\n\",a\n4,\"p,\"\"q\"\"\rr\",b\n"
         "5,\"two\nlines\",a\n",
         5},
        {"a quoted line break in a name", "n,\"t\r\nu\",c\n1,x,a\n2,y,b\n", 2},
        {"a byte-order mark", "\xEF\xBB\xBF" "n,t,c\n1,x,a\n2,y,b\n", 2},
        {"R's NA, among numbers and among labels", "n,t,c\nNA,x,a\n1,NA,b\n3,y,a\n", 3},
        {"quoted names and labels", "\"n\",\"t\",\"c\"\n1,\"x\",\"a\"\n2,\"y\",\"b\"\n", 2},
        // Every field in quotes, as data-frame libraries, databases and spreadsheets write them.
        {"quoted numbers, and \"\" among them",
         "\"n\",\"t\",\"c\"\n\"21.0\",\"x\",\"a\"\n\"22\",\"1\",\"b\"\n\"-2.5e1\",\"2\",\"a\"\n\"\",\"\",\"b\"\n", 4},
        {"infinities as other programs write them",
         "n,t,c\nInf,x,a\ninf,y,b\nInfinity,z,a\n\"Inf\",w,b\n3,v,a\n-Inf,u,b\n2,s,a\n", 7},
        {"semicolons", "n;t;c\n1;x;a\n2;y;b\n3;z;a\n", 3},
        {"tabs", "n\tt\tc\n1\tx\ta\n2\ty\tb\n", 2},
        {"blanks", "n t c\n1 x a\n2  y b\n3 z a\n", 3},
        {"a spreadsheet's semicolons and decimal commas",
         "\xEF\xBB\xBF" "n;t;c\r\n1,5;x;a\r\n2,25;y;b\r\n-3;z;a\r\n", 3},
        {"labels and numbers in the first rows only", "n,t,c\n1,x,a\n2,5,b\n3,,a\n4,,b\n5,,a\n", 5},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        const std::string path = folder.write("data.csv", file.text);
        platform::RecordingAlerts alerts;
        const Reading expected = byLoader(path, {});
        const Strings said = titlesOf(alerts);
        CSVLoader loader;
        loader.setFile(path);
        ASSERT_EQ(loader.getDataSet()->numInstances(), file.rows);
        // The workspace's reader: the same records, each of as many fields as the header names.
        const auto text = WorkspaceFileText::open(path);
        ASSERT_TRUE(text);
        const auto read = readWorkspaceCsv(text->text(), true, [] { return true; });
        ASSERT_EQ(read.outcome, WorkspaceCsvResult::Outcome::Read) << read.problem;
        EXPECT_EQ(read.table.rowCount(), static_cast<std::size_t>(file.rows));
        EXPECT_EQ(read.table.columnCount(), expected.names.size() + 1);  // and "Observation"
        std::string alone;
        for (const long chunkRows : {1L, 2L, 3L, 10000L}) {
            SCOPED_TRACE(chunkRows);
            alerts.clear();
            EXPECT_EQ(byJob(path, {}, folder, chunkRows), expected);
            EXPECT_EQ(titlesOf(alerts), said);
            const auto header = platform::readTextFile(folder.path("header.zorid"));
            ASSERT_TRUE(header);
            if (chunkRows == 1) alone = *header;
            EXPECT_EQ(*header, alone);
            // Every record scored once, whatever the chunks.
            ClassifierJob trainer;
            ASSERT_TRUE(runJob(trainer, {"-i " + path, "-o " + folder.path("model"), "-W ZeroR",
                                         "-chunk-rows " + std::to_string(chunkRows), "-threads 1"}));
            ScoringJob scorer;
            ASSERT_TRUE(runJob(scorer, {"-i " + path, "-o " + folder.path("scores.csv"),
                                        "-model " + folder.path("model"),
                                        "-chunk-rows " + std::to_string(chunkRows), "-threads 1"}));
            CSVLoader scores;
            scores.setFile(folder.path("scores.csv"));
            EXPECT_EQ(scores.getDataSet()->numInstances(), file.rows);
        }
        // Three processes, each indexing its stretch of the file, make the header of one.
        ASSERT_TRUE(underMpirun("header", {"-i " + path, "-o " + folder.path("mpi.zorid"), "-chunk-rows 1"}));
        EXPECT_EQ(platform::readTextFile(folder.path("mpi.zorid")), alone);
    }
}

// Two columns of one name: the loader keeps both, but a job keeps its figures by name and merged them (a
// count of 8 for two columns of two values each; exactly proportional columns correlated at -0.696). The job
// refuses such a file, naming the name and both columns, and writes nothing.
TEST(JobCsvReading, TwoColumnsOfOneNameAreRefusedNamingThem) {
    TempFolder folder;
    const std::string file = folder.write("twice.csv", "a,b,a\n1,2,10\n3,4,30\n");
    platform::RecordingAlerts alerts;
    HeaderJob job;
    EXPECT_FALSE(runJob(job, {"-i " + file, "-o " + folder.path("out")}));
    EXPECT_TRUE(alerts.contains("Big Data Job Error", "The header line of " + file +
                                " names two columns \"a\" (columns 1 and 3): a job keeps its figures by column name, so "
                                "the columns need names of their own."));
    EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
}

// The scoring job's header line holds the class labels as the CSV saver writes texts: a label with a comma
// was written bare and split into two columns over rows of fewer fields.
TEST(JobCsvReading, TheScoresReadBackWithOneColumnPerClassLabel) {
    TempFolder folder;
    std::string rows = "x,class\n";
    for (int r = 0; r < 40; ++r) rows += fmt::format("{},{}\n", r, r % 3 == 0 ? "\"a,b\"" : r % 3 == 1 ? "c" : "\"d e\"");
    const std::string data = folder.write("data.csv", rows);
    ClassifierJob trainer;
    ASSERT_TRUE(runJob(trainer, {"-i " + data, "-o " + folder.path("model"), "-W NaiveBayes"}));
    ScoringJob scorer;
    ASSERT_TRUE(runJob(scorer, {"-i " + data, "-o " + folder.path("scores.csv"), "-model " + folder.path("model")}));
    const auto scores = byLoader(folder.path("scores.csv"), {});
    EXPECT_EQ(scores.names, (Strings{"a,b", "c", "d e"}));
    CSVLoader loader;
    loader.setFile(folder.path("scores.csv"));
    EXPECT_EQ(loader.getDataSet()->numInstances(), 40);
}

// Data to score whose labels first appear in another order than the training file's (a delimited text file
// numbers them as its rows show them): each row is rebuilt in the model's header by its labels' texts and
// scored as in the training order. A label the model never saw is a missing value, and the run's report
// names it.
TEST(JobCsvReading, RowsToScoreAreReadByTheirLabelsWhateverTheirOrder) {
    TempFolder folder;
    std::vector<std::string> rows;
    const char* colours[] = {"red", "green", "blue"};
    for (int r = 0; r < 30; ++r)
        rows.push_back(fmt::format("{},{},{}", colours[r % 3], (r * 7) % 11, (r % 3 == 0) == (r % 2 == 0) ? "yes" : "no"));
    std::string text = "colour,size,class\n", reversed = text;
    for (const auto& row : rows) text += row + "\n";
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) reversed += *row + "\n";
    const std::string data = folder.write("data.csv", text);
    const std::string other = folder.write("reversed.csv", reversed);
    ClassifierJob trainer;
    ASSERT_TRUE(runJob(trainer, {"-i " + data, "-o " + folder.path("model"), "-W NaiveBayes"}));
    ScoringJob inOrder;
    ASSERT_TRUE(runJob(inOrder, {"-i " + data, "-o " + folder.path("scores.csv"), "-model " + folder.path("model")}));
    ScoringJob inReverse;
    ASSERT_TRUE(
        runJob(inReverse, {"-i " + other, "-o " + folder.path("reversed-scores.csv"), "-model " + folder.path("model")}));
    auto expected = readLines(folder.path("scores.csv"));
    const auto got = readLines(folder.path("reversed-scores.csv"));
    ASSERT_EQ(got.size(), expected.size());
    std::reverse(expected.begin() + 1, expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(inReverse.runReport().find("never saw"), std::string::npos) << inReverse.runReport();

    const std::string unseen = folder.write("unseen.csv", text + "purple,3,yes\n");
    ScoringJob withUnseen;
    ASSERT_TRUE(
        runJob(withUnseen, {"-i " + unseen, "-o " + folder.path("unseen-scores.csv"), "-model " + folder.path("model")}));
    EXPECT_NE(withUnseen.runReport().find("Labels the model never saw, scored as missing values: \"purple\" of \"colour\"."),
              std::string::npos)
        << withUnseen.runReport();
}
