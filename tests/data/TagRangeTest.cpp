/*
 * Checks how tags are named, listed and selected, and how a textual range list becomes zero-based
 * column indices. Most range checks go through selection(), which builds a Range, gives it an
 * upper limit and reads the result. Tags and ranges are also sent through an archive and back, and
 * the last test edits an archived tree to see the load refused. Complaints arrive as alerts, so a
 * test that expects one keeps a RecordingAlerts object alive while it makes the calls.
 */
#include "data/core/DataClasses.h"
#include "data/options/Range.h"
#include "data/options/Tag.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace norvatek {
namespace {

// The keys 1 to 3 differ from the IDs, which are 1, 2 and 2. The repeated ID gives a selection by
// ID two candidates, and the tests count on the entry under key 2 being found first.
std::shared_ptr<TagSet> combinationRules() {
    auto tags = std::make_shared<TagSet>();
    (*tags)[1] = std::make_shared<Tag>(1, "avg", "Average of Probabilities");
    (*tags)[2] = std::make_shared<Tag>(2, "PROD", "Product of Probabilities");
    (*tags)[3] = std::make_shared<Tag>(2, "Second two");
    return tags;
}

TEST(Tags, NamesAndLists) {
    EXPECT_EQ(Tag(3, "x").getIDStr(), "3");
    EXPECT_EQ(Tag(1, "avg", "Average").getIDStr(), "AVG");
    EXPECT_EQ(Tag::toOptionList({}), "<>");
    EXPECT_EQ(Tag::toOptionList({"A", "B"}), "<A|B>");
    const auto tags = combinationRules();
    EXPECT_EQ(Tag::toOptionSynopsis({(*tags)[1]}), "\t\tAVG = Average of Probabilities\n");
}

TEST(Tags, SelectionByIdAndByText) {
    const auto tags = combinationRules();
    SelectedTag byId;
    EXPECT_EQ(byId.getSelectedTag(), nullptr);
    byId.selectedTag(2, tags);
    // The position counts from zero, so 1 is the entry under key 2.
    EXPECT_EQ(byId.m_Selected(), 1);  // the first tag with ID 2
    EXPECT_EQ(byId.getSelectedTag(), (*tags)[2]);
    EXPECT_NE(byId.getTags(), tags);  // a copy of the set

    SelectedTag byText;
    // Text is matched without regard to case, against the ID string here and against the readable
    // text further down.
    byText.selectedTagString("prod", tags);
    EXPECT_EQ(byText.toString(), "PROD");
    EXPECT_EQ(byText.getTags(), tags);  // the set itself
    byText.selectedTagString("average of probabilities", tags);
    EXPECT_EQ(byText.getSelectedTag()->getID(), 1);
    EXPECT_TRUE(byId.equals(&byId));
    SelectedTag same;
    same.selectedTag(2, tags);
    EXPECT_TRUE(byId.equals(&same));
    EXPECT_FALSE(byId.equals(&byText));
    EXPECT_FALSE(byId.equals(nullptr));

    platform::RecordingAlerts alerts;
    SelectedTag fresh;
    fresh.selectedTagString("none", tags);
    EXPECT_TRUE(alerts.contains("Regression", "Selected tag is not valid"));
    EXPECT_EQ(fresh.getSelectedTag(), nullptr);
    // An ID that no tag has leaves the previous selection, ID 1, in place.
    byText.selectedTag(9, tags);
    EXPECT_EQ(byText.getSelectedTag()->getID(), 1);
}

TEST(Tags, ArchiveRoundTrip) {
    registerDataClasses();
    SelectedTag selected;
    selected.selectedTag(2, combinationRules());
    const auto copy = platform::copyByArchiving(selected);
    ASSERT_TRUE(copy);
    // Position and whole set are both archived, so the repeated ID cannot make the copy settle on
    // another tag.
    EXPECT_EQ(copy->m_Selected(), 1);
    ASSERT_EQ(copy->getTags()->size(), 3u);
    EXPECT_EQ(copy->getSelectedTag()->getIDStr(), "PROD");
    EXPECT_EQ(copy->getSelectedTag()->getReadable(), "Product of Probabilities");
    EXPECT_EQ(copy->getTags()->at(3)->getIDStr(), "2");
}

// The inversion is set before the limit because setUpper() is the step that works out the
// selection. A missing selection becomes -99, which is no column index, so it cannot pass for an
// empty one.
std::vector<long> selection(std::string_view list, long upper, bool invert = false) {
    Range r(list);
    r.setInvert(invert);
    r.setUpper(upper);
    return r.getSelection().value_or(std::vector<long>{-99});
}

TEST(Ranges, SelectionsInListOrder) {
    using L = std::vector<long>;
    // The list counts columns from one and the result from zero, while the limit is itself an
    // index: limit 4 means columns 1 to 5, or indices 0 to 4.
    EXPECT_EQ(selection("first-last", 4), (L{0, 1, 2, 3, 4}));
    EXPECT_EQ(selection("last", 4), (L{4}));
    EXPECT_EQ(selection("LAST", 4), (L{4}));
    EXPECT_EQ(selection("1,3,5-7", 9), (L{0, 2, 4, 5, 6}));
    // Limit 9 gives indices 0 to 9; taking out 0, 2, 4, 5 and 6 leaves these five.
    EXPECT_EQ(selection("1,3,5-7", 9, true), (L{1, 3, 7, 8, 9}));
    EXPECT_EQ(selection("7-3", 9), selection("3-7", 9));
    // The order of the list is kept, and so are duplicates: in the next line index 1 comes back a
    // second time.
    EXPECT_EQ(selection("5,1-2", 9), (L{4, 0, 1}));
    EXPECT_EQ(selection("1-3,2", 9), (L{0, 1, 2, 1}));
    EXPECT_EQ(selection("1 - 3", 9), (L{0, 1, 2}));
    EXPECT_EQ(selection("5", 4), (L{4}));
    EXPECT_EQ(selection("", 2), L{});
}

TEST(Ranges, InvalidElementsStopTheSelection) {
    platform::RecordingAlerts alerts;
    // The element before the bad one still counts, giving index 1, but the 4 after it is never
    // reached.
    EXPECT_EQ(selection("2, x ,4", 9), (std::vector<long>{1}));
    EXPECT_TRUE(alerts.contains("Range Error", "Invalid range list at: x"));
    // With limit 4 the valid numbers are 1 to 5, so 6 and 0 fall just outside. Blanks around the
    // hyphen are accepted between numbers but not between the words.
    for (const char* bad : {"6", "0", "first - last", "-3", "3-"}) {
        alerts.clear();
        selection(bad, 4);
        EXPECT_EQ(alerts.count(), 1u) << bad;
    }
}

TEST(Ranges, UpperLimitAndState) {
    platform::RecordingAlerts alerts;
    Range r("1 , 3-5 ,, last");
    EXPECT_EQ(r.getRanges(), "1,3-5,last");
    EXPECT_FALSE(r.isInRange(0));
    EXPECT_FALSE(r.getSelection().has_value());
    EXPECT_TRUE(alerts.contains("Range Error", "No upper limit has been specified for range"));
    EXPECT_FALSE(r.toString().has_value());
    EXPECT_TRUE(alerts.contains("Range Error", "Upper limit has not been specified"));
    r.setUpper(6);
    EXPECT_TRUE(r.isInRange(6));
    // A negative limit is ignored: the old limit and its selection both stay.
    r.setUpper(-1);
    EXPECT_EQ(r.getUpper(), 6);
    EXPECT_TRUE(r.isInRange(6));
    r.setRanges("2");
    EXPECT_FALSE(r.isInRange(1));  // the old selection is gone until the next setUpper
    r.setUpper(6);
    EXPECT_TRUE(r.isInRange(1));
    EXPECT_EQ(Range().toString(), "Empty");
    Range shown("1-2,4");
    shown.setUpper(4);
    // The columns are shown counted from one, so indices 0, 1 and 3 appear as 1,2,4.
    EXPECT_EQ(shown.toString(), "Strings: 1-2 4 \nInvert: 0\nCols: 1,2,4\n");
}

TEST(Ranges, IndicesToRangeList) {
    // Indices are raised by one and neighbours joined: 2, 3, 4 become 3-5, the lone 7 becomes 8,
    // and 9, 10 become 10-11.
    EXPECT_EQ(Range::indicesToRangeList({2, 3, 4, 7, 9, 10}), "3-5,8,10-11");
    EXPECT_EQ(Range::indicesToRangeList({0, 1, 2, 4}), "1-3,5");
    EXPECT_EQ(Range::indicesToRangeList({0, 1}), "1-2");
    EXPECT_EQ(Range::indicesToRangeList({}), "");
    // The input is not sorted first, so 4 stands alone ahead of the run 2, 3.
    EXPECT_EQ(Range::indicesToRangeList({4, 2, 3}), "5,3-4");
}

TEST(Ranges, ArchiveRoundTrip) {
    registerDataClasses();
    Range r("1,3,5-7");
    r.setInvert(true);
    r.setUpper(9);
    const auto copy = platform::copyByArchiving(r);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getRanges(), "1,3,5-7");
    EXPECT_TRUE(copy->getInvert());
    EXPECT_EQ(copy->getUpper(), 9);
    EXPECT_EQ(copy->getSelection(), r.getSelection());
    const auto unset = platform::copyByArchiving(Range("2"));
    EXPECT_EQ(unset->getUpper(), -1);
}

