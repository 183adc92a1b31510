/*
 * Builds small datasets in memory and checks how headers, rows and text respond to edits, copies,
 * merges and archiving. Most dataset tests start from a fresh three-row fixture, so changes in one
 * test cannot reach another. A recurring theme is attribute lists shared between datasets: an edit
 * through one must leave the other's names, labels and positions as they were. Refused operations
 * are checked twice over, by the recorded alert text and by the dataset staying unchanged. A
 * recorder therefore has to exist before the call whose alert is looked up.
 */
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "data/core/QueueAdditions.h"
#include "platform/Alert.h"
#include "platform/KeyedArchive.h"
#include "platform/Random.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using V = std::vector<double>;

// Nominal cells hold the position of a label, so {0, 30, 0} reads sunny, 30, no. NAN marks a
// missing cell, which leaves the third row without an outlook. Tests rely on these details: the
// second row weighs 2, and the class is the last column.
std::shared_ptr<InstancesDataset> weather() {
    auto ds =
        InstancesDataset::create("weather", {Attr::nominal("outlook", {"sunny", "rainy"}),
                                             Attr::numeric("temp"), Attr::nominal("play", {"no", "yes"})});
    ds->add(*Instance::make(1, {0, 30, 0}));
    ds->add(*Instance::make(2, {1, 18.5, 1}));
    ds->add(*Instance::make(1, {NAN, 21, 1}));
    ds->setClassIndex(2);
    return ds;
}

// Keeps the order of the attributes, so comparing the result checks positions as well as names.
std::vector<std::string> names(const InstancesDataset& ds) {
    std::vector<std::string> out;
    for (const auto& a : ds.enumerateAttributes()) out.push_back(a->name());
    return out;
}

TEST(Dataset, ConstructionAndSharedHeader) {
    InstancesDataset bare;
    // A default-constructed dataset starts with class index 0, while create() starts at -1,
    // meaning no class.
    EXPECT_EQ(bare.classIndex(), 0);
    auto src = weather();
    EXPECT_EQ(InstancesDataset::create("x", {})->classIndex(), -1);
    EXPECT_EQ(src->instance(0)->dataset(), src.get());
    EXPECT_EQ(src->attributeName("temp")->index(), 1);
    EXPECT_EQ(src->attributeName("none"), nullptr);

    InstancesDataset full;
    full.instances(*src);
    EXPECT_EQ(full.numInstances(), 3);
    EXPECT_EQ(full.classIndex(), 2);
    EXPECT_EQ(full.instance(1)->dataset(), &full);
    EXPECT_NE(full.instance(1), src->instance(1));
    // The rows were copied, but the attribute list is the very one the source holds.
    EXPECT_EQ(full.m_AttributesList(), src->m_AttributesList());

    // Header changes on a dataset that shares the list leave the source untouched.
    auto empty = InstancesDataset::createFrom(*src);
    // Inserting at 0 moves the class from 2 to 3 here. The source must still report temp at 1,
    // both by position and by name.
    empty->insertAttributeAt(*Attr::numeric("wind"), 0);
    EXPECT_EQ(names(*empty), (std::vector<std::string>{"wind", "outlook", "temp", "play"}));
    EXPECT_EQ(names(*src), (std::vector<std::string>{"outlook", "temp", "play"}));
    EXPECT_EQ(src->attributeIndex(1)->index(), 1);
    EXPECT_EQ(src->attributeName("temp")->index(), 1);
    EXPECT_EQ(empty->classIndex(), 3);

    platform::RecordingAlerts alerts;
    InstancesDataset part;
    // The arguments are the first row and the number of rows, so 1, 2 takes source rows 1 and 2,
    // and row 0 of the part holds 18.5.
    part.instances(*src, 1, 2);
    EXPECT_EQ(part.numInstances(), 2);
    EXPECT_EQ(part.instance(0)->valueIndex(1), 18.5);
    InstancesDataset bad;
    // Two rows from position 2 would end at 4, past the three available. The whole request is
    // refused, not cut down to the one row that exists.
    bad.instances(*src, 2, 2);
    EXPECT_TRUE(alerts.contains("Error in the data", "Parameters first and/or toCopy out of range"));
    EXPECT_EQ(bad.numInstances(), 0);

    auto copied = src->copy();
    EXPECT_NE(copied->m_AttributesList(), src->m_AttributesList());
    EXPECT_EQ(copied->instance(0)->dataset(), copied.get());
    // The text is taken first because the source is gone by the time of the comparison.
    const std::string text = src->toString();
    src.reset();  // the copy's rows must not name the freed source
    EXPECT_EQ(copied->toString(), text);
}

