#pragma once
// The attribute-selection driver: it checks that an evaluator and a search fit together, builds the
// evaluator on the training data, runs the search (or the ranking), records the selected attributes and
// the ranking, writes a results text, optionally cross-validates the selection, and prepares a Remove
// filter that cuts datasets down to the selected attributes.
//
// The selected set lists the chosen attributes' positions and, for an evaluator that needs a class, the
// class position last, so numberAttributesSelected counts the chosen attributes only. No search takes the
// class as a candidate.
//
// Cross-validation repeats the selection on the training part of every fold and summarises how often each
// attribute was selected (subset searches) or its mean merit and rank (rankings). The folds come from the
// platform generator; `m_seed` is only reported.

#include "attributeselection/ASEvaluation.h"
#include "attributeselection/ASSearch.h"
#include "filters/Remove.h"
#include "matrix/Matrix.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class AttributeSelection_cmd {
public:
    // No evaluator, search or results; 0 folds, seed 0, ranking and cross-validation off.
    AttributeSelection_cmd() = default;
    // The working defaults: 10 folds, seed 1, the correlation-based subset evaluator (when it is
    // registered) and a greedy stepwise search, an empty results text.
    void attributeSelection();

    void setEvaluator(std::shared_ptr<ASEvaluation> evaluator) { m_ASEvaluator = std::move(evaluator); }
    const std::shared_ptr<ASEvaluation>& getEvaluator() const { return m_ASEvaluator; }
    // Ranking follows a ranking search's own setting.
    void setSearch(std::shared_ptr<ASSearch> search);
    const std::shared_ptr<ASSearch>& getSearch() const { return m_searchMethod; }
    void setFolds(long folds) { m_numFolds = folds; }
    void setRanking(bool rank) { m_doRank = rank; }
    void setXval(bool xval) { m_doXval = xval; }
    void setSeed(long seed) { m_seed = seed; }

    // Runs one selection on the data (which may get a class: its last attribute, when the evaluator needs
    // one and none is set). Refusals alert and leave the earlier selection; data without a row to measure
    // the attributes by (no rows, a class missing in every row, every row of weight 0) are refused as the
    // evaluator refuses (evaluatorRefused): nothing is ranked, selected or reported.
    void selectAttributes(const std::shared_ptr<InstancesDataset>& data);
    const std::string& toResultsString() const { return m_selectionResults; }
    // True when the last selection stopped because its evaluator refused the data (after the evaluator's
    // alert): it selected nothing and reported nothing.
    bool evaluatorRefused() const { return m_evaluatorRefused; }
    // Alert "Attribute Selection Error" and nothing before a selection.
    std::optional<std::vector<long>> selectedAttributes() const;
    long numberAttributesSelected() const;
    // Alert "Ranking error" and nothing before a ranking.
    std::optional<Matrix> rankedAttributes() const;
    std::string printSelectionResults() const;
    // Alert and nothing without a selection made with a filter.
    std::shared_ptr<InstancesDataset> reduceDimensionality(const InstancesDataset& data);
    std::shared_ptr<Instance> reduceDimensionalityInstance(const Instance& row);

    // ---- Cross-validation ---------------------------------------------------------------------------
    std::optional<std::string> CrossValidateAttributes();
    void selectAttributesCVSplit(const std::shared_ptr<InstancesDataset>& split);
    std::optional<std::string> CVResultsString();

    // ---- Entry from option strings ------------------------------------------------------------------
    // -i training file, -h help, then as selectAttributesOptionsTrain.
    std::optional<std::string> selectAttributesOptions(const std::shared_ptr<ASEvaluation>& evaluator,
                                                       std::vector<std::string> options);
    // -c class, -s search, -x folds, -n seed; the rest configures the evaluator. The results text.
    std::optional<std::string> selectAttributesOptionsTrain(const std::shared_ptr<ASEvaluation>& evaluator,
                                                            std::vector<std::string> options,
                                                            const std::shared_ptr<InstancesDataset>& train);
    // The help text of the general options and of the evaluator's and search's own.
    std::optional<std::string> makeOptionString(const ASEvaluation& evaluator, const ASSearch* search) const;

    // Read by the text-analytics panel after a selection.
    std::optional<std::vector<long>> m_selectedAttributeSet;
    std::optional<Matrix> m_attributeRanking;

private:
    // selectAttributesOptionsTrain, with refused option values let through as OptionValueError.
    std::optional<std::string> selectWithCheckedOptions(const std::shared_ptr<ASEvaluation>& evaluator,
                                                        std::vector<std::string> options,
                                                        const std::shared_ptr<InstancesDataset>& train);
    bool needsClass() const;
    // True (after one alert) when the data hold no row the evaluator can measure the attributes by.
    bool refusesRowless(const InstancesDataset& data);
    bool worksWithoutClass() const;
    bool stratifiesFolds() const;
    bool searchIsRanker() const;
    bool refusesPairing() const;
    void runSelection(const std::shared_ptr<InstancesDataset>& data);
    void writeRanking(const Matrix& ranking, long fieldWidth);
    void selectRanked();
    void selectUnranked(const std::vector<long>& attributeSet);
    std::string rankingSummary();
    std::string subsetSummary() const;

    std::shared_ptr<InstancesDataset> m_trainInstances;
    std::shared_ptr<ASEvaluation> m_ASEvaluator;
    std::shared_ptr<ASSearch> m_searchMethod;
    long m_numFolds = 0;
    std::string m_selectionResults;
    bool m_evaluatorRefused = false;
    bool m_doRank = false;
    bool m_doXval = false;
    long m_seed = 0;
    long m_numToSelect = 0;
    std::shared_ptr<ASEvaluation> m_transformer;
    std::shared_ptr<Remove> m_attributeFilter;
    std::optional<Matrix> m_rankResults;
    std::optional<std::vector<double>> m_subsetResults;
};

}  // namespace norvatek
