// The statistics workspace without a window: its reader of delimited text, the loads that replace the
// current dataset (and the failures that must not), the getters other windows read, the descriptive
// statistics and the variable lists.

#include "LocaleFree.h"
#include "data/Messages.h"
#include "data/core/AttributeProperties.h"
#include "data/io/CSVSaver.h"
#include "data/io/TextDirectoryConverter.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "workspace/CurrentDataset.h"
#include "workspace/DynamicStatisticsController.h"
#include "workspace/Messages.h"
#include "workspace/Notifications.h"
#include "workspace/WorkspaceCsvReader.h"
#include "workspace/WorkspaceFixture.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace norvatek;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class WorkspaceTest : public norvatek::testing::WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        platform::NotificationCenter::defaultCenter().addObserver(
            this, notifications::kDataDidChange, [this](const platform::Notification&) { ++m_posts; });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        WorkspaceFixture::TearDown();
    }

    // A workspace whose sample file is resources/TestData.csv and whose open panel answers `m_chosen`.
    std::unique_ptr<DynamicStatisticsController> makeWorkspace() {
        WorkspaceServices services;
        services.getDBPath = [] { return platform::resourcePath("TestData", "csv"); };
        services.openFile = [this] { return m_chosen; };
        services.saveFile = [this] { return m_saveTarget; };
        services.textModelData = [this] { return m_textData; };
        return std::make_unique<DynamicStatisticsController>(std::move(services));
    }
    std::unique_ptr<DynamicStatisticsController> launched() {
        auto workspace = makeWorkspace();
        platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);
        return workspace;
    }
    void choose(const std::filesystem::path& path) {
        m_chosen = {OpenPanelResult::Outcome::Chosen, path.string()};
    }
    std::filesystem::path dataFile(const std::string& name, const std::string& contents) {
        const auto path = root() / name;
        writeFile(path, contents);
        return path;
    }
    static double statistic(const DynamicStatisticsController& w, const std::string& label) {
        const auto it = w.statisticsDict().find(label);
        return it == w.statisticsDict().end() ? std::nan("") : it->second;
    }

    int m_posts = 0;
    OpenPanelResult m_chosen;
    std::optional<std::string> m_saveTarget;
    std::shared_ptr<InstancesDataset> m_textData;
};

std::vector<std::string> columnOf(const RowTable& table, const std::string& key) {
    return table.column(*table.columnIndex(key));
}

}  // namespace

