/*
 * Checks the datasets that a TestInstances generator builds from its settings. A test sets how
 * many attributes of each kind it wants, and where needed the class, the seed or the sizes, then
 * calls generate() and examines the header and rows. Since the values are random, the checks go by
 * labels, ranges and formulas, or compare two generators, instead of listing expected rows.
 * Settings that cannot be used show up as alerts and an empty result.
 */
#include "data/Messages.h"
#include "data/generators/TestInstances.h"
#include "platform/Alert.h"
#include "platform/DateFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace norvatek {
namespace {

using Strings = std::vector<std::string>;

// Keeps the header's order, so comparing with a list also checks where each attribute stands. The
// blank at the start of most expected names belongs to the name.
Strings names(const InstancesDataset& data) {
    Strings out;
    for (const auto& a : data.enumerateAttributes()) out.push_back(a->name());
    return out;
}

TEST(TestInstances, DefaultsGiveOneNominalAttributeAndANominalClass) {
    TestInstances generator;
    const auto data = generator.generate();
    ASSERT_TRUE(data);
    EXPECT_EQ(data, generator.getData());
    EXPECT_EQ(data->relationName(), "Testdata");
    EXPECT_EQ(names(*data), (Strings{" Nominal1", " Class"}));
    EXPECT_EQ(*data->attributeIndex(0)->enumerateValues(), (Strings{"att1val1", "att1val2"}));
    EXPECT_EQ(*data->attributeIndex(1)->enumerateValues(), (Strings{"class1", "class2"}));
    // With no class position set, the class comes last, here index 1 of two attributes.
    EXPECT_EQ(data->classIndex(), 1);
    EXPECT_EQ(data->numInstances(), 20);
    std::set<double> values;
    for (const auto& row : data->enumerateInstances()) {
        values.insert(row->valueIndex(0));
        EXPECT_TRUE(row->classValue() == 0.0 || row->classValue() == 1.0);
    }
    // Both labels have to turn up among the twenty rows, so a generator stuck on one value fails
    // here.
    EXPECT_EQ(values, (std::set<double>{0.0, 1.0}));
}

TEST(TestInstances, KindsCountsAndClassPositionFollowTheSettings) {
    // The zone is the process's default and affects how dates are written as text, so it is fixed
    // before any are generated and set again at the end for the tests that follow.
    platform::setDefaultTimeZone("UTC");
    TestInstances generator;
    generator.setNumNominal(2);
    generator.setNumNumeric(1);
    generator.setNumDate(1);
    generator.setNumString(1);
    generator.setWords("a,b,c");
    generator.setWordSeparators(" -");
    generator.setNumInstances(30);
    generator.setClassIndex(0);
    // Two nominal, one numeric, one date and one string attribute make five; the class is the
    // sixth.
    EXPECT_EQ(generator.getNumAttributes(), 6);
    const auto data = generator.generate();
    ASSERT_TRUE(data);
    EXPECT_EQ(names(*data), (Strings{" Class", " Nominal1", " Nominal2", " Numeric1", " String1", " Date1"}));
    EXPECT_EQ(data->classIndex(), 0);
    EXPECT_EQ(data->attributeIndex(5)->getDateFormat(), "yyyy-MM-dd");
    EXPECT_EQ(data->numInstances(), 30);
    // With two class labels, the values can only be -0.5 and 3.5.
    for (const auto& row : data->enumerateInstances()) {
        // A numeric value is four times the class value less a half.
        EXPECT_EQ(row->valueIndex(3), 4.0 * row->classValue() - 0.5);
        const std::string text = *row->stringValueIndex(4);
        ASSERT_EQ(text.size(), 6u) << text;  // a blank, then three one-letter words with two separators
        EXPECT_EQ(text[0], ' ');
        for (std::size_t i : {1u, 3u, 5u}) EXPECT_NE(std::string("abc").find(text[i]), std::string::npos);
        for (std::size_t i : {2u, 4u}) EXPECT_TRUE(text[i] == ' ' || text[i] == '-');
        const std::string date = *row->stringValueIndex(5);
        // Text in the form yyyy-MM-dd sorts as the dates do, so plain string comparison is enough
        // for the range.
        EXPECT_TRUE(date >= "2000-01-01" && date <= "2099-01-01" && date.ends_with("-01-01")) << date;
    }
    platform::setDefaultTimeZone("");
}

TEST(TestInstances, OneSeedGivesOneDatasetAndZeroIsASeedLikeAnyOther) {
    for (std::int64_t seed : {0L, 1L, 42L}) {
        TestInstances a, b;
        a.setSeed(seed);
        b.setSeed(seed);
        for (TestInstances* g : {&a, &b}) {
            g->setNumNumeric(2);
            g->setClassType(AttributeProperties::NUMERIC);
        }
        EXPECT_EQ(a.generate()->toString(), b.generate()->toString()) << seed;
        // Here a generates a second time while b still holds its first dataset. They match only
        // because generate() starts its random numbers again from the seed on each call.
        EXPECT_EQ(a.generate()->toString(), b.getData()->toString()) << seed;
        EXPECT_GE(a.getRandom(), 0);
        // The number stays below the seed, so 42 allows 0 to 41. Seed 0 would leave an empty range
        // and is bounded by 1 instead, which allows only 0.
        EXPECT_LT(a.getRandom(), std::max<std::int64_t>(seed, 1));
    }
    TestInstances c, d;
    c.setSeed(7);
    d.setSeed(8);
    c.setNumNumeric(1);
    d.setNumNumeric(1);
    // Without a class the numeric values are drawn freely instead of following the label, so two
    // seeds show in the numbers themselves.
    c.setNoClass(true);
    d.setNoClass(true);
    EXPECT_NE(c.generate()->toString(), d.generate()->toString());
}

TEST(TestInstances, NoClassLeavesTheClassOutAndDrawsTheNumbersFreely) {
    TestInstances generator;
    generator.setNoClass(true);
    generator.setNumNumeric(1);
    const auto data = generator.generate();
    ASSERT_TRUE(data);
    EXPECT_EQ(names(*data), (Strings{" Nominal1", " Numeric1"}));
    EXPECT_EQ(data->classIndex(), -1);
    for (const auto& row : data->enumerateInstances()) {
        // Undoes the formula of four times the draw less a half: 3.5 gives back 1. The draw must
        // be a whole number from 0 up to, but not including, 2 to the power of 32.
        const double x = (row->valueIndex(1) + 0.5) / 4.0;
        EXPECT_EQ(x, std::floor(x));
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 4294967296.0);
    }
}

