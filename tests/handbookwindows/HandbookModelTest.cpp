// The handbook viewer's window-free rules: annotation geometry, page labels, the outline that follows
// the page, search contexts, the source-list nodes and the entries list.

#include "handbookwindows/AnnotationGeometry.h"
#include "handbookwindows/HandbookNavigation.h"
#include "handbookwindows/HandbookSourceList.h"
#include "handbookwindows/TreeData.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace norvatek;
using namespace norvatek::handbook;

// The handle is an 8 by 8 square inside one corner of the bounds, in page coordinates with y
// running up. The corner changes with the rotation so that the handle is seen at the lower right
// of the turned page: unrotated it sits at x = 100 + 50 - 8 = 142, y = 100, and at 90 it moves up
// to y = 100 + 40 - 8 = 132. An angle that is no quarter turn, such as 45, gets the same corner as
// 270.
TEST(AnnotationGeometry, ResizeHandleFollowsThePageRotation) {
    const PageRect bounds{100, 100, 50, 40};
    const struct {
        int rotation;
        PageRect handle;
    } cases[] = {
        {0, {142, 100, 8, 8}}, {90, {142, 132, 8, 8}}, {180, {100, 132, 8, 8}}, {270, {100, 100, 8, 8}},
        {45, {100, 100, 8, 8}},
    };
    for (const auto& c : cases) EXPECT_EQ(resizeThumbForRect(bounds, c.rotation), c.handle) << c.rotation;
}

// The corner opposite the handle stays fixed, so the edges that move depend on the rotation. At 0
// the lower right corner moves: dy = -5 lowers y to 95 and raises the height to 45, and the top
// edge stays at 140. At 270 the lower left corner moves, so the same kind of drag shifts the
// origin and shrinks both sides. An angle that is no quarter turn leaves the bounds as they were.
TEST(AnnotationGeometry, ResizeByRotationMadeIntegral) {
    const PageRect was{100, 100, 50, 40};
    const struct {
        int rotation;
        double dx, dy;
        PageRect expected;
    } cases[] = {
        {0, 10, -5, {100, 95, 60, 45}},      // the handle dragged right and down
        {90, 10, 5, {100, 100, 60, 45}},
        {180, 10, 5, {110, 100, 40, 45}},
        {270, 10, 5, {110, 105, 40, 35}},
        {0, 0.5, -0.25, {100, 99, 51, 41}},  // fractions widen to whole units
        {0, -50, 0, {0, 0, 0, 0}},           // past the opposite edge: empty at the origin
        {0, 0, 60, {0, 0, 0, 0}},
        {33, 10, 10, {100, 100, 50, 40}},
    };
    // Fractions widen outwards on both sides: with dy = -0.25 the bottom edge 99.75 goes down to
    // 99 while the top stays at 140, which makes the height 41, and the right edge 150.5 goes up
    // to 151, which makes the width 51.
    for (const auto& c : cases)
        EXPECT_EQ(resizedBounds(was, c.dx, c.dy, c.rotation), c.expected) << c.rotation << " " << c.dx;
}

TEST(AnnotationGeometry, MoveRoundsOnThePageAndReturnsWhenOff) {
    const PageRect page{0, 0, 612, 792};
    const PageRect was{100, 100, 50, 40};
    const PageRect current{120, 130, 50, 40};
    // The new origin is the pointer less the offset at which the annotation was grabbed, rounded
    // to whole units: 300.5 - 10 = 290.5 gives 291 and 200.4 - 10 = 190.4 gives 190.
    EXPECT_EQ(movedBounds(current, was, {300.5, 200.4}, {10, 10}, page), (PageRect{291, 190, 50, 40}));
    // The answer is the bounds from before the drag, not the current ones, which differ here (120,
    // 130) so that the two cannot be confused.
    EXPECT_EQ(movedBounds(current, was, {-2.5, 12}, {0, 0}, page), was);  // off the page: back where it was
    EXPECT_EQ(movedBounds(current, was, {612, 10}, {0, 0}, page), was);   // the right edge is outside
    // Halves round up: rounding to even would give 10 here.
    EXPECT_EQ(movedBounds(current, was, {10.5, 10.5}, {0, 0}, page), (PageRect{11, 11, 50, 40}));
}

