/*
 * Checks the class that describes one dataset column: its kind, its value list with the map from
 * text to position, its metadata, numeric range and date format, and the relations it may hold.
 * Attributes come from factories such as nominal and numeric, or from a bare object filled by an
 * initialiser such as attribute or attributeValues. Copies share list and map until one of them
 * deletes or renames a value, which gives that one its own. Refused input raises alerts, collected
 * by a RecordingAlerts in scope, while an archive whose map contradicts its list throws
 * ArchiveError.
 */
#include "data/core/AttributeProperties.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
const double inf = std::numeric_limits<double>::infinity();
const double kQuietNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Attribute, KindsAndNames) {
    EXPECT_EQ(Attr::typeToStringType(7), "unknown( 7 )");
    EXPECT_EQ(Attr::typeToStringShort(3), "Dat");
    EXPECT_EQ(Attr::typeToStringType(4), "relational");
    auto date = Attr::date("d");
    EXPECT_TRUE(date->isDate());
    EXPECT_TRUE(date->isNumeric());
    EXPECT_FALSE(Attr::nominal("n", {"a"})->isNumeric());
    Attr bare;
    // A bare object has weight 0 until an initialiser or a factory runs; after that the weight
    // defaults to 1, and the index stays -1 until one is set.
    EXPECT_EQ(bare.weight(), 0.0);
    EXPECT_EQ(Attr::numeric("x")->weight(), 1.0);
    EXPECT_EQ(Attr::numeric("x")->index(), -1);
}

TEST(Attribute, ValueListsAndMaps) {
    auto s = Attr::string("s");
    EXPECT_TRUE(s->isString());
    EXPECT_EQ(s->numValues(), 0);
    EXPECT_EQ(s->addStringValue("x"), 0);
    EXPECT_EQ(s->addStringValue("y"), 1);
    // Adding a listed text returns its old position and leaves the list as it is.
    EXPECT_EQ(s->addStringValue("x"), 0);
    EXPECT_EQ(s->numValues(), 2);
    // setStringValue replaces the whole list by one text, so a position handed out before, such as
    // 0 for "x", now means "z".
    s->setStringValue("z");
    EXPECT_EQ(s->numValues(), 1);
    EXPECT_EQ(s->indexOfValue("z"), 0);
    EXPECT_EQ(s->indexOfValue("x"), -1);

    auto empty = Attr::nominal("n", {});
    EXPECT_TRUE(empty->isNominal());
    EXPECT_EQ(empty->numValues(), 0);
    // Without a value list these calls answer with -1, an empty text or a null pointer.
    EXPECT_EQ(Attr::numeric("x")->indexOfValue("a"), -1);
    EXPECT_EQ(Attr::numeric("x")->value(0), "");
    EXPECT_EQ(Attr::numeric("x")->addStringValue("a"), -1);
    EXPECT_EQ(Attr::numeric("x")->enumerateValues(), nullptr);

    // Copies share the list: a value added through one is seen by the other.
    auto copy = s->copy();
    s->addStringValue("w");
    EXPECT_EQ(copy->indexOfValue("w"), 1);
}

TEST(Attribute, DuplicateLabelIsRefusedWhole) {
    platform::RecordingAlerts alerts;
    Attr a;
    a.attributeValues("colour", std::vector<std::string>{"a", "b", "a"});
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Nominal Attribute Error");
    EXPECT_EQ(alerts.last().informativeText,
              "A nominal attribute ( colour ) cannot have duplicate labels ( a ). Check dataset format");
    // Nothing of the refused call is kept, not even the name or the labels ahead of the repeated
    // one.
    EXPECT_FALSE(a.isNominal());
    EXPECT_EQ(a.numValues(), 0);
    EXPECT_EQ(a.name(), "");
}