TEST(Dataset, RowsOfAnotherLengthAreRefused) {
    auto ds = weather();
    platform::RecordingAlerts alerts;
    // Both ways of adding a row, by reference and by handing over ownership, apply the same length
    // check, so the count stays at three.
    ds->add(*Instance::make(1, {0, 1}));
    ds->addOwned(Instance::make(1, {0, 1, 1, 4}));
    EXPECT_EQ(ds->numInstances(), 3);
    EXPECT_TRUE(alerts.contains("Instance Error", "The row holds 2 values but the dataset has 3 attributes"));
    EXPECT_TRUE(alerts.contains("Instance Error", "The row holds 4 values but the dataset has 3 attributes"));
}

TEST(Dataset, ClassAttribute) {
    auto ds = weather();
    EXPECT_EQ(ds->classAttribute()->name(), "play");
    EXPECT_EQ(ds->numClasses(), 2);
    platform::RecordingAlerts alerts;
    // With three attributes the valid positions are 0 to 2. A refused index keeps the earlier
    // class instead of clearing it.
    ds->setClassIndex(3);
    EXPECT_TRUE(alerts.contains("Error in the data", "Invalid class index: 3"));
    EXPECT_EQ(ds->classIndex(), 2);
    // Unlike 3, the value -1 is accepted and removes the class: the attribute is then null and the
    // class count 0, with an alert for the negative index.
    ds->setClassIndex(-1);
    EXPECT_EQ(ds->classAttribute(), nullptr);
    EXPECT_EQ(ds->numClasses(), 0);
    EXPECT_TRUE(alerts.contains("Error in the data", "Class index is negative (not set)!"));
    ds->setClassIndex(1);
    EXPECT_EQ(ds->numClasses(), 1);  // numeric class
}

TEST(Dataset, InsertDeleteReplaceRename) {
    auto ds = weather();
    platform::RecordingAlerts alerts;
    ds->insertAttributeAt(*Attr::numeric("temp"), 0);
    EXPECT_TRUE(alerts.contains("Error in the data", "Attribute name  temp  already present at position 1"));
    // Position 5 is refused, but a position equal to the number of attributes is valid and
    // appends, as the insertion at 3 below shows.
    ds->insertAttributeAt(*Attr::numeric("w"), 5);
    EXPECT_TRUE(alerts.contains("Error in the data", "Index out range!"));
    EXPECT_EQ(ds->numAttributes(), 3);

    ds->insertAttributeAt(*Attr::numeric("last"), 3);  // appends; class index stays
    EXPECT_EQ(ds->classIndex(), 2);
    EXPECT_EQ(ds->instance(0)->numAttributes(), 4);
    // Rows already present grow with the header, and their new cell is missing.
    EXPECT_TRUE(ds->instance(0)->isMissing(3));
    EXPECT_EQ(ds->instance(0)->dataset(), ds.get());

    // Position 2 is the class, so this deletion is refused. Deleting position 0 then works and
    // moves the class from 2 to 1; each row loses its first value too, so 18.5 moves from cell 1
    // to cell 0.
    ds->deleteAttributeAt(2);
    EXPECT_TRUE(alerts.contains("Error updating data", "Can't delete class attribute"));
    ds->deleteAttributeAt(0);
    EXPECT_EQ(names(*ds), (std::vector<std::string>{"temp", "play", "last"}));
    EXPECT_EQ(ds->classIndex(), 1);
    EXPECT_EQ(ds->instance(1)->toDoubleArray().size(), 3u);
    EXPECT_EQ(ds->instance(1)->valueIndex(0), 18.5);
    EXPECT_EQ(ds->attributeName("last")->index(), 2);

    ds->replaceAttributeAt(*Attr::numeric("play"), 0);
    EXPECT_TRUE(alerts.contains("Error in the data", "Attribute name  play  already present at position 1"));
    ds->replaceAttributeAt(*Attr::numeric("temp"), 0);  // same name, same place: allowed
    // Replacing an attribute clears its column even when name and type are the same, so the 18.5
    // seen above is now missing.
    EXPECT_TRUE(ds->instance(1)->isMissing(0));
    ds->replaceAttributeAt(*Attr::numeric("t"), 7);
    EXPECT_TRUE(alerts.contains("Error in the data", "index is negative  out of range"));

    // Renaming an attribute to the name it already has raises no alert, hence the comparison of
    // counts before and after.
    const auto before = alerts.count();
    ds->renameAttributeIndex(0, "temp");
    EXPECT_EQ(alerts.count(), before);
    ds->renameAttributeIndex(0, "last");
    EXPECT_TRUE(
        alerts.contains("Attribute not replaced", "Attribute name  last  already present at position 2"));
    ds->renameAttributeIndex(0, "celsius");
    EXPECT_EQ(ds->attributeName("celsius")->index(), 0);
    EXPECT_EQ(ds->attributeName("temp"), nullptr);

    // Made before the label is renamed, so that both datasets hold the same attributes at that
    // moment. The rename must reach only the dataset it was called on.
    auto sharer = InstancesDataset::createFrom(*ds);
    ds->renameAttributeValueAttribute(*ds->attributeIndex(1), "yes", "oui");
    EXPECT_EQ(ds->attributeIndex(1)->value(1), "oui");
    EXPECT_EQ(sharer->attributeIndex(1)->value(1), "yes");
    ds->renameAttributeValueAttribute(*ds->attributeIndex(1), "maybe", "x");
    EXPECT_TRUE(alerts.contains("Error in the data", "maybe not found"));
}

