#pragma once
// Generates random datasets for checking algorithms: a number of rows; numbers of nominal, numeric, string,
// date and relational attributes; a class attribute of a given kind and number of classes at a given
// position (or none); optionally multi-instance data (a bag identifier, a relational attribute holding each
// row's bag, and the class).
//
// Draws come from a generator of its own, seeded with the seed at the start of every generation, so one
// seed always gives the same dataset (any seed, 0 included).

#include "data/core/InstancesDataset.h"
#include "data/options/OptionHandler.h"
#include "platform/Object.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace norvatek {

class TestInstances : public platform::Object, public OptionHandler {
public:
    static constexpr long CLASS_IS_LAST = -1;
    static constexpr long NO_CLASS = -2;
    static constexpr const char* DEFAULT_SEPARATORS = " ";

    TestInstances();
    std::string className() const override { return "TestInstances"; }

    // A new generator with this one's settings (see assign).
    std::shared_ptr<TestInstances> clone() const;
    // Takes every setting of the other generator: relation, seed, counts, class, bag settings, relational
    // formats, words and separators.
    void assign(const TestInstances& other);

    // ---- Settings ---------------------------------------------------------------------------------------
    void setRelation(std::string relation) { m_Relation = std::move(relation); }
    const std::string& getRelation() const { return m_Relation; }
    // Also takes a new value for getRandom: a draw below the seed's magnitude (0 for the seeds 0, 1, -1).
    void setSeed(std::int64_t seed);
    std::int64_t getSeed() const { return m_Seed; }
    std::int64_t getRandom() const { return m_Random; }
    void setNumInstances(long n) { m_NumInstances = n; }
    long getNumInstances() const { return m_NumInstances; }
    // Drops the relational class format.
    void setClassType(long type);
    long getClassType() const { return m_ClassType; }
    void setNumClasses(long n) { m_NumClasses = n; }
    long getNumClasses() const { return m_NumClasses; }
    // -1 last, -2 no class, else the position (0 .. getNumAttributes() - 1).
    void setClassIndex(long index) { m_ClassIndex = index; }
    long getClassIndex() const { return m_ClassIndex; }
    void setNoClass(bool noClass) { m_ClassIndex = noClass ? NO_CLASS : CLASS_IS_LAST; }
    bool getNoClass() const { return m_ClassIndex == NO_CLASS; }
    void setNumNominal(long n) { m_NumNominal = n; }
    long getNumNominal() const { return m_NumNominal; }
    void setNumNominalValues(long n) { m_NumNominalValues = n; }
    long getNumNominalValues() const { return m_NumNominalValues; }
    void setNumNumeric(long n) { m_NumNumeric = n; }
    long getNumNumeric() const { return m_NumNumeric; }
    void setNumString(long n) { m_NumString = n; }
    long getNumString() const { return m_NumString; }
    void setNumDate(long n) { m_NumDate = n; }
    long getNumDate() const { return m_NumDate; }
    // Stores the count; every relational attribute starts with no format of its own (a generated bag header).
    void setNumRelational(long n);
    long getNumRelational() const { return m_NumRelational; }
    void setNumRelationalNominal(long n) { m_NumRelationalNominal = n; }
    long getNumRelationalNominal() const { return m_NumRelationalNominal; }
    void setNumRelationalNominalValues(long n) { m_NumRelationalNominalValues = n; }
    long getNumRelationalNominalValues() const { return m_NumRelationalNominalValues; }
    void setNumRelationalNumeric(long n) { m_NumRelationalNumeric = n; }
    long getNumRelationalNumeric() const { return m_NumRelationalNumeric; }
    void setNumRelationalString(long n) { m_NumRelationalString = n; }
    long getNumRelationalString() const { return m_NumRelationalString; }
    void setNumRelationalDate(long n) { m_NumRelationalDate = n; }
    long getNumRelationalDate() const { return m_NumRelationalDate; }
    void setNumInstancesRelational(long n) { m_NumInstancesRelational = n; }
    long getNumInstancesRelational() const { return m_NumInstancesRelational; }
    void setMultiInstance(bool multiInstance) { m_MultiInstance = multiInstance; }
    bool getMultiInstance() const { return m_MultiInstance; }
    // An empty dataset with the header of the given one at the position (appended at the end), or no
    // format for nullptr.
    void setRelationalFormat(long position, const std::shared_ptr<InstancesDataset>& format);
    std::shared_ptr<InstancesDataset> getRelationalFormat(long position) const;
    void setRelationalClassFormat(const std::shared_ptr<InstancesDataset>& format);
    const std::shared_ptr<InstancesDataset>& getRelationalClassFormat() const {
        return m_RelationalClassFormat;
    }
    // Comma-separated; fewer than two words alert "At least two words must be provided!" and keep the list.
    void setWords(std::string_view words);
    std::string getWords() const { return arrayToList(m_Words); }
    void setWordSeparators(std::string separators) { m_WordSeparators = std::move(separators); }
    const std::string& getWordSeparators() const { return m_WordSeparators; }
    void setHandler(std::shared_ptr<OptionHandler> handler) { m_Handler = std::move(handler); }
    const std::shared_ptr<OptionHandler>& getHandler() const { return m_Handler; }
    const std::shared_ptr<InstancesDataset>& getData() const { return m_Data; }
    static std::vector<std::string> listToArray(std::string_view list);
    static std::string arrayToList(const std::vector<std::string>& array);
    // Attributes of all kinds, plus the class unless there is none.
    long getNumAttributes() const;

