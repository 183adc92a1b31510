/*
 * Checks a data row: who owns its values, how positions are guarded, how text maps to stored
 * numbers, and how the row is written out. A row holds only doubles, with NaN for a missing value;
 * labels and texts live in the attributes of its dataset, so the text calls need a row that
 * belongs to one. Misuse does not throw in these tests: the call raises an alert, returns an empty
 * or NaN result and leaves the row as it was, which is why many tests check both the alert and the
 * values.
 */
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <random>

namespace norvatek {
namespace {

using Attr = AttributeProperties;
using V = std::vector<double>;

// The row reads 1.5, "b" (label 1 of c) and text 0 of s, although s holds no texts yet; the first
// text added takes that position. No class is set, which the class tests rely on.
std::shared_ptr<InstancesDataset> smallDataset() {
    auto ds = InstancesDataset::create(
        "small", {Attr::numeric("x"), Attr::nominal("c", {"a", "b"}), Attr::string("s")});
    ds->add(*Instance::make(1, {1.5, 1, 0}));
    return ds;
}

// Rows made together borrow their values from one block: a write goes there, while a copy, a move and a
// change of length take values of their own and leave the block alone.
TEST(Instance, RowsInABlockWriteThereAndOwnWhatTheyCopy) {
    // The rows only point into this vector, so it is declared before them, to be destroyed after
    // them, and must not be resized while they borrow from it.
    V block{1, 2, 3, 4, 5, 6};
    Instance first;
    Instance second;
    first.instanceInBlock(1, std::span<double>(block).first(3));
    second.instanceInBlock(0.5, std::span<double>(block).subspan(3));
    EXPECT_EQ(second.toDoubleArray(), (V{4, 5, 6}));
    EXPECT_EQ(second.weight(), 0.5);

    first.setValue(1, 20);
    EXPECT_EQ(block, (V{1, 20, 3, 4, 5, 6}));
    auto copy = first.copy();
    copy->setValue(0, 10);
    Instance moved = std::move(second);
    moved.setValue(0, 40);
    EXPECT_EQ(block, (V{1, 20, 3, 4, 5, 6}));
    EXPECT_EQ(copy->toDoubleArray(), (V{10, 20, 3}));
    EXPECT_EQ(moved.toDoubleArray(), (V{40, 5, 6}));

    // The insertion gives the row values of its own: 1, missing, 20, 3. The write of 0 therefore
    // misses the block, and deleting position 0 twice leaves 20, 3.
    first.insertAttributeAt(1);
    first.setValue(0, 0);
    EXPECT_EQ(block, (V{1, 20, 3, 4, 5, 6}));
    EXPECT_TRUE(first.isMissing(1));
    EXPECT_EQ(first.valueIndex(2), 20);
    first.deleteAttributeAt(0);
    first.deleteAttributeAt(0);
    EXPECT_EQ(first.toDoubleArray(), (V{20, 3}));
}

TEST(Instance, PositionsOutsideTheRowAreRefused) {
    auto ds = smallDataset();
    auto row = ds->instance(0);
    const auto detached = Attr::numeric("not yet added");  // position -1
    // The row has three values, so 3 is the first position past its end. The read and both writes
    // each raise one alert, hence three per position.
    for (long position : {-1L, 3L, 1000000L}) {
        platform::RecordingAlerts alerts;
        EXPECT_TRUE(std::isnan(row->valueIndex(position))) << position;
        row->setValue(position, 7);
        row->setMissing(position);
        EXPECT_EQ(alerts.count(), 3u) << position;
    }
    platform::RecordingAlerts alerts;
    row->setValueAttribute(*detached, 9);
    EXPECT_TRUE(alerts.contains("Instance Error", "Attribute position -1 is outside the row of 3 values"));
    EXPECT_EQ(row->toDoubleArray(), (V{1.5, 1, 0}));
}

TEST(Instance, ConstructionCopiesAndMerges) {
    Instance bare;
    EXPECT_EQ(bare.numAttributes(), 0);
    EXPECT_EQ(bare.weight(), 0.0);
    Instance three;
    three.instanceAttribute(3);
    EXPECT_EQ(three.weight(), 1.0);
    EXPECT_TRUE(three.isMissing(0) && three.isMissing(2));

    auto ds = smallDataset();
    const auto& held = ds->instance(0);
    EXPECT_EQ(held->dataset(), ds.get());
    Instance free;
    free.instance(*held);
    EXPECT_EQ(free.dataset(), nullptr);
    EXPECT_EQ(free.toDoubleArray(), held->toDoubleArray());
    EXPECT_EQ(held->copy()->dataset(), ds.get());

    // The values are appended in order, but the left row's weight of 3 is not kept.
    const auto merged = Instance::make(3, {1, 2})->mergeInstance(*Instance::make(1, {5}));
    EXPECT_EQ(merged->toDoubleArray(), (V{1, 2, 5}));
    EXPECT_EQ(merged->weight(), 1.0);
    EXPECT_EQ(merged->dataset(), nullptr);
}

TEST(Instance, TextValuesThroughAttributes) {
    auto ds = smallDataset();
    auto& row = *ds->instance(0);
    platform::RecordingAlerts alerts;
    row.setValueIndex(1, "b");
    EXPECT_EQ(row.valueIndex(1), 1.0);
    // Moves the value from 1 to 0 first, so that the check after the refused "c" shows the last
    // good value surviving. A nominal attribute does not grow: it still has two labels.
    row.setValueIndex(1, "a");
    row.setValueIndex(1, "c");
    EXPECT_TRUE(alerts.contains("Instance Error", "Value not defined for given nominal attribute!"));
    EXPECT_EQ(row.valueIndex(1), 0.0);
    EXPECT_EQ(ds->attributeIndex(1)->numValues(), 2);
    row.setValueIndex(2, "new text");
    EXPECT_EQ(row.valueIndex(2), 0.0);
    // Unlike a label, an unknown text is added to the attribute. The row already held 0 before
    // "new text", so it is this second text, stored as 1, that proves the write.
    row.setValueIndex(2, "other");
    EXPECT_EQ(row.valueIndex(2), 1.0);
    EXPECT_EQ(ds->attributeIndex(2)->value(1), "other");
    row.setValueIndex(0, "x");
    EXPECT_TRUE(alerts.contains("Instance Error", "Attribute neither nominal nor string!"));

    EXPECT_EQ(row.stringValueIndex(1), "a");
    EXPECT_EQ(row.stringValueIndex(2), "other");
    EXPECT_FALSE(row.stringValueIndex(0).has_value());
    EXPECT_TRUE(alerts.contains("Instance Error", "Attribute isn't nominal, string or date!"));
    row.setMissing(0);
    // Missing is decided before the attribute's type: the numeric column that was refused above
    // now gives "?".
    EXPECT_EQ(row.stringValueIndex(0), "?");

    Instance free = *Instance::make(1, {1});
    alerts.clear();
    EXPECT_EQ(free.attribute(0), nullptr);
    EXPECT_FALSE(free.stringValueIndex(0).has_value());
    EXPECT_EQ(alerts.count(), 2u);
    EXPECT_EQ(alerts.last().informativeText, "Instance doesn't have access to a dataset!");
}

TEST(Instance, MissingValuesAndClass) {
    auto ds = smallDataset();
    auto& row = *ds->instance(0);
    platform::RecordingAlerts alerts;
    // These three calls must come before setClassIndex, as they test a dataset without a class.
    EXPECT_TRUE(std::isnan(row.classValue()));
    EXPECT_TRUE(alerts.contains("Instance Error", "Class Value is not set!"));
    row.setClassValue(1);
    EXPECT_TRUE(
        alerts.contains("Record Error", "Unable to set the value of the dependent/classification variable!"));
    row.setClassMissing();
    EXPECT_TRUE(alerts.contains(
        "Record Error", "Dependent Variable is Missing! Dependent/Classification Variable cannot be set!"));

    ds->setClassIndex(1);
    // The text is read as a number, not looked up among the labels of c.
    row.setClassValueString("2.5");
    EXPECT_EQ(row.valueIndex(1), 2.5);
    row.setClassMissing();
    EXPECT_TRUE(row.classIsMissing());
    EXPECT_FALSE(row.hasMissingValue());  // only the class value is missing
    row.setMissing(0);
    EXPECT_TRUE(row.hasMissingValue());

    Instance r = *Instance::make(1, {1, NAN, 3});
    // Only the NaN takes its replacement, 8; the 7 and 9 are ignored. The array must still have
    // one entry per value.
    r.replaceMissingValues(V{7, 8, 9});
    EXPECT_EQ(r.toDoubleArray(), (V{1, 8, 3}));
    r.replaceMissingValues(V{1});
    EXPECT_TRUE(alerts.contains("Instance Error", "Unequal number of attributes"));
}

TEST(Instance, InsertAndDeleteValues) {
    platform::RecordingAlerts alerts;
    Instance r = *Instance::make(1, {1, 2});
    // With two values, positions 0 to 2 can be inserted at, 2 meaning the end. Deleting allows
    // only existing positions, so 3 is refused below even when the row has three values.
    r.insertAttributeAt(3);
    r.insertAttributeAt(-1);
    EXPECT_EQ(alerts.count(), 2u);
    EXPECT_EQ(alerts.last().informativeText, "Can't insert attribute: index out of a range!");
    r.forceInsertAttributeAt(3);
    EXPECT_EQ(r.numAttributes(), 2);
    r.insertAttributeAt(2);
    EXPECT_EQ(r.numAttributes(), 3);
    EXPECT_TRUE(r.isMissing(2));
    r.forceDeleteAttributeAt(-1);
    r.forceDeleteAttributeAt(3);
    EXPECT_EQ(r.numAttributes(), 3);
    r.deleteAttributeAt(0);
    EXPECT_EQ(r.valueIndex(0), 2.0);

    // A row inside a dataset must keep one value per attribute, so its length cannot be changed
    // through the row alone.
    auto ds = smallDataset();
    ds->instance(0)->deleteAttributeAt(0);
    EXPECT_TRUE(alerts.contains("Instance Error", "Instance has access to a dataset!"));
    EXPECT_EQ(ds->instance(0)->numAttributes(), 3);
}

TEST(Instance, HeaderMessageComparesTheRowsDataset) {
    auto ds = smallDataset();
    EXPECT_FALSE(ds->instance(0)->equalHeadersMsg(*ds).has_value());
    auto other = InstancesDataset::create("o", {Attr::numeric("x")});
    EXPECT_EQ(ds->instance(0)->equalHeadersMsg(*other), "Different number of attributes: 3 != 1");
    Instance free;
    EXPECT_EQ(free.equalHeadersMsg(*other), "Class index differ: 1 != 0");
}

TEST(Instance, RowText) {
    auto ds = smallDataset();
    auto& row = *ds->instance(0);
    row.setValueIndex(2, "two words");
    // The second value is written as its label, and the text is quoted because it holds a space. A
    // weight of 1 is left out; any weight shown follows in braces.
    EXPECT_EQ(row.toString(), "1.5,b,\"two words\"");
    row.setWeight(0.5);
    EXPECT_EQ(row.toString(), "1.5,b,\"two words\",{,0.5}");
    EXPECT_EQ(row.toStringNoWeight(), "1.5,b,\"two words\"");
    // Values the six-decimal text cannot hold are written in full, so that a saved file reads back exactly.
    EXPECT_EQ(Instance::make(1, {1.0 / 3, NAN})->toString(), "0.3333333333333333,?");
    // With six decimals 4e-7 would round to zero, so it takes the general form, while 0.125 fits.
    EXPECT_EQ(Instance::make(1, {0.125, 4e-7})->toString(), "0.125,4e-07");
}

// Every number's text reads back to the same double, and it is the six-decimal text whenever that one
// does (the general formatter's shortest text otherwise): checked over values of every scale, rounded to
// every number of decimals, and near the edges where the writer changes its way of writing (powers of ten,
// 1e9, a millionth).
TEST(Instance, NumberTextReadsBackAndKeepsTheSixDecimalText) {
    std::vector<double> values = {0.1,  -0.1, 0.5,     1e-6,       9.999995e-7, 0.0000005, 999999999.9999995,
                                  1e9,  -1e9, 1e9 - 1, 123456789., 1e8,         1e15,      1e20,
                                  1e-4, 1e-5, 2.5e-7,  0.9999995,  9.9999995,   1.0000005, 0.1 + 0.2};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (int i = 0; i < 200000; ++i) {
        // Scales run from 1e-12 to 1e11. Each raw value is also added rounded to 0 to 8 decimals,
        // giving numbers on both sides of the six-decimal limit.
        const double scale = std::pow(10.0, (i % 24) - 12);
        const double raw = unit(random) * scale;
        values.push_back(raw);
        const double decimals = std::pow(10.0, i % 9);
        values.push_back(std::round(raw * decimals) / decimals);
    }
    for (double v : values) {
        const std::string text = Instance::make(1, {v})->toString();
        double back = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
        // The whole text must be consumed, or a number followed by stray characters would pass.
        ASSERT_TRUE(read.ec == std::errc() && read.ptr == text.data() + text.size() && back == v)
            << "value " << v << " written as " << text;
        const std::string six = Utilities::doubleToString(v, 6);
        double sixBack = 0;
        std::from_chars(six.data(), six.data() + six.size(), sixBack);
        // Comparing values is not enough, since -0.0 equals 0.0: rounding -0.3 to no decimals
        // gives -0.0, and a text that drops the sign does not count as reading back.
        if (sixBack == v && std::signbit(sixBack) == std::signbit(v)) {
            ASSERT_EQ(text, six) << "value " << v;
        } else {
            // Otherwise it is the general formatter's shortest text.
            ASSERT_EQ(text, fmt::format("{}", v)) << "value " << v;
        }
    }
}

}  // namespace
}  // namespace norvatek