TEST(Dataset, DeleteAttributeTypeSkipsTheClass) {
    auto ds = InstancesDataset::create(
        "s", {Attr::string("a"), Attr::numeric("n"), Attr::string("b"), Attr::string("c")});
    // The class is itself a string attribute. The others, at 0 and 3, go; one of them stood before
    // the class, so its index drops from 2 to 1. No alert may appear, which shows the class is
    // passed over rather than tried and refused.
    ds->setClassIndex(2);
    platform::RecordingAlerts alerts;
    ds->deleteStringAttributes();
    EXPECT_EQ(names(*ds), (std::vector<std::string>{"n", "b"}));
    EXPECT_EQ(ds->classIndex(), 1);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(ds->checkForStringAttributes());
}

TEST(Dataset, RowsAndMissingValues) {
    auto ds = weather();
    EXPECT_EQ(InstancesDataset::create("e", {})->lastInstance(), nullptr);
    // Only the third row lacks an outlook, so two rows remain.
    ds->deleteWithMissingIndex(0);
    EXPECT_EQ(ds->numInstances(), 2);
    auto all = weather();
    for (const auto& row : all->enumerateInstances()) row->setMissing(1);
    all->deleteWithMissingIndex(1);
    EXPECT_EQ(all->numInstances(), 0);  // every row was missing there

    auto rows = weather();
    rows->addPlaceholder();
    // Compacting drops the placeholder and keeps the three real rows.
    rows->compactify();
    EXPECT_EQ(rows->numInstances(), 3);
    const auto removed = rows->remove(0);
    EXPECT_EQ(removed->valueIndex(1), 30.0);
    EXPECT_EQ(rows->numInstances(), 2);
    EXPECT_FALSE(rows->checkInstance(*Instance::make(1, {2, 1, 0})));  // label position = number of labels
    // A missing class value passes the check, and so does a negative number in a numeric column
    // without bounds.
    EXPECT_TRUE(rows->checkInstance(*Instance::make(1, {1, -5, NAN})));
    EXPECT_FALSE(rows->checkInstance(*Instance::make(1, {1, 1})));
}

TEST(Dataset, HeaderComparison) {
    auto a = weather();
    auto b = weather();
    EXPECT_TRUE(a->equalHeaders(*b));
    // Equal content is not enough for this comparison: two datasets built separately fail it,
    // while one created from the other passes.
    EXPECT_FALSE(a->equalHeadersNull(*b));
    EXPECT_TRUE(a->equalHeadersNull(*InstancesDataset::createFrom(*a)));
    b->setClassIndex(-1);
    // The message counts positions from one, so class index 2 appears as 3 and an unset class, -1,
    // as 0.
    EXPECT_EQ(a->equalHeadersMsg(*b), "Class index differ:  3 != 0");
    // Restores the class so that the renamed attribute is the only difference left to report.
    b->setClassIndex(2);
    b->renameAttributeIndex(1, "t");
    EXPECT_EQ(a->equalHeadersMsg(*b), "Variables differ at position 2:\nNames differ: temp!= t");
}