TEST(WorkspaceReader, SplitsLinesIntoValues) {
    struct Case {
        const char* line;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {",1,,3,", {".", "1", ".", "3", "."}},           // empty fields are missing values
        {"\"Smith, J\",42", {"Smith, J", "42"}},         // a quoted comma stays in its field
        {"\"say \"\"hi\"\"\" ,2", {"say \"hi\"", "2"}},  // a doubled quote is one quote
        {"1;;3", {"1", ".", "3"}},                       // empty fields between other separators too
        {"  a | b\t c ", {"a", "b", "c"}},               // blanks around fields are trimmed
        {"\"\",x", {".", "x"}},                          // an empty quoted value is missing
        {"abc\",1", {"abc", "1"}},                       // a stray closing quote is dropped
        {"\"a, b\" , c d", {"a, b", "c d"}},             // blanks do not split a line with separators
        {"\t5\t6", {".", "5", "6"}},                      // a tab that opens the line opens a field
        {"4\t5\t", {"4", "5", "."}},                      // and one that closes it ends one
        {" \t5\r", {".", "5"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitWorkspaceLine(c.line, false), c.values) << c.line;
    EXPECT_THAT(splitWorkspaceLine("1   2.5  \"New York\"", true), ElementsAre("1", "2.5", "New York"));
    EXPECT_TRUE(splitsOnBlanks("a b\n1 2\n"));
    EXPECT_FALSE(splitsOnBlanks("a b\n1,2\n"));
}

TEST(WorkspaceReader, ReadsHeadersNumberingAndHeaderlessFiles) {
    int asked = 0;
    const auto agree = [&] {
        ++asked;
        return true;
    };
    auto numbered = readWorkspaceCsv("a,b\n1,2\n3,4", true, agree);
    ASSERT_EQ(numbered.outcome, WorkspaceCsvResult::Outcome::Read);
    EXPECT_THAT(numbered.table.keys(), ElementsAre("A", "B", "Observation"));
    EXPECT_THAT(columnOf(numbered.table, "Observation"), ElementsAre("1", "2"));
    EXPECT_THAT(columnOf(numbered.table, "B"), ElementsAre("2", "4"));
    EXPECT_EQ(asked, 1);

    // Names are capitalized word by word and never split at blanks; an own observation column is kept.
    auto own = readWorkspaceCsv("OBSERVATION,blood pressure,ÉTAT\r\n7,120,x\r\n\r\n9,130,y\r\n", true, agree);
    ASSERT_EQ(own.outcome, WorkspaceCsvResult::Outcome::Read);
    EXPECT_THAT(own.table.keys(), ElementsAre("Observation", "Blood Pressure", "État"));
    EXPECT_THAT(columnOf(own.table, "Observation"), ElementsAre("7", "9"));
    EXPECT_EQ(asked, 1);

    auto headerless = readWorkspaceCsv("Ab,cD,3\n4,5,6\n", false, agree);
    EXPECT_THAT(headerless.table.keys(), ElementsAre("Var_0", "Var_1", "Var_2", "Observation"));
    EXPECT_THAT(headerless.table.rowDictionary(0),
                ElementsAre(std::pair<const std::string, std::string>("Observation", "1"),
                            std::pair<const std::string, std::string>("Var_0", "Ab"),
                            std::pair<const std::string, std::string>("Var_1", "cD"),
                            std::pair<const std::string, std::string>("Var_2", "3")));
    EXPECT_EQ(headerless.table.rowCount(), 2u);

    EXPECT_EQ(readWorkspaceCsv("a,b\n1,2\n3\n", true, agree).outcome, WorkspaceCsvResult::Outcome::BadLine);
    EXPECT_EQ(readWorkspaceCsv("a,b\n", true, [] { return false; }).outcome,
              WorkspaceCsvResult::Outcome::Cancelled);
    EXPECT_EQ(readWorkspaceCsv("\n \n", true, agree).outcome, WorkspaceCsvResult::Outcome::Empty);
    // Fields are split as the data layer's loader splits them: a quoted field keeps its line ends, a
    // quote that never closes refuses the file, and blank runs split only lines that agree in width.
    auto quoted = readWorkspaceCsv("a,b\n\"two\nlines\",2\n", true, agree);
    ASSERT_EQ(quoted.outcome, WorkspaceCsvResult::Outcome::Read);
    EXPECT_THAT(columnOf(quoted.table, "A"), ElementsAre("two\nlines"));
    const auto unclosed = readWorkspaceCsv("a,b\n1,2\n3,\"4\n5,6\n", true, agree);
    EXPECT_EQ(unclosed.outcome, WorkspaceCsvResult::Outcome::BadLine);
    EXPECT_EQ(unclosed.badLine, 3u);
    auto names = readWorkspaceCsv("name\nAda Lovelace\nAlan Mathison Turing\n", true, agree);
    ASSERT_EQ(names.outcome, WorkspaceCsvResult::Outcome::Read);
    EXPECT_THAT(columnOf(names.table, "Name"), ElementsAre("Ada Lovelace", "Alan Mathison Turing"));
    auto headerOnly = readWorkspaceCsv("Observation,a\n", true, agree);
    EXPECT_EQ(headerOnly.outcome, WorkspaceCsvResult::Outcome::Read);
    EXPECT_EQ(headerOnly.table.rowCount(), 0u);
}

// A large file is read in stretches on all cores: the rows, their numbering and the report of a bad record
// are those of a reading from start to end, also where a quoted field spans lines.
TEST(WorkspaceReader, LargeFilesReadInStretchesGiveTheSameTable) {
    const auto agree = [] { return true; };
    constexpr std::size_t kRows = 400000;  // about 11 MB: several stretches
    const auto cellsOf = [](std::size_t r) {
        return std::vector<std::string>{
            std::to_string(r * 7 % 1000) + "." + std::to_string(r % 10),
            r % 5 == 0 ? "label " + std::to_string(r) : norvatek::testing::fixedText(-double(r)),
            r % 3 == 0 ? "." : std::to_string(r)};
    };
    const auto fileOf = [&](std::size_t badRow, std::size_t quotedRow, bool ownNumbers = false) {
        std::string text = ownNumbers ? "x,Label Text,observation\r\n" : "x,Label Text,z\r\n";
        for (std::size_t r = 0; r < kRows; ++r) {
            const auto cells = cellsOf(r);
            if (r == quotedRow) text += "\"two\nlines\",";
            else text += cells[0] + ",";
            text += cells[1] + "," + (cells[2] == "." ? std::string() : cells[2]);
            if (r == badRow) text += ",extra";
            text += r % 1000 == 999 ? "\r\n\r\n" : "\r\n";
        }
        return text;
    };
    constexpr std::size_t kNone = kRows;
    for (const std::size_t quotedRow : {kNone, std::size_t{250001}}) {
        const auto read = readWorkspaceCsv(fileOf(kNone, quotedRow), true, agree);
        ASSERT_EQ(read.outcome, WorkspaceCsvResult::Outcome::Read);
        ASSERT_THAT(read.table.keys(), ElementsAre("X", "Label Text", "Z", "Observation"));
        ASSERT_EQ(read.table.rowCount(), kRows);
        for (std::size_t r = 0; r < kRows; ++r) {
            const auto cells = cellsOf(r);
            ASSERT_EQ(read.table.cell(r, 0), r == quotedRow ? "two\nlines" : cells[0]) << r;
            ASSERT_EQ(read.table.cell(r, 1), cells[1]) << r;
            ASSERT_EQ(read.table.cell(r, 2), cells[2]) << r;
            ASSERT_EQ(read.table.cell(r, 3), std::to_string(r + 1)) << r;
        }
        EXPECT_EQ(read.table.numbers(0)[12345], 415.5);
    }
    // A file with its own observation column keeps it as it is.
    const auto own = readWorkspaceCsv(fileOf(kNone, kNone, true), true, agree);
    ASSERT_THAT(own.table.keys(), ElementsAre("X", "Label Text", "Observation"));
    ASSERT_EQ(own.table.rowCount(), kRows);
    EXPECT_EQ(own.table.cell(kRows - 1, 2), cellsOf(kRows - 1)[2]);
    EXPECT_EQ(own.table.cell(123457, 1), cellsOf(123457)[1]);

    const auto bad = readWorkspaceCsv(fileOf(300007, kNone), true, agree);
    EXPECT_EQ(bad.outcome, WorkspaceCsvResult::Outcome::BadLine);
    EXPECT_EQ(bad.badLine, 300007u + 2);  // the header is the first record
}

// A read long enough to show its progress ends by saying how many rows it read, all of them, whether read
// in one pass or in stretches on the cores: 10^5 rows left "Reading the data: 65536 rows", 10^6 "The data is
// read: 958464 rows".
TEST(WorkspaceReader, TheStatusLineGivesTheRowsRead) {
    const auto agree = [] { return true; };
    for (const std::size_t rows : {std::size_t{100000}, std::size_t{1000000}}) {
        std::string text = "x,y\n";
        for (std::size_t r = 0; r < rows; ++r) text += std::to_string(r) + "," + std::to_string(r % 7) + "\n";
        platform::clearMessage("");
        const auto read = readWorkspaceCsv(text, true, agree);
        ASSERT_EQ(read.table.rowCount(), rows);
        EXPECT_EQ(platform::currentStatusMessage(), "The data is read: " + std::to_string(rows) + " rows");
    }
}

// Files as spreadsheet programs save them: a byte-order mark before a quoted first name; where the decimal
// mark is the comma, ";" between the fields and "," in the numbers (read with a point, so that every
// statistic reads them); and the missing-value text the user gives ("NA", as R writes it).
TEST(WorkspaceReader, ReadsFilesAsSpreadsheetsSaveThem) {
    const auto agree = [] { return true; };
    const auto bom = readWorkspaceCsv("\xEF\xBB\xBF\"model\",\"mpg\"\nMazda RX4,21\n", true, agree);
    ASSERT_EQ(bom.outcome, WorkspaceCsvResult::Outcome::Read);
    EXPECT_THAT(bom.table.keys(), ElementsAre("Model", "Mpg", "Observation"));

    const std::string german = "\xEF\xBB\xBF\"model\";\"mpg\";\"wt\"\r\nMazda RX4;21;2,62\r\nDatsun 710;22,8;2,32\r\n";
    for (const WorkspaceCsvOptions& options : {WorkspaceCsvOptions{}, WorkspaceCsvOptions{";", ',', ""}}) {
        const auto read = readWorkspaceCsv(german, true, agree, options);
        ASSERT_EQ(read.outcome, WorkspaceCsvResult::Outcome::Read) << read.problem;
        EXPECT_THAT(read.table.keys(), ElementsAre("Model", "Mpg", "Wt", "Observation"));
        EXPECT_THAT(columnOf(read.table, "Mpg"), ElementsAre("21", "22.8"));
        EXPECT_THAT(columnOf(read.table, "Wt"), ElementsAre("2.62", "2.32"));
        EXPECT_EQ(read.table.numbers(2)[1], 2.32);
    }

    const std::string r = "x,y\n1,NA\n2,3\n";
    EXPECT_THAT(columnOf(readWorkspaceCsv(r, true, agree).table, "Y"), ElementsAre("NA", "3"));
    const auto na = readWorkspaceCsv(r, true, agree, {"", '.', "NA"});
    EXPECT_THAT(columnOf(na.table, "Y"), ElementsAre(".", "3"));
    EXPECT_TRUE(std::isnan(na.table.numbers(1)[0]));
    // A quoted "NA" is a text, as in the loader.
    EXPECT_THAT(columnOf(readWorkspaceCsv("x,y\n1,\"NA\"\n", true, agree, {"", '.', "NA"}).table, "Y"),
                ElementsAre("NA"));

    // A large file is read in stretches side by side: the same rules there.
    std::string large = "a;b\n";
    constexpr std::size_t kRows = 1200000;  // about 10 MB
    for (std::size_t i = 0; i < kRows; ++i) large += std::to_string(i % 100) + ",5;NA\n";
    const auto many = readWorkspaceCsv(large, true, agree, {"", '.', "NA"});
    ASSERT_EQ(many.outcome, WorkspaceCsvResult::Outcome::Read) << many.problem;
    ASSERT_EQ(many.table.rowCount(), kRows);
    EXPECT_EQ(many.table.cell(kRows - 1, 0), "99.5");
    EXPECT_EQ(many.table.cell(kRows - 1, 1), ".");
    int asked = 0;
    readWorkspaceCsv(german, true, [&] { return ++asked > 0; });
    EXPECT_EQ(asked, 1);  // read twice, asked once
}

// A column's numbers are read from its cells once and read again after every change of the table.
TEST(RowTable, NumbersFollowEditsAndAppendedRows) {
    RowTable table({"x", "label"});
    table.appendRow({"1.5", "a"});
    table.appendRow({".", "b"});
    const auto& before = table.numbers(0);
    EXPECT_EQ(before[0], 1.5);
    EXPECT_TRUE(std::isnan(before[1]));
    EXPECT_EQ(table.numbers("x"), &before);  // the same parse, not another
    table.setValue(1, 0, " 7e1x");  // leading-number rule, as in every statistic
    EXPECT_EQ(table.numbers(0)[1], 70.0);
    table.appendRow({"abc", "c"});
    EXPECT_EQ(table.numbers(0).size(), 3u);
    EXPECT_TRUE(std::isnan(table.numbers(0)[2]));
    EXPECT_EQ(table.numbers("no such column"), nullptr);
}

// Cells are kept as one text per column until a column is asked for as strings or edited; every way of
// reading a cell must give the same text before and after, also for rows appended afterwards.
TEST(RowTable, CellsReadAlikeBeforeAndAfterAColumnBecomesStrings) {
    RowTable table({"x", "label"});
    table.appendRowTexts({"1", ""});
    table.appendRow({"22", "b c"});
    const RowTable copy = table;
    EXPECT_EQ(table.cell(0, 1), "");
    EXPECT_EQ(table.cell(1, 0), "22");
    EXPECT_EQ(table.value(1, 1), "b c");  // turns the label column into strings
    EXPECT_EQ(table.column(1), (std::vector<std::string>{"", "b c"}));
    EXPECT_EQ(table, copy);  // the same cells, however each table holds them
    table.appendRowTexts({"333", "d"});
    table.setValue(0, 0, "4");
    EXPECT_EQ(table.column(0), (std::vector<std::string>{"4", "22", "333"}));
    EXPECT_EQ(table.cell(2, 1), "d");
    EXPECT_EQ(*table.value(2, "label"), "d");
    EXPECT_EQ(table.rowDictionary(2), (TextRow{{"x", "333"}, {"label", "d"}}));
    EXPECT_NE(table, copy);
}

// A row inserted or removed anywhere leaves the other rows and the numbers read from them as they were.
TEST(RowTable, RowsInsertedAndRemovedKeepTheOthers) {
    RowTable table({"Observation", "x"});
    table.appendRowTexts({"1", "10"});
    table.appendRowTexts({"2", "20"});
    EXPECT_EQ(table.numbers(1)[1], 20.0);
    EXPECT_EQ(table.newObservation(), (std::vector<std::string>{"3", "."}));
    table.insertRow(1, {"9", "90"});
    table.insertRow(7, {"4"});  // past the end: appended, a short row padded
    EXPECT_EQ(table.column(0), (std::vector<std::string>{"1", "9", "2", "4"}));
    EXPECT_EQ(table.numbers(1).size(), 4u);
    EXPECT_EQ(table.numbers(1)[1], 90.0);
    EXPECT_EQ(table.cell(3, 1), "");
    EXPECT_EQ(table.removeRow(0), (std::vector<std::string>{"1", "10"}));
    EXPECT_TRUE(table.removeRow(3).empty());
    EXPECT_EQ(table.rowCount(), 3u);
    EXPECT_EQ(table.numbers(1)[0], 90.0);
    EXPECT_EQ(table.rowDictionary(1), (TextRow{{"Observation", "2"}, {"x", "20"}}));
}

TEST(WorkspaceReader, DecodesUtf8AsItIsAndOtherBytesAsNextStep) {
    EXPECT_EQ(decodeDataFile("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(decodeDataFile("caf\xDD"), "caf\xC3\xA9");  // NeXTSTEP 0xDD is "é"
}

TEST_F(WorkspaceTest, BeforeAnyLoadTheGettersHoldThePlaceholders) {
    auto workspace = makeWorkspace();
    EXPECT_THAT(*DynamicStatisticsController::getKeyVariables(),
                ElementsAre("observation", "firstVariable", "secondVariable", "thirdVariable",
                            "fourthVariable", "fifthVariable", "sixthVariable"));
    EXPECT_TRUE(DynamicStatisticsController::getModelData()->empty());
    EXPECT_FALSE(DynamicStatisticsController::getZoridFormat());
    EXPECT_FALSE(DynamicStatisticsController::getZoridInstances());
    EXPECT_FALSE(isDatasetLoaded());
    EXPECT_EQ(DynamicStatisticsController::keyStatistics().size(), 12u);
    EXPECT_TRUE(workspace->testDictionary().contains("Parametric Statistics"));
}

TEST_F(WorkspaceTest, LaunchLoadsTheSampleDatasetAndItsStatisticsMatchR) {
    auto workspace = makeWorkspace();
    const auto keys = DynamicStatisticsController::getKeyVariables();  // kept by a reader before the load
    platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);
    EXPECT_EQ(m_posts, 1);
    EXPECT_TRUE(isDatasetLoaded());
    EXPECT_EQ(DynamicStatisticsController::getZoridFormat(), "CSV");
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 200u);
    EXPECT_EQ(keys->size(), 12u);  // the live array changed in place
    EXPECT_EQ(keys->front(), "Observation");
    EXPECT_EQ(workspace->datasetInformation().name,
              std::filesystem::path(*platform::resourcePath("TestData", "csv")).filename());
    EXPECT_EQ(workspace->datasetInformation().variables, 12);
    EXPECT_EQ(workspace->datasetInformation().size, 200);
    EXPECT_FALSE(workspace->initialDataFlag());
    EXPECT_EQ(platform::currentStatusMessage(), workspacemsg::kFinishedLoading);
    // Every column but the observation number is numeric; the first is the histogram variable, the
    // second the scattergram's Y.
    EXPECT_EQ(workspace->comboHistVariables().items.size(), 11u);
    EXPECT_EQ(workspace->variablesPopup1().selectedItem(), "Group");
    EXPECT_EQ(workspace->variablesPopup2().selectedItem(), "Sex");

    // d <- read.csv("TestData.csv"); x <- d$Age: mean, sd, mean(abs(x-mean(x))), sum(((x-m)/s)^4)/n-3,
    // sum(((x-m)/s)^3)/n, quantile(x, c(.5,.25,.75), type=7).
    struct Expected {
        const char* variable;
        double mean, sd, adev, kurtosis, skewness, median, q1, q3;
    };
    const Expected cases[] = {
        {"Age", 45.985, 11.2488871588063, 9.02485, -0.339025717229085, 0.136117711985179, 45, 38.75, 54},
        {"Income", 41.6125, 27.3722210677341, 19.40425, 9.87295903724664, 2.40233097668238, 34.4, 23.65,
         52.1},
    };
    const auto& items = workspace->comboHistVariables().items;
    for (const auto& c : cases) {
        const auto index = std::find(items.begin(), items.end(), c.variable) - items.begin();
        workspace->selectHistogramVariable(static_cast<std::size_t>(index));
        EXPECT_NEAR(statistic(*workspace, "Mean:"), c.mean, 1e-10) << c.variable;
        EXPECT_NEAR(statistic(*workspace, "Standard Deviation:"), c.sd, 1e-10);
        EXPECT_NEAR(statistic(*workspace, "Average Deviation:"), c.adev, 1e-10);
        EXPECT_NEAR(statistic(*workspace, "Kurtosis:"), c.kurtosis, 1e-10);
        EXPECT_NEAR(statistic(*workspace, "Skewness:"), c.skewness, 1e-10);
        EXPECT_NEAR(statistic(*workspace, "Median:"), c.median, 1e-10);
        EXPECT_NEAR(statistic(*workspace, "First Quartile:"), c.q1, 1e-10);
        EXPECT_NEAR(statistic(*workspace, "Third Quartile:"), c.q3, 1e-10);
        EXPECT_EQ(statistic(*workspace, "Sample Size:"), 200);
        EXPECT_EQ(statistic(*workspace, "Missing Values:"), 0);
        EXPECT_EQ(workspace->variableNameField(), c.variable);
        EXPECT_EQ(workspace->measurementField(), "NUMERIC");
        EXPECT_EQ(workspace->sampleSizeField(), "200");
    }
    EXPECT_FALSE(workspace->statisticsDict().contains("Mode:"));
    EXPECT_TRUE(alerts().empty());
}

TEST_F(WorkspaceTest, MissingValuesAreCountedAndLeftOutOfTheMoments) {
    auto workspace = launched();
    choose(dataFile("gaps.csv", "x,y\n1,10\n.,20\n3,\n,40\n5,.\n7,60\n"));
    workspace->setDataHasVariableNames(true);
    workspace->loadExistingDataModel();  // "Keep CSV", header alert, numbering "Ok", its notice
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 6u);
    EXPECT_EQ(workspace->comboHistVariables().selectedItem(), "X");
    EXPECT_EQ(statistic(*workspace, "Missing Values:"), 2);
    EXPECT_EQ(statistic(*workspace, "Sample Size:"), 6);
    EXPECT_DOUBLE_EQ(statistic(*workspace, "Mean:"), 4.0);  // mean(c(1,3,5,7))
    EXPECT_EQ(workspace->missingField(), "2");

    // A variable whose moments cannot be computed shows none, not those of the variable before.
    choose(dataFile("flat.csv", "Observation,a,b\n1,2,1\n2,2,5\n3,3,1\n"));
    workspace->loadExistingDataModel();
    alerts().clear();
    workspace->selectHistogramVariable(1);  // "B" holds 1, 5, 1: computable
    EXPECT_TRUE(workspace->statisticsDict().contains("Mean:"));
    choose(dataFile("flat2.csv", "Observation,a,b\n1,2,1\n2,2,.\n3,.,.\n"));
    workspace->loadExistingDataModel();
    // "A" holds two 2s (and "B" a single 1) so neither is in the statistics: nothing to compute, and the
    // alert says why, and that both stay offered to the tests. They are numbers: the alert does not call
    // them non-numeric, on either road.
    EXPECT_TRUE(alerts().contains(workspacemsg::kNoVariableVaries,
                                  std::string("A: holds a single value\nB: holds a single value") +
                                      workspacemsg::kLeftOutStillTested));
    EXPECT_FALSE(alerts().contains(workspacemsg::kAllNonNumeric));
    EXPECT_TRUE(workspace->statisticsDict().empty());
    choose(dataFile("constant.csv", "a,b\n3,1\n3,1\n3,1\n"));
    alerts().clear();
    alerts().scriptAnswer(1);  // "Make Zorid"
    workspace->loadExistingDataModel();
    alerts().scriptAnswer(0);  // the alert of the variables
    alerts().scriptAnswer(1);  // no save
    workspace->csvOk();
    EXPECT_EQ(DynamicStatisticsController::getZoridFormat(), "zorid");
    EXPECT_TRUE(alerts().contains(workspacemsg::kNoVariableVaries,
                                  std::string("a: holds a single value\nb: holds a single value") +
                                      workspacemsg::kLeftOutStillTested));
    EXPECT_FALSE(alerts().contains(workspacemsg::kAllNonNumeric));
}

TEST_F(WorkspaceTest, AFailedLoadKeepsThePreviousDatasetWhole) {
    auto workspace = launched();
    const auto rows = DynamicStatisticsController::getModelData();
    const RowTable before = *rows;
    const auto keys = *DynamicStatisticsController::getKeyVariables();
    alerts().clear();
    m_posts = 0;

    const auto bad = dataFile("bad.csv", "Observation,a,b\n1,2,3\n2,3\n");
    choose(bad);
    workspace->loadExistingDataModel();
    EXPECT_TRUE(alerts().contains(workspacemsg::kErrorInTheData,
                                  "Error must be probably due to inadequate formatting: wrong number of values. "
                                  "Read 2, expected 3 (line 3), in the file " + bad.string()));
    EXPECT_EQ(platform::currentStatusMessage(), workspacemsg::kOpeningNotSuccessful);

    struct Attempt {
        std::function<void()> act;
        std::string title;
    };
    const Attempt attempts[] = {
        {[&] {
             choose(dataFile("empty.csv", ""));
             workspace->loadExistingDataModel();
         },
         workspacemsg::kOpeningWasNotSuccessful},
        {[&] {
             m_chosen = {OpenPanelResult::Outcome::Cancelled, ""};
             workspace->loadExistingDataModel();
         },
         workspacemsg::kChoseToCancel},
        {[&] {
             choose(root() / "absent.csv");
             workspace->loadExistingDataModel();
         },
         workspacemsg::kEnterModelDataPath},
        {[&] {  // the numbering question answered "Cancel"
             choose(dataFile("plain.csv", "a,b\n1,2\n"));
             alerts().scriptAnswer(0);  // Keep CSV
             alerts().scriptAnswer(0);  // header notice
             alerts().scriptAnswer(1);  // Cancel
             workspace->loadExistingDataModel();
         },
         workspacemsg::kNoObservation},
        // Blank-separated fields with a double quote that never closes, read and imported.
        {[&] {
             choose(dataFile("quote.csv", "name age\n\"bob 3\n"));
             workspace->loadExistingDataModel();
         },
         workspacemsg::kErrorInTheData},
        {[&] {
             choose(dataFile("quote.csv", "name age\n\"bob 3\n"));
             alerts().scriptAnswer(1);  // "Make Zorid"
             workspace->loadExistingDataModel();
             workspace->csvOk();
         },
         "File Cannot be Processed"},
        {[&] {
             choose(dataFile("broken.zorid", "@dataset d\n@variable a numeric\n@data\n1,2\n"));
             workspace->loadZoridFormat();
         },
         workspacemsg::kMissingModelDataBang},
        {[&] {
             m_textData = nullptr;
             platform::NotificationCenter::defaultCenter().post("TextDataLoadedNotification");
         },
         workspacemsg::kMissingModelDataBang},
    };
    for (const auto& attempt : attempts) {
        alerts().clear();
        attempt.act();
        EXPECT_TRUE(alerts().contains(attempt.title)) << attempt.title;
    }
    EXPECT_EQ(m_posts, 0);
    EXPECT_EQ(DynamicStatisticsController::getModelData(), rows);
    EXPECT_EQ(*rows, before);
    EXPECT_EQ(*DynamicStatisticsController::getKeyVariables(), keys);
    EXPECT_EQ(DynamicStatisticsController::getZoridFormat(), "CSV");
    EXPECT_EQ(*DynamicStatisticsController::getModelDataPath(), *platform::resourcePath("TestData", "csv"));
}

// A file that is refused says what was found and where, after the window's own words, and the dataset
// loaded before stays. A file that is not text is refused before its bytes are taken for variable names.
TEST_F(WorkspaceTest, ARefusedFileSaysWhatWasFoundAndWhere) {
    using namespace workspacemsg;
    auto workspace = launched();
    const auto rows = DynamicStatisticsController::getModelData();
    const RowTable before = *rows;
    const std::string formatting = "Error must be probably due to inadequate formatting: ";
    const std::string notLoaded = "Data was not properly installed or did not load: ";
    const std::string inFile = ", in the file " + (root() / "refused.csv").string();
    const struct {
        std::string contents;
        std::string title;
        std::string text;
    } cases[] = {
        {"Observation,a,b\n1,2,3\n2,\"4,5\n3,6,7\n", kErrorInTheData,
         formatting + "a double quote opened on line 3 is never closed" + inFile},
        {"Observation,a,b\n1,2,3\n\n2,3\n", kErrorInTheData,
         formatting + "wrong number of values. Read 2, expected 3 (line 4)" + inFile},
        {"a,b\n1,2,3\n", kErrorInTheData,  // numbered: the count is the file's, not the table's
         formatting + "wrong number of values. Read 3, expected 2 (line 2)" + inFile},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR,\0\0\x01", 20), kOpeningWasNotSuccessful,
         notLoaded + "the file is not text (it holds NUL bytes, as binary data does)"},
        {"", kOpeningWasNotSuccessful, notLoaded + "the file is empty"},
        {"\n  \r\n\t\n", kOpeningWasNotSuccessful, notLoaded + "the file holds nothing but blank lines"},
    };
    for (const auto& c : cases) {
        alerts().clear();
        m_posts = 0;
        choose(dataFile("refused.csv", c.contents));
        workspace->loadExistingDataModel();
        EXPECT_EQ(alerts().last().title, c.title) << c.text;
        EXPECT_EQ(alerts().last().informativeText, c.text);
        if (c.title == kOpeningWasNotSuccessful) {
            EXPECT_FALSE(alerts().contains(kNoObservation)) << c.text;
        }
        EXPECT_EQ(platform::currentStatusMessage(), kOpeningNotSuccessful);
        EXPECT_EQ(m_posts, 0);
        EXPECT_EQ(*rows, before);
    }
}

