// The segment keys of a mixture run: rows without a segment are left out, the keys file puts the
// observation first and the segment last with CRLF line ends, and every segment's share is n_k / n over
// the rows whose variables are all available.

#include "segmentwindows/SegmentKeys.h"

#include <gmock/gmock.h>

using namespace norvatek;
using ::testing::ElementsAre;

namespace {

RowTable table(std::vector<std::string> keys, const std::vector<std::vector<std::string>>& rows) {
    RowTable t(std::move(keys));
    for (auto row : rows) t.appendRow(std::move(row));
    return t;
}

TEST(SegmentKeys, RowsWithoutASegmentAreLeftOutAndTheFileEndsLinesWithCrLf) {
    const RowTable rows = table({"a", "Observation", "b"}, {{"1", "10", "x"}, {"2", "11", "y"}, {"3", "12", "z"}});
    const RowTable keys = segmentKeysTable(rows, [](std::size_t r) {
        return r == 1 ? std::nullopt : std::optional<std::string>(r == 0 ? "2" : "1");
    });
    ASSERT_EQ(keys.rowCount(), 2u);
    EXPECT_EQ(segmentKeysText(keys, true), "Observation a b Segment\r\n10 1 x 2\r\n12 3 z 1\r\n");
    EXPECT_EQ(segmentKeysText(keys, false), "10 1 x 2\r\n12 3 z 1\r\n");
}

TEST(SegmentKeys, AveragesAndShares) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> rows;  // Observation, u, v, segment
        std::vector<std::vector<double>> expected;
    };
    const Case cases[] = {
        {"two segments",
         {{"1", "1", "10", "1"}, {"2", "3", "20", "1"}, {"3", "5", "30", "2"}, {"4", "7", "40", "2"}},
         {{2, 15, 0.5, 1}, {6, 35, 0.5, 2}}},
        {"one segment has the whole share",
         {{"1", "1", "10", "1"}, {"2", "3", "20", "1"}},
         {{2, 15, 1.0, 1}}},
        {"rows holding N/A count in neither the averages nor the shares",
         {{"1", "1", "10", "1"}, {"2", "N/A", "20", "1"}, {"3", "5", "30", "2"}, {"4", "7", "40", "2"}},
         {{1, 10, 1.0 / 3, 1}, {6, 35, 2.0 / 3, 2}}},
        {"a segment without rows averages 0",
         {{"1", "1", "10", "1"}, {"2", "3", "20", "3"}},
         {{1, 10, 0.5, 1}, {0, 0, 0, 2}, {3, 20, 0.5, 3}}},
        {"no usable row gives no table", {{"1", "N/A", "10", "1"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowTable keys = table({"Observation", "u", "v", "segment"}, c.rows);
        const AverageSegmentsTable averages = averageSegments(keys, {"u", "v"});
        ASSERT_EQ(averages.size(), c.expected.size());
        for (std::size_t k = 0; k < averages.size(); ++k)
            for (std::size_t j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(averages[k][j], c.expected[k][j]) << k << "," << j;
    }
}

}  // namespace