TEST(Dataset, MergeKeepsTheSecondDatasetsPositions) {
    auto first = weather();
    auto second = InstancesDataset::create("extra", {Attr::numeric("humidity")});
    for (double h : {80.0, 65.0, 70.0}) second->add(*Instance::make(1, {h}));
    // Rows are joined pairwise and the second dataset's columns follow the first's, which puts
    // humidity at 3. The class of the first is not carried over. Row 1 weighs 2 in the first
    // dataset and 1 in the second; the merged row weighs 1.
    auto merged = InstancesDataset::mergeInstances(*first, *second);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->relationName(), "weather_extra");
    EXPECT_EQ(merged->classIndex(), -1);
    EXPECT_EQ(merged->attributeName("humidity")->index(), 3);
    EXPECT_EQ(second->attributeIndex(0)->index(), 0);
    EXPECT_EQ(second->attributeName("humidity")->index(), 0);
    EXPECT_EQ(merged->instance(1)->valueIndex(3), 65.0);
    EXPECT_EQ(merged->instance(1)->weight(), 1.0);

    platform::RecordingAlerts alerts;
    // Leaves two rows against three, and a merge without a partner for each row gives null.
    second->deleteRow(0);
    EXPECT_EQ(InstancesDataset::mergeInstances(*first, *second), nullptr);
    EXPECT_TRUE(alerts.contains("Instance DataSet Problem", "Instance sets must be of the same size"));
}

TEST(Dataset, StringFreeStructure) {
    auto ds = InstancesDataset::create("t", {Attr::string("text"), Attr::numeric("n")});
    // The text is stored in the attribute, not in a row. The structure therefore needs a string
    // attribute of its own with no values, while the numeric one can stay the same object in both.
    ds->attributeIndex(0)->addStringValue("hello");
    ds->setClassIndex(1);
    auto structure = ds->stringFreeStructure();
    EXPECT_EQ(structure->attributeIndex(0)->numValues(), 0);
    EXPECT_EQ(ds->attributeIndex(0)->numValues(), 1);
    EXPECT_EQ(structure->attributeIndex(1), ds->attributeIndex(1));
    EXPECT_EQ(structure->classIndex(), 1);
    EXPECT_EQ(structure->numInstances(), 0);
}

TEST(Dataset, NativeText) {
    auto ds = InstancesDataset::create("iris", {Attr::numeric("a"), Attr::nominal("b", {"x", "y"})});
    ds->add(*Instance::make(1, {1.5, 0}));
    ds->add(*Instance::make(1, {2, NAN}));
    EXPECT_EQ(ds->toString(), "@dataset iris\n\n@variable a numeric\n@variable b {x,y}\n\n@data\n1.5,x\n2,?");
    EXPECT_EQ(Attr::date("d")->toString(), "@variable d date yyyy-MM-dd'T'HH:mm:ss");
    EXPECT_EQ(Attr::nominal("my name", {"a b", "c"})->toString(), "@variable \"my name\" {\"a b\",c}");
}

