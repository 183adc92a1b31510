/*
 * Exercises the generators' option handling, the random value tied to the seed, the help text and
 * a complete run. Options travel as a list of strings from which the reading calls take what they
 * recognise. A run writes the command line, prologue, data and epilogue as one text, and a small
 * generator defined here supplies a body for it.
 */
#include "data/generators/ClassificationGenerator.h"
#include "data/core/Utilities.h"

#include <gtest/gtest.h>

namespace norvatek {
namespace {

using Strings = std::vector<std::string>;

// A generator with a body: two rows of one numeric attribute, a prologue and an epilogue.
class CountingGenerator : public ClassificationGenerator {
public:
    std::string className() const override { return "CountingGenerator"; }
    std::shared_ptr<InstancesDataset> defineDataFormat() override {
        // The base result is dropped; the header returned is the one-attribute one made next.
        ClassificationGenerator::defineDataFormat();
        return InstancesDataset::create(getRelationNameToUse(), {AttributeProperties::numeric("x")});
    }
    std::shared_ptr<InstancesDataset> generateExamples() override {
        auto data = getDatasetFormat();
        for (double x : {1.5, 2.0}) data->addOwned(Instance::make(1.0, {x}));
        return data;
    }
    // The line breaks and indent are there to be stripped: the run must show "started" directly
    // between percent signs.
    std::string generateStart() override { return "\n  started\n"; }
    std::string generateFinished() override { return "done"; }
};

TEST(DataGenerator, OptionsWithDefaultsAndTheirRelationName) {
    ClassificationGenerator generator;
    EXPECT_EQ(generator.getNumExamples(), 0);
    generator.classificationGenerator();
    EXPECT_EQ(generator.getNumExamples(), 100);

    Strings none;
    // The 7 proves that reading an empty option list restores the default of 100 instead of
    // keeping the earlier value.
    generator.setNumExamples(7);
    generator.setOptions(none);
    EXPECT_EQ(generator.getRelationName(), "");
    EXPECT_EQ(generator.getSeed(), 1);
    EXPECT_EQ(generator.getNumExamples(), 100);
    EXPECT_FALSE(generator.defaultOutput());
    EXPECT_TRUE(generator.getOutput());
    // The name is the class name followed by the options with blanks turned into underscores: "-S
    // 1 -n 100" becomes "-S_1_-n_100".
    EXPECT_EQ(generator.defaultRelationName(), "ClassificationGenerator-S_1_-n_100");
    generator.setDebug(true);
    EXPECT_EQ(generator.defaultRelationName(), "ClassificationGenerator-d_-S_1_-n_100");

    DataGenerator plain;
    Strings options{"-r 'my data'", "-S 5", "-o out.zorid"};
    plain.setOptions(options);
    EXPECT_TRUE(options.empty());
    EXPECT_EQ(plain.getRelationName(), "my data");
    EXPECT_EQ(*plain.getOutput(), "out.zorid");
    // "-o" is not listed again, and the name is quoted because of its blank; "sample" below goes
    // without quotes.
    EXPECT_EQ(plain.getOptions(), (Strings{"-r " + Utilities::quote("my data"), "-S 5"}));
    plain.setRelationName("sample");
    EXPECT_EQ(plain.getOptions(), (Strings{"-r sample", "-S 5"}));
}

TEST(DataGenerator, SeedAndRandomValue) {
    DataGenerator generator;
    const auto first = generator.getRandom();
    EXPECT_NE(first, 0);
    // Asking again gives the same value: it changes with the seed, not with each call.
    EXPECT_EQ(generator.getRandom(), first);
    generator.setSeed(0);
    const auto fromZero = generator.getRandom();
    generator.setSeed(5);
    EXPECT_NE(generator.getRandom(), fromZero);
    generator.setSeed(0);
    EXPECT_EQ(generator.getRandom(), fromZero);
}

TEST(DataGenerator, HelpTextHonoursTheRunnersBlacklist) {
    ClassificationGenerator generator;
    DataGenerator runner;
    Strings help{"-h"};
    runner.makeData(generator, help);
    // The help lands in the default output of the runner, not of the generator it describes.
    const std::string& text = *runner.defaultOutput();
    EXPECT_TRUE(text.starts_with("\nData Generator options:\n\n-h\n\tPrints this help.\n-o <file>\n"));
    EXPECT_TRUE(text.ends_with("-n <num>\n\tThe number of examples to generate (default 100 )\n"));
    EXPECT_NE(text.find("-d\n\t\tWhether to print debug informations.\n"), std::string::npos);

    DataGenerator strict;
    // The generator still offers "-d"; the blacklist of the object building the text is what hides
    // it.
    strict.addToBlacklist("d");
    EXPECT_EQ(strict.makeOptionString(generator).find("-d\n"), std::string::npos);
}

TEST(DataGenerator, RunnerWritesTheCommandLineAndReportsUnknownOptions) {
    ClassificationGenerator generator;
    generator.addToBlacklist("d");
    Strings options{"-d", "-x 5", "-S 3"};
    const std::string text = DataGenerator::runDataGenerator(generator, options);
    EXPECT_FALSE(generator.getDebug());  // "-d" was removed before the options were read
    EXPECT_TRUE(text.starts_with("Unknown options:-x 5\n%% Commandline%% ClassificationGenerator "));
    EXPECT_NE(text.find(Utilities::joinOptions(generator.getOptions())), std::string::npos);
    // No "-r" was given, so the run names the relation itself, after the seed has been read as 3.
    EXPECT_EQ(generator.getRelationName(), "ClassificationGenerator-S_3_-n_100");

    CountingGenerator counting;
    Strings none;
    const std::string data = DataGenerator::runDataGenerator(counting, none);
    EXPECT_NE(data.find("%% Prologue%started%"), std::string::npos);
    EXPECT_NE(data.find("@data\n1.5\n2"), std::string::npos);
    EXPECT_TRUE(data.ends_with("%% Epilogue%done%"));
}

}  // namespace
}  // namespace norvatek
