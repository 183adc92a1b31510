/*
 * Checks the locators that record which attributes of a dataset are strings or relations, and the
 * copying of such values between datasets that relies on them. A row stores a string or a bag as a
 * position in a list held by the attribute, so moving a row means adding the value to the
 * destination's list and rewriting the number in the row. Locators for both sides are built
 * beforehand and must match in size; nested locators do the same work for the strings inside bags.
 * A refused copy raises an alert and leaves the row and the lists as they were.
 */
#include "data/core/DataClasses.h"
#include "data/Messages.h"
#include "data/core/RelationalLocator.h"
#include "data/core/StringLocator.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using Indices = std::vector<long>;
using Strings = std::vector<std::string>;

// numeric, string, nominal, string
std::shared_ptr<InstancesDataset> mixedHeader() {
    return InstancesDataset::create("mixed", {Attr::numeric("n"), Attr::string("s1"),
                                              Attr::nominal("c", {"a", "b"}), Attr::string("s2")});
}

std::shared_ptr<InstancesDataset> bagHeader() {
    return InstancesDataset::create("bag", {Attr::string("w")});
}

// numeric, string, relational (whose rows hold one string)
std::shared_ptr<InstancesDataset> nestedHeader() {
    return InstancesDataset::create(
        "outer", {Attr::numeric("n"), Attr::string("t"), Attr::relational("r", bagHeader())});
}

// A bag of the header with one row per word.
std::shared_ptr<InstancesDataset> bag(const std::shared_ptr<InstancesDataset>& header, const Strings& words) {
    auto data = InstancesDataset::createFrom(*header);
    // A row stores the position addStringValue returns, not the word itself, so the words can be
    // read only together with the attribute's list.
    for (const auto& word : words)
        data->addOwned(
            Instance::make(1.0, {static_cast<double>(data->attributeIndex(0)->addStringValue(word))}));
    return data;
}

TEST(AttributeLocator, LocatesTheAttributesOfOneKindAmongTheAllowedOnes) {
    const auto header = mixedHeader();
    StringLocator all;
    all.stringLocator(header);
    EXPECT_EQ(all.getAllowedIndices(), (Indices{0, 1, 2, 3}));
    EXPECT_EQ(all.getAttributeIndices(), (Indices{1, 3}));
    EXPECT_EQ(all.getActualIndex(3), 3);
    EXPECT_EQ(all.toString(), "0101");
    EXPECT_TRUE(all.getLocatorIndices().empty());

    StringLocator chosen;
    // Attribute indices are positions in the allowed list, not columns. With 3 and 1 allowed, both
    // are strings and sit at positions 0 and 1, and getActualIndex(0) leads back to column 3.
    chosen.stringLocator(header, Indices{3, 1});
    EXPECT_EQ(chosen.getAttributeIndices(), (Indices{0, 1}));
    EXPECT_EQ(chosen.getActualIndex(0), 3);

    StringLocator none;
    // Both ends of a range are included, so 0 to 2 means {0, 1, 2}, and a start beyond the end
    // allows nothing.
    none.stringLocator(header, 2, 1);
    EXPECT_TRUE(none.getAllowedIndices().empty());
    EXPECT_TRUE(none.getAttributeIndices().empty());

    const auto outer = nestedHeader();
    StringLocator nested;
    nested.stringLocator(outer);
    // The relation at position 2 gets a nested locator that looks for strings inside its bags;
    // position 1 is a string and has none.
    EXPECT_EQ(nested.getLocatorIndices(), Indices{2});
    ASSERT_TRUE(nested.getLocator(2));
    EXPECT_EQ(nested.getLocator(2)->getAttributeIndices(), Indices{0});
    EXPECT_FALSE(nested.getLocator(1));
}

TEST(AttributeLocator, OrdersByKindThenByIndices) {
    const auto header = mixedHeader();
    StringLocator strings;
    strings.stringLocator(header);
    RelationalLocator relational;
    relational.relationalLocator(header);
    EXPECT_EQ(strings.compareTo(relational), -1);
    EXPECT_EQ(relational.compareTo(strings), 1);
    StringLocator a, b, c;
    a.stringLocator(header, Indices{0, 1, 2});
    b.stringLocator(header, Indices{0, 1, 3});
    c.stringLocator(header, 0, 2);
    EXPECT_EQ(a.compareTo(b), -1);
    EXPECT_TRUE(a.equals(c));
    EXPECT_EQ(a.compareTo(strings), -1);  // fewer indices
}