// A cell that is no number leaves its variable out whatever its text and wherever it stands: "x9" after two
// different numbers is named as "abc" in the first row is, never counted as a missing value.
TEST_F(WorkspaceTest, ACellThatIsNoNumberLeavesItsVariableOutWhereverItStands) {
    // A variable of numbers but for a text says how to read the text as missing.
    const auto advice = [](const std::string& text) {
        return ". To read \"" + text + "\" as a missing value, enter it in the missing-value field of the CSV import "
               "options.";
    };
    auto workspace = launched();
    alerts().clear();
    choose(dataFile("cells.csv", "Observation,a,b,c,d\n1,1,abc,1,1\n2,2,3,2,2\n3,3,4,x9,3\n"
                                 "4,4,5,4,\"1,2\"\n5,5,6,5,12abc\n"));
    workspace->loadExistingDataModel();
    EXPECT_THAT(workspace->comboHistVariables().items, ElementsAre("A"));
    EXPECT_THAT(workspace->browserVariables(), ElementsAre("A", "B", "C", "D"));  // texts group the rows
    EXPECT_EQ(alerts().last().title, workspacemsg::kVariablesLeftOut);
    EXPECT_EQ(alerts().last().informativeText,
              std::string("B: holds \"abc\" in row 1, which is not a number") + advice("abc") +
                  "\nC: holds \"x9\" in row 3, which is not a number" + advice("x9") +
                  "\nD: holds \"1,2\" in row 4, which is not a number" + advice("1,2") +
                  workspacemsg::kLeftOutStillTested);
}