TEST(Dataset, ArchiveRoundTripKeepsEveryField) {
    // Registration comes before the archive calls below.
    registerDataClasses();
    auto ds = InstancesDataset::create("archived", {});
    Attr bounded;
    bounded.attributeMetadata("x", Json{{"note", "n"}});
    // The round bracket makes the lower bound open and the square one makes the upper bound
    // closed. Values such as 0.1 and 0.7 have no exact binary form, so the exact comparisons later
    // fail if archiving loses any digits.
    bounded.setNumericRange("(0.1,0.7]");
    bounded.setWeight(0.1);
    ds->insertAttributeAt(bounded, 0);
    ds->insertAttributeAt(*Attr::nominal("c", {"a", "b"}), 1);
    ds->insertAttributeAt(*Attr::date("d", "yyyy-MM-dd"), 2);
    ds->insertAttributeAt(*Attr::string("s"), 3);
    ds->attributeIndex(3)->addStringValue("é text");
    ds->add(*Instance::make(0.1, {0.3, 1, 86400, 0}));
    ds->add(*Instance::make(2, {NAN, NAN, NAN, NAN}));
    ds->setClassIndex(1);

    const auto copy = platform::copyByArchiving(*ds);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->relationName(), "archived");
    EXPECT_EQ(copy->classIndex(), 1);
    EXPECT_TRUE(copy->equalHeaders(*ds));
    EXPECT_EQ(copy->toString(), ds->toString());
    const auto& x = *copy->attributeName("x");
    EXPECT_EQ(x.weight(), 0.1);
    EXPECT_EQ(x.getLowerNumericBound(), 0.1);
    EXPECT_TRUE(x.lowerNumericBoundIsOpen());
    EXPECT_EQ(x.getUpperNumericBound(), 0.7);
    EXPECT_FALSE(x.upperNumericBoundIsOpen());
    EXPECT_EQ((*x.getMetadata())["note"], "n");
    EXPECT_EQ(copy->attributeName("d")->getDateFormat(), "yyyy-MM-dd");
    EXPECT_EQ(copy->attributeName("s")->indexOfValue("é text"), 0);
    ASSERT_EQ(copy->numInstances(), 2);
    EXPECT_EQ(copy->instance(0)->weight(), 0.1);
    EXPECT_EQ(copy->instance(0)->valueIndex(0), 0.3);
    EXPECT_EQ(copy->instance(0)->dataset(), copy.get());
    EXPECT_TRUE(copy->instance(1)->isMissing(2));
    EXPECT_EQ(copy->attributeName("c")->index(), 1);

    // A row archived alone comes back attached to its dataset.
    const auto row = platform::copyByArchiving(*ds->instance(0));
    ASSERT_TRUE(row && row->dataset());
    EXPECT_EQ(row->dataset()->relationName(), "archived");
    // The cell holds only the number 1; turning it into "b" needs the labels of the restored
    // dataset.
    EXPECT_EQ(row->stringValueIndex(1), "b");

    // An unbounded attribute keeps its infinite bounds.
    const auto open = platform::copyByArchiving(*Attr::numeric("free"));
    EXPECT_EQ(open->getLowerNumericBound(), -INFINITY);
    EXPECT_EQ(open->getUpperNumericBound(), INFINITY);
}

TEST(QueueAdditionsData, VectorsAndRows) {
    platform::random::seed(5);
    auto ds = InstancesDataset::create(
        "v", {Attr::numeric("a"), Attr::nominal("c", {"p", "q"}), Attr::date("d"), Attr::string("s")});
    V centre;
    QueueAdditions::AlgVectorData(centre, *ds);
    // Only the numeric and the date column take part, so four attributes give two values. With no
    // such column, as in the next case, the vector keeps what it held.
    ASSERT_EQ(centre.size(), 2u);
    for (double v : centre) EXPECT_TRUE(v >= 0 && v < 1);
    V none{1};
    QueueAdditions::AlgVectorData(none, *InstancesDataset::create("n", {Attr::string("s")}));
    EXPECT_EQ(none, V{1});

    // The values fill the numeric and date columns in order: 4 goes to column 0 and 5 to column 2.
    // The nominal cell gets one of its two labels, the string cell is missing, and the row belongs
    // to no dataset.
    auto row = QueueAdditions::getAsInstance(V{4, 5}, *ds);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->valueIndex(0), 4);
    EXPECT_EQ(row->valueIndex(2), 5);
    EXPECT_TRUE(row->valueIndex(1) == 0 || row->valueIndex(1) == 1);
    EXPECT_TRUE(row->isMissing(3));
    EXPECT_EQ(row->dataset(), nullptr);
    platform::RecordingAlerts alerts;
    EXPECT_EQ(QueueAdditions::getAsInstance(V{4}, *ds), nullptr);
    EXPECT_TRUE(alerts.contains("Vector/Array as instance error", "Datatypes are not compatible"));
    EXPECT_EQ(QueueAdditions::getAsInstance(V{}, *ds), nullptr);

    // Reading the row back through the dataset skips the nominal and string cells and returns the
    // two values that went in.
    ds->add(*row);
    V values;
    QueueAdditions::AlgVectorInstance(values, *ds->instance(0));
    EXPECT_EQ(values, (V{4, 5}));
}

}  // namespace
}  // namespace norvatek
