#pragma once
// A test harness for density estimators: it generates small random datasets, trains copies of one
// estimator on them and logs one line per capability, ending in "yes" or "no": options, incremental and
// weighted learning, nominal and numeric attributes, several classes, the class at another position, no
// training rows, missing values, rebuilding, leaving the data unchanged, batch against incremental
// training, use of row weights, and class-conditional estimation. Two estimators count as equal when
// they give the same probabilities for the same test values.

#include "classifiers/framework/Estimator.h"
#include "data/options/OptionHandler.h"
#include "platform/Object.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace norvatek {

// Which attribute kinds a test uses (kind codes: 0 numeric, 1 nominal, 2 string, 3 date, 4 relational).
struct AttrTypes {
    bool nominal = false, numeric = false, string = false, date = false, relational = false;

    AttrTypes() = default;
    explicit AttrTypes(long kind) { attrTypes(kind); }
    void attrTypes(long kind);
    void attrTypesAttrTypes(const AttrTypes& other) { *this = other; }
    bool oneIsSet() const { return nominal || numeric || string || date || relational; }
    // The kind codes of the set flags: nominal, numeric, string, date, relational.
    std::vector<long> getVectorOfAttrTypes() const;
    // The one set kind; -1 after an alert when none or several are set.
    long getSetType() const;
};

// What kind of estimator is under test.
struct EstTypes {
    bool incremental = false, weighted = false, supervised = false;
};

// A hook that may rework every generated dataset; the base leaves it as it is.
class PostProcessor {
public:
    virtual ~PostProcessor() = default;
    virtual std::shared_ptr<InstancesDataset> process(std::shared_ptr<InstancesDataset> data) { return data; }
};

class CheckEstimator : public platform::Object, public OptionHandler {
public:
    CheckEstimator();
    std::string className() const override { return "CheckEstimator"; }

    // -D, -S, -N <num>, -W <estimator> with the estimator's options after "--".
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    void setEstimator(std::shared_ptr<Estimator> estimator) { m_Estimator = std::move(estimator); }
    const std::shared_ptr<Estimator>& getEstimator() const { return m_Estimator; }
    void setPostProcessor(std::shared_ptr<PostProcessor> processor) {
        m_PostProcessor = std::move(processor);
    }
    const std::shared_ptr<PostProcessor>& getPostProcessor() const { return m_PostProcessor; }
    // Debug mode also ends silent mode.
    void setDebug(bool debug);
    bool getDebug() const { return m_Debug; }
    void setSilent(bool silent) { m_Silent = silent; }
    bool getSilent() const { return m_Silent; }
    void setNumInstances(long n) { m_NumInstances = n; }
    long getNumInstances() const { return m_NumInstances; }
    bool hasClasspathProblems() const { return m_ClasspathProblems; }

    // Log lines (to the system log and to log()), unless silent.
    void print(const std::string& text);
    void println(const std::string& text) { print(text + "\n"); }
    void println() { print("\n"); }
    // Everything logged since the harness was made.
    const std::string& log() const { return m_Log; }

    std::shared_ptr<InstancesDataset> process(std::shared_ptr<InstancesDataset> data);
    static std::string probsToString(const std::vector<double>& probabilities);

    void doTests();

    // ---- The tests (each answers "yes"; a capability the estimator lacks answers "no") -----------------
    bool canTakeOptions();
    bool incrementalEstimator();
    bool weightedInstancesHandler();
    AttrTypes testsPerClassType(long classType, const EstTypes& estTypes);
    bool canEstimate(const AttrTypes& attrTypes, bool supervised, long classType);
    bool canHandleNClasses(const AttrTypes& attrTypes, long numClasses);
    bool canHandleClassAsNthAttribute(const AttrTypes& attrTypes, long numAtts, long attrIndex,
                                      long classType, long classIndex);
    bool canHandleZeroTraining(const AttrTypes& attrTypes, long classType);
    bool canHandleMissing(const AttrTypes& attrTypes, long classType, bool attributeMissing,
                          bool classMissing, long missingLevel);
    bool correctBuildInitialisation(const AttrTypes& attrTypes, long classType);
    bool datasetIntegrity(const AttrTypes& attrTypes, long classType, bool attributeMissing,
                          bool classMissing);
    bool incrementingEquality(const AttrTypes& attrTypes, long classType);
    bool instanceWeights(const AttrTypes& attrTypes, long classType);
    void canSplitUpClass(const AttrTypes& attrTypes, long classType);

    // ---- Support ------------------------------------------------------------------------------------------
    std::shared_ptr<InstancesDataset> makeTestDataset(long seed, long numInstances, long numAttr,
                                                      const AttrTypes& attrTypes, long numClasses,
                                                      long classType, long classIndex);
    // Makes values missing with probability level / 100.
    void addMissing(InstancesDataset& data, long level, bool attributeMissing, bool classMissing,
                    long attrIndex);
    // The whole-number range of the attribute (truncated); answers the number of present values.
    long getMinimumMaximum(const InstancesDataset& data, long attrIndex, std::vector<double>* minMax);
    std::vector<double> makeTestValueList(long numValues, const InstancesDataset& data, long attrIndex,
                                          long attrType);
    std::vector<double> makeTestValueList(long numValues, double minValue, double maxValue, long attrType);
    static std::vector<double> testWithTestValues(Estimator& estimator, const std::vector<double>& values);
    // Alerts each difference between the two datasets; false when there was one.
    bool compareDatasets(const InstancesDataset& data1, const InstancesDataset& data2);
    std::string attributeSummary(const AttrTypes& attrTypes, long classType) const;

private:
    bool runBasicTest(const AttrTypes& attrTypes, long numAtts, long attrIndex, long classType,
                      long classIndex, long missingLevel, bool attributeMissing, bool classMissing,
                      long numTrain, long numTest, long numClasses);
    std::shared_ptr<Estimator> freshCopy();
    void answer(bool yes) { println(yes ? "yes" : "no"); }

    std::shared_ptr<Estimator> m_Estimator;
    bool m_Debug = false;
    bool m_Silent = false;
    long m_NumInstances = 100;
    std::shared_ptr<PostProcessor> m_PostProcessor;
    bool m_ClasspathProblems = false;
    std::string m_Log;
};

}  // namespace norvatek