// A file the CSV saver wrote reads back: its infinities ("Infinity", "-Infinity") are numbers, so their
// variable is offered with them, where it was left out as holding text.
TEST_F(WorkspaceTest, TheInfinitiesTheCsvSaverWritesAreNumbers) {
    auto workspace = launched();
    alerts().clear();
    choose(dataFile("infinite.csv", "Observation,x,y\n1,1,Infinity\n2,2,-Infinity\n3,3,5\n"));
    workspace->loadExistingDataModel();
    EXPECT_THAT(workspace->browserVariables(), ElementsAre("X", "Y"));
    EXPECT_FALSE(alerts().contains(workspacemsg::kVariablesLeftOut));
    const auto y = workspace->modelData().numbers("Y");
    ASSERT_TRUE(y);
    EXPECT_EQ(*y, (std::vector<double>{INFINITY, -INFINITY, 5.0}));
}

// Other programs quote every field and write their infinities "Inf", "-Inf", "inf": the own reader takes them
// as the CSV loader does, numbers, where the variable was left out as holding text.
TEST_F(WorkspaceTest, QuotedNumbersAndOtherProgramsInfinitiesAreNumbers) {
    auto workspace = launched();
    alerts().clear();
    choose(dataFile("quoted.csv",
                    "\"Observation\",\"x\",\"y\"\n\"1\",\"21.0\",\"Inf\"\n"
                    "\"2\",\"22.8\",\"-Inf\"\n\"3\",\"18.7\",\"inf\"\n\"4\",\"1\",\"2.5\"\n"));
    workspace->loadExistingDataModel();
    EXPECT_THAT(workspace->browserVariables(), ElementsAre("X", "Y"));
    EXPECT_FALSE(alerts().contains(workspacemsg::kVariablesLeftOut));
    const auto y = workspace->modelData().numbers("Y");
    ASSERT_TRUE(y);
    EXPECT_EQ(*y, (std::vector<double>{INFINITY, -INFINITY, INFINITY, 2.5}));
    EXPECT_EQ(*workspace->modelData().numbers("X"), (std::vector<double>{21.0, 22.8, 18.7, 1.0}));
}