// A saved range's limit is the last column its flags select from; its users walk every column up to it, so
// an edited limit is refused rather than walked to. A list reset after its limit was set keeps no flags.
TEST(Ranges, EditedUpperLimitIsRefused) {
    registerDataClasses();
    Range reset("1-3");
    reset.setUpper(6);
    reset.setRanges("2");
    const auto kept = platform::copyByArchiving(reset);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->getUpper(), 6);
    kept->setUpper(6);
    EXPECT_EQ(kept->getSelection(), std::vector<long>{1});

    Range flagged("1,3");
    flagged.setUpper(4);
    struct Case {
        const Range* range;
        double upper;
    };
    // The flagged range was saved with limit 4, so 3, 1000 and -1 contradict its flags. The reset
    // range has no flags to compare with; its limits fail for being one above the largest 32-bit
    // signed integer or below -1, the value of an unset limit.
    for (const auto& c : {Case{&flagged, 3}, Case{&flagged, 1000}, Case{&flagged, -1},
                          Case{&flagged, 2147483648.0}, Case{&reset, 2147483648.0}, Case{&reset, -2}}) {
        SCOPED_TRACE(c.upper);
        auto tree = platform::KeyedArchiver::archivedTree(*c.range);
        for (auto& object : tree["$objects"])
            if (object["$class"] == "Range") object["Upper"] = c.upper;
        try {
            platform::KeyedUnarchiver::unarchiveWithData<Range>(platform::Json::to_cbor(tree));
            ADD_FAILURE() << "the edited range loaded";
        } catch (const platform::ArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find("Archive value \"Upper\""), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
}  // namespace norvatek