// Without a selection a new annotation starts 20 units in from the origin of the page box, here at
// 10 + 20 and 20 + 20, or at 20, 20 when there is no box. Tag 3 takes over the whole selection,
// whereas tag 10 keeps its own 20 by 20 size and takes only the selection's origin.
TEST(AnnotationGeometry, NewAnnotationBounds) {
    const PageRect box{10, 20, 612, 792};
    const PageRect selection{72, 600, 180, 16};
    EXPECT_EQ(newAnnotationBounds(8, std::nullopt, box), (PageRect{30, 40, 200, 80}));
    EXPECT_EQ(newAnnotationBounds(8, std::nullopt, std::nullopt), (PageRect{20, 20, 200, 80}));
    EXPECT_EQ(newAnnotationBounds(3, selection, box), selection);
    EXPECT_EQ(newAnnotationBounds(10, selection, box), (PageRect{72, 600, 20, 20}));
    EXPECT_EQ(newAnnotationBounds(10, std::nullopt, box), (PageRect{30, 40, 20, 20}));
    for (int tag : {12, -1}) EXPECT_FALSE(canCreateAnnotation(tag)) << tag;
    for (int tag = 0; tag <= 11; ++tag) EXPECT_TRUE(canCreateAnnotation(tag)) << tag;
}

// The points are relative to the annotation's own lower left corner. Both ends of a line are inset
// by ceil(2.2 * width), so a width of 2 gives ceil(4.4) = 5, and by 1 when no width is given.
TEST(AnnotationGeometry, LineAndMarkupFollowTheirBounds) {
    EXPECT_EQ(lineEndPoints(200, 80, std::nullopt)[0], (PagePoint{1, 1}));
    EXPECT_EQ(lineEndPoints(200, 80, 1.0)[1], (PagePoint{197, 77}));  // ceil(2.2) = 3
    EXPECT_EQ(lineEndPoints(200, 80, 2.0)[0], (PagePoint{5, 5}));
    const auto quad = markupQuadPoints(200, 80);
    EXPECT_EQ(quad[0], (PagePoint{0, 80}));
    EXPECT_EQ(quad[3], (PagePoint{200, 0}));
    // The margin is added on each side before widening to whole units: x runs from 8.5 to 17.5 and
    // becomes 8 to 18, y runs from 18.2 to 27.2 and becomes 18 to 28.
    EXPECT_EQ(repaintRect({10.5, 20.2, 5, 5}, 2), (PageRect{8, 18, 10, 10}));
}

// Shown points are fractions of the page with y running down. The round trip alone would also pass
// if both directions shared the same mistake, so the fixed points at the end pin down the
// direction of the y axis and of the turn.
TEST(AnnotationGeometry, ShownCoordinatesRoundTripForEveryRotation) {
    const PageRect r{100, 200, 50, 40};
    for (int rotation : {0, 90, 180, 270}) {
        const PageRect shown = shownRectFromPageSpace(r, 612, 792, rotation);
        const PageRect back = pageSpaceRectFromShown(shown, 612, 792, rotation);
        EXPECT_NEAR(back.x, r.x, 1e-9) << rotation;
        EXPECT_NEAR(back.y, r.y, 1e-9) << rotation;
        EXPECT_NEAR(back.width, r.width, 1e-9) << rotation;
        EXPECT_NEAR(back.height, r.height, 1e-9) << rotation;
    }
    // Unrotated: the page's lower left is the shown page's lower left (y runs down when shown).
    EXPECT_EQ(shownFromPageSpace({0, 0}, 612, 792, 0), (PagePoint{0, 1}));
    // Turned clockwise by 90: the page's top left is shown at the top right.
    EXPECT_EQ(shownFromPageSpace({0, 792}, 612, 792, 90), (PagePoint{1, 0}));
}

// Positions count from 1 and follow the order of the labels, not their numeric value: "1" is the
// third label. The match is exact, so a different case or a trailing space finds nothing and gives
// -1.
TEST(HandbookNavigation, PagePositionsFromLabels) {
    const std::vector<std::string> labels{"i", "ii", "1", "2"};
    const struct {
        const char* text;
        int position;
    } cases[] = {{"i", 1}, {"1", 3}, {"2", 4}, {"0", -1}, {"", -1}, {"I", -1}, {"ii ", -1}};
    for (const auto& c : cases) EXPECT_EQ(getPageIndexFromLabel(labels, c.text), c.position) << c.text;
}