// A column with a missing value, saved by the CSV saver (which marks the value "?") and read back, is a
// numeric variable with that value missing, where it was left out as holding the text "?".
TEST_F(WorkspaceTest, TheCsvSaversMissingMarkReadsBackAsAMissingValue) {
    auto saved = InstancesDataset::create("r", {AttributeProperties::numeric("Observation"),
                                                AttributeProperties::numeric("x")});
    saved->addOwned(Instance::make(1.0, {1.0, 4.0}));
    saved->addOwned(Instance::make(1.0, {2.0, Instance::MISSING_VALUE}));
    saved->addOwned(Instance::make(1.0, {3.0, 6.0}));
    const auto path = root() / "saved.csv";
    CSVSaver saver;
    saver.setFile(path.string());
    saver.setInstances(saved);
    saver.writeBatch();
    ASSERT_EQ(readFile(path), "Observation,x\n1,4\n2,?\n3,6\n");

    auto workspace = launched();
    alerts().clear();
    choose(path);
    workspace->loadExistingDataModel();
    EXPECT_THAT(workspace->browserVariables(), ElementsAre("X"));
    EXPECT_FALSE(alerts().contains(workspacemsg::kAllNonNumeric));
    EXPECT_EQ(workspace->comboHistVariables().selectedItem(), "X");
    EXPECT_EQ(statistic(*workspace, "Missing Values:"), 1);
    EXPECT_EQ(statistic(*workspace, "Sample Size:"), 3);
    EXPECT_DOUBLE_EQ(statistic(*workspace, "Mean:"), 5.0);
}

TEST_F(WorkspaceTest, AllTextDataIsLoadedButOffersNoVariable) {
    auto workspace = launched();
    choose(dataFile("names.csv", "Observation,name,city\n1,ann,Oslo\n2,bob,Rome\n"));
    workspace->loadExistingDataModel();
    EXPECT_TRUE(alerts().contains(workspacemsg::kAllNonNumeric,
                                  std::string("Name: holds \"ann\" in row 1, which is not a number\n"
                                              "City: holds \"Oslo\" in row 1, which is not a number") +
                                      workspacemsg::kLeftOutStillTested));
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 2u);
    EXPECT_TRUE(workspace->comboHistVariables().items.empty());
    EXPECT_THAT(workspace->browserVariables(), ElementsAre("Name", "City"));  // to group and count by
}

TEST_F(WorkspaceTest, VariablesLeftOutAreNamedInOneMessageWithTheirReason) {
    // As iris's species, a column of one number beside the missing marks "?" and "NaN", and a column of one
    // value: the numeric ones stay listed.
    auto workspace = launched();
    alerts().clear();
    choose(dataFile("mixed.csv", "Observation,len,species,ozone,flag\n"
                                 "1,5.1,setosa,?,1\n2,4.9,setosa,41,1\n3,6.3,virginica,NaN,.\n"));
    workspace->loadExistingDataModel();
    EXPECT_THAT(workspace->comboHistVariables().items, ElementsAre("Len"));
    ASSERT_EQ(alerts().count(), 3u);  // the format and the header row asked first
    EXPECT_EQ(alerts().last().title, workspacemsg::kVariablesLeftOut);
    EXPECT_EQ(alerts().last().informativeText,
              std::string("Species: holds \"setosa\" in row 1, which is not a number\n"
                          "Ozone: holds a single value\n"
                          "Flag: holds a single value") +
                  workspacemsg::kLeftOutStillTested);
}

// An infinite value is a missing value in the statistics as in the charts beside them: B = 2, Infinity, 5,
// -Infinity, 7, 8 has the moments of C = 2, ., 5, ., 7, 8 (R: x <- c(2, 5, 7, 8); mean(x) 5.5, sd(x)
// 2.645751311, mean(abs(x - mean(x))) 2) and two missing values, on the CSV road and the native one. The
// table was empty with a note that the variable holds an infinite value, and counted no value missing.
TEST_F(WorkspaceTest, AnInfiniteValueIsAMissingValueInTheStatistics) {
    struct Road {
        const char* file;
        const char* text;
        bool native;
    };
    const Road roads[] = {
        {"inf.csv", "Observation,b,c\n1,2,2\n2,Infinity,.\n3,5,5\n4,-Infinity,.\n5,7,7\n6,8,8\n", false},
        {"inf.zorid",
         "@dataset d\n@variable b numeric\n@variable c numeric\n@data\n2,2\nInfinity,?\n5,5\n-Infinity,?\n"
         "7,7\n8,8\n",
         true},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.file);
        auto workspace = launched();
        workspace->selectHistogramVariable(2);  // the sample's "Age": moments shown
        ASSERT_TRUE(workspace->statisticsDict().contains("Mean:"));
        choose(dataFile(road.file, road.text));
        if (road.native)
            workspace->loadZoridFormat();
        else
            workspace->loadExistingDataModel();
        for (const std::size_t variable : {0, 1}) {
            SCOPED_TRACE(variable);
            workspace->selectHistogramVariable(variable);
            EXPECT_DOUBLE_EQ(statistic(*workspace, "Mean:"), 5.5);
            EXPECT_NEAR(statistic(*workspace, "Standard Deviation:"), 2.645751311, 1e-9);
            EXPECT_DOUBLE_EQ(statistic(*workspace, "Average Deviation:"), 2.0);
            EXPECT_EQ(statistic(*workspace, "Sample Size:"), 6);
            EXPECT_EQ(statistic(*workspace, "Missing Values:"), 2);
            EXPECT_EQ(workspace->missingField(), "2");
            if (road.native) {
                EXPECT_EQ(statistic(*workspace, "Distinct Values:"), 4);
            }
            EXPECT_TRUE(workspace->statisticsNote().empty()) << workspace->statisticsNote();
        }
    }
}

TEST_F(WorkspaceTest, ImportOptionsReachTheLoaderAndTheDataSavesAndLoadsBack) {
    CsvImportFields fields = CsvImportFields::openingValues();
    fields.nominal = "1-2";
    EXPECT_THAT(DynamicStatisticsController::csvImportOptions("p", fields),
                ElementsAre("-file p", "-N 1-2", "-M ?", "-E \""));
    EXPECT_THAT(DynamicStatisticsController::csvImportOptions("p", CsvImportFields::resetValues()),
                ElementsAre("-file p", "-N -none-", "-S -none-", "-D -none-", "-format yyyy-MM-dd'T'HH:mm:ss",
                            "-M ?", "-E \""));

    auto workspace = launched();
    const auto source = dataFile("shop.csv", "group,size,price\n1,2,3.5\n2,?,4.25\n1,3,7\n");
    choose(source);
    alerts().scriptAnswer(1);  // "Make Zorid"
    workspace->loadExistingDataModel();
    EXPECT_EQ(workspace->csvFields(), CsvImportFields::openingValues());
    workspace->csvFields().nominal = "1-2";
    const auto saved = root() / "shop.zorid";
    m_saveTarget = saved.string();
    m_posts = 0;
    workspace->csvOk();  // the save question is answered "Save Data"
    ASSERT_EQ(m_posts, 1);
    EXPECT_EQ(platform::currentStatusMessage(), "Data saved to " + saved.string());  // it said nothing

    const auto dataset = DynamicStatisticsController::getZoridInstances();
    ASSERT_TRUE(dataset);
    EXPECT_EQ(DynamicStatisticsController::getZoridFormat(), "zorid");
    EXPECT_TRUE(dataset->attributeIndex(0)->isNominal());  // "-N 1-2" reached the loader
    EXPECT_TRUE(dataset->attributeIndex(1)->isNominal());
    EXPECT_TRUE(dataset->attributeIndex(2)->isNumeric());
    EXPECT_THAT(DynamicStatisticsController::getModelData()->keys(),
                ElementsAre("group", "size", "price", "Observation"));
    const RowTable imported = *DynamicStatisticsController::getModelData();
    EXPECT_THAT(columnOf(imported, "Observation"), ElementsAre("0", "1", "2"));  // numbered from 0
    EXPECT_THAT(columnOf(imported, "size"), ElementsAre("0", "NaN", "1"));       // label indices, missing
    EXPECT_EQ(workspace->datasetInformation().name, "shop");
    EXPECT_EQ(workspace->datasetInformation().nameWelcome, "shop.csv");

    // The native file the import wrote loads back to the same rows.
    launched().reset();  // a second workspace must not disturb this one's slots once it is gone
    auto again = makeWorkspace();
    choose(saved);
    again->loadZoridFormat();
    EXPECT_EQ(*DynamicStatisticsController::getModelData(), imported);
    EXPECT_EQ(again->datasetInformation().name, "shop.zorid");
    EXPECT_EQ(DynamicStatisticsController::getZoridInstances()->toString(), dataset->toString());
}