    std::vector<Option> listOptions() const override;
    // Absent or empty values take the defaults; -relational-date is not read.
    void setOptions(std::vector<std::string>& options) override;

    // ---- Generation
    // ---------------------------------------------------------------------------------------- generate(" "):
    // attribute names begin with a blank.
    std::shared_ptr<InstancesDataset> generate();
    // A new dataset, also kept as getData(); nothing after an alert (a class position outside the header).
    std::shared_ptr<InstancesDataset> generate(const std::string& namePrefix);
    // The attribute of the kind numbered index + 1 within its kind; index -1 makes the class attribute.
    // An unknown kind alerts "Attribute type '%ld' unknown!" and gives nothing.
    std::shared_ptr<AttributeProperties> generateAttribute(long index, long attType,
                                                           const std::string& namePrefix);
    double generateClassValue(InstancesDataset& data);
    double generateAttributeValue(InstancesDataset& data, long index, double classVal);

    // The settings, one per line.
    std::string toString() const;

private:
    std::uint32_t nextDraw() { return static_cast<std::uint32_t>(m_Engine() >> 32); }
    // Uniform below the bound (0 for a bound below 1).
    long drawBelow(long bound);
    std::string generateString();
    double generateDate(const AttributeProperties& attribute);
    // A generator with this one's bag counts, a nominal class and `rows` rows.
    std::shared_ptr<InstancesDataset> generateBag(long rows);
    std::shared_ptr<InstancesDataset> generateRelationalFormat();
    std::shared_ptr<InstancesDataset> generateRelationalData(const std::shared_ptr<InstancesDataset>& header);
    std::shared_ptr<InstancesDataset> generateOrdinary(const std::string& namePrefix);
    std::shared_ptr<InstancesDataset> generateMultiInstance(const std::string& namePrefix);

    std::vector<std::string> m_Words;
    std::string m_WordSeparators;
    std::string m_Relation = "Testdata";
    std::int64_t m_Seed = 1;
    std::int64_t m_Random = 0;
    long m_NumInstances = 20;
    long m_ClassType = AttributeProperties::NOMINAL;
    long m_NumClasses = 2;
    long m_ClassIndex = CLASS_IS_LAST;
    long m_NumNominal = 1;
    long m_NumNominalValues = 2;
    long m_NumNumeric = 0;
    long m_NumString = 0;
    long m_NumDate = 0;
    long m_NumRelational = 0;
    long m_NumRelationalNominal = 1;
    long m_NumRelationalNominalValues = 2;
    long m_NumRelationalNumeric = 0;
    long m_NumRelationalString = 0;
    long m_NumRelationalDate = 0;
    bool m_MultiInstance = false;
    long m_NumInstancesRelational = 10;
    std::vector<std::shared_ptr<InstancesDataset>> m_RelationalFormat;  // nullptr: no format of its own
    std::shared_ptr<InstancesDataset> m_RelationalClassFormat;
    std::shared_ptr<InstancesDataset> m_Data;
    std::shared_ptr<OptionHandler> m_Handler;
    std::mt19937_64 m_Engine;
};

}  // namespace norvatek