TEST(Attribute, DeleteDetachesTheValueTable) {
    auto a = Attr::nominal("n", {"a", "b", "c"});
    auto sharer = a->copy();
    a->deleteValue(1);
    // Values behind the deleted one move down by a place, so "c" goes from 2 to 1 in the list and
    // in the map alike.
    EXPECT_EQ(*a->enumerateValues(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(a->indexOfValue("a"), 0);
    EXPECT_EQ(a->indexOfValue("c"), 1);
    EXPECT_EQ(a->indexOfValue("b"), -1);
    EXPECT_EQ(a->m_Hashtable()->map.size(), 2u);
    EXPECT_EQ(sharer->numValues(), 3);
    EXPECT_EQ(sharer->indexOfValue("c"), 2);

    // Renaming a label detaches the map as well, so the sharer still finds its old label.
    a->setValueString(0, "z");
    EXPECT_EQ(a->indexOfValue("z"), 0);
    EXPECT_EQ(a->indexOfValue("a"), -1);
    EXPECT_EQ(sharer->indexOfValue("a"), 0);
    EXPECT_EQ(sharer->indexOfValue("z"), -1);

    platform::RecordingAlerts alerts;
    Attr::numeric("x")->deleteValue(0);
    EXPECT_TRUE(alerts.contains("Update error"));
}

// A string attribute holding the texts, added in order.
std::shared_ptr<Attr> stringWith(const std::vector<std::string>& texts) {
    auto a = Attr::string("s");
    for (const auto& text : texts) a->addStringValue(text);
    return a;
}

// The attribute read back from an archive tree.
std::shared_ptr<Attr> restored(const platform::Json& tree) {
    registerDataClasses();
    // The tree is turned into CBOR bytes first, so a tree edited by a test goes through the same
    // reading as an unedited one.
    return platform::KeyedUnarchiver::unarchiveWithData<Attr>(platform::Json::to_cbor(tree));
}

// The object of the attribute in an archive tree.
platform::Json& archivedAttribute(platform::Json& tree) {
    // Returns a reference into the tree, so that a test can edit the archive in place; the tree
    // must outlive it. The first attribute found is taken, which is enough for a tree with one
    // attribute.
    for (auto& object : tree["$objects"])
        if (object["$class"] == "AttributeProperties") return object;
    throw std::runtime_error("no attribute in the archive");
}

// The map keeps positions in the list and finds them by the list's texts: a text listed twice, a removed
// or renamed value and the copy a removal or renaming makes of the map are each found where they always
// were, and the archive lists the map's entries in the order it always did (the orders below were written
// by the map of texts before it). A map read back finds the same. A long text is found like a short one.
TEST(Attribute, ValueMapFollowsEditsOfTheList) {
    using Entries = std::vector<std::pair<std::string, long>>;
    const std::string doc(40, 'd');  // beyond a string's inline room
    struct Case {
        const char* edits;
        std::shared_ptr<Attr> attribute;
        std::vector<std::string> values;
        Entries archived;  // the archive's map, in its order
        std::vector<std::string> absent;
    };
    auto forced = stringWith({"a", doc});
    // Unlike addStringValue, forceAddValue appends a text that is already listed, and the map then
    // points at the newest copy: "a" moves from 0 to 2.
    forced->forceAddValue("a");
    forced->forceAddValue(doc);
    auto laterRemoved = stringWith({"a", "b"});
    laterRemoved->forceAddValue("a");
    // The list is a, b, a and the map has "a" at 2. Deleting position 2 takes that entry along,
    // and the earlier "a" is not entered in its place, so a look-up of "a" gives -1 though the
    // list still holds it.
    laterRemoved->deleteValue(2);
    auto earlierRemoved = stringWith({doc, "b", "c", "d"});
    earlierRemoved->deleteValue(1);
    auto renamed = stringWith({"a", "b"});
    renamed->setValueString(0, doc);
    auto renamedOntoAnother = stringWith({"a", "b"});
    // Both values now read "b". The entry of the old text "a" goes, and that of "b" moves from
    // position 1 to 0, the place of the renamed value.
    renamedOntoAnother->setValueString(0, "b");
    auto earlierRepeatRenamed = stringWith({"a"});
    earlierRepeatRenamed->forceAddValue("a");
    // The map has "a" at 1, so renaming position 0 must not drop that entry, which belongs to the
    // other "a".
    earlierRepeatRenamed->setValueString(0, "c");
    // The list grows to 15 values. Removing n2 shifts the later ones down, so n4 is at 3 and the
    // last n1 at 13; renaming 3 to f8 moves the entry of f8 from 12 to 3. The map ends with 12
    // entries for 14 values, as n1 and f8 occur twice.
    auto grown = Attr::nominal("n", {"n0", "n1", "n2", "n3", "n4"});
    for (int i = 0; i < 9; ++i) grown->forceAddValue("f" + std::to_string(i));
    grown->forceAddValue("n1");
    grown->deleteValue(2);
    grown->setValueString(3, "f8");
    const std::vector<std::string> grownValues = {"n0", "n1", "n3", "f8", "f0", "f1", "f2",
                                                  "f3", "f4", "f5", "f6", "f7", "f8", "n1"};
    const Entries grownOrder = {{"f4", 8}, {"f5", 9},  {"n1", 13}, {"f2", 6},  {"f1", 5}, {"f0", 4},
                                {"n0", 0}, {"f7", 11}, {"n3", 2},  {"f6", 10}, {"f3", 7}, {"f8", 3}};

    const std::vector<Case> cases = {
        {"a repeated text forced in", forced, {"a", doc, "a", doc}, {{doc, 3}, {"a", 2}}, {}},
        {"the later of a repeated text removed", laterRemoved, {"a", "b"}, {{"b", 1}}, {"a"}},
        {"an earlier value removed", earlierRemoved, {doc, "c", "d"}, {{doc, 0}, {"c", 1}, {"d", 2}}, {"b"}},
        {"renamed", renamed, {doc, "b"}, {{doc, 0}, {"b", 1}}, {"a"}},
        {"renamed to another value's text", renamedOntoAnother, {"b", "b"}, {{"b", 0}}, {"a"}},
        {"the earlier of a repeated one renamed", earlierRepeatRenamed, {"c", "a"}, {{"c", 0}, {"a", 1}}, {}},
        {"grown past its table, then edited", grown, grownValues, grownOrder, {"n2", "n4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edits);
        auto tree = platform::KeyedArchiver::archivedTree(*c.attribute);
        Entries archived;
        for (const auto& [text, position] : archivedAttribute(tree)["Hashtable"].items())
            archived.emplace_back(text, position.get<long>());
        // Compares the order of the entries as well as their contents. The expected orders are not
        // alphabetical, so the archive's JSON type has to keep keys as inserted.
        EXPECT_EQ(archived, c.archived);
        for (const auto& a : {c.attribute, restored(tree)}) {
            EXPECT_EQ(*a->enumerateValues(), c.values);
            EXPECT_EQ(a->m_Hashtable()->map.size(), c.archived.size());
            for (const auto& [text, position] : c.archived)
                EXPECT_EQ(a->indexOfValue(text), position) << text;
            for (const auto& text : c.absent) EXPECT_EQ(a->indexOfValue(text), -1) << text;
        }
    }
}

// An archived string attribute's map is held to its list, as a nominal one's is: each entry's text must be
// the value at its position, as the map finds a text through its position.
TEST(Attribute, ArchivedStringMapIsHeldToTheList) {
    const auto tree = platform::KeyedArchiver::archivedTree(*stringWith({"a", "b"}));
    // Three ways to disagree with the list a, b: "a" at 1, where "b" is; "x" at 0, where "a" is;
    // and "a" at 2, past the end.
    for (const auto& entry : {platform::Json{{"a", 1}}, platform::Json{{"x", 0}}, platform::Json{{"a", 2}}}) {
        SCOPED_TRACE(entry.dump());
        auto edited = tree;
        archivedAttribute(edited)["Hashtable"].update(entry);
        try {
            restored(edited);
            ADD_FAILURE() << "the edited attribute loaded";
        } catch (const platform::ArchiveError& error) {
            EXPECT_NE(std::string(error.what()).find("Archive value \"Hashtable\""), std::string::npos)
                << error.what();
        }
    }
}

TEST(Attribute, DatesAreStrictAndTheEpochParses) {
    // These texts name no zone and are read in the default one, so the expected seconds hold for
    // UTC. The setting outlives the test object, hence the second call at the end.
    platform::setDefaultTimeZone("UTC");
    auto d = Attr::date("when");
    EXPECT_EQ(d->getDateFormat(), "yyyy-MM-dd'T'HH:mm:ss");
    EXPECT_EQ(d->parseDate("2001-02-03T04:05:06"), 981173106.0);  // date -u -d 2001-02-03T04:05:06 +%s
    EXPECT_EQ(d->formatDate(981173106.0), "2001-02-03T04:05:06");
    // Zero seconds is a valid date and must differ from a failed parse, which is an empty
    // optional.
    EXPECT_EQ(d->parseDate("1970-01-01T00:00:00"), 0.0);
    platform::RecordingAlerts alerts;
    EXPECT_FALSE(d->parseDate("2001-02-03").has_value());
    EXPECT_TRUE(alerts.contains("Format error",
                                "Can only parse date values for date attributes! Check the dataset Format"));
    EXPECT_FALSE(d->parseDate("2001-13-03T04:05:06").has_value());
    EXPECT_FALSE(Attr::numeric("x")->formatDate(0).has_value());
    EXPECT_TRUE(alerts.contains("Format error",
                                "Can only format date values for date attributes! Check the dataset Format"));
    auto custom = Attr::date("day", "dd.MM.yyyy");
    // Midnight of the day used above: 981173106 less 4 h 5 min 6 s, or 14706 seconds, is
    // 981158400.
    EXPECT_EQ(custom->parseDate("03.02.2001"), 981158400.0);
    platform::setDefaultTimeZone("");
}

TEST(Attribute, MetadataDerivesPropertiesAndIsKeptOnANewAttribute) {
    Attr a;
    // Text values are converted: weight "2.5" becomes 2.5, and [0,10) gives an upper bound of 10
    // that is itself excluded.
    a.attributeMetadata("x", Json{{"weight", "2.5"}, {"range", "[0,10)"}, {"note", "kept"}});
    ASSERT_TRUE(a.getMetadata().has_value());
    EXPECT_EQ((*a.getMetadata())["note"], "kept");
    EXPECT_EQ(a.weight(), 2.5);
    EXPECT_EQ(a.getUpperNumericBound(), 10.0);
    EXPECT_TRUE(a.upperNumericBoundIsOpen());
    EXPECT_EQ(a.ordering(), Attr::ORDERING_ORDERED);

    auto n = std::make_shared<Attr>();
    // Metadata words are accepted in either case, MODULO here and modulo further down.
    n->attributeValuesMetadata("n", std::vector<std::string>{"a"},
                               Json{{"ordering", "MODULO"}, {"regular", "TRUE"}});
    EXPECT_EQ(n->ordering(), Attr::ORDERING_MODULO);
    EXPECT_TRUE(n->isRegular());
    EXPECT_EQ(Attr::nominal("m", {"a"})->ordering(), Attr::ORDERING_SYMBOLIC);
    EXPECT_TRUE(Attr::date("d")->isRegular());

    platform::RecordingAlerts alerts;
    Attr bad;
    bad.attributeMetadata("b", Json{{"averageable", "TRUE"}, {"weight", 3}});
    EXPECT_TRUE(alerts.contains("Error in the Input Dataset", "An averagable attribute must be regular"));
    EXPECT_NE(bad.weight(), 3.0);  // the checks stop before the weight is read

    a.setWeight(4);
    a.setWeight(5);
    EXPECT_EQ((*a.getMetadata())["weight"], 5.0);
    EXPECT_EQ(a.weight(), 5.0);
}

TEST(Attribute, NumericRangeParser) {
    struct Case {
        const char* text;
        double low, high;
        bool lowOpen, highOpen;
        const char* alert;  // title, or nullptr
    };
    // Parsing goes from left to right and stops at the first error, and what was read by then
    // stays: [0, 1] keeps its low bound 0 and leaves the upper one at infinity, the starting
    // value. A blank may stand before the comma but not after it. In the text of two lines the
    // later range counts, and [5,2] is stored although it is reported.
    const Case cases[] = {
        {"[0,1]", 0, 1, false, false, nullptr},
        {"(0,1)", 0, 1, true, true, nullptr},
        {"[0 ,1]", 0, 1, false, false, nullptr},
        {"[-inf,+inf]", -inf, inf, false, false, nullptr},
        {"[0,inf]", 0, inf, false, false, nullptr},  // "inf" above is plus infinity
        {"[0,1]\n(2,3)", 2, 3, true, true, nullptr},
        {"[0, 1]", 0, inf, false, false, "Expected comma separator in range not found"},
        {"0,1]", -inf, inf, false, false, "Expected opening brace:[ or ( in range not found"},
        {"[,1]", -inf, inf, false, false, "Expected low bound in range not found"},
        {"[0,]", 0, inf, false, false, "Expected upper bound in range not found"},
        {"[0,1", 0, 1, false, false, "Expected closing brace:] or ) in range not found"},
        {"[5,2]", 5, 2, false, false, "Error in Range- Check the data format"},
    };
    for (const auto& c : cases) {
        platform::RecordingAlerts alerts;
        Attr a;
        a.attribute("x");
        a.setNumericRange(c.text);
        EXPECT_EQ(a.getLowerNumericBound(), c.low) << c.text;
        EXPECT_EQ(a.getUpperNumericBound(), c.high) << c.text;
        EXPECT_EQ(a.lowerNumericBoundIsOpen(), c.lowOpen) << c.text;
        EXPECT_EQ(a.upperNumericBoundIsOpen(), c.highOpen) << c.text;
        if (c.alert) {
            ASSERT_EQ(alerts.count(), 1u) << c.text;
            EXPECT_EQ(alerts.last().title, c.alert);
        } else {
            EXPECT_TRUE(alerts.empty()) << c.text;
        }
    }
    platform::RecordingAlerts alerts;
    Attr a;
    a.attribute("x");
    a.setNumericRange("[5,2]");
    EXPECT_EQ(alerts.last().informativeText,
              "Upper bound ( 2.000000 ) on numeric range is less than lower bound ( 5.000000 )!");
}

TEST(Attribute, IsInRange) {
    Attr a;
    a.attribute("x");
    a.setNumericRange("(0,1]");
    EXPECT_FALSE(a.isInRange(0));
    EXPECT_TRUE(a.isInRange(1));
    // NaN stands for a missing value and counts as in range for numeric and nominal attributes
    // alike.
    EXPECT_TRUE(a.isInRange(kQuietNaN));
    auto n = Attr::nominal("n", {"a", "b", "c"});
    // A nominal value is cut down to a label position: 2.9 counts as 2, the last of three labels,
    // while 3 is past the end.
    EXPECT_TRUE(n->isInRange(2.9));
    EXPECT_FALSE(n->isInRange(3));
    EXPECT_FALSE(n->isInRange(-1));
    EXPECT_TRUE(n->isInRange(kQuietNaN));
    EXPECT_TRUE(Attr::date("d")->isInRange(-1e12));
}

TEST(Attribute, EqualityMessages) {
    auto a = Attr::nominal("n", {"x", "y"});
    EXPECT_EQ(a->equalsMsg(Attr::nominal("n", {"x", "z"}).get()), "Labels differ at position 2 : y != 2");
    EXPECT_EQ(a->equalsMsg(Attr::nominal("n", {"x"}).get()), "Different number of labels: 2!= 1");
    EXPECT_EQ(a->equalsMsg(Attr::nominal("m", {"x", "y"}).get()), "Names differ: n!= m");
    EXPECT_EQ(a->equalsMsg(nullptr), "Comparing with null object");
    EXPECT_EQ(Attr::numeric("n")->equalsMsg(Attr::string("n").get()), "Types differ: numeric != string");
    EXPECT_TRUE(a->equals(Attr::nominal("n", {"x", "y"}).get()));
    // A nominal attribute passes here against its copy, which shares its value list; a separately
    // built one with equal labels is turned down, though equals accepts it. Numeric attributes
    // have no list to compare.
    EXPECT_TRUE(a->equalsMsgNull(a->copy().get()));
    EXPECT_FALSE(a->equalsMsgNull(Attr::nominal("n", {"x", "y"}).get()));
    EXPECT_TRUE(Attr::numeric("n")->equalsMsgNull(Attr::numeric("n").get()));
}

TEST(Attribute, CopyKeepsWeightBoundsAndSharesValues) {
    Attr a;
    a.attributeMetadata("x", Json::object());
    a.setNumericRange("(1,2]");
    // The weight is set after the range, and setWeight also records it in the metadata; the bounds
    // checked below must come through that unchanged.
    a.setWeight(2.5);
    a.setIndex(4);
    const auto c = a.copy();
    EXPECT_EQ(c->weight(), 2.5);
    EXPECT_EQ(c->getLowerNumericBound(), 1.0);
    EXPECT_TRUE(c->lowerNumericBoundIsOpen());
    EXPECT_EQ(c->getUpperNumericBound(), 2.0);
    EXPECT_EQ(c->index(), 4);
    const auto renamed = Attr::nominal("n", {"a"})->copy("m");
    EXPECT_EQ(renamed->name(), "m");
    EXPECT_EQ(renamed->numValues(), 1);
}

// The field setters store what they are given and derive nothing; object fields are shared, so an
// attribute assembled field by field from another sees the values added through it.
TEST(Attribute, FieldSettersStoreAsGivenAndShare) {
    auto source = Attr::nominal("colour", {"red", "green"});
    Attr column;
    EXPECT_NE(column.m_Utils(), nullptr);
    EXPECT_EQ(column.m_Weight(), 0.0);
    // The initialiser comes first because it sets the defaults, among them weight 1 and the
    // ordering; the setters after it change one field at a time.
    column.attribute("colour");
    column.setM_Type(Attr::NOMINAL);
    // List and map have to come from the same source, as the map's positions refer to that list.
    // Taking one without the other would make value and indexOfValue disagree.
    column.setM_Values(source->m_Values());
    column.setM_Hashtable(source->m_Hashtable());
    column.setM_Index(3);
    EXPECT_EQ(column.value(1), "green");
    EXPECT_EQ(column.indexOfValue("green"), 1);
    source->forceAddValue("blue");
    EXPECT_EQ(column.indexOfValue("blue"), 2);
    EXPECT_EQ(column.numValues(), 3);
    EXPECT_EQ(column.index(), 3);

    // The metadata setter keeps the entries without deriving ordering, flags or weight from them;
    // setMetadata does derive them.
    column.setM_Metadata(Json{{"ordering", "modulo"}, {"weight", 4}});
    EXPECT_EQ(column.m_Ordering(), Attr::ORDERING_ORDERED);  // as attribute: left it
    EXPECT_EQ(column.weight(), 1.0);
    EXPECT_EQ(column.m_Metadata()->at("ordering"), "modulo");
    column.setMetadata(column.m_Metadata());
    EXPECT_EQ(column.ordering(), Attr::ORDERING_MODULO);
    EXPECT_EQ(column.weight(), 4.0);
    // The weight setter leaves the metadata alone (setWeight records the weight in it).
    column.setM_Weight(2.5);
    EXPECT_EQ(column.weight(), 2.5);
    EXPECT_EQ(column.getMetadata()->at("weight"), 4);

    const struct {
        void (Attr::*set)(bool);
        bool (Attr::*get)() const;
    } flags[] = {{&Attr::setM_IsRegular, &Attr::isRegular},
                 {&Attr::setM_IsAveragable, &Attr::isAveragable},
                 {&Attr::setM_HasZeropoint, &Attr::hasZeropoint},
                 {&Attr::setM_LowerBoundIsOpen, &Attr::lowerNumericBoundIsOpen},
                 {&Attr::setM_UpperBoundIsOpen, &Attr::upperNumericBoundIsOpen}};
    // Each flag is set both ways, so a setter that ignored its argument or wrote another field
    // would fail whatever the starting value.
    for (const auto& f : flags) {
        (column.*f.set)(true);
        EXPECT_TRUE((column.*f.get)());
        (column.*f.set)(false);
        EXPECT_FALSE((column.*f.get)());
    }

    // Bounds set one by one take effect at once: (0, 1].
    auto x = Attr::numeric("x");
    x->setM_LowerBound(0.0);
    x->setM_LowerBoundIsOpen(true);
    x->setM_UpperBound(1.0);
    EXPECT_FALSE(x->isInRange(0.0));
    EXPECT_TRUE(x->isInRange(1.0));
    EXPECT_FALSE(x->isInRange(1.5));

    // Date format, header and helper are shared objects, not copies.
    auto date = Attr::date("d");
    Attr when;
    when.attribute("when");
    when.setM_Type(Attr::DATE);
    when.setM_DateFormat(date->m_DateFormat());
    EXPECT_EQ(when.m_DateFormat(), date->m_DateFormat());
    EXPECT_EQ(when.getDateFormat(), Attr::kDefaultDateFormat);
    auto header = InstancesDataset::create("inner", {Attr::numeric("v")});
    when.setM_Header(header);
    EXPECT_EQ(when.m_Header(), header);
    when.setM_Utils(column.m_Utils());
    EXPECT_EQ(when.m_Utils(), column.m_Utils());
    when.setM_Name("renamed");
    EXPECT_EQ(when.m_Name(), "renamed");
    EXPECT_EQ(when.name(), "renamed");
}

TEST(Attribute, RelationalValues) {
    auto header = InstancesDataset::create("inner", {Attr::numeric("v")});
    auto rel = Attr::relational("bag", header);
    EXPECT_TRUE(rel->isRelationValued());
    EXPECT_EQ(rel->relation(), header);
    auto bag = InstancesDataset::createFrom(*header);
    bag->add(*Instance::make(1, {3.0}));
    EXPECT_EQ(rel->addRelation(bag), 0);
    // The same bag again returns its old position and is not stored twice.
    EXPECT_EQ(rel->addRelation(bag), 0);
    EXPECT_EQ(rel->numValues(), 1);
    EXPECT_EQ(rel->relation(0), bag);

    platform::RecordingAlerts alerts;
    auto other = InstancesDataset::create("other", {Attr::string("s")});
    // A relation with another header is refused with an alert; 0 is returned here as well, so a
    // caller has to watch the alert or numValues, not the result.
    EXPECT_EQ(rel->addRelation(other), 0);
    EXPECT_TRUE(alerts.contains("Relation Attribute Error in the data"));
    EXPECT_EQ(rel->numValues(), 1);
    Attr refused;
    refused.attributeHeader("r", bag);  // a header with rows
    EXPECT_TRUE(alerts.contains("Header Error",
                                "Header for relation-valued attribute should not contain any instances"));
    EXPECT_FALSE(refused.isRelationValued());
}

}  // namespace
}  // namespace norvatek