// The separators, decimal mark and missing value of the import panel are how files are read on both roads:
// set in the panel alone ("CSV Options..."), they reach "Keep CSV" and the panel "Make Zorid" opens for the
// file they were set for. Another file is read with the defaults on either road.
TEST_F(WorkspaceTest, TheImportPanelsReadingOptionsReachBothRoads) {
    auto workspace = launched();
    const auto rFile = dataFile("airquality.csv", "Observation,Ozone,Wind\n1,41,7.4\n2,NA,8\n3,12,12,6\n");
    // R writes "NA" for a missing value; with "?" as the missing text the column is not a number.
    choose(dataFile("ozone.csv", "Observation,Ozone,Wind\n1,41,7.4\n2,NA,8\n3,12,12.6\n"));
    workspace->loadExistingDataModel();
    EXPECT_THAT(workspace->comboHistVariables().items, ElementsAre("Wind"));

    workspace->csvOptions();
    EXPECT_TRUE(workspace->csvPanelForOptionsOnly());
    workspace->csvFields().missingValue = "NA";
    alerts().clear();
    workspace->csvOk();
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(workspace->csvReading().missingValue, "NA");
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 3u);  // nothing was imported

    workspace->loadExistingDataModelThroughPath();  // Reload: the same file, read with the options
    EXPECT_THAT(workspace->comboHistVariables().items, ElementsAre("Ozone", "Wind"));
    EXPECT_THAT(columnOf(*DynamicStatisticsController::getModelData(), "Ozone"), ElementsAre("41", ".", "12"));
    workspace->selectHistogramVariable(0);
    EXPECT_EQ(statistic(*workspace, "Missing Values:"), 1);

    // "Make Zorid" of that file opens the panel with the same reading options, and the loader gets them;
    // of another file, with the defaults.
    choose(dataFile("ozone.csv", "Observation,Ozone,Wind\n1,41,7.4\n2,NA,8\n3,12,12.6\n"));
    alerts().scriptAnswer(1);
    workspace->loadExistingDataModel();
    EXPECT_FALSE(workspace->csvPanelForOptionsOnly());
    EXPECT_EQ(workspace->csvFields().missingValue, "NA");
    workspace->csvCancel();
    choose(rFile);
    alerts().scriptAnswer(1);
    workspace->loadExistingDataModel();
    EXPECT_EQ(workspace->csvFields().missingValue, "?");
    workspace->csvFields().missingValue = "NA";
    workspace->csvFields().separators = ";";
    workspace->csvFields().decimalMark = ",";
    EXPECT_THAT(DynamicStatisticsController::csvImportOptions("p", workspace->csvFields()),
                ElementsAre("-file p", "-M NA", "-E \"", "-F ;", "-decimal ,"));

    // A separator that cannot be is refused naming it, and the options stay as they were.
    workspace->csvOptions();
    workspace->csvFields().separators = "x";
    alerts().clear();
    workspace->csvOk();
    EXPECT_EQ(alerts().last().title, datamsg::kCsvFieldSeparatorTitle);
    EXPECT_EQ(workspace->csvReading().separators, "");
    EXPECT_EQ(workspace->csvReading().missingValue, "NA");
}

// Options set for a spreadsheet's file (";" between the fields, "," as the decimal mark) are that file's:
// "Make Zorid" of a comma file after it gave one nominal column "eruptions","waiting" of 256 values, with
// only "Please check the data and the variables" on the line. The import says which options it applied.
TEST_F(WorkspaceTest, CsvOptionsBelongToTheFileTheyWereSetFor) {
    auto workspace = launched();
    workspace->csvOptions();
    workspace->csvFields().separators = ";";
    workspace->csvFields().decimalMark = ",";
    workspace->csvOk();
    choose(dataFile("sheet.csv", "Observation;eruptions;waiting\n1;3,6;79\n2;1,8;54\n3;3,333;74\n"));
    alerts().clear();
    workspace->loadExistingDataModel();  // "Keep CSV"
    EXPECT_THAT(workspace->comboHistVariables().items, ElementsAre("Eruptions", "Waiting"));
    const std::string sheetLine = platform::stringWithFormat(workspacemsg::kReadWithCsvOptions, "\";\"", ",", "?");
    EXPECT_EQ(platform::currentStatusMessage(), sheetLine);

    const auto faithful = dataFile("faithful.csv", "\"eruptions\",\"waiting\"\n3.6,79\n1.8,54\n3.333,74\n");
    choose(faithful);
    alerts().scriptAnswer(1);  // "Make Zorid"
    workspace->loadExistingDataModel();
    EXPECT_EQ(workspace->csvFields().separators, "");
    EXPECT_EQ(workspace->csvFields().decimalMark, ".");
    alerts().setDefaultAnswer(1);  // no save
    workspace->csvOk();
    alerts().setDefaultAnswer(0);
    ASSERT_EQ(DynamicStatisticsController::getZoridFormat(), "zorid");
    const auto imported = DynamicStatisticsController::getZoridInstances();
    ASSERT_EQ(imported->numAttributes(), 2);
    EXPECT_EQ(imported->attributeToDoubleArray(1), (std::vector<double>{79, 54, 74}));
    EXPECT_EQ(platform::currentStatusMessage(), workspacemsg::kFinishedLoadingText);

    // The spreadsheet's file again, made native: its options, which the line names.
    choose(dataFile("sheet.csv", "Observation;eruptions;waiting\n1;3,6;79\n2;1,8;54\n3;3,333;74\n"));
    alerts().scriptAnswer(1);
    workspace->loadExistingDataModel();
    EXPECT_EQ(workspace->csvFields().separators, ";");
    alerts().setDefaultAnswer(1);
    workspace->csvOk();
    alerts().setDefaultAnswer(0);
    EXPECT_EQ(DynamicStatisticsController::getZoridInstances()->attributeToDoubleArray(1),
              (std::vector<double>{3.6, 1.8, 3.333}));
    EXPECT_EQ(platform::currentStatusMessage(), sheetLine);
}

// A column of numbers with R's "NA" among them, imported through the panel, turned nominal without a word:
// the load says so, with the panel's field that reads the text as missing.
TEST_F(WorkspaceTest, AnImportedColumnOfNumbersWithATextSaysHowToReadItAsMissing) {
    auto workspace = launched();
    choose(dataFile("ozone.csv", "Observation,Ozone,Wind\n1,41,7.4\n2,NA,8\n3,12,12.6\n"));
    alerts().scriptAnswer(1);  // "Make Zorid"
    workspace->loadExistingDataModel();
    alerts().clear();
    alerts().scriptAnswer(0);  // the note
    alerts().scriptAnswer(1);  // no save
    workspace->csvOk();
    EXPECT_TRUE(alerts().contains("Columns of Numbers Read as Labels",
                                  "Ozone holds numbers and the text \"NA\" (row 2 is the first such): it is read as a "
                                  "nominal column of labels, the numbers among them. To read \"NA\" as a missing "
                                  "value, enter it in the missing-value field of the CSV import options."));
}

// The import panel's road named a folder, a pipe, a device or a missing file once, and the CSV loader then
// raised a second alert, "No Source has been specified": each is said once, and nothing is imported.
TEST_F(WorkspaceTest, AnImportOfSomethingThatIsNoFileIsRefusedOnce) {
    namespace fs = std::filesystem;
    auto workspace = launched();
    fs::create_directories(root() / "folder");
    ASSERT_EQ(::mkfifo((root() / "pipe").c_str(), 0666), 0);
    // A device node takes the privilege to make one; without it the others are tried.
    const bool device = ::mknod((root() / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    std::vector<std::string> names = {"folder", "pipe", "missing.csv"};
    if (device) names.emplace_back("null");
    const std::size_t rows = DynamicStatisticsController::getModelData()->rowCount();
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        choose(root() / name);
        alerts().scriptAnswer(1);  // "Make Zorid"
        workspace->loadExistingDataModel();
        alerts().clear();
        workspace->csvOk();
        ASSERT_EQ(alerts().count(), 1u) << alerts().last().informativeText;
        EXPECT_EQ(alerts().last().title, datamsg::kInputFileError);
        EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), rows);
    }
}