TEST(AttributeLocator, CopiesAndArchivesKeepTheLocatedAttributes) {
    registerDataClasses();
    const auto outer = nestedHeader();
    StringLocator locator;
    // With 2 and 1 allowed, the relation comes first, so the string is at position 1 (hence "01")
    // and the nested locator at position 0.
    locator.stringLocator(outer, Indices{2, 1});
    const auto copy = locator.copy();
    const auto archived = platform::copyByArchiving(static_cast<const platform::Codable&>(locator));
    ASSERT_TRUE(std::dynamic_pointer_cast<StringLocator>(copy));
    const auto restored = std::dynamic_pointer_cast<StringLocator>(archived);
    ASSERT_TRUE(restored);
    for (const AttributeLocator* l : std::vector<const AttributeLocator*>{copy.get(), restored.get()}) {
        EXPECT_EQ(l->getType(), Attr::STRING);
        EXPECT_EQ(l->getAllowedIndices(), (Indices{2, 1}));
        EXPECT_EQ(l->toString(), "01");
        EXPECT_EQ(l->getLocatorIndices(), Indices{0});
        EXPECT_EQ(l->getLocator(0)->getAttributeIndices(), Indices{0});
        EXPECT_TRUE(l->equals(locator));
    }
    // The copy's nested locators are its own.
    EXPECT_NE(copy->getLocator(0), locator.getLocator(0));
    EXPECT_EQ(copy->getData(), locator.getData());
    EXPECT_EQ(restored->getData()->numAttributes(), 3);
}

// Source and destination have the same layout but lists of their own: index 1 is "one" in the
// source, while the destination holds just "already" at 0. An index carried over unchanged would
// therefore name a wrong or absent value.
class LocatorCopy : public ::testing::Test {
protected:
    void SetUp() override {
        src = nestedHeader();
        dest = nestedHeader();
        src->attributeIndex(1)->addStringValue("zero");
        src->attributeIndex(1)->addStringValue("one");
        dest->attributeIndex(1)->addStringValue("already");
        srcStrings.stringLocator(src);
        destStrings.stringLocator(dest);
        srcRelational.relationalLocator(src);
        destRelational.relationalLocator(dest);
    }
    // A row of the source: number 7, text "one", and a bag of words.
    std::shared_ptr<Instance> sourceRow(const Strings& words) {
        const double bagIndex = static_cast<double>(
            src->attributeIndex(2)->addRelation(bag(src->attributeIndex(2)->relation(), words)));
        auto row = Instance::make(1.0, {7.0, 1.0, bagIndex});
        // The shorter copy calls take no source argument and rely on this dataset to find the
        // source lists; without it they refuse.
        row->setDataset(src.get());
        return row;
    }

    std::shared_ptr<InstancesDataset> src, dest;
    StringLocator srcStrings, destStrings;
    RelationalLocator srcRelational, destRelational;
};

TEST_F(LocatorCopy, StringAndRelationalValuesMoveIntoTheDestinationLists) {
    platform::RecordingAlerts alerts;
    // A value already in the destination's relational list moves the index of the new one.
    dest->attributeIndex(2)->addRelation(bag(dest->attributeIndex(2)->relation(), {"other"}));
    auto row = sourceRow({"x", "y"});
    // Fetched before the copy so that the same object, not an equal one, can be recognised in the
    // destination's list.
    const auto movedBag = src->attributeIndex(2)->relation(0);

    RelationalLocator::copyRelationalValues(*row, true, *src, srcRelational, *dest, destRelational);
    StringLocator::copyStringValues(*row, true, *src, srcStrings, *dest, destStrings);
    EXPECT_TRUE(alerts.empty());

    EXPECT_EQ(row->valueIndex(0), 7.0);
    EXPECT_EQ(row->valueIndex(1), 1.0);  // "one" after "already"
    EXPECT_EQ(dest->attributeIndex(1)->value(1), "one");
    EXPECT_EQ(row->valueIndex(2), 1.0);
    EXPECT_EQ(dest->attributeIndex(2)->relation(1), movedBag);
    // The words of the bag now index the destination's nested string list.
    const auto& destWords = *dest->attributeIndex(2)->relation();
    EXPECT_EQ(*destWords.attributeIndex(0)->enumerateValues(), (Strings{"other", "x", "y"}));
    // The bag's rows are rewritten in place: "y" was word 1 in the source and is word 2 now that
    // "other" precedes it.
    EXPECT_EQ(movedBag->instance(1)->valueIndex(0), 2.0);
}