TEST(HandbookNavigation, OutlineRowFollowsThePage) {
    // Rows: Handbook (page 1), Introduction (2), Means (3).
    const std::vector<int> rows{1, 2, 3};
    // The arguments are the page of each row, the row now selected and the page shown.
    EXPECT_EQ(outlineRowForPage(rows, std::nullopt, 0), 0);  // before the first entry: the first row
    EXPECT_EQ(outlineRowForPage(rows, std::nullopt, 2), 1);
    EXPECT_EQ(outlineRowForPage(rows, 0, 3), 2);
    EXPECT_EQ(outlineRowForPage(rows, 1, 2), std::nullopt);  // already there
    EXPECT_EQ(outlineRowForPage({1, 5}, std::nullopt, 3), 0);  // between two entries: the earlier one
    // A page after every entry gives no row, not the last one.
    EXPECT_EQ(outlineRowForPage({1, 2}, std::nullopt, 9), std::nullopt);
    // Since -1 counts as a later entry, the search stops there and answers the row before it.
    // Compared as a plain number it would leave page 4 after every entry, with no row as the
    // answer.
    EXPECT_EQ(outlineRowForPage({1, -1}, std::nullopt, 4), 0);  // no destination counts as past the page
}

TEST(HandbookNavigation, ViewModes) {
    EXPECT_EQ(displayModeForSegment(0), 1);
    EXPECT_EQ(displayModeForSegment(1), 0);
    EXPECT_EQ(displayModeForSegment(2), 2);
    EXPECT_EQ(displayModeForSegment(3), std::nullopt);
    // Modes 0 and 1 swap places with segments 1 and 0. Modes 2 and 3 both show segment 2, so going
    // from mode 3 to a segment and back yields mode 2.
    for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(segmentForDisplayMode(mode), mode < 2 ? 1 - mode : 2);
}

TEST(HandbookNavigation, SearchContextFramedAndBold) {
    // Matching ignores case, and the line break becomes a space of the same length. The spans are
    // start and length in the framed text, so the leading ellipsis shifts each by one: MEAN is at
    // 4 in the source and at 5 here, the second match at 25 and 26.
    const auto context = contextForMatch(u"The MEAN is\nsensitive; a mean", u"Mean");
    EXPECT_EQ(context.text, u"\u2026The MEAN is sensitive; a mean\u2026");
    ASSERT_EQ(context.boldSpans.size(), 2u);
    EXPECT_EQ(context.boldSpans[0], (std::pair<std::size_t, std::size_t>{5, 4}));
    EXPECT_EQ(context.boldSpans[1], (std::pair<std::size_t, std::size_t>{26, 4}));
}

namespace {
std::shared_ptr<TreeData> group(const char* title, TreeNodes kids) {
    auto node = std::make_shared<TreeData>();
    node->setNodeTitle(std::string(title));
    node->setChildren(std::move(kids));
    return node;
}
std::shared_ptr<TreeData> leaf(const char* title) {
    auto node = TreeData::initLeaf();
    node->setNodeTitle(std::string(title));
    return node;
}
}  // namespace

