/*
 * Supplies the option handling and the run sequence that concrete data generators build on.
 * makeData drives another generator through fixed steps: options, header, start text, examples,
 * closing text, all appended to the runner's own output string. Virtual calls lead into the
 * concrete generator, so listOptions, getOptions and className also shape the blacklist handling,
 * the help and the default relation name. The options must be set before the header is defined,
 * because an unset relation name is composed from them.
 */
#include "data/generators/DataGenerator.h"
#include "platform/TextLines.h"

#include "data/core/Utilities.h"
#include "data/options/OptionValues.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <charconv>
#include <exception>
#include <random>

namespace norvatek {
namespace {

std::string trimmed(std::string_view text) {
    return std::string(platform::trimWhiteSpace(text));
}

// The shift leaves 31 bits, so the result lies in 1 to 2^31. It cannot be 0, which getRandom takes
// to mean that nothing has been drawn yet.
std::int64_t positiveDraw() {
    return static_cast<std::int64_t>(platform::random::nextUInt64() >> 33) + 1;
}

}  // namespace

void DataGenerator::dataGenerator() {
    clearBlacklist();
    setNumExamplesAct(defaultNumExamplesAct());
    // Written directly rather than through setSeed, so m_Random is left as it was.
    m_Seed = positiveDraw();
}

std::vector<Option> DataGenerator::listOptions() const {
    return {
        Option("\tPrints this help.", "h", 1, "-h"),
        Option("\tThe name of the output file, otherwise the generated data is \tprinted to stdout.\n", "o",
               1, "-o <file>"),
        Option("\tThe name of the relation.", "r", 1, "-r <name"),
        Option("\t\tWhether to print debug informations.", "d", 0, "-d"),
        Option(platform::stringWithFormat("\tThe seed for random function (default %ld )", defaultSeed()),
               "S", 1, "-S"),
    };
}

void DataGenerator::setOptions(std::vector<std::string>& options) {
    // Every value is read before any is set: a refused value leaves the generator as it was.
    removeBlacklist(options);
    // These calls take what they recognise out of the list, which is why makeData can report the
    // remaining elements as unknown.
    const auto relation = Utilities::getOption("r", options);
    const auto output = Utilities::getOption("o", options);
    const bool debug = Utilities::getFlag("d", options);
    const auto seed = getIntegerOption("S", options, kAnyInteger.first, kAnyInteger.second).value_or(defaultSeed());
    setRelationName(relation && !relation->empty() ? Utilities::unquote(*relation) : std::string());
    if (output && !output->empty())
        setOutput(std::make_shared<std::string>(*output));
    else if (!m_Output)
        setOutput(m_DefaultOutput);
    setDebug(debug);
    setSeed(seed);
}

std::vector<std::string> DataGenerator::getOptions() const {
    std::vector<std::string> options;
    // Without this test, asking for the default name would recurse without end:
    // getRelationNameToUse calls defaultRelationName, which calls getOptions again.
    if (!m_CreatingRelationName) options.push_back("-r " + Utilities::quote(getRelationNameToUse()));
    if (getDebug()) options.emplace_back("-d");
    options.push_back(platform::stringWithFormat("-S %ld", m_Seed));
    return options;
}

std::shared_ptr<InstancesDataset> DataGenerator::defineDataFormat() {
    // The name is stored here, so later changes to single settings no longer alter it; setOptions
    // without "-r" empties it again.
    if (m_RelationName.empty()) setRelationName(defaultRelationName());
    return m_DatasetFormat;
}

std::string DataGenerator::defaultRelationName() const {
    // The flag is mutable because this const method has to switch it around getOptions. With debug
    // on and seed 1, the base class yields "DataGenerator-d_-S_1".
    m_CreatingRelationName = true;
    std::string name = className();
    const auto options = getOptions();
    m_CreatingRelationName = false;
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::string element = trimmed(options[i]);
        std::replace(element.begin(), element.end(), ' ', '_');
        name += (i > 0 ? "_" : "") + element;
    }
    return name;
}

std::string DataGenerator::getRelationNameToUse() const {
    return m_RelationName.empty() ? defaultRelationName() : m_RelationName;
}

void DataGenerator::setOutput(std::shared_ptr<std::string> output) {
    m_Output = std::move(output);
    m_DefaultOutput.reset();
}

void DataGenerator::setDatasetFormat(const std::shared_ptr<InstancesDataset>& format) {
    m_DatasetFormat = format ? InstancesDataset::createFrom(*format, 0) : nullptr;
}