// A file saved by a spreadsheet where the decimal mark is the comma loads on both roads as it stands.
TEST_F(WorkspaceTest, ASpreadsheetsFileLoadsOnBothRoads) {
    auto workspace = launched();
    const auto file = dataFile("mtcars.csv", "\xEF\xBB\xBF\"model\";\"mpg\";\"cyl\"\r\nMazda RX4;21;6\r\n"
                                             "Datsun 710;22,8;4\r\nValiant;18,1;6\r\n");
    choose(file);
    workspace->loadExistingDataModel();  // "Keep CSV", numbered
    EXPECT_THAT(DynamicStatisticsController::getModelData()->keys(), ElementsAre("Model", "Mpg", "Cyl", "Observation"));
    EXPECT_THAT(columnOf(*DynamicStatisticsController::getModelData(), "Mpg"), ElementsAre("21", "22.8", "18.1"));
    EXPECT_THAT(workspace->comboHistVariables().items, ElementsAre("Mpg", "Cyl"));

    choose(file);
    alerts().scriptAnswer(1);  // "Make Zorid"
    workspace->loadExistingDataModel();
    m_saveTarget.reset();  // no copy saved
    workspace->csvOk();
    const auto dataset = DynamicStatisticsController::getZoridInstances();
    ASSERT_TRUE(dataset);
    EXPECT_EQ(dataset->attributeIndex(0)->name(), "model");
    EXPECT_EQ(dataset->attributeToDoubleArray(1), (std::vector<double>{21, 22.8, 18.1}));
}

// A file a data frame library wrote, its row index under an empty header: that column is "Var_0" on both
// roads, as a file without a header names its columns (it was "." by "Keep CSV" and "" by "Make Zorid",
// whose histogram read "Histogram of " with nothing after it).
TEST_F(WorkspaceTest, AColumnWithoutANameIsNamedAlikeOnBothRoads) {
    auto workspace = launched();
    const auto file = dataFile("frame.csv", ",ozone,wind\n0,41,7.4\n1,36,8\n2,12,12.6\n");
    choose(file);
    workspace->loadExistingDataModel();  // "Keep CSV", numbered
    EXPECT_THAT(DynamicStatisticsController::getModelData()->keys(),
                ElementsAre("Var_0", "Ozone", "Wind", "Observation"));
    EXPECT_THAT(workspace->comboHistVariables().items, ElementsAre("Var_0", "Ozone", "Wind"));

    choose(file);
    alerts().scriptAnswer(1);  // "Make Zorid"
    workspace->loadExistingDataModel();
    m_saveTarget.reset();  // no copy saved
    workspace->csvOk();
    const auto dataset = DynamicStatisticsController::getZoridInstances();
    ASSERT_TRUE(dataset);
    EXPECT_EQ(dataset->attributeIndex(0)->name(), "Var_0");
    EXPECT_THAT(workspace->comboHistVariables().items, ElementsAre("Var_0", "ozone", "wind"));
}

TEST_F(WorkspaceTest, SavingACopyOfTheCsvFileLoadsBackEqual) {
    auto workspace = launched();
    const RowTable sample = *DynamicStatisticsController::getModelData();
    m_saveTarget = *platform::resourcePath("TestData", "csv");
    workspace->saveDataModel();
    EXPECT_TRUE(
        alerts().contains(workspacemsg::kSavingNotSuccessful, workspacemsg::kSavingNotSuccessfulInfo));

    const auto copy = root() / "copy.csv";
    m_saveTarget = copy.string();
    workspace->saveDataModel();
    EXPECT_EQ(platform::currentStatusMessage(), "Data saved to " + copy.string());
    EXPECT_EQ(readFile(copy), readFile(*platform::resourcePath("TestData", "csv")));
    choose(copy);
    workspace->loadExistingDataModel();
    EXPECT_EQ(*DynamicStatisticsController::getModelData(), sample);
    EXPECT_EQ(workspace->datasetInformation().name, "copy.csv");
}

TEST_F(WorkspaceTest, NativeStatisticsComeFromTheDataset) {
    auto workspace = launched();
    const auto file = dataFile("w.zorid",
                               "@dataset weights\n@variable x numeric\n@variable colour {red,blue}\n"
                               "@variable note string\n@data\n1,red,'a'\n3,blue,'b'\n?,red,'c'\n5,red,'a'\n");
    choose(file);
    workspace->loadZoridFormat();
    EXPECT_EQ(DynamicStatisticsController::getZoridFormat(), "zorid");
    EXPECT_THAT(workspace->comboHistVariables().items, ElementsAre("x", "colour", "note"));
    EXPECT_EQ(workspace->measurementField(), "NUMERIC");
    EXPECT_DOUBLE_EQ(statistic(*workspace, "Mean:"), 3.0);
    EXPECT_EQ(statistic(*workspace, "Missing Values:"), 1);  // the "NaN" row text counts as missing
    EXPECT_EQ(statistic(*workspace, "Distinct Values:"), 3);
    EXPECT_EQ(statistic(*workspace, "Sample Size:"), 4);
    EXPECT_DOUBLE_EQ(statistic(*workspace, "Median:"), 3.0);

    workspace->selectHistogramVariable(1);
    EXPECT_EQ(workspace->measurementField(), "NOMINAL");
    EXPECT_EQ(statistic(*workspace, "Mode:"), 0);  // "red"
    EXPECT_EQ(statistic(*workspace, "Distinct Values:"), 2);
    EXPECT_FALSE(workspace->statisticsDict().contains("Mean:"));
    EXPECT_EQ(workspace->missingField(), "");
    EXPECT_EQ(DynamicStatisticsController::getVariableType(5), "UNKNOWN");
    EXPECT_EQ(DynamicStatisticsController::getVariableType(-1), "UNKNOWN");
}

TEST_F(WorkspaceTest, ATextFolderHandedOverBecomesTheCurrentDataset) {
    auto workspace = launched();
    writeFile(root() / "reviews" / "pos" / "a.txt", "good film");
    writeFile(root() / "reviews" / "neg" / "b.txt", "dull");
    writeFile(root() / "reviews" / "neg" / "c.txt", "too long");
    TextDirectoryConverter loader;
    std::vector<std::string> options{"-dir " + (root() / "reviews").string()};
    loader.setOptions(options);
    m_textData = loader.getDataSet();
    ASSERT_TRUE(m_textData);
    m_posts = 0;
    platform::NotificationCenter::defaultCenter().post("TextDataLoadedNotification");
    EXPECT_EQ(m_posts, 1);
    EXPECT_EQ(DynamicStatisticsController::getZoridInstances(), m_textData);
    EXPECT_THAT(DynamicStatisticsController::getModelData()->keys(),
                ElementsAre("text", "__class__", "Observation"));
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 3u);
    EXPECT_EQ(workspace->datasetInformation().name, "reviews");
    EXPECT_EQ(platform::currentStatusMessage(), workspacemsg::kFinishedLoadingText);

    // A dataset without a relation name is refused before anything is replaced.
    const RowTable before = *DynamicStatisticsController::getModelData();
    m_textData = InstancesDataset::create("", {}, 0);
    m_posts = 0;
    platform::NotificationCenter::defaultCenter().post("TextDataLoadedNotification");
    EXPECT_TRUE(alerts().contains(workspacemsg::kMissingModelDataName, workspacemsg::kCheckDataset));
    EXPECT_EQ(m_posts, 0);
    EXPECT_EQ(*DynamicStatisticsController::getModelData(), before);
}

TEST_F(WorkspaceTest, VariableListsMoveBetweenTheBrowsers) {
    auto workspace = launched();
    workspace->xVariables({"Age", "Height"});
    workspace->xVariables({"Weight"});
    EXPECT_THAT(workspace->testVariablesX(), ElementsAre("Weight"));
    EXPECT_THAT(workspace->browserVariablesOne(), ElementsAre("Age", "Height", "Weight"));
    workspace->yVariables({"Income"});
    workspace->groupVariables({"Group"});
    EXPECT_THAT(workspace->browserRows(DynamicStatisticsController::Browser::All),
                ElementsAre("After", "Before", "Sex", "Status", "Time", "Visits"));
    workspace->removeModelVariables({"Height"}, {"Income"});  // only the X selection goes back
    EXPECT_THAT(workspace->browserVariablesOne(), ElementsAre("Age", "Weight"));
    EXPECT_THAT(workspace->browserVariablesTwo(), ElementsAre("Income"));
    workspace->removeGroupVariables({"Group"});
    EXPECT_TRUE(workspace->browserVariablesGroup().empty());
    workspace->resetBrowsers();
    EXPECT_TRUE(workspace->testVariablesX().empty());
    EXPECT_TRUE(workspace->testVariablesY().empty());
    EXPECT_EQ(workspace->browserVariables().size(), 11u);
    EXPECT_TRUE(workspace->browserVariablesOne().empty());
    // The observation column is never shown, in any letter case.
    const auto keys = workspace->browserRows(DynamicStatisticsController::Browser::Keys);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Observation"), 0);
    EXPECT_EQ(keys.size(), 11u);
}

