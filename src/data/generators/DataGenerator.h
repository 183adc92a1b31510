#pragma once
// The framework of the artificial-data generators: option handling (relation name, seed, output, debug
// mode), the relation name built from the options, an option blacklist, and the runner makeData that
// writes a generator's data as commented native-format text. The generation itself (generateStart,
// generateExamples, generateExample, generateFinished) belongs to concrete generators; the base produces
// nothing.

#include "data/core/InstancesDataset.h"
#include "data/options/OptionHandler.h"
#include "platform/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class DataGenerator : public platform::Object, public OptionHandler {
public:
    DataGenerator() = default;
    std::string className() const override { return "DataGenerator"; }
    // The second set-up step: an empty blacklist, no actual examples, a seed drawn at random.
    void dataGenerator();

    std::vector<Option> listOptions() const override;
    // Reads "-r <name>", "-o <name>", "-d" and "-S <seed>" (after removing blacklisted options). Always
    // sets a seed (1 by default) and an output (the default output text when none is given).
    void setOptions(std::vector<std::string>& options) override;
    // "-r <quoted relation name>" (left out while the default relation name is being built), "-d" in debug
    // mode, "-S <seed>".
    std::vector<std::string> getOptions() const override;

    // ---- Generation, supplied by concrete generators ----------------------------------------------------
    // Sets the default relation name when none is set; the header of the data to generate.
    virtual std::shared_ptr<InstancesDataset> defineDataFormat();
    virtual std::shared_ptr<Instance> generateExample() { return nullptr; }
    virtual std::shared_ptr<InstancesDataset> generateExamples() { return nullptr; }
    virtual std::string generateStart() { return {}; }
    virtual std::string generateFinished() { return {}; }
    // false: examples are made all at once.
    virtual bool getSingleModeFlag() const { return false; }

    // ---- Settings ---------------------------------------------------------------------------------------
    void setDebug(bool debug) { m_Debug = debug; }
    bool getDebug() const { return m_Debug; }
    void setRelationName(std::string name) { m_RelationName = std::move(name); }
    const std::string& getRelationName() const { return m_RelationName; }
    // The class name followed by the option elements (blanks as "_", joined by "_"), without "-r".
    std::string defaultRelationName() const;
    std::string getRelationNameToUse() const;
    static long defaultNumExamplesAct() { return 0; }
    void setNumExamplesAct(long n) { m_NumExamplesAct = n; }
    long getNumExamplesAct() const { return m_NumExamplesAct; }
    // Stores the output and gives up the default output text.
    void setOutput(std::shared_ptr<std::string> output);
    const std::shared_ptr<std::string>& getOutput() const { return m_Output; }
    const std::shared_ptr<std::string>& defaultOutput() const { return m_DefaultOutput; }
    // Keeps an empty dataset with the header (nothing for nullptr).
    void setDatasetFormat(const std::shared_ptr<InstancesDataset>& format);
    // A new empty dataset with the kept header, or nothing.
    std::shared_ptr<InstancesDataset> getDatasetFormat() const;
    // The native-format text of the kept header, empty without one.
    std::string toStringFormat() const;
    static std::int64_t defaultSeed() { return 1; }
    // Also takes a new value for getRandom, derived from the seed.
    void setSeed(std::int64_t seed);
    std::int64_t getSeed() const { return m_Seed; }
    // Drawn once when none is set yet.
    std::int64_t getRandom();
    void setRandom(std::int64_t random) { m_Random = random; }

    void clearBlacklist() { m_OptionBlacklist.clear(); }
    void addToBlacklist(std::string name) { m_OptionBlacklist.push_back(std::move(name)); }
    bool isOnBlacklist(std::string_view name) const;
    // Removes the elements of the listed options that are on the blacklist; returns the array.
    std::vector<std::string>& removeBlacklist(std::vector<std::string>& options) const;

    // The help text: the synopsis and description of each of the generator's options not on this
    // generator's blacklist.
    std::string makeOptionString(const DataGenerator& generator) const;
    // Runs the generator with the options and appends everything it writes to this generator's default
    // output text (or to its output once the default one is given up).
    void makeData(DataGenerator& generator, std::vector<std::string>& options);
    // makeData by a new runner; returns the text it wrote.
    static std::string runDataGenerator(DataGenerator& generator, std::vector<std::string>& options);

    static std::string debugTipText() { return "Whether the generator is run in debug mode or not."; }
    static std::string relationNameTipText() {
        return "The relation name of the generated data (if empty, a generic one will be supplied).";
    }
    static std::string numExamplesActTipText() { return "The actual number of examples to generate."; }
    static std::string outputTipText() { return "The output writer to use for printing the generated data."; }
    static std::string formatTipText() { return "The data format to use."; }
    static std::string seedTipText() { return "The seed value for the random number generator."; }
    static std::string randomTipText() { return "The random number generator to use."; }

private:
    std::string& outputText();

    bool m_Debug = false;
    std::shared_ptr<InstancesDataset> m_DatasetFormat;
    std::string m_RelationName;
    long m_NumExamplesAct = 0;
    std::shared_ptr<std::string> m_DefaultOutput = std::make_shared<std::string>();
    std::shared_ptr<std::string> m_Output;
    std::int64_t m_Seed = 0;
    std::int64_t m_Random = 0;
    mutable bool m_CreatingRelationName = false;
    std::vector<std::string> m_OptionBlacklist;
};

}  // namespace norvatek
