// The segment results view without its widgets: the records of the committed 12-company segment file,
// the segment selector, the chart values per company and the segment file.

#include "SegmentWindowsFixture.h"

#include "platform/Files.h"
#include "platform/StatusLine.h"
#include "segmentwindows/Messages.h"
#include "segmentwindows/SegmentController.h"

#include <gmock/gmock.h>

using namespace norvatek;
using ::testing::ElementsAre;

namespace {

namespace msg = segmentwinmsg;

// Clears the state SegmentController keeps at class level around every test.
// permanentSegmentDict() is read through the class, not through a view, so without the reset a
// test could see the companies an earlier one loaded.
class SegmentControllerTest : public norvatek::testing::SegmentWindowsFixture {
protected:
    // The base fixture is set up first and torn down last, so both resets run while its
    // environment stands.
    void SetUp() override {
        SegmentWindowsFixture::SetUp();
        SegmentController::resetClassState();
    }
    void TearDown() override {
        SegmentController::resetClassState();
        SegmentWindowsFixture::TearDown();
    }
    // Keeps the order of the records, so an ElementsAre on the result checks the table's order as
    // well as its content.
    static std::vector<std::string> symbols(const StockRecords& records) {
        std::vector<std::string> out;
        for (const auto& r : records) out.push_back(r->identifier());
        return out;
    }
};

// A list of `size` entries with the symbol in front: "1", "2", ... at every position but the ones given.
std::vector<std::string> listValues(std::size_t size, std::vector<std::pair<std::size_t, std::string>> set = {}) {
    // The symbol is not in the result: a size of 56 gives 55 values, and the last one, for
    // position 55, is "6" because 55 % 7 = 6. Cases that leave that position alone therefore
    // expect segment "6".
    std::vector<std::string> values;
    for (std::size_t p = 1; p < size; ++p) values.push_back(std::to_string(p % 7));
    // Positions count the symbol as 0, so position 4 lands in values[3]. A given position must lie
    // between 1 and size - 1, as nothing checks it here.
    for (const auto& [position, text] : set) values[position - 1] = text;
    return values;
}

TEST(SegmentRecordList, SegmentPositionAndChartValues) {
    struct Case {
        const char* name;
        std::vector<std::string> values;  // without the symbol
        std::string segment;              // the list's last value
        bool charted;
    };
    // The limit of 300 is inclusive, hence the pair 300 and 300.5. Text such as "n.a." counts as 0
    // and stays within the limit, while the exact text "N/A" marks a missing figure and rejects
    // the company.
    const Case cases[] = {
        {"55 entries with the symbol get -1 as their segment", listValues(55), "-1", true},
        {"56 entries keep their own last value", listValues(56, {{55, "4"}}), "4", true},
        {"position 4 at 300 is charted", listValues(56, {{4, "300"}}), "6", true},
        {"position 4 at 300.5 is not", listValues(56, {{4, "300.5"}}), "6", false},
        {"position 26 above 300 is not", listValues(56, {{26, "301"}}), "6", false},
        {"a text that is no number reads 0", listValues(56, {{4, "n.a."}}), "6", true},
        {"N/A among the chart values keeps it out of the charts", listValues(56, {{31, "N/A"}}), "6", false},
        {"positions past a short list read N/A", listValues(40), "-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = segmentRecordList("SYM", c.values);
        EXPECT_EQ(list.front(), "SYM");
        EXPECT_EQ(list.back(), c.segment);
        // A company that cannot be charted is reported as an empty optional, so callers have to
        // test the result before reading it.
        EXPECT_EQ(chartValues(list).has_value(), c.charted);
    }
    // Values stay double.
    const auto values = chartValues(segmentRecordList("SYM", listValues(56, {{4, "123.456789012345"}})));
    // Stops here on an empty optional, since the next line dereferences it. Index 0 of the chart
    // values is position 4 of the list.
    ASSERT_TRUE(values);
    EXPECT_EQ((*values)[0], 123.456789012345);
}

TEST_F(SegmentControllerTest, TheSegmentFileLoadsAndTheSelectorNarrowsIt) {
    SegmentController view;
    view.initializeSegmentData();
    // Has to stop the test on failure, because the lines below index the first record.
    ASSERT_EQ(view.segmentData().size(), 12u);
    EXPECT_EQ(view.segmentData()[0]->identifier(), "ACME");
    EXPECT_EQ(view.segmentData()[0]->name(), "Acme Corporation");
    EXPECT_EQ(view.segmentData()[0]->stockSegment(), "2");
    EXPECT_EQ(SegmentController::permanentSegmentDict().size(), 12u);

    // A step with the field still empty after the load shows the first segment, not "No Stocks" of -1.
    view.segmentStepperDidChange(0);
    EXPECT_TRUE(alerts().empty());
    EXPECT_THAT(symbols(view.segmentData()), ElementsAre("BETA"));
    EXPECT_EQ(view.segmentSelectorText, "1");

    // With text in the field the step's own argument decides the segment, here 2.
    view.segmentSelectorText = "2";
    view.segmentStepperDidChange(2);
    EXPECT_THAT(symbols(view.segmentData()), ElementsAre("ACME", "acorn", "ECLR"));
    EXPECT_EQ(view.modelRSTmp(), 2);

    // No company has segment 7: the alert appears, all 12 records return and the selector falls
    // back to -1. Segment 2 stays remembered for the step further down.
    view.segmentStepperDidChange(7);
    EXPECT_TRUE(alerts().contains("No Stocks with Segment: 7", msg::kNoStocksWithSegmentText));
    EXPECT_EQ(view.segmentData().size(), 12u);
    EXPECT_EQ(view.modelRS(), -1);
    EXPECT_EQ(view.segmentSelectorText, "-1");

    // An emptied field returns to the last segment that had companies.
    view.segmentSelectorText.clear();
    // The argument 5 is passed over because the field is empty, although segment 5 has two
    // companies. The three records are those of segment 2.
    view.segmentStepperDidChange(5);
    EXPECT_EQ(view.modelRS(), 2);
    EXPECT_EQ(view.segmentData().size(), 3u);
}

TEST_F(SegmentControllerTest, TheBrowserListsTheCompaniesOfEachSegmentAndNarrowsTheTable) {
    SegmentController view;
    EXPECT_TRUE(view.keysIdentifiers().empty());
    view.initializeSegmentData();
    EXPECT_THAT(view.keysIdentifiers(), ElementsAre("Seg_1", "Seg_2", "Seg_3", "Seg_4", "Seg_5"));
    // Sorted without regard to case: "acorn" between "ACME" and "ECLR".
    EXPECT_THAT(view.browserNames("Seg_2"), ElementsAre("ACME", "acorn", "ECLR"));
    EXPECT_THAT(view.browserNames("Seg_5"), ElementsAre("JADE", "KITE"));
    // An unknown key gives an empty list and no failure.
    EXPECT_TRUE(view.browserNames("Seg_9").empty());

    // Choosing a segment in the browser moves the same state as the stepper: the table, modelRS()
    // and the selector text have to agree afterwards.
    view.rowSelected("Seg_3");
    EXPECT_THAT(symbols(view.segmentData()), ElementsAre("CRUX", "DELT", "FORT"));
    EXPECT_EQ(view.modelRS(), 3);
    EXPECT_EQ(view.segmentSelectorText, "3");
    EXPECT_EQ(platform::currentStatusMessage(), "Best Stocks for Segment: <Seg_3>");

    // A segmentation that ends refills the lists from the refreshed records; the narrowing is lifted.
    platform::NotificationCenter::defaultCenter().post(kSegmentationDidFinishNotification);
    EXPECT_EQ(view.keysIdentifiers().size(), 5u);
    EXPECT_EQ(view.segmentData().size(), 12u);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(SegmentControllerTest, ASegmentationRefreshesOnlyAViewThatHoldsRecords) {
    SegmentController view;
    platform::NotificationCenter::defaultCenter().post(kSegmentationDidFinishNotification);
    EXPECT_TRUE(view.segmentData().empty());

    view.initializeSegmentData();
    // Removing one record makes the refresh visible: the count can return from 11 to 12 only if
    // the records are loaded again.
    view.removeObject(0);
    ASSERT_EQ(view.segmentData().size(), 11u);
    platform::NotificationCenter::defaultCenter().post(kSegmentationDidFinishNotification);
    EXPECT_EQ(view.segmentData().size(), 12u);
    EXPECT_EQ(platform::currentStatusMessage(), msg::kSegmentsUpdated);
}

TEST_F(SegmentControllerTest, ACompanyWithoutChartValuesStaysInTheTable) {
    std::string csv = "symbol,values\n";
    for (const char* symbol : {"AAA", "BBB"}) {
        csv += symbol;
        // Writes 54 values, and the segment follows as the 55th, so each list has 56 entries with
        // the symbol and keeps its own segment. Only BBB gets "N/A", at position 31.
        for (int p = 1; p <= 54; ++p) csv += std::string(",") + (symbol[0] == 'B' && p == 31 ? "N/A" : "1.5");
        csv += ",3\n";
    }
    writeFile(root() / "data.csv", csv);
    SegmentController view;
    // The path must be set before initializeSegmentData(), which reads the file.
    view.setSegmentDataPath((root() / "data.csv").string());
    view.initializeSegmentData();
    ASSERT_EQ(view.segmentData().size(), 2u);
    EXPECT_EQ(view.segmentData()[1]->stockSegment(), "3");
    ASSERT_EQ(SegmentController::permanentSegmentDict().size(), 1u);
    EXPECT_EQ(SegmentController::permanentSegmentDict()[0].symbol, "AAA");
}

TEST_F(SegmentControllerTest, QuestionsAndTheStocksDatabase) {
    SegmentController view;
    // A scripted answer serves one question. The second loadSavedModel() has none and is answered
    // with "Ok".
    alerts().scriptAnswer(1);  // "Cancel" at the refresh question
    view.loadSavedModel();
    EXPECT_TRUE(view.segmentData().empty());
    EXPECT_EQ(platform::currentStatusMessage(), msg::kStockProfiles);
    view.loadSavedModel();  // "Ok"
    EXPECT_EQ(view.segmentData().size(), 12u);
    EXPECT_TRUE(alerts().contains(msg::kFinishedRefreshing, msg::kFinishedRefreshingText));
    EXPECT_EQ(platform::currentStatusMessage(), msg::kFinishedRefreshingStatus);

    // The application holds no stocks database: both actions name it; a cancelled deletion asks only.
    int posts = 0;
    // The address of posts is the observer's key and the lambda holds a reference to it, so the
    // observer must be removed before posts goes out of scope.
    platform::NotificationCenter::defaultCenter().addObserver(
        &posts, msg::kSectorDataStateDidChangeNotification, [&posts](const platform::Notification&) { ++posts; });
    alerts().clear();
    EXPECT_FALSE(view.doSaveAs());
    EXPECT_TRUE(alerts().contains("Cannot Find the Stocks Database:'StocksDB.sqlite'."));
    alerts().clear();
    alerts().scriptAnswer(1);
    // Cancelling counts as handled: the result is true and the question is the only alert. The
    // unscripted call after it goes ahead and returns false, as there is no database to delete.
    EXPECT_TRUE(view.doDelete());
    EXPECT_EQ(alerts().count(), 1u);
    EXPECT_FALSE(view.doDelete());
    EXPECT_EQ(posts, 0);
    platform::NotificationCenter::defaultCenter().removeObserver(&posts);
}

TEST_F(SegmentControllerTest, TheSegmentFileIsWrittenWholeOrNotAtAll) {
    const auto path = root() / "a" / "segments.csv";
    writeFile(root() / "data.csv", "symbol,x\nAAA,1\nBBB,2\n");
    SegmentController view;
    view.setSegmentDataPath((root() / "data.csv").string());
    view.initializeSegmentData();
    // The target's folder has to exist beforehand, since writing does not create it, as the
    // "missing" case below shows.
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(view.writeToTheFile(path.string()));
    // The lines end in CRLF although the data file was read with plain LF.
    EXPECT_EQ(readFile(path), "symbol,segment\r\nAAA,1\r\nBBB,2\r\n");

    // A folder where the file should be, or a missing folder: an alert and false, the folder untouched.
    std::filesystem::create_directories(root() / "taken.csv" / "inside");
    EXPECT_FALSE(view.writeToTheFile((root() / "taken.csv").string()));
    // The subfolder would be gone if the write had cleared its target before failing.
    EXPECT_TRUE(std::filesystem::exists(root() / "taken.csv" / "inside"));
    EXPECT_FALSE(view.writeToTheFile((root() / "missing" / "segments.csv").string()));
    EXPECT_TRUE(alerts().contains(msg::kWriteFailed));
}

}  // namespace