std::shared_ptr<InstancesDataset> DataGenerator::getDatasetFormat() const {
    return m_DatasetFormat ? InstancesDataset::createFrom(*m_DatasetFormat, 0) : nullptr;
}

std::string DataGenerator::toStringFormat() const {
    return m_DatasetFormat ? m_DatasetFormat->toString() : "";
}

void DataGenerator::setSeed(std::int64_t seed) {
    m_Seed = seed;
    // A value of its own for each seed, so that a generator built on this one repeats itself.
    std::mt19937_64 engine(static_cast<std::uint64_t>(seed));
    // The first draw of an engine seeded with this value is mapped to 1 to 2^31 as in
    // positiveDraw, so getRandom does not replace it with a random one.
    m_Random = static_cast<std::int64_t>(engine() >> 33) + 1;
}

std::int64_t DataGenerator::getRandom() {
    if (m_Random == 0) m_Random = positiveDraw();
    return m_Random;
}

bool DataGenerator::isOnBlacklist(std::string_view name) const {
    return std::find(m_OptionBlacklist.begin(), m_OptionBlacklist.end(), name) != m_OptionBlacklist.end();
}

std::vector<std::string>& DataGenerator::removeBlacklist(std::vector<std::string>& options) const {
    // listOptions is virtual, so options added by a derived class are covered too. The number of
    // arguments decides whether a value is removed together with the name.
    for (const Option& option : listOptions()) {
        if (!isOnBlacklist(option.name())) continue;
        if (option.numArguments() > 0)
            Utilities::getOption(option.name(), options);
        else
            Utilities::getFlag(option.name(), options);
    }
    return options;
}

std::string DataGenerator::makeOptionString(const DataGenerator& generator) const {
    std::string text = "\nData Generator options:\n\n";
    for (const Option& option : generator.listOptions())
        if (!isOnBlacklist(option.name())) text += option.synopsis() + "\n" + option.description() + "\n";
    return text;
}

std::string& DataGenerator::outputText() {
    // The default string wins until setOutput has released it. The returned reference is good only
    // while this object still holds that string.
    if (m_DefaultOutput) return *m_DefaultOutput;
    if (!m_Output) m_Output = std::make_shared<std::string>();
    return *m_Output;
}

void DataGenerator::makeData(DataGenerator& generator, std::vector<std::string>& options) {
    std::string& out = outputText();
    // Help ends the run before any option is applied to the generator.
    if (Utilities::getFlag("h", options)) {
        out += makeOptionString(generator);
        return;
    }
    try {
        generator.removeBlacklist(options);
        generator.setOptions(options);
        // Leftover elements are only reported; the run goes on with the options that were
        // understood.
        std::string unknown;
        for (const auto& element : options) unknown += element;
        if (!unknown.empty()) out += "Unknown options:" + unknown + "\n";
        generator.setDatasetFormat(generator.defineDataFormat());

        out += "%% Commandline%% " + generator.className() + " " +
               Utilities::joinOptions(generator.getOptions()) + "%";
        if (const std::string start = generator.generateStart(); !start.empty())
            out += "%% Prologue%" + trimmed(start) + "%";
        // In single mode the header is written first and then one example per round, with null
        // results skipped. Otherwise the generator returns a whole dataset, whose own text is
        // written.
        if (generator.getSingleModeFlag()) {
            out += generator.toStringFormat();
            for (long i = 0; i < generator.getNumExamplesAct(); ++i)
                if (const auto example = generator.generateExample()) out += example->toString();
        } else if (const auto examples = generator.generateExamples()) {
            out += examples->toString();
        }
        if (const std::string finished = generator.generateFinished(); !finished.empty())
            out += "%% Epilogue%" + finished + "%";
        if (generator.defaultOutput()) out += *generator.defaultOutput();
    } catch (const std::exception& failure) {
        // What was written before the failure stays in the output; the message and the help follow
        // it.
        out += std::string(failure.what()) + "\n" + makeOptionString(generator);
    }
}

std::string DataGenerator::runDataGenerator(DataGenerator& generator, std::vector<std::string>& options) {
    // A separate runner collects the text, so the generator's own output string is not the one
    // returned. Its blacklist is empty, so the help shows all of the generator's options.
    DataGenerator runner;
    runner.makeData(generator, options);
    return runner.outputText();
}

}  // namespace norvatek
