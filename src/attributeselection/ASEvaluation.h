#pragma once
// The evaluators of attribute selection: an evaluator is built on training data and then scores whole
// subsets of attributes (evaluateSubset) or single attributes (evaluateAttribute), or transforms the data
// into another space. What an evaluator can do is answered by its capability predicates, not by its place
// in the class tree: callers that pair evaluators with searches ask the predicates.
//
// A subset is one flag per attribute of the data, indexed by attribute position; an attribute set is a
// list of 0-based attribute positions.
//
// Copies are made through the keyed archive: the base writes the capability-check flag ("Capabilities")
// and the evaluator's own option list ("Options"), so a copy carries every setting of its original.

#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/options/OptionHandler.h"
#include "platform/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class ASEvaluation : public platform::Codable, public OptionHandler {
public:
    // ---- Capabilities (the bases answer no to all) ---------------------------------------------------
    // Scores whole subsets through evaluateSubset.
    virtual bool getSubsetEvaluator() const { return false; }
    // Scores single attributes through evaluateAttribute.
    virtual bool getAttributeEvaluator() const { return false; }
    // Replaces the data by transformed data (transformedHeader, convertInstance).
    virtual bool getAttributeTransformer() const { return false; }
    // Works without a class attribute.
    virtual bool getUnsupervisedAttributeEvaluator() const { return false; }

    // ---- Building and scoring -------------------------------------------------------------------------
    // Builds the evaluator from scratch on the data (the default does nothing).
    virtual void buildEvaluator(const InstancesDataset& /*data*/) {}
    // Merit of a subset, larger is better. Subset evaluators must allow concurrent calls on a built
    // evaluator (a parallel search calls it from several threads at once).
    virtual double evaluateSubset(const std::vector<bool>& /*subset*/) { return 0.0; }
    // Merit of one attribute, larger is better.
    virtual double evaluateAttribute(long /*attribute*/) { return 0.0; }
    // True when the last build was refused after its alert (data the evaluator cannot use: a class of another
    // kind, values beyond the range of its sums): it then has no merits, and a selection that asked for them
    // stops there and reports nothing.
    bool buildFailed() const { return m_BuildFailed; }
    // Lets the evaluator adjust the search's result (the default returns it unchanged).
    virtual std::vector<long> postProcess(std::vector<long> attributeSet) { return attributeSet; }
    // Text describing the built evaluator (empty when there is nothing to say).
    virtual std::string toString() const { return {}; }

    // ---- Transformers -----------------------------------------------------------------------------------
    virtual std::shared_ptr<InstancesDataset> transformedHeader() { return nullptr; }
    virtual std::shared_ptr<InstancesDataset> transformedData(const InstancesDataset& /*data*/) {
        return nullptr;
    }
    virtual std::shared_ptr<Instance> convertInstance(const Instance& /*instance*/) { return nullptr; }

    void setDoNotCheckCapabilities(bool doNotCheck) { m_DoNotCheckCapabilities = doNotCheck; }
    bool getDoNotCheckCapabilities() const { return m_DoNotCheckCapabilities; }

    virtual std::string globalInfo() const { return {}; }

    // A new evaluator of the named class with the options applied (left-overs are reported); alert
    // "Class Error" and nothing when no evaluator has that name.
    static std::shared_ptr<ASEvaluation> forName(std::string_view className,
                                                 std::vector<std::string> options);
    // `num` independent copies made through the keyed archive (none for num <= 0); alert "Evaluator Error" /
    // "No model classifier set" and nothing without a model.
    static std::optional<std::vector<std::shared_ptr<ASEvaluation>>> makeCopies(const ASEvaluation* model,
                                                                                long num);

    std::string className() const override { return "ASEvaluation"; }
    // Keys "Capabilities" and "Options".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    void setBuildFailed(bool failed) { m_BuildFailed = failed; }
    // What an evaluator that measures attributes against a nominal class asks first: true when the data has
    // one; otherwise the build is refused after the alert naming the evaluator.
    bool takesNominalClass(const InstancesDataset& data);
    // What every evaluator asks of the attributes besides the class: true when each is numeric (a date too) or
    // nominal; otherwise the build is refused after an alert naming the evaluator and the first other one. A
    // string or relational attribute holds positions in its list: measured as a number, a column of row labels
    // ranked first or was listed as selected at a merit of 0.
    bool takesAttributeKinds(const InstancesDataset& data);
    // The rows an evaluator is built on: the data itself, or, when some rows weigh 0, a copy without them. A
    // row of weight 0 counts as a row removed: its values moved the merits (correlations, cut points, counts
    // and components took it whatever its weight). The copy lives with the evaluator.
    const InstancesDataset& rowsToEvaluate(const InstancesDataset& data);

private:
    bool m_DoNotCheckCapabilities = false;
    bool m_BuildFailed = false;
    std::shared_ptr<InstancesDataset> m_RowsToEvaluate;
};

// Names of the evaluator kinds; the concrete classes say what they are through the predicates.
class SubsetEvaluator : public ASEvaluation {
public:
    std::string className() const override { return "SubsetEvaluator"; }
};

class AttributeEvaluator : public ASEvaluation {
public:
    std::string className() const override { return "AttributeEvaluator"; }
};

class UnsupervisedAttributeEvaluator : public AttributeEvaluator {
public:
    std::string className() const override { return "UnsupervisedAttributeEvaluator"; }
};

class AttributeTransformer : public UnsupervisedAttributeEvaluator {
public:
    std::string className() const override { return "AttributeTransformer"; }
};

class UnsupervisedSubsetEvaluator : public ASEvaluation {
public:
    std::string className() const override { return "UnsupervisedSubsetEvaluator"; }
    virtual long getNumClusters() const { return 0; }
};

// The positions of the subset's members, ascending.
std::vector<long> attributeList(const std::vector<bool>& group);

}  // namespace norvatek