TEST(TestInstances, OptionsAndWordAlerts) {
    platform::RecordingAlerts alerts;
    TestInstances generator;
    // Each string holds an option with its value. setOptions() removes the ones it takes from the
    // list, so what remains afterwards is what it did not recognise.
    Strings options{"-relation R", "-seed 0",    "-num-instances 3",   "-class-type 0",
                    "-nominal 2",  "-numeric 1", "-relational-date 4", "-multi-instance"};
    generator.setOptions(options);
    EXPECT_TRUE(alerts.empty());  // no "-words": no words, and nothing to complain about
    EXPECT_EQ(options, Strings{"-relational-date 4"});
    EXPECT_EQ(generator.getRelation(), "R");
    EXPECT_EQ(generator.getSeed(), 0);
    EXPECT_EQ(generator.getNumInstances(), 3);
    EXPECT_EQ(generator.getClassType(), 0);
    EXPECT_EQ(generator.getNumAttributes(), 4);
    EXPECT_TRUE(generator.getMultiInstance());

    generator.setWords("x,y");
    // A single word is refused with an alert, and the earlier list stays in force.
    generator.setWords("single");
    EXPECT_EQ(alerts.alerts(),
              (std::vector<platform::AlertRequest>{
                  {datamsg::kEstimatorError, "At least two words must be provided!", {"Ok"}}}));
    EXPECT_EQ(generator.getWords(), "x,y");

    generator.setClassType(9);
    alerts.clear();
    // The class type 9 set above is stored as it is; the complaint comes when an attribute of that
    // type is to be made.
    EXPECT_FALSE(generator.generateAttribute(-1, 9, " "));
    EXPECT_TRUE(alerts.contains(datamsg::kEstimatorError, "Attribute type '9' unknown!"));

    // A class position outside the header is refused rather than written past the attribute list.
    generator.setClassType(AttributeProperties::NOMINAL);
    // The class type is valid again by now, so the refusal can only be about the position.
    generator.setClassIndex(99);
    alerts.clear();
    EXPECT_FALSE(generator.generate());
    EXPECT_TRUE(alerts.contains(datamsg::kErrorInTheData, "Invalid class index: 99"));
    generator.setClassType(9);

    const std::string text = generator.toString();
    EXPECT_TRUE(text.starts_with("Relation: R\nSeed: 0\n# Instances: 3\nClassType: 9\n"));
    EXPECT_NE(text.find("  - # Instances: 10\nMulti-Instance: 1\nWords: x,y\nWord separators: \n"),
              std::string::npos);
    EXPECT_EQ(generator.listOptions().size(), 22u);
}

TEST(TestInstances, RelationalAttributesHoldGeneratedBags) {
    TestInstances generator;
    generator.setNumRelational(1);
    // This count applies to the header inside the bag, which has one nominal attribute by default;
    // the outer header gets no numeric attribute from it.
    generator.setNumRelationalNumeric(1);
    generator.setNumInstancesRelational(4);
    generator.setNumInstances(5);
    const auto data = generator.generate();
    ASSERT_TRUE(data);
    EXPECT_EQ(names(*data), (Strings{" Nominal1", " Relational1", " Class"}));
    const auto& relational = data->attributeIndex(1);
    EXPECT_EQ(names(*relational->relation()), (Strings{" Nominal1", " Numeric1"}));
    for (const auto& row : data->enumerateInstances()) {
        // Each of the five rows carries a bag of its own, whose size of 4 is set apart from the
        // number of rows.
        const auto bag = row->relationalValueIndex(1);
        ASSERT_TRUE(bag);
        EXPECT_EQ(bag->numInstances(), 4);
    }
}

TEST(TestInstances, MultiInstanceDataHasABagPerRow) {
    platform::RecordingAlerts alerts;
    TestInstances generator;
    // No relational attribute is asked for, yet this setting alone puts one between the nominal
    // attribute and the class.
    generator.setMultiInstance(true);
    const auto data = generator.generate();
    ASSERT_TRUE(data);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(names(*data), (Strings{" Nominal1", " Relational1", " Class"}));
    EXPECT_EQ(data->numInstances(), 20);
    EXPECT_EQ(data->classIndex(), 2);
    for (const auto& row : data->enumerateInstances()) {
        const auto bag = row->relationalValueIndex(1);
        ASSERT_TRUE(bag);
        // Ten is the default bag size, independent of the twenty outer rows. The attribute inside
        // the bag is named with a prefix here, unlike in the relational test above.
        EXPECT_EQ(bag->numInstances(), 10);
        EXPECT_EQ(names(*bag), Strings{"bagAtt_Nominal1"});
    }
}

}  // namespace
}  // namespace norvatek
