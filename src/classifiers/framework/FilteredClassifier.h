#pragma once
// Meta classifiers that run a base classifier on data passed through a filter. The filter is set up on
// the training data only; every later row goes through the same filter, row by row.
//
// - FilteredClassifier sets the filter up on the training data (-F, default supervised discretization;
//   -W, default 0-R).
// - FilteredClassifierUpdateable also learns row by row, with an updateable base classifier.
// - AggregateableFilteredClassifier uses a pre-constructed filter whose output format is fixed beforehand
//   (set directly, or read from a keyed archive named by -load-filter), so classifiers trained on different
//   chunks of data see the same filtered header and can be merged into one.
// - AggregateableFilteredClassifierUpdateable also learns row by row.

#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/SingleClassifierEnhancer.h"
#include "classifiers/framework/UpdateableClassifier.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Filter;

class FilteredClassifier : public SingleClassifierEnhancer {
public:
    // A supervised discretization filter and a base classifier that predicts nothing until one is set.
    FilteredClassifier();
    std::string className() const override { return "FilteredClassifier"; }
    static std::string globalInfo();
    std::string defaultClassifierString() const override { return "ZeroR"; }
    virtual std::string defaultFilterString() const { return "DiscretizeSupervised"; }

    void setFilter(std::shared_ptr<Filter> filter) { m_Filter = std::move(filter); }
    const std::shared_ptr<Filter>& getFilter() const { return m_Filter; }
    static std::string filterTipText() { return "The filter to be used."; }
    // The filter's class name and options.
    std::string getFilterSpec() const;

    // Rows with a missing class are left out; the caller's data is not changed.
    void buildClassifier(const InstancesDataset& data) override;
    // One row through the filter; nothing when the filter withholds it (an alert unless it may drop rows).
    std::shared_ptr<Instance> filterInstance(const Instance& instance);
    // The base classifier's distribution of the filtered row; a withheld row gives no prediction: zeros,
    // or a missing value for a numeric class.
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;

    // The base classifier's graph and partition, when it gives them.
    long graphType() const;
    std::optional<std::string> graph() const;
    void generatePartition(const InstancesDataset& data);
    std::optional<std::vector<double>> getMembershipValues(const Instance& instance);
    long numElements() const;

    std::optional<std::string> toString() const override;
    std::vector<Option> listOptions() const override;
    // The base classifier's options (-W, "--"), then -F (its filter and options).
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keyed archive: the base keys, "Filter", "FilteredInstances".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    std::shared_ptr<Filter> m_Filter;
    std::shared_ptr<InstancesDataset> m_FilteredInstances;
};

class FilteredClassifierUpdateable : public FilteredClassifier, public UpdateableClassifier {
public:
    // An incremental naive Bayes learner (when one is registered) and a filter that passes rows unchanged.
    FilteredClassifierUpdateable();
    std::string className() const override { return "FilteredClassifierUpdateable"; }
    static std::string globalInfo();
    std::string defaultClassifierString() const override { return "NaiveBayesUpdateable"; }
    // Only a classifier that learns row by row is taken.
    void setClassifier(std::shared_ptr<AbstractClassifier> classifier) override;
    void updateClassifier(const Instance& instance) override;
};

class AggregateableFilteredClassifier : public SingleClassifierEnhancer, public Aggregateable {
public:
    // A naive Bayes base learner (when one is registered).
    AggregateableFilteredClassifier();
    std::string className() const override { return "AggregateableFilteredClassifier"; }

    void setPathToPreConstructedFilter(std::string path) { m_pathToFilter = std::move(path); }
    const std::string& getPathToPreConstructedFilter() const { return m_pathToFilter; }
    // Takes a pre-constructed filter that is constructed; anything else is refused with an alert.
    void setPreConstructedFilter(std::shared_ptr<platform::Object> filter);
    const std::shared_ptr<Filter>& getPreConstructedFilter() const { return m_preConstructedFilter; }
    // Reads the filter of the path's keyed archive.
    void loadFilter();

    void buildClassifier(const InstancesDataset& data) override;
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    // Adds the other classifier's base classifier into this one's (same kind, aggregateable).
    AggregateableFilteredClassifier* aggregateClassifier(const AggregateableFilteredClassifier& other);
    // The same through the ability interface; false (after the alert) when nothing was merged.
    bool aggregate(const platform::Object& other) override;
    void finalizeAggregation() override;
    std::string getFilterSpec() const;

    std::optional<std::string> toString() const override;
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keyed archive: the base keys, "PreConstructedFilter", "PathToFilter", "FilteredInstances".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    virtual const char* modelName() const { return "AggregateableFilterdClassifier"; }
    virtual const char* unbuiltText() const { return "AggregateableFilteredClassifier: No model built yet"; }

    std::shared_ptr<Filter> m_preConstructedFilter;
    std::string m_pathToFilter;
    std::shared_ptr<InstancesDataset> m_filteredInstances;
};

class AggregateableFilteredClassifierUpdateable : public AggregateableFilteredClassifier,
                                                  public UpdateableClassifier {
public:
    AggregateableFilteredClassifierUpdateable();
    std::string className() const override { return "AggregateableFilteredClassifierUpdateable"; }
    void setClassifier(std::shared_ptr<AbstractClassifier> classifier) override;
    void updateClassifier(const Instance& instance) override;

protected:
    const char* modelName() const override { return "AggregateableFilterdClassifierUpdateable"; }
    const char* unbuiltText() const override {
        return "AggregateableFilteredClassifierUpdateable: No model built yet";
    }
};

}  // namespace norvatek
