#pragma once
// Greedy stepwise search through attribute subsets: from no attributes, all attributes or a start set it
// adds (forwards) or removes (backwards) the one attribute that gives the best subset, and stops when no
// single step keeps the merit from falling. The order of the steps doubles as a ranking: asked for one, it
// goes on from where it stopped until no attribute is left to add or remove.
//
// The class attribute is never a candidate. With two or more execution slots the candidates of a step are
// evaluated in parallel and compared afterwards in ascending attribute order, so the result does not depend
// on the number of slots.

#include "attributeselection/ASSearch.h"
#include "data/options/Range.h"

namespace norvatek {

class GreedyStepwise : public ASSearch {
public:
    GreedyStepwise();

    bool getRankedOutput() const override { return true; }
    bool getStartSetHandler() const override { return true; }

    std::optional<std::vector<long>> search(const std::shared_ptr<ASEvaluation>& evaluator,
                                            const InstancesDataset* data) override;
    std::optional<Matrix> rankedAttributes() override;
    long getCalculatedNumToSelect() override;
    std::string toString() const override;
    // Clears the search state only; options stay.
    void resetOptions();

    void setSearchBackwards(bool backward) {
        m_backward = backward;
        if (backward) setGenerateRanking(false);
    }
    bool getSearchBackwards() const { return m_backward; }
    void setConservativeForwardSelection(bool conservative) { m_conservativeSelection = conservative; }
    bool getConservativeForwardSelection() const { return m_conservativeSelection; }
    void setStartSet(std::string_view startSet) { m_startRange.setRanges(startSet); }
    std::string getStartSet() const { return m_startRange.getRanges(); }
    void setGenerateRanking(bool generate) override { m_rankingRequested = generate; }
    bool getGenerateRanking() const override { return m_rankingRequested; }
    void setThreshold(double threshold) override { m_threshold = threshold; }
    double getThreshold() const override { return m_threshold; }
    void setNumToSelect(long n) override { m_numToSelect = n; }
    long getNumToSelect() const override { return m_numToSelect; }
    void setNumExecutionSlots(long slots) { m_poolSize = slots; }
    long getNumExecutionSlots() const { return m_poolSize; }
    void setDebuggingOutput(bool debug) { m_debug = debug; }
    bool getDebuggingOutput() const { return m_debug; }
    double bestMerit() const { return m_bestMerit; }

    std::string startSetToString() const;
    void determineNumToSelectFromThreshold(const Matrix& ranking);

    std::string globalInfo() const override;
    std::string searchBackwardsTipText() const { return "Search backwards rather than forwards."; }
    std::string thresholdTipText() const;
    std::string numToSelectTipText() const;
    std::string generateRankingTipText() const { return "Set to true if a ranked list is required."; }
    std::string startSetTipText() const;
    std::string conservativeForwardSelectionTipText() const;
    std::string debuggingOutputTipText() const { return "Output debugging information to the console"; }
    std::string numExecutionSlotsTipText() const {
        return "The number of execution slots, for example, the number of cores in the CPU.";
    }

    // -C, -B, -P, -R, -T, -N, -num-slots, -D.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    std::string className() const override { return "GreedyStepwise"; }

private:
    // One pass: the chosen candidate (or -1) and its merit.
    std::pair<long, double> bestStep(double best);
    bool wins(double merit, double bar) const;
    void logStep(double merit) const;

    bool m_hasClass = false;
    long m_classIndex = -1;
    long m_numAttribs = 0;
    bool m_rankingRequested = false;
    bool m_doRank = false;
    bool m_doneRanking = false;
    double m_threshold = kNoThreshold;
    long m_numToSelect = -1;
    long m_calculatedNumToSelect = -1;
    double m_bestMerit = 0.0;
    std::optional<Matrix> m_rankedAtts;
    long m_rankedSoFar = -1;
    std::vector<bool> m_best_group;
    std::shared_ptr<ASEvaluation> m_ASEval;
    std::shared_ptr<InstancesDataset> m_Instances;
    Range m_startRange;
    std::optional<std::vector<long>> m_starting;
    bool m_backward = false;
    bool m_conservativeSelection = false;
    bool m_debug = false;
    long m_poolSize = 1;
};

}  // namespace norvatek