TEST_F(LocatorCopy, RowsLaidOutLikeTheDestinationUseTheDestinationPositions) {
    // Source locator over attribute 1 of the source, destination locator over attribute 0 of a
    // destination with the string first: the row has the destination's layout.
    auto flipped = InstancesDataset::create("flipped", {Attr::string("t"), Attr::numeric("n")});
    StringLocator from, to;
    from.stringLocator(src, Indices{1});
    to.stringLocator(flipped, Indices{0});
    // The 0.0 is in the destination's string column but still counts in the source's list, where 0
    // is "zero".
    auto row = Instance::make(1.0, {0.0, 7.0});
    StringLocator::copyStringValues(*row, false, *src, from, *flipped, to);
    EXPECT_EQ(flipped->attributeIndex(0)->value(static_cast<long>(row->valueIndex(0))), "zero");
    EXPECT_EQ(row->valueIndex(1), 7.0);
}

TEST_F(LocatorCopy, MissingValuesStayMissingAndAddNothing) {
    // Both values that would need moving are missing, so there is no list position to look up and
    // nothing may be added to the destination.
    auto row = Instance::make(1.0, {1.0, Instance::missingValue(), Instance::missingValue()});
    row->setDataset(src.get());
    StringLocator::copyStringValues(*row, *dest, srcStrings);
    RelationalLocator::copyRelationalValues(*row, *dest, srcRelational);
    EXPECT_TRUE(row->isMissing(1));
    EXPECT_TRUE(row->isMissing(2));
    EXPECT_EQ(dest->attributeIndex(1)->numValues(), 1);
    EXPECT_EQ(dest->attributeIndex(2)->m_Values()->relations.size(), 0u);
}

TEST_F(LocatorCopy, RefusalsAlertAndChangeNothing) {
    platform::RecordingAlerts alerts;
    auto row = sourceRow({"x"});
    const std::vector<double> before = row->toDoubleArray();

    // One dataset on both sides: nothing, silently.
    StringLocator::copyStringValues(*row, true, *src, srcStrings, *src, srcStrings);
    EXPECT_TRUE(alerts.empty());

    StringLocator twoStrings, oneString;
    twoStrings.stringLocator(mixedHeader());
    // This locator finds one attribute, as srcRelational does, but it allows one attribute instead
    // of three and has no nested locator, so an equal number of found attributes is not enough to
    // pass.
    oneString.stringLocator(mixedHeader(), Indices{1});
    StringLocator::copyStringValues(*row, true, *src, twoStrings, *dest, destStrings);
    RelationalLocator::copyRelationalValues(*row, true, *src, srcRelational, *dest, oneString);
    // No setDataset here, so the row has no source to copy from.
    const auto free = Instance::make(1.0, {1.0, 0.0, 0.0});
    StringLocator::copyStringValues(*free, *dest, srcStrings);
    RelationalLocator::copyRelationalValues(*row, *mixedHeader(), srcRelational);
    // Listed in the order of the calls above, one alert per refused copy; the last one compares
    // three source attributes with four.
    const std::vector<platform::AlertRequest> expected{
        {datamsg::kStringVariableError, "Source and Destination String Indices differ in size -!", {"Ok"}},
        {datamsg::kRelationalAttributeError, "Source and Destination indices differ in size!..", {"Ok"}},
        {datamsg::kStringVariableError, "Instance has no dataset assigned -!", {"Ok"}},
        {datamsg::kRelationalAttributeError,
         "Source data and Destination differ in number of attributes!..",
         {"Ok"}},
    };
    EXPECT_EQ(alerts.alerts(), expected);
    EXPECT_EQ(row->toDoubleArray(), before);
    EXPECT_EQ(dest->attributeIndex(1)->numValues(), 1);
}

}  // namespace
}  // namespace norvatek