TEST(TreeData, ForestQueries) {
    auto l1 = leaf("L1"), l2 = leaf("L2"), l3 = leaf("L3");
    auto g2 = group("G2", {l2});
    auto g1 = group("G1", {l1, g2});
    const TreeNodes forest{g1, l3};
    // The path holds one index per level: g1 is item 0 of the forest, g2 item 1 of g1, l2 item 0
    // of g2. A node outside the forest has no path at all, which differs from an empty one.
    EXPECT_EQ(l2->indexPathInArray(forest), (std::vector<std::size_t>{0, 1, 0}));
    EXPECT_EQ(l3->indexPathInArray(forest), (std::vector<std::size_t>{1}));
    EXPECT_EQ(l2->parentFromArray(forest), g2);
    EXPECT_EQ(l3->parentFromArray(forest), nullptr);
    EXPECT_EQ(leaf("X")->indexPathInArray(forest), std::nullopt);
    EXPECT_TRUE(l2->isDescendantOfNodes({g1}));
    EXPECT_FALSE(g1->isDescendantOfNodes({g1}));
    EXPECT_TRUE(g1->isDescendantOfOrOneOfNodes({g1}));
    EXPECT_EQ(g1->descendants(), (TreeNodes{l1, g2, l2}));
    EXPECT_EQ(g1->allChildLeafs(), (TreeNodes{l1, l2}));
    EXPECT_EQ(g1->groupChildren(), (TreeNodes{g2}));
    // Removal reaches below the direct children: l2 belongs to g2, yet asking g1 to remove it
    // empties g2.
    g1->removeObjectFromChildren(l2.get());
    EXPECT_TRUE(g2->children().empty());
    EXPECT_EQ(l1->childrenView(), (std::vector<TreeData*>{l1.get()}));  // a leaf answers itself
}

TEST(TreeData, NodeRules) {
    EXPECT_EQ(TreeData().nodeTitle(), "Non Parametrics Tests");
    EXPECT_EQ(ChildNode().nodeTitle(), "");
    EXPECT_EQ(ChildNode().description(), "- empty description -");
    EXPECT_LT(leaf("Alpha")->compare(*leaf("beta")), 0);
    EXPECT_EQ(leaf("Alpha")->compare(*leaf("alpha")), 0);
    const struct {
        const char* url;
        bool icon;
        bool draggable;
    } cases[] = {{"/docs/a.pdf", true, false}, {"http://x", true, true}, {"http://x", false, false}};
    // A node can be dragged only when it has an icon and its address is a web one; each of the
    // other two cases lacks one of these.
    for (const auto& c : cases) {
        auto node = leaf("n");
        node->setURL(std::string(c.url));
        if (c.icon) node->setNodeIcon(std::string("url"));
        EXPECT_EQ(node->isDraggable(), c.draggable) << c.url << c.icon;
    }
}

// The same tree goes through a dictionary and through an archive, and both results must write out
// the original dictionary again, so a key lost on either route shows up. The empty second child is
// there because a group without children keeps an empty list, while a leaf has no such key.
TEST(TreeData, RoundTripsKeepEveryKeyAndThePageNumber) {
    TreeData::registerClasses();
    auto page = std::make_shared<ChildNode>();
    page->setLeaf(true);
    page->setNodeTitle(std::string("Sign test"));
    page->setURL(std::string("/support/NorvatekTests.pdf"));
    page->setPageNumber(std::string("12"));
    auto folder = std::make_shared<ChildNode>();
    folder->setNodeTitle(std::string("Tests"));
    folder->setChildren({page, std::make_shared<ChildNode>()});

    const auto dictionary = folder->dictionaryRepresentation();
    EXPECT_FALSE(dictionary["children"][0].contains("children"));  // a leaf has none
    EXPECT_TRUE(dictionary["children"][1]["children"].empty());
    const auto fromDictionary = TreeData::initWithDictionary(dictionary);
    const auto data = platform::KeyedArchiver::archivedData(*folder);
    const auto fromArchive = platform::KeyedUnarchiver::unarchiveWithData<TreeData>(data);
    const auto copied = page->copy();
    for (const auto& node : {fromDictionary, fromArchive}) {
        ASSERT_EQ(node->children().size(), 2u);
        // The children must come back as the subclass although the reader asks for the base type.
        EXPECT_NE(std::dynamic_pointer_cast<ChildNode>(node->children()[0]), nullptr);
        EXPECT_EQ(node->children()[0]->pageNumber(), "12");
        EXPECT_EQ(node->children()[0]->urlString(), "/support/NorvatekTests.pdf");
        EXPECT_TRUE(node->children()[0]->isLeaf());
        EXPECT_EQ(node->dictionaryRepresentation(), dictionary);
    }
    EXPECT_EQ(copied->pageNumber(), "12");
    EXPECT_EQ(TreeData::initWithDictionary({{"nodeTitle", "g"}})->isLeaf(), false);
}

