#pragma once
// A supervised batch filter that keeps the attributes an attribute selection picks on the first batch:
// an evaluator and a search run through the selection driver, and every row is reduced to the selected
// attributes (the class last, as the driver lists it). With a transforming evaluator the rows come from the
// transformed space. Settings travel through the keyed archive as the filter's option list.

#include "attributeselection/ASEvaluation.h"
#include "attributeselection/ASSearch.h"
#include "attributeselection/AttributeSelection_cmd.h"
#include "filters/Filter.h"

namespace norvatek {

class AttributeSelection : public Filter {
public:
    // No driver, evaluator or search until setOptions (or resetOptions).
    AttributeSelection() = default;
    // A new driver, the correlation-based subset evaluator and best-first search, no selection.
    void resetOptions();

    void setEvaluator(std::shared_ptr<ASEvaluation> evaluator) { m_ASEvaluator = std::move(evaluator); }
    const std::shared_ptr<ASEvaluation>& getEvaluator() const { return m_ASEvaluator; }
    void setSearch(std::shared_ptr<ASSearch> search) { m_ASSearch = std::move(search); }
    const std::shared_ptr<ASSearch>& getSearch() const { return m_ASSearch; }
    const std::optional<std::vector<long>>& selectedAttributes() const { return m_SelectedAttributes; }

    bool input(const Instance& instance) override;
    bool batchFinished() override;

    std::string globalInfo() const override {
        return "A supervised attribute filter that can be used to select attributes. It is very flexible and "
               "allows various search and evaluation methods to be combined.";
    }
    std::string evaluatorTipText() const {
        return "Determines how attributes/attribute subsets are evaluated.";
    }
    std::string searchTipText() const { return "Determines the search method."; }

    // -S, -E, then the evaluator's and the search's own options.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    std::string className() const override { return "AttributeSelection"; }
    // Key "Options" (the evaluator's and the search's class names and options), then those of Filter.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void buildOutputFormat();
    void convertInstance(const Instance& instance);

    std::shared_ptr<AttributeSelection_cmd> m_trainSelector;
    std::shared_ptr<ASEvaluation> m_ASEvaluator;
    std::shared_ptr<ASSearch> m_ASSearch;
    std::optional<std::vector<long>> m_SelectedAttributes;
    bool m_hasClass = true;
};

}  // namespace norvatek