TEST_F(WorkspaceTest, EditsOfAnObservedRowAreUndoable) {
    struct Action {
        std::string name;
        std::function<void()> undo, redo;
    };
    std::vector<Action> undoStack;
    auto workspace = makeWorkspace();
    workspace->services().registerUndo = [&](const std::string& name, std::function<void()> undo,
                                             std::function<void()> redo) {
        undoStack.push_back({name, std::move(undo), std::move(redo)});
    };
    platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);
    auto controller = DynamicStatisticsController::getModelDataController();
    const auto& rows = *controller->content();
    workspace->selectHistogramVariable(2);  // "Age"
    const double meanBefore = statistic(*workspace, "Mean:");

    controller->setValue(1, "Age", "99");  // not observed: nothing to undo
    EXPECT_TRUE(undoStack.empty());
    controller->setValue(1, "Age", "46");
    workspace->startObservingDataSet(0);
    ASSERT_TRUE(controller->setValue(0, "Age", "1045"));
    ASSERT_EQ(undoStack.size(), 1u);
    EXPECT_EQ(undoStack[0].name, "Edit");
    workspace->refreshGraphs();  // the edited column is read again
    EXPECT_NEAR(statistic(*workspace, "Mean:"), meanBefore + 1000.0 / 200, 1e-9);

    undoStack[0].undo();
    EXPECT_EQ(*rows.value(0, "Age"), "45");
    EXPECT_EQ(undoStack.size(), 1u);  // undoing is no new edit
    undoStack[0].redo();
    EXPECT_EQ(*rows.value(0, "Age"), "1045");
    workspace->stopObservingDataSet(0);
    controller->setValue(0, "Age", "45");
    EXPECT_EQ(undoStack.size(), 1u);
    EXPECT_FALSE(controller->setValue(0, "No Such Key", "1"));
}

TEST_F(WorkspaceTest, ANewDatasetEmptiesTheUndoHistoryOfTheRowsItReplaces) {
    int cleared = 0;
    auto workspace = makeWorkspace();
    workspace->services().clearUndo = [&] { ++cleared; };
    platform::NotificationCenter::defaultCenter().post(notifications::kApplicationDidLaunch);
    EXPECT_EQ(cleared, 1);
    // A failed load leaves the rows, and the steps that edit them, as they were.
    choose(root() / "missing.csv");
    workspace->loadExistingDataModel();
    EXPECT_EQ(cleared, 1);
    choose(dataFile("next.csv", "Observation,a\n1,2\n2,3\n"));
    workspace->loadExistingDataModel();
    EXPECT_EQ(cleared, 2);

    // A window may keep the rows' controller after the workspace is gone: its edits then call nothing
    // of the workspace.
    const auto controller = DynamicStatisticsController::getModelDataController();
    workspace.reset();
    controller->observeEveryRow();
    EXPECT_TRUE(controller->setValue(0, "A", "7"));  // the reader capitalizes the names
    EXPECT_EQ(*controller->content()->value(0, "A"), "7");
}

TEST_F(WorkspaceTest, TheOwnReaderLeavesTheNativeDatasetInItsSlot) {
    auto workspace = launched();
    choose(
        dataFile("n.zorid", "@dataset n\n@variable a numeric\n@variable b numeric\n@data\n1,2\n3,5\n4,4\n"));
    workspace->loadZoridFormat();
    const auto native = DynamicStatisticsController::getZoridInstances();
    ASSERT_TRUE(native);
    choose(dataFile("again.csv", "Observation,a\n1,2\n2,3\n"));
    workspace->loadExistingDataModel();
    EXPECT_EQ(DynamicStatisticsController::getZoridFormat(), "CSV");
    EXPECT_EQ(DynamicStatisticsController::getZoridInstances(), native);
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 2u);
}

// Finite values whose squares overflow: R gives mean(x) 1 and sd(x) Inf for x <- c(1e200, -1e200, 3); the
// standard deviation is infinite and kept so (its cell was blank), the kurtosis (Inf / Inf) has no value.
TEST_F(WorkspaceTest, AStandardDeviationBeyondTheDoubleRangeIsInfinite) {
    auto workspace = launched();
    // sqrt(2) x 1.7e308 lies beyond the largest double; squares near 1e200 no longer overflow on the way
    // (the moments are summed scaled), so that sample's deviation is its true 1e200.
    choose(dataFile("huge.csv", "Observation,a\n1,1.7e308\n2,-1.7e308\n"));
    workspace->loadExistingDataModel();
    workspace->selectHistogramVariable(0);
    EXPECT_DOUBLE_EQ(statistic(*workspace, "Mean:"), 0.0);
    EXPECT_EQ(statistic(*workspace, "Standard Deviation:"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(statistic(*workspace, "Sample Size:"), 2);
    choose(dataFile("large.csv", "Observation,a\n1,1e200\n2,-1e200\n3,3\n"));
    workspace->loadExistingDataModel();
    workspace->selectHistogramVariable(0);
    EXPECT_DOUBLE_EQ(statistic(*workspace, "Standard Deviation:"), 1e200);
}

// A load that ends without a dataset never leaves its "Please wait" on green: a native load refused at its
// notice or at the open panel, and one whose open panel fails in a way nothing expected, each end on grey
// with the failure's text (the first two left "Start Loading Data- Please wait until the data is loaded").
TEST_F(WorkspaceTest, ALoadThatEndsWithoutADatasetLeavesNoBusyStatusLine) {
    auto workspace = launched();
    const std::function<void()> loads[] = {
        [&] {
            alerts().scriptAnswer(1);  // "Cancel" at the notice
            workspace->loadZoridFormat();
        },
        [&] {
            m_chosen = {OpenPanelResult::Outcome::Cancelled, {}};
            workspace->loadZoridFormat();
        },
        [&] {
            workspace->services().openFile = []() -> OpenPanelResult { throw std::runtime_error("panel"); };
            EXPECT_THROW(workspace->loadZoridFormat(), std::runtime_error);
        },
    };
    for (std::size_t i = 0; i < std::size(loads); ++i) {
        SCOPED_TRACE(i);
        loads[i]();
        EXPECT_FALSE(platform::statusMessageBusy());
        EXPECT_EQ(platform::currentStatusMessage(), workspacemsg::kLoadingFailed);
    }
    EXPECT_EQ(DynamicStatisticsController::getModelData()->rowCount(), 200u);  // the sample stays
}

TEST_F(WorkspaceTest, MomentsThatCannotBeComputedAreBlankNotThoseOfTheVariableBefore) {
    auto workspace = launched();
    workspace->selectHistogramVariable(2);  // "Age"
    ASSERT_TRUE(workspace->statisticsDict().contains("Standard Deviation:"));
    // Every "Height" made equal (as the data view may do): zero variance.
    auto controller = DynamicStatisticsController::getModelDataController();
    for (std::size_t row = 0; row < 200; ++row) controller->setValue(row, "Height", "170");
    alerts().clear();
    workspace->selectHistogramVariable(3);  // "Height"
    EXPECT_EQ(alerts().count(), 1u);        // the distribution object's own alert
    EXPECT_FALSE(workspace->statisticsDict().contains("Mean:"));
    EXPECT_FALSE(workspace->statisticsDict().contains("Standard Deviation:"));
    EXPECT_EQ(statistic(*workspace, "Sample Size:"), 200);
    EXPECT_EQ(workspace->variableNameField(), "Height");
}

TEST_F(WorkspaceTest, ANativeFileNameIsShownAsItIsWritten) {
    auto workspace = launched();
    choose(dataFile("my data.zorid", "@dataset d\n@variable a numeric\n@data\n1\n2\n"));
    workspace->loadZoridFormat();
    EXPECT_EQ(workspace->datasetInformation().name, "my data.zorid");  // not "my%20data.zorid"
    EXPECT_EQ(DynamicStatisticsController::getModelData()->keys(),
              (std::vector<std::string>{"a", "Observation"}));
}

TEST_F(WorkspaceTest, TwoWorkspacesEachKeepTheirOwnDataset) {
    auto first = makeWorkspace();
    auto second = launched();  // both hear the launch; the class-level names answer with the second
    choose(dataFile("n.zorid", "@dataset n\n@variable a numeric\n@variable b numeric\n@data\n1,2\n3,5\n"));
    first->loadZoridFormat();
    choose(dataFile("s.csv", "Observation,x\n1,7\n2,8\n3,9\n"));
    second->loadExistingDataModel();

    const auto one = first->currentDataset();
    const auto two = second->currentDataset();
    EXPECT_EQ(one->format(), "zorid");
    ASSERT_TRUE(one->instances());
    EXPECT_EQ(one->instances()->numInstances(), 2);
    EXPECT_EQ(one->modelData()->keys(), (std::vector<std::string>{"a", "b", "Observation"}));
    EXPECT_EQ(two->format(), "CSV");
    EXPECT_FALSE(two->instances());  // the first's native load is none of the second's
    EXPECT_EQ(two->modelData()->rowCount(), 3u);
    // The class-level names read one dataset whole: never the first's instances with the second's rows.
    EXPECT_EQ(DynamicStatisticsController::getZoridFormat(), "CSV");
    EXPECT_FALSE(DynamicStatisticsController::getZoridInstances());
    EXPECT_EQ(DynamicStatisticsController::getModelData(), two->modelData());
}