// The part before the dot or colon names the document and the part after it the page, "0" if there
// is none. A known name becomes a PDF in the support folder, and "file" asks the lookup for a page
// by name. An unknown name is kept without its suffix, and its page stays "0".
TEST(HandbookSourceList, EntryAddresses) {
    const auto html = [](const std::string& name) -> std::optional<std::string> {
        if (name == "Intro") return "/res/Intro.html";
        return std::nullopt;
    };
    const struct {
        const char* value;
        const char* location;
        const char* page;
    } cases[] = {
        {"NorvatekTests.12", "/s/NorvatekTests.pdf", "12"},
        {"NorvatekTests", "/s/NorvatekTests.pdf", "0"},
        {"NorvatekDistributions:3", "/s/NorvatekDistributions.pdf", "3"},
        {"NorvatekDDistributionRelations", "/s/NorvatekDistributionRelations.pdf", "0"},
        {"NorvatekTestChoice.1", "/s/NorvatekTestChoice.pdf", "1"},
        {"file.Intro", "file:///res/Intro.html", "0"},
        {"https://example.org/a.b", "https://example.org/a.b", "0"},  // a full address is kept whole
        {"Elsewhere.5", "Elsewhere", "0"},
    };
    for (const auto& c : cases) {
        const auto where = decodeEntryURL(c.value, "/s", html);
        EXPECT_EQ(where.location, c.location) << c.value;
        EXPECT_EQ(where.pageNumber, c.page) << c.value;
    }
    EXPECT_EQ(bookmarkAddress("example.org"), "http://example.org");
    EXPECT_EQ(bookmarkAddress("http://x"), "http://x");
    EXPECT_EQ(bookmarkAddress("https://x"), "https://x");
}

// The support folder is set before populate, which resolves the entries' addresses against it. Of
// the four outer items in use, the plain string is skipped and the places form a group of their
// own at the end, which makes three. When an entry has both "group1" and "group", the former gives
// the title.
TEST(HandbookSourceList, BuildsGroupsAndPlaces) {
    HandbookSourceList list;
    list.supportFolder = "/s";
    const auto plist = nlohmann::ordered_json::parse(R"({"entries": [
        {"group1": "Tests", "group": "ignored", "entries": [
            {"name": "Sign test", "url": "NorvatekTests.1"},
            {"separator": true},
            {"folder": "Data", "url": "/data"}]},
        "not an entry",
        {"name": "Distributions", "url": "NorvatekDistributions"}]})");
    list.populate(plist, {"/home/u", "/home/u/Pictures"});
    // This is a reference to the list's own contents, so the checks further down see the nodes
    // added later.
    const auto& top = list.contents();
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0]->nodeTitle(), "Tests");
    ASSERT_EQ(top[0]->children().size(), 3u);
    EXPECT_EQ(top[0]->children()[0]->pageNumber(), "1");
    EXPECT_TRUE(isSeparator(*top[0]->children()[1]));
    EXPECT_EQ(top[0]->children()[2]->nodeTitle(), "Data");
    EXPECT_EQ(top[1]->urlString(), "/s/NorvatekDistributions.pdf");
    EXPECT_TRUE(isSpecialGroup(*top[2]));
    EXPECT_FALSE(shouldSelectItem(*top[2]));
    EXPECT_FALSE(shouldEditItem(*top[2]));
    EXPECT_EQ(top[2]->children()[1]->nodeTitle(), "Pictures");
    EXPECT_EQ(list.selection(), nullptr);

    // A folder added while a leaf is selected goes just before it.
    list.setSelection(top[0]->children()[2]);
    list.addFolder("Untitled");
    EXPECT_EQ(top[0]->children()[2]->nodeTitle(), "Untitled");
    EXPECT_EQ(top[0]->children()[3]->nodeTitle(), "Data");
    // An entry with an empty address is an untitled web bookmark.
    list.setSelection(nullptr);
    // With nothing selected the new entry goes to the end of the top level, after the places.
    list.addChild({std::string(), std::nullopt, std::string("0"), false});
    EXPECT_EQ(top.back()->nodeTitle(), "Untitled");
    EXPECT_EQ(top.back()->urlString(), "http://");
    // The Data entry is now at index 3 because the added folder pushed it down by one.
    EXPECT_FALSE(shouldEditItem(*top[0]->children()[3]));  // an absolute path is not renamed in place
}
